/*
 * Checks how GetLspPortType configures a SoapClient and returns a port that makes calls through
 * it. The configuration tests pass in a client and read its address, WSDL settings and options
 * back afterwards. The call tests invoke dummy, once with no transport and once through a fake
 * one, which needs its reply queued before the call.
 */
#include <gtest/gtest.h>

#include "harness.h"

namespace corvel::contract {
namespace {

TEST(GetLspPortType, DefaultsToTheHomologationEndpoint) {
  auto client = std::make_shared<soap::SoapClient>();
  ASSERT_TRUE(GetLspPortType(false, "", client));
  EXPECT_EQ(client->url(), "https://fwshomo.afip.gov.ar:443/wslsp/LspService");

  auto wsdl = std::make_shared<soap::SoapClient>();
  // In WSDL mode the location, service and port are set and the plain address stays empty.
  GetLspPortType(true, "", wsdl);
  EXPECT_EQ(wsdl->wsdlLocation(), "https://fwshomo.afip.gov.ar/wslsp/LspService?wsdl");
  EXPECT_EQ(wsdl->service(), "LspService");
  EXPECT_EQ(wsdl->port(), "LspEndPoint");
  EXPECT_EQ(wsdl->url(), "");
}

// The binding adds the document and literal options to those already set, so the caller's options
// and timeout survive.
TEST(GetLspPortType, UsesAGivenAddressUncheckedAndKeepsOtherOptions) {
  auto client = std::make_shared<soap::SoapClient>();
  client->setOptions(soap::soUTF8InHeader | soap::soDontSendEmptyNodes);
  client->transportOptions().sendTimeoutMs = 5;
  GetLspPortType(false, "not a url", client);
  EXPECT_EQ(client->url(), "not a url");
  EXPECT_EQ(client->options(),
            soap::soUTF8InHeader | soap::soDontSendEmptyNodes | soap::soDocument | soap::soLiteralParams);
  EXPECT_EQ(client->transportOptions().sendTimeoutMs, 5u);
}

TEST(GetLspPortType, CreatesItsOwnClientWhenNoneIsGiven) {
  auto port = GetLspPortType();
  ASSERT_TRUE(port);
  // No transport: a call fails cleanly instead of crashing.
  EXPECT_THROW(port->dummy(), soap::SoapHttpError);
}

// The local client pointer is gone when the block ends, so the later call works only if the port
// shares ownership.
TEST(GetLspPortType, TheBindingKeepsTheClientAlive) {
  auto transport = std::make_shared<soap::testing::FakeTransport>();
  std::shared_ptr<LspPortType> port;
  {
    auto client = std::make_shared<soap::SoapClient>(transport);
    port = GetLspPortType(false, "", client);
  }
  transport->reply(200, "<S:Envelope xmlns:S='http://schemas.xmlsoap.org/soap/envelope/'><S:Body><DummyResp>"
                        "<respuesta><appserver>OK</appserver></respuesta></DummyResp></S:Body></S:Envelope>");
  auto resp = port->dummy();
  EXPECT_EQ(resp->respuesta->appserver, u"OK");
  EXPECT_TRUE(resp->respuesta->appserver_Specified);
  EXPECT_EQ(transport->last.soapAction, "http://serviciosjava.afip.gob.ar/wslsp/dummy");
}

}  // namespace
}  // namespace corvel::contract
