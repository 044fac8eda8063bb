#!/usr/bin/env bash
# Runs tlmp in batch mode on requests.xml, prints the level-0 text that its
# treatment wrote, then runs tlmp on simu_requests.xml, in the current folder
# (a copy of this one), with the answers documents on standard output
# (-answer _).  expected.txt beside this script is that output.
#
#   bash run.sh <build folder>      (the folder holding server/tlmp)
set -euo pipefail
build="$1"
"$build/server/tlmp" -testxml requests.xml -answer _
echo "== cooling.l0"
cat cooling.l0
"$build/server/tlmp" -testxml simu_requests.xml -answer _
