// Fuzz target of the SOAP reply reader: envelope checks, faults and reading a
// body into the contract's reply classes. Any input either fails with one of
// the engine's errors or yields trees that write and read back unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "contract/lsp_service.h"
#include "soap/errors.h"
#include "soap/serializer.h"
#include "soap/soap_client.h"

namespace {

namespace contract = corvel::contract;
namespace soap = corvel::soap;
namespace xml = corvel::xml;

#define CHECK(condition)                                                                 \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

std::string write(const soap::ClassInfo& cls, const void* object) {
  std::string out;
  xml::Writer w(out);
  w.start("r");
  w.attribute("xmlns:xsi", soap::kXsiNs);
  soap::writeMembers(w, cls, object, {true, false});
  w.end();
  return out;
}

// Reads `body` into a new T; what it holds, written out, reads back the same.
template <class T>
void readInto(const xml::Element& body) {
  using Message = typename T::Message;
  T first;
  try {
    soap::readMembers(body, T::soapClass, static_cast<Message*>(&first));
  } catch (const soap::ConversionError&) {
    return;
  }
  const std::string once = write(T::soapClass, static_cast<const Message*>(&first));
  const xml::Document doc = xml::parse(once);
  T second;
  soap::readMembers(*doc.root(), T::soapClass, static_cast<Message*>(&second));
  CHECK(write(T::soapClass, static_cast<const Message*>(&second)) == once);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  soap::SoapReply reply;
  try {
    reply = soap::parseReply(bytes);
  } catch (const soap::RemotableError& e) {
    CHECK(e.faultDetail().empty() || e.faultDetail().starts_with("<"));
    return 0;
  } catch (const soap::SoapDomConvertError&) {
    return 0;
  } catch (const xml::ParseError&) {
    return 0;
  }
  CHECK(reply.body && reply.body->localName == "Body");
  const xml::Element* element;
  try {
    element = &soap::singleBodyElement(reply);
  } catch (const soap::SoapDomConvertError&) {
    CHECK(reply.body->children.size() != 1);
    return 0;
  }
  readInto<contract::GenerarLiquidacionResp>(*element);
  readInto<contract::ConsultarUltimoNroComprobantePorPtoVtaResp>(*element);
  readInto<contract::ConsultarRazasResp>(*element);
  readInto<contract::DummyResp>(*element);
  return 0;
}
