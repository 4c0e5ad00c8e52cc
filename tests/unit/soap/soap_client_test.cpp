/*
 * Drives SoapClient against a scripted FakeTransport and checks both directions: the exact bytes
 * and headers sent, and the object or exception a reply turns into. A test scripts the reply first
 * and then calls echo, which goes through invokeLiteral, the client and the transport's post; what
 * was sent is then read back from the transport. Without a script the transport answers 200 with
 * an empty body, which the client refuses. The failure tests are tables of replies with the
 * exception type and text they must raise, and the hook tests fix which replies an observer gets
 * to see.
 */
#include "soap/soap_client.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_transport.h"
#include "fixture_contract.h"
#include "soap/invoke.h"

namespace corvel::soap {
namespace {

using testing::FakeTransport;
using testing::kFixturePort;
using testing::Leaf;
using testing::Root;

constexpr char kUrl[] = "https://example.test/svc";

// The body goes in as raw markup, unescaped, so a case can break the structure on purpose: text
// that closes S:Body and opens another yields an envelope with two bodies. Faults written with the
// S: prefix rely on the default prefix being declared here.
std::string envelope(const std::string& body, const char* prefix = "S") {
  return std::string("<?xml version='1.0' encoding='UTF-8'?><") + prefix + ":Envelope xmlns:" + prefix +
         "=\"http://schemas.xmlsoap.org/soap/envelope/\"><" + prefix + ":Body>" + body + "</" + prefix +
         ":Body></" + prefix + ":Envelope>";
}

// A new fixture is built for each test, so hooks, options and scripted replies do not carry over
// to the next one.
class SoapClientTest : public ::testing::Test {
 protected:
  SoapClientTest() : transport(std::make_shared<FakeTransport>()), client(transport) {
    client.setUrl(kUrl);
    client.setOptions(soDocument | soLiteralParams | soDontSendEmptyNodes);
  }
  // Calls the fixture's echo operation.
  Root echo(const Root& request = {}) {
    Root response;
    // The first fixture operation takes a Root and answers with a Root. The response is filled in
    // place; when the call throws, the exception passes through to the test and no Root is
    // returned.
    invokeLiteral(client, kFixturePort, testing::kOperations[0], &request, &response);
    return response;
  }
  // Must stay declared before client: members are initialised in declaration order and client is
  // built from this pointer. Sharing it lets tests script replies and read the recorded request
  // while the client uses it.
  std::shared_ptr<FakeTransport> transport;
  SoapClient client;
};

// The Body holds the Root element itself; the operation's name travels only in the SOAPAction. The
// children carry an empty xmlns because they have no namespace and would otherwise inherit Root's.
// Zeros are written even with soDontSendEmptyNodes set, so that option does not drop numbers that
// are 0.
TEST_F(SoapClientTest, WritesTheDocumentLiteralEnvelope) {
  transport->reply(200, envelope("<ns2:Root xmlns:ns2='urn:fixture/'><number>3</number></ns2:Root>"));
  Root request;
  request.leaf = std::make_unique<Leaf>();
  EXPECT_EQ(echo(request).number, 3);
  EXPECT_EQ(transport->last.body,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
            "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
            "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
            "<SOAP-ENV:Body><Root xmlns=\"urn:fixture/\"><number xmlns=\"\">0</number>"
            "<leaf xmlns=\"\"><code>0</code></leaf><small xmlns=\"\">0</small><rate xmlns=\"\">0</rate></Root>"
            "</SOAP-ENV:Body></SOAP-ENV:Envelope>");
  EXPECT_EQ(transport->last.url, kUrl);
  EXPECT_EQ(transport->last.soapAction, "urn:fixture/echo");
  EXPECT_EQ(transport->last.contentType, "text/xml; charset=utf-8");
}

// The request buffer is kept from call to call: a short request after a long
// one carries nothing of it.
TEST_F(SoapClientTest, EachCallSendsItsOwnEnvelopeOnly) {
  transport->reply(200, envelope("<ns2:Root xmlns:ns2='urn:fixture/'><number>3</number></ns2:Root>"));
  echo();
  // Has to be a copy, since the transport overwrites its recorded request on the next call.
  const std::string shortBody = transport->last.body;
  std::string hooked;
  client.setOnBeforeExecute([&](std::string_view, std::string_view request) { hooked = request; });
  Root longer;
  longer.leaf = std::make_unique<Leaf>();
  echo(longer);
  // Confirms that the middle request really was longer; otherwise the comparison below could not
  // reveal leftover bytes.
  EXPECT_GT(transport->last.body.size(), shortBody.size());
  echo();
  EXPECT_EQ(transport->last.body, shortBody);
  EXPECT_EQ(hooked, shortBody);
}

TEST_F(SoapClientTest, OperationWithoutArgumentSendsAnEmptyBody) {
  transport->reply(200, envelope("<Leaf><code>2</code></Leaf>"));
  Leaf response;
  // The second fixture operation has no argument, so the request is null and the body is written
  // as a self-closed element. The reply's root is a Leaf here, not a Root.
  invokeLiteral(client, kFixturePort, testing::kOperations[1], nullptr, &response);
  EXPECT_EQ(response.code, 2);
  EXPECT_NE(transport->last.body.find("<SOAP-ENV:Body/></SOAP-ENV:Envelope>"), std::string::npos);
}

TEST_F(SoapClientTest, HandsTransportOptionsThrough) {
  // The options are changed through the reference the client returns, and the next call passes
  // them to post.
  client.transportOptions().receiveTimeoutMs = 1234;
  client.transportOptions().proxy = "proxy:3128";
  transport->reply(200, envelope("<Root/>"));
  echo();
  EXPECT_EQ(transport->lastOptions.receiveTimeoutMs, 1234u);
  EXPECT_EQ(transport->lastOptions.proxy, "proxy:3128");
}

TEST_F(SoapClientTest, HooksSeeTheExactBytesFaultsIncluded) {
  std::string sent, received, names;
  client.setOnBeforeExecute([&](std::string_view name, std::string_view bytes) {
    names += std::string(name) + ";";
    // The hooks receive views, so the bytes are copied into strings that outlive the call.
    sent = bytes;
  });
  client.setOnAfterExecute([&](std::string_view name, std::string_view bytes) {
    names += std::string(name) + ";";
    received = bytes;
  });
  const std::string fault = envelope("<S:Fault><faultcode>S:Server</faultcode><faultstring>boom</faultstring></S:Fault>");
  transport->reply(500, fault, "text/xml", "Internal Server Error");
  // Status 500 does not stop the reply from being read, so the fault surfaces as RemotableError
  // and not as SoapHttpError. The after hook has already run by the time the exception leaves the
  // call.
  EXPECT_THROW(echo(), RemotableError);
  EXPECT_EQ(sent, transport->last.body);
  EXPECT_EQ(received, fault);
  EXPECT_EQ(names, "echo;echo;");
}

// Every reply that arrived reaches the hook, also one the HTTP rules refuse;
// a call that got no reply does not call it.
TEST_F(SoapClientTest, AfterHookSeesEveryReplyThatArrived) {
  std::vector<std::string> seen;
  client.setOnAfterExecute(
      [&](std::string_view, std::string_view bytes) { seen.emplace_back(bytes); });
  transport->fail("timeout");
  EXPECT_THROW(echo(), SoapHttpError);
  EXPECT_TRUE(seen.empty());
  // One reply refused for its status, one for its content type, and a redirect with nothing in it.
  // The scripted failure above does not linger, because reply() clears it.
  const struct {
    int status;
    const char *contentType, *body;
  } refused[] = {
      {404, "text/html", "<html>gone</html>"},
      {200, "text/plain", "BL6212898970680 500"},
      {302, "", ""},
  };
  for (const auto& r : refused) {
    transport->reply(r.status, r.body, r.contentType, "x");
    EXPECT_THROW(echo(), SoapHttpError);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), r.body);
  }
  // One entry for each refused reply. Collecting them in a list matters for the redirect, whose
  // empty body would look like no call at all in a plain string.
  EXPECT_EQ(seen.size(), 3u);
}

// The odd capitals in FaultCode and faultString show that these names are matched without regard
// to case. The fault code stays plain text with its prefix, and the detail is kept as markup,
// including the detail element itself.
TEST_F(SoapClientTest, FaultCarriesCodeActorAndDetail) {
  transport->reply(500, envelope("<S:Fault><FaultCode>ns1:cms.bad</FaultCode><faultString>Firma inválida</faultString>"
                                 "<faultactor>wsaa</faultactor><detail><ns1:hostname xmlns:ns1='urn:h'>h1</ns1:hostname></detail></S:Fault>"),
                   "text/xml", "Internal Server Error");
  try {
    echo();
    FAIL() << "no fault raised";
  } catch (const RemotableError& e) {
    EXPECT_STREQ(e.what(), "Firma inválida");
    EXPECT_EQ(e.faultCode(), "ns1:cms.bad");
    EXPECT_EQ(e.faultActor(), "wsaa");
    EXPECT_EQ(e.faultDetail(), "<detail><ns1:hostname xmlns:ns1='urn:h'>h1</ns1:hostname></detail>");
  }
}

// The message is the faultstring if there is one, then the markup of the detail, then that of the
// whole fault. These faults arrive with status 200, so a fault is recognised by the body's content
// and not by the status.
TEST_F(SoapClientTest, FaultMessageFallsBackToDetailThenFault) {
  struct Case {
    const char* fault;
    const char* message;
  };
  const Case cases[] = {
      {"<S:Fault><faultcode>c</faultcode><detail>why</detail></S:Fault>", "<detail>why</detail>"},
      {"<S:Fault><faultcode>c</faultcode></S:Fault>", "<S:Fault><faultcode>c</faultcode></S:Fault>"},
  };
  for (const auto& c : cases) {
    transport->reply(200, envelope(c.fault));
    try {
      echo();
      ADD_FAILURE() << "no fault for " << c.fault;
    } catch (const RemotableError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST_F(SoapClientTest, AcceptsSoap12EnvelopesAndHeaders) {
  transport->reply(200,
                   "<e:Envelope xmlns:e='http://www.w3.org/2003/05/soap-envelope'><e:Header/><e:Body>"
                   "<Root><number>8</number></Root></e:Body></e:Envelope>");
  // Neither the envelope's version nor the empty Header gets in the way, and Root is accepted here
  // without the namespace it has in other replies.
  EXPECT_EQ(echo().number, 8);
}

// Every failure of a call, with the type and text it raises.
struct ErrorCase {
  const char* what;
  std::function<void(FakeTransport&)> setup;
  std::function<bool(const std::exception&)> isType;
  const char* message;  // nullptr: the parser's own text
};

// Uses dynamic_cast, so a class derived from E matches too. Each instantiation is an ordinary
// function that fits the isType field.
template <class E>
bool is(const std::exception& e) {
  return dynamic_cast<const E*>(&e) != nullptr;
}

// The rows fix the order of the checks: status and content type first, then parsing, then the
// envelope's structure, then the values. A 500 still goes on to the content type, since faults
// arrive with it. The refused types ignore case but must be the whole header value: text/html is
// refused, while text/html with a charset goes on to the parser, as does an empty type. The three
// "Invalid SOAP" texts differ in wording and capitals, and each must match to the letter.
const ErrorCase kErrorCases[] = {
    {"404", [](FakeTransport& t) { t.reply(404, "gone", "text/xml", "Not Found"); }, is<SoapHttpError>,
     "Not Found (404) - 'https://example.test/svc'"},
    {"302", [](FakeTransport& t) { t.reply(302, "", "text/xml", "Found"); }, is<SoapHttpError>,
     "Found (302) - 'https://example.test/svc'"},
    {"text/html", [](FakeTransport& t) { t.reply(200, "<html/>", "text/html"); }, is<SoapHttpError>,
     "Received content of invalid Content-Type setting: text/html - SOAP expects \"text/xml\""},
    {"TEXT/PLAIN", [](FakeTransport& t) { t.reply(500, "x", "TEXT/PLAIN"); }, is<SoapHttpError>,
     "Received content of invalid Content-Type setting: TEXT/PLAIN - SOAP expects \"text/xml\""},
    {"html with charset reaches the parser",
     [](FakeTransport& t) { t.reply(500, "<html><body>oops<br></body></html>", "text/html; charset=utf-8"); },
     is<xml::ParseError>, nullptr},
    {"gateway text without content type",
     [](FakeTransport& t) { t.reply(200, "BL6212898970680 2026-10-02 15:08:26 500", ""); }, is<xml::ParseError>,
     nullptr},
    {"transport failure", [](FakeTransport& t) { t.fail("The operation timed out"); }, is<SoapHttpError>,
     "The operation timed out - URL:https://example.test/svc - SOAPAction:\"urn:fixture/echo\""},
    {"root is no envelope", [](FakeTransport& t) { t.reply(200, "<x:Envelope xmlns:x='urn:other'/>"); },
     is<SoapDomConvertError>, "DocumentElement http://schemas.xmlsoap.org/soap/envelope/:Envelope expected, urn:other:Envelope found"},
    {"no root", [](FakeTransport& t) { t.reply(200, ""); }, is<SoapDomConvertError>, "Invalid SOAP Response"},
    {"only a declaration", [](FakeTransport& t) { t.reply(200, "<?xml version='1.0'?>\n<!-- x -->\n"); },
     is<SoapDomConvertError>, "Invalid SOAP Response"},
    {"empty envelope",
     [](FakeTransport& t) { t.reply(200, "<S:Envelope xmlns:S='http://schemas.xmlsoap.org/soap/envelope/'> </S:Envelope>"); },
     is<SoapDomConvertError>, "Invalid SOAP request"},
    {"two bodies", [](FakeTransport& t) { t.reply(200, envelope("<Root/></S:Body><S:Body>")); }, is<SoapDomConvertError>,
     "Invalid SOAP response"},
    {"two headers",
     [](FakeTransport& t) {
       // Written out in full because envelope() has no place for a Header.
       t.reply(200, "<S:Envelope xmlns:S='http://schemas.xmlsoap.org/soap/envelope/'><S:Header/><S:Header/>"
                    "<S:Body><Root/></S:Body></S:Envelope>");
     },
     is<SoapDomConvertError>, "Invalid SOAP response"},
    {"no body",
     [](FakeTransport& t) { t.reply(200, "<S:Envelope xmlns:S='http://schemas.xmlsoap.org/soap/envelope/'><S:Header/></S:Envelope>"); },
     is<SoapDomConvertError>, "Invalid SOAP response"},
    {"empty body", [](FakeTransport& t) { t.reply(200, envelope("")); }, is<SoapDomConvertError>, "Invalid SOAP response"},
    {"two body elements", [](FakeTransport& t) { t.reply(200, envelope("<Root/><Root/>")); }, is<SoapDomConvertError>,
     "Invalid SOAP response"},
    {"not well-formed", [](FakeTransport& t) { t.reply(200, envelope("<Root>")); }, is<xml::ParseError>, nullptr},
    {"fault", [](FakeTransport& t) { t.reply(500, envelope("<S:Fault><faultstring>no</faultstring></S:Fault>"), "text/xml"); },
     is<RemotableError>, "no"},
    {"bad value", [](FakeTransport& t) { t.reply(200, envelope("<Root><number>1.5</number></Root>")); },
     is<ConversionError>, "'1.5' is not a valid integer value"},
};

TEST_F(SoapClientTest, ErrorTable) {
  for (const auto& c : kErrorCases) {
    SCOPED_TRACE(c.what);
    c.setup(*transport);
    try {
      echo();
      ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
      EXPECT_TRUE(c.isType(e)) << e.what();
      if (c.message) {
        EXPECT_STREQ(e.what(), c.message);
      }
    }
  }
}

// A body of undeclared length (chunked, as the agency answers) whose document
// stops before its end was cut on the way: no reply arrived, so the call fails
// as a transport failure and the hook sees nothing.
TEST_F(SoapClientTest, ADocumentCutBeforeItsEndIsATransportFailure) {
  int hooked = 0;
  client.setOnAfterExecute([&](std::string_view, std::string_view) { ++hooked; });
  const std::string reply = envelope("<Root><number>8</number></Root>");
  const std::string fault = envelope("<S:Fault><faultstring>no</faultstring></S:Fault>");
  // The first cut ends in the middle of the end tag of number and the second right after the
  // opening bracket of Root. The third keeps 20 characters, still inside the XML declaration. The
  // last drops 12 of the 13 characters of the envelope's end tag, so the fault itself is complete
  // and yet must not be raised as one.
  const struct {
    const char* what;
    int status;
    std::string body;
  } cuts[] = {
      {"inside an end tag", 200, reply.substr(0, reply.find("</number>") + 3)},
      {"after <", 200, reply.substr(0, reply.find("<Root>") + 1)},
      {"inside the declaration", 200, reply.substr(0, 20)},
      {"a fault", 500, fault.substr(0, fault.size() - 12)},
  };
  for (const auto& c : cuts) {
    SCOPED_TRACE(c.what);
    // reply() declares no length, so the unfinished document is the only sign that bytes are
    // missing.
    transport->reply(c.status, c.body);
    try {
      echo();
      ADD_FAILURE() << "no error";
    } catch (const SoapHttpError& e) {
      // The count is the number of bytes that did arrive. The two escapes spell an accented o in
      // UTF-8; a hex escape runs on over hex digits, so the text right after one must not begin
      // with such a digit.
      EXPECT_EQ(e.what(),
                "La respuesta del servicio se cort\xC3\xB3: llegaron " +
                    std::to_string(c.body.size()) +
                    " bytes y el documento no termin\xC3\xB3 - URL:https://example.test/svc"
                    " - SOAPAction:\"urn:fixture/echo\"");
      // Zero even for the row scripted with 500: the call counts as having got no reply, so there
      // is no status to pass on.
      EXPECT_EQ(e.statusCode(), 0);
    }
  }
  EXPECT_EQ(hooked, 0);
  // One post for each of the four cuts: a cut reply is not requested again.
  EXPECT_EQ(transport->calls, 4);
}

// Replies that arrived whole keep the parser's text and reach the hook: a body
// whose declared length the transport checked, however it reads, a malformed
// document, and an error page refused by its status before it is read.
TEST_F(SoapClientTest, AWholeReplyKeepsTheParsersText) {
  std::vector<std::string> seen;
  client.setOnAfterExecute(
      [&](std::string_view, std::string_view bytes) { seen.emplace_back(bytes); });
  const std::string reply = envelope("<Root><number>8</number></Root>");
  // The same cut as the first one in the test above. Only the declared length differs, and that
  // turns the outcome from a transport failure into a parse error.
  const std::string cut = reply.substr(0, reply.find("</number>") + 3);
  const struct {
    const char* what;
    std::function<void(FakeTransport&)> setup;
    std::string body;
    const char* message;  // nullptr: the parser's own text
  } cases[] = {
      {"declared length", [&](FakeTransport& t) { t.replyWithLength(200, cut); }, cut, nullptr},
      {"mismatched end tag", [](FakeTransport& t) { t.reply(200, envelope("<Root></Wrong>")); },
       envelope("<Root></Wrong>"), nullptr},
      {"bad reference as the last thing", [](FakeTransport& t) { t.reply(200, "<a>&#0;"); },
       "<a>&#0;", nullptr},
      {"cut error page", [&](FakeTransport& t) { t.reply(404, cut, "text/xml", "Not Found"); }, cut,
       "Not Found (404) - 'https://example.test/svc'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.setup(*transport);
    try {
      echo();
      ADD_FAILURE() << "no error";
    } catch (const xml::ParseError& e) {
      // The message field also decides which exception is right: a null one requires ParseError, a
      // text requires SoapHttpError. The cut 404 page ends in the second handler because its
      // status refuses it before the missing end is noticed.
      EXPECT_EQ(c.message, nullptr) << e.what();
      // Searching backwards from position 0 can only match at the start, so this tests for a
      // prefix without fixing the rest of the parser's text.
      EXPECT_EQ(std::string(e.what()).rfind("XML error: ", 0), 0u) << e.what();
    } catch (const SoapHttpError& e) {
      ASSERT_NE(c.message, nullptr) << e.what();
      EXPECT_STREQ(e.what(), c.message);
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), c.body);
  }
  EXPECT_EQ(seen.size(), 4u);
}

TEST_F(SoapClientTest, HttpErrorCarriesTheStatus) {
  transport->reply(503, "", "text/xml", "Service Unavailable");
  try {
    echo();
  } catch (const SoapHttpError& e) {
    // Unlike the 0 of a call that got no reply, a status that did arrive can be read from the
    // exception.
    EXPECT_EQ(e.statusCode(), 503);
  }
}

// Root can hold a Leaf, so leaving Leaf out of the registered classes is enough for a refusal,
// although neither object holds one. The check goes by the declared types, not by the values being
// sent.
TEST_F(SoapClientTest, UnregisteredTypesAreRefusedBeforeSending) {
  static constexpr OperationInfo withoutLeafs[] = {{"echo", &Root::soapClass, &Root::soapClass}};
  static constexpr ClassRegistration onlyRoot[] = {{&Root::soapClass, "Root"}};
  InterfaceInfo port = kFixturePort;
  port.operations = withoutLeafs;
  port.classes = onlyRoot;
  Root request, response;
  try {
    invokeLiteral(client, port, port.operations[0], &request, &response);
    FAIL() << "no error";
  } catch (const SoapDomConvertError& e) {
    EXPECT_STREQ(e.what(), "Remotable Type Leaf not registered");
  }
  // Restored first, so that the emptied type list is the only thing wrong in the second call.
  port = kFixturePort;
  port.types = {};
  EXPECT_THROW(invokeLiteral(client, port, port.operations[0], &request, &response), SoapDomConvertError);
  // Both refusals happen before the transport is used.
  EXPECT_EQ(transport->calls, 0);
}

// A binding that writes its own body element (as LoginCms does) and reads
// the Body itself.
TEST_F(SoapClientTest, CallerWrittenBodyWithEmptySoapAction) {
  constexpr char kNs[] = "https://wsaahomo.afip.gov.ar/ws/services/LoginCms";
  transport->reply(200, envelope("<ns1:loginCmsResponse xmlns:ns1='x'><ns1:loginCmsReturn>&lt;loginTicketResponse/&gt;"
                                 "</ns1:loginCmsReturn></ns1:loginCmsResponse>"));
  // The callback writes only what goes inside the Body; the client adds the envelope around it.
  // The empty second argument is the SOAPAction and is sent as it is.
  SoapReply reply = client.execute("loginCms", "", [&](xml::Writer& w) {
    w.start("loginCms");
    w.attribute("xmlns", kNs);
    w.start("in0");
    w.text(std::string_view("MIIB+base64"));
    // Closes in0, and the next call closes loginCms: each start needs its own end, innermost
    // first.
    w.end();
    w.end();
  });
  EXPECT_EQ(transport->last.soapAction, "");
  EXPECT_NE(transport->last.body.find("<SOAP-ENV:Body><loginCms xmlns=\"https://wsaahomo.afip.gov.ar/ws/services/LoginCms\">"
                                      "<in0>MIIB+base64</in0></loginCms></SOAP-ENV:Body>"),
            std::string::npos)
      << transport->last.body;
  ASSERT_EQ(reply.body->children.size(), 1u);
  // The inner document arrives escaped, so it comes back as the element's text with its brackets
  // restored, not as child elements.
  EXPECT_EQ(reply.body->children[0]->children[0]->text, "<loginTicketResponse/>");
}

TEST(SoapClient, WithoutTransportFailsCleanly) {
  SoapClient client;
  client.setUrl(kUrl);
  // A client without a transport raises the same type as a failed connection, so one handler
  // covers both.
  EXPECT_THROW(client.execute("x", "a", nullptr), SoapHttpError);
}

// The operation's name is filled into the port's default action. An empty default stays empty and
// does not turn into the bare name.
TEST(SoapAction, ReplacesTheOperationPlaceholder) {
  EXPECT_EQ(soapActionFor(kFixturePort, "echo"), "urn:fixture/echo");
  InterfaceInfo empty = kFixturePort;
  empty.defaultSoapAction = "";
  EXPECT_EQ(soapActionFor(empty, "echo"), "");
}

}  // namespace
}  // namespace corvel::soap
