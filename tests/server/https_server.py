#!/usr/bin/env python3
"""A loopback HTTPS server that stands in for the Discord webhook in the Windows tests.

Usage: https_server.py DIR [LIFETIME_SECONDS]

DIR must hold server.pem and server.key (server.sh makes them). The server listens on
127.0.0.1 at a port chosen by the system and writes, into DIR:

  port                      the port number, written once the server accepts connections
  server.pid                its own process id
  requests/NNNNNN.json      one file per request: method, path, headers (name/value pairs in
                            the order received) and body_base64 (the exact body bytes)
  connections/NNNNNN.json   one file per connection when it ends: whether the TLS handshake
                            succeeded and how many requests came through it

Every record is written to a temporary name first and renamed, so a reader never sees half
a file. A request whose path starts with /hold/NAME/ is recorded and then left without an
answer until the file DIR/release/NAME exists. A GET of /files/NAME answers 200 with the
bytes of DIR/files/NAME, or 404 when there is no such file. Every other request gets
204 No Content, as Discord answers a webhook post. The server exits by itself after LIFETIME_SECONDS
(at most 900, the default).
"""

import base64
import http.server
import itertools
import json
import os
import socketserver
import ssl
import sys
import threading
import time

MAX_LIFETIME = 900.0
HOLD_PREFIX = "/hold/"
FILES_PREFIX = "/files/"


class Recorder:
    def __init__(self, folder):
        self.folder = folder
        self.counter = itertools.count(1)
        self.lock = threading.Lock()
        for sub in ("requests", "connections", "release"):
            os.makedirs(os.path.join(folder, sub), exist_ok=True)

    def write(self, kind, record):
        with self.lock:
            number = next(self.counter)
        name = os.path.join(self.folder, kind, "%06d.json" % number)
        temporary = name + ".tmp"
        with open(temporary, "w", encoding="ascii") as out:
            json.dump(record, out, ensure_ascii=True)
        os.replace(temporary, name)

    def released(self, name):
        return os.path.exists(os.path.join(self.folder, "release", name))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # A client that connects and then says nothing must not keep a thread forever.
    timeout = 30

    def do_POST(self):
        self.answer()

    def do_GET(self):
        self.answer()

    def read_body(self):
        if "chunked" in self.headers.get("Transfer-Encoding", "").lower():
            body = bytearray()
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip(), 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return bytes(body)
                body += self.rfile.read(size)
                self.rfile.readline()
        return self.rfile.read(int(self.headers.get("Content-Length", "0")))

    def answer(self):
        self.server.connection_requests[self.connection] = self.server.connection_requests.get(self.connection, 0) + 1
        body = self.read_body()
        self.server.recorder.write("requests", {
            "method": self.command,
            "path": self.path,
            "version": self.request_version,
            "headers": [[name, value] for name, value in self.headers.items()],
            "body_base64": base64.b64encode(body).decode("ascii"),
        })
        if self.path.startswith(HOLD_PREFIX):
            name = self.path[len(HOLD_PREFIX):].split("/", 1)[0]
            while not self.server.recorder.released(name) and time.monotonic() < self.server.deadline:
                time.sleep(0.05)
        if self.command == "GET" and self.path.startswith(FILES_PREFIX):
            path = os.path.join(self.server.recorder.folder, "files", os.path.basename(self.path))
            if os.path.isfile(path):
                with open(path, "rb") as f:
                    content = f.read()
                self.send_response(200)
                self.send_header("Content-Length", str(len(content)))
                self.end_headers()
                self.wfile.write(content)
                return
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        self.send_response(204)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def log_message(self, format, *args):
        sys.stderr.write("%s %s\n" % (time.strftime("%H:%M:%S"), format % args))


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = False

    def __init__(self, folder, context, deadline):
        super().__init__(("127.0.0.1", 0), Handler)
        self.recorder = Recorder(folder)
        self.context = context
        self.deadline = deadline
        self.connection_requests = {}

    def finish_request(self, request, client_address):
        # The handshake runs here, on the connection's own thread, so that a client that
        # rejects the certificate or stalls cannot hold up the accepting loop.
        request.settimeout(30)
        try:
            connection = self.context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError) as error:
            self.recorder.write("connections", {"tls": "failed", "error": str(error), "requests": 0})
            return
        try:
            Handler(connection, client_address, self)
        except OSError as error:
            # The client gave up first (a time-out on its side): nothing to answer.
            sys.stderr.write("connection ended: %s\n" % error)
        finally:
            count = self.connection_requests.pop(connection, 0)
            self.recorder.write("connections", {"tls": "ok", "requests": count})
            try:
                connection.close()
            except OSError:
                pass

    def handle_error(self, request, client_address):
        sys.stderr.write("error on a connection from %s:%d\n" % client_address)


def main():
    if len(sys.argv) not in (2, 3):
        sys.stderr.write("usage: https_server.py DIR [LIFETIME_SECONDS]\n")
        return 2
    folder = os.path.abspath(sys.argv[1])
    lifetime = min(float(sys.argv[2]) if len(sys.argv) == 3 else MAX_LIFETIME, MAX_LIFETIME)
    deadline = time.monotonic() + lifetime

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, "server.pem"), os.path.join(folder, "server.key"))

    server = Server(folder, context, deadline)
    with open(os.path.join(folder, "server.pid"), "w") as out:
        out.write("%d\n" % os.getpid())
    port_file = os.path.join(folder, "port")
    with open(port_file + ".tmp", "w") as out:
        out.write("%d\n" % server.server_address[1])
    os.replace(port_file + ".tmp", port_file)

    stopper = threading.Timer(lifetime, server.shutdown)
    stopper.daemon = True
    stopper.start()
    try:
        server.serve_forever(poll_interval=0.2)
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
