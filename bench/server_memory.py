#!/usr/bin/env python3
"""Resident memory of `tlmp` serving many documents over the socket.

Starts `tlmp -sp PORT` in a scratch folder with the cooling plant of
examples/tlmp, loads the knowledge base and the study, starts the SIMU mode,
then sends DOCUMENTS documents, each bringing texts the server has not seen:
an expression over new literals evaluated, a free text of 2 KB every tenth
document, a malformed document every 50th and a document cut short every
77th.  Prints the resident memory (VmRSS) every STEP documents, the ratio of
the last figure to the one at document 1000, and the longest answer time.

    python3 bench/server_memory.py --tlmp build/release/server/tlmp
"""
import argparse
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "examples", "tlmp")

SETUP = """<REQUESTS>
<LOAD_BDC_TK FILE_TK="cooling.tk"/>
<LOAD_BDF_TK FILE="cooling_study.tk"/>
<START_MODE><MODE>SIMU</MODE><FILE_MACRO>./cooling_models.tk</FILE_MACRO></START_MODE>
</REQUESTS>"""


def document(i):
    if i % 50 == 0:
        return "<REQUESTS><STATUS>malformed %d</REQUESTS>" % i
    if i % 77 == 0:
        return "<REQUESTS><EVALUATE_EXPR_TLM1><OBJECT>p1</OBJECT><EXPR>rate * %d." % i
    parts = ["<REQUESTS>",
             "<EVALUATE_EXPR_TLM1><OBJECT>p1</OBJECT>"
             "<EXPR>rate * %d.5 + %d</EXPR></EVALUATE_EXPR_TLM1>" % (i, i * 7)]
    if i % 10 == 0:
        text = ("free text %d " % i) * 200
        parts.append("<CMT>%s</CMT>" % text[:2048])
    parts.append("<VERIFY_ID_TLM1><NAME>name_%d</NAME></VERIFY_ID_TLM1>" % i)
    parts.append("</REQUESTS>")
    return "".join(parts)


def receive(conn):
    data = b""
    while not data.endswith(b"\0"):
        chunk = conn.recv(65536)
        if not chunk:
            raise RuntimeError("the server closed the connection")
        data += chunk
    return data


def rss_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--tlmp", required=True)
    ap.add_argument("--documents", type=int, default=10000)
    ap.add_argument("--step", type=int, default=1000)
    args = ap.parse_args()
    tlmp = os.path.abspath(args.tlmp)
    work = tempfile.mkdtemp(prefix="tlmp_memory_")
    for name in ("cooling.tk", "cooling.bdc", "cooling_models.tk", "cooling_study.tk"):
        shutil.copy(os.path.join(EXAMPLES, name), work)
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(1)
    port = listener.getsockname()[1]
    server = subprocess.Popen([tlmp, "-sp", str(port)], cwd=work,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        conn, _ = listener.accept()
        conn.sendall(SETUP.encode("latin-1") + b"\0")
        receive(conn)
        print("%8s %10s %12s" % ("document", "VmRSS kB", "longest ms"))
        first = None
        longest = 0.0
        for i in range(1, args.documents + 1):
            start = time.monotonic()
            conn.sendall(document(i).encode("latin-1") + b"\0")
            receive(conn)
            longest = max(longest, time.monotonic() - start)
            if i % args.step == 0:
                rss = rss_kb(server.pid)
                if i == 1000:
                    first = rss
                print("%8d %10d %12.1f" % (i, rss, longest * 1000), flush=True)
                longest = 0.0
        if first:
            print("last / document 1000: %.3f" % (rss_kb(server.pid) / first))
        conn.sendall(b"<REQUESTS><STOP_PROCESS/></REQUESTS>\0")
        try:
            receive(conn)
        except RuntimeError:
            pass
        conn.close()
        server.wait(timeout=30)
    finally:
        if server.poll() is None:
            server.kill()
            server.wait()
        listener.close()
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
