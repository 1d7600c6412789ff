#!/usr/bin/env bash
# Runs one test of a built test program again and again, each run in a fresh process, and stops
# at the first failure: a check by hand that a threaded test cannot fail by timing.
#
#     tools/repeat-test.sh build/tests/engine_tests 'SynthEngineRecords.*' 200
#     tools/repeat-test.sh build-tsan/tests/engine_tests 'SynthEngineRecords.*' 200
set -euo pipefail

if [ $# -lt 2 ]; then
    echo "usage: $0 <test program> <gtest filter> [runs, 200 by default]" >&2
    exit 2
fi

program=$1
filter=$2
runs=${3:-200}
log=$(mktemp)
trap 'rm -f "${log}"' EXIT

for run in $(seq 1 "${runs}"); do
    if ! "${program}" --gtest_filter="${filter}" >"${log}" 2>&1; then
        cat "${log}"
        echo "failed in run ${run} of ${runs}" >&2
        exit 1
    fi
done

echo "passed ${runs} runs in a row: ${program} --gtest_filter=${filter}"
