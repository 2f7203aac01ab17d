#!/bin/sh
# Sets up a fresh Debian 12 machine, builds everything and runs every test (no display needed).
set -eu
cd "$(dirname "$0")/.."
./tools/setup-deps.sh
export QT_QPA_PLATFORM=offscreen
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$(nproc)"
# ctest's own exit status decides; the log is kept for the closing count.
run_ctest() { # build directory; the rest goes to ctest
    dir=$1; shift
    { ctest --test-dir "$dir" --output-on-failure -j"$(nproc)" "$@"; echo $? >"$dir/ctest.status"; } | tee "$dir/ctest.log"
    [ "$(cat "$dir/ctest.status")" -eq 0 ]
}
run_ctest build
./tools/check-install.sh
# The same suite again with AddressSanitizer and UndefinedBehaviorSanitizer: any report fails its
# test. Leaks are checked too, with no suppressions: errors are caught in the handler that raised
# them, so none unwinds through Qt's frames and strands what they hold.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGEMINO_SANITIZE=ON
cmake --build build-asan -j"$(nproc)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest build-asan
# Each fuzz target of the file readers for a minute.
./tools/run-fuzzers.sh 60
# One closing line for both runs of the suite (every step above stops the script on a failure).
total() { sed -n 's/^.*tests passed, 0 tests failed out of \([0-9]*\)$/\1/p' "$1"; }
echo "ctest: $(( $(total build/ctest.log) + $(total build-asan/ctest.log) )) passed, 0 failed"
