#include "wsaa/login_cms.h"

#include <memory>

#include "base/error.h"
#include "soap/soap_client.h"
#include "base/text.h"

namespace corvel::wsaa {
namespace {


// The element carrying the result: the response element's only child, or
// else its first child named "Result" or "Return" in any letter case.
const xml::Element* resultElement(const xml::Element& response) {
  if (response.children.size() == 1) return response.children.front();
  for (const xml::Element* c : response.children) {
    if (equalsNoCase(c->localName, "Result") || equalsNoCase(c->localName, "Return")) return c;
  }
  return nullptr;
}

}  // namespace

std::string loginCms(const std::string& url, const std::string& in0, soap::Transport& transport,
                     const soap::TransportOptions& options) {
  // The client borrows the transport for this one call.
  soap::SoapClient client(std::shared_ptr<soap::Transport>(std::shared_ptr<void>(), &transport));
  client.setUrl(url.empty() ? std::string(kHomologationLoginUrl) : url);
  client.setOptions(soap::soDocument);
  client.transportOptions() = options;

  const soap::SoapReply reply = client.execute("loginCms", "", [&](xml::Writer& w) {
    w.start("loginCms");
    w.attribute("xmlns", kLoginCmsNamespace);
    w.start("in0");
    w.text(in0);
    w.end();
    w.end();
  });

  const xml::Element* response =
      reply.body->children.empty() ? nullptr : reply.body->children.front();
  const xml::Element* result = response ? resultElement(*response) : nullptr;
  if (!result) {
    throw soap::SoapDomConvertError(
        format("SOAP Response Packet: element matching function return not found, received \"%s\"",
               {response ? response->source : reply.body->source}));
  }
  return result->text;
}

}  // namespace corvel::wsaa
