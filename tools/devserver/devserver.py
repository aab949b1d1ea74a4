#!/usr/bin/env python3
"""Local stand-in for the game's online services, on 127.0.0.1 only.

One process plays the maker's web service, the realtime database (one-time reads and the event
stream) and an image host, all from one JSON state file that a test or a person can edit:

    {"rtdb": {...database tree...}, "service": {...web-service replies...}, "images": {...}}

Each service lives in its own module with a ROUTES list of (method, path prefix, handler);
a handler takes (request, state) and answers through the request. The first line printed is
"devserver: listening on http://127.0.0.1:PORT", so a caller that asked for port 0 learns the
port it got.

A page in a browser may use the services only when it is served from the origin given with
--allow-origin (e.g. http://127.0.0.1:8640): every answer to a request from that origin names it
in Access-Control-Allow-Origin (never "*"), and its preflights are answered; any other origin
gets no such header (so the browser withholds the answer) and a 403 for its preflights. The
browser's requests carry no cookies or credentials, so none are allowed. Without the option no
origin is allowed; programs that are not browsers are not affected.
"""

import argparse
import json
import re
import sys
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))

import rtdb  # noqa: E402
import service  # noqa: E402

ROUTES = rtdb.ROUTES + service.ROUTES


class State:
    """The JSON state shared by every request; reloaded when the file on disk changes.

    The file's bytes are compared, not its modification time: the kernel stamps times at its
    clock tick, so two rewrites within a few milliseconds (a test serving one reply after
    another) can carry the same time, and the second would never be read."""

    def __init__(self, path):
        self.path = Path(path) if path else None
        self.lock = threading.RLock()
        self.data = {}
        self.raw = None
        self.folder = self.path.parent if self.path else Path.cwd()
        self.reload()

    def reload(self):
        if not self.path:
            return
        with self.lock:
            raw = self.path.read_bytes()
            if raw != self.raw:
                self.data = json.loads(raw.decode("utf-8"))
                self.raw = raw

    def section(self, name):
        with self.lock:
            self.reload()
            return self.data.setdefault(name, {})


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    state = None
    quiet = False
    allowed_origins = frozenset()
    # What a preflight may ask for: the reads, the event stream, the database's writes.
    ALLOW_METHODS = "GET, HEAD, PUT, PATCH, OPTIONS"
    ALLOW_HEADERS = "Content-Type, Accept"

    def log_message(self, fmt, *args):
        if not self.quiet:
            sys.stderr.write("devserver: " + (fmt % args) + "\n")

    def send_body(self, status, body, content_type="application/json"):
        if isinstance(body, str):
            body = body.encode("utf-8")
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def send_json(self, status, value):
        self.send_body(status, json.dumps(value, separators=(",", ":")))

    def read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    def dispatch(self):
        path = self.path.split("?", 1)[0]
        for method, prefix, handler in ROUTES:
            if method == self.command and path.startswith(prefix):
                try:
                    handler(self, self.state)
                except (BrokenPipeError, ConnectionResetError):
                    pass
                return
        self.send_json(404, {"error": "not found"})

    def allowed_origin(self):
        """The request's Origin when pages of that origin may read the answer, else None."""
        origin = self.headers.get("Origin")
        return origin if origin in self.allowed_origins else None

    def end_headers(self):
        # Every answer, the event stream and redirects included, so the browser hands it over.
        origin = self.allowed_origin()
        if origin:
            self.send_header("Access-Control-Allow-Origin", origin)
        if self.allowed_origins:
            self.send_header("Vary", "Origin")
        super().end_headers()

    def do_OPTIONS(self):
        if not self.allowed_origin():
            self.send_json(403, {"error": "origin not allowed"})
            return
        self.send_response(204)
        self.send_header("Access-Control-Allow-Methods", self.ALLOW_METHODS)
        self.send_header("Access-Control-Allow-Headers", self.ALLOW_HEADERS)
        self.send_header("Access-Control-Max-Age", "600")
        self.send_header("Content-Length", "0")
        self.end_headers()

    do_GET = do_PUT = do_PATCH = do_HEAD = dispatch


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--port", type=int, default=0, help="port on 127.0.0.1 (0: a free one)")
    parser.add_argument("--state", help="JSON state file (default: empty state)")
    parser.add_argument("--quiet", action="store_true", help="no request log")
    parser.add_argument("--allow-origin", action="append", default=[], metavar="ORIGIN",
                        help="let pages of this origin (scheme://host:port) use the services "
                             "from a browser; may be given more than once")
    args = parser.parse_args()
    for origin in args.allow_origin:
        if not re.fullmatch(r"https?://[^/\s*]+", origin):
            parser.error("--allow-origin: expected scheme://host[:port], got %r" % origin)

    Handler.state = State(args.state)
    Handler.quiet = args.quiet
    Handler.allowed_origins = frozenset(args.allow_origin)
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    print(f"devserver: listening on http://127.0.0.1:{server.server_address[1]}", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
