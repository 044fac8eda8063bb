#!/usr/bin/env bash
# Runs one example and compares what it prints with its expected output.
#
#   bash examples/check.sh <example folder>[/<script>] <build folder> [--update]
#
# An example folder that ships its expected output holds run.sh and
# expected.txt; another script of the folder has its expected output beside
# it under its name without .sh and with _expected.txt (tlmp_call.sh,
# tlmp_call_expected.txt).  The folder is copied into a fresh temporary
# folder, the script is run there with the build folder as its argument (so
# that the programs see only names relative to the copy), and what it prints
# on standard output and standard error must be the expected output byte for
# byte; the script must end with 0.  --update writes the expected output from
# the run instead of comparing.
set -euo pipefail
if [ -f "$1" ]; then
  example="$(cd "$(dirname "$1")" && pwd)"
  script="$(basename "$1")"
  expected="$example/${script%.sh}_expected.txt"
else
  example="$(cd "$1" && pwd)"
  script=run.sh
  expected="$example/expected.txt"
fi
build="$(cd "$2" && pwd)"
mode="${3:-}"
work="$(mktemp -d "${TMPDIR:-/tmp}/tlm_example.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cp -R "$example/." "$work/"
status=0
(cd "$work" && bash "./$script" "$build") > "$work/actual.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  cat "$work/actual.txt"
  echo "$example/$script ended with exit code $status" >&2
  exit 1
fi
if [ "$mode" = "--update" ]; then
  cp "$work/actual.txt" "$expected"
  echo "wrote $expected"
  exit 0
fi
if ! diff -u "$expected" "$work/actual.txt"; then
  echo "$example/$script: the output differs from $(basename "$expected") (above: - expected, + actual)" >&2
  exit 1
fi
echo "$example/$script: output as expected"
