"""What a model evaluation costs in mevrun beyond the model: EULER on y' = 0
(the "zero" problem of the test models), timed by mevrun's own CPU time of
the integration at two numbers of steps, against the compiled fixed-step
loop of peer_driver.cpp over the same equation (timed inside its process).

    python3 bench/problems/call_cost.py --mevrun <mevrun linked with the test models>

Prints the nanoseconds of one step (one evaluation of the derivatives and,
for the fixed-step methods, one of the indicators) in mevrun and in the
compiled loop, and their difference: the cost of the call layer, the
adapters and the integrator's step around a model that does nothing.  The
model side here is the test models' dispatch, which a compiled loop does not
have; the difference is therefore an upper bound.
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import compare  # noqa: E402
import ratios  # noqa: E402

STEPS = (200000, 2000000)


def mevrun_seconds(program, steps, repeat):
    env = dict(os.environ, MEV_TEST_MODEL="problem", MEV_TEST_PROBLEM="zero")
    folder = tempfile.mkdtemp(prefix="mev_call_cost_")
    try:
        subprocess.run([program, "-i"], cwd=folder, env=env, check=True, capture_output=True)
        path = os.path.join(folder, "qxin.txt")
        with open(path) as f:
            text = f.read()
        for name, value in [("StopTime", 1.0), ("nInterval", 10), ("Algorithm", 11), ("MaxFixedStep", 1.0 / steps),
                            ("fmax", 10 * steps), ("lres", 0)]:
            text = compare.set_field(text, name, value)
        with open(path, "w") as f:
            f.write(text)
        times = []
        for _ in range(repeat):
            out = subprocess.run([program], cwd=folder, env=env, capture_output=True, text=True)
            m = re.search(r"CPU-time for integration *: *([0-9.eE+-]+)", out.stdout + out.stderr)
            times.append(float(m.group(1)))
        return statistics.median(times)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--mevrun", required=True)
    parser.add_argument("--repeat", type=int, default=5)
    a = parser.parse_args()
    program = os.path.abspath(a.mevrun)
    few, many = (mevrun_seconds(program, n, a.repeat) for n in STEPS)
    per_step = (many - few) / (STEPS[1] - STEPS[0]) * 1e9
    drivers = ratios.Drivers()
    loop, why = drivers.program("euler")
    if loop is None:
        print("compiled loop: %s" % why)
        return 1
    loop_times = []
    for n in STEPS:
        out = subprocess.run([loop, "zero", "euler", "1", "1", "10", str(10 * n), str(a.repeat), str(n // 10)],
                             capture_output=True, text=True, check=True)
        loop_times.append(ratios.parse_peer(out.stdout)[3])
    loop_step = (loop_times[1] - loop_times[0]) / (STEPS[1] - STEPS[0]) * 1e9
    print("mevrun EULER on y' = 0:  %6.1f ns per step" % per_step)
    print("compiled Euler loop:     %6.1f ns per step" % loop_step)
    print("beyond the loop:         %6.1f ns per step" % (per_step - loop_step))
    return 0


if __name__ == "__main__":
    sys.exit(main())
