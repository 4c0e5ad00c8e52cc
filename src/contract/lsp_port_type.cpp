/*
 * Prepares a SOAP client for the LSP service and binds the port to it, filling in a homologation
 * address or a new client when the caller supplies none.
 */
#include "contract/contract_error.h"
#include "contract/lsp_service.h"

namespace corvel::contract {

namespace {

// The homologation endpoint, with the port its service description names.
constexpr std::string_view kDefaultUrl = "https://fwshomo.afip.gov.ar:443/wslsp/LspService";
constexpr std::string_view kDefaultWsdl = "https://fwshomo.afip.gov.ar/wslsp/LspService?wsdl";

}  // namespace

void throwRangeError(int32_t index) {
  throw RangeError(format("Index %s out of range", {std::to_string(index)}));
}

std::shared_ptr<LspPortType> GetLspPortType(bool useWSDL, std::string addr,
                                            std::shared_ptr<soap::SoapClient> httpRio) {
  if (addr.empty()) addr = useWSDL ? kDefaultWsdl : kDefaultUrl;
  if (!httpRio) httpRio = std::make_shared<soap::SoapClient>();
  // Binding takes the registered invoke options; the caller's other options stay.
  soap::ConvertOptions options = httpRio->options() & ~(soap::soDocument | soap::soLiteralParams);
  // Both style bits were cleared above, so only the registered options decide them; a style the
  // caller had set does not survive.
  for (soap::InvokeOption option : kLspPortTypeInfo.invokeOptions)
    options = options | (option == soap::InvokeOption::ioDocument ? soap::soDocument : soap::soLiteralParams);
  httpRio->setOptions(options);
  // With a WSDL, the address is that of the description, so the service and port names are needed
  // to pick the endpoint.
  if (useWSDL) httpRio->setWsdl(std::move(addr), "LspService", "LspEndPoint");
  else httpRio->setUrl(std::move(addr));
  // Ownership moves last, since the steps above still use httpRio.
  return bindLspPortType(std::move(httpRio));
}

}  // namespace corvel::contract
