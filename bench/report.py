#!/usr/bin/env python3
"""Prints the benchmark table: each figure of the game beside the bare baseline, as the median
and the range (min-max) of the repeated runs, the ratio of the medians and the goal."""
import argparse
import datetime
import json
import os
import platform
import re
import statistics


def spread(values, scale=1.0, digits=1):
    v = [x * scale for x in values]
    med = statistics.median(v)
    if len(v) == 1:
        return med, "%.*f" % (digits, med)
    return med, "%.*f (%.*f–%.*f)" % (digits, med, digits, min(v), digits, max(v))


def gbench_figures(path):
    """{figure name: {"median": ms, "min": ms, "max": ms}} from Google Benchmark's JSON output."""
    with open(path) as f:
        data = json.load(f)
    figures = {}
    for b in data["benchmarks"]:
        if b.get("run_type") != "aggregate" or b["aggregate_name"] not in ("median", "min", "max"):
            continue
        parts = [p for p in b["run_name"].split("/")
                 if not re.match(r"(min_time|iterations|repeats|manual_time)", p)]
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        figures.setdefault("/".join(parts), {})[b["aggregate_name"]] = b["real_time"] * scale
    return figures


def machine():
    cpu = platform.processor() or "?"
    try:
        with open("/proc/cpuinfo") as f:
            m = re.search(r"model name\s*:\s*(.*)", f.read())
            cpu = m.group(1).strip() if m else cpu
    except OSError:
        pass
    return "%d × %s" % (os.cpu_count() or 0, cpu)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--startup", required=True)
    ap.add_argument("--gbench", required=True)
    ap.add_argument("--build", required=True)
    ap.add_argument("--cue-latency", help="press to first sample on the sink, ms, one a line")
    ap.add_argument("--list-peak", help="gemino_bench --list-peak lines: rows, peak KiB before and with the list, ms")
    ap.add_argument("--open-by-key", help="gemino_bench --open-by-key lines: platform, rows, ms, peak KiB")
    ap.add_argument("--load", default="", help="load average when the run began")
    ap.add_argument("--repetitions", type=int, default=11)
    opt = ap.parse_args()
    with open(opt.startup) as f:
        st = json.load(f)
    gb = gbench_figures(opt.gbench)
    rows = []

    def row(label, game, base, ratio_of_medians, goal):
        rows.append((label, game, base, ratio_of_medians, goal))

    def check(ok):
        return "met" if ok else "NOT met"

    # Whole-process figures.
    for kind, where in (("x11", "Xvfb"), ("x11_2x", "Xvfb, scale factor 2"), ("offscreen", "offscreen")):
        if kind not in st:
            continue
        g, b = st[kind]["game"], st[kind]["baseline"]
        gm, gs = spread(g["ms"])
        bm, bs = spread(b["ms"])
        goal = "≤ 1.10x: %s" % check(gm / bm <= 1.10) if kind.startswith("x11") else ""
        row("Start to first painted window, %s (ms)" % where, gs, bs, "%.2fx" % (gm / bm), goal)
        gm, gs = spread(g["kb"], 1 / 1024)
        bm, bs = spread(b["kb"], 1 / 1024)
        goal = "≤ baseline + 8 MiB: %s" % check(gm - bm <= 8) if kind.startswith("x11") else ""
        row("Peak memory (VmHWM) at first paint, %s (MiB)" % where, gs, bs,
            "%.2fx (%+.1f MiB)" % (gm / bm, gm - bm), goal)
        if "settled_kb" in g:
            gm, gs = spread(g["settled_kb"], 1 / 1024)
            bm, bs = spread(b["settled_kb"], 1 / 1024)
            row("Peak memory 1 s after first paint, sound server connected, %s (MiB)" % where, gs, bs,
                "%.2fx (%+.1f MiB)" % (gm / bm, gm - bm), "")
    if st.get("callgrind"):
        g, b = st["callgrind"]["game"], st["callgrind"]["baseline"]
        gm, gs = spread(g, 1e-6)
        bm, bs = spread(b, 1e-6)
        row("Instructions to first frame, offscreen, callgrind (millions)", gs, bs, "%.2fx" % (gm / bm), "")

    # In-process figures.
    def timed(label, name, goal_ms=None, digits=2):
        g, b = gb.get(name), gb.get(name.replace("/", "/baseline/", 1) if "/" in name else name + "/baseline")
        if not g or not b:
            row(label, "missing", "missing", "", "")
            return
        gs = "%.*f (%.*f–%.*f)" % (digits, g["median"], digits, g["min"], digits, g["max"])
        bs = "%.*f (%.*f–%.*f)" % (digits, b["median"], digits, b["min"], digits, b["max"])
        goal = "≤ %g ms: %s" % (goal_ms, check(g["median"] <= goal_ms)) if goal_ms else ""
        row(label, gs, bs, "%.2fx" % (g["median"] / b["median"]), goal)

    timed('"Neu" to the painted new board (ms)', "new", 2)
    timed("Press on a covered card to its painted face (ms)", "press", 1, 3)
    timed("Space on a covered card to its painted face (ms)", "keypress", 1, 3)
    if st.get("first_press"):
        g, b = st["first_press"]["game"], st["first_press"]["baseline"]
        gm, gs = spread(g, digits=2)
        bm, bs = spread(b, digits=2)
        row("First press of a run: decodes its face, hands its cue to the sound thread (ms)", gs, bs,
            "%.2fx" % (gm / bm), "")
    if opt.cue_latency:
        with open(opt.cue_latency) as f:
            ms = [float(line) for line in f if line.strip()]
        med = statistics.median(ms)
        row("Press to first sample on the sink, %d presses, private PulseAudio: median, worst (ms)" % len(ms),
            "%.2f, worst %.2f" % (med, max(ms)), "(no cues)", "", "median ≤ 10 ms: %s" % check(med <= 10))
    g = gb.get("resize")
    if g:
        row("Resize of the window to its painted board at the new size (ms)",
            "%.2f (%.2f–%.2f)" % (g["median"], g["min"], g["max"]), "(fixed size)", "",
            "≤ 8 ms: %s" % check(g["median"] <= 8))
    timed("Results list open and painted, 10 records (ms)", "list/10")
    timed("Results list open and painted, 1,000 records (ms)", "list/1000")
    timed("Results list open and painted, 100,000 records, best times marked (ms)", "list/100000", 500, 0)
    timed('Results list of 100,000 records sorted by "Zeit" and painted (ms)', "sort_time/100000", digits=0)
    timed('Results list of 100,000 records sorted by "Name" and painted (ms)', "sort_name/100000", digits=0)

    # The longest list beside a plain read of its file (the bare list would take seconds).
    def against_read(label, name, goal):
        g, r = gb.get(name), gb.get("read/1000000")
        if not g or not r:
            row(label, "missing", "missing", "", "")
            return
        row(label, "%.0f (%.0f–%.0f)" % (g["median"], g["min"], g["max"]),
            "%.0f (%.0f–%.0f) (plain read)" % (r["median"], r["min"], r["max"]), "%.2fx" % (g["median"] / r["median"]),
            goal(g["median"]))
    ten = gb.get("list/10", {}).get("median")
    # In-process the dialog of ten records opens in 2 ms, without a window system: the 4x goal is
    # held by the Ctrl+H rows below, from the key to the painted list.
    against_read("Results list open and painted, 1,000,000 records (ms)", "list/1000000",
                 lambda ms: "%.1fx the 10 records' %.1f ms in-process" % (ms / ten, ten) if ten else "")
    for column, title in (("name", "Name"), ("date", "Datum"), ("time", "Zeit"), ("motive", "Motive")):
        against_read('Results list of 1,000,000 records sorted by "%s" and painted (ms)' % title,
                     "sort_%s/1000000" % column, lambda ms: "≤ 500 ms: %s" % check(ms <= 500))
    if opt.list_peak:
        peaks = {}
        with open(opt.list_peak) as f:
            for line in f:
                fields = line.split()
                if len(fields) >= 4:
                    peaks.setdefault(int(fields[0]), []).append(int(fields[2]))
        if 10 in peaks and 1000000 in peaks:
            gm, gs = spread(peaks[1000000], 1 / 1024)
            bm, bs = spread(peaks[10], 1 / 1024)
            row("Peak memory (VmHWM) of the game with its results list open and sorted, 1,000,000 records (MiB)",
                gs, bs + " (10 records)", "%.2fx" % (gm / bm), "≤ 100 MB: %s" % check(gm * 1024 * 1024 <= 100e6))

    if opt.open_by_key:
        # Ctrl+H on the game's window to the list's first painted rows, as a player opens it.
        opened = {}
        with open(opt.open_by_key) as f:
            for line in f:
                fields = line.split()
                if len(fields) == 4:
                    opened.setdefault((fields[0], int(fields[1])), []).append((float(fields[2]), int(fields[3])))
        for platform, where in (("x11", "Xvfb"), ("offscreen", "offscreen")):
            long, short = opened.get((platform, 1000000)), opened.get((platform, 10))
            if not long or not short:
                continue
            gm, gs = spread([ms for ms, _ in long])
            bm, bs = spread([ms for ms, _ in short])
            row("Ctrl+H to the painted results list, 1,000,000 records against 10 (%s, ms)" % where,
                gs, bs + " (10 records)", "%.2fx" % (gm / bm), "≤ 4x: %s" % check(gm <= 4 * bm))
            km, ks = spread([kb for _, kb in long], 1 / 1024)
            row("Peak memory (VmHWM) with the list of 1,000,000 records painted (%s, MiB)" % where,
                ks, "", "", "≤ 100 MB: %s" % check(km * 1024 * 1024 <= 100e6))

    size = lambda f: os.path.getsize(os.path.join(opt.build, f)) / 1024
    gk, bk = size("geminogame"), size("gemino_baseline_window")
    row("Executable size (KiB)", "%.0f" % gk, "%.0f" % bk, "%.2fx" % (gk / bk), "")

    print("Gemino Game against the bare baseline window, %s" % datetime.date.today().isoformat())
    print("Machine: %s%s; Release build; start-up: %d runs each; in-process: %s repetitions"
          % (machine(), ", load average %s at the start" % opt.load if opt.load else "",
             len(st["x11"]["game"]["ms"]), opt.repetitions))
    print()
    header = ("Figure", "Gemino Game: median (min–max)", "Baseline: median (min–max)", "Ratio", "Goal")
    print("| " + " | ".join(header) + " |")
    print("|" + "|".join(["---"] * len(header)) + "|")
    for r in rows:
        print("| " + " | ".join(r) + " |")


if __name__ == "__main__":
    main()
