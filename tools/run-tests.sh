#!/bin/sh
# Sets up a fresh Debian 12 machine, builds everything and runs every test (no display needed).
set -eu
cd "$(dirname "$0")/.."
./tools/setup-deps.sh
export QT_QPA_PLATFORM=offscreen
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
ctest --test-dir build --output-on-failure -j"$(nproc)" | tee build/ctest.log
grep -q '^100% tests passed' build/ctest.log || exit 1
./tools/check-install.sh
# The same suite again with AddressSanitizer and UndefinedBehaviorSanitizer: any report fails its
# test. Leaks are checked too, with no suppressions: errors are caught in the handler that raised
# them, so none unwinds through Qt's frames and strands what they hold.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGEMINO_SANITIZE=ON
cmake --build build-asan -j"$(nproc)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir build-asan --output-on-failure -j"$(nproc)" | tee build-asan/ctest.log
grep -q '^100% tests passed' build-asan/ctest.log || exit 1
# Each fuzz target of the file readers for a minute.
./tools/run-fuzzers.sh 60
# One closing line for both runs of the suite (every step above stops the script on a failure).
total() { sed -n 's/^100% tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' "$1"; }
echo "ctest: $(( $(total build/ctest.log) + $(total build-asan/ctest.log) )) passed, 0 failed"
