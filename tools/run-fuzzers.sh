#!/bin/sh
# Builds the fuzz targets of the file readers with clang and runs each for the given number of
# seconds (default 60), starting from the seed corpus in fuzz/corpus/<target>/. New inputs go to
# the build directory, never into the committed seeds. Exits non-zero on the first finding; the
# input that caused it is left in <build>/artifacts/.
#   tools/run-fuzzers.sh [seconds]           GEMINO_FUZZ_BUILD=<dir> picks the build directory
set -eu
cd "$(dirname "$0")/.."
seconds="${1:-60}"
build="${GEMINO_FUZZ_BUILD:-build-fuzz}"
cxx="${GEMINO_FUZZ_CXX:-clang++-14}"

cmake -S fuzz -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" >/dev/null
cmake --build "$build" -j"$(nproc)"

mkdir -p "$build/artifacts"
for target in inifile statistfile; do
    work="$build/corpus/$target"
    mkdir -p "$work"
    echo "== fuzz_$target for ${seconds}s"
    # -timeout: a single input that takes this long is a hang, and a finding.
    ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=16:malloc_context_size=2}" "$build/fuzz_$target" "$work" "fuzz/corpus/$target" \
        -max_total_time="$seconds" -timeout=10 -max_len=4096 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/${target}-" 2>"$build/fuzz_$target.log" || {
        tail -n 60 "$build/fuzz_$target.log"
        echo "fuzz_$target: FAILED (input saved in $build/artifacts/)"
        exit 1
    }
    grep -E '^(#[0-9]+\s+DONE|Done [0-9]+ runs|stat::number_of_executed_units|stat::peak_rss_mb)' \
        "$build/fuzz_$target.log" || true
done
echo "fuzzers: no findings"
