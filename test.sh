#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test twice: once in a normal build
# and once built with AddressSanitizer + UndefinedBehaviorSanitizer.
source "$(dirname "$0")/tools/prologue.sh"

echo "==> Running the tests (build/)"
ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

echo "==> Packing and checking the Debian package (build/)"
tests/package/check-package.sh build

echo "==> Building with AddressSanitizer + UndefinedBehaviorSanitizer (build-asan/)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMIRA_SANITIZE=ON \
      -DVELMIRA_WITH_BENCH=OFF >/dev/null
cmake --build build-asan -j "$jobs"

echo "==> Running the tests under the sanitizers (build-asan/)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" --timeout 600

echo "==> Building the render run with ThreadSanitizer (build-tsan/)"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMIRA_TSAN=ON \
      -DVELMIRA_WITH_UI=OFF -DVELMIRA_WITH_BENCH=OFF >/dev/null
cmake --build build-tsan -j "$jobs" --target run_test report_test envelope_test encode_test decode_test \
  beat_check_test

echo "==> Running the run in parts, the meter, the music's level, the encoders, the music read ahead and the beat check under ThreadSanitizer (build-tsan/)"
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/engine/run/run_test \
  --gtest_filter='*Jobs*:*Parts*:*Feed*:ChunkMusic*'
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/engine/measure/report_test
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/engine/measure/envelope_test
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/audio/encode_test
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/audio/decode_test --gtest_filter='AheadSource*'
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/engine/measure/beat_check_test

echo "==> All tests passed."
