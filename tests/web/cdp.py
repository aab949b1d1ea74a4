"""A small client of Chromium's DevTools protocol, for driving the web build in tests."""
import contextlib
import json
import os
import re
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket  # Debian's python3-websocket

VIEW_W, VIEW_H, SCALE = 390, 844, 3  # a phone held upright, CSS pixels


class Browser:
    """Headless Chromium with its own throw-away profile, driven over one page's socket."""

    def __init__(self, width, height, scale):
        self.profile = tempfile.mkdtemp(prefix="vormix-chromium-")
        args = [
            "chromium", "--headless=new", "--no-sandbox", "--no-first-run",
            "--no-default-browser-check", "--disable-gpu-sandbox", "--use-angle=swiftshader",
            "--enable-unsafe-swiftshader", "--autoplay-policy=user-gesture-required",
            "--remote-debugging-port=0", "--remote-debugging-address=127.0.0.1",
            "--user-data-dir=" + self.profile, "--window-size=%d,%d" % (width, height),
            "about:blank",
        ]
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                        text=True)
        port = None
        deadline = time.time() + 30
        while time.time() < deadline and port is None:
            line = self.process.stderr.readline()
            if not line and self.process.poll() is not None:
                raise RuntimeError("chromium exited before opening its DevTools port")
            m = re.search(r"DevTools listening on ws://127\.0\.0\.1:(\d+)/", line)
            if m:
                port = int(m.group(1))
        if port is None:
            raise RuntimeError("chromium did not open its DevTools port")
        # The rest of its log is drained so it never blocks on a full pipe.
        threading.Thread(target=self.process.stderr.read, daemon=True).start()
        pages = json.load(urllib.request.urlopen("http://127.0.0.1:%d/json" % port))
        page = next(p for p in pages if p["type"] == "page")
        self.socket = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=60)
        self.next_id = 0
        self.events = []
        self.call("Page.enable")
        self.call("Runtime.enable")
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=scale, mobile=True)
        self.call("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)

    def call(self, method, **params):
        self.next_id += 1
        ask = self.next_id
        self.socket.send(json.dumps({"id": ask, "method": method, "params": params}))
        while True:
            reply = json.loads(self.socket.recv())
            if reply.get("id") == ask:
                if "error" in reply:
                    raise RuntimeError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})
            self.events.append(reply)

    def evaluate(self, expression, awaited=False):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=awaited)
        if "exceptionDetails" in result:
            raise RuntimeError("page script failed: %s" % result["exceptionDetails"])
        return result["result"].get("value")

    def wait_for(self, expression, timeout, what):
        deadline = time.time() + timeout
        while time.time() < deadline:
            try:
                value = self.evaluate(expression)
            except RuntimeError:
                value = None  # the page is between two documents
            if value:
                return value
            time.sleep(0.05)
        raise AssertionError("timed out waiting for " + what)

    def touch(self, kind, points):
        self.call("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[{"x": x, "y": y, "id": i} for i, (x, y) in enumerate(points)])

    def screenshot(self, path):
        import base64
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def console_messages(self):
        out = []
        for e in self.events:
            if e.get("method") == "Runtime.consoleAPICalled":
                out.append(" ".join(str(a.get("value", "")) for a in e["params"]["args"]))
            if e.get("method") == "Runtime.exceptionThrown":
                out.append("exception: %s" % e["params"]["exceptionDetails"])
        return out

    def close(self):
        try:
            self.socket.close()
        finally:
            end_process(self.process)
            subprocess.run(["rm", "-rf", self.profile])


def end_process(process):
    """Asks a process of the test's to end, and kills it when it has not within ten seconds."""
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()


@contextlib.contextmanager
def phone():
    """The tests' browser: headless Chromium on a phone held upright (VIEW_W x VIEW_H CSS pixels
    at SCALE device pixels each). On leaving, what its pages wrote to the console is printed and
    it is closed."""
    browser = Browser(VIEW_W, VIEW_H, SCALE)
    try:
        yield browser
    finally:
        for line in browser.console_messages():
            print("console:", line)
        browser.close()


class Checks:
    """A run's checks: check(ok, what) prints each as it is made; status() says how many failed
    and gives the exit status."""

    def __init__(self):
        self.failures = []

    def __call__(self, ok, what):
        print(("ok   " if ok else "FAIL ") + what, flush=True)
        if not ok:
            self.failures.append(what)

    def status(self):
        if self.failures:
            print("%d check(s) failed" % len(self.failures))
            return 1
        return 0
