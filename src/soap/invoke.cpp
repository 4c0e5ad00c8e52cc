#include "soap/invoke.h"

#include "soap/serializer.h"

namespace corvel::soap {

void invokeLiteral(SoapClient& client, const InterfaceInfo& port, const OperationInfo& operation,
                   const void* request, void* response) {
  if (operation.request) checkRegistered(port, *operation.request);
  checkRegistered(port, *operation.response);
  const WriteOptions options{(client.options() & soDontSendEmptyNodes) != 0, true};
  SoapReply reply = client.execute(operation.name, soapActionFor(port, operation.name), [&](xml::Writer& w) {
    if (!operation.request) return;
    // The argument is the body element, in the target namespace as default
    // namespace; its members undo it with xmlns="".
    w.start(operation.request->name);
    w.attribute("xmlns", port.targetNamespace);
    writeMembers(w, *operation.request, request, options);
    w.end();
  });
  readMembers(singleBodyElement(reply), *operation.response, response);
}

}  // namespace corvel::soap
