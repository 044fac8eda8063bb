#!/usr/bin/env bash
# Reads the plant through the preprocessor, then the broken base (through it too), in the
# current folder (a copy of this one); prints what the program prints.
# expected.txt beside this script is that output.
#
#   bash run.sh <build folder>      (the folder holding tools/)
set -euo pipefail
build="$1"
"$build/tools/tlm1_load" -p plant.tk
"$build/tools/tlm1_load" -p broken.tk || echo "exit code $?"
