#!/usr/bin/env bash
# Builds everything and runs every test; prints ctest's summary. Then builds the fuzz tests of the
# stored-data readers under AddressSanitizer and UndefinedBehaviorSanitizer and runs them: any
# sanitizer report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/build.sh
tools/with-display.sh ctest --test-dir build --output-on-failure -j "$(nproc)"

# Only the core library and the fuzz program are built here: JUCE compiles once more under the
# sanitizers, the plug-in and the other test programs are left out.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLAXELS_SANITIZE=ON -DPLAXELS_BUILD_BENCHMARKS=OFF
cmake --build build-sanitize -j "$(nproc)" --target fuzz_tests
ASAN_OPTIONS=halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 build-sanitize/tests/fuzz_tests
