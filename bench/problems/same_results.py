"""Runs every public test problem (problems.py) through mevrun with every
method that takes its model form, at every tolerance (the fixed-step methods
at every number of steps per interval), and keeps what each run wrote: the
result file in both forms (binary double, and text), the final states and
the log.  Work that makes mevrun faster must not change any of it:

    python3 bench/problems/same_results.py --mevrun OLD --save /tmp/before
    python3 bench/problems/same_results.py --mevrun NEW --compare /tmp/before

--compare runs the same set into a scratch folder and compares every file
byte for byte with the saved one; the logs are compared without their
CPU-time lines, the date of their header and the program's path and name.  It prints
each difference and exits with 1 when there is one.
"""
import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402
import problems  # noqa: E402

KEPT = ["qxres.mat", "qxres.txt", "qxfinal.txt", "log.txt"]


def runs():
    """(name, problem, method, tol, steps, lform) of every run of the set."""
    for problem in problems.PROBLEMS:
        for method in sorted(compare.METHODS):
            if not compare.applicable(problem, method):
                continue
            if method in compare.FIXED_STEP:
                settings = [(None, s) for s in problems.STEPS_PER_INTERVAL]
            else:
                settings = [(t, None) for t in problems.TOLERANCES]
            for tol, steps in settings:
                for lform in (1, 0):
                    setting = "tol%g" % tol if tol is not None else "steps%d" % steps
                    name = "%s_%02d_%s_%s" % (problem.key, method, setting, "mat" if lform else "txt")
                    yield name, problem, method, tol, steps, lform


def normalised_log(text, program):
    text = text.replace(program, "<mevrun>")
    text = re.sub(r"\b%s\b" % re.escape(os.path.basename(program)), "<mevrun>", text)
    text = re.sub(r"^\(generated: .*\)$", "(generated: <date>)", text, flags=re.M)
    return "".join(line for line in text.splitlines(True) if "CPU-time" not in line)


def run_one(program, target, name, problem, method, tol, steps, lform, timeout):
    """Runs one case and moves the files it wrote to target/name/."""
    form = compare.model_form(problem, method)
    env = dict(os.environ, MEV_TEST_MODEL="problem", MEV_TEST_PROBLEM=problem.key, MEV_TEST_FORM=form)
    folder = tempfile.mkdtemp(prefix="mev_same_")
    try:
        subprocess.run([program, "-i"], cwd=folder, env=env, check=True, capture_output=True)
        path = os.path.join(folder, "qxin.txt")
        with open(path) as f:
            text = f.read()
        fields = [("StopTime", problem.t_end), ("nInterval", problem.intervals), ("Algorithm", method),
                  ("Tolerance", tol if tol is not None else 1e-6), ("fmax", compare.EVALUATION_CAP),
                  ("lprec", 1), ("lform", lform),
                  ("xd0c", 1 if problem.kind == "dae" or form == "dae" else 0)]
        if steps is not None:
            fields.append(("MaxFixedStep", problem.t_end / (problem.intervals * steps)))
        for field, value in fields:
            text = compare.set_field(text, field, value)
        with open(path, "w") as f:
            f.write(text)
        try:
            out = subprocess.run([program, "-w", "log.txt"], cwd=folder, env=env, capture_output=True,
                                 timeout=timeout)
            status = "exit %d\n" % out.returncode
        except subprocess.TimeoutExpired:
            status = "no end after %g s\n" % timeout
        logpath = os.path.join(folder, "log.txt")
        if os.path.exists(logpath):
            with open(logpath, errors="replace") as f:
                log = normalised_log(f.read(), program)
            with open(logpath, "w") as f:
                f.write(status + log)
        keep = os.path.join(target, name)
        os.makedirs(keep, exist_ok=True)
        for file in KEPT:
            if os.path.exists(os.path.join(folder, file)):
                shutil.move(os.path.join(folder, file), os.path.join(keep, file))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def run_all(program, target, jobs, timeout):
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = [pool.submit(run_one, program, target, *case, timeout) for case in runs()]
        for f in futures:
            f.result()


def differences(saved, fresh):
    found = []
    for name, *_ in runs():
        for file in KEPT:
            a, b = os.path.join(saved, name, file), os.path.join(fresh, name, file)
            if os.path.exists(a) != os.path.exists(b):
                found.append("%s/%s: written by one run only" % (name, file))
            elif os.path.exists(a):
                with open(a, "rb") as fa, open(b, "rb") as fb:
                    if fa.read() != fb.read():
                        found.append("%s/%s differs" % (name, file))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--mevrun", required=True, help="mevrun linked with the test models")
    what = parser.add_mutually_exclusive_group(required=True)
    what.add_argument("--save", help="folder to keep the files in")
    what.add_argument("--compare", help="folder of a saved set to compare with")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--timeout", type=float, default=120)
    a = parser.parse_args()
    program = os.path.abspath(a.mevrun)
    if a.save:
        shutil.rmtree(a.save, ignore_errors=True)
        run_all(program, os.path.abspath(a.save), a.jobs, a.timeout)
        print("%d runs saved in %s" % (len(list(runs())), a.save))
        return 0
    fresh = tempfile.mkdtemp(prefix="mev_same_results_")
    try:
        run_all(program, fresh, a.jobs, a.timeout)
        found = differences(os.path.abspath(a.compare), fresh)
    finally:
        shutil.rmtree(fresh, ignore_errors=True)
    for line in found:
        print(line)
    print("%d runs compared, %d files differ" % (len(list(runs())), len(found)))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
