"""Time ratios of mevrun's methods to their peers at equal accuracy on the
public test problems (problems.py).

    python3 bench/problems/ratios.py --mevrun <mevrun linked with the test models>
        [--problem KEY ...] [--method N ...] [--tol T ...] [--rows N] [--timeout S]

Both sides are timed without their start-up, in CPU seconds of one solve:
mevrun as the difference between a multi-simulation of N identical rows and
one of 2 rows (no result file), divided by N - 2; the compiled peers
(peer_driver.cpp: DDASSL and DLSODE of liboctave, DLSODAR of deSolve, CVODE
and IDA of SUNDIALS, a compiled fixed-step loop) inside their own process;
scipy's compiled DOPRI5 and DOP853 inside Python (whose right-hand side is a
Python function: the "py" column gives the ratio with the measured cost of
those Python calls taken off the peer's time).  Every run has the same
limit (500000 steps or evaluations) and a time-out.

A mevrun run at a tolerance reaches some number of correct digits at the
end point; the peer's time at that accuracy is interpolated (log time,
linear in digits) on the peer's own work-precision curve over the same
tolerances.  Points outside the peer's curve by more than half a digit are
left out ("-").  The fixed-step methods compare at the same steps.  A
"per evaluation" pair compares the time per model evaluation instead.  The
table gives, per method and peer, the geometric mean of the ratios over the
tolerances of each problem and over all problems.
"""
import argparse
import math
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402
import problems  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
OCTAVE_DIR = "/usr/lib/x86_64-linux-gnu/octave"
DESOLVE_LIB = "/usr/lib/R/site-library/deSolve/libs/deSolve.so"
SUNDIALS_LIBS = ["-lsundials_ida", "-lsundials_cvode", "-lsundials_nvecserial", "-lsundials_sunmatrixdense",
                 "-lsundials_sunlinsoldense"]

# (method, peer solver, how): "same" compares the time of a solve, "eval"
# the time per model evaluation.  Methods without a Debian peer say so.
PAIRS = {
    1: [],
    2: [("dlsode10", "same"), ("cvode", "eval"), ("ida", "eval")],
    3: [("dlsode22", "same"), ("cvode", "eval"), ("ida", "eval")],
    4: [("dlsodar", "same")],
    5: [("dopri5", "same")],
    6: [("dop853", "same")],
    7: [("ddassl", "eval")],  # RODAS: no Debian package carries it
    8: [("ddassl", "same"), ("ida", "eval")],
    9: [], 10: [], 12: [], 13: [], 15: [],
    11: [("euler", "same")],
    14: [("rk4", "same")],
}
NO_PEER_WHY = {1: "no peer", 7: "RODAS: no peer", 9: "no peer", 10: "no peer", 12: "no peer", 13: "no peer",
               15: "not applicable"}
CAP = compare.EVALUATION_CAP


def cpu_of(args, cwd=None, env=None, timeout=None):
    """Runs a program; (its CPU seconds, completed process or None on time-out)."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    try:
        out = subprocess.run(args, cwd=cwd, env=env, capture_output=True, text=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, None
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime), out


class Drivers:
    """The compiled peers, built once in a scratch folder: one program per
    library, since liboctave and deSolve both carry ODEPACK's internals."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="mev_ratio_peers_")
        self.programs, self.missing = {}, {}
        sources = [os.path.join(HERE, "peer_driver.cpp"), os.path.join(ROOT, "tests", "models",
                                                                        "problem_equations.cpp")]
        octave = sorted(p for p in (os.path.join(OCTAVE_DIR, v, "liboctave.so") for v in
                                    (os.listdir(OCTAVE_DIR) if os.path.isdir(OCTAVE_DIR) else []))
                        if os.path.exists(p))
        variants = {
            "octave": (["-DPEER_OCTAVE"] + ([octave[-1], "-Wl,-rpath," + os.path.dirname(octave[-1])]
                                            if octave else []), bool(octave), "octave not installed"),
            "desolve": (["-DPEER_DESOLVE", DESOLVE_LIB, "-Wl,-rpath," + os.path.dirname(DESOLVE_LIB), "-lR"],
                        os.path.exists(DESOLVE_LIB), "r-cran-desolve not installed"),
            "sundials": (["-DPEER_SUNDIALS"] + SUNDIALS_LIBS, os.path.exists("/usr/include/cvode/cvode.h"),
                         "libsundials-dev not installed"),
            "plain": ([], True, ""),
        }
        for name, (flags, present, why) in variants.items():
            if not present:
                self.missing[name] = why
                continue
            program = os.path.join(self.folder, "peer_" + name)
            build = subprocess.run(["g++", "-std=c++20", "-O2", "-I" + ROOT] + sources[:1] + sources[1:]
                                   + ["-o", program] + flags, capture_output=True, text=True)
            if build.returncode != 0:
                self.missing[name] = "did not build: " + (build.stderr.strip().splitlines() or ["?"])[0][:60]
            else:
                self.programs[name] = program

    def program(self, solver):
        library = {"ddassl": "octave", "dlsode10": "octave", "dlsode22": "octave", "dlsodar": "desolve",
                   "cvode": "sundials", "ida": "sundials", "euler": "plain", "rk4": "plain"}[solver]
        return self.programs.get(library), self.missing.get(library)

    def __del__(self):
        shutil.rmtree(self.folder, ignore_errors=True)


def parse_peer(text):
    rows, counts, failure, seconds = [], {}, None, None
    for line in text.splitlines():
        parts = line.split()
        if not parts:
            continue
        if parts[0] == "row":
            rows.append([float(v) for v in parts[1:]])
        elif parts[0] == "count":
            counts[parts[1]] = int(parts[2])
        elif parts[0] == "fail":
            failure = " ".join(parts[1:])
        elif parts[0] == "time":
            seconds = float(parts[1])
    return rows, counts, failure, seconds


def compiled_peer(drivers, solver, problem, reference, tol, steps, timeout):
    """(digits at the end, seconds of one solve, evaluations) or a reason."""
    program, why = drivers.program(solver)
    if program is None:
        return why
    if solver in ("euler", "rk4") and problem.events is not None:
        return "the compiled loop locates no events"
    base = [program, problem.key, solver, repr(tol or 1.0), repr(problem.t_end), str(problem.intervals), str(CAP)]
    tail = [str(steps)] if steps else []
    _, out = cpu_of(base + ["1"] + tail, timeout=timeout)
    if out is None:
        return "no end after %g s" % timeout
    rows, counts, failure, seconds = parse_peer(out.stdout)
    if failure or out.returncode != 0 or len(rows) != len(reference.grid):
        return "failed (%s)" % (failure or "exit %d" % out.returncode)
    repeat = max(1, min(2000, int(0.2 / max(seconds, 1e-7))))
    if repeat > 1:
        _, out = cpu_of(base + [str(repeat)] + tail, timeout=timeout)
        if out is None:
            return "no end after %g s" % timeout
        seconds = parse_peer(out.stdout)[3]
    end, _ = reference.score(reference.grid, [r[:len(problem.y0)] for r in rows])
    return end, seconds, counts.get("model_calls")


SCIPY_SCRIPT = r"""
import sys, time, json
sys.path.insert(0, %(here)r)
import problems
from scipy.integrate import ode
p = problems.BY_KEY[%(key)r]
grid = p.grid()
calls = [0]
def f(t, y):
    calls[0] += 1
    return p.python(t, y)
def solve():
    r = ode(f).set_integrator(%(method)r, rtol=%(tol)r, atol=%(tol)r, nsteps=%(cap)d)
    r.set_initial_value(p.y0, 0.0)
    rows = [list(p.y0)]
    for t in grid[1:]:
        r.integrate(t)
        if not r.successful():
            return None
        rows.append(list(r.y))
    return rows
times = []
for k in range(%(repeat)d):
    calls[0] = 0
    start = time.process_time()
    rows = solve()
    times.append(time.process_time() - start)
    if rows is None:
        break
n = calls[0]
# What the Python calls of f cost alone: the same number of calls in a loop.
y = list(p.y0)
start = time.process_time()
for k in range(n):
    f(0.0, y)
python_seconds = time.process_time() - start
times.sort()
print(json.dumps({"rows": rows, "seconds": times[len(times) // 2], "calls": n, "python": python_seconds}))
"""


def scipy_python():
    """An interpreter that has scipy: this one, or Debian's."""
    for candidate in (sys.executable, "/usr/bin/python3"):
        if candidate and subprocess.run([candidate, "-c", "import scipy"], capture_output=True).returncode == 0:
            return candidate
    return None


SCIPY_PYTHON = []


def scipy_peer(method, problem, reference, tol, timeout):
    if problem.python is None or problem.events is not None:
        return "no state events or DAEs in scipy's ode"
    if not SCIPY_PYTHON:
        SCIPY_PYTHON.append(scipy_python())
    if SCIPY_PYTHON[0] is None:
        return "python3-scipy not installed"
    import json

    def run(repeat):
        script = SCIPY_SCRIPT % dict(here=HERE, key=problem.key, method=method, tol=tol, cap=CAP, repeat=repeat)
        _, out = cpu_of([SCIPY_PYTHON[0], "-c", script], timeout=timeout)
        if out is None or out.returncode != 0:
            return None
        return json.loads(out.stdout)

    first = run(1)
    if first is None or first["rows"] is None:
        return "failed or no end after %g s" % timeout
    repeat = max(1, min(200, int(0.3 / max(first["seconds"], 1e-6))))
    result = run(repeat) if repeat > 1 else first
    if result is None:
        return "no end after %g s" % timeout
    end, _ = reference.score(reference.grid, [r[:len(problem.y0)] for r in result["rows"]])
    return end, result["seconds"], result["calls"], result["python"]


def mevrun_solve_seconds(program, problem, method, tol, steps, rows, timeout):
    """CPU seconds of one solve: multi-simulations of `rows` and of 2 identical
    rows, without result files, median of three pairs."""
    form = compare.model_form(problem, method)
    env = dict(os.environ, MEV_TEST_MODEL="problem", MEV_TEST_PROBLEM=problem.key, MEV_TEST_FORM=form)
    folder = tempfile.mkdtemp(prefix="mev_ratio_")
    try:
        subprocess.run([program, "-i"], cwd=folder, env=env, check=True, capture_output=True)
        path = os.path.join(folder, "qxin.txt")
        with open(path) as f:
            text = f.read()
        fields = [("StopTime", problem.t_end), ("nInterval", problem.intervals), ("Algorithm", method),
                  ("Tolerance", tol if tol is not None else 1e-6), ("fmax", CAP), ("lprec", 1), ("lres", 0),
                  ("xd0c", 1 if problem.kind == "dae" or form == "dae" else 0)]
        if steps is not None:
            fields.append(("MaxFixedStep", problem.t_end / (problem.intervals * steps)))
        for name, value in fields:
            text = compare.set_field(text, name, value)
        with open(path, "w") as f:
            f.write(text)
        with open(os.path.join(folder, "multOutHeader.csv"), "w") as f:
            f.write("y1\n")

        def run(n):
            with open(os.path.join(folder, "multIn.csv"), "w") as f:
                f.write("y1\n" + ("%.17g\n" % problem.y0[0]) * n)
            seconds, out = cpu_of([program, "-M", "-w", "nolog"], cwd=folder, env=env, timeout=timeout)
            return seconds if out is not None and out.returncode == 0 else None

        # A first pair gives the size of a solve; the long run then takes
        # about a quarter of a second, so that the process clock resolves it.
        many, two = run(rows), run(2)
        if many is None or two is None:
            return None
        guess = max((many - two) / (rows - 2), 1e-6)
        rows = max(rows, min(20000, int(0.25 / guess)))
        pairs = []
        for _ in range(3):
            many, two = run(rows), run(2)
            if many is None or two is None:
                return None
            pairs.append((many - two) / (rows - 2))
        return max(statistics.median(pairs), 1e-9)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def interpolate(points, digits):
    """The peer's value at `digits` on its curve [(digits, value)], log-linear;
    None beyond half a digit outside it."""
    points = sorted((d, v) for d, v in points if d is not None and v and v > 0)
    if not points or digits is None:
        return None
    if digits < points[0][0] - 0.5 or digits > points[-1][0] + 0.5:
        return None
    if len(points) == 1:
        return points[0][1]
    for (d0, v0), (d1, v1) in zip(points, points[1:]):
        if digits <= d1 or (d1, v1) == points[-1]:
            if d1 == d0:
                return math.sqrt(v0 * v1)
            w = (digits - d0) / (d1 - d0)
            return math.exp(math.log(v0) + w * (math.log(v1) - math.log(v0)))
    return None


def geomean(values):
    values = [v for v in values if v]
    return math.exp(sum(math.log(v) for v in values) / len(values)) if values else None


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--mevrun", required=True)
    parser.add_argument("--problem", action="append", choices=sorted(problems.BY_KEY))
    parser.add_argument("--method", action="append", type=int, choices=sorted(compare.METHODS))
    parser.add_argument("--tol", action="append", type=float)
    parser.add_argument("--rows", type=int, default=20, help="rows of the first long multi-simulation")
    parser.add_argument("--timeout", type=float, default=60, help="seconds any one program may take")
    parser.add_argument("--verbose", action="store_true", help="print every point")
    a = parser.parse_args()
    program = os.path.abspath(a.mevrun)
    chosen = [problems.BY_KEY[k] for k in a.problem] if a.problem else problems.PROBLEMS
    methods = a.method or sorted(compare.METHODS)
    tolerances = a.tol or problems.TOLERANCES
    drivers = Drivers()
    for name, why in drivers.missing.items():
        print("peer %s: %s" % (name, why))
    # cells[(method, peer, how)][problem] = list of ratios; py for scipy.
    cells, py_cells = {}, {}
    peer_curves = {}
    for problem in chosen:
        reference = compare.Reference(problem)
        if reference.end is None:
            print("%s: no reference end point, left out" % problem.key)
            continue
        for method in methods:
            if not compare.applicable(problem, method):
                continue
            fixed = method in compare.FIXED_STEP
            settings = [(None, s) for s in problems.STEPS_PER_INTERVAL] if fixed else [(t, None) for t in
                                                                                         tolerances]
            for peer, how in PAIRS.get(method, []):
                key = (problem.key, peer, "fixed" if fixed else "var")
                if key not in peer_curves:
                    curve = []
                    for tol, steps in settings:
                        if peer in ("dopri5", "dop853"):
                            r = scipy_peer(peer, problem, reference, tol, a.timeout)
                        else:
                            r = compiled_peer(drivers, peer, problem, reference, tol, steps, a.timeout)
                        curve.append((tol, steps, r))
                        if a.verbose:
                            print("  peer %s %s %s: %s" % (peer, problem.key, tol or steps, r))
                    peer_curves[key] = curve
            for tol, steps in settings:
                ok, counts, rows, _, why = compare.run_mevrun(program, problem, method, tol, steps, 1, a.timeout)
                if not ok:
                    if a.verbose:
                        print("  mevrun %d %s %s: %s" % (method, problem.key, tol or steps, why))
                    continue
                n = len(problem.y0)
                end, _ = reference.score([r[0] for r in rows], [r[1:1 + n] for r in rows])
                seconds = mevrun_solve_seconds(program, problem, method, tol, steps, a.rows, a.timeout)
                evaluations = counts.get("evaluations")
                if a.verbose:
                    print("  mevrun %d %s %s: digits %s, %s s, %s evaluations" % (
                        method, problem.key, tol or steps, fmt(end), seconds, evaluations))
                if seconds is None:
                    continue
                for peer, how in PAIRS.get(method, []):
                    curve = peer_curves[(problem.key, peer, "fixed" if fixed else "var")]
                    good = [r for _, _, r in curve if isinstance(r, tuple) and r[0] is not None]
                    if fixed:
                        match = [r for t, s, r in curve if s == steps and isinstance(r, tuple)]
                        peer_time = match[0][1] if match else None
                        peer_per_eval = match[0][1] / match[0][2] if match and match[0][2] else None
                        peer_py = (match[0][1] - match[0][3]) if match and len(match[0]) > 3 else None
                    else:
                        peer_time = interpolate([(r[0], r[1]) for r in good], end)
                        peer_per_eval = interpolate([(r[0], r[1] / r[2]) for r in good if r[2]], end)
                        peer_py = interpolate([(r[0], r[1] - r[3]) for r in good if len(r) > 3], end)
                    if how == "same":
                        ratio = seconds / peer_time if peer_time else None
                        py = seconds / peer_py if peer_py else None
                    else:
                        ratio = (seconds / evaluations) / peer_per_eval if peer_per_eval and evaluations else None
                        py = None
                    cells.setdefault((method, peer, how), {}).setdefault(problem.key, []).append(ratio)
                    if py is not None:
                        py_cells.setdefault((method, peer, how), {}).setdefault(problem.key, []).append(py)
                    if a.verbose:
                        print("    / %s (%s): %s" % (peer, how, fmt(ratio)))
    print_table(chosen, methods, cells, py_cells, peer_curves)
    return 0


def fmt(value, spec=".2f"):
    return "-" if value is None else format(value, spec)


def print_table(chosen, methods, cells, py_cells, peer_curves):
    keys = [p.key for p in chosen]
    print("\nTime of mevrun / time of the peer at equal accuracy (per model evaluation where marked);")
    print("geometric means over the tolerances of each problem, then over the problems.")
    head = "%-10s %-14s" % ("method", "peer") + "".join(" %9s" % k[:9] for k in keys) + " %8s %8s" % ("all", "py")
    print(head)
    for method in methods:
        name = compare.METHODS[method]
        pairs = PAIRS.get(method, [])
        if not pairs:
            print("%-10s %s" % (name, NO_PEER_WHY.get(method, "no peer")))
            continue
        for peer, how in pairs:
            label = peer + (" /eval" if how == "eval" else "")
            per_problem = cells.get((method, peer, how), {})
            line = "%-10s %-14s" % (name, label)
            means = []
            for k in keys:
                m = geomean(per_problem.get(k, []))
                means.append(m)
                line += " %9s" % fmt(m)
            py = geomean([geomean(v) for v in py_cells.get((method, peer, how), {}).values()])
            line += " %8s %8s" % (fmt(geomean(means)), fmt(py))
            print(line)
    skipped = sorted({"%s %s: %s" % (k[0], k[1], r) for k, curve in peer_curves.items() for _, _, r in curve
                      if isinstance(r, str)})
    if skipped:
        print("\npeer runs without a result:")
        for line in skipped:
            print("  " + line)


if __name__ == "__main__":
    sys.exit(main())
