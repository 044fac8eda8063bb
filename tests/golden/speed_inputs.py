#!/usr/bin/env python3
"""Generated inputs in the style of examples/tlmp/cooling.tk, and the outputs
that tlmp and tlm_study_compile make of them, compared byte for byte with the
files kept beside this script.

  speed_inputs.py --build BUILD [--objects N] [--write]

BUILD is the build folder (holding server/tlmp and tools/tlm_study_compile).
The knowledge base has N system objects, the study N objects; the outputs are
the knowledge base written back (text and XML), the level-0 text of the
treated study and its compiled rules file.  --write stores the outputs as the
expected files instead of comparing them.  Exit code 0 when every output is
the expected one."""

import argparse
import gzip
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))


def knowledge_base(objects):
    s = [
        "/* Generated plant: pumps, valves and tanks. */\n",
        "#ifndef PUMP_RATE\n#define PUMP_RATE 1.0e-3\n#endif\n",
        "KB_DESCRIPTION \"Generated plant\" ;\n",
        "GROUP_NAMES mechanical LABEL \"mechanical failures\" ; hydraulic ;\n",
        "STEPS_ORDER first ; second ;\n",
        "GLOBAL\n  CONSTANT mission_time DOMAIN REAL DEFAULT 8760.0 ;\n",
        "CLASS component ;\n  DESCRIPTION \"Anything that may fail\" ;\n",
        "  ATTRIBUTE working DOMAIN BOOLEAN DEFAULT TRUE ;\n",
        "  ATTRIBUTE load DOMAIN INTEGER DEFAULT 0 ;\n",
        "CLASS tank KIND_OF component ;\n",
        "  ATTRIBUTE level DOMAIN 'full' 'low' 'dry' DEFAULT 'full' ;\n",
        "  EFFECT dry ;\n",
        "  INTERACTION empties STEP first GROUP hydraulic IF NOT working THEN level <-- 'dry' ;\n",
        "  INTERACTION dries STEP second GROUP hydraulic IF level = 'dry' THEN dry <-- TRUE ;\n",
        "CLASS pump KIND_OF component ;\n",
        "  CONSTANT rate DOMAIN REAL DEFAULT PUMP_RATE ;\n",
        "  FAILURE stuck RELIABILITY_DATA GROUP mechanical MODEL_GLM GAMMA 0.0 LAMBDA 0.001 MU 0.1 ;\n",
        "  INTERFACE feeds KIND tank CARDINAL 1 TO INFINITY ;\n",
        "  OCCURRENCE GROUP mechanical\n",
        "    IF working MAY_OCCUR FAULT breaks DIST EXP ( rate ) INDUCING working <-- FALSE ;\n",
        "  OCCURRENCE GROUP mechanical\n",
        "    IF NOT working MAY_OCCUR REPAIR fixed DIST EXP ( 0.1 ) INDUCING working <-- TRUE ;\n",
        "  INTERACTION loads STEP first GROUP hydraulic IF working AND load < 10 THEN load <-- load + 1 ;\n",
        "CLASS valve KIND_OF component ;\n",
        "  ATTRIBUTE open DOMAIN BOOLEAN DEFAULT TRUE ;\n",
        "  OCCURRENCE GROUP mechanical\n",
        "    IF open MAY_OCCUR FAULT sticks DIST EXP ( 2.0e-4 ) INDUCING open <-- FALSE ;\n",
    ]
    for o in range(objects):
        cls = ("pump", "valve", "tank")[o % 3]
        s.append("SYSTEM_OBJECT s%d IS_A %s ;\n  ATTRIBUTE load = %d ;\n" % (o, cls, o % 10))
        if cls == "pump":
            s.append("  INTERFACE feeds = s%d ;\n" % (o + 2 if o + 2 < objects else 2))
        if cls == "valve":
            s.append("  ATTRIBUTE open = %s ;\n" % ("TRUE" if o % 2 else "FALSE"))
    return "".join(s)


def study(objects):
    s = ["(* Generated study of the plant. *)\n"]
    tanks = max(1, objects // 3)
    for o in range(objects):
        kind = o % 3
        if kind == 0:
            s.append("OBJECT p%d IS_A pump ;\n  ATTRIBUTE working = %s ;\n  INTERFACE feeds = t%d ;\n"
                     % (o, "TRUE" if o % 4 else "FALSE", (o // 3) % tanks))
        elif kind == 1:
            s.append("OBJECT v%d IS_A valve ;\n  ATTRIBUTE load = %d ;\n" % (o, o % 10))
        else:
            s.append("OBJECT t%d IS_A tank ;\n" % (o // 3))
    return "".join(s)


REQUESTS = """<?xml version="1.0" encoding="ISO-8859-1"?>
<REQUESTS>
  <LOAD_BDC_TK FILE_TK="plant.tk" FILE=""/>
  <WRITE_BDC_TK><FILE>plant_written.tk</FILE></WRITE_BDC_TK>
  <WRITE_BDC><FILE>plant_written.xml</FILE></WRITE_BDC>
  <LOAD_BDF_TK FILE="plant_study.tk"/>
  <RUN_TREATMENT>
    <TREATMENT>GENERER_TLM0</TREATMENT>
    <FILE>plant.l0</FILE>
    <INST_RULE>VRAI</INST_RULE>
  </RUN_TREATMENT>
  <RUN_TREATMENT>
    <TREATMENT>GENERER_TLM0</TREATMENT>
    <FILE>plant_resolved.l0</FILE>
    <RESOLVE_CONST>VRAI</RESOLVE_CONST>
    <INST_RULE>VRAI</INST_RULE>
  </RUN_TREATMENT>
  <STOP_PROCESS/>
</REQUESTS>
"""

OUTPUTS = ["plant_written.tk", "plant_written.xml", "plant.l0", "plant_resolved.l0", "plant.rir"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True)
    ap.add_argument("--objects", type=int, default=1000)
    ap.add_argument("--write", action="store_true")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    expected_dir = os.path.join(HERE, "speed_%d" % args.objects)
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(work, "plant.tk"), "w") as f:
            f.write(knowledge_base(args.objects))
        with open(os.path.join(work, "plant_study.tk"), "w") as f:
            f.write(study(args.objects))
        with open(os.path.join(work, "requests.xml"), "w") as f:
            f.write(REQUESTS)
        subprocess.run([os.path.join(build, "server", "tlmp"), "-testxml", "requests.xml", "-answer", "answers.xml"],
                       cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
        # The rules file names its source: preprocessed here under a fixed name
        # (the tool would name its private temporary folder).
        subprocess.run(["cpp", "-traditional-cpp", "-undef", "-nostdinc", "-P", "plant.tk", "plant_pp.tk"], cwd=work,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
        subprocess.run([os.path.join(build, "tools", "tlm_study_compile"), "-e", "plant_pp.tk", "plant_study.tk",
                        "plant.rir"], cwd=work, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
        failures = 0
        if args.write:
            os.makedirs(expected_dir, exist_ok=True)
        for name in OUTPUTS:
            path = os.path.join(work, name)
            if not os.path.exists(path):
                print("missing output: " + name)
                failures += 1
                continue
            with open(path, "rb") as f:
                made = f.read()
            kept = os.path.join(expected_dir, name + ".gz")
            if args.write:
                with gzip.GzipFile(kept, "wb", mtime=0) as f:
                    f.write(made)
                continue
            with gzip.open(kept, "rb") as f:
                expected = f.read()
            if made != expected:
                print("differs from the expected file: %s (%d bytes made, %d expected)"
                      % (name, len(made), len(expected)))
                failures += 1
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
