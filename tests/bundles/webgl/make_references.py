#!/usr/bin/python3
"""Draws the scenes of scripts/scenes.js with headless Chromium's WebGL and stores each
as expected/NAME.png, the references the runtime's snapshots are compared with. Run it
when a scene changes (needs the Debian package chromium); the tests need no browser.

Only 127.0.0.1 is contacted: the page comes from a server of this script, and a dead
loopback proxy plus host-resolver rules keep Chromium from reaching anything else. The
Chromium this script starts is ended by its process id, with the processes of the
session it was started in.
"""
import base64
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
from functools import partial
from http.server import SimpleHTTPRequestHandler, ThreadingHTTPServer

HERE = os.path.dirname(os.path.abspath(__file__))
FLAGS = [
    "--headless", "--no-sandbox", "--disable-gpu", "--enable-unsafe-swiftshader",
    "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run",
    "--no-default-browser-check", "--disable-extensions", "--disable-default-apps", "--mute-audio",
    "--disable-domain-reliability", "--metrics-recording-only", "--no-pings", "--disable-breakpad",
    "--proxy-server=http://127.0.0.1:9", "--proxy-bypass-list=<-loopback>;127.0.0.1",
    "--host-resolver-rules=MAP * ~NOTFOUND , EXCLUDE 127.0.0.1",
]


def main():
    scenes, done = {}, {}
    finished = threading.Event()

    class Handler(SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def do_POST(self):
            body = json.loads(self.rfile.read(int(self.headers.get("content-length", 0))) or b"{}")
            if self.path == "/scene":
                scenes[body["name"]] = body["png"]
            elif self.path == "/done":
                done.update(body)
                finished.set()
            self.send_response(204)
            self.end_headers()

    server = ThreadingHTTPServer(("127.0.0.1", 0), partial(Handler, directory=HERE))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    profile = tempfile.mkdtemp(prefix="webgl-refs-")
    url = "http://127.0.0.1:%d/reference.html" % server.server_address[1]
    chromium = subprocess.Popen(["/usr/bin/chromium"] + FLAGS + ["--user-data-dir=" + profile, url],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    ok = finished.wait(120)
    end_session(chromium)
    server.shutdown()
    shutil.rmtree(profile, ignore_errors=True)
    if not ok or done.get("error"):
        sys.exit("no references: " + (done.get("error") or "the page did not finish"))
    os.makedirs(os.path.join(HERE, "expected"), exist_ok=True)
    for name, png in sorted(scenes.items()):
        with open(os.path.join(HERE, "expected", name + ".png"), "wb") as f:
            f.write(base64.b64decode(png.split(",", 1)[1]))
        print("expected/%s.png" % name)


def end_session(proc):
    """Ends the Chromium started here, then what is left of its session, by id."""
    try:
        proc.terminate()
        proc.wait(timeout=15)
    except (ProcessLookupError, subprocess.TimeoutExpired):
        pass
    for pid in session_pids(proc.pid):
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass


def session_pids(sid):
    out = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                if int(f.read().rsplit(")", 1)[1].split()[3]) == sid:
                    out.append(int(entry))
        except (OSError, IndexError, ValueError):
            pass
    return out


if __name__ == "__main__":
    main()
