#include "soap/soap_client.h"

#include <exception>
#include <string>

#include "base/text.h"
#include "soap/messages.h"

namespace corvel::soap {

namespace {


// True when the bytes hold no element at all: only a BOM, blanks, an XML
// declaration, processing instructions and comments. Bytes it cannot judge
// (another encoding, anything else) are left to the parser.
bool holdsNoElement(std::string_view s) {
  if (s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
  for (;;) {
    while (!s.empty() && (s[0] == ' ' || s[0] == '\t' || s[0] == '\r' || s[0] == '\n')) s.remove_prefix(1);
    if (s.empty()) return true;
    std::string_view close;
    if (s.substr(0, 2) == "<?") close = "?>";
    else if (s.substr(0, 4) == "<!--") close = "-->";
    else return false;
    size_t end = s.find(close, 2);
    // An unclosed comment or instruction is malformed rather than empty, so the parser gets to
    // report it.
    if (end == std::string_view::npos) return false;
    s.remove_prefix(end + close.size());
  }
}

// Returns the first match by local name and ignores the namespace, since SOAP 1.1 fault children
// are unqualified.
const xml::Element* childNoCase(const xml::Element& parent, std::string_view localName) {
  for (const xml::Element* c : parent.children)
    if (equalsNoCase(c->localName, localName)) return c;
  return nullptr;
}

// An absent faultstring falls back to the detail markup, then to the whole Fault; one that is
// present but empty is kept as an empty message. A SOAP 1.2 Fault has Code, Reason and Detail
// instead, so it gives an empty code and its Detail markup as the message. The texts are copied
// because the document is destroyed as the exception leaves parseReply.
[[noreturn]] void raiseFault(const xml::Element& fault) {
  const xml::Element* code = childNoCase(fault, "faultcode");
  const xml::Element* string = childNoCase(fault, "faultstring");
  const xml::Element* detail = childNoCase(fault, "detail");
  const xml::Element* actor = childNoCase(fault, "faultactor");
  std::string message = string ? string->text : detail ? std::string(detail->source) : std::string(fault.source);
  throw RemotableError(message, code ? code->text : "", actor ? actor->text : "",
                       detail ? std::string(detail->source) : "");
}

}  // namespace

void writeEnvelope(std::string& out, const SoapClient::BodyWriter& writeBody) {
  out.clear();
  xml::Writer w(out);
  w.declaration();
  w.start("SOAP-ENV:Envelope");
  w.attribute("xmlns:SOAP-ENV", kSoapEnvelopeNs);
  w.attribute("xmlns:xsd", kXsdNs);
  w.attribute("xmlns:xsi", kXsiNs);
  w.start("SOAP-ENV:Body");
  if (writeBody) writeBody(w);
  w.end();
  w.end();
}

SoapClient::SoapClient(std::shared_ptr<Transport> transport) : transport_(std::move(transport)) {}

// Only stores the three values; execute posts to url_ and does not consult them.
void SoapClient::setWsdl(std::string location, std::string service, std::string port) {
  wsdlLocation_ = std::move(location);
  service_ = std::move(service);
  port_ = std::move(port);
}

SoapReply SoapClient::execute(std::string_view methodName, std::string_view soapAction,
                              const BodyWriter& writeBody) {
  HttpRequest request;
  request.url = url_;
  request.soapAction = std::string(soapAction);
  request.contentType = std::string(kContentType);
  // The envelope is written into the buffer of the previous call and given
  // back to it when this one ends: a large request does not pay for fresh
  // memory again on every call.
  writeEnvelope(requestBuffer_, writeBody);
  request.body = std::move(requestBuffer_);
  struct GiveBack {
    std::string& from;
    std::string& to;
    ~GiveBack() { to = std::move(from); }
  } giveBack{request.body, requestBuffer_};
  if (before_) before_(methodName, request.body);

  // The SOAPAction is shown as the header carries it, quotes included.
  auto transportFailure = [&](std::string_view reason) {
    return SoapHttpError(format("%s - URL:%s - SOAPAction:\"%s\"", {reason, url_, soapAction}));
  };
  if (!transport_) throw transportFailure("No transport");
  HttpResponse response;
  try {
    response = transport_->post(request, transportOptions_);
  } catch (const TransportError& e) {
    throw transportFailure(e.what());
  }
  // Whatever arrived whole is this exchange's reply, an error page as much as
  // a fault, so the hook sees it before the checks refuse it. A body of
  // undeclared length whose document stops before its end was cut on the
  // way: no reply came, as when the connection drops.
  SoapReply reply;
  std::exception_ptr refusal;
  try {
    checkHttpReply(response, url_);
    reply = parseReply(response.body);
  } catch (const xml::ParseError& e) {
    if (e.endedEarly() && !response.lengthDeclared)
      throw transportFailure(
          format(messages::kCutBeforeItsEnd, {std::to_string(response.body.size())}));
    refusal = std::current_exception();
  } catch (...) {
    refusal = std::current_exception();
  }
  if (after_) after_(methodName, response.body);
  if (refusal) std::rethrow_exception(refusal);
  return reply;
}

void checkHttpReply(const HttpResponse& response, std::string_view url) {
  // SOAP 1.1 sends its faults with status 500, so that one goes on to be parsed: a 404 throws
  // here, while a 500 with an HTML page is stopped by the content type test.
  if (response.status >= 300 && response.status != 500)
    throw SoapHttpError(format("%s (%s) - '%s'", {response.statusText, std::to_string(response.status), url}),
                        response.status);
  if (equalsNoCase(response.contentType, "text/plain") || equalsNoCase(response.contentType, "text/html"))
    throw SoapHttpError(format("Received content of invalid Content-Type setting: %s - SOAP expects \"text/xml\"",
                               {response.contentType}),
                        response.status);
}

SoapReply parseReply(std::string_view bytes) {
  // Tested ahead of the parser so that an empty or blank reply raises SoapDomConvertError and not
  // xml::ParseError.
  if (holdsNoElement(bytes)) throw SoapDomConvertError("Invalid SOAP Response");
  SoapReply reply;
  reply.document = xml::parse(bytes);
  const xml::Element* root = reply.document.root();
  if (!root) throw SoapDomConvertError("Invalid SOAP Response");
  if (root->localName != "Envelope" || (root->nsUri != kSoapEnvelopeNs && root->nsUri != kSoap12EnvelopeNs))
    throw SoapDomConvertError(format("DocumentElement %s:%s expected, %s:%s found",
                                     {kSoapEnvelopeNs, "Envelope", root->nsUri, root->localName}));
  if (root->children.empty()) throw SoapDomConvertError("Invalid SOAP request");
  const xml::Element* header = nullptr;
  for (const xml::Element* c : root->children) {
    // Picks the variable that belongs to the child, so one test catches a second Body and a second
    // Header alike. The header is kept for that test only, and children with other names are
    // ignored.
    const xml::Element** slot = c->localName == "Body" ? &reply.body : c->localName == "Header" ? &header : nullptr;
    if (!slot) continue;
    if (*slot) throw SoapDomConvertError("Invalid SOAP response");
    *slot = c;
  }
  // An envelope without Body carries no result: refusing it keeps a failure
  // from passing for an empty success.
  if (!reply.body) throw SoapDomConvertError("Invalid SOAP response");
  // A Fault is recognised by local name and only as the first child of Body.
  if (!reply.body->children.empty() && reply.body->children.front()->localName == "Fault")
    raiseFault(*reply.body->children.front());
  return reply;
}

// The result refers into the reply's document, so the caller must keep the reply alive while
// reading, as invokeLiteral does with its local. An empty Body is refused here, not in parseReply.
const xml::Element& singleBodyElement(const SoapReply& reply) {
  if (!reply.body || reply.body->children.size() != 1) throw SoapDomConvertError("Invalid SOAP response");
  return *reply.body->children.front();
}

}  // namespace corvel::soap
