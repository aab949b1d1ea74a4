"""A slow link on loopback: a TCP proxy that shares one download rate among all its
connections and delays every request by a round trip.

Chromium's own network emulation does not slow a headless page down here, and a per-connection
limit in the server lets the browser's parallel fetches add up to more than the link.  The proxy
sits between the browser and the server; everything the server sends goes through one queue
that lets RATE bytes a second out, whichever connection they belong to.
"""
import asyncio
import socket
import threading
import time

CHUNK = 16 * 1024


class Shaper:
    """Listens on 127.0.0.1 (a free port, `port`) and forwards to 127.0.0.1:UPSTREAM, the server's
    bytes at RATE bytes a second in all, each request held back LATENCY seconds."""

    def __init__(self, upstream, rate, latency):
        self.upstream, self.rate, self.latency = upstream, rate, latency
        self.sent = 0  # bytes let through to the browser
        self._free_at = 0.0  # when the shared link has sent everything queued so far
        self._loop = asyncio.new_event_loop()
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        sock.bind(("127.0.0.1", 0))
        self.port = sock.getsockname()[1]
        ready = threading.Event()

        def run():
            asyncio.set_event_loop(self._loop)
            self._server = self._loop.run_until_complete(
                asyncio.start_server(self._serve, sock=sock))
            ready.set()
            self._loop.run_forever()

        self._thread = threading.Thread(target=run, daemon=True)
        self._thread.start()
        ready.wait()

    def stop(self):
        def close():
            self._server.close()
            for task in asyncio.all_tasks(self._loop):
                task.cancel()
            self._loop.call_soon(self._loop.stop)

        self._loop.call_soon_threadsafe(close)
        self._thread.join(10)

    async def _serve(self, client_r, client_w):
        try:
            server_r, server_w = await asyncio.open_connection("127.0.0.1", self.upstream)
        except OSError:
            client_w.close()
            return
        up = asyncio.ensure_future(self._requests(client_r, server_w))
        down = asyncio.ensure_future(self._responses(server_r, client_w))
        await asyncio.wait([up, down], return_when=asyncio.FIRST_COMPLETED)
        # One side closed: let the other finish what it has under way, then close both.
        await asyncio.wait([up, down], timeout=30)
        for task in (up, down):
            task.cancel()
        for w in (server_w, client_w):
            w.close()

    async def _requests(self, reader, writer):
        """Browser to server: each piece arrives LATENCY after it was sent (the round trip)."""
        while True:
            data = await reader.read(CHUNK)
            if not data:
                writer.write_eof()
                return
            due = time.monotonic() + self.latency
            await asyncio.sleep(max(0.0, due - time.monotonic()))
            writer.write(data)
            await writer.drain()

    async def _responses(self, reader, writer):
        """Server to browser: each piece waits for its turn on the shared link."""
        while True:
            data = await reader.read(CHUNK)
            if not data:
                if writer.can_write_eof():
                    writer.write_eof()
                return
            now = time.monotonic()
            start = max(now, self._free_at)
            done = start + len(data) / self.rate
            self._free_at = done
            await asyncio.sleep(done - now)
            writer.write(data)
            await writer.drain()
            self.sent += len(data)
