/*
 * Runs the login from cache lookup through signing and the service call to filing the new ticket,
 * with fakes for files, protector, clock, signer and HTTP transport. One fixture scripts the
 * service call itself, so its tests choose the answer or the exception; the other keeps the real
 * binding and scripts the HTTP reply beneath it. Logins share state through the fake file system,
 * which holds the cache, so a test that needs a second exchange after a success clears the files
 * or changes the URL. Results are read from the client after login returns.
 */
#include "wsaa/login_client.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "soap/errors.h"
#include "wsaa/login_cms.h"
#include "wsaa/messages.h"
#include "wsaa/ticket_cache.h"
#include "xml/xml.h"

namespace corvel::wsaa {
namespace {

using namespace testing;

// Ends in a backslash because names are appended to it directly. It must stay above kCachePath,
// which is built from it during the same start-up initialisation.
const std::string kFolder = "C:\\Program Files\\App\\";
const std::string kCachePath = kFolder + "CORVEL.cache";
const std::string kProductionUrl = "https://wsaa.afip.gov.ar/ws/services/LoginCms";
// The header is empty, so a login that succeeds with this answer needs nothing beyond the token
// and the sign.
const char kTicket[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><loginTicketResponse version=\"1.0\"><header/>"
    "<credentials><token>TOKEN</token><sign>SIGN</sign></credentials></loginTicketResponse>";

// The fakes outlive a client_.reset(), so a test can drop the client's ticket, error and settings
// while the cache file, the recorded calls and the clock stay as they were.
class LoginClientTest : public ::testing::Test {
 protected:
  // Builds the client on first use and returns the same one until client_ is reset. It works on
  // the fixture's own fakes, so clearing files between two logins changes what the next login
  // finds. The id source gives 42 on every call, which makes the signed content predictable.
  LoginClient& client() {
    if (!client_) {
      client_.emplace(LoginServices{files, protector, clock, signer, transport, [] { return 42; },
                                    [this](const std::string& url, const std::string& in0,
                                           soap::Transport& t, const soap::TransportOptions& o) {
                                      return callService(url, in0, t, o);
                                    }},
                      ModuleLocation{kFolder, "Corvel.dll"}, kLoginFormatSettings);
      // Repeated for each rebuilt client, because the number heads the cache section name: with
      // another CUIT a rebuilt client would look under a different section.
      client_->setCuit("20123456789");
    }
    return *client_;
  }
  // An empty url means that the caller names none; the client then calls the homologation address.
  bool login(const std::string& url = "") {
    return client().login("cert.pem", "key.pem", url, "wslsp");
  }
  // The scripted service: posts through the transport it is given, so the
  // capture sees the exchange, then answers `answer` or throws `failure`.
  std::string callService(const std::string& url, const std::string& in0, soap::Transport& t,
                          const soap::TransportOptions& options) {
    // Noted before the post, so urls shows that the service was reached even when the call ends in
    // an exception.
    urls.push_back(url);
    transport.reply.body = "<reply/>";
    t.post({url, "", "text/xml; charset=utf-8", "<loginCms>" + in0 + "</loginCms>"}, options);
    // Thrown after the post, so that a failing case still has a request and a reply to capture, as
    // when a fault arrives inside an HTTP exchange.
    if (failure) std::rethrow_exception(failure);
    return answer;
  }

  FakeFiles files;
  FakeProtector protector;
  FakeClock clock;
  FakeSigner signer;
  FakeTransport transport;
  std::vector<std::string> urls;
  std::string answer = kTicket;
  std::exception_ptr failure;
  // Declared last so that it is destroyed first, while the fakes it works on still exist.
  std::optional<LoginClient> client_;
};

TEST_F(LoginClientTest, SignsSendsAndCachesANewTicket) {
  ASSERT_TRUE(login());
  EXPECT_EQ(client().token(), "TOKEN");
  EXPECT_EQ(client().sign(), "SIGN");
  EXPECT_EQ(client().errorCode(), 0);

  ASSERT_EQ(signer.calls.size(), 1u);
  EXPECT_EQ(signer.calls[0].certificate, kFolder + "cert.pem");
  EXPECT_EQ(signer.calls[0].key, kFolder + "key.pem");
  // The id comes from the fixture's source and the time from the fake clock, written as local time
  // with its offset. The search ends at the "<" after the offset, so it says nothing about what
  // follows in the request.
  EXPECT_NE(signer.calls[0].content.find(
                "<uniqueId>42</uniqueId><generationTime>2026-03-02T11:41:09-03:00<"),
            std::string::npos);
  EXPECT_EQ(urls, std::vector<std::string>{kHomologationLoginUrl});
  EXPECT_EQ(client().xmlRequest(), "<loginCms>Q01T</loginCms>");
  EXPECT_EQ(client().xmlResponse(), "<reply/>");
  EXPECT_EQ(transport.lastOptions.connectTimeoutMs, 120000u);
  EXPECT_EQ(transport.lastOptions.sendTimeoutMs, 120000u);
  EXPECT_EQ(transport.lastOptions.receiveTimeoutMs, 120000u);
  EXPECT_EQ(transport.lastOptions.proxy, "");

  // Filed under the homologation URL, since the caller passed none.
  const std::string section = "20123456789.wslsp" + std::string(kHomologationLoginUrl);
  // A separate cache object over the same files reads the ticket back, which proves that it was
  // written to the file and not merely kept in the client's memory.
  TicketCache cache(kCachePath, files, protector, clock, kLoginFormatSettings);
  EXPECT_EQ(cache.load(section)->token, "TOKEN");
}

TEST_F(LoginClientTest, AFreshCachedTicketNeedsNoFilesAndNoService) {
  ASSERT_TRUE(login(kProductionUrl));
  // One millisecond short of ten hours after the login, the ticket must still count as fresh.
  clock.utcMs += 10 * kMsPerHour - 1;
  // This client starts without a ticket and both its callables are empty, so the success below has
  // to come from the cache file. The single signature and single request counted afterwards belong
  // to the first login.
  LoginClient second(LoginServices{files, protector, clock, signer, transport, {}, {}},
                     ModuleLocation{kFolder, "Corvel.dll"}, kLoginFormatSettings);
  second.setCuit("20123456789");
  ASSERT_TRUE(second.login("cert.pem", "key.pem", kProductionUrl, "wslsp"));
  EXPECT_EQ(second.token(), "TOKEN");
  // A cache hit makes no exchange, so there is nothing to capture.
  EXPECT_EQ(second.xmlRequest(), "");
  EXPECT_EQ(second.xmlResponse(), "");
  EXPECT_EQ(signer.calls.size(), 1u);
  EXPECT_EQ(transport.requests.size(), 1u);

  // The homologation URL has a section of its own.
  ASSERT_TRUE(login(""));
  EXPECT_EQ(signer.calls.size(), 2u);
}

TEST_F(LoginClientTest, FailuresBecomeErrorCodeAndText) {
  const std::string untrusted = "Certificado no emitido por AC de confianza";
  // The text is compared whole. For the fault code "ns1:cms.cert.untrusted", matched with its
  // letter case, a second line says that the certificate belongs to the environment opposite the
  // URL's. The URL is printed as the caller passed it: an empty one leaves two blanks in "la URL
  // es", and one with a blank and a tab around it is still recognised as homologation but printed
  // with both.
  struct Case {
    const char* name;
    std::string url;
    std::exception_ptr failure;
    std::string answer;
    int32_t code;
    std::string text;
  } cases[] = {
      {"fault with a name", "",
       std::make_exception_ptr(soap::RemotableError("CMS no es valido", "ns1:cms.bad", "", "")), "",
       -1, "CMS no es valido"},
      {"fault with a number", "",
       std::make_exception_ptr(soap::RemotableError("Fallo", "600", "", "")), "", 600, "Fallo"},
      {"untrusted certificate, homologation URL", "",
       std::make_exception_ptr(soap::RemotableError(untrusted, "ns1:cms.cert.untrusted", "", "")),
       "", -1,
       untrusted + "\nEl certificado " + kFolder +
           "cert.pem es de entorno de producci\xC3\xB3n y la URL  es de entorno de testing"},
      {"untrusted certificate, production URL", kProductionUrl,
       std::make_exception_ptr(soap::RemotableError(untrusted, "ns1:cms.cert.untrusted", "", "")),
       "", -1,
       untrusted + "\nEl certificado " + kFolder + "cert.pem es de entorno de testing y la URL " +
           kProductionUrl + " es de entorno de producci\xC3\xB3n"},
      {"homologation URL with blanks", std::string(" ") + kHomologationLoginUrl + "\t",
       std::make_exception_ptr(soap::RemotableError(untrusted, "ns1:cms.cert.untrusted", "", "")),
       "", -1,
       untrusted + "\nEl certificado " + kFolder +
           "cert.pem es de entorno de producci\xC3\xB3n y la URL  " + kHomologationLoginUrl +
           "\t es de entorno de testing"},
      {"untrusted in other letter case", "",
       std::make_exception_ptr(soap::RemotableError(untrusted, "NS1:cms.cert.untrusted", "", "")),
       "", -1, untrusted},
      {"HTTP error", "",
       std::make_exception_ptr(soap::SoapHttpError("Not Found (404) - 'https://x'", 404)), "", -1,
       "Not Found (404) - 'https://x'"},
      {"reply without token", "", nullptr,
       "<loginTicketResponse><credentials><sign>S</sign></credentials></loginTicketResponse>", -1,
       messages::kNoToken},
      {"reply without sign", "", nullptr,
       "<loginTicketResponse><credentials><token>T</token></credentials></loginTicketResponse>", -1,
       messages::kNoSign},
      {"reply of another root", "", nullptr, "<other/>", -1,
       "Node \"loginTicketResponse\" not found"},
  };
  for (const Case& c : cases) {
    failure = c.failure;
    answer = c.answer;
    // A new client and an empty file system keep the error or ticket of one case from reaching the
    // next.
    client_.reset();
    files.files.clear();
    EXPECT_FALSE(login(c.url)) << c.name;
    EXPECT_EQ(client().errorCode(), c.code) << c.name;
    EXPECT_EQ(client().errorDesc(), c.text) << c.name;
    EXPECT_EQ(client().token(), "") << c.name;
    // An entry filed by a failed login would be offered to later logins as a ticket.
    EXPECT_EQ(files.files.count(kCachePath), 0u) << c.name;
  }
}

// The root is left unclosed. The expected text is taken from the parser itself, so the client has
// to pass it on without additions.
TEST_F(LoginClientTest, ReplyThatIsNotXmlGivesTheParsersText) {
  answer = "<loginTicketResponse>";
  EXPECT_FALSE(login());
  EXPECT_EQ(client().errorCode(), -1);
  try {
    xml::parse(answer);
  } catch (const xml::ParseError& e) {
    EXPECT_EQ(client().errorDesc(), e.what());
  }
}

// A failing signer ends the login before the network is used, and the empty file system shows that
// no cache file was created either.
TEST_F(LoginClientTest, SigningFailuresSendNothing) {
  signer.failure = messages::kIncompatibleKey;
  EXPECT_FALSE(login());
  EXPECT_EQ(client().errorCode(), -1);
  EXPECT_EQ(
      client().errorDesc(),
      "El certificado y la clave son incompatibles.\nAsegurese que el archivo de clave sea el "
      "mismo con el que gener\xC3\xB3 el pedido.");
  EXPECT_TRUE(urls.empty());
  EXPECT_TRUE(files.files.empty());
}

// Failing to write the cache does not fail the login: the result is true and the code 0, with the
// reason left in errorDesc. A caller must therefore not take a filled errorDesc for a failed
// login.
TEST_F(LoginClientTest, ATicketThatCannotBeCachedIsReturnedWithTheReason) {
  files.failWrites = true;
  EXPECT_TRUE(login());
  EXPECT_EQ(client().token(), "TOKEN");
  EXPECT_EQ(client().sign(), "SIGN");
  EXPECT_EQ(client().errorCode(), 0);
  EXPECT_EQ(client().errorDesc(), "Unable to write to " + kCachePath);
}

TEST_F(LoginClientTest, FileNamesWithANulAreRefusedBeforeAnythingIsRead) {
  // Built from a count and a character, because a std::string made from the literal "\0" would be
  // empty.
  const std::string nul(1, '\0');
  // The message shows the full path with the NUL as a backslash and a zero. The bare certificate
  // name gains the module folder, while the key's full path stays as given.
  struct Case {
    std::string cert, key, shown;
  } cases[] = {
      {"cert" + nul + ".pem", "key.pem", kFolder + "cert\\0.pem"},
      {"cert.pem", "C:\\keys\\key.pem" + nul + "x", "C:\\keys\\key.pem\\0x"},
  };
  // A fresh ticket in the cache changes nothing: the name is wrong either way.
  ASSERT_TRUE(login());
  for (const Case& c : cases) {
    client_.reset();
    // Zeroed before the client is rebuilt, so reads during construction count too; not even the
    // cache file may be read.
    files.reads = 0;
    signer.calls.clear();
    urls.clear();
    EXPECT_FALSE(client().login(c.cert, c.key, "", "wslsp")) << c.shown;
    EXPECT_EQ(client().errorCode(), -1);
    EXPECT_EQ(client().errorDesc(), format(messages::kNulInFileName, {c.shown}));
    EXPECT_EQ(client().token(), "");
    EXPECT_EQ(files.reads, 0) << c.shown;
    EXPECT_TRUE(signer.calls.empty()) << c.shown;
    EXPECT_TRUE(urls.empty()) << c.shown;
  }
}

TEST_F(LoginClientTest, AFailureTextKeepsWhatFollowsANul) {
  // The NUL is added as a char, since inside a plain literal it would end the string at "C:\a". It
  // must come out as two visible characters, with the rest of the text after it.
  signer.failure = std::string("Cannot open file \"C:\\a") + '\0' + "b\". Access is denied.";
  EXPECT_FALSE(login());
  EXPECT_EQ(client().errorDesc(), "Cannot open file \"C:\\a\\0b\". Access is denied.");
}

TEST_F(LoginClientTest, BareFileNamesComeFromTheModuleFolder) {
  // A forward slash does not stop the folder from being added, as "certs/cert.pem" shows. A drive
  // letter, even without a backslash after it, a leading ".." and a network share leave the name
  // as given.
  struct Case {
    const char* given;
    std::string used;
  } cases[] = {
      {"cert.pem", kFolder + "cert.pem"},
      {"certs/cert.pem", kFolder + "certs/cert.pem"},
      {"C:cert.pem", "C:cert.pem"},
      {"..\\cert.pem", "..\\cert.pem"},
      {"\\\\server\\share\\cert.pem", "\\\\server\\share\\cert.pem"},
  };
  for (const Case& c : cases) {
    signer.calls.clear();
    client().login(c.given, c.given, "", "wslsp");
    ASSERT_EQ(signer.calls.size(), 1u);
    EXPECT_EQ(signer.calls[0].certificate, c.used);
    EXPECT_EQ(signer.calls[0].key, c.used);
    // Without this the next round would find the ticket just cached and sign nothing, and the
    // count of one call would fail.
    files.files.clear();
  }
}

TEST_F(LoginClientTest, ProxySettingsReachTheTransportOnlyWhenEnabled) {
  // Filling in the proxy fields is not enough: with proxyEnabled left alone, the transport must
  // see an empty proxy and password.
  client().proxy = "127.0.0.1:8888";
  client().proxyUserName = "user";
  client().proxyPassword = "secret";
  login();
  EXPECT_EQ(transport.lastOptions.proxy, "");
  EXPECT_EQ(transport.lastOptions.proxyPassword, "");

  // Drops the cached ticket so that the second login reaches the transport again and replaces
  // lastOptions.
  files.files.clear();
  client().proxyEnabled = true;
  login();
  EXPECT_EQ(transport.lastOptions.proxy, "127.0.0.1:8888");
  EXPECT_EQ(transport.lastOptions.proxyUserName, "user");
  EXPECT_EQ(transport.lastOptions.proxyPassword, "secret");
}

TEST_F(LoginClientTest, CuitReadsBackAsItsDigits) {
  client().setCuit("30712345671");
  EXPECT_EQ(client().cuit(), "30712345671");
  // A refused value leaves the earlier number in place, so a caller that catches the error keeps a
  // usable client.
  EXPECT_THROW(client().setCuit("30-71234567-1"), Error);
  EXPECT_EQ(client().cuit(), "30712345671");
  client().setCuit("0");
  EXPECT_EQ(client().cuit(), "0");
}

// The whole string must be a decimal integer that fits 32 bits, with an optional sign.
// "99999999999" exceeds 2147483647, and "12a" and " 12" hold other characters, so these give -1,
// as names do.
TEST(FaultErrorCode, OnlyDecimalIntegersCount) {
  struct Case {
    const char* code;
    int32_t value;
  } cases[] = {{"600", 600}, {"-5", -5},          {"+7", 7},   {"ns1:cms.bad", -1},
               {"", -1},     {"99999999999", -1}, {"12a", -1}, {" 12", -1}};
  for (const Case& c : cases) EXPECT_EQ(faultErrorCode(c.code), c.value) << c.code;
}

}  // namespace
}  // namespace corvel::wsaa

namespace corvel::wsaa {
namespace {

using namespace testing;

// The login over the real LoginCms binding, with only the HTTP exchange faked.
class LoginClientOverBinding : public ::testing::Test {
 protected:
  FakeFiles files;
  FakeProtector protector;
  FakeClock clock;
  FakeSigner signer;
  FakeTransport transport;
  // Declared after the fakes because it is built on them. The logins in this fixture's tests all
  // fail, so no ticket is cached and each login goes out to the transport.
  LoginClient client{
      LoginServices{files, protector, clock, signer, transport, [] { return 1; }, loginCms},
      ModuleLocation{"C:\\app\\", "Corvel.dll"}, kLoginFormatSettings};
};

TEST_F(LoginClientOverBinding, CapturesTheExchangeAndPassesTheProxyOn) {
  // A status of 500 with a SOAP fault in the body has to be reported as that fault: its
  // faultstring gives the text, and its faultcode adds the line about the environments.
  transport.reply.status = 500;
  transport.reply.body =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope "
      "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body><soapenv:Fault>"
      "<faultcode xmlns:ns1=\"http://xml.apache.org/axis/\">ns1:cms.cert.untrusted</faultcode>"
      "<faultstring>Certificado no emitido por AC de confianza</faultstring></soapenv:Fault>"
      "</soapenv:Body></soapenv:Envelope>";
  client.proxy = "10.0.0.1:3128";
  client.proxyUserName = "u";
  client.proxyPassword = "p";
  client.proxyEnabled = true;

  EXPECT_FALSE(client.login("C:\\certs\\prod.crt", "C:\\certs\\prod.key", "", "wslsp"));
  EXPECT_EQ(client.errorCode(), -1);
  EXPECT_EQ(client.errorDesc(),
            "Certificado no emitido por AC de confianza\nEl certificado C:\\certs\\prod.crt es de "
            "entorno "
            "de producci\xC3\xB3n y la URL  es de entorno de testing");
  ASSERT_EQ(transport.requests.size(), 1u);
  EXPECT_EQ(client.xmlRequest(), transport.requests[0].body);
  EXPECT_NE(client.xmlRequest().find("<in0>Q01T</in0>"), std::string::npos);
  EXPECT_EQ(client.xmlResponse(), transport.reply.body);
  EXPECT_EQ(transport.lastOptions.proxy, "10.0.0.1:3128");
  EXPECT_EQ(transport.lastOptions.proxyUserName, "u");
  EXPECT_EQ(transport.lastOptions.proxyPassword, "p");
  EXPECT_EQ(transport.lastOptions.receiveTimeoutMs, 120000u);
}

// The capture shows what the last exchange brought: an error page that the
// HTTP rules refuse, and nothing at all when no reply came.
TEST_F(LoginClientOverBinding, CaptureIsTheLastExchangesReplyOrNothing) {
  const struct {
    const char* name;
    int status;
    std::string contentType, body;
  } pages[] = {
      {"404 page", 404, "text/html", "<html>gone</html>"},
      {"plain text", 200, "text/plain", "BL6212898970680 500"},
  };
  for (const auto& page : pages) {
    transport.reply = {page.status, "x", page.contentType, page.body};
    EXPECT_FALSE(client.login("a.crt", "a.key", "", "wslsp")) << page.name;
    EXPECT_EQ(client.xmlResponse(), page.body) << page.name;
  }
  // The earlier pages left a reply in the capture. With no answer it must become empty, while the
  // request that went out is still shown.
  transport.failure = "timeout";
  EXPECT_FALSE(client.login("a.crt", "a.key", "", "wslsp"));
  EXPECT_EQ(client.xmlResponse(), "");
  EXPECT_NE(client.xmlRequest().find("<in0>Q01T</in0>"), std::string::npos);
}

// A reply of undeclared length cut before its document ends is no reply: the
// login fails as for a lost connection and shows none. The same bytes with a
// declared length arrived whole and keep the parser's text.
TEST_F(LoginClientOverBinding, AReplyCutBeforeItsEndIsATransportFailure) {
  const std::string cut =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soapenv:Envelope "
      "xmlns:soapenv=\"http://schemas.xmlsoap.org/soap/envelope/\"><soapenv:Body>"
      "<loginCmsResponse xmlns=\"https://wsaahomo.afip.gov.ar/ws/services/LoginCms\">"
      "<loginCmsReturn>&lt;?xml version=&quot;1.0&quot;";
  transport.reply.body = cut;
  EXPECT_FALSE(client.login("a.crt", "a.key", "", "wslsp"));
  EXPECT_EQ(client.errorCode(), -1);
  EXPECT_EQ(client.errorDesc(),
            "La respuesta del servicio se cort\xC3\xB3: llegaron " + std::to_string(cut.size()) +
                " bytes y el documento no termin\xC3\xB3 - URL:" + kHomologationLoginUrl +
                " - SOAPAction:\"\"");
  EXPECT_EQ(client.xmlResponse(), "");
  EXPECT_NE(client.xmlRequest().find("<in0>Q01T</in0>"), std::string::npos);

  // The body is unchanged; this flag alone moves the failure from the transport to the parser.
  transport.reply.lengthDeclared = true;
  EXPECT_FALSE(client.login("a.crt", "a.key", "", "wslsp"));
  EXPECT_EQ(client.errorCode(), -1);
  // A result of 0 from rfind with start position 0 means that the text begins with this message;
  // the position after it is left open.
  EXPECT_EQ(
      client.errorDesc().rfind("XML error: the document ends inside element <loginCmsReturn>", 0),
      0u)
      << client.errorDesc();
  EXPECT_EQ(client.xmlResponse(), cut);
  // Two logins, two requests: a reply that was cut is not fetched again.
  EXPECT_EQ(transport.requests.size(), 2u);
}

}  // namespace
}  // namespace corvel::wsaa
