// LspPortType bound to a fake transport, with helpers for fixtures and the
// service's schema.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <unistd.h>

#include "../soap/fake_transport.h"
#include "contract/lsp_service.h"

namespace corvel::contract::testing {

inline constexpr char kNs[] = "http://serviciosjava.afip.gob.ar/wslsp/";

struct Harness {
  Harness() {
    client->setOptions(soap::soDocument | soap::soUTF8InHeader | soap::soDontSendEmptyNodes);
    port = GetLspPortType(false, "", client);
  }
  // Answers with a real-shaped reply whose body element is `body`.
  void replyBody(const std::string& body) {
    transport->reply(200, "<?xml version='1.0' encoding='UTF-8'?><S:Envelope xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\"><S:Body>" +
                              body + "</S:Body></S:Envelope>");
  }
  // Answers with an empty element of that name.
  void replyEmpty(const std::string& resp) { replyBody("<ns2:" + resp + " xmlns:ns2=\"" + kNs + "\"/>"); }

  std::shared_ptr<soap::testing::FakeTransport> transport = std::make_shared<soap::testing::FakeTransport>();
  std::shared_ptr<soap::SoapClient> client = std::make_shared<soap::SoapClient>(transport);
  std::shared_ptr<LspPortType> port;
};

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  EXPECT_TRUE(in) << "cannot read " << path;
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::filesystem::path dataDir() { return std::filesystem::path(CORVEL_TEST_DATA_DIR) / "contract"; }

// The body element of a SOAP message, as its markup stands.
inline std::string bodyElement(const std::string& message) {
  auto doc = xml::parse(message);
  for (const xml::Element* c : doc.root()->children)
    if (c->localName == "Body" && !c->children.empty()) return std::string(c->children.front()->source);
  ADD_FAILURE() << "no body element in " << message;
  return {};
}

// xmllint's complaints about `element` against the service's schema; "" when it validates.
inline std::string schemaErrors(const std::string& element) {
  static int counter = 0;
  auto file = std::filesystem::temp_directory_path() /
              ("corvel-body-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".xml");
  std::ofstream(file, std::ios::binary) << element;
  auto out = file;
  out += ".out";
  std::string command = "xmllint --noout --schema '" + std::string(CORVEL_REFERENCE_DIR) +
                        "/wslsp-LspService.xsd' '" + file.string() + "' >'" + out.string() + "' 2>&1";
  int rc = std::system(command.c_str());
  std::string errors = rc == 0 ? "" : readFile(out) + "(exit " + std::to_string(rc) + ")";
  std::filesystem::remove(file);
  std::filesystem::remove(out);
  return errors;
}

}  // namespace corvel::contract::testing
