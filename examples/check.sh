#!/usr/bin/env bash
# Runs one example and compares what it prints with its expected output.
#
#   bash examples/check.sh <example folder> <build folder> [--update]
#
# An example folder that ships its expected output holds run.sh and
# expected.txt.  The folder is copied into a fresh temporary folder, run.sh is
# run there with the build folder as its argument (so that the programs see
# only names relative to the copy), and what it prints on standard output and
# standard error must be expected.txt byte for byte; run.sh must end with 0.
# --update writes expected.txt from the run instead of comparing.
set -euo pipefail
example="$(cd "$1" && pwd)"
build="$(cd "$2" && pwd)"
mode="${3:-}"
work="$(mktemp -d "${TMPDIR:-/tmp}/tlm_example.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cp -R "$example/." "$work/"
status=0
(cd "$work" && bash ./run.sh "$build") > "$work/actual.txt" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  cat "$work/actual.txt"
  echo "$example/run.sh ended with exit code $status" >&2
  exit 1
fi
if [ "$mode" = "--update" ]; then
  cp "$work/actual.txt" "$example/expected.txt"
  echo "wrote $example/expected.txt"
  exit 0
fi
if ! diff -u "$example/expected.txt" "$work/actual.txt"; then
  echo "$example: the output differs from expected.txt (above: - expected, + actual)" >&2
  exit 1
fi
echo "$example: output as expected"
