#!/usr/bin/env bash
# Reads the study, a study that defines a type, and the configurations, in the
# current folder (a copy of this one); prints what the program prints.
# expected.txt beside this script is that output.
#
#   bash run.sh <build folder>      (the folder holding tools/)
set -euo pipefail
build="$1"
"$build/tools/tlm1_load" -s study.tk
"$build/tools/tlm1_load" -s refused.tk || echo "exit code $?"
"$build/tools/tlm1_load" -c variants.cfg || echo "exit code $?"
