#!/usr/bin/env python3
"""The canvas path and text benchmark against headless Chromium's canvas, in one run.

Runs, in alternating rounds so that a slow spell of the machine hits both:
  - the runtime: build/release/bench/render_bench --benchmark_filter=BM_Canvas(Arcs|FillText)
    (a 1024 x 768 screen canvas; one frame of 2,000 filled full-turn arcs, or of 2,000
    single-line fillText calls, from the first draw call to glFinish; its median frame);
  - the GL limit: build/release/bench/paths_text_gl, a bare GL program drawing the
    triangles of the same frames with no engine in between (same timing);
  - headless Chromium's canvas 2D drawing the same frames on a 1024 x 768 canvas, each
    frame timed from its first call to a one-pixel getImageData that waits for it.
and prints the machine's load average before and after, the medians in milliseconds per
frame, the ratio runtime / GL limit and the ratio Chromium / runtime (above 1: the runtime
is ahead). The runtime and the GL limit take turns at going first. With --json FILE it
also writes, in the benchmark programs' JSON form, BM_ArcsOverGlFloorRatio and
BM_FillTextOverGlFloorRatio: "ratio" the median of the rounds' runtime / GL limit,
"ratio_max" the slowest round's, for bench/goals.py (the arcs' goal holds in every round).

Only 127.0.0.1 is contacted: the page comes from a server of this script on a loopback
port, and a dead loopback proxy stops Chromium from reaching anything else.

  bench/canvas/run_paths_text_bench.py [--build build/release] [--rounds 3]
                                       [--chromium /usr/bin/chromium] [--no-browser]
                                       [--json FILE]
"""
import argparse
import json
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

FLAGS = [
    "--headless", "--no-sandbox", "--disable-background-networking", "--disable-component-update",
    "--disable-sync", "--no-first-run", "--no-default-browser-check", "--disable-extensions",
    "--disable-default-apps", "--mute-audio", "--no-pings", "--disable-domain-reliability",
    "--disable-breakpad", "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
    "--proxy-server=http://127.0.0.1:9", "--proxy-bypass-list=<-loopback>;127.0.0.1",
    "--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1",
]

# The same scenes as the runtime's benchmark: positions, radii and texts by the same rules.
PAGE = """<!doctype html>
<meta charset="utf-8">
<style>@font-face { font-family: 'Bench'; src: url('/font.ttf'); }</style>
<body style="margin:0">
<script>
'use strict';
const N = 2000, FRAMES = 40;
(async () => {
  await document.fonts.load("16px Bench");
  const canvas = document.createElement('canvas');
  canvas.width = 1024;
  canvas.height = 768;
  document.body.appendChild(canvas);
  const ctx = canvas.getContext('2d');
  function arcs() {
    for (let i = 0; i < N; i++) {
      const c = (Math.imul(i, 2654435761) >>> 8) & 0xFFFFFF;
      ctx.fillStyle = '#' + c.toString(16).padStart(6, '0');
      ctx.beginPath();
      ctx.arc(20 + (i * 37) % 984, 20 + (i * 53) % 728, 5 + i % 15, 0, 2 * Math.PI, false);
      ctx.fill();
    }
  }
  function texts() {
    ctx.font = '16px Bench';
    ctx.fillStyle = '#fff';
    ctx.textBaseline = 'top';
    for (let i = 0; i < N; i++) ctx.fillText('Score ' + ((i * 7919) % 10000), (i * 37) % 944, (i * 53) % 740);
  }
  const result = {};
  for (const [name, draw] of [['arcs', arcs], ['fillText', texts]]) {
    const times = [];
    for (let f = 0; f < FRAMES; f++) {
      const t0 = performance.now();
      ctx.clearRect(0, 0, 1024, 768);
      draw();
      ctx.getImageData(0, 0, 1, 1);
      times.push(performance.now() - t0);
    }
    times.splice(0, 5);  // warm-up
    times.sort((a, b) => a - b);
    result[name] = times[times.length >> 1];
  }
  await fetch('/done', { method: 'POST', body: JSON.stringify(result) });
})();
</script>
"""


def session_pids(sid):
    out = []
    for d in os.listdir("/proc"):
        if d.isdigit():
            try:
                with open(f"/proc/{d}/stat") as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                if int(fields[3]) == sid:
                    out.append(int(d))
            except (OSError, IndexError, ValueError):
                pass
    return out


def chromium_round(chromium, timeout=300):
    page = PAGE.encode()
    with open(FONT, "rb") as f:
        font = f.read()
    done = {}
    event = threading.Event()

    class Handler(BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def do_GET(self):
            body, kind = (font, "font/ttf") if self.path == "/font.ttf" else (page, "text/html")
            self.send_response(200)
            self.send_header("content-type", kind)
            self.send_header("content-length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

        def do_POST(self):
            n = int(self.headers.get("content-length", 0))
            done.update(json.loads(self.rfile.read(n) or b"{}"))
            self.send_response(204)
            self.end_headers()
            event.set()

    srv = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    threading.Thread(target=srv.serve_forever, daemon=True).start()
    udd = tempfile.mkdtemp(prefix="paths-text-bench-")
    url = f"http://127.0.0.1:{srv.server_address[1]}/bench.html"
    proc = subprocess.Popen([chromium] + FLAGS + [f"--user-data-dir={udd}", url], stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    ok = event.wait(timeout)
    # Ends the Chromium this script started, by the ids of its session.
    for attempt in range(50):
        mine = set(session_pids(proc.pid)) - {os.getpid()}
        if not mine:
            break
        for pid in mine:
            try:
                os.kill(pid, signal.SIGTERM if attempt < 10 else signal.SIGKILL)
            except ProcessLookupError:
                pass
        time.sleep(0.2)
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        pass
    srv.shutdown()
    shutil.rmtree(udd, ignore_errors=True)
    if not ok:
        raise RuntimeError("no figures from the page")
    return done


def runtime_round(binary):
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_filter=BM_Canvas(Arcs|FillText)"],
                         check=True, capture_output=True, text=True).stdout
    # The path library prints the line "Creating context w, h, type" to standard
    # output whenever a context is made, in the middle of the JSON report.
    out = re.sub(r"Creating context -?\d+, -?\d+, -?\d+\n?", "", out)
    figures = {}
    for b in json.loads(out)["benchmarks"]:
        base = b["name"].split("/")[0]
        name = {"BM_CanvasArcs": "arcs", "BM_CanvasFillText": "fillText"}.get(base)
        if name and b.get("run_type") == "iteration":
            # The median frame, as the GL program and the page give theirs (ms).
            figures[name] = b.get("median_ms", b["real_time"])
    return figures


def gl_round(binary):
    out = subprocess.run([binary], check=True, capture_output=True, text=True).stdout
    return {f[0]: float(f[1]) for f in (line.split() for line in out.splitlines()) if len(f) == 2}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    ap.add_argument("--rounds", type=int, default=3)
    ap.add_argument("--chromium", default="/usr/bin/chromium")
    ap.add_argument("--no-browser", action="store_true")
    ap.add_argument("--json")
    a = ap.parse_args()
    bench = os.path.join(a.build, "bench", "render_bench")
    if not os.path.exists(bench):
        sys.exit(f"no {bench}: build the target render_bench (Release) first")
    gl = os.path.join(a.build, "bench", "paths_text_gl")
    use_gl = os.path.exists(gl)
    use_browser = os.path.exists(a.chromium) and not a.no_browser
    samples = {side: {"arcs": [], "fillText": []} for side in ("runtime", "gl", "chromium")}
    load_before = os.getloadavg()
    for r in range(a.rounds):
        sides = [("runtime", lambda: runtime_round(bench))] + ([("gl", lambda: gl_round(gl))] if use_gl else [])
        for side, run in sides if r % 2 == 0 else reversed(sides):
            for k, v in run().items():
                samples[side][k].append(v)
        if use_browser:
            for k, v in chromium_round(a.chromium).items():
                samples["chromium"][k].append(v)
    load_after = os.getloadavg()
    show_load = lambda l: "/".join("%.1f" % v for v in l)
    print(f"# nproc={os.cpu_count()} rounds={a.rounds} load average (1/5/15 min) before {show_load(load_before)},"
          f" after {show_load(load_after)}")
    print("scene\truntime_ms\tgl_limit_ms\tchromium_ms\truntime/gl\tchromium/runtime")
    for scene in ("arcs", "fillText"):
        rt = statistics.median(samples["runtime"][scene])
        g = statistics.median(samples["gl"][scene]) if samples["gl"][scene] else None
        c = statistics.median(samples["chromium"][scene]) if samples["chromium"][scene] else None
        show = lambda v: "%.2f" % v if v else "-"
        print("\t".join([scene, show(rt), show(g), show(c), show(rt / g if g else None), show(c / rt if c else None)]))
    if a.json:
        write_json(a.json, samples, load_before, load_after)
    return 0


def write_json(path, samples, load_before, load_after):
    benchmarks = []
    for scene, name in (("arcs", "BM_ArcsOverGlFloorRatio"), ("fillText", "BM_FillTextOverGlFloorRatio")):
        ours, floor = samples["runtime"][scene], samples["gl"][scene]
        if not ours or len(ours) != len(floor):
            continue
        ratios = [o / g for o, g in zip(ours, floor)]
        benchmarks.append({"name": name, "run_name": name, "run_type": "iteration", "iterations": len(ratios),
                           "real_time": statistics.median(ours), "time_unit": "ms",
                           "runtime_ms": statistics.median(ours), "gl_ms": statistics.median(floor),
                           "ratio": statistics.median(ratios), "ratio_max": max(ratios),
                           "rounds": len(ratios), "load": (load_before[0] + load_after[0]) / 2})
    context = {"load_avg_before": list(load_before), "load_avg_after": list(load_after)}
    with open(path, "w") as f:
        json.dump({"context": context, "benchmarks": benchmarks}, f, indent=1)


if __name__ == "__main__":
    sys.exit(main())
