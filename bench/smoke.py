#!/usr/bin/env python3
"""Runs one benchmark program once on its smallest input, so that it cannot rot.

    python3 bench/smoke.py <benchmark program>

Of each benchmark of the program it keeps the first registered case (the
smallest argument) and runs it for as few iterations as the benchmark allows,
in a fresh folder of its own (some benchmarks write their files in the
current folder).  It checks that the program ends with 0 and that no case
reports an error; it checks no figure.
"""
import json
import os
import re
import subprocess
import sys
import tempfile


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    program = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory(prefix="bench_smoke.") as work:
        listed = subprocess.run([program, "--benchmark_list_tests=true"], cwd=work, check=True,
                                capture_output=True, text=True).stdout.split()
        first = {}
        for name in listed:
            first.setdefault(name.split("/")[0], name)
        if not first:
            sys.exit(f"{program} lists no benchmark")
        out = os.path.join(work, "smoke.json")
        pattern = "^(" + "|".join(re.escape(n) for n in first.values()) + ")$"
        run = subprocess.run([program, "--benchmark_filter=" + pattern, "--benchmark_min_time=0",
                              "--benchmark_out=" + out, "--benchmark_out_format=json"], cwd=work)
        if run.returncode != 0:
            sys.exit(f"{program} ended with exit code {run.returncode}")
        with open(out, encoding="utf-8") as f:
            cases = json.load(f)["benchmarks"]
        failed = [c["name"] + ": " + c.get("error_message", "") for c in cases if c.get("error_occurred")]
        ran = {c["run_name"] for c in cases}
        missing = sorted(set(first.values()) - ran)
        for line in failed:
            print("error:", line, file=sys.stderr)
        for name in missing:
            print("did not run:", name, file=sys.stderr)
        if failed or missing:
            return 1
        print(f"{os.path.basename(program)}: {len(ran)} benchmarks ran once on their smallest input")
    return 0


if __name__ == "__main__":
    sys.exit(main())
