#!/usr/bin/env bash
# Builds everything and runs every test, ending with ctest's summary. The fuzz tests of the
# stored-data readers also run in a second build under AddressSanitizer and
# UndefinedBehaviorSanitizer: any sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/build.sh

# Only the core library and the fuzz program are built here: JUCE compiles once more under the
# sanitizers, the plug-in and the other test programs are left out.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLAXELS_SANITIZE=ON -DPLAXELS_BUILD_BENCHMARKS=OFF
cmake --build build-sanitize -j "$(nproc)" --target fuzz_tests
ASAN_OPTIONS=halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 build-sanitize/tests/fuzz_tests

tools/with-display.sh ctest --test-dir build --output-on-failure -j "$(nproc)"
