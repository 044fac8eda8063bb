#!/usr/bin/env bash
# Simulates the decay model (mevrun_decay, built from tests/models/) with
# DASSL, in the current folder (a copy of this one): writes the input file
# qxin.txt, sets the stop time to 4 and runs the simulation into qxres.mat,
# with the input u of qxu.txt (0, stepping to 1 at t = 2).
# Prints what mevrun prints, without its CPU times, then the final states and
# where the result is.  expected.txt beside this script is that output.
#
#   bash run.sh <build folder>      (the folder holding examples/mevrun/)
set -euo pipefail
build="$1"
program="$build/examples/mevrun/mevrun_decay"
# The CPU times differ from run to run: they are left out of the output.
quiet() { grep -v 'CPU-time' || true; }

"$program" -i 2>&1 | quiet
sed -i 's/^       0                  # StopTime/       4                  # StopTime/' qxin.txt
sed -i 's/^       4                  # Algorithm/       8                  # Algorithm/' qxin.txt
"$program" 2>&1 | quiet

# The final states: the value column of the rows x1 and x2 of qxfinal.txt.
awk '/^char initialName/ { names = 1; next }
     names && NF == 0 { names = 0 }
     names { name[++n] = $1 }
     /^double initialValue/ { values = 1; row = 0; next }
     values && /^ / { ++row; if (name[row] == "x1" || name[row] == "x2")
                        printf "%s(4) = %.6f\n", name[row], $2 }
     values && NF == 0 { values = 0 }' qxfinal.txt
echo "exact: x1(4) = exp(-2) = 0.135335, x2(4) = 2 exp(-2) = 0.270671"
echo
echo "The result is qxres.mat in this folder, a MATLAB version 4 binary file:"
echo "time and the signals x1, x2, u, y, w, one column per output point, in"
echo "the matrix data_2 (names in \"name\"). Any MATLAB version 4 reader loads it:"
echo "  Octave or MATLAB:  r = load('qxres.mat'); plot(r.data_2(1,:), r.data_2(2:3,:))"
echo "  Python (SciPy):    scipy.io.loadmat('qxres.mat')['data_2']"
