"""Stand-in for WSLSP (LspService): checks what the library sends and answers from
fixture files. The operations, their body elements and SOAPActions come from the
agency's WSDL, so the stand-in accepts exactly what the real service does."""

import os
import re
import subprocess
import tempfile
import threading
import xml.etree.ElementTree as ET

from standin import SOAP11_NS, soap_fault, xml_reply

WSLSP_NS = "http://serviciosjava.afip.gob.ar/wslsp/"
WSDL_NS = "http://schemas.xmlsoap.org/wsdl/"
WSDL_SOAP_NS = "http://schemas.xmlsoap.org/wsdl/soap/"

FIXTURE_NAME = re.compile(r"[A-Za-z0-9_-]+")
_operations = None
_operations_lock = threading.Lock()


def operations(reference_dir):
    """{body element name: (operation, SOAPAction)}; "" is dummy's empty body."""
    global _operations
    with _operations_lock:
        if _operations is None:
            root = ET.parse(os.path.join(reference_dir, "wslsp-LspService-homologacion.wsdl")).getroot()
            q = lambda ns, name: f"{{{ns}}}{name}"  # noqa: E731
            elements = {}
            for message in root.iter(q(WSDL_NS, "message")):
                part = message.find(q(WSDL_NS, "part"))
                elements[message.get("name")] = part.get("element").split(":")[-1] if part is not None else ""
            actions = {op.get("name"): op.find(q(WSDL_SOAP_NS, "operation")).get("soapAction")
                       for binding in root.iter(q(WSDL_NS, "binding"))
                       for op in binding.findall(q(WSDL_NS, "operation"))}
            _operations = {}
            for port_type in root.iter(q(WSDL_NS, "portType")):
                for op in port_type.findall(q(WSDL_NS, "operation")):
                    name = op.get("name")
                    message = op.find(q(WSDL_NS, "input")).get("message").split(":")[-1]
                    _operations[elements[message]] = (name, actions.get(name, WSLSP_NS + name))
    return _operations


def client_fault(text):
    return soap_fault("S:Client", "stand-in: " + text, status=500)


def validate(element, state):
    """xmllint's complaints about the body element against the schema, or ""."""
    schema = os.path.join(state.reference_dir, "wslsp-LspService.xsd")
    with tempfile.NamedTemporaryFile(suffix=".xml", dir=state.run_dir or None) as f:
        f.write(ET.tostring(element, encoding="utf-8"))
        f.flush()
        run = subprocess.run(["xmllint", "--noout", "--schema", schema, f.name],
                             capture_output=True, text=True)
        if run.returncode == 0:
            return ""
        lines = [line.replace(f.name, "body") for line in run.stderr.splitlines()
                 if not line.endswith("fails to validate")]
        return "\n".join(lines) or f"xmllint exit {run.returncode}"


def handle(request, state):
    content_type = request.header("Content-Type", "")
    if not content_type.lower().startswith("text/xml"):
        return client_fault(f'Content-Type "{content_type}" is not text/xml')
    try:
        envelope = ET.fromstring(request.body)
    except ET.ParseError as e:
        return client_fault(f"request is not well-formed XML: {e}")
    if envelope.tag != f"{{{SOAP11_NS}}}Envelope":
        return client_fault(f"root element {envelope.tag} is not a SOAP 1.1 Envelope")
    body = envelope.find(f"{{{SOAP11_NS}}}Body")
    if body is None:
        return client_fault("the envelope has no Body")
    children = list(body)
    if len(children) > 1:
        return client_fault(f"the Body holds {len(children)} elements")
    element = children[0] if children else None
    name = ""
    if element is not None:
        ns, _, name = element.tag[1:].partition("}")
        if ns != WSLSP_NS:
            return client_fault(f"body element {element.tag} is not in namespace {WSLSP_NS}")
    known = operations(state.reference_dir)
    if name not in known:
        return client_fault(f"no operation takes body element {name or '(none)'}")
    operation, action = known[name]
    sent = request.header("SOAPAction")
    if sent != f'"{action}"':
        return client_fault(f'SOAPAction "{action}" expected (quoted), received {sent!r}')
    if element is not None:
        problems = validate(element, state)
        if problems:
            return client_fault("request does not match the schema:\n" + problems)

    script = request.script or {}
    case = script.get("case", "default") if script.get("kind") == "fixture" else "default"
    operation = script.get("operation", operation)
    file = os.path.join(state.data_dir, "wslsp", operation, case + ".xml")
    if not (FIXTURE_NAME.fullmatch(case) and FIXTURE_NAME.fullmatch(operation) and os.path.isfile(file)):
        return client_fault(f"no fixture {operation}/{case}.xml")
    with open(file, "rb") as f:
        return xml_reply(f.read())
