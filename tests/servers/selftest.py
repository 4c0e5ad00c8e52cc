#!/usr/bin/env python3
"""Checks the stand-in server natively: the WSLSP checks, the scripted replies,
the control interface, the second certificate, and every WSLSP fixture against
the agency's schema. Makes its own PKI and uses free ports; needs no root."""

import base64
import http.client
import json
import os
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
REFERENCE = os.environ.get("CORVEL_REFERENCE_DIR", os.path.join(ROOT, "reference"))
FIXTURES = os.path.join(ROOT, "tests", "data", "servers", "wslsp")
sys.path.insert(0, HERE)
import server as standin_server  # noqa: E402
import wslsp  # noqa: E402

NS = "http://serviciosjava.afip.gob.ar/wslsp/"
SOAP = "http://schemas.xmlsoap.org/soap/envelope/"
AUTH = '<auth xmlns=""><token>T</token><sign>S</sign><cuit>20123456789</cuit></auth>'


def envelope(inner):
    return (f'<?xml version="1.0" encoding="UTF-8"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="{SOAP}">'
            f"<SOAP-ENV:Body>{inner}</SOAP-ENV:Body></SOAP-ENV:Envelope>").encode()


LAST_NUMBER = envelope(f'<ConsultarUltimoNroComprobantePorPtoVtaReq xmlns="{NS}">{AUTH}<solicitud xmlns="">'
                       "<puntoVenta>3</puntoVenta><tipoComprobante>186</tipoComprobante></solicitud>"
                       "</ConsultarUltimoNroComprobantePorPtoVtaReq>")
LAST_NUMBER_ACTION = f'"{NS}consultarUltimoNroComprobantePorPtoVta"'


def die_with_parent():
    # The server must not outlive an interrupted self-test.
    import ctypes
    import signal
    ctypes.CDLL(None).prctl(1, signal.SIGTERM)  # PR_SET_PDEATHSIG


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    def __init__(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.pki = os.path.join(self.tmp.name, "pki")
        subprocess.run(["bash", os.path.join(ROOT, "tests", "harness", "pki.sh"), self.pki], check=True)
        self.port, self.untrusted, self.control = free_port(), free_port(), free_port()
        p = lambda name: os.path.join(self.pki, name)  # noqa: E731
        self.process = subprocess.Popen([
            sys.executable, os.path.join(HERE, "server.py"), "--port", str(self.port),
            "--untrusted-port", str(self.untrusted), "--control-port", str(self.control),
            "--cert", p("server.crt"), "--key", p("server.key"),
            "--untrusted-cert", p("untrusted-server.crt"), "--untrusted-key", p("untrusted-server.key"),
            "--run-dir", self.tmp.name, "--log", os.path.join(self.tmp.name, "standin.log")],
            preexec_fn=die_with_parent)
        deadline = time.time() + 10
        while True:
            try:
                self.get("/health")
                break
            except OSError:
                if time.time() > deadline:
                    raise
                time.sleep(0.05)

    def close(self):
        self.process.terminate()
        self.process.wait(5)
        self.tmp.cleanup()

    def get(self, path):
        with urllib.request.urlopen(f"http://127.0.0.1:{self.control}{path}", timeout=5) as r:
            return json.loads(r.read())

    def post_control(self, path, payload):
        data = json.dumps(payload).encode()
        with urllib.request.urlopen(f"http://127.0.0.1:{self.control}{path}", data, timeout=5) as r:
            return json.loads(r.read())

    def post(self, body, action=LAST_NUMBER_ACTION, path="/wslsp/LspService", host="fwshomo.afip.gov.ar",
             content_type="text/xml; charset=utf-8", port=None, ca="server-ca.crt", headers=None):
        """One HTTPS POST to 127.0.0.1 with `host` as SNI and Host header."""
        context = ssl.create_default_context(cafile=os.path.join(self.pki, ca))
        raw = socket.create_connection(("127.0.0.1", port or self.port), 10)
        conn = http.client.HTTPSConnection(host, port or self.port, context=context)
        conn.sock = context.wrap_socket(raw, server_hostname=host)
        sent = {"Content-Type": content_type, **(headers or {})}
        if action is not None:
            sent["SOAPAction"] = action
        try:
            conn.request("POST", path, body, sent)
            r = conn.getresponse()
            return r.status, r.reason, r.getheader("Content-Type"), r.getheader("Transfer-Encoding"), r.read()
        finally:
            conn.close()


def tls_connection(port=None):
    """A TLS connection to the server with fwshomo.afip.gov.ar as SNI."""
    context = ssl.create_default_context(cafile=os.path.join(server.pki, "server-ca.crt"))
    return context.wrap_socket(socket.create_connection(("127.0.0.1", port or server.port), 10),
                               server_hostname="fwshomo.afip.gov.ar")


def raw_request(extra_headers=b""):
    """The bytes of a last-number query that the WSLSP handler accepts."""
    return (b"POST /wslsp/LspService HTTP/1.1\r\nHost: fwshomo.afip.gov.ar\r\n"
            b"Content-Type: text/xml; charset=utf-8\r\nSOAPAction: " + LAST_NUMBER_ACTION.encode() +
            b"\r\n" + extra_headers + b"Content-Length: %d\r\n\r\n%s" % (len(LAST_NUMBER), LAST_NUMBER))


def read_until_closed(tls):
    """Everything the server sends until it closes the connection."""
    received = []
    while data := tls.recv(1 << 16):
        received.append(data)
    return b"".join(received)


def unframe(stream):
    """The body that chunked frames carry, and whether the last chunk ended them."""
    body, at = [], 0
    while at < len(stream):
        end = stream.index(b"\r\n", at)
        size = int(stream[at:end], 16)
        if size == 0:
            return b"".join(body), stream[end:] == b"\r\n\r\n"
        body.append(stream[end + 2:end + 2 + size])
        at = end + 2 + size + 2
    return b"".join(body), False


def setUpModule():
    global server
    server = Server()


def tearDownModule():
    server.close()


class Fixtures(unittest.TestCase):
    def test_every_fixture_has_the_real_shape_and_validates(self):
        responses = {op: name for name, (op, _) in wslsp.operations(REFERENCE).items()}
        schema = os.path.join(REFERENCE, "wslsp-LspService.xsd")
        files = [(op, f) for op in sorted(os.listdir(FIXTURES)) for f in sorted(os.listdir(os.path.join(FIXTURES, op)))]
        self.assertTrue(files)
        for op, name in files:
            with self.subTest(fixture=f"{op}/{name}"):
                self.assertIn(op, responses)
                with open(os.path.join(FIXTURES, op, name), "rb") as f:
                    data = f.read()
                self.assertTrue(data.startswith(b"<?xml version='1.0' encoding='UTF-8'?><S:Envelope "))
                root = ET.fromstring(data)
                self.assertEqual([c.tag for c in root], [f"{{{SOAP}}}Body"])
                body = root[0][0]
                expected = responses[op].replace("Req", "Resp") if responses[op] else "DummyResp"
                self.assertEqual(body.tag, f"{{{NS}}}{expected}")
                self.assertIn(f"<ns2:{expected} xmlns:ns2=\"{NS}\">".encode(), data)
                with tempfile.NamedTemporaryFile(suffix=".xml") as f:
                    f.write(ET.tostring(body))
                    f.flush()
                    run = subprocess.run(["xmllint", "--noout", "--schema", schema, f.name],
                                         capture_output=True, text=True)
                    self.assertEqual(run.returncode, 0, run.stderr)


class WslspChecks(unittest.TestCase):
    def setUp(self):
        server.post_control("/reset", {})

    def test_a_valid_request_gets_the_default_fixture_chunked(self):
        status, reason, ctype, te, body = server.post(LAST_NUMBER)
        self.assertEqual((status, reason, ctype, te), (200, "OK", "text/xml;charset=utf-8", "chunked"))
        self.assertIn(b"<nroComprobante>0</nroComprobante>", body)

    def test_dummy_has_an_empty_body(self):
        status, _, _, _, body = server.post(envelope(""), f'"{NS}dummy"')
        self.assertEqual(status, 200, body)
        self.assertIn(b"<appserver>OK</appserver>", body)

    def test_requests_that_fail_a_check_get_a_fault_saying_why(self):
        cases = [
            ("unquoted SOAPAction", LAST_NUMBER, LAST_NUMBER_ACTION.strip('"'), {}, "expected (quoted)"),
            ("missing SOAPAction", LAST_NUMBER, None, {}, "received None"),
            ("other operation", LAST_NUMBER, f'"{NS}consultarProvincias"', {}, "SOAPAction"),
            ("schema", LAST_NUMBER.replace(b"<puntoVenta>3", b"<puntoVenta>x"), LAST_NUMBER_ACTION, {},
             "'x' is not a valid value"),
            ("missing element", LAST_NUMBER.replace(b"<sign>S</sign>", b""), LAST_NUMBER_ACTION, {},
             "does not match the schema"),
            ("namespace", LAST_NUMBER.replace(NS.encode(), b"urn:x"), LAST_NUMBER_ACTION, {}, "not in namespace"),
            ("unknown element", envelope(f'<NadaReq xmlns="{NS}"/>'), LAST_NUMBER_ACTION, {}, "no operation"),
            ("not XML", b"<a><b></a>", LAST_NUMBER_ACTION, {}, "not well-formed"),
            ("content type", LAST_NUMBER, LAST_NUMBER_ACTION, {"content_type": "application/soap+xml"},
             "is not text/xml"),
        ]
        for name, body, action, extra, fragment in cases:
            with self.subTest(name):
                status, _, ctype, _, reply = server.post(body, action, **extra)
                self.assertEqual(status, 500)
                self.assertEqual(ctype, "text/xml;charset=utf-8")
                fault = ET.fromstring(reply).find(f"{{{SOAP}}}Body/{{{SOAP}}}Fault")
                self.assertEqual(fault.findtext("faultcode"), "S:Client")
                self.assertIn(fragment, fault.findtext("faultstring"))

    def test_fixture_cases_are_scripted_and_checked(self):
        server.post_control("/script", {"kind": "fixture", "case": "grande"})
        self.assertIn(b"<nroComprobante>4294967321</nroComprobante>", server.post(LAST_NUMBER)[4])
        for case in ("nada", "../dummy/default"):
            server.post_control("/script", {"kind": "fixture", "case": case})
            status, _, _, _, body = server.post(LAST_NUMBER)
            self.assertEqual(status, 500)
            self.assertIn(b"no fixture", body)


class Scripting(unittest.TestCase):
    def setUp(self):
        server.post_control("/reset", {})

    def test_reply_kinds(self):
        cases = [
            ({"status": 404, "reason": "Not Found", "contentType": "text/html", "body": "<html/>"},
             (404, "Not Found", "text/html", None, b"<html/>")),
            ({"kind": "fault", "faultstring": "boom"}, (500, "Internal Server Error", "text/xml;charset=utf-8", "chunked")),
            ({"kind": "redirect", "location": "https://x/"}, (302, "Found", None, None, b"")),
            ({"kind": "gateway"}, (200, "OK", None, None, b"BL6212898970680 2026-10-02 15:08:26 500")),
            ({"kind": "empty"}, (200, "OK", "text/xml;charset=utf-8", None, b"")),
            ({"kind": "malformed"}, (200, "OK", "text/xml;charset=utf-8", "chunked")),
            ({"bodyBase64": base64.b64encode(b"\x00\xff").decode()}, (200, "OK", None, None, b"\x00\xff")),
        ]
        for action, expected in cases:
            with self.subTest(action):
                server.post_control("/script", action)
                self.assertEqual(server.post(b"anything")[:len(expected)], expected)
        # "malformed" is a whole document, wrong in its tags rather than cut.
        server.post_control("/script", {"kind": "malformed"})
        body = server.post(b"anything")[4]
        self.assertTrue(body.endswith(b"</S:Envelope>"), body)
        with self.assertRaisesRegex(ET.ParseError, "mismatched tag"):
            ET.fromstring(body)

    def test_large_replies_have_the_size_asked_for_and_abort_answers_nothing(self):
        for chunked in (False, True):
            with self.subTest(chunked=chunked):
                server.post_control("/script", {"kind": "large", "size": 300001, "chunked": chunked})
                status, _, content_type, encoding, body = server.post(b"")
                self.assertEqual((status, content_type, encoding), (200, "text/xml;charset=utf-8", "chunked" if chunked else None))
                self.assertEqual(len(body), 300001)
                self.assertEqual(ET.fromstring(body).tag, "{%s}Envelope" % SOAP)
        server.post_control("/script", {"kind": "abort"})
        with self.assertRaises(ConnectionError):
            server.post(b"")
        self.assertEqual([r["script"] for r in server.get("/requests")], ["large", "large", "abort"])

    def test_times_path_and_host_select_which_requests_an_action_serves(self):
        server.post_control("/script", [
            {"path": "/ws/services/LoginCms", "status": 401},
            {"host": "serviciosjava.afip.gob.ar", "status": 402},
            {"status": 418, "times": 2},
        ])
        self.assertEqual(server.post(b"", host="serviciosjava.afip.gob.ar")[0], 402)
        # Once used up, the handler's own checks answer again (an empty body: fault).
        self.assertEqual([server.post(b"")[0] for _ in range(3)], [418, 418, 500])
        self.assertEqual(server.post(b"", path="/ws/services/LoginCms")[0], 401)
        server.post_control("/script", {"status": 503, "times": 0})
        self.assertEqual({server.post(b"")[0] for _ in range(3)}, {503})
        server.post_control("/reset", {})
        self.assertEqual(server.post(LAST_NUMBER)[0], 200)

    def test_each_reply_comes_whole_in_one_write(self):
        # One TLS read returns one record: a reply written in pieces would
        # come back short here.
        server.post_control("/script", {"kind": "reply", "status": 200, "contentType": "text/xml", "body": "<a/>"})
        for ending in (b"\r\n\r\n<a/>", b"\r\n0\r\n\r\n"):
            with tls_connection() as tls:
                tls.sendall(raw_request())
                reply = tls.recv(1 << 20)
            self.assertTrue(reply.startswith(b"HTTP/1.1 200 OK\r\n"), reply[:80])
            self.assertTrue(reply.endswith(ending), reply[-80:])

    def test_connections_stay_open_until_the_client_asks_to_close(self):
        with tls_connection() as tls:
            for extra, said in ((b"", None), (b"Connection: close\r\n", "close")):
                tls.sendall(raw_request(extra))
                reply = http.client.HTTPResponse(tls)
                reply.begin()
                reply.read()
                self.assertEqual((reply.status, reply.getheader("Connection")), (200, said))
            self.assertEqual(tls.recv(1), b"")
        server.post(LAST_NUMBER)
        first, second, third = (r["connection"] for r in server.get("/requests"))
        self.assertEqual(first, second)
        self.assertNotEqual(second, third)

    def test_lost_answers_close_reset_or_cut_the_connection(self):
        for action in ({"kind": "close"}, {"kind": "close", "handled": True}):
            with self.subTest(action):
                server.post_control("/script", action)
                with tls_connection() as tls:
                    tls.sendall(raw_request())
                    self.assertEqual(tls.recv(1), b"")  # closed in order, no byte
        server.post_control("/script", {"kind": "abort", "handled": True})
        with self.assertRaises(ConnectionResetError):
            server.post(LAST_NUMBER)
        server.post_control("/script", {"kind": "cut", "bytes": 100})
        with self.assertRaises(http.client.IncompleteRead) as cut:
            server.post(LAST_NUMBER)
        self.assertEqual(len(cut.exception.partial), 100)
        with open(os.path.join(FIXTURES, "consultarUltimoNroComprobantePorPtoVta", "default.xml"), "rb") as f:
            self.assertEqual(cut.exception.expected, len(f.read()) - 100)
        self.assertEqual([r["script"] for r in server.get("/requests")], ["close", "close", "abort", "cut"])

    def test_a_chunked_cut_ends_inside_its_chunks_without_the_last_one(self):
        server.post_control("/script", {"kind": "cut", "chunked": True, "bytes": 100})
        with tls_connection() as tls:
            tls.sendall(raw_request())
            reply = read_until_closed(tls)  # closed in order after the cut
        head, _, stream = reply.partition(b"\r\n\r\n")
        self.assertIn(b"\r\nTransfer-Encoding: chunked", head)
        self.assertNotIn(b"Content-Length", head)
        with open(os.path.join(FIXTURES, "consultarUltimoNroComprobantePorPtoVta", "default.xml"), "rb") as f:
            fixture = f.read()
        self.assertEqual(stream, b"%x\r\n%s" % (len(fixture), fixture[:100]))
        self.assertEqual([r["script"] for r in server.get("/requests")], ["cut"])

    def test_chunk_frames_carry_the_body_as_far_as_the_cut(self):
        body = bytes(range(256)) * 80  # two whole chunks and half of one
        self.assertEqual(unframe(standin_server.frame_chunks(body)), (body, True))
        for upto in (0, 1, 100, 8191, 8192, 8193, 16384, len(body) - 1, len(body)):
            with self.subTest(upto=upto):
                stream = standin_server.frame_chunks(body, upto)
                self.assertEqual(unframe(stream), (body[:upto], False))

    def test_delay_holds_the_reply_back(self):
        server.post_control("/script", {"kind": "pass", "delay": 1})
        start = time.time()
        self.assertEqual(server.post(LAST_NUMBER)[0], 200)
        self.assertGreaterEqual(time.time() - start, 1)

    def test_requests_are_recorded_exactly(self):
        body = "<x>ñ</x>\r\n".encode() * 5000
        server.post_control("/script", {"status": 200})
        server.post(body, headers={"X-Extra": "1"})
        [seen] = server.get("/requests")
        self.assertEqual(base64.b64decode(seen["body"]), body)
        self.assertEqual((seen["method"], seen["path"], seen["host"], seen["port"], seen["script"]),
                         ("POST", "/wslsp/LspService", "fwshomo.afip.gov.ar", server.port, "reply"))
        self.assertIn(["SOAPAction", LAST_NUMBER_ACTION], seen["headers"])
        self.assertIn(["X-Extra", "1"], seen["headers"])

    def test_chunked_request_bodies_are_read(self):
        conn = http.client.HTTPSConnection("fwshomo.afip.gov.ar", server.port,
                                           context=ssl.create_default_context(cafile=os.path.join(server.pki, "server-ca.crt")))
        conn.sock = conn._context.wrap_socket(socket.create_connection(("127.0.0.1", server.port)),
                                              server_hostname="fwshomo.afip.gov.ar")
        conn.request("POST", "/wslsp/LspService", iter([LAST_NUMBER[:100], LAST_NUMBER[100:]]),
                     {"Content-Type": "text/xml; charset=utf-8", "SOAPAction": LAST_NUMBER_ACTION}, encode_chunked=True)
        self.assertEqual(conn.getresponse().status, 200)
        conn.close()

    def test_unknown_paths_are_404_and_bad_scripts_are_refused(self):
        self.assertEqual(server.post(b"", path="/otro")[:2], (404, "Not Found"))
        with self.assertRaises(urllib.error.HTTPError) as e:
            server.post_control("/script", [1])
        self.assertEqual(e.exception.code, 400)


class Certificates(unittest.TestCase):
    def test_second_port_serves_the_untrusted_certificate(self):
        with self.assertRaises(ssl.SSLCertVerificationError):
            server.post(LAST_NUMBER, port=server.untrusted)
        self.assertEqual(server.post(LAST_NUMBER, port=server.untrusted, ca="untrusted-ca.crt")[0], 200)

    def test_server_certificate_names_every_agency_host(self):
        for host in ("fwshomo.afip.gov.ar", "serviciosjava.afip.gob.ar", "wsaahomo.afip.gov.ar", "wsaa.afip.gov.ar"):
            with self.subTest(host):
                server.post_control("/script", {"status": 200})
                self.assertEqual(server.post(b"", host=host)[0], 200)


if __name__ == "__main__":
    unittest.main()
