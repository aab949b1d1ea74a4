"""The maker's web service and the image host, answered from the "service" and "images"
sections of the state.

    "service": {
        "checkenablepayment": {"status": 1},           # the reply bodies, as JSON values
        "getfreecoin": {"list": [{"name": ..., "linkdown": ..., "linkpic": ...}]},
        "getverupdate": {"link": ..., "text": ..., "linkpr": ..., "imgpr": ...},
        "faults": {"getfreecoin": {"status": 500}}      # optional, per request (see below)
    },
    "images": {
        "game1.png": {"file": "pictures/game1.png"},   # relative to the state file's folder
        "raw.png": {"base64": "iVBORw0..."},
        "broken.png": {"text": "not a picture", "status": 200}
    }

In reply texts, "{base}" stands for this server's own address ("http://127.0.0.1:PORT"), so a
state file can name its pictures without knowing the port. A request the state has no answer
for gets 404. The three service requests must carry their
query keys (platform, lang, gameid or gameId, version), else 400.

Fault modes, in "service"."faults"."<request>" or in an image's own entry:
    "status": 500          answer with this status (and the body, if any)
    "body": "text"         this raw text instead of the JSON reply
    "delay": 2.5           wait this many seconds first
    "hang": true           accept the request and never answer
    "redirect": "loop"     302 back to the same URL, for ever; any other text: 302 there
    "size": 3000000        pad the body with spaces to this many bytes
    "truncate": 100        announce the whole body but send only this many bytes, then close

GET /_devserver/requests lists every request so far ({"requests": ["/path?query", ...]}).
"""

import base64
import json
import threading
import time
from pathlib import Path
from urllib.parse import parse_qs, urlsplit

SERVICE_QUERIES = {
    "/paymentgame/naptien/checkenablepayment": ("checkenablepayment", ("platform", "lang", "gameid", "version")),
    "/MiniGame/service/getfreecoin": ("getfreecoin", ("platform", "gameId", "lang")),
    "/paymentgame/naptien/getverupdate": ("getverupdate", ("platform", "lang", "gameid", "version")),
}

_seen = []
_seen_lock = threading.Lock()


def _remember(request):
    with _seen_lock:
        _seen.append(request.path)


def _answer(request, status, body, content_type, fault):
    """Sends `body` (bytes) with `status`, bent by the fault settings."""
    fault = fault or {}
    if fault.get("delay"):
        time.sleep(float(fault["delay"]))
    if fault.get("hang"):
        # The connection stays open and silent until the client gives up.
        while True:
            time.sleep(1)
    redirect = fault.get("redirect")
    if redirect:
        request.send_response(302)
        request.send_header("Location", request.path if redirect == "loop" else redirect)
        request.send_header("Content-Length", "0")
        request.end_headers()
        return
    status = int(fault.get("status", status))
    if "body" in fault:
        body = str(fault["body"]).encode("utf-8")
        content_type = "text/plain"
    size = int(fault.get("size", 0))
    if size > len(body):
        body = body + b" " * (size - len(body))
    truncate = fault.get("truncate")
    if truncate is None:
        request.send_body(status, body, content_type)
        return
    request.send_response(status)
    request.send_header("Content-Type", content_type)
    request.send_header("Content-Length", str(len(body)))
    request.end_headers()
    request.wfile.write(body[: int(truncate)])
    request.wfile.flush()
    request.close_connection = True


def _service(request, state):
    _remember(request)
    parts = urlsplit(request.path)
    name, keys = SERVICE_QUERIES[parts.path]
    query = parse_qs(parts.query, keep_blank_values=True)
    missing = [k for k in keys if k not in query]
    if missing:
        request.send_json(400, {"error": "missing query keys", "keys": missing})
        return
    section = state.section("service")
    fault = (section.get("faults") or {}).get(name)
    if name not in section and not fault:
        request.send_json(404, {"error": "no reply for " + name})
        return
    base = "http://" + (request.headers.get("Host") or "127.0.0.1")
    text = json.dumps(section.get(name), separators=(",", ":")).replace("{base}", base)
    body = text.encode("utf-8")
    _answer(request, 200, body, "application/json", fault)


def _picture_bytes(entry, state):
    if "file" in entry:
        path = Path(entry["file"])
        if not path.is_absolute():
            path = state.folder / path
        return path.read_bytes()
    if "base64" in entry:
        return base64.b64decode(entry["base64"])
    return str(entry.get("text", "")).encode("utf-8")


def _image(request, state):
    _remember(request)
    name = urlsplit(request.path).path[len("/images/"):]
    entry = state.section("images").get(name)
    if not isinstance(entry, dict):
        request.send_json(404, {"error": "no such image"})
        return
    try:
        body = _picture_bytes(entry, state)
    except OSError as e:
        request.send_json(500, {"error": str(e)})
        return
    content_type = "image/jpeg" if name.lower().endswith((".jpg", ".jpeg")) else "image/png"
    _answer(request, 200, body, content_type, entry)


def _requests(request, state):
    with _seen_lock:
        seen = list(_seen)
    request.send_json(200, {"requests": seen})


ROUTES = [("GET", path, _service) for path in SERVICE_QUERIES] + [
    ("GET", "/images/", _image),
    ("GET", "/_devserver/requests", _requests),
]
