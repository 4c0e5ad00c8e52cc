// The SOAP client (the THTTPRIO role): one endpoint URL, converter options,
// transport settings and before/after-execute hooks; it sends SOAP 1.1
// document-style requests over a Transport and checks the replies.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "soap/errors.h"
#include "soap/transport.h"
#include "xml/xml.h"

namespace corvel::soap {

inline constexpr std::string_view kSoapEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr std::string_view kSoap12EnvelopeNs = "http://www.w3.org/2003/05/soap-envelope";
inline constexpr std::string_view kXsdNs = "http://www.w3.org/2001/XMLSchema";
inline constexpr std::string_view kXsiNs = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr std::string_view kContentType = "text/xml; charset=utf-8";

// Converter options (a set; combine with |).
enum ConvertOptions : uint32_t {
  soNone = 0,
  soDocument = 1u << 0,            // document style (set by the port type's binding)
  soLiteralParams = 1u << 1,       // the argument is the body element (set by the binding)
  soUTF8InHeader = 1u << 2,        // Content-Type names the charset (always sent so)
  soDontSendEmptyNodes = 1u << 3,  // empty texts and missing objects are left out
};
constexpr ConvertOptions operator|(ConvertOptions a, ConvertOptions b) {
  return static_cast<ConvertOptions>(uint32_t(a) | uint32_t(b));
}
constexpr ConvertOptions operator&(ConvertOptions a, ConvertOptions b) {
  return static_cast<ConvertOptions>(uint32_t(a) & uint32_t(b));
}
constexpr ConvertOptions operator~(ConvertOptions a) { return static_cast<ConvertOptions>(~uint32_t(a)); }

// A checked reply: not a Fault, an envelope with exactly one Body.
struct SoapReply {
  xml::Document document;
  const xml::Element* body = nullptr;  // the envelope's Body element
};

class SoapClient {
 public:
  // Hooks see the exact bytes: the request before it is sent, and every HTTP
  // reply (faults and error pages included) before the call returns it or
  // raises what the checks found in it; the after hook is not called when no
  // whole reply arrives (none at all, or a body of undeclared length whose
  // document stops before its end). `methodName` is the operation's name.
  using BeforeExecute = std::function<void(std::string_view methodName, std::string_view request)>;
  using AfterExecute = std::function<void(std::string_view methodName, std::string_view reply)>;
  // Writes the content of SOAP-ENV:Body.
  using BodyWriter = std::function<void(xml::Writer& writer)>;

  explicit SoapClient(std::shared_ptr<Transport> transport = nullptr);

  // The endpoint every call posts to.
  const std::string& url() const noexcept { return url_; }
  void setUrl(std::string url) { url_ = std::move(url); }

  // Service description location, service and port, as a WSDL-based binding sets them.
  const std::string& wsdlLocation() const noexcept { return wsdlLocation_; }
  const std::string& service() const noexcept { return service_; }
  const std::string& port() const noexcept { return port_; }
  void setWsdl(std::string location, std::string service, std::string port);

  // Converter options.
  ConvertOptions options() const noexcept { return options_; }
  void setOptions(ConvertOptions options) noexcept { options_ = options; }

  // Timeouts, proxy and user agent handed to the transport on every call.
  TransportOptions& transportOptions() noexcept { return transportOptions_; }
  const TransportOptions& transportOptions() const noexcept { return transportOptions_; }

  // The transport the calls go through.
  void setTransport(std::shared_ptr<Transport> transport) { transport_ = std::move(transport); }
  const std::shared_ptr<Transport>& transport() const noexcept { return transport_; }

  // Installs (or, with an empty function, removes) the hooks.
  void setOnBeforeExecute(BeforeExecute hook) { before_ = std::move(hook); }
  void setOnAfterExecute(AfterExecute hook) { after_ = std::move(hook); }

  // One call: writes the envelope around what `writeBody` writes, posts it to
  // url() with `soapAction` (unquoted; "" sends an empty quoted value), checks
  // status, content type, envelope and Fault, and returns the reply. Throws
  // SoapHttpError (status 0 when no whole reply arrived), SoapDomConvertError,
  // RemotableError or xml::ParseError.
  SoapReply execute(std::string_view methodName, std::string_view soapAction, const BodyWriter& writeBody);

 private:
  std::shared_ptr<Transport> transport_;
  std::string url_;
  std::string wsdlLocation_, service_, port_;
  ConvertOptions options_ = soNone;
  TransportOptions transportOptions_;
  BeforeExecute before_;
  AfterExecute after_;
  std::string requestBuffer_;  // the last request's memory, kept for the next
};

// Writes the request document into `out`, replacing what it held but keeping
// its capacity: XML declaration, SOAP-ENV:Envelope declaring the SOAP-ENV, xsd
// and xsi prefixes, and a Body holding what `writeBody` writes.
void writeEnvelope(std::string& out, const SoapClient::BodyWriter& writeBody);

// Throws SoapHttpError for a status of 300 or more (but 500) or a text/plain
// or text/html content type; `url` goes into the message.
void checkHttpReply(const HttpResponse& response, std::string_view url);

// Parses reply bytes and checks the envelope (one Body, at most one Header);
// a Fault raises RemotableError.
SoapReply parseReply(std::string_view bytes);

// The one element of a reply's Body; SoapDomConvertError "Invalid SOAP
// response" when the Body holds none or more than one.
const xml::Element& singleBodyElement(const SoapReply& reply);

}  // namespace corvel::soap
