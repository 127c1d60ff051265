#!/usr/bin/python3
"""A stand-in for the ordering portal, for the tests on 127.0.0.x.

It serves HTTP or, given a certificate and key, HTTPS on an address of the
caller's choice and a port the system picks (or the one --port names); the first line it prints is
"PORT <number>". Every request is recorded as one JSON line in
<dir>/requests.jsonl (method, target as sent, headers with lower-case names,
body in Base64). The answers follow <dir>/routes.json, read again for every
request: a list of routes, the first whose "path" starts the request target
(and whose "method", when given, matches) answers:

  status, reason   the status line (default 200 and the usual phrase)
  type             the Content-Type header (none when absent)
  body, body_file  the body as UTF-8 text, or the bytes of a file in <dir>
  user, password   Basic credentials the route requires; without them the
                   answer is 401 with a Basic challenge
  location         a redirect (status 302 unless given)
  stall            seconds to wait before answering
  cut              announce the whole body's length but send only this many
                   bytes, then close the connection
  chunked          send the body in chunks of this many bytes
  stream           a body of this many bytes made as it is sent (none is
                   held), in chunks as "chunked" says (64 KiB by default);
                   it begins with "body" when that is given
  pace             seconds to wait before each piece of a "stream" body, one
                   byte a piece unless "chunked" says otherwise; a paced body
                   is given up (the connection closed) after 30 seconds
  headers          further headers of the answer, as an object of names and
                   values
  head_pace        seconds to wait before each byte of the head (status line
                   and headers); a paced head is given up (the connection
                   closed) after 30 seconds
  unsized          no Content-Length: the body ends with the connection
  silence          seconds to wait after the headers, before the body
  once             a name: the route answers one request only, then is
                   passed over (<dir>/served-<name> records that it did, so
                   it stays passed over when the double starts again)

A request that no route matches gets 404 with a plain-text body.
"""
import argparse
import base64
import http.server
import json
import os
import socketserver
import ssl
import sys
import threading
import time


PACED_BODY_SECONDS = 30
PACED_HEAD_SECONDS = 30


class PortalHandler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    record_lock = threading.Lock()

    def log_message(self, format, *args):  # quiet: the record file says enough
        pass

    def handle_one_request(self):
        try:
            super().handle_one_request()
        except (ConnectionError, ssl.SSLError):
            self.close_connection = True

    def flush_headers(self):
        pace = getattr(self, "head_pace", 0)
        if not pace:
            super().flush_headers()
            return
        head = b"".join(getattr(self, "_headers_buffer", []))
        self._headers_buffer = []
        given_up = time.monotonic() + PACED_HEAD_SECONDS
        for at in range(len(head)):
            if time.monotonic() > given_up:
                raise ConnectionAbortedError("paced head given up")
            time.sleep(pace)
            self.wfile.write(head[at : at + 1])
            self.wfile.flush()

    def _target(self):
        # As sent: http.server folds a leading "//" of self.path into "/".
        parts = self.requestline.split(" ")
        return parts[1] if len(parts) > 1 else self.path

    def _record(self, body):
        entry = {
            "server": self.server.server_address[0],
            "method": self.command,
            "target": self._target(),
            "headers": {name.lower(): value for name, value in self.headers.items()},
            "body": base64.b64encode(body).decode("ascii"),
        }
        with self.record_lock:
            with open(os.path.join(self.server.folder, "requests.jsonl"), "a", encoding="utf-8") as log:
                log.write(json.dumps(entry) + "\n")

    def _routes(self):
        try:
            with open(os.path.join(self.server.folder, "routes.json"), encoding="utf-8") as file:
                return json.load(file)
        except FileNotFoundError:
            return []

    def _route(self):
        for route in self._routes():
            if self._target().startswith(route.get("path", "")) and route.get("method", self.command) == self.command:
                if "once" in route and os.path.exists(self._served(route)):
                    continue
                return route
        return None

    def _served(self, route):
        return os.path.join(self.server.folder, "served-" + os.path.basename(route["once"]))

    def _authorized(self, route):
        if "user" not in route:
            return True
        expected = (route["user"] + ":" + route.get("password", "")).encode("utf-8")
        header = self.headers.get("Authorization", "")
        return header == "Basic " + base64.b64encode(expected).decode("ascii")

    def _answer(self):
        length = int(self.headers.get("Content-Length", "0") or "0")
        body = self.rfile.read(length) if length > 0 else b""
        self._record(body)
        route = self._route()
        if route is None:
            route = {"status": 404, "type": "text/plain", "body": "No such page: " + self._target()}
        elif not self._authorized(route):
            route = {"status": 401, "type": "text/plain", "body": "Sign in first.",
                     "challenge": 'Basic realm="portal"'}
        time.sleep(route.get("stall", 0))

        payload = route.get("body", "").encode("utf-8")
        if "body_file" in route:
            with open(os.path.join(self.server.folder, route["body_file"]), "rb") as file:
                payload = file.read()
        status = route.get("status", 302 if "location" in route else 200)
        self.head_pace = route.get("head_pace", 0)
        self.send_response_only(status, route.get("reason"))
        if "type" in route:
            self.send_header("Content-Type", route["type"])
        if "challenge" in route:
            self.send_header("WWW-Authenticate", route["challenge"])
        if "location" in route:
            self.send_header("Location", route["location"])
        for name, value in route.get("headers", {}).items():
            self.send_header(name, value)
        self.send_header("Connection", "close")
        chunk = route.get("chunked", 0)
        length = route.get("stream", len(payload))
        if chunk:
            self.send_header("Transfer-Encoding", "chunked")
        elif not route.get("unsized"):
            self.send_header("Content-Length", str(length))
        self.end_headers()
        self.wfile.flush()
        time.sleep(route.get("silence", 0))
        if "cut" in route:
            payload = payload[: route["cut"]]
            chunk = 0
        if "stream" in route:
            self._stream(length, chunk, payload, route.get("pace", 0))
        elif chunk:
            for start in range(0, len(payload), chunk):
                self._chunk(payload[start : start + chunk])
            self.wfile.write(b"0\r\n\r\n")
        else:
            self.wfile.write(payload)
        self.wfile.flush()
        if "once" in route:
            open(self._served(route), "w").close()
        self.close_connection = True

    def _chunk(self, piece):
        self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))

    def _stream(self, length, chunk, start, pace):
        size = chunk or (1 if pace else 65536)
        filler = b"x" * size
        given_up = time.monotonic() + PACED_BODY_SECONDS
        sent = 0
        while sent < length:
            if pace:
                if time.monotonic() > given_up:
                    return
                time.sleep(pace)
            piece = (start[sent : sent + size] if sent < len(start) else filler)[: length - sent]
            if chunk:
                self._chunk(piece)
            else:
                self.wfile.write(piece)
            if pace:
                self.wfile.flush()
            sent += len(piece)
        if chunk:
            self.wfile.write(b"0\r\n\r\n")

    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = _answer


class PortalServer(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def exit_when_stdin_closes():
    sys.stdin.buffer.read()
    os._exit(0)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--dir", required=True)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--exit-with-stdin", action="store_true",
                        help="end when standard input closes (the test that started it is gone)")
    args = parser.parse_args()
    if args.exit_with_stdin:
        # A test killed outright (a sanitizer's halt, a crash) runs no
        # clean-up: without this the double would live on, holding the test
        # runner's output pipe open.
        threading.Thread(target=exit_when_stdin_closes, daemon=True).start()

    server = PortalServer((args.bind, args.port), PortalHandler)
    server.folder = args.dir
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    print("PORT %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
