#!/usr/bin/env bash
# Runs a benchmark at a small size for the tests: it must exit 0 and print a
# line that the first argument (an extended regular expression) matches.
#   cmake/run_bench.sh REGEX PROGRAM [ARGS...]
set -uo pipefail
figure=$1
shift
out=$("$@" 2>&1)
status=$?
printf '%s\n' "$out"
if [ "$status" -ne 0 ]; then
    echo "run_bench: $1 ended with status $status" >&2
    exit 1
fi
if ! grep -Eq -- "$figure" <<<"$out"; then
    echo "run_bench: $1 printed no line that matches /$figure/" >&2
    exit 1
fi
