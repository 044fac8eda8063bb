#!/usr/bin/env bash
# Runs mevrun with the model of this build on the shipped request: writes the
# input file (mevrun -i) and funcin.mat in a fresh work folder, then runs the
# simulation, whose model starts tlmp on request.xml and ends the program.
#
#   bash examples/mevrun/run.sh [build folder]      (default: build/release)
#
# TLMP_DIR names the folder of tlmp; by default the build folder is searched
# for it, and when there is none a stand-in that only reports its arguments
# is used.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="${1:-$root/build/release}"
[ -d "$build" ] && build="$(cd "$build" && pwd)"
mevrun="$build/simrun/mevrun"
if [ ! -x "$mevrun" ]; then
  echo "no mevrun in $build: build it first (bash scripts/build)" >&2
  exit 2
fi
work="$(mktemp -d /tmp/mevrun_example.XXXXXX)"
cp "$here/request.xml" "$work/"
tlmp_dir="${TLMP_DIR:-}"
if [ -z "$tlmp_dir" ]; then
  found="$(find "$build" -maxdepth 3 -type f -name tlmp -perm -u+x 2>/dev/null | head -n 1)"
  if [ -n "$found" ]; then
    tlmp_dir="$(dirname "$found")"
  else
    tlmp_dir="$work/stand-in"
    mkdir -p "$tlmp_dir"
    printf '#!/bin/sh\necho "tlmp stand-in started with: $*" > tlmp_started.txt\n' > "$tlmp_dir/tlmp"
    chmod +x "$tlmp_dir/tlmp"
    echo "no tlmp in $build: using a stand-in that reports its arguments"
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
} > "$work/funcin.mat"
cd "$work"
"$mevrun" -i
"$mevrun" && status=0 || status=$?
echo "mevrun exit code: $status (work folder $work)"
sleep 1
[ -f tlmp_started.txt ] && cat tlmp_started.txt
cat status 2>/dev/null || true
exit "$status"
