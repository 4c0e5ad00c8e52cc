#include "soap/invoke.h"

#include "soap/serializer.h"

namespace corvel::soap {

void writeLiteralBody(xml::Writer& w, const InterfaceInfo& port, const OperationInfo& operation,
                      const void* request, ConvertOptions options) {
  if (!operation.request) return;
  // The argument is the body element, with the target namespace as default
  // namespace; its members undo it with xmlns="".
  w.start(operation.request->name);
  w.attribute("xmlns", port.targetNamespace);
  writeMembers(w, *operation.request, request, {(options & soDontSendEmptyNodes) != 0, true});
  w.end();
}

void invokeLiteral(SoapClient& client, const InterfaceInfo& port, const OperationInfo& operation,
                   const void* request, void* response) {
  if (operation.request) checkRegistered(port, *operation.request);
  checkRegistered(port, *operation.response);
  SoapReply reply = client.execute(operation.name, soapActionFor(port, operation.name), [&](xml::Writer& w) {
    writeLiteralBody(w, port, operation, request, client.options());
  });
  readMembers(singleBodyElement(reply), *operation.response, response);
}

}  // namespace corvel::soap
