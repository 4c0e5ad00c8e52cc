// Document/literal calls over the member descriptors: the argument object is
// the body element, the reply's one body element is read into the result.
#pragma once

#include <memory>
#include <string_view>

#include "soap/registration.h"
#include "soap/soap_client.h"

namespace corvel::soap {

// Calls `operation` of `port`: writes `request` (nullptr for an operation
// without argument) and reads the reply into `response`, an object of the
// operation's response class.
void invokeLiteral(SoapClient& client, const InterfaceInfo& port, const OperationInfo& operation,
                   const void* request, void* response);

// Writes `request` (an object of the operation's request class; nothing when
// the operation takes none) as the body element, in the port's namespace.
void writeLiteralBody(xml::Writer& writer, const InterfaceInfo& port, const OperationInfo& operation,
                      const void* request, ConvertOptions options);

// Typed form. `Resp` and `Req` are the operation's element classes; their
// `Message` base is the class the descriptors describe.
template <class Resp, class Req>
std::unique_ptr<Resp> invoke(SoapClient& client, const InterfaceInfo& port, const OperationInfo& operation,
                             const Req& request) {
  auto response = std::make_unique<Resp>();
  invokeLiteral(client, port, operation, static_cast<const typename Req::Message*>(&request),
                static_cast<typename Resp::Message*>(response.get()));
  return response;
}
template <class Resp>
std::unique_ptr<Resp> invoke(SoapClient& client, const InterfaceInfo& port, const OperationInfo& operation) {
  auto response = std::make_unique<Resp>();
  invokeLiteral(client, port, operation, nullptr, static_cast<typename Resp::Message*>(response.get()));
  return response;
}

}  // namespace corvel::soap
