"""Stand-in for WSAA LoginCms: checks the signed login ticket request as the real
service does and answers with a login ticket or with the real service's faults.

The host name tells the environment: wsaahomo.afip.gov.ar trusts only the
homologation CA ("CN=Computadores Test"), wsaa.afip.gov.ar only the production
CA ("CN=Computadores"), so a certificate of the other environment gets
cms.cert.untrusted. While a ticket it issued for a signer and service is valid,
a new request gets coe.alreadyAuthenticated.

Handler-specific scripted actions (POST /script, see README.md):
  {"path": "/ws/services/LoginCms", "kind": "wsaaFault", "faultcode": "ns1:cms.bad",
   "faultstring": "..."}      -> that fault, in the real service's shape
  {"path": "/ws/services/LoginCms", "kind": "ticketResponse", "body": "<loginTicketResponse>..."}
                              -> that text as loginCmsReturn, after the usual checks
"""

import base64
import binascii
import datetime
import hashlib
import os
import secrets
import subprocess
import tempfile
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape

from standin import SOAP11_NS, xml_reply

LOGIN_NS = "https://wsaahomo.afip.gov.ar/ws/services/LoginCms"
# The WSDL puts the operation's elements here; the library sends them in LOGIN_NS.
WSDL_ELEMENT_NS = "http://wsaa.view.sua.dvadac.desein.afip.gov"
AXIS_NS = "http://xml.apache.org/axis/"
ARGENTINA = datetime.timezone(datetime.timedelta(hours=-3))
TICKET_HOURS = 12

ENVIRONMENTS = {
    "wsaahomo.afip.gov.ar": ("CORVEL_WSAA_HOMO_CA_CERT", "wsaahomo"),
    "wsaa.afip.gov.ar": ("CORVEL_WSAA_PROD_CA_CERT", "wsaa"),
}


def fault(code, text, status=500):
    """A fault as Axis 1.4 sends it: soapenv envelope, ns1-prefixed faultcode."""
    body = (
        '<?xml version="1.0" encoding="UTF-8"?>'
        f'<soapenv:Envelope xmlns:soapenv="{SOAP11_NS}" xmlns:xsd="http://www.w3.org/2001/XMLSchema" '
        'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><soapenv:Body><soapenv:Fault>'
        f'<faultcode xmlns:ns1="{AXIS_NS}">{escape(code)}</faultcode>'
        f"<faultstring>{escape(text)}</faultstring>"
        f'<detail><ns2:exceptionName xmlns:ns2="{AXIS_NS}">gov.afip.desein.dvadac.sua.view.wsaa.LoginFault'
        f'</ns2:exceptionName><ns3:hostname xmlns:ns3="{AXIS_NS}">standin</ns3:hostname></detail>'
        "</soapenv:Fault></soapenv:Body></soapenv:Envelope>"
    )
    return xml_reply(body, status, "Internal Server Error" if status == 500 else None)


def success(ticket_xml):
    body = (
        '<?xml version="1.0" encoding="UTF-8"?>'
        f'<soapenv:Envelope xmlns:soapenv="{SOAP11_NS}" xmlns:xsd="http://www.w3.org/2001/XMLSchema" '
        'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><soapenv:Body>'
        f'<loginCmsResponse xmlns="{LOGIN_NS}"><loginCmsReturn>{escape(ticket_xml, {chr(34): "&quot;"})}'
        "</loginCmsReturn></loginCmsResponse></soapenv:Body></soapenv:Envelope>"
    )
    return xml_reply(body)


def ticket_time(moment):
    """2026-03-02T11:41:09.123-03:00, as the service writes its times."""
    local = moment.astimezone(ARGENTINA)
    return local.strftime("%Y-%m-%dT%H:%M:%S.") + f"{local.microsecond // 1000:03d}-03:00"


def parse_time(text):
    """An xsd:dateTime; without an offset it is taken as Argentina's clock."""
    moment = datetime.datetime.fromisoformat(text.strip().replace("Z", "+00:00"))
    return moment if moment.tzinfo else moment.replace(tzinfo=ARGENTINA)


def openssl(*args, data=None):
    return subprocess.run(["openssl", *args], input=data, capture_output=True)


def in0_of(body):
    """The text of loginCms/in0, or None when the envelope does not carry one."""
    envelope = ET.fromstring(body)
    if envelope.tag != f"{{{SOAP11_NS}}}Envelope":
        return None
    soap_body = envelope.find(f"{{{SOAP11_NS}}}Body")
    if soap_body is None or len(soap_body) != 1:
        return None
    operation = soap_body[0]
    for ns in (LOGIN_NS, WSDL_ELEMENT_NS):
        if operation.tag == f"{{{ns}}}loginCms":
            in0 = operation.find(f"{{{ns}}}in0")
            if in0 is None:
                in0 = operation.find("in0")
            return None if in0 is None else (in0.text or "")
    return None


def verify(cms, ca_cert, workdir):
    """(content, signer certificate PEM, fault) of a CMS: fault is None when it verifies."""
    path = os.path.join(workdir, "cms.der")
    with open(path, "wb") as f:
        f.write(cms)
    # The signature against the certificate the message carries, chain not yet checked.
    run = openssl("cms", "-verify", "-inform", "DER", "-in", path, "-binary", "-noverify",
                  "-signer", os.path.join(workdir, "signer.pem"), "-out", os.path.join(workdir, "content"))
    if run.returncode != 0:
        return None, None, ("ns1:cms.bad", "CMS no es valido")
    with open(os.path.join(workdir, "content"), "rb") as f:
        content = f.read()
    with open(os.path.join(workdir, "signer.pem"), "rb") as f:
        signer = f.read()
    run = openssl("cms", "-verify", "-inform", "DER", "-in", path, "-binary", "-CAfile", ca_cert,
                  "-purpose", "any", "-out", os.devnull)
    if run.returncode != 0:
        return content, signer, ("ns1:cms.cert.untrusted", "Certificado no emitido por AC de confianza")
    return content, signer, None


def schema_errors(content, state, workdir):
    path = os.path.join(workdir, "loginTicketRequest.xml")
    with open(path, "wb") as f:
        f.write(content)
    schema = os.path.join(state.reference_dir, "wsaa-loginTicketRequest.xsd")
    run = subprocess.run(["xmllint", "--noout", "--schema", schema, path], capture_output=True, text=True)
    return "" if run.returncode == 0 else run.stderr.strip()


def subject_of(signer_pem):
    run = openssl("x509", "-noout", "-subject", "-nameopt", "RFC2253", data=signer_pem)
    return run.stdout.decode().strip().removeprefix("subject=")


def handle(request, state):
    script = request.script or {}
    if script.get("kind") == "wsaaFault":
        return fault(script.get("faultcode", "ns1:cms.bad"), script.get("faultstring", "CMS no es valido"))

    environment = ENVIRONMENTS.get(request.host)
    if environment is None:
        return fault("ns1:wsn.unavailable", f"stand-in: host {request.host} is not a WSAA host")
    ca_variable, source_cn = environment
    if request.header("SOAPAction") != '""':
        return fault("soapenv:Client", f"stand-in: SOAPAction {request.header('SOAPAction')!r} is not \"\"")
    content_type = request.header("Content-Type", "")
    if not content_type.lower().startswith("text/xml"):
        return fault("soapenv:Client", f'stand-in: Content-Type "{content_type}" is not text/xml')
    try:
        in0 = in0_of(request.body)
    except ET.ParseError as e:
        return fault("soapenv:Server.userException", f"org.xml.sax.SAXParseException: {e}")
    if in0 is None:
        return fault("soapenv:Client", "stand-in: the body is not loginCms with in0")
    if any(c in in0 for c in "\r\n \t"):
        return fault("ns1:cms.bad", "CMS no es valido (stand-in: in0 is not on one line)")
    try:
        cms = base64.b64decode(in0, validate=True)
    except (binascii.Error, ValueError):
        return fault("ns1:cms.bad", "CMS no es valido")

    with tempfile.TemporaryDirectory(dir=state.run_dir or None) as workdir:
        content, signer, failure = verify(cms, state.pki[ca_variable], workdir)
        if failure:
            return fault(*failure)
        errors = schema_errors(content, state, workdir)
    if errors:
        return fault("ns1:xml.bad", "No se ha podido interpretar el XML contra el SCHEMA: " + errors)

    request_doc = ET.fromstring(content)
    header = request_doc.find("header")
    service = request_doc.findtext("service")
    now = datetime.datetime.now(datetime.timezone.utc)
    generation = parse_time(header.findtext("generationTime"))
    expiration = parse_time(header.findtext("expirationTime"))
    if generation > now:
        return fault("ns1:xml.generationTime.invalid", "generationTime posee formato o dato inválido")
    if expiration <= now or expiration > now + datetime.timedelta(hours=24):
        return fault("ns1:xml.expirationTime.invalid", "expirationTime posee formato o dato inválido")

    key = (request.host, hashlib.sha256(signer).hexdigest(), service)
    with state.lock:
        tickets = state.data.setdefault("wsaa_tickets", {})
        if tickets.get(key, now) > now:
            return fault("ns1:coe.alreadyAuthenticated",
                         "El CEE ya posee un TA valido para el acceso al WSN solicitado")
        issued_until = now + datetime.timedelta(hours=TICKET_HOURS)
        tickets[key] = issued_until
        state.data.setdefault("wsaa_issued", []).append({"host": request.host, "service": service})

    if script.get("kind") == "ticketResponse":
        return success(script.get("body", ""))
    token_xml = (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?><sso version="2.0"><id '
                 f'src="CN={source_cn}, O=AFIP, C=AR" unique_id="{secrets.randbelow(2**31)}" '
                 f'gen_time="{int(now.timestamp())}" exp_time="{int(issued_until.timestamp())}"/>'
                 f'<operation type="login"><login service="{escape(service)}"/></operation></sso>')
    ticket = (
        '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<loginTicketResponse version="1.0">\n'
        "    <header>\n"
        f"        <source>CN={source_cn}, O=AFIP, C=AR, SERIALNUMBER=CUIT 33693450239</source>\n"
        f"        <destination>{escape(subject_of(signer))}</destination>\n"
        f"        <uniqueId>{secrets.randbelow(2**32)}</uniqueId>\n"
        f"        <generationTime>{ticket_time(now)}</generationTime>\n"
        f"        <expirationTime>{ticket_time(issued_until)}</expirationTime>\n"
        "    </header>\n"
        "    <credentials>\n"
        f"        <token>{base64.b64encode(token_xml.encode()).decode()}</token>\n"
        f"        <sign>{base64.b64encode(secrets.token_bytes(128)).decode()}</sign>\n"
        "    </credentials>\n"
        "</loginTicketResponse>\n"
    )
    return success(ticket)
