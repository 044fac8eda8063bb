#!/usr/bin/env bash
# Runs tlmp in batch mode on requests.xml, in the current folder (a copy of
# this one), with the answers document on standard output (-answer _), then
# prints the level-0 text that its treatment wrote.  expected.txt beside this
# script is that output.
#
#   bash run.sh <build folder>      (the folder holding server/tlmp)
set -euo pipefail
build="$1"
"$build/server/tlmp" -testxml requests.xml -answer _
echo "== cooling.l0"
cat cooling.l0
