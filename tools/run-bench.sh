#!/bin/sh
# Builds the game and its benchmarks (Release, in build-bench/) and prints the table of figures
# against the bare baseline window. Not part of the tests; takes a few minutes, most of them the
# build. Runs its own private Xvfb server; needs no display.
#
#   ./tools/run-bench.sh              everything, 11 runs of each figure
#   RUNS=3 ./tools/run-bench.sh       a quicker, noisier look
#   CALLGRIND=0 ./tools/run-bench.sh  without the instruction counts (saves about a minute)
set -eu
cd "$(dirname "$0")/.."
GEMINO_EXTRA_PACKAGES="libbenchmark-dev libxdamage-dev valgrind imagemagick python3 pulseaudio pulseaudio-utils" \
    ./tools/setup-deps.sh
RUNS=${RUNS:-11}
BUILD=build-bench
OUT=$BUILD/bench-results
LOAD=$(cut -d' ' -f1-3 /proc/loadavg)

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGEMINO_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" -j2 --target geminogame gemino_baseline_window gemino_probe_game \
    gemino_probe_baseline gemino_startwatch gemino_bench gemino_cue_latency
mkdir -p "$OUT"

# The card back's colour at the centre of a card: the black-box timer waits for it on screen.
COLOUR=$(convert resources/jpeg/DECK_1.jpg -format '%[hex:p{100,100}]' info: | cut -c1-6)
CG=--callgrind
[ "${CALLGRIND:-1}" = 0 ] && CG=

echo "Start-up, $RUNS runs each (Xvfb and offscreen)..." >&2
/usr/bin/python3 bench/startup.py --build "$BUILD" --runs "$RUNS" --colour "$COLOUR" $CG \
    --out "$OUT/startup.json"
echo "In-process figures, $RUNS repetitions each..." >&2
"$BUILD/gemino_bench" --benchmark_repetitions="$RUNS" --benchmark_out="$OUT/inprocess.json" \
    --benchmark_out_format=json >"$OUT/inprocess.txt"
echo "The game's peak memory with its results list of 1,000,000 records, $RUNS runs..." >&2
"$BUILD/gemino_bench" --write-results 10 "$OUT/results-10.dat"
"$BUILD/gemino_bench" --write-results 1000000 "$OUT/results-1m.dat"
: >"$OUT/list-peak.txt"
for run in $(seq "$RUNS"); do
    for file in results-10.dat results-1m.dat; do
        QT_QPA_PLATFORM=offscreen "$BUILD/gemino_bench" --list-peak "$OUT/$file" >>"$OUT/list-peak.txt"
    done
done
echo "Ctrl+H to the painted list of 10 and of 1,000,000 results, on Xvfb and offscreen, $RUNS runs..." >&2
: >"$OUT/open-by-key.txt"
/usr/bin/python3 - "$BUILD/gemino_bench" "$OUT" "$RUNS" <<'PY'
import os, subprocess, sys, tempfile
sys.path.insert(0, "bench")
from startup import start_xvfb, clean_env
bench, out, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
with tempfile.TemporaryDirectory() as work:
    xvfb, display = start_xvfb(work, "1366x768")
    try:
        with open(os.path.join(out, "open-by-key.txt"), "a") as log:
            for run in range(runs):
                for platform in ("x11", "offscreen"):
                    for name in ("results-10.dat", "results-1m.dat"):
                        env = clean_env(work, "offscreen", display if platform == "x11" else None)
                        args = [bench, "--open-by-key", os.path.join(out, name)] + (["--x11"] if platform == "x11" else [])
                        line = subprocess.run(args, env=env, capture_output=True, text=True).stdout.strip()
                        if line:
                            log.write("%s %s\n" % (platform, line))
    finally:
        xvfb.kill()
        xvfb.wait()
PY
echo "Press to first sample on the sink, 30 presses through a private PulseAudio..." >&2
(cd "$BUILD" && ./gemino_cue_latency) >"$OUT/cue-latency.txt"
/usr/bin/python3 bench/report.py --startup "$OUT/startup.json" --gbench "$OUT/inprocess.json" \
    --cue-latency "$OUT/cue-latency.txt" --list-peak "$OUT/list-peak.txt" --open-by-key "$OUT/open-by-key.txt" --build "$BUILD" --load "$LOAD" --repetitions "$RUNS" | tee "$OUT/table.md"
