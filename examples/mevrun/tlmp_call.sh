#!/usr/bin/env bash
# Runs mevrun with the model of this build on the shipped request, in the
# current folder (a copy of this one): writes funcin.mat and the input file
# (mevrun -i), then runs the simulation, whose model starts tlmp on
# request.xml at its first evaluation and ends the program with exit code 0.
#
#   bash tlmp_call.sh <build folder>      (the folder holding simrun/)
#
# TLMP_DIR names the folder of tlmp; by default the build folder is searched
# for it, and when there is none a stand-in in ./stand-in that only records
# its arguments (in tlmp_started.txt) is used.
set -euo pipefail
build="$(cd "$1" && pwd)"
mevrun="$build/simrun/mevrun"
tlmp_dir="${TLMP_DIR:-}"
if [ -z "$tlmp_dir" ]; then
  found="$(find "$build" -maxdepth 3 -type f -name tlmp -perm -u+x 2>/dev/null | head -n 1)"
  if [ -n "$found" ]; then
    tlmp_dir="$(dirname "$found")"
  else
    tlmp_dir="$PWD/stand-in"
    mkdir -p "$tlmp_dir"
    printf '#!/bin/sh\necho "tlmp stand-in started with: $*" > tlmp_started.txt\n' > "$tlmp_dir/tlmp"
    chmod +x "$tlmp_dir/tlmp"
    echo "no tlmp in the build: using a stand-in that records its arguments"
  fi
fi
# funcin.mat in the text form of the matrix files: the request file and the
# folder of tlmp.
{
  echo "#1"
  echo "char xml_file(1,11)"
  echo "request.xml"
  echo "char tlmp_path(1,${#tlmp_dir})"
  echo "$tlmp_dir"
} > funcin.mat
"$mevrun" -i
"$mevrun" && status=0 || status=$?
echo "mevrun exit code: $status"
# tlmp runs on without mevrun waiting for it: give it a moment.
for _ in 1 2 3 4 5 6 7 8 9 10; do
  [ -f tlmp_started.txt ] && break
  sleep 0.1
done
[ -f tlmp_started.txt ] && cat tlmp_started.txt
cat status
exit "$status"
