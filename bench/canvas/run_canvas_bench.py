#!/usr/bin/env python3
"""The canvas sprite benchmark against its references, in one run on one machine.

Runs, in alternating rounds so that a slow spell of the machine hits all of them:
  - the runtime: build/release/bench/canvas_bench (BM_CanvasSprites, 1,000, 10,000 and 50,000
    sprites: the benchmark bundle's records from the hand-over to a finished frame, and
    the script-side figures of one record);
  - the raw GL limit: the anchors' gl_quads.cpp, mode chunk170, built here with g++;
  - headless Chromium's canvas 2D on the same scene: the anchors' run_browser.py
    --page canvas2d (skipped with --no-browser or when Chromium is missing).
and prints the medians and the ratios runtime / GL and Chromium / runtime.

  bench/canvas/run_canvas_bench.py [--build build/release] [--anchors ../shared/anchors]
                                   [--rounds 3] [--no-browser]
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NS = (1000, 10000, 50000)


def run(cmd, **kw):
    print("# " + " ".join(cmd), flush=True)
    return subprocess.run(cmd, check=True, capture_output=True, text=True, **kw).stdout


def gl_limit(binary):
    out = run([binary, "--modes", "chunk170", "--n", ",".join(map(str, NS)), "--reps", "1"])
    figures = {}
    for line in out.splitlines():
        f = line.split("\t")
        if f[0] == "summary" and f[1] == "chunk170":
            figures[int(f[2])] = float(f[3])
    return figures


def runtime(binary):
    out = run([binary, "--benchmark_format=json", "--benchmark_filter=BM_CanvasSprites|BM_Script"])
    # The path library prints the line "Creating context w, h, type" to standard
    # output when a canvas is made, in the middle of the JSON.
    out = re.sub(r"Creating context -?\d+, -?\d+, -?\d+\n?", "", out)
    frames, script = {}, {}
    for b in json.loads(out)["benchmarks"]:
        name = b["name"]
        if name.startswith("BM_CanvasSprites/"):
            n = int(name.split("/")[1])
            frames[n] = b["real_time"]  # manual time, in ms
            script[n] = b.get("script_ns_per_sprite", 0.0)
        elif name.startswith("BM_Script"):
            script[name] = b["ns_per_record"] * 1e9 if b["ns_per_record"] < 1e-3 else b["ns_per_record"]
    return frames, script


def browser(anchors):
    out = run([sys.executable, os.path.join(anchors, "tools", "run_browser.py"), "--page", "canvas2d",
               "--ns", ",".join(map(str, NS)), "--modes", "drawImage", "--reps", "1"])
    figures = {}
    for line in out.splitlines():
        f = line.split("\t")
        if f[0] == "summary" and f[1] == "canvas2d" and f[2] == "drawImage":
            figures[int(f[3])] = float(f[4])
    return figures


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    ap.add_argument("--anchors", default=os.path.join(os.path.dirname(ROOT), "shared", "anchors"))
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--no-browser", action="store_true")
    a = ap.parse_args()

    bench = os.path.join(a.build, "bench", "canvas_bench")
    if not os.path.exists(bench):
        sys.exit(f"no {bench}: build the target canvas_bench (Release) first")
    tmp = tempfile.mkdtemp(prefix="canvas-bench-")
    gl = os.path.join(tmp, "gl_quads")
    flags = subprocess.run(["pkg-config", "--cflags", "--libs", "egl", "glesv2", "zlib"], check=True,
                           capture_output=True, text=True).stdout.split()
    run(["g++", "-O2", "-std=c++17", "-o", gl, os.path.join(a.anchors, "gl", "gl_quads.cpp")] + flags)
    use_browser = not a.no_browser and os.path.exists("/usr/bin/chromium")

    samples = {"gl": {n: [] for n in NS}, "runtime": {n: [] for n in NS}, "chromium": {n: [] for n in NS}}
    script = {}
    for _ in range(a.rounds):
        for n, ms in gl_limit(gl).items():
            samples["gl"][n].append(ms)
        frames, script_figures = runtime(bench)
        for n, ms in frames.items():
            samples["runtime"][n].append(ms)
        for k, v in script_figures.items():
            script.setdefault(k, []).append(v)
        if use_browser:
            for n, ms in browser(a.anchors).items():
                samples["chromium"][n].append(ms)

    med = {k: {n: statistics.median(v) for n, v in d.items() if v} for k, d in samples.items()}
    print(f"# nproc={os.cpu_count()} rounds={a.rounds}")
    print("sprites\truntime_ms\tgl_chunk170_ms\truntime/gl\tchromium_ms\tchromium/runtime\tscript_ns_per_sprite")
    for n in NS:
        rt, g, c = med["runtime"].get(n), med["gl"].get(n), med["chromium"].get(n)
        print("%d\t%.2f\t%.2f\t%.2f\t%s\t%s\t%.1f" % (
            n, rt, g, rt / g, "%.2f" % c if c else "-", "%.2f" % (c / rt) if c else "-",
            statistics.median(script.get(n, [0.0]))))
    for name in ("BM_ScriptDrawRecord", "BM_ScriptBareRecordWrite", "BM_ScriptNativeCall5"):
        if name in script:
            print("%s\t%.2f ns per record" % (name, statistics.median(script[name])))
    return 0


if __name__ == "__main__":
    sys.exit(main())
