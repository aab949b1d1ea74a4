"""End-to-end test of the web build in headless Chromium: the page starts on a phone-sized
viewport, PLAY is tapped and the car dragged with touch events, the coins stored survive a
reload, and with the server stopped the page still starts from the service worker's cache.

  /usr/bin/python3 tests/web/e2e_test.py BUILD_WEB_DIR OUT_DIR

Screenshots are written to OUT_DIR. Exit status 0 when every check holds.
"""
import functools
import http.server
import json
import os
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser  # noqa: E402

VIEW_W, VIEW_H, SCALE = 390, 844, 3  # a phone held upright, CSS pixels
GAME_W, GAME_H = 540, 960  # the game's aspect


class Server:
    """The build folder on 127.0.0.1, on a port chosen by the system."""

    def __init__(self, folder, port=0):
        handler = functools.partial(QuietHandler, directory=folder)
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

    def log_message(self, *args):
        pass


def game_point(fx, fy):
    """A point given in fractions of the game area → viewport CSS pixels (letterboxed)."""
    scale = min(VIEW_W / GAME_W, VIEW_H / GAME_H)
    w, h = GAME_W * scale, GAME_H * scale
    return (VIEW_W - w) / 2 + fx * w, (VIEW_H - h) / 2 + fy * h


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


def tap(browser, fx, fy):
    x, y = game_point(fx, fy)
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
    server = Server(folder)
    # A fixed seed: the same balls come at the same moments of every run.
    url = "http://127.0.0.1:%d/?seed=%s" % (server.port, os.environ.get("VORMIX_WEB_SEED", "3"))
    browser = Browser(VIEW_W, VIEW_H, SCALE)
    failures = []

    def check(ok, what):
        print(("ok   " if ok else "FAIL ") + what, flush=True)
        if not ok:
            failures.append(what)

    try:
        browser.call("Page.navigate", url=url)
        first_ms = wait_menu(browser)
        print("first menu frame %.0f ms after the page started loading (first visit)" % first_ms)
        canvas = browser.evaluate("[Module.canvas.width, Module.canvas.height, devicePixelRatio]")
        check(canvas == [VIEW_W * SCALE, VIEW_H * SCALE, SCALE],
              "the canvas covers the viewport at the device pixel ratio: %s" % canvas)
        browser.screenshot(os.path.join(out, "1-menu.png"))

        # The gift on the menu pays coins into the store, which is written to IndexedDB after
        # each write: a reload finds them.
        tap(browser, 0.259, 0.404)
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

        tap(browser, 0.5, 0.571)  # PLAY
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
        for line in browser.console_messages():
            print("console:", line)
        browser.close()
        if server:
            server.stop()
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
