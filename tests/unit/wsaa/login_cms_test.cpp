/*
 * Exercises loginCms through a FakeTransport that hands back a canned reply and keeps the requests
 * it was given. A test wraps its payload with reply(), calls loginCms, and then looks at one of
 * three things: the recorded request, the returned string, or the exception thrown. Nothing goes
 * over the network, so the production URL here is just a value to compare.
 */
#include "wsaa/login_cms.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "soap/errors.h"
#include "xml/xml.h"

namespace corvel::wsaa {
namespace {

using testing::FakeTransport;

const std::string kProduction = "https://wsaa.afip.gov.ar/ws/services/LoginCms";
const std::string kEnvelopeStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope "
    "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>";
const std::string kEnvelopeEnd = "</soapenv:Body></soapenv:Envelope>";

// Callers pass just the content of the Body. The envelope added here declares the soapenv prefix,
// which is why the fault test can write soapenv:Fault without declaring it.
soap::HttpResponse reply(const std::string& body, int status = 200) {
  return {status, status == 200 ? "OK" : "Internal Server Error", "text/xml;charset=utf-8",
          kEnvelopeStart + body + kEnvelopeEnd};
}

TEST(LoginCms, RequestIsDocumentStyleInTheHomologationNamespace) {
  FakeTransport transport;
  // The reply has to hold a result element although the assertions look at the request, because
  // loginCms throws when it finds none.
  transport.reply = reply("<r><loginCmsReturn>x</loginCmsReturn></r>");
  soap::TransportOptions options;
  options.proxy = "proxy:3128";
  loginCms(kProduction, "TUlJQ01T+/=", transport, options);

  ASSERT_EQ(transport.requests.size(), 1u);
  const soap::HttpRequest& sent = transport.requests[0];
  EXPECT_EQ(sent.url, kProduction);
  EXPECT_EQ(sent.soapAction, "");
  EXPECT_EQ(sent.contentType, "text/xml; charset=utf-8");
  EXPECT_EQ(transport.lastOptions.proxy, "proxy:3128");

  const xml::Document doc = xml::parse(sent.body);
  const xml::Element* root = doc.root();
  EXPECT_EQ(root->prefix, "SOAP-ENV");
  EXPECT_EQ(root->localName, "Envelope");
  // ASSERT rather than EXPECT, since the next line indexes children[0].
  ASSERT_EQ(root->children.size(), 1u) << "no Header";
  const xml::Element* body = root->children[0];
  EXPECT_EQ(body->localName, "Body");
  ASSERT_EQ(body->children.size(), 1u);
  const xml::Element* operation = body->children[0];
  EXPECT_EQ(operation->localName, "loginCms");
  // An empty prefix together with a namespace means the operation is bound by a default xmlns
  // declaration, which in0 then inherits.
  EXPECT_EQ(operation->prefix, "");
  EXPECT_EQ(operation->nsUri, kLoginCmsNamespace);
  ASSERT_EQ(operation->children.size(), 1u);
  EXPECT_EQ(operation->children[0]->nsUri, kLoginCmsNamespace);
  // Comparing the raw source shows that the CMS text is sent as given, with +, / and = neither
  // escaped nor re-encoded.
  EXPECT_EQ(operation->children[0]->source, "<in0>TUlJQ01T+/=</in0>");
  EXPECT_EQ(sent.body.find("encodingStyle"), std::string::npos);
}

TEST(LoginCms, EmptyUrlMeansHomologation) {
  FakeTransport transport;
  transport.reply = reply("<r><x>t</x></r>");
  loginCms("", "A", transport, {});
  EXPECT_EQ(transport.requests.at(0).url, kHomologationLoginUrl);
}

// A lone child of the response element is the result whatever its name. Among several, the one
// whose local name is return or result wins, ignoring case and prefix, so x:RESULT is picked from
// between a and b. Entities are decoded, which turns the agency's escaped reply back into an XML
// document.
TEST(LoginCms, ResultElementRules) {
  struct Case {
    const char* name;
    std::string response;
    std::string result;
  } cases[] = {
      {"agency reply",
       "<ns1:loginCmsResponse xmlns:ns1=\"" + std::string(kLoginCmsNamespace) +
           "\"><ns1:loginCmsReturn>&lt;?xml "
           "version=&quot;1.0&quot;?&gt;&lt;loginTicketResponse/&gt;"
           "</ns1:loginCmsReturn></ns1:loginCmsResponse>",
       "<?xml version=\"1.0\"?><loginTicketResponse/>"},
      {"single child of any name", "<any><whatever>T</whatever></any>", "T"},
      {"two children, one named return", "<any><a>no</a><return>yes</return></any>", "yes"},
      {"Result in other case", "<any><a>no</a><x:RESULT xmlns:x=\"urn:x\">yes</x:RESULT><b/></any>",
       "yes"},
  };
  for (const Case& c : cases) {
    FakeTransport transport;
    transport.reply = reply(c.response);
    EXPECT_EQ(loginCms(kProduction, "A", transport, {}), c.result) << c.name;
  }
}

TEST(LoginCms, MissingResultNamesTheResponseElement) {
  FakeTransport transport;
  // Two children, neither with a matching name, so no rule selects a result and the error quotes
  // the whole response element.
  transport.reply = reply("<loginCmsResponse><a/><b/></loginCmsResponse>");
  try {
    loginCms(kProduction, "A", transport, {});
    FAIL();
  } catch (const soap::SoapDomConvertError& e) {
    EXPECT_STREQ(e.what(),
                 "SOAP Response Packet: element matching function return not found, received "
                 "\"<loginCmsResponse><a/><b/></loginCmsResponse>\"");
  }
}

// A fault sent with HTTP status 500 still has to be parsed as SOAP. The code keeps its ns1 prefix
// as written, and what() carries the faultstring alone.
TEST(LoginCms, FaultsArriveWithTheirCode) {
  FakeTransport transport;
  transport.reply = reply(
      "<soapenv:Fault><faultcode "
      "xmlns:ns1=\"http://xml.apache.org/axis/\">ns1:cms.cert.untrusted</faultcode>"
      "<faultstring>Certificado no emitido por AC de "
      "confianza</faultstring><detail/></soapenv:Fault>",
      500);
  try {
    loginCms(kProduction, "A", transport, {});
    FAIL();
  } catch (const soap::RemotableError& e) {
    EXPECT_EQ(e.faultCode(), "ns1:cms.cert.untrusted");
    EXPECT_STREQ(e.what(), "Certificado no emitido por AC de confianza");
  }
}

}  // namespace
}  // namespace corvel::wsaa
