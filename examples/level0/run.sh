#!/usr/bin/env bash
# Compiles the study into its rules file and plays the scripted session on it,
# in the current folder (a copy of this one); prints what both programs print.
# expected.txt beside this script is that output.
#
#   bash run.sh <build folder>      (the folder holding tools/)
set -euo pipefail
build="$1"
"$build/tools/tlm0_compile" pumps.tk
"$build/tools/tlm_session" pumps.rir session.txt
