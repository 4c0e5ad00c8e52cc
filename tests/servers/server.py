#!/usr/bin/env python3
"""The stand-in for the agency's services: one HTTPS server for the four agency
host names that routes by path to the service handlers, the same server with an
untrusted certificate on a second port, and a plain-HTTP control interface that
tests use to script replies and read what was received. See README.md."""

import argparse
import base64
import importlib.util
import io
import json
import logging
import os
import socket
import ssl
import struct
import sys
import threading
import time
import traceback
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from standin import HERE, SOAP11_NS, Request, Response, State, soap_fault, xml_reply  # noqa: E402

ROUTES = {"/wslsp/LspService": "wslsp", "/ws/services/LoginCms": "wsaa"}
MAX_BODY = 64 << 20
CHUNK = 8192
LARGE_PIECE = 1 << 16
GATEWAY_TEXT = "BL6212898970680 2026-10-02 15:08:26 500"
# Whole, but not well-formed: an end tag that closes another element.
MALFORMED = ("<?xml version='1.0' encoding='UTF-8'?>"
             '<S:Envelope xmlns:S="http://schemas.xmlsoap.org/soap/envelope/"><S:Body>'
             '<ns2:GenerarLiquidacionResp xmlns:ns2="http://serviciosjava.afip.gob.ar/wslsp/">'
             "</ns2:GenerarLiquidacion></S:Body></S:Envelope>")

log = logging.getLogger("standin")


def load_handlers():
    """Imports the handler module of each route whose file exists."""
    handlers = {}
    for path, name in ROUTES.items():
        file = os.path.join(HERE, name + ".py")
        if not os.path.exists(file):
            continue
        try:
            spec = importlib.util.spec_from_file_location(name, file)
            module = importlib.util.module_from_spec(spec)
            spec.loader.exec_module(module)
            handlers[path] = module.handle
        except Exception:
            log.error("cannot load %s:\n%s", file, traceback.format_exc())
            err = traceback.format_exc(limit=1)
            handlers[path] = lambda req, st, err=err: soap_fault("S:Server", "stand-in handler failed to load: " + err)
    return handlers


def scripted_reply(action):
    """The reply for a scripted action the server answers itself, else None."""
    kind = action.get("kind", "reply")
    if kind == "reply":
        headers = action.get("headers", [])
        if isinstance(headers, dict):
            headers = list(headers.items())
        if action.get("contentType") is not None:
            headers = [("Content-Type", action["contentType"])] + list(headers)
        if "bodyBase64" in action:
            body = base64.b64decode(action["bodyBase64"])
        else:
            body = action.get("body", "").encode("utf-8")
        return Response(int(action.get("status", 200)), body, headers, action.get("reason"),
                        bool(action.get("chunked", False)))
    if kind == "fault":
        return soap_fault(action.get("faultcode", "S:Server"), action.get("faultstring", "Scripted fault"),
                          action.get("detail"))
    if kind == "redirect":
        return Response(int(action.get("status", 302)), b"", [("Location", action["location"])])
    if kind == "gateway":
        return Response(200, action.get("body", GATEWAY_TEXT).encode("utf-8"))
    if kind == "malformed":
        return xml_reply(action.get("body", MALFORMED))
    if kind == "empty":
        return Response(200, b"", [("Content-Type", "text/xml;charset=utf-8")])
    return None


def frame_chunks(body, upto=None):
    """`body` framed in CHUNK-byte chunks and ended by the empty last chunk; with
    `upto`, the frames only as far as the body's first `upto` bytes (cut inside
    a chunk, or at its end before its CRLF) and no last chunk."""
    frames = []
    for at in range(0, len(body), CHUNK):
        piece = body[at:at + CHUNK]
        if upto is not None and at + len(piece) >= upto:
            if upto > at:
                frames.append(b"%x\r\n%s" % (len(piece), piece[:upto - at]))
            return b"".join(frames)
        frames.append(b"%x\r\n%s\r\n" % (len(piece), piece))
    return b"".join(frames) + (b"" if upto is not None else b"0\r\n\r\n")


def send_whole(handler, status, reason, headers, body):
    """Writes a reply, status line, headers and body, with one write: a reply
    in pieces leaves the client's TCP waiting on delayed acknowledgement for
    the rest. `body` is sent as it is (already framed when chunked)."""
    whole = io.BytesIO()
    wfile, handler.wfile = handler.wfile, whole
    try:
        handler.send_response(status, reason)
        for k, v in headers:
            handler.send_header(k, v)
        handler.end_headers()
    finally:
        handler.wfile = wfile
    whole.write(body)
    handler.wfile.write(whole.getbuffer())
    handler.wfile.flush()


class ServiceHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "standin"
    # A reply past one TLS record is several writes: none may wait for the
    # acknowledgement of the one before.
    disable_nagle_algorithm = True

    def log_message(self, fmt, *args):
        log.info("%s:%d %s", self.headers.get("Host", "-") if hasattr(self, "headers") else "-",
                 self.server.server_address[1], fmt % args)

    def read_body(self):
        if "chunked" in self.headers.get("Transfer-Encoding", "").lower():
            parts = []
            while True:
                size = int(self.rfile.readline().split(b";")[0], 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return b"".join(parts)
                parts.append(self.rfile.read(size))
                self.rfile.readline()
        length = int(self.headers.get("Content-Length", 0))
        if length > MAX_BODY:
            raise ValueError("body too large")
        return self.rfile.read(length)

    def do_GET(self):
        self.serve()

    def do_POST(self):
        self.serve()

    def setup(self):
        super().setup()
        self.connection_number = self.server.state.new_connection()

    def serve(self):
        state = self.server.state
        path, _, query = self.path.partition("?")
        host = self.headers.get("Host", "").rsplit(":", 1)[0].lower() if self.headers.get("Host") else ""
        request = Request(self.command, path, query, host, self.server.server_address[1],
                          list(self.headers.items()), self.read_body())
        action = state.take_script(request)
        request.script = action
        with state.lock:
            state.requests.append({
                "connection": self.connection_number,
                "port": request.port, "method": request.method, "path": path, "query": query,
                "host": host, "requestLine": self.requestline,
                "headers": [[k, v] for k, v in request.headers],
                "body": base64.b64encode(request.body).decode("ascii"),
                "script": action.get("kind", "reply") if action else None,
            })
        kind = action.get("kind", "reply") if action else None
        if kind in ("close", "abort"):
            if action.get("handled"):
                self.answer(path, request)  # processed; its answer never leaves
            self.drop(reset=kind == "abort")
            return
        if kind == "cut":
            reply = self.answer(path, request)
            self.send_cut(reply, int(action.get("bytes", len(reply.body) // 2)), bool(action.get("chunked", False)))
            return
        if kind == "large":
            self.send_large(int(action["size"]), bool(action.get("chunked", False)))
            return
        reply = scripted_reply(action) if kind and kind != "pass" else None
        if reply is None:
            reply = self.answer(path, request)
        delay = float(action.get("delay", 0)) if action else 0
        self.send(reply, max(delay, reply.delay))

    def answer(self, path, request):
        """The handler's reply to the request."""
        handler = self.server.handlers.get(path)
        if handler is None:
            return Response(404, b"<html><body>Not Found</body></html>", [("Content-Type", "text/html")],
                            "Not Found")
        try:
            return handler(request, self.server.state)
        except Exception as e:
            log.error("handler of %s failed:\n%s", path, traceback.format_exc())
            return soap_fault("S:Server", f"stand-in handler error: {e}")

    def drop(self, reset):
        """Ends the connection without a byte of an answer: with a reset (RST)
        or closed in order (FIN)."""
        if reset:
            self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        else:
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:  # the client has gone already
                pass
        self.connection.close()
        self.close_connection = True

    def closing(self, headers):
        # A client that asked to close is told so, as servers do.
        return headers + [("Connection", "close")] if self.close_connection else headers

    def send_cut(self, reply, sent, chunked):
        """The reply with only the first `sent` bytes of its body, then the
        connection closes in order: with the Content-Length of its whole body,
        or chunked and cut inside its chunks, without the last chunk."""
        if chunked:
            headers, body = reply.headers + [("Transfer-Encoding", "chunked")], frame_chunks(reply.body, sent)
        else:
            headers, body = reply.headers + [("Content-Length", str(len(reply.body)))], reply.body[:sent]
        try:
            send_whole(self, reply.status, reply.reason, headers, body)
        except OSError:
            pass
        self.drop(reset=False)

    def send(self, reply, delay):
        if delay:
            time.sleep(delay)
        if reply.chunked:
            body, headers = frame_chunks(reply.body), reply.headers + [("Transfer-Encoding", "chunked")]
        else:
            body, headers = reply.body, reply.headers + [("Content-Length", str(len(reply.body)))]
        try:
            send_whole(self, reply.status, reply.reason, self.closing(headers), body)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, socket.timeout):
            self.close_connection = True

    def send_large(self, size, chunked):
        """A 200 text/xml envelope of exactly `size` bytes, its Body padded with
        blanks and written piece by piece, so no reply that large is ever held."""
        head = f"<?xml version='1.0' encoding='UTF-8'?><S:Envelope xmlns:S=\"{SOAP11_NS}\"><S:Body>".encode()
        tail = b"</S:Body></S:Envelope>"
        padding = size - len(head) - len(tail)
        if padding < 0:
            raise ValueError("a large reply needs at least %d bytes" % (len(head) + len(tail)))
        piece = b" " * LARGE_PIECE
        try:
            self.send_response(200)
            self.send_header("Content-Type", "text/xml;charset=utf-8")
            self.send_header(*(("Transfer-Encoding", "chunked") if chunked else ("Content-Length", str(size))))
            for header in self.closing([]):
                self.send_header(*header)
            self.end_headers()
            frame = (lambda b: b"%x\r\n%s\r\n" % (len(b), b)) if chunked else (lambda b: b)
            self.wfile.write(frame(head))
            for _ in range(padding // LARGE_PIECE):
                self.wfile.write(frame(piece))
            if padding % LARGE_PIECE:
                self.wfile.write(frame(piece[:padding % LARGE_PIECE]))
            self.wfile.write(frame(tail))
            if chunked:
                self.wfile.write(b"0\r\n\r\n")
            self.wfile.flush()
        except OSError:  # the client stopped reading, as it should past its limit
            self.close_connection = True


class TlsServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, context, state, handlers):
        super().__init__(address, ServiceHandler)
        self.context, self.state, self.handlers = context, state, handlers

    def finish_request(self, request, client_address):
        # The handshake runs on the connection's own thread, so a client that
        # stalls or refuses the certificate holds up nobody else.
        try:
            request.settimeout(60)
            tls = self.context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError) as e:
            log.info("TLS handshake on port %d failed: %s", self.server_address[1], e)
            return
        self.RequestHandlerClass(tls, client_address, self)

    def handle_error(self, request, client_address):
        log.info("connection error: %s", sys.exc_info()[1])


class ControlHandler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    disable_nagle_algorithm = True

    def log_message(self, fmt, *args):
        log.info("control %s", fmt % args)

    def reply(self, status, payload):
        body = json.dumps(payload).encode("utf-8")
        send_whole(self, status, None, [("Content-Type", "application/json"), ("Content-Length", str(len(body)))],
                   body)

    def do_GET(self):
        state = self.server.state
        if self.path == "/health":
            self.reply(200, {"ok": True})
        elif self.path == "/requests":
            with state.lock:
                self.reply(200, list(state.requests))
        else:
            self.reply(404, {"error": "unknown path"})

    def do_POST(self):
        state = self.server.state
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        if self.path == "/reset":
            state.reset()
            self.reply(200, {"ok": True})
        elif self.path == "/script":
            try:
                actions = json.loads(body or b"{}")
                for action in actions if isinstance(actions, list) else [actions]:
                    if not isinstance(action, dict):
                        raise ValueError("an action is a JSON object")
                    state.add_script(action)
            except ValueError as e:
                self.reply(400, {"error": str(e)})
                return
            self.reply(200, {"ok": True})
        else:
            self.reply(404, {"error": "unknown path"})


class ControlServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, address, state):
        super().__init__(address, ControlHandler)
        self.state = state


def tls_context(cert, key):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    return context


def main():
    env = os.environ.get
    root = os.path.dirname(os.path.dirname(HERE))
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--bind", default="127.0.0.1")
    p.add_argument("--port", type=int, default=443)
    p.add_argument("--untrusted-port", type=int, default=8443)
    p.add_argument("--control-port", type=int, default=8080)
    p.add_argument("--cert", default=env("CORVEL_SERVER_CERT"))
    p.add_argument("--key", default=env("CORVEL_SERVER_KEY"))
    p.add_argument("--untrusted-cert", default=env("CORVEL_UNTRUSTED_SERVER_CERT"))
    p.add_argument("--untrusted-key", default=env("CORVEL_UNTRUSTED_SERVER_KEY"))
    p.add_argument("--run-dir", default=env("CORVEL_RUN_DIR", "."))
    p.add_argument("--data-dir", default=os.path.join(root, "tests", "data", "servers"))
    p.add_argument("--reference-dir", default=env("CORVEL_REFERENCE_DIR", os.path.join(root, "reference")))
    p.add_argument("--log", default=None)
    args = p.parse_args()

    logging.basicConfig(filename=args.log, level=logging.INFO,
                        format="%(asctime)s %(threadName)s %(message)s")
    state = State(args.run_dir, args.data_dir, args.reference_dir)
    handlers = load_handlers()
    servers = [
        TlsServer((args.bind, args.port), tls_context(args.cert, args.key), state, handlers),
        TlsServer((args.bind, args.untrusted_port), tls_context(args.untrusted_cert, args.untrusted_key),
                  state, handlers),
        ControlServer((args.bind, args.control_port), state),
    ]
    for s in servers:
        threading.Thread(target=s.serve_forever, daemon=True, name=f"port{s.server_address[1]}").start()
    log.info("serving %s on %s", ", ".join(sorted(handlers)), [s.server_address[1] for s in servers])
    try:
        threading.Event().wait()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
