"""The peer solvers of the comparison, each run on the problem's own form of
it in problems.py (python, octave or r), with rtol = atol = tol like the
mevrun rows.  A peer whose program or package is missing is skipped."""
import importlib.util
import os
import shutil
import statistics
import subprocess
import tempfile
import time
import warnings

# Seconds any one peer program may run (compare.py sets it from --timeout):
# a peer that takes longer is reported as failed.
TIMEOUT = 60.0


class _TimedOut:
    """What a peer program that ran out of time leaves to _parse."""
    returncode = 1
    stdout = ""

    def __init__(self, seconds):
        self.stderr = "no end after %g s" % seconds


def _finish(problem, reference, rows, result):
    """Digits of a solution given on the grid (rows of states; the states of
    the problem's own, the first ones of a longer form)."""
    rows = [r[:len(problem.y0)] for r in rows]
    result["end"], result["grid"] = reference.score(reference.grid, rows) if rows else (None, None)
    return result


def _counted(problem, reference, rows, counts, failure, wall):
    """The result of a peer program from its parsed output."""
    result = {"ok": failure is None and len(rows) == len(reference.grid), "why": failure, "time": wall}
    for key in ("steps", "rejected", "evaluations", "jacobians", "lu", "events"):
        result[key] = counts.get(key)
    if problem.events is not None and result["ok"]:
        exact = problem.events(problem.t_end)
        found = counts["event_times"]
        result["t_err"] = (max((abs(a - b) for a, b in zip(found, exact)), default=0.0)
                           if len(found) == len(exact) else None)
    return _finish(problem, reference, rows, result) if result["ok"] else result


class Scipy:
    name = "scipy"
    methods = ["dopri5", "dop853", "lsoda"]

    def solve(self, problem, method, tol, repeat, reference):
        if problem.python is None or problem.events is not None:
            return {"skipped": "no state events or DAEs in scipy's ode"}
        from scipy.integrate import ode
        warnings.filterwarnings("ignore")  # a failed run is reported in its row
        calls = [0]

        def f(t, y):
            calls[0] += 1
            return problem.python(t, y)

        times = []
        for _ in range(repeat):
            calls[0] = 0
            start = time.perf_counter()
            r = ode(f).set_integrator(method, rtol=tol, atol=tol, nsteps=500000)
            r.set_initial_value(problem.y0, 0.0)
            rows, ok = [list(problem.y0)], True
            for t in reference.grid[1:]:
                r.integrate(t)
                if not r.successful():
                    ok = False
                    break
                rows.append(list(r.y))
            times.append(time.perf_counter() - start)
        result = {"ok": ok, "steps": None, "evaluations": calls[0], "jacobians": None, "events": None,
                  "time": statistics.median(times)}
        return _finish(problem, reference, rows, result) if ok else result


def _run_script(program, args, script, repeat):
    folder = tempfile.mkdtemp(prefix="mev_peer_")
    try:
        path = os.path.join(folder, "peer" + args[-1])
        with open(path, "w") as f:
            f.write(script)
        times, out = [], None
        for _ in range(repeat):
            start = time.perf_counter()
            try:
                out = subprocess.run([program] + args[:-1] + [path], cwd=folder, capture_output=True, text=True,
                                     timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                return _TimedOut(TIMEOUT), None
            times.append(time.perf_counter() - start)
        return out, statistics.median(times)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def _parse(out):
    """Lines "row v1 v2 ...", "event t", "count name value" and "fail why" of a
    peer program; the event times go to counts["event_times"]."""
    rows, counts, failure = [], {"event_times": []}, None
    for line in out.stdout.splitlines():
        parts = line.split()
        if not parts:
            continue
        if parts[0] == "row":
            rows.append([float(v) for v in parts[1:]])
        elif parts[0] == "event":
            counts["event_times"].append(float(parts[1]))
        elif parts[0] == "count" and len(parts) > 2 and parts[2] != "NA":
            counts[parts[1]] = int(float(parts[2]))
        elif parts[0] == "fail":
            failure = " ".join(parts[1:])
    if out.returncode != 0 and failure is None:
        failure = (out.stderr.strip().splitlines() or ["exit %d" % out.returncode])[-1][:60]
    return rows, counts, failure


def _vector(values, sep=", "):
    return sep.join(repr(float(v)) for v in values)


class Octave:
    name = "octave"
    methods = ["lsode", "dassl"]

    def solve(self, problem, method, tol, repeat, reference):
        if problem.events is not None:
            return {"skipped": "no state events in lsode and dassl"}
        if problem.octave is None:
            return {"skipped": "no octave form of this problem"}
        dae = problem.kind == "dae"
        if method == "lsode" and dae:
            return {"skipped": "lsode takes no DAE"}
        grid = "[" + _vector(reference.grid, "; ") + "]"
        y0 = "[" + _vector(problem.y0, "; ") + "]"
        if method == "lsode":
            body = ("1;\nfunction ydot = f (y, t)\n  %s\nend\n"
                    "lsode_options('relative tolerance', %r); lsode_options('absolute tolerance', %r);\n"
                    "lsode_options('step limit', 500000);\n"
                    "[y, istate, msg] = lsode(@f, %s, %s);\n"
                    "if istate != 2, printf('fail %%s\\n', msg); exit(0); end\n" % (problem.octave, tol, tol, y0, grid))
        else:
            yd0 = "zeros(%d, 1)" % len(problem.y0)
            if dae:
                yd0 = "[51.338775; 51.338775; -3/(2e-6*9000); -24.9757667; -24.9757667; -3/(4e-6*9000);" \
                      " -10.00564453; -10.00564453]"
                residual = "function res = f (y, yd, t)\n  %s\nend\n" % problem.octave
            else:
                residual = ("function res = f (y, yd, t)\n  %s\n  res = yd - ydot;\nend\n" % problem.octave)
            body = ("1;\n%s"
                    "function ydot = g (y, t)\n  res = 0;\nend\n"
                    "dassl_options('relative tolerance', %r); dassl_options('absolute tolerance', %r);\n"
                    "dassl_options('step limit', 500000);\n"
                    "y0 = %s; yd0 = %s;\n"
                    "if %d, yd0 = -f(y0, zeros(size(y0)), 0); end\n"
                    "[y, yd, istate, msg] = dassl(@f, y0, yd0, %s);\n"
                    "if istate < 0, printf('fail %%s\\n', msg); exit(0); end\n"
                    % (residual, tol, tol, y0, yd0, 0 if dae else 1, grid))
        body += "for k = 1:rows(y), printf('row'); printf(' %.17g', y(k, :)); printf('\\n'); end\n"
        out, wall = _run_script("octave", ["--no-gui", "--quiet", "--norc", ".m"], body, repeat)
        rows, counts, failure = _parse(out)
        result = {"ok": failure is None, "why": failure, "steps": None, "evaluations": None, "jacobians": None,
                  "events": None, "time": wall}
        return _finish(problem, reference, rows, result) if failure is None else result


class DeSolve:
    name = "deSolve"
    methods = ["lsodar"]

    def solve(self, problem, method, tol, repeat, reference):
        if problem.r is None:
            return {"skipped": "no R form of this problem"}
        events = ""
        if problem.events is not None:
            events = ", rootfunc = rootfunc, events = list(func = bounce, root = TRUE)"
        body = ("suppressMessages(library(deSolve))\n"
                "f <- function(t, y, parms) { %s }\n%s"
                "out <- lsodar(y = c(%s), times = c(%s), func = f, parms = NULL, rtol = %r, atol = %r,"
                " maxsteps = 500000%s)\n"
                "d <- attributes(out)\n"
                "for (k in seq_len(nrow(out))) cat('row', sprintf('%%.17g', out[k, -1]), '\\n')\n"
                "cat('count steps', d$istate[2], '\\n'); cat('count evaluations', d$istate[3], '\\n')\n"
                "cat('count jacobians', d$istate[14], '\\n')\n"
                "if (!is.null(d$troot)) { cat('count events', length(d$troot), '\\n');"
                " for (t in d$troot) cat('event', sprintf('%%.17g', t), '\\n') }\n"
                % (problem.r, problem.r_events or "", _vector(problem.y0), _vector(reference.grid), tol, tol,
                   events))
        out, wall = _run_script("Rscript", [".R"], body, repeat)
        rows, counts, failure = _parse(out)
        # istate (deSolve's diagnostics): 2 steps, 3 evaluations, 14 Jacobian
        # evaluations, each with its LU decomposition.
        counts["lu"] = counts.get("jacobians")
        return _counted(problem, reference, rows, counts, failure, wall)


HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
SUNDIALS_LIBRARIES = ["-lsundials_ida", "-lsundials_cvode", "-lsundials_nvecserial", "-lsundials_sunmatrixdense",
                      "-lsundials_sunlinsoldense"]


class Sundials:
    """CVODE and IDA through peer_driver.cpp, built here on first use."""
    name = "SUNDIALS"
    methods = ["cvode", "ida"]

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="mev_sundials_")
        self.program = os.path.join(self.folder, "peer_driver")
        build = subprocess.run(
            ["g++", "-std=c++20", "-O2", "-DPEER_SUNDIALS", "-I" + ROOT, os.path.join(HERE, "peer_driver.cpp"),
             os.path.join(ROOT, "tests", "models", "problem_equations.cpp"), "-o", self.program]
            + SUNDIALS_LIBRARIES, capture_output=True, text=True)
        self.error = None if build.returncode == 0 else (build.stderr.strip().splitlines() or ["g++ failed"])[0]

    def __del__(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def solve(self, problem, method, tol, repeat, reference):
        if self.error is not None:
            return {"skipped": "the driver did not build: " + self.error[:60]}
        if method == "cvode" and problem.kind == "dae":
            return {"skipped": "CVODE takes no DAE"}
        if method == "ida" and problem.events is not None:
            return {"skipped": "the ball's bounce is driven with CVODE"}
        args = [self.program, problem.key, method, repr(tol), repr(problem.t_end), str(problem.intervals), "500000",
                "1"]
        times, out = [], None
        for _ in range(repeat):
            start = time.perf_counter()
            try:
                out = subprocess.run(args, capture_output=True, text=True, timeout=TIMEOUT)
            except subprocess.TimeoutExpired:
                out = _TimedOut(TIMEOUT)
                break
            times.append(time.perf_counter() - start)
        rows, counts, failure = _parse(out)
        return _counted(problem, reference, rows, counts, failure, statistics.median(times) if times else None)


def _sundials_installed():
    return (shutil.which("g++") is not None
            and all(os.path.exists("/usr/include/%s" % h) for h in ("cvode/cvode.h", "ida/ida.h")))


def _checks():
    return {
        "scipy": (Scipy, lambda: importlib.util.find_spec("scipy") is not None, "python3-scipy not installed"),
        "octave": (Octave, lambda: shutil.which("octave") is not None, "octave not installed"),
        "deSolve": (DeSolve,
                    lambda: shutil.which("Rscript") is not None and subprocess.run(
                        ["Rscript", "-e", "library(deSolve)"], capture_output=True).returncode == 0,
                    "r-cran-desolve not installed"),
        "SUNDIALS": (Sundials, _sundials_installed, "libsundials-dev not installed"),
    }


def available():
    return {name: cls() for name, (cls, present, _) in _checks().items() if present()}


def missing():
    return {name: why for name, (_, present, why) in _checks().items() if not present()}
