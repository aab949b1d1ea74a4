"""The realtime database: one-time reads and the event stream of the "rtdb" tree, and
PUT/PATCH writes that listening clients see at once.

The database root is http://127.0.0.1:PORT/rtdb, so the game's FIREBASE_URL is that address:

    GET   /rtdb/<path>.json                          the value at <path> (null when absent)
    GET   /rtdb/<path>.json, Accept: text/event-stream
                                                     "put" of the value on connect, then "put" /
                                                     "patch" on every change, "keep-alive" when idle
    PUT   /rtdb/<path>.json  body: JSON value        replaces the value (null removes it)
    PATCH /rtdb/<path>.json  body: JSON object       merges its members into the value

Test controls, `PUT /rtdb/.control.json` with a JSON object (members kept until changed):

    {"drop": true}            closes every open stream now (a dropped connection)
    {"silent": true}          new streams send nothing after their headers, not even keep-alive
    {"garbage": true}         new streams send an event whose data is not JSON before the first put
    {"garbage": "TEXT"}       the same with TEXT as that event's data (one line)
    {"keepAliveSeconds": 30}  idle time before a keep-alive
    {"redirect": true}        every read answers 307 to the same path under /rtdb-moved
    {"garbageRest": true}     one-time reads answer a body that is not JSON
    {"send": "cancel"}        every open stream gets that event now ("cancel", "auth_revoked",
                              "keep-alive", ...) with null data
"""

import json
import threading
import time

PREFIX = "/rtdb"
MOVED = "/rtdb-moved"

_changed = threading.Condition()
_generation = [0]  # bumped at every write and control change
_writes = []  # (generation, kind, path, data), the recent writes
_controls = {
    "silent": False,
    "garbage": False,
    "keepAliveSeconds": 30.0,
    "redirect": False,
    "garbageRest": False,
}
_drop_generation = [0]
_sends = []  # (generation, event kind) asked for through the controls


def _keys(path):
    return [k for k in path.strip("/").split("/") if k]


def _node_path(request, prefix):
    path = request.path.split("?", 1)[0][len(prefix):]
    if not path.endswith(".json"):
        return None
    return _keys(path[: -len(".json")])


def _get(tree, keys):
    for k in keys:
        if not isinstance(tree, dict) or k not in tree:
            return None
        tree = tree[k]
    return tree


def _set(tree, keys, value):
    """Sets `value` at `keys` under the dict `tree`; None removes. Returns the new tree."""
    if not keys:
        return value if value is not None else {}
    node = tree
    for k in keys[:-1]:
        if not isinstance(node.get(k), dict):
            node[k] = {}
        node = node[k]
    if value is None:
        node.pop(keys[-1], None)
    else:
        node[keys[-1]] = value
    return tree


def _notify(kind, keys, data):
    with _changed:
        _generation[0] += 1
        _writes.append((_generation[0], kind, keys, data))
        del _writes[:-256]
        _changed.notify_all()


def _event(request, kind, data):
    body = "event: %s\ndata: %s\n\n" % (kind, json.dumps(data, separators=(",", ":")))
    request.wfile.write(body.encode("utf-8"))
    request.wfile.flush()


def _event_for(listen, kind, keys, data, tree):
    """The event a listener of `listen` gets for a write at `keys`, or None."""
    if keys[: len(listen)] == listen:
        rel = "/" + "/".join(keys[len(listen):])
        return kind, {"path": rel, "data": data}
    if listen[: len(keys)] == keys:
        return "put", {"path": "/", "data": _get(tree, listen)}
    return None


def _stream(request, state, keys):
    request.send_response(200)
    request.send_header("Content-Type", "text/event-stream")
    request.send_header("Cache-Control", "no-cache")
    request.send_header("Connection", "close")
    request.end_headers()
    request.close_connection = True
    with _changed:
        seen = _generation[0]
        dropped = _drop_generation[0]
        controls = dict(_controls)
    if controls["silent"]:
        while _drop_generation[0] == dropped:
            with _changed:
                _changed.wait(0.2)
        return
    if controls["garbage"]:
        data = controls["garbage"] if isinstance(controls["garbage"], str) else "{this is not json"
        request.wfile.write(b"event: put\ndata: " + data.encode() + b"\n\n")
    _event(request, "put", {"path": "/", "data": _get(state.section("rtdb"), keys)})
    idle_since = time.monotonic()
    while True:
        with _changed:
            _changed.wait(0.2)
            if _drop_generation[0] != dropped:
                return
            fresh = [w for w in _writes if w[0] > seen]
            sends = [kind for g, kind in _sends if g > seen]
            seen = _generation[0]
            keep_alive = _controls["keepAliveSeconds"]
        for kind in sends:
            _event(request, kind, None)
            idle_since = time.monotonic()
        tree = state.section("rtdb")
        for _, kind, wkeys, data in fresh:
            event = _event_for(keys, kind, wkeys, data, tree)
            if event:
                _event(request, *event)
                idle_since = time.monotonic()
        if time.monotonic() - idle_since >= keep_alive:
            _event(request, "keep-alive", None)
            idle_since = time.monotonic()


def handle_get(request, state):
    keys = _node_path(request, PREFIX)
    if keys is None:
        request.send_json(404, {"error": "paths end in .json"})
        return
    if _controls["redirect"]:
        request.send_response(307)
        request.send_header("Location", MOVED + request.path[len(PREFIX):])
        request.send_header("Content-Length", "0")
        request.end_headers()
        return
    _answer_get(request, state, keys)


def handle_moved(request, state):
    keys = _node_path(request, MOVED)
    if keys is None:
        request.send_json(404, {"error": "paths end in .json"})
        return
    _answer_get(request, state, keys)


def _answer_get(request, state, keys):
    if "text/event-stream" in (request.headers.get("Accept") or ""):
        _stream(request, state, keys)
        return
    if _controls["garbageRest"]:
        request.send_body(200, "{this is not json")
        return
    request.send_json(200, _get(state.section("rtdb"), keys))


def _read_json(request):
    try:
        return True, json.loads(request.read_body() or b"null")
    except ValueError:
        request.send_json(400, {"error": "body is not JSON"})
        return False, None


def handle_write(request, state):
    if request.path.split("?", 1)[0] == PREFIX + "/.control.json":
        ok, value = _read_json(request)
        if ok and isinstance(value, dict):
            with _changed:
                if value.pop("drop", False):
                    _drop_generation[0] += 1
                send = value.pop("send", None)
                if isinstance(send, str):
                    _generation[0] += 1
                    _sends.append((_generation[0], send))
                    del _sends[:-64]
                _controls.update(value)
                _changed.notify_all()
            request.send_json(200, dict(_controls))
        elif ok:
            request.send_json(400, {"error": "controls are a JSON object"})
        return
    keys = _node_path(request, PREFIX)
    if keys is None:
        request.send_json(404, {"error": "paths end in .json"})
        return
    ok, value = _read_json(request)
    if not ok:
        return
    if request.command == "PATCH" and not isinstance(value, dict):
        request.send_json(400, {"error": "a PATCH body is a JSON object"})
        return
    with state.lock:
        tree = state.section("rtdb")
        if request.command == "PUT":
            state.data["rtdb"] = _set(tree, keys, value)
        else:
            for k, v in value.items():
                tree = _set(tree, keys + _keys(k), v)
            state.data["rtdb"] = tree
    _notify("put" if request.command == "PUT" else "patch", keys, value)
    request.send_json(200, value)


ROUTES = [
    ("GET", MOVED + "/", handle_moved),
    ("GET", PREFIX + "/", handle_get),
    ("PUT", PREFIX + "/", handle_write),
    ("PATCH", PREFIX + "/", handle_write),
]
