#!/usr/bin/env python3
"""Checks the WSAA stand-in handler natively, calling it directly with requests
signed by openssl: the ticket it issues, and each refusal the real service makes.
Makes its own PKI; needs no root and no network."""

import base64
import datetime
import os
import re
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
REFERENCE = os.environ.get("CORVEL_REFERENCE_DIR", os.path.join(ROOT, "reference"))
sys.path.insert(0, HERE)
import standin  # noqa: E402
import wsaa  # noqa: E402

HOMO, PROD = "wsaahomo.afip.gov.ar", "wsaa.afip.gov.ar"
SOAP = "http://schemas.xmlsoap.org/soap/envelope/"


def ticket_request(generation, expiration, service="wslsp"):
    fmt = lambda t: t.astimezone(wsaa.ARGENTINA).strftime("%Y-%m-%dT%H:%M:%S-03:00")  # noqa: E731
    return (f'<?xml version="1.0"?>\r\n<loginTicketRequest version="1.0"><header><uniqueId>7</uniqueId>'
            f"<generationTime>{fmt(generation)}</generationTime><expirationTime>{fmt(expiration)}"
            f"</expirationTime></header><service>{service}</service></loginTicketRequest>\r\n").encode()


class WsaaHandler(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.pki = os.path.join(cls.tmp.name, "pki")
        subprocess.run(["bash", os.path.join(ROOT, "tests", "harness", "pki.sh"), cls.pki], check=True)

    @classmethod
    def tearDownClass(cls):
        cls.tmp.cleanup()

    def setUp(self):
        self.state = standin.State(self.tmp.name, None, REFERENCE)
        self.state.pki = {
            "CORVEL_WSAA_HOMO_CA_CERT": os.path.join(self.pki, "wsaa-homo-ca.crt"),
            "CORVEL_WSAA_PROD_CA_CERT": os.path.join(self.pki, "wsaa-prod-ca.crt"),
        }

    def sign(self, content, env="homo"):
        cert = os.path.join(self.pki, f"taxpayer-{env}.crt")
        key = os.path.join(self.pki, f"taxpayer-{env}.pkcs8.key")
        run = subprocess.run(["openssl", "cms", "-sign", "-noattr", "-nodetach", "-binary", "-md", "sha256",
                              "-signer", cert, "-inkey", key, "-outform", "DER"],
                             input=content, capture_output=True, check=True)
        return base64.b64encode(run.stdout).decode()

    def call(self, in0, host=HOMO, action='""', script=None, ns=wsaa.LOGIN_NS):
        body = (f'<?xml version="1.0" encoding="UTF-8"?><SOAP-ENV:Envelope xmlns:SOAP-ENV="{SOAP}">'
                f'<SOAP-ENV:Body><loginCms xmlns="{ns}"><in0>{in0}</in0></loginCms></SOAP-ENV:Body>'
                "</SOAP-ENV:Envelope>").encode()
        headers = [("Content-Type", "text/xml; charset=utf-8"), ("SOAPAction", action)]
        request = standin.Request("POST", "/ws/services/LoginCms", "", host, 443, headers, body, script)
        return wsaa.handle(request, self.state)

    def fault_of(self, reply):
        self.assertEqual(reply.status, 500, reply.body)
        root = ET.fromstring(reply.body)
        self.assertTrue(reply.body.startswith(b'<?xml version="1.0" encoding="UTF-8"?><soapenv:Envelope'))
        return root.findtext(f".//{{{SOAP}}}Fault/faultcode"), root.findtext(f".//{{{SOAP}}}Fault/faultstring")

    def now(self):
        return datetime.datetime.now(datetime.timezone.utc)

    def valid_request(self):
        return ticket_request(self.now() - datetime.timedelta(minutes=144), self.now() + datetime.timedelta(hours=12))

    def test_issues_a_ticket_then_refuses_another_while_it_lasts(self):
        for ns in (wsaa.LOGIN_NS, wsaa.WSDL_ELEMENT_NS):
            self.setUp()
            reply = self.call(self.sign(self.valid_request()), ns=ns)
            self.assertEqual(reply.status, 200, reply.body)
            result = ET.fromstring(reply.body).find(f".//{{{wsaa.LOGIN_NS}}}loginCmsResponse/"
                                                    f"{{{wsaa.LOGIN_NS}}}loginCmsReturn")
            ticket = ET.fromstring(result.text.encode())
            self.assertTrue(ticket.findtext("credentials/token"))
            self.assertTrue(ticket.findtext("credentials/sign"))
            self.assertRegex(ticket.findtext("header/generationTime"), r"T\d\d:\d\d:\d\d\.\d{3}-03:00$")
            path = os.path.join(self.tmp.name, "ticket.xml")
            with open(path, "w") as f:
                f.write(result.text)
            subprocess.run(["xmllint", "--noout", "--schema", os.path.join(REFERENCE, "wsaa-loginTicketResponse.xsd"),
                            path], check=True, capture_output=True)

            self.assertEqual(self.fault_of(self.call(self.sign(self.valid_request())))[0],
                             "ns1:coe.alreadyAuthenticated")
        # Another service, or the other environment, is a ticket of its own.
        other = ticket_request(self.now() - datetime.timedelta(minutes=1), self.now() + datetime.timedelta(hours=1),
                               "wsfe")
        self.assertEqual(self.call(self.sign(other)).status, 200)
        self.assertEqual(self.call(self.sign(self.valid_request(), "prod"), host=PROD).status, 200)

    def test_refusals(self):
        now = self.now()
        cases = [
            ("certificate of the other environment", self.sign(self.valid_request(), "prod"), HOMO, '""',
             "ns1:cms.cert.untrusted"),
            ("homologation certificate in production", self.sign(self.valid_request()), PROD, '""',
             "ns1:cms.cert.untrusted"),
            ("generationTime in the future",
             self.sign(ticket_request(now + datetime.timedelta(minutes=5), now + datetime.timedelta(hours=12))),
             HOMO, '""', "ns1:xml.generationTime.invalid"),
            ("expirationTime over 24 hours ahead",
             self.sign(ticket_request(now - datetime.timedelta(minutes=5), now + datetime.timedelta(hours=25))),
             HOMO, '""', "ns1:xml.expirationTime.invalid"),
            ("not a ticket request", self.sign(b"<other/>"), HOMO, '""', "ns1:xml.bad"),
            ("not Base64", "***", HOMO, '""', "ns1:cms.bad"),
            ("not a CMS", base64.b64encode(b"junk").decode(), HOMO, '""', "ns1:cms.bad"),
            ("SOAPAction missing its quotes", self.sign(self.valid_request()), HOMO, "", "soapenv:Client"),
        ]
        for name, in0, host, action, code in cases:
            with self.subTest(name):
                self.assertEqual(self.fault_of(self.call(in0, host, action))[0], code)
        self.assertEqual(self.state.data.get("wsaa_issued"), None)

    def test_scripted_answers(self):
        code, text = self.fault_of(self.call("", script={"kind": "wsaaFault", "faultcode": "ns1:coe.notAuthorized",
                                                         "faultstring": "Computador no autorizado"}))
        self.assertEqual((code, text), ("ns1:coe.notAuthorized", "Computador no autorizado"))
        reply = self.call(self.sign(self.valid_request()),
                          script={"kind": "ticketResponse", "body": "<loginTicketResponse/>"})
        self.assertEqual(reply.status, 200)
        self.assertIn(b"<loginCmsReturn>&lt;loginTicketResponse/&gt;</loginCmsReturn>", reply.body)
        self.assertTrue(re.search(rb"text/xml", dict(reply.headers)["Content-Type"].encode()))


if __name__ == "__main__":
    unittest.main()
