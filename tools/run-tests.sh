#!/usr/bin/env bash
# Builds everything and runs every test, ending with ctest's summary. The fuzz tests of the
# stored-data readers and the window tests also run in a second build under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the test programs whose tests run threads against each other
# in a third under ThreadSanitizer: any sanitizer report (a leak included) fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/build.sh

# Only the core library, the fuzz program, the window tests (with the UI test host) and the canvas
# tests are built here: JUCE compiles once more under the sanitizers, the plug-in and the other
# test programs are left out.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLAXELS_SANITIZE=ON -DPLAXELS_BUILD_BENCHMARKS=OFF
cmake --build build-sanitize -j "$(nproc)" --target fuzz_tests ui_tests canvas_tests
export ASAN_OPTIONS=halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
build-sanitize/tests/fuzz_tests
# The rail's bad-input tests: rapid taps, resizes and full lanes on a rail without a window.
tools/with-display.sh build-sanitize/tests/canvas_tests --gtest_filter='Rail*'

# Mesa unloads its driver when the display closes, after which LeakSanitizer cannot name the
# library of the driver's leaks: the window tests keep it loaded from the start.
gl_driver="/usr/lib/$(gcc -print-multiarch)/dri/swrast_dri.so"
preload=()
if [ -e "${gl_driver}" ]; then
    preload=(LD_PRELOAD="${gl_driver}" ASAN_OPTIONS="${ASAN_OPTIONS}:verify_asan_link_order=0")
fi
# They run in four shards at once, each on a display of its own; each shard's output follows
# when all have ended.
shards=4
pids=()
for shard in $(seq 0 $((shards - 1))); do
    env -u DISPLAY GTEST_TOTAL_SHARDS="${shards}" GTEST_SHARD_INDEX="${shard}" tools/with-display.sh env "${preload[@]}" \
        LSAN_OPTIONS="suppressions=$(pwd)/tools/lsan-system-libraries.supp:print_suppressions=0" \
        build-sanitize/tests/ui/ui_tests >"build-sanitize/ui_tests-${shard}.log" 2>&1 &
    pids+=($!)
done
failed=0
for shard in $(seq 0 $((shards - 1))); do
    wait "${pids[${shard}]}" || failed=1
    cat "build-sanitize/ui_tests-${shard}.log"
done
[ "${failed}" -eq 0 ]

# Only the programs with threaded tests (records, locks, read-outs, rings, restores, relays,
# timers, the tuning library, the plane snapshot's hand-over) are built under ThreadSanitizer;
# they run whole, death tests' children included.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLAXELS_SANITIZE_THREAD=ON -DPLAXELS_BUILD_BENCHMARKS=OFF
cmake --build build-tsan -j "$(nproc)" --target engine_tests processor_tests tuning_tests visuals_tests editor_tests sound_tests
# They run at once, each on a display of its own; the renders that run no threads of their own
# (the stored golden render on every DSP path, the factory presets) are left to the Release run.
pids=()
for program in engine_tests processor_tests tuning_tests visuals_tests; do
    env -u DISPLAY TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" tools/with-display.sh \
        "build-tsan/tests/${program}" --gtest_filter='-GoldenRender.*:FactoryPresets.*' \
        >"build-tsan/${program}.log" 2>&1 &
    pids+=($!)
done
# Of the editor's tests, the restores from a host's thread while the editor shows in a window,
# on a display without GLX: the OpenGL driver's own threads are none of this code.
env -u DISPLAY HX_XVFB_ARGS="-extension GLX" TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" tools/with-display.sh \
    build-tsan/tests/editor_tests --gtest_filter='EditorRestore.*' >build-tsan/editor_tests.log 2>&1 &
pids+=($!)
# Of the sound tests, the sample browser's folder scans on their one-shot threads and the SOUND
# tab's timer reading what a rendering audio thread publishes.
env -u DISPLAY TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" tools/with-display.sh \
    build-tsan/tests/sound_tests --gtest_filter='SampleBrowser*:SoundTabTimer.*' >build-tsan/sound_tests.log 2>&1 &
pids+=($!)
failed=0
for i in "${!pids[@]}"; do
    wait "${pids[${i}]}" || failed=1
done
cat build-tsan/*_tests.log
[ "${failed}" -eq 0 ]

tools/with-display.sh ctest --test-dir build --output-on-failure -j "$(nproc)"
