#!/bin/sh
# Runs the tests that wait for something (a sound heard, a key repeated, a compositor, a child
# process, a dialog) on a busy machine: two busy loops per core beside `ctest -j2`, ROUNDS times,
# and prints how often each test passed. A check by hand, not part of the test command.
#   tools/busy-check.sh [BUILD_DIR [ROUNDS [TEST_REGEX]]]
# An empty TEST_REGEX runs the whole suite. The busy loops end with the script, however it ends.
# The rounds run with the time-outs for a busy machine (GEMINO_BUSY_MACHINE_TIMEOUTS, 240 s a
# test function and 900 s a test program, in place of 60 s and 120 s): the script configures
# BUILD_DIR with them and, however it ends, back to what it had.
set -eu
build=${1:-build}
rounds=${2:-5}
regex=${3-tst_sound|tst_xrepeat|tst_wmframe|tst_wayland|tst_orca|tst_faults_|tst_play|tst_access|tst_statistdialogs|tst_infohelp|tst_setupdialog}
[ -f "$build/CTestTestfile.cmake" ] || { echo "busy-check: no built tests in $build" >&2; exit 2; }
log=$(mktemp -d "${TMPDIR:-/tmp}/busy-check.XXXXXX")
loops=""
timeouts_before=$(sed -n 's/^GEMINO_BUSY_MACHINE_TIMEOUTS:BOOL=//p' "$build/CMakeCache.txt")
restore_timeouts() {
    if [ "${timeouts_before:-OFF}" != ON ]; then
        cmake -S "$(dirname "$0")/.." -B "$build" -DGEMINO_BUSY_MACHINE_TIMEOUTS=OFF >/dev/null || true
    fi
}
stop_loops() {
    for pid in $loops; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    loops=""
}
trap 'stop_loops; restore_timeouts; rm -rf "$log"' EXIT
trap 'exit 130' INT TERM
cmake -S "$(dirname "$0")/.." -B "$build" -DGEMINO_BUSY_MACHINE_TIMEOUTS=ON >/dev/null

n=0
while [ "$n" -lt $(( 2 * $(nproc) )) ]; do
    sh -c 'while :; do :; done' &
    loops="$loops $!"
    n=$((n + 1))
done
echo "busy-check: $n busy loops on $(nproc) cores, $rounds rounds of ctest -j2 in $build"
round=1
while [ "$round" -le "$rounds" ]; do
    set -- --test-dir "$build" -j2 -V
    [ -z "$regex" ] || set -- "$@" -R "$regex"
    ctest "$@" >"$log/round$round.log" 2>&1 || true
    echo "round $round: $(grep -E '% tests passed' "$log/round$round.log" || echo 'ctest did not finish')"
    sed -n 's/^.*newCueStopsThePlayingOne(\(.*\)) \(the second cue began.*\)$/  \1: \2/p' "$log/round$round.log"
    round=$((round + 1))
done
stop_loops
# One line per test: passes out of rounds; the failures' messages follow.
sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .*\(Passed\|Failed\|Timeout\|Not Run\|Exception\).*$/\1 \2/p' "$log"/round*.log |
    awk -v rounds="$rounds" '{ seen[$1] = 1; if ($2 == "Passed") passed[$1]++ }
        END { for (t in seen) printf "%-28s %d of %d passed\n", t, passed[t], rounds }' | sort >"$log/counts"
cat "$log/counts"
if grep -q -v " $rounds of $rounds passed" "$log/counts"; then
    echo "failures:"
    grep -h -A1 -E 'FAIL!|^[0-9]*: FAIL:|ERROR: [A-Za-z]*Sanitizer|runtime error:|Sanitizer has encountered|Timeout|Exception' "$log"/round*.log || true
    exit 1
fi
