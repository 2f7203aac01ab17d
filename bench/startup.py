#!/usr/bin/env python3
"""Whole-process start-up figures of the game against the bare baseline window.

Runs each program RUNS times, alternating game and baseline, and writes the samples as JSON:
  x11_2x     the same at QT_SCALE_FACTOR=2 on a 2560 x 2048 Xvfb (the game draws the double-size
             pictures there, the baseline its 200 x 200 ones blown up);
  x11        start of the process to its first 1012 x 860 window mapped and showing its cards,
             on a private Xvfb server (black-box: the real executables, watched from outside),
             the peak resident memory (VmHWM) at that moment, and the peak once the program
             has settled, a second after that frame (what it does after its first frame: the
             sound thread connects to the sound server);
  offscreen  the same with the offscreen platform, timed by the first-frame probe that is
             linked into copies of the two programs' unchanged main();
  callgrind  (with --callgrind) instructions executed up to that first offscreen frame;
  first_press  the first press of a run (in-process, offscreen), which alone decodes its face,
             beside the baseline's first press.
Every run gets the same clean environment and a fresh, empty configuration directory.
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

PROGRAMS = {
    # name: (real executable, probe copy)
    "game": ("geminogame", "gemino_probe_game"),
    "baseline": ("gemino_baseline_window", "gemino_probe_baseline"),
}


def start_xvfb(work, size="1280x1024"):
    """Starts Xvfb on a free display number of its own choosing; returns (process, ':N')."""
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-nolisten", "tcp", "-screen", "0", size + "x24"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "xvfb.log"), "w"))
    os.close(write_fd)
    with os.fdopen(read_fd) as f:
        number = f.readline().strip()
    if not number:
        proc.kill()
        sys.exit("startup.py: Xvfb did not start (see %s)" % os.path.join(work, "xvfb.log"))
    return proc, ":" + number


def clean_env(work, platform, display=None, scale=1):
    home = os.path.join(work, "home")
    runtime = os.path.join(work, "runtime")
    config = tempfile.mkdtemp(prefix="config-", dir=work)
    for d in (home, runtime):
        os.makedirs(d, mode=0o700, exist_ok=True)
    env = {"PATH": "/usr/bin:/bin", "HOME": home, "XDG_RUNTIME_DIR": runtime,
           "XDG_CONFIG_HOME": config, "LANG": "C.UTF-8", "QT_QPA_PLATFORM": platform}
    if display:
        env["DISPLAY"] = display
    if scale != 1:
        env["QT_SCALE_FACTOR"] = str(scale)
        env["STARTWATCH_SCALE"] = str(scale)
    return env


def watch(args, env, build):
    out = subprocess.run([os.path.join(build, "gemino_startwatch")] + args, env=env, cwd=build,
                         capture_output=True, text=True, timeout=60)
    if out.returncode != 0:
        sys.exit("startup.py: %s failed: %s" % (" ".join(args), out.stderr.strip()))
    fields = out.stdout.split()
    return (float(fields[0]),) + tuple(int(f) for f in fields[1:])


def callgrind(probe, env, build):
    out = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                          os.path.join(build, probe)], env=env, cwd=build,
                         capture_output=True, text=True, timeout=600)
    m = re.search(r"Collected\s*:\s*(\d+)", out.stderr)
    if not m:
        sys.exit("startup.py: callgrind gave no count for %s:\n%s" % (probe, out.stderr[-2000:]))
    return int(m.group(1))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", required=True, help="directory that holds the built programs")
    ap.add_argument("--runs", type=int, default=11)
    ap.add_argument("--colour", required=True, help="card back colour RRGGBB at a card's centre")
    ap.add_argument("--tolerance", type=int, default=24)
    ap.add_argument("--callgrind", action="store_true")
    ap.add_argument("--out", required=True)
    opt = ap.parse_args()
    build = os.path.abspath(opt.build)

    work = tempfile.mkdtemp(prefix="gemino-startup-")
    xvfb, display = start_xvfb(work)
    xvfb2, display2 = start_xvfb(work, "2560x2048")
    results = {"x11": {}, "x11_2x": {}, "offscreen": {}, "callgrind": {}, "display": display}
    try:
        order = list(PROGRAMS)
        for name in order:
            results["x11"][name] = {"ms": [], "kb": [], "settled_kb": []}
            results["x11_2x"][name] = {"ms": [], "kb": [], "settled_kb": []}
            results["offscreen"][name] = {"ms": [], "kb": []}
        # One untimed run of each first: the figures are for a warm file cache.
        for name, (exe, probe) in PROGRAMS.items():
            watch(["x11", opt.colour, str(opt.tolerance), "0", "./" + exe], clean_env(work, "xcb", display), build)
            watch(["pipe", "./" + probe], clean_env(work, "offscreen"), build)
            watch(["x11", opt.colour, str(opt.tolerance), "0", "./" + exe],
                  clean_env(work, "xcb", display2, 2), build)
        for run in range(opt.runs):
            for name in (order if run % 2 == 0 else order[::-1]):
                exe, probe = PROGRAMS[name]
                ms, kb, settled = watch(["x11", opt.colour, str(opt.tolerance), "1000", "./" + exe],
                                        clean_env(work, "xcb", display), build)
                results["x11"][name]["ms"].append(ms)
                results["x11"][name]["kb"].append(kb)
                results["x11"][name]["settled_kb"].append(settled)
                ms, kb, settled = watch(["x11", opt.colour, str(opt.tolerance), "1000", "./" + exe],
                                        clean_env(work, "xcb", display2, 2), build)
                results["x11_2x"][name]["ms"].append(ms)
                results["x11_2x"][name]["kb"].append(kb)
                results["x11_2x"][name]["settled_kb"].append(settled)
                ms, kb = watch(["pipe", "./" + probe], clean_env(work, "offscreen"), build)
                results["offscreen"][name]["ms"].append(ms)
                results["offscreen"][name]["kb"].append(kb)
            print("start-up run %d/%d done" % (run + 1, opt.runs), file=sys.stderr)
        # The first press of a run decodes a face: once per process.
        results["first_press"] = {"game": [], "baseline": []}
        for run in range(opt.runs):
            out = subprocess.run([os.path.join(build, "gemino_bench"), "--first-press"], cwd=build,
                                 env=clean_env(work, "offscreen"), capture_output=True, text=True, timeout=60)
            if out.returncode != 0:
                sys.exit("startup.py: gemino_bench --first-press failed: " + out.stderr.strip())
            game, baseline = out.stdout.split()[-2:]
            results["first_press"]["game"].append(float(game))
            results["first_press"]["baseline"].append(float(baseline))
        if opt.callgrind:
            for name, (_, probe) in PROGRAMS.items():
                results["callgrind"][name] = [callgrind(probe, clean_env(work, "offscreen"), build)]
    finally:
        for server in (xvfb, xvfb2):
            server.terminate()
            server.wait()
        shutil.rmtree(work, ignore_errors=True)
    with open(opt.out, "w") as f:
        json.dump(results, f, indent=1)


if __name__ == "__main__":
    main()
