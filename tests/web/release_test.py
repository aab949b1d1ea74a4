"""The web release as a host serves it: build/web-release behind Debian's nginx on loopback,
configured with the server block of docs/deploy.md. Checks the headers each kind of file gets,
a first visit in headless Chromium (the menu comes, nothing is missing, config.json is never
asked for, the compressed transfer), an unchanged redeploy (only the page and the worker go
over the wire) and a redeploy whose program changed (the new .wasm and not the .data).

  /usr/bin/python3 tests/web/release_test.py RELEASE_DIR OBJ_DIR ICONS_DIR OUT_DIR

OBJ_DIR and ICONS_DIR are what the release was made from (build/web-obj, build/web-icons): the
changed program is that .wasm with one more custom section, bundled by scripts/web-bundle.
Exit status 0 when every check holds.
"""
import http.client
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Checks, end_process, phone  # noqa: E402
import e2e_test  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BUDGET_BYTES = 3.5e6  # a first visit's compressed transfer
IMMUTABLE = "public, max-age=31536000, immutable"


def server_block():
    """The nginx server block docs/deploy.md gives."""
    with open(os.path.join(ROOT, "docs", "deploy.md"), encoding="utf-8") as f:
        m = re.search(r"```nginx\n(.*?)```", f.read(), re.S)
    if not m:
        raise RuntimeError("docs/deploy.md has no nginx block")
    return m.group(1)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Nginx:
    """nginx serving SITE with the documented block, in its own folder, on a free port."""

    def __init__(self, site):
        self.dir = tempfile.mkdtemp(prefix="vormix-nginx-")
        os.chmod(self.dir, 0o755)
        self.log = os.path.join(self.dir, "access.log")
        for _ in range(5):  # a port taken between choosing and binding: choose again
            self.port = free_port()
            block = server_block().replace("listen 8080;", "listen 127.0.0.1:%d;" % self.port)
            block = block.replace("root /srv/vormix;", "root %s;" % site)
            conf = os.path.join(self.dir, "nginx.conf")
            with open(conf, "w", encoding="utf-8") as f:
                f.write(self.main_conf(block))
            self.process = subprocess.Popen(["nginx", "-p", self.dir, "-c", conf],
                                            stderr=subprocess.PIPE, text=True)
            if self.wait_ready():
                return
            self.process.wait(10)
        raise RuntimeError("nginx did not start: %s" % self.process.stderr.read())

    def main_conf(self, block):
        d = self.dir
        user = "user root;\n" if os.geteuid() == 0 else ""
        return f"""{user}load_module /usr/lib/nginx/modules/ngx_http_brotli_static_module.so;
daemon off;
worker_processes 1;
pid {d}/nginx.pid;
error_log {d}/error.log;
events {{ worker_connections 64; }}
http {{
    access_log {d}/access.log;
    client_body_temp_path {d}/body;
    proxy_temp_path {d}/proxy;
    fastcgi_temp_path {d}/fastcgi;
    uwsgi_temp_path {d}/uwsgi;
    scgi_temp_path {d}/scgi;
    sendfile on;
    {block}
}}
"""

    def wait_ready(self):
        deadline = time.time() + 10
        while time.time() < deadline:
            if self.process.poll() is not None:
                return False
            try:
                socket.create_connection(("127.0.0.1", self.port), timeout=1).close()
                return True
            except OSError:
                time.sleep(0.05)
        return False

    def get(self, path, encoding=None):
        """(status, headers with lower-case names, body) of one GET."""
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)
        try:
            conn.request("GET", path, headers={"Accept-Encoding": encoding} if encoding else {})
            reply = conn.getresponse()
            return reply.status, {k.lower(): v for k, v in reply.getheaders()}, reply.read()
        finally:
            conn.close()

    def requests_since(self, offset):
        """(path, status, body bytes sent) of each request after byte OFFSET of the access log,
        and the new offset."""
        with open(self.log, encoding="utf-8") as f:
            f.seek(offset)
            text = f.read()
            end = f.tell()
        hits = re.findall(r'"GET (\S+) HTTP/[0-9.]+" (\d{3}) (\d+)', text)
        return [(p, int(s), int(n)) for p, s, n in hits], end

    def log_size(self):
        return os.path.getsize(self.log) if os.path.exists(self.log) else 0

    def stop(self):
        end_process(self.process)
        shutil.rmtree(self.dir, ignore_errors=True)


def named(folder, stem, ext):
    """The digest-named file STEM.<digest>EXT of FOLDER."""
    for f in os.listdir(folder):
        if re.fullmatch(re.escape(stem) + r"\.[0-9a-f]{12}" + re.escape(ext), f):
            return f
    raise RuntimeError("%s has no %s.*%s" % (folder, stem, ext))


def deploy(release, site):
    """Puts RELEASE in SITE as an upload would: the old files go, the new ones come."""
    for f in os.listdir(site):
        os.remove(os.path.join(site, f))
    for f in os.listdir(release):
        shutil.copy2(os.path.join(release, f), os.path.join(site, f))


def changed_program(obj, icons, work):
    """A release whose .wasm differs from OBJ's by one custom section (as a changed game source
    changes the program and nothing else)."""
    changed = os.path.join(work, "obj")
    os.makedirs(changed)
    for f in ("vormix.js", "vormix.data"):
        shutil.copy2(os.path.join(obj, f), changed)
    with open(os.path.join(obj, "vormix.wasm"), "rb") as f:
        wasm = f.read()
    name, payload = b"vormix-test", b"a changed program"
    body = bytes([len(name)]) + name + payload
    with open(os.path.join(changed, "vormix.wasm"), "wb") as f:
        f.write(wasm + bytes([0, len(body)]) + body)
    out = os.path.join(work, "release")
    subprocess.run([os.path.join(ROOT, "scripts", "web-bundle"), "--release", changed, icons, out],
                   check=True, stdout=subprocess.DEVNULL)
    return out


def check_headers(nginx, release, check):
    wasm, data = named(release, "vormix", ".wasm"), named(release, "vormix", ".data")
    js, icon = named(release, "vormix", ".js"), named(release, "icon-192", ".png")
    manifest = named(release, "manifest", ".webmanifest")
    size = os.path.getsize(os.path.join(release, wasm))
    # path, Accept-Encoding, type, encoding, caching
    cases = [
        ("/", "gzip, deflate, br", "text/html", "br", "no-cache"),
        ("/index.html", "gzip", "text/html", "gzip", "no-cache"),
        ("/sw.js", "br", "text/javascript", "br", "no-cache"),
        ("/" + wasm, "gzip, br", "application/wasm", "br", IMMUTABLE),
        ("/" + wasm, None, "application/wasm", None, IMMUTABLE),
        ("/" + data, "gzip", "application/octet-stream", "gzip", IMMUTABLE),
        ("/" + js, "br", "text/javascript", "br", IMMUTABLE),
        ("/" + manifest, "br", "application/manifest+json", "br", IMMUTABLE),
        ("/" + icon, "br", "image/png", None, IMMUTABLE),
    ]
    for path, accept, kind, encoding, caching in cases:
        status, h, body = nginx.get(path, accept)
        got = (status, h.get("content-type", "").split(";")[0], h.get("content-encoding"),
               h.get("cache-control"), "etag" in h)
        want = (200, kind, encoding, caching, True)
        vary = encoding is None or "accept-encoding" in h.get("vary", "").lower()
        check(got == want and vary, "%s (Accept-Encoding %s): %s, Vary %s" %
              (path, accept, got, h.get("vary")))
        if path == "/" + wasm and accept is None:
            check(len(body) == size, "the plain .wasm is the file: %d bytes" % len(body))
    status, _, _ = nginx.get("/config.json")
    check(status == 404, "the release serves no config.json: %d" % status)


def first_visit(browser, nginx, check):
    """The first visit's compressed transfer in bytes."""
    offset = nginx.log_size()
    browser.call("Page.navigate", url="http://127.0.0.1:%d/?seed=3" % nginx.port)
    ms = e2e_test.wait_menu(browser)
    paint = browser.evaluate(
        "(performance.getEntriesByName('first-contentful-paint')[0] || {}).startTime")
    moved = browser.evaluate("document.getElementById('loading').getAttribute('aria-valuenow')")
    browser.wait_for("navigator.serviceWorker.controller !== null", 20,
                     "the service worker in control")
    wait_promise(browser, "caches.has('vormix-files')", 20, "the service worker's files")
    # What the server sent: the page's own downloads and the worker's.
    hits, _ = nginx.requests_since(offset)
    transfer = sum(n for _, _, n in hits)
    print("first visit: menu %.0f ms, first paint %.0f ms, %d bytes sent (%s)" %
          (ms, paint or -1, transfer, ", ".join("%s %d %d" % h for h in hits)))
    check(all(s in (200, 304) for _, s, _ in hits), "every file the page asks for is there")
    check(not any(p.startswith("/config.json") for p, _, _ in hits),
          "config.json is never asked for")
    check(moved == "100", "the loading bar reached its end at the menu: %s" % moved)
    check(transfer <= BUDGET_BYTES, "a first visit transfers %d bytes (at most %d)" %
          (transfer, BUDGET_BYTES))


def wait_promise(browser, expression, timeout, what):
    """Waits until the promise EXPRESSION gives a true value."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        if browser.evaluate(expression, awaited=True):
            return
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


def update(browser, nginx, what):
    """Has the page's worker look for an update and waits until it is settled; the requests."""
    offset = nginx.log_size()
    settled = browser.evaluate(
        "navigator.serviceWorker.getRegistration().then(async function(r) {"
        "  await r.update();"
        "  for (var i = 0; i < 600; i++) {"
        "    if (!r.installing && !r.waiting) return true;"
        "    await new Promise(function(wake) { setTimeout(wake, 100); });"
        "  }"
        "  return false; })", awaited=True)
    if not settled:
        raise AssertionError("timed out waiting for " + what)
    hits, _ = nginx.requests_since(offset)
    return [p for p, _, _ in hits]


def main():
    release, obj, icons, out = sys.argv[1:5]
    os.makedirs(out, exist_ok=True)
    work = tempfile.mkdtemp(prefix="vormix-release-")
    site = os.path.join(work, "site")
    os.makedirs(site)
    os.chmod(work, 0o755)
    deploy(release, site)
    check = Checks()
    nginx = Nginx(site)
    try:
        check_headers(nginx, release, check)
        with phone() as browser:
            first_visit(browser, nginx, check)
            browser.screenshot(os.path.join(out, "release-menu.png"))

            deploy(release, site)  # the same build again
            asked = update(browser, nginx, "the worker after an unchanged redeploy")
            check(set(asked) <= {"/sw.js"},
                  "an unchanged redeploy asks for nothing but the worker: %s" % asked)
            offset = nginx.log_size()
            e2e_test.reload(browser)
            e2e_test.wait_menu(browser)
            hits, _ = nginx.requests_since(offset)
            check(set(p for p, _, _ in hits) <= {"/sw.js", "/", "/?seed=3"},
                  "a start after it fetches nothing but the page and the worker: %s" % hits)

            changed = changed_program(obj, icons, work)
            deploy(changed, site)
            asked = update(browser, nginx, "the worker after a changed program")
            wasm = "/" + named(changed, "vormix", ".wasm")
            check(wasm in asked and not any(p.endswith(".data") for p in asked),
                  "a changed program downloads the new .wasm and not the .data: %s" % asked)
            e2e_test.reload(browser)
            e2e_test.wait_menu(browser)
            running = browser.evaluate("Module.locateFile('vormix.wasm')")
            check("/" + running == wasm, "the next start runs the new program: %s" % running)
            names = browser.evaluate(
                "caches.open('vormix-files').then(function(c) { return c.keys(); })"
                ".then(function(k) { return k.map(function(r) { return r.url; }); })",
                awaited=True)
            check(not any(named(release, "vormix", ".wasm") in n for n in names),
                  "the old program is dropped from the worker's cache")
    finally:
        nginx.stop()
        shutil.rmtree(work, ignore_errors=True)
    return check.status()


if __name__ == "__main__":
    sys.exit(main())
