"""End-to-end test of the web build in headless Chromium: the page starts on a phone-sized
viewport, follows the ad order in the local realtime database (tools/devserver, another origin)
through its event stream as it changes, PLAY is tapped and the car dragged with touch events,
the coins stored survive a reload, and with the server stopped the page still starts from the
service worker's cache.

  /usr/bin/python3 tests/web/e2e_test.py BUILD_WEB_DIR OUT_DIR

Screenshots are written to OUT_DIR. Exit status 0 when every check holds.
"""
import functools
import http.client
import http.server
import json
import os
import re
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import SCALE, VIEW_H, VIEW_W, Checks, end_process, phone  # noqa: E402


ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# The ad order the database starts with; the page's defaults are ["1", "0"] and ["2", "0"].
RTDB = {"game_config": {"android": {"step_show_ads": "0", "step_show_gift": "0,2"}}}


class Server:
    """The build folder on 127.0.0.1, on a port chosen by the system; `extra` maps a path to a
    body served beside the folder's files (a site's config.json)."""

    def __init__(self, folder, port=0, extra=None):
        handler = functools.partial(QuietHandler, directory=folder)
        QuietHandler.extra = {} if extra is None else extra
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def stop(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".webmanifest": "application/manifest+json"}

    extra = {}

    def do_GET(self):
        body = self.extra.get(self.path.split("?", 1)[0])
        if body is None:
            super().do_GET()
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class DevServer:
    """tools/devserver on a free port, letting pages of `origin` in."""

    def __init__(self, state_file, origin):
        self.process = subprocess.Popen(
            [sys.executable, os.path.join(ROOT, "tools/devserver/devserver.py"), "--quiet",
             "--port", "0", "--state", state_file, "--allow-origin", origin],
            stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        m = re.search(r"listening on http://127\.0\.0\.1:(\d+)", line)
        if not m:
            self.stop()
            raise RuntimeError("the devserver did not start: %r" % line)
        self.port = int(m.group(1))

    def request(self, method, path, body=None, headers=None):
        """(status, headers, body) of one request."""
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        try:
            data = None if body is None else json.dumps(body).encode("utf-8")
            conn.request(method, path, body=data, headers=headers or {})
            reply = conn.getresponse()
            return reply.status, {k.lower(): v for k, v in reply.getheaders()}, reply.read()
        finally:
            conn.close()

    def stop(self):
        end_process(self.process)


def game_point(fx, fy):
    """A point given in fractions of the screen (the game fills it) → viewport CSS pixels."""
    return fx * VIEW_W, fy * VIEW_H


def control_point(browser, operation, index=0):
    """Where the game shows the control bound to OPERATION, in viewport CSS pixels (it says
    where a touch would click it)."""
    where = browser.wait_for(
        "(function() { var at = Module.ccall('vormix_control_at', 'string', ['string', 'number'],"
        " [%s, %d]); return at ? [at, Module.canvas.width, Module.canvas.height] : null; })()"
        % (json.dumps(operation), index), 10, "the control " + operation)
    (x, y), w, h = json.loads(where[0]), where[1], where[2]
    return x / w * VIEW_W, (1 - y / h) * VIEW_H


def state(browser):
    text = browser.evaluate("Module.ccall('vormix_state_json', 'string', [], [])")
    return json.loads(text) if text else None


def wait_menu(browser):
    """Waits for the menu of a page loaded after the last reload(); its first frame's time (ms
    after the page started loading)."""
    first = browser.wait_for(
        "!window.vormixOldPage && typeof Module !== 'undefined' && Module.vormixSceneTimes && "
        "Module.vormixSceneTimes.ScenePlay", 30, "the menu's first frame")
    # A few frames more so the menu has drawn itself settled.
    frames = browser.evaluate("Module.vormixFrames")
    browser.wait_for("Module.vormixFrames > %d" % (frames + 20), 20, "frames after the menu")
    return first


def reload(browser):
    browser.evaluate("window.vormixOldPage = true")
    browser.call("Page.reload", ignoreCache=False)


def tap(browser, operation, index=0):
    """Touches the control bound to OPERATION where the game shows it."""
    x, y = control_point(browser, operation, index)
    browser.touch("touchStart", [(x, y)])
    time.sleep(0.1)
    browser.touch("touchEnd", [])


def move_finger(browser, start, end, steps=8):
    """Moves the finger that is down from `start` to `end` over a few frames; the car's x then."""
    for i in range(1, steps + 1):
        t = i / steps
        time.sleep(0.02)
        browser.touch("touchMove", [game_point(start[0] + (end[0] - start[0]) * t,
                                               start[1] + (end[1] - start[1]) * t)])
    time.sleep(0.1)
    return state(browser)["PlayerController"]["x"]


def ad_order(browser):
    """The interstitial and rewarded orders the running game uses."""
    s = state(browser)["FirebaseManager"]
    return s["arrStringFull"], s["arrStringReward"]


def wait_ad_order(browser, full, reward, what):
    deadline = time.time() + 20
    while time.time() < deadline:
        if ad_order(browser) == (full, reward):
            return True
        time.sleep(0.05)
    print("     the game uses %s after %s" % (ad_order(browser), what))
    return False


def check_cors(devserver, page_origin, check):
    """The devserver answers the page's origin, by name, and nobody else."""
    other = "http://127.0.0.1:1"
    path = "/rtdb/game_config/android.json"
    _, mine, _ = devserver.request("GET", path, headers={"Origin": page_origin})
    _, theirs, _ = devserver.request("GET", path, headers={"Origin": other})
    status, preflight, _ = devserver.request("OPTIONS", path, headers={
        "Origin": page_origin, "Access-Control-Request-Method": "PATCH",
        "Access-Control-Request-Headers": "content-type"})
    refused, _, _ = devserver.request("OPTIONS", path, headers={
        "Origin": other, "Access-Control-Request-Method": "PATCH"})
    check(mine.get("access-control-allow-origin") == page_origin and
          "access-control-allow-origin" not in theirs and
          "access-control-allow-credentials" not in mine and "origin" in mine.get("vary", "").lower(),
          "the devserver allows the page's origin by name, no other, no credentials: %s / %s" %
          (mine.get("access-control-allow-origin"), theirs.get("access-control-allow-origin")))
    check(status == 204 and "PATCH" in preflight.get("access-control-allow-methods", "") and
          preflight.get("access-control-allow-origin") == page_origin and refused == 403,
          "preflights: the page's origin may PATCH (%d), another is refused (%d)" %
          (status, refused))


def follow_database(browser, devserver, check):
    """The ad order follows the database's changes through the page's event stream, across a
    dropped stream, with a change written by the page itself (a preflighted PATCH)."""
    check(wait_ad_order(browser, ["0"], ["0", "2"], "the first read"),
          "the page reads the ad order from the database: %s" % (ad_order(browser),))
    status, _, _ = devserver.request("PATCH", "/rtdb/game_config/android.json",
                                     {"step_show_ads": "2,1"})
    check(status == 200 and wait_ad_order(browser, ["2", "1"], ["0", "2"], "a PATCH"),
          "a PATCH while the page runs changes the order the game uses: %s" %
          (ad_order(browser),))
    before = browser.evaluate("Object.keys(Module.vormixStreams)")
    devserver.request("PUT", "/rtdb/.control.json", {"drop": True})
    browser.evaluate(
        "fetch('http://127.0.0.1:%d/rtdb/game_config/android.json', {method: 'PATCH', "
        "headers: {'Content-Type': 'application/json'}, body: JSON.stringify({step_show_gift: "
        "'1'})}).then(r => window.vormixPatched = r.status, e => window.vormixPatched = '' + e)"
        % devserver.port)
    browser.wait_for("window.vormixPatched", 10, "the page's PATCH")
    patched = browser.evaluate("window.vormixPatched")
    check(patched == 200 and wait_ad_order(browser, ["2", "1"], ["1"], "a dropped stream"),
          "after a dropped stream the page reconnects and sees its own PATCH (%s): %s" %
          (patched, ad_order(browser)))
    after = browser.evaluate("Object.keys(Module.vormixStreams)")
    open_now = browser.evaluate("Object.values(Module.vormixStreams).map(s => s.readyState)")
    check(len(before) == 1 and len(after) == 1 and before != after and open_now == [1],
          "one open stream at a time, a new one after the drop: %s -> %s" % (before, after))
    # A stream that goes silent (not even keep-alive) is given up after rtdbSilentSeconds and
    # opened again, with back-off, until one talks; that one brings the change made meanwhile.
    devserver.request("PUT", "/rtdb/.control.json", {"silent": True, "drop": True})
    devserver.request("PATCH", "/rtdb/game_config/android.json", {"step_show_ads": "0"})
    silent_from = int(after[0])
    browser.wait_for("Math.max(...Object.keys(Module.vormixStreams).map(Number), 0) >= %d"
                     % (silent_from + 3), 20, "reconnects of silent streams")
    devserver.request("PUT", "/rtdb/.control.json", {"silent": False, "drop": True})
    check(wait_ad_order(browser, ["0"], ["1"], "silent streams"),
          "silent streams are given up and opened again until one talks: %s" %
          (ad_order(browser),))


def settled_coins(browser):
    """The stored coins once the flying coins have all landed (no change for 1.5 s)."""
    last, since, deadline = None, time.time(), time.time() + 15
    while time.time() < deadline:
        now = state(browser)["prefs"].get("Coin")
        if now != last:
            last, since = now, time.time()
        elif now and time.time() - since > 1.5:
            return now
        time.sleep(0.1)
    raise AssertionError("the coins did not settle: %s" % last)


def main():
    folder, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    site = {}
    server = Server(folder, extra=site)
    origin = "http://127.0.0.1:%d" % server.port
    state_file = os.path.join(out, "devserver-state.json")
    with open(state_file, "w", encoding="utf-8") as f:
        json.dump({"rtdb": RTDB}, f)
    devserver = DevServer(state_file, origin)
    # The page's own settings point it at the database; a quick first reconnect.
    site["/config.json"] = json.dumps({
        "FIREBASE_URL": "http://127.0.0.1:%d/rtdb" % devserver.port,
        "rtdbBackoffFirst": 0.1, "rtdbBackoffMax": 0.5, "rtdbSilentSeconds": 1}).encode("utf-8")
    # Keep-alives well inside the silence limit, so only a silenced stream is given up.
    devserver.request("PUT", "/rtdb/.control.json", {"keepAliveSeconds": 0.3})
    # A fixed seed: the same balls come at the same moments of every run.
    url = "%s/?seed=%s" % (origin, os.environ.get("VORMIX_WEB_SEED", "3"))
    check = Checks()
    try:
        with phone() as browser:
            # A phone with a notch and a home bar: the page hands their insets to the game.
            browser.call("Emulation.setSafeAreaInsetsOverride", insets={"top": 47, "bottom": 34})
            browser.call("Page.navigate", url=url)
            first_ms = wait_menu(browser)
            print("first menu frame %.0f ms after the page started loading (first visit)"
                  % first_ms)
            canvas = browser.evaluate(
                "[Module.canvas.width, Module.canvas.height, devicePixelRatio]")
            drawn = min(SCALE, 2)  # the page draws at most two device pixels to a CSS pixel
            check(canvas == [VIEW_W * drawn, VIEW_H * drawn, SCALE],
                  "the canvas covers the viewport at the device pixel ratio, at most 2: %s"
                  % canvas)
            safe = browser.evaluate("Module.vormixSafe && Module.vormixSafe.px")
            check(safe == [0, 47, 0, 34], "the game gets the page's safe-area insets: %s" % safe)
            browser.screenshot(os.path.join(out, "1-menu.png"))
            check_cors(devserver, origin, check)
            follow_database(browser, devserver, check)

            # The gift on the menu pays coins into the store, which is written to IndexedDB after
            # each write: a reload finds them.
            tap(browser, "Reward")
            coins = settled_coins(browser)
            check(coins > 0, "the gift pays coins into the store: %d" % coins)
            browser.screenshot(os.path.join(out, "2-gift.png"))
            browser.wait_for("Module.vormixPersist && Module.vormixPersist.done > 0 && "
                             "!Module.vormixPersist.running", 10, "the data folder written out")
            reload(browser)
            ms = wait_menu(browser)
            print("first menu frame %.0f ms after a reload" % ms)
            after = state(browser)
            check(after["prefs"].get("Coin") == coins and after["GameManager"]["coin"] == coins,
                  "the coins survive a reload: %s -> %s (shown %s)" %
                  (coins, after["prefs"].get("Coin"), after["GameManager"]["coin"]))
            browser.screenshot(os.path.join(out, "3-reloaded.png"))

            tap(browser, "StarGame")  # PLAY
            time.sleep(0.3)
            s = state(browser)
            check(s["GameManager"]["gameState"] == "Play",
                  "PLAY starts a round: %s" % s["GameManager"]["gameState"])
            # One finger drags the car right, then left, before the first ball comes down on it.
            x0 = s["PlayerController"]["x"]
            x = game_point(0.5, 0.75)
            browser.touch("touchStart", [x])
            x1 = move_finger(browser, (0.5, 0.75), (0.8, 0.75))
            x2 = move_finger(browser, (0.8, 0.75), (0.3, 0.75))
            browser.screenshot(os.path.join(out, "4-dragged.png"))
            browser.touch("touchEnd", [])
            check(x1 > x0 + 0.5 and x2 < x1 - 0.5,
                  "dragging moves the car right, then left: x %.2f -> %.2f -> %.2f" % (x0, x1, x2))

            # Offline: the service worker serves the whole build from its cache.
            browser.wait_for("navigator.serviceWorker.controller !== null", 20,
                             "the service worker in control")
            server.stop()
            server = None
            reload(browser)
            ms = wait_menu(browser)
            browser.screenshot(os.path.join(out, "6-offline.png"))
            offline = state(browser)
            check(offline["prefs"].get("Coin", 0) >= coins,
                  "with the server stopped the game starts from the cache (%.0f ms), coins %s" %
                  (ms, offline["prefs"].get("Coin")))
    finally:
        devserver.stop()
        if server:
            server.stop()
    return check.status()


if __name__ == "__main__":
    sys.exit(main())
