"""What the stand-in server hands to the service handlers, and what they return.

A handler module (wslsp.py, wsaa.py) defines `handle(request, state)` and returns a
`Response`. README.md in this folder describes the interface.
"""

import os
import threading
from dataclasses import dataclass, field
from xml.sax.saxutils import escape

SOAP11_NS = "http://schemas.xmlsoap.org/soap/envelope/"
HERE = os.path.dirname(os.path.abspath(__file__))


@dataclass
class Request:
    method: str
    path: str              # without the query
    query: str
    host: str              # Host header without the port, lower case
    port: int              # the port the server received it on
    headers: list          # [(name, value)] in the order received, names as sent
    body: bytes
    script: dict = None    # the scripted action this request consumed, if any

    def header(self, name, default=None):
        """First value of a header, name compared without regard to case."""
        lname = name.lower()
        for k, v in self.headers:
            if k.lower() == lname:
                return v
        return default


@dataclass
class Response:
    status: int
    body: bytes = b""
    headers: list = field(default_factory=list)  # [(name, value)]
    reason: str = None      # status text; None: the standard one
    chunked: bool = False   # Transfer-Encoding: chunked instead of Content-Length
    delay: float = 0        # seconds to wait before answering


class State:
    """Shared by every request: the scripted actions, the recorded requests and a
    `data` dict for the handlers' own state. Handlers take `lock` around `data`."""

    def __init__(self, run_dir, data_dir, reference_dir):
        self.lock = threading.RLock()
        self.run_dir = run_dir
        self.data_dir = data_dir            # tests/data/servers
        self.reference_dir = reference_dir  # the agency's WSDL and schemas
        self.pki = {k: v for k, v in os.environ.items() if k.startswith("CORVEL_")}
        self.data = {}
        self.scripts = []
        self.requests = []
        self.connections = 0  # connections accepted, never reset

    def new_connection(self):
        """The number of a connection just accepted: 1, 2, ..."""
        with self.lock:
            self.connections += 1
            return self.connections

    def reset(self):
        with self.lock:
            self.data.clear()
            self.scripts.clear()
            self.requests.clear()

    def add_script(self, action):
        with self.lock:
            self.scripts.append(dict(action))

    def take_script(self, request):
        """The first scripted action that matches the request, used up once."""
        with self.lock:
            for i, action in enumerate(self.scripts):
                if action.get("path", request.path) != request.path:
                    continue
                if action.get("host", request.host) != request.host:
                    continue
                times = int(action.get("times", 1))
                if times > 1:
                    action["times"] = times - 1
                elif times == 1:
                    del self.scripts[i]
                return action
            return None


def xml_reply(body, status=200, reason=None, chunked=True):
    """A reply in the real services' shape: text/xml;charset=utf-8, chunked."""
    if isinstance(body, str):
        body = body.encode("utf-8")
    return Response(status, body, [("Content-Type", "text/xml;charset=utf-8")], reason, chunked)


def soap_fault(faultcode, faultstring, detail=None, prefix="S", status=500):
    """HTTP 500 with a SOAP 1.1 Fault; `detail` is inserted as XML."""
    detail_xml = f"<detail>{detail}</detail>" if detail else ""
    body = (
        "<?xml version='1.0' encoding='UTF-8'?>"
        f'<{prefix}:Envelope xmlns:{prefix}="{SOAP11_NS}"><{prefix}:Body><{prefix}:Fault>'
        f"<faultcode>{escape(faultcode)}</faultcode>"
        f"<faultstring>{escape(faultstring)}</faultstring>{detail_xml}"
        f"</{prefix}:Fault></{prefix}:Body></{prefix}:Envelope>"
    )
    return xml_reply(body, status, "Internal Server Error" if status == 500 else None)
