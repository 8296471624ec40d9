#!/usr/bin/env python3
"""Draws the reference pictures of the canvas and node scenes with headless Chromium.

The scenes are described once, in tests/bundles/canvasscenes/scenes.json: a list of
canvas operations per scene on a 256 x 256 canvas first filled with opaque black. The
runtime plays them through the bundle tests/bundles/canvasscenes (tests/app compare its
snapshots with the pictures); this script translates them into one page of canvas 2D
calls, lets headless Chromium draw it and stores each scene's picture as
tests/render/canvas_references/NAME.png. Run it again whenever a scene changes.

The node scenes (tests/bundles/nodescenes/scenes.json) are trees of 2D nodes; the
runtime plays them through the bundle tests/bundles/nodescenes. Each tree is turned
here into the canvas 2D calls that draw the same thing (translate, rotate, scale,
globalAlpha, a clip for a scroll rectangle, fillRect for a background, and the canvas
calls of a node's graphics list: rectangles, polygons, circles, lines and images),
drawn by the same page and stored as tests/render/node_references/NAME.png.

Chromium (the Debian package "chromium") is installed when it is missing. Only
127.0.0.1 is contacted: the page comes from a server of this script on a loopback
port, and a dead loopback proxy stops Chromium from reaching anything else.

  scripts/canvas-references.py [--chromium /usr/bin/chromium] [--out DIR] [--node-out DIR]
"""
import argparse
import base64
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SCENES = os.path.join(ROOT, "tests", "bundles", "canvasscenes", "scenes.json")
OUT = os.path.join(ROOT, "tests", "render", "canvas_references")
# The runtime's default font, served to Chromium under the family the text scenes name.
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
NODE_SCENES = os.path.join(ROOT, "tests", "bundles", "nodescenes", "scenes.json")
NODE_OUT = os.path.join(ROOT, "tests", "render", "node_references")

FLAGS = [
    "--headless", "--disable-gpu", "--no-sandbox", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", "--no-first-run", "--no-default-browser-check",
    "--disable-extensions", "--disable-default-apps", "--mute-audio", "--no-pings",
    "--disable-domain-reliability", "--disable-breakpad", "--force-color-profile=srgb",
    "--proxy-server=http://127.0.0.1:9", "--proxy-bypass-list=<-loopback>;127.0.0.1",
    "--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1",
]

# The page: the scenes' images made from their descriptions (the same rules as the
# bundle's script), then every scene drawn into a canvas of its own and sent back.
PAGE = """<!doctype html>
<meta charset="utf-8">
<style>@font-face { font-family: 'Arial'; src: url('/font.ttf'); }</style>
<body style="margin:0;background:#000">
<script>
'use strict';
const SCENES = %s;
%s
(async () => {
  try {
    const [W, H] = SCENES.size;
    const images = {};
    for (const [name, d] of Object.entries(SCENES.images)) {
      const data = new ImageData(new Uint8ClampedArray(makePixels(d)), d.width, d.height);
      images[name] = await createImageBitmap(data, { premultiplyAlpha: 'premultiply' });
    }
    // Texts use the runtime's default font under the family the scenes name.
    for (const ops of Object.values(SCENES.scenes))
      for (const [op, ...a] of ops) if (op === 'font') await document.fonts.load(a[0]);
    const pictures = {};
    for (const [name, ops] of Object.entries(SCENES.scenes)) {
      const canvas = document.createElement('canvas');
      canvas.width = W;
      canvas.height = H;
      const ctx = canvas.getContext('2d');
      ctx.fillStyle = '#000';
      ctx.fillRect(0, 0, W, H);
      // Off-screen canvases of the scene by name: a canvas op makes one of its size and
      // draws its own ops into it; drawCanvas draws it like an image.
      const canvases = {};
      const run = (ctx, ops) => {
        for (const [op, ...a] of ops) {
          if (op === 'fillStyle') ctx.fillStyle = `rgba(${a[0][0]},${a[0][1]},${a[0][2]},${a[0][3] / 255})`;
          else if (op === 'drawImage') ctx.drawImage(images[a[0]], ...a.slice(1));
          else if (op === 'pattern') ctx.fillStyle = ctx.createPattern(images[a[0]], a[1]);
          else if (op === 'globalAlpha') ctx.globalAlpha = a[0];
          else if (op === 'strokeStyle') ctx.strokeStyle = `rgba(${a[0][0]},${a[0][1]},${a[0][2]},${a[0][3] / 255})`;
          else if (op === 'lineWidth') ctx.lineWidth = a[0];
          else if (op === 'font') ctx.font = a[0];
          else if (op === 'textAlign') ctx.textAlign = a[0];
          else if (op === 'textBaseline') ctx.textBaseline = a[0];
          else if (op === 'clipRect') { ctx.beginPath(); ctx.rect(...a); ctx.clip(); }
          else if (op === 'canvas') {
            const off = document.createElement('canvas');
            off.width = a[2];
            off.height = a[3];
            run(off.getContext('2d'), a[4]);
            canvases[a[0]] = off;
          } else if (op === 'drawCanvas') ctx.drawImage(canvases[a[0]], ...a.slice(1));
          else ctx[op](...a);
        }
      };
      run(ctx, ops);
      pictures[name] = canvas.toDataURL('image/png');
    }
    await fetch('/done', { method: 'POST', body: JSON.stringify({ pictures }) });
  } catch (e) {
    await fetch('/done', { method: 'POST', body: JSON.stringify({ error: String(e && e.stack || e) }) });
  }
})();
</script>
"""


def fill_and_stroke(fill, stroke, width, kind, ops):
    """A graphics shape's fill and stroke of the current path by its type: -3 neither,
    -1 the stroke only, -2 the fill only, any other both."""
    if kind not in (-3, -1):
        ops += [["fillStyle", fill], ["fill"]]
    if kind not in (-3, -2):
        ops += [["lineWidth", width], ["strokeStyle", stroke], ["stroke"]]


def graphics_ops(list_ops, alpha, ops):
    """The canvas calls of a node's graphics list, in the node's space after its pivot."""
    for op, *a in list_ops:
        if op == "drawRect":
            x, y, w, h, fill, stroke, width, kind = a
            if kind not in (-3, -1):
                ops += [["fillStyle", fill], ["fillRect", x, y, w, h]]
            if kind not in (-3, -2):
                ops += [["lineWidth", width], ["strokeStyle", stroke], ["strokeRect", x, y, w, h]]
        elif op == "drawCircle":
            x, y, r, fill, stroke, width, kind = a
            ops += [["beginPath"], ["arc", x, y, r, 0, 6.2831855], ["closePath"]]
            fill_and_stroke(fill, stroke, width, kind, ops)
        elif op == "drawPoly":
            x, y, pts, fill, stroke, width, kind = a
            ops += [["beginPath"], ["moveTo", x + pts[0], y + pts[1]]]
            ops += [["lineTo", x + pts[i], y + pts[i + 1]] for i in range(2, len(pts) - 1, 2)]
            ops.append(["closePath"])
            fill_and_stroke(fill, stroke, width, kind, ops)
        elif op == "drawLine":
            x1, y1, x2, y2, colour, width = a
            ops += [["beginPath"], ["lineWidth", width], ["strokeStyle", colour], ["moveTo", x1, y1],
                    ["lineTo", x2, y2], ["stroke"]]
        elif op in ("save", "restore"):
            ops.append([op])
        elif op == "scale":
            sx, sy, px, py = a
            ops += [["translate", px, py], ["scale", sx, sy], ["translate", -px, -py]]
        elif op == "drawImage":
            ops += [["save"], ["globalAlpha", alpha * a[9]], ["drawImage", *a[:9]], ["restore"]]
        elif op == "drawImageM":
            ops += [["save"], ["globalAlpha", alpha * a[15]], ["transform", *a[9:15]], ["drawImage", *a[:9]],
                    ["restore"]]
        else:
            raise ValueError("no canvas calls for the graphics operation " + op)


def node_ops(d, alpha, ops, lists=None):
    """The canvas calls that draw node d and its subtree as the node renderer does:
    alpha multiplies down the tree (a node at 0.01 or less draws nothing), the node's
    space is its position, then its rotation and scale, then its pivot taken away; a
    scroll rectangle clips to its size at the node's position and moves the content by
    its origin; hidden children are skipped; children draw in z order, equal ones in the
    order they were added, when the tree asks for the order to be updated."""
    a = alpha * d.get("alpha", 1)
    if a <= 0.01:
        return
    ops.append(["save"])
    ops.append(["globalAlpha", a])
    ops.append(["translate", d["x"], d["y"]])
    if d.get("rotate"):
        ops.append(["rotate", d["rotate"] * 0.017453292])
    if d.get("scale"):
        ops.append(["scale", *d["scale"]])
    px, py = d.get("pivot", [0, 0])
    if d.get("scroll"):
        sx, sy, sw, sh = d["scroll"]
        ops.append(["clipRect", 0, 0, sw, sh])
        ops.append(["translate", -sx, -sy])
    ops.append(["translate", -px, -py])
    if d.get("bg"):
        ops.append(["fillStyle", d["bg"]])
        ops.append(["fillRect", 0, 0, d["w"], d["h"]])
    # A list named once is shown by every node that names it.
    lists = {} if lists is None else lists
    if d.get("graphics") and d.get("graphicsName"):
        lists[d["graphicsName"]] = d["graphics"]
    shown = d.get("graphics") or lists.get(d.get("graphicsName"))
    if shown:
        graphics_ops(shown, a, ops)
    children = list(d.get("children", []))
    if d.get("updateOrder"):
        children.sort(key=lambda c: c.get("z", 0))
    for c in children:
        if c.get("visible", True):
            node_ops(c, a, ops, lists)
    ops.append(["restore"])


def install_chromium(path):
    if os.path.exists(path):
        return
    print("canvas-references: installing chromium", flush=True)
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(sudo + ["apt-get", "install", "-y", "-q", "--no-install-recommends", "chromium"],
                   check=True, env=env)


def session_pids(sid):
    """The processes of the session our Popen created."""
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--chromium", default="/usr/bin/chromium")
    ap.add_argument("--out", default=OUT)
    ap.add_argument("--node-out", default=NODE_OUT)
    ap.add_argument("--timeout", type=float, default=120)
    a = ap.parse_args()
    install_chromium(a.chromium)

    with open(SCENES) as f:
        scenes = json.load(f)
    with open(NODE_SCENES) as f:
        node_scenes = json.load(f)
    # The node scenes join the page's scenes under a prefix that sends them to their own
    # folder; their images join the page's images.
    scenes["images"].update(node_scenes.get("images", {}))
    for name, tree in node_scenes["scenes"].items():
        ops = []
        node_ops(tree, 1.0, ops)
        scenes["scenes"]["node:" + name] = ops
    with open(os.path.join(ROOT, "tests", "bundles", "canvasscenes", "scripts", "pixels.js")) as f:
        pixels_js = f.read()
    page = (PAGE % (json.dumps(scenes), pixels_js)).encode()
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
    udd = tempfile.mkdtemp(prefix="canvas-references-")
    url = f"http://127.0.0.1:{srv.server_address[1]}/scenes.html"
    log = open(os.path.join(udd, "chromium.log"), "w")
    proc = subprocess.Popen([a.chromium] + FLAGS + [f"--user-data-dir={udd}", url], stdout=log,
                            stderr=subprocess.STDOUT, start_new_session=True)
    ok = event.wait(a.timeout)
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
    log.close()
    chromium_log = open(os.path.join(udd, "chromium.log"), errors="replace").read()
    shutil.rmtree(udd, ignore_errors=True)
    if not ok or "error" in done:
        print("canvas-references: " + (done.get("error") or "no pictures from the page"), file=sys.stderr)
        print(chromium_log[-3000:], file=sys.stderr)
        return 1
    for name, url in sorted(done["pictures"].items()):
        out = a.out
        if name.startswith("node:"):
            out, name = a.node_out, name[len("node:"):]
        os.makedirs(out, exist_ok=True)
        with open(os.path.join(out, name + ".png"), "wb") as f:
            f.write(base64.b64decode(url.split(",", 1)[1]))
        print(f"wrote {os.path.relpath(os.path.join(out, name + '.png'), ROOT)}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
