"""Side-by-side comparison of the integration methods of mevrun and the peer
solvers on the public test problems (problems.py).

    python3 bench/problems/compare.py --mevrun <mevrun linked with the test models>
        [--problem KEY ...] [--method N ...] [--tol T ...] [--steps N ...]
        [--no-peers] [--no-times] [--repeat R] [--timeout S]

One table per problem, a row per method and tolerance (per number of steps
in an output interval for the fixed-step methods 11 to 14): significant
correct digits at the end point and on the output grid (the minimum over the components of
-log10 |error| / max(|reference|, 1e-3 max |reference| of the component),
so that a component passing through 0 is measured against its own scale),
accepted and rejected steps, evaluations, Jacobians, LU factorisations,
state events and the largest event-time error for the ball, and the wall
time (median of --repeat runs).  "-" marks a figure the solver does not
report: mevrun's log counts no rejected steps or factorisations.  Every
count repeats exactly from run to run; only the times vary.  A peer that is not installed is
reported as skipped.
"""
import argparse
import math
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import peers  # noqa: E402
import problems  # noqa: E402
import references  # noqa: E402

# The methods of mevrun, by number: code and the model kinds each accepts
# (an ODE model runs with every method but the inline one, a DAE model only
# with DASSL; IDASSL takes only models translated for inline integration).
METHODS = {1: "DEABM", 2: "LSODE1", 3: "LSODE2", 4: "LSODAR", 5: "DOPRI5", 6: "DOPRI8", 7: "GRK4T", 8: "DASSL",
           9: "ODASSL", 10: "MEXX", 11: "EULER", 12: "RKFIX2", 13: "RKFIX3", 14: "RKFIX4", 15: "IDASSL"}
FIXED_STEP = {11, 12, 13, 14}
# Methods that locate state events; the others are refused for the ball.
EVENT_METHODS = {4, 8, 9, 11, 12, 13, 14}
EVALUATION_CAP = 500000


def model_form(problem, method):
    """The model form a method runs the problem in (MEV_TEST_FORM of the model):
    the mechanical systems go to DASSL in their index-1 residual form, to ODASSL
    with their constraints as the F_5 part, to every other method as an ODE."""
    if problem.kind != "mechanism":
        return "ode"
    return {8: "dae", 9: "hdae"}.get(method, "ode")


def applicable(problem, method):
    if method == 15:
        return False
    if problem.kind == "dae":
        return method == 8
    if problem.events is not None:
        return method in EVENT_METHODS
    return True


def set_field(text, comment, value):
    """The input-file line whose comment starts with `comment`, set to value."""
    pattern = re.compile(r"^( *)(\S+)( +# %s)" % re.escape(comment), re.M)
    m = pattern.search(text)
    if m is None:
        raise RuntimeError("no field %s in the input file" % comment)
    field = ("%.17g" % value).rjust(len(m.group(1)) + len(m.group(2)))
    return text[:m.start()] + field + m.group(3) + text[m.end():]


def read_matrix(text, name):
    m = re.search(r"^\w+ %s\((\d+),(\d+)\)" % name, text, re.M)
    rows, cols = int(m.group(1)), int(m.group(2))
    numbers = text[m.end():].split(None, rows * cols + 1)[:rows * cols]
    values = [float(v) for v in numbers]
    return [values[r * cols:(r + 1) * cols] for r in range(rows)]


STAT_LINES = {"steps": "Number of (successful) steps", "evaluations": "Number of F-evaluations",
              "jacobians": "Number of Jacobian-evaluations", "events": "Number of state    events"}


def run_mevrun(program, problem, method, tol, steps, repeat, timeout):
    """One problem run by mevrun: its counts, its result rows and the median wall time."""
    form = model_form(problem, method)
    env = dict(os.environ, MEV_TEST_MODEL="problem", MEV_TEST_PROBLEM=problem.key, MEV_TEST_FORM=form)
    folder = tempfile.mkdtemp(prefix="mev_problems_")
    try:
        subprocess.run([program, "-i"], cwd=folder, env=env, check=True, capture_output=True)
        path = os.path.join(folder, "qxin.txt")
        with open(path) as f:
            text = f.read()
        fields = [("StopTime", problem.t_end), ("nInterval", problem.intervals), ("Algorithm", method),
                  ("Tolerance", tol if tol is not None else 1e-6), ("fmax", EVALUATION_CAP),
                  ("lprec", 1), ("lform", 0), ("xd0c", 1 if problem.kind == "dae" or form == "dae" else 0)]
        if steps is not None:
            fields.append(("MaxFixedStep", problem.t_end / (problem.intervals * steps)))
        for name, value in fields:
            text = set_field(text, name, value)
        with open(path, "w") as f:
            f.write(text)
        times = []
        for _ in range(repeat):
            start = time.perf_counter()
            try:
                out = subprocess.run([program], cwd=folder, env=env, capture_output=True, text=True,
                                     timeout=timeout)
            except subprocess.TimeoutExpired:
                return False, {}, [], None, "no end after %g s" % timeout
            times.append(time.perf_counter() - start)
        log = out.stdout + out.stderr
        counts = {}
        for key, label in STAT_LINES.items():
            m = re.search(re.escape(label) + r" *: *(\d+)", log)
            counts[key] = int(m.group(1)) if m else None
        ok = out.returncode == 0 and "Integration terminated successfully" in log
        rows = []
        if ok:
            with open(os.path.join(folder, "qxres.txt")) as f:
                rows = read_matrix(f.read(), "data_2")
        return ok, counts, rows, statistics.median(times), None if ok else "stopped before the end"
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def digits(values, reference, floors):
    worst = 0.0
    for v, r, floor in zip(values, reference, floors):
        if not math.isfinite(v):
            return 0.0
        worst = max(worst, abs(v - r) / max(abs(r), floor))
    return 17.0 if worst == 0 else max(0.0, -math.log10(worst))


class Reference:
    """The reference values of a problem on its grid, and the error floors."""

    def __init__(self, problem):
        self.grid = problem.grid()
        if problem.events is not None:
            self.rows = [problems.ball_exact(t)[0] for t in self.grid]
        else:
            self.rows = references.GRID.get(problem.key)
        self.end = problem.end_reference or (self.rows[-1] if self.rows else None)
        if self.rows:
            n = len(self.rows[0])
            self.floors = [max(1e-300, 1e-3 * max(abs(r[i]) for r in self.rows)) for i in range(n)]
        elif self.end:
            # Only an end point (the transistor): each component against itself.
            self.floors = [max(1e-300, 1e-3 * abs(v)) for v in self.end]

    def score(self, times, rows):
        """Digits at the end point and on the grid of a solution given at `times`
        (the grid digits None where only the end point is known)."""
        if not rows or not times:
            return None, None
        if not self.rows:
            if not self.end or abs(times[-1] - self.grid[-1]) > 1e-9 * max(1.0, abs(self.grid[-1])):
                return None, None
            return digits(rows[-1], self.end, self.floors), None
        grid_digits = 17.0
        at = 0
        for t, ref in zip(self.grid, self.rows):
            while at < len(times) and times[at] < t - 1e-9 * max(1.0, abs(t)):
                at += 1
            if at == len(times) or abs(times[at] - t) > 1e-9 * max(1.0, abs(t)):
                return None, None
            grid_digits = min(grid_digits, digits(rows[at], ref, self.floors))
        return digits(rows[-1], self.end, self.floors), grid_digits


def bounce_times(times, rows):
    """Event points: consecutive result rows at one time where the velocity jumps."""
    found = []
    for k in range(1, len(times)):
        if times[k] == times[k - 1] and rows[k][1] != rows[k - 1][1]:
            found.append(times[k])
    return found


def event_error(problem, found):
    exact = problem.events(problem.t_end)
    if len(found) != len(exact):
        return None
    return max((abs(a - b) for a, b in zip(found, exact)), default=0.0)


def fmt(value, spec):
    return "-" if value is None else format(value, spec)


def print_header(problem, show_times):
    print("\n== %s  [0, %.10g], %d output intervals" % (problem.title, problem.t_end, problem.intervals))
    print("   reference: %s" % problem.reference_source)
    head = "%-16s %-9s %6s %6s %8s %6s %9s %6s %6s %6s" % ("solver", "tol/steps", "end", "grid", "steps", "rej",
                                                          "evals", "jacs", "LUs", "events")
    if problem.events is not None:
        head += " %9s" % "t_err"
    if show_times:
        head += " %10s" % "time [s]"
    print(head)


def print_row(problem, solver, setting, result, show_times):
    if result.get("skipped"):
        print("%-16s %-9s skipped: %s" % (solver, setting, result["skipped"]))
        return
    if not result["ok"]:
        line = "%-16s %-9s failed (%s)" % (solver, setting, result.get("why") or "stopped before the end")
        print(line)
        return
    line = "%-16s %-9s %6s %6s %8s %6s %9s %6s %6s %6s" % (
        solver, setting, fmt(result["end"], ".2f"), fmt(result["grid"], ".2f"), fmt(result["steps"], "d"),
        fmt(result.get("rejected"), "d"), fmt(result["evaluations"], "d"), fmt(result["jacobians"], "d"),
        fmt(result.get("lu"), "d"), fmt(result["events"], "d"))
    if problem.events is not None:
        line += " %9s" % fmt(result.get("t_err"), ".2e")
    if show_times:
        line += " %10s" % fmt(result.get("time"), ".4f")
    print(line)


def mevrun_result(program, problem, reference, method, tol, steps, repeat, timeout):
    ok, counts, rows, wall, why = run_mevrun(program, problem, method, tol, steps, repeat, timeout)
    result = dict(counts, ok=ok, time=wall, why=why)
    if not ok:
        return result
    n = len(problem.y0)
    times = [r[0] for r in rows]
    states = [r[1:1 + n] for r in rows]
    result["end"], result["grid"] = reference.score(times, states)
    if problem.events is not None:
        result["t_err"] = event_error(problem, bounce_times(times, states))
    return result


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--mevrun", required=True, help="mevrun linked with the test models")
    parser.add_argument("--problem", action="append", choices=sorted(problems.BY_KEY))
    parser.add_argument("--method", action="append", type=int, choices=sorted(METHODS))
    parser.add_argument("--tol", action="append", type=float)
    parser.add_argument("--steps", action="append", type=int, help="steps per output interval (methods 11-14)")
    parser.add_argument("--no-peers", action="store_true")
    parser.add_argument("--no-times", action="store_true")
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--timeout", type=float, default=60, help="seconds a mevrun or peer run may take")
    parser.add_argument("--check", action="store_true",
                        help="fail unless every mevrun row finishes with a correct digit and repeats its figures")
    a = parser.parse_args()
    a.mevrun = os.path.abspath(a.mevrun)  # the runs start in folders of their own
    peers.TIMEOUT = a.timeout
    chosen = [problems.BY_KEY[k] for k in a.problem] if a.problem else problems.PROBLEMS
    methods = a.method or sorted(METHODS)
    tolerances = a.tol or problems.TOLERANCES
    step_counts = a.steps or problems.STEPS_PER_INTERVAL
    repeat = 1 if a.no_times else max(1, a.repeat)
    show_times = not a.no_times
    bad = 0
    available = {} if a.no_peers else peers.available()
    if not a.no_peers:
        for name, why in peers.missing().items():
            print("peer %s: skipped (%s)" % (name, why))
    for problem in chosen:
        reference = Reference(problem)
        print_header(problem, show_times)
        for method in methods:
            name = "%2d %s" % (method, METHODS[method])
            if not applicable(problem, method):
                print("%-16s %-9s not applicable to this model form" % (name, "-"))
                continue
            settings = [(None, s) for s in step_counts] if method in FIXED_STEP else [(t, None) for t in tolerances]
            for tol, steps in settings:
                result = mevrun_result(a.mevrun, problem, reference, method, tol, steps, repeat, a.timeout)
                print_row(problem, name, "%g" % tol if tol is not None else "%d/int" % steps, result, show_times)
                if a.check:
                    again = mevrun_result(a.mevrun, problem, reference, method, tol, steps, 1, a.timeout)
                    same = all(again.get(k) == result.get(k) for k in ("ok", "end", "grid", *STAT_LINES))
                    if not result["ok"] or result.get("end") is None or result["end"] < 1 or not same:
                        bad += 1
        for peer in available.values():
            for method in peer.methods:
                label = "%s %s" % (peer.name, method)
                for tol in tolerances:
                    result = peer.solve(problem, method, tol, repeat, reference)
                    print_row(problem, label, "%g" % tol, result, show_times)
    if a.check and bad:
        print("%d mevrun runs failed, gave no correct digit or changed from one run to the next" % bad)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
