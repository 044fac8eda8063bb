#!/usr/bin/env bash
# Runs mevrun with the model of this build on the shipped request, in the
# current folder (a copy of this one): writes funcin.mat (the request file and
# the folder of the build's tlmp) and the input file (mevrun -i), then runs the
# simulation, whose model starts tlmp on request.xml at its first evaluation
# and ends the program with exit code 0, without waiting for tlmp.  This
# script then waits, up to a minute, for tlmp's answers in result.xml and
# prints them.  The build folder in the tlmp_path line that mevrun prints is
# written BUILD.  tlmp_call_expected.txt beside this script is that output.
#
#   bash tlmp_call.sh <build folder>      (the folder holding simrun/ and server/)
set -euo pipefail
build="$(cd "$1" && pwd)"
mevrun="$build/simrun/mevrun"
tlmp_dir="$build/server"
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
status=0
"$mevrun" > mevrun_output.txt 2>&1 || status=$?
while IFS= read -r line; do
  printf '%s\n' "${line/#"tlmp_path=$build/"/tlmp_path=BUILD/}"
done < mevrun_output.txt
echo "mevrun exit code: $status"
echo "status: $(cat status)"
# tlmp runs on without mevrun waiting for it: wait for its answers, which are
# complete once it has removed the request file at the end of the document.
for _ in $(seq 600); do
  [ ! -e request.xml ] && grep -qs '</ANSWERS>' result.xml && break
  sleep 0.1
done
if [ -e request.xml ] || ! grep -qs '</ANSWERS>' result.xml; then
  echo "tlmp gave no answers in result.xml within a minute"
  exit 1
fi
echo "== result.xml"
cat result.xml
exit "$status"
