// The WinINet transport against the stand-in server, through the agency's real
// host names (the test namespace maps them to loopback).
#include "win/wininet_transport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>
// clang-format off
#include <psapi.h>  // after windows.h
// clang-format on
#include <wininet.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "support/standin.h"
#include "win/messages.h"
#include "win/system_error.h"
#include "xml/xml.h"

namespace {

using corvel::soap::HttpRequest;
using corvel::soap::HttpResponse;
using corvel::soap::TransportError;
using corvel::soap::TransportOptions;
using corvel::win::internetErrorText;
using corvel::win::systemErrorText;
using corvel::win::WinInetTransport;

const std::string kWslsp = "https://fwshomo.afip.gov.ar/wslsp/LspService";
const std::string kLogin = "https://wsaahomo.afip.gov.ar/ws/services/LoginCms";
// Serves both as the SOAPAction prefix and as the body's XML namespace in lastNumberQuery, so the
// two stay in step.
const std::string kNs = "http://serviciosjava.afip.gob.ar/wslsp/";
const std::string kXml = "text/xml; charset=utf-8";

// A request the WSLSP stand-in accepts (schema-valid, right SOAPAction).
HttpRequest lastNumberQuery() {
  HttpRequest r;
  r.url = kWslsp;
  r.soapAction = kNs + "consultarUltimoNroComprobantePorPtoVta";
  r.contentType = kXml;
  // The token holds the bytes C3 B1 (one non-ASCII letter in UTF-8), so a charset conversion on
  // the way would change the body and its length, and the byte comparison in
  // PostArrivesByteForByteWithItsHeaders would show it.
  r.body =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
      "<SOAP-ENV:Body><ConsultarUltimoNroComprobantePorPtoVtaReq xmlns=\"" +
      kNs +
      "\">"
      "<auth xmlns=\"\"><token>t\xc3\xb1</token><sign>s</sign><cuit>20123456789</cuit></auth>"
      "<solicitud "
      "xmlns=\"\"><puntoVenta>3</puntoVenta><tipoComprobante>186</tipoComprobante></solicitud>"
      "</ConsultarUltimoNroComprobantePorPtoVtaReq></SOAP-ENV:Body></SOAP-ENV:Envelope>";
  return r;
}

// A minimal POST for tests that script the reply or expect the request to fail, so its body need
// not fit the service's schema. Both arguments are taken by value and moved into the request.
HttpRequest plainPost(std::string url = kWslsp, std::string body = "<x/>") {
  HttpRequest r;
  r.url = std::move(url);
  r.soapAction = kNs + "dummy";
  r.contentType = kXml;
  r.body = std::move(body);
  return r;
}

// The message of the TransportError that `post` throws ("" if it returns).
std::string transportFailure(const HttpRequest& request, const TransportOptions& options = {}) {
  try {
    // Uses a transport of its own, not the fixture's, so a failure provoked here leaves no state
    // in that object. Exceptions of another type are not caught and fail the calling test.
    WinInetTransport().post(request, options);
  } catch (const TransportError& e) {
    return e.what();
  }
  return "";
}

class WinInetTransportTest : public ::testing::Test {
 protected:
  void SetUp() override { standin::reset(); }
  WinInetTransport transport;
};

TEST_F(WinInetTransportTest, PostArrivesByteForByteWithItsHeaders) {
  const HttpRequest request = lastNumberQuery();
  const HttpResponse response = transport.post(request, {});

  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.statusText, "OK");
  EXPECT_EQ(response.contentType, "text/xml;charset=utf-8");
  // rfind with position 0 can match only at the very start, so this is a "starts with" test that
  // does not scan the rest of the body.
  EXPECT_EQ(response.body.rfind("<?xml version='1.0' encoding='UTF-8'?><S:Envelope", 0), 0u)
      << response.body;
  EXPECT_NE(response.body.find("<nroComprobante>0</nroComprobante>"), std::string::npos);

  const auto seen = standin::requests();
  // ASSERT, not EXPECT, because the lines below index seen[0] and must not run on an empty list.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].requestLine, "POST /wslsp/LspService HTTP/1.1");
  EXPECT_EQ(seen[0].host, "fwshomo.afip.gov.ar");
  // The URL names no port, so 443 has to come from the https scheme.
  EXPECT_EQ(seen[0].port, 443);
  // The request holds the action without quotes; the transport adds the pair of quotes that SOAP
  // 1.1 wants around the header's value.
  EXPECT_EQ(seen[0].header("SOAPAction"), "\"" + kNs + "consultarUltimoNroComprobantePorPtoVta\"");
  EXPECT_EQ(seen[0].header("Content-Type"), kXml);
  EXPECT_EQ(seen[0].header("User-Agent"), "Corvel/1.0");
  EXPECT_EQ(seen[0].header("Content-Length"), std::to_string(request.body.size()));
  EXPECT_EQ(seen[0].body, request.body);
}

TEST_F(WinInetTransportTest, BodiesOfAnySizeArriveUnchanged) {
  // Sizes on and around multiples of 32768: none, exactly one, one byte more, 3 * 32768 + 123 =
  // 98427, and 1048576. A body cut or repeated at such an edge shows up as a wrong size or
  // content.
  for (const size_t size :
       {size_t{0}, size_t{32768}, size_t{32769}, size_t{3 * 32768 + 123}, size_t{1} << 20}) {
    SCOPED_TRACE(size);
    // SetUp ran once for the whole loop, so each size needs its own reset, or the request count
    // below would grow with every round.
    standin::reset();
    standin::script(
        R"({"kind": "reply", "contentType": "text/xml;charset=utf-8", "body": "<ok/>"})");
    std::string body(size, '\0');
    // The literal has 14 characters, and index 14 is its closing NUL, so the pattern repeats every
    // 15 bytes with NULs at 12 and 14. With CR, LF and non-ASCII bytes in it too, code that treats
    // the body as a C string or as text would alter it.
    for (size_t i = 0; i < size; ++i)
      body[i] = static_cast<char>("<a>\xc3\xb1&amp;\r\n\0z"[i % 15]);
    const HttpResponse response = transport.post(plainPost(kWslsp, body), {});
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "<ok/>");
    const auto seen = standin::requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].body.size(), size);
    // Compared inside EXPECT_TRUE so that a mismatch does not print up to 1 MiB of bytes; the size
    // check above gives the readable hint.
    EXPECT_TRUE(seen[0].body == body);
  }
}

TEST_F(WinInetTransportTest, LargeRepliesAreReadWhole) {
  // 3 << 20 is 3145728 bytes. A chunked reply carries no Content-Length, so the transport has to
  // go on reading until the data ends and cannot size the body beforehand.
  const std::string big(3 << 20, 'q');
  standin::script(R"({"kind": "reply", "contentType": "text/xml", "chunked": true, "body": )" +
                  standin::quote(big) + "}");
  EXPECT_EQ(transport.post(plainPost(), {}).body, big);
}

// The reader takes documents up to its limit, so a reply up to it arrives
// whole and one past it is refused as soon as it shows: from its declared
// length, or once that many bytes have come.
TEST_F(WinInetTransportTest, RepliesPastTheDocumentLimitAreRefusedWithoutKeepingThem) {
  const size_t limit = corvel::xml::kMaxDocumentBytes;
  auto large = [](size_t size, bool chunked) {
    return R"({"kind": "large", "size": )" + std::to_string(size) + R"(, "chunked": )" +
           (chunked ? "true" : "false") + "}";
  };
  standin::script(large(limit, true));
  EXPECT_EQ(transport.post(plainPost(), {}).body.size(), limit);

  const std::string refused = "La respuesta del servicio supera el l\xC3\xADmite de 64 MiB (" +
                              std::to_string(limit) + " bytes) de un documento";
  standin::script(large(limit + 1, false));
  EXPECT_EQ(transportFailure(plainPost()), refused);

  // Without a declared length: the process does not grow by the reply's size.
  PROCESS_MEMORY_COUNTERS before{}, after{};
  ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before));
  standin::script(large(size_t{300} << 20, true));
  EXPECT_EQ(transportFailure(plainPost()), refused);
  ASSERT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after));
  EXPECT_LT(after.PeakWorkingSetSize, before.PeakWorkingSetSize + (size_t{200} << 20));
}

// Replies below 300 and above are all handed back as they came.
TEST_F(WinInetTransportTest, RepliesAreReturnedAsTheyCame) {
  struct Case {
    const char* name;
    std::string action;
    int status;
    std::string statusText, contentType, bodyPart;
  };
  const Case cases[] = {
      {"404",
       R"({"status": 404, "reason": "Not Found", "contentType": "text/html", "body": "<html>gone</html>"})",
       404, "Not Found", "text/html", "<html>gone</html>"},
      {"500 fault", R"({"kind": "fault", "faultcode": "S:Server", "faultstring": "Error interno"})",
       500, "Internal Server Error", "text/xml;charset=utf-8",
       "<faultstring>Error interno</faultstring>"},
      {"text/html", R"({"contentType": "text/html", "body": "<html/>"})", 200, "OK", "text/html",
       "<html/>"},
      {"text/plain", R"({"contentType": "text/plain", "body": "hola"})", 200, "OK", "text/plain",
       "hola"},
      {"gateway", R"({"kind": "gateway"})", 200, "OK", "",
       "BL6212898970680 2026-10-02 15:08:26 500"},
      {"empty", R"({"kind": "empty"})", 200, "OK", "text/xml;charset=utf-8", ""},
      {"redirect",
       R"({"kind": "redirect", "location": "https://serviciosjava.afip.gob.ar/wslsp/LspService"})",
       302, "Found", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::reset();
    standin::script(c.action);
    // No reply in the table may raise a TransportError, the 404 and 500 included: an HTTP error
    // status is a result for the caller to judge, and the exception is kept for requests that got
    // no reply.
    const HttpResponse response = transport.post(plainPost(), {});
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.statusText, c.statusText);
    EXPECT_EQ(response.contentType, c.contentType);
    EXPECT_NE(response.body.find(c.bodyPart), std::string::npos) << response.body;
    EXPECT_EQ(standin::requests().size(), 1u) << "the redirect must not be followed";
  }
}

// Each request asks for a connection of its own, which the server closes
// after its reply: WinINet sends a request again, unseen, when a connection
// it kept for reuse closes without an answer.
TEST_F(WinInetTransportTest, EachRequestGoesOnAConnectionOfItsOwn) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(transport.post(lastNumberQuery(), {}).status, 200);
  const auto seen = standin::requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NE(seen[0].connection, seen[1].connection);
  EXPECT_NE(seen[1].connection, seen[2].connection);
  for (const auto& r : seen) EXPECT_EQ(r.header("Connection"), "close");
}

// A connection that ends without a whole reply, after a request on the same
// server: a transport failure, and the request went once, whether the
// service took it or not.
TEST_F(WinInetTransportTest, AConnectionThatEndsWithoutAWholeReplyFailsAndSendsNothingTwice) {
  const std::string fixture = standin::fixture("consultarUltimoNroComprobantePorPtoVta");
  HttpRequest large = lastNumberQuery();
  large.body.insert(large.body.find("<SOAP-ENV:Body>"), 40000, ' ');
  // A connection closed or reset shows as a reply without a status, or as the
  // system's error where it fails the send itself (Windows may).
  const std::vector<std::string> ended = {internetErrorText(ERROR_INTERNET_CONNECTION_RESET),
                                          internetErrorText(ERROR_INTERNET_CONNECTION_ABORTED),
                                          corvel::win::messages::kNoAnswer};
  const struct {
    const char* name;
    std::string action;
    bool large;                         // a body that goes in pieces
    std::vector<std::string> failures;  // any of them
  } cases[] = {
      {"closed before the service took it", R"({"kind": "close"})", false, ended},
      {"closed after the service took it", R"({"kind": "close", "handled": true})", false, ended},
      {"closed after the service took a large request", R"({"kind": "close", "handled": true})",
       true, ended},
      {"reset after the service took it", R"({"kind": "abort", "handled": true})", false, ended},
      {"cut short",
       R"({"kind": "cut", "bytes": 100})",
       false,
       {corvel::format(corvel::win::messages::kCutShort, {"100", std::to_string(fixture.size())})}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    standin::reset();
    ASSERT_EQ(transport.post(lastNumberQuery(), {}).status, 200);
    standin::script(c.action);
    EXPECT_THAT(c.failures,
                ::testing::Contains(transportFailure(c.large ? large : lastNumberQuery())));
    EXPECT_EQ(standin::requests().size(), 2u) << "the first request, and this one once";
  }
}

// Only a reply that declared its length has had its body checked whole by
// the transport: a chunked one cut before its last chunk ends without an
// error, as if it were whole, and only its document can tell.
TEST_F(WinInetTransportTest, TellsWhetherTheReplyDeclaredItsLength) {
  const std::string fixture = standin::fixture("consultarUltimoNroComprobantePorPtoVta");
  const struct {
    const char* name;
    std::string action;  // "" for the handler's own, chunked answer
    bool declared;
    std::string body;
  } cases[] = {
      {"chunked, as the agency answers", "", false, fixture},
      {"with a Content-Length", R"({"contentType": "text/xml", "body": "<a/>"})", true, "<a/>"},
      {"chunked and cut", R"({"kind": "cut", "chunked": true, "bytes": 100})", false,
       fixture.substr(0, 100)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    standin::reset();
    if (!c.action.empty()) standin::script(c.action);
    const HttpResponse response = transport.post(lastNumberQuery(), {});
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.lengthDeclared, c.declared);
    EXPECT_EQ(response.body, c.body);
  }
}

// An untrusted issuer, and a trusted certificate that does not name the host
// asked for (localhost is loopback too, but not among its names).
TEST_F(WinInetTransportTest, CertificateThatDoesNotVerifyFailsWithTheSystemsText) {
  // Which certificate error the system reports is its own choice (Wine says
  // the revocation check failed for the untrusted issuer); it must be one of
  // them, in its words.
  std::vector<std::string> certificateTexts;
  for (const DWORD code : {ERROR_INTERNET_SEC_CERT_DATE_INVALID, ERROR_INTERNET_SEC_CERT_CN_INVALID,
                           ERROR_INTERNET_INVALID_CA, ERROR_INTERNET_SEC_CERT_ERRORS,
                           ERROR_INTERNET_SEC_CERT_NO_REV, ERROR_INTERNET_SEC_CERT_REV_FAILED,
                           ERROR_INTERNET_SEC_INVALID_CERT, ERROR_INTERNET_SECURITY_CHANNEL_ERROR})
    certificateTexts.push_back(internetErrorText(code));
  for (const std::string& url : {"https://fwshomo.afip.gov.ar:" +
                                     standin::env("CORVEL_UNTRUSTED_PORT") + "/wslsp/LspService",
                                 std::string("https://localhost/wslsp/LspService")}) {
    SCOPED_TRACE(url);
    EXPECT_THAT(certificateTexts, ::testing::Contains(transportFailure(plainPost(url))));
  }
  EXPECT_TRUE(standin::requests().empty());
}

TEST_F(WinInetTransportTest, NoListenerOrNoHttpUrlFailsWithAText) {
  EXPECT_EQ(transportFailure(plainPost("https://fwshomo.afip.gov.ar:9/wslsp/LspService")),
            internetErrorText(ERROR_INTERNET_CANNOT_CONNECT));
  EXPECT_EQ(transportFailure(plainPost("ftp://fwshomo.afip.gov.ar/wslsp")),
            "URL no soportada: ftp://fwshomo.afip.gov.ar/wslsp");
  EXPECT_EQ(transportFailure(plainPost("no es una URL")),
            internetErrorText(ERROR_INTERNET_UNRECOGNIZED_SCHEME));
}

// Also for a body sent in pieces, where Wine shows the expired wait as a
// reply without a status, which must not pass for a closed connection.
TEST_F(WinInetTransportTest, SlowServerFailsAfterTheReceiveTimeout) {
  HttpRequest large = lastNumberQuery();
  large.body.insert(large.body.find("<SOAP-ENV:Body>"), 40000, ' ');
  TransportOptions options;
  options.receiveTimeoutMs = 2000;
  for (const HttpRequest& request : {lastNumberQuery(), large}) {
    SCOPED_TRACE(request.body.size());
    standin::reset();
    // WinINet may report the expired timeout up to 6 s late, as Microsoft
    // documents: the upper bound allows for that, and the reply comes later.
    standin::script(R"({"kind": "pass", "delay": 10})");
    const auto start = std::chrono::steady_clock::now();
    const std::string text = transportFailure(request, options);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // Windows reports the expired receive timeout as a timeout, Wine as an
    // aborted connection; either way the system's text, after the timeout.
    EXPECT_THAT(text, ::testing::AnyOf(internetErrorText(ERROR_INTERNET_TIMEOUT),
                                       internetErrorText(ERROR_INTERNET_CONNECTION_ABORTED)));
    EXPECT_GE(elapsed, std::chrono::milliseconds(1900));
    EXPECT_LT(elapsed, std::chrono::milliseconds(2000 + 6000 + 1000));
  }
}

TEST(ErrorTexts, NameTheFailureOnOneLineAndFallBackToTheCode) {
  EXPECT_FALSE(internetErrorText(ERROR_INTERNET_TIMEOUT).empty());
  EXPECT_EQ(internetErrorText(ERROR_INTERNET_TIMEOUT).find("\n"), std::string::npos);
  // Outside WinINet's range the transport's text is the system's.
  EXPECT_FALSE(systemErrorText(ERROR_ACCESS_DENIED).empty());
  EXPECT_EQ(systemErrorText(ERROR_ACCESS_DENIED).find("\n"), std::string::npos);
  EXPECT_EQ(internetErrorText(ERROR_ACCESS_DENIED), systemErrorText(ERROR_ACCESS_DENIED));
  EXPECT_EQ(systemErrorText(0x2FFFFFFF), "Error del sistema 805306367");
  EXPECT_EQ(internetErrorText(0x2FFFFFFF), "Error del sistema 805306367");
}

// Adds the proxy settings and the proxy's log to the fixture; the reset in SetUp and the transport
// object are inherited.
class ProxyTest : public WinInetTransportTest {
 protected:
  // Address and user come from the environment and are the same for all the tests here. The
  // password is the argument because one test needs a wrong one.
  TransportOptions viaProxy(const std::string& password) {
    TransportOptions o;
    o.proxy = standin::env("CORVEL_PROXY");
    o.proxyUserName = standin::env("CORVEL_PROXY_USER");
    o.proxyPassword = password;
    return o;
  }
  // A login request; each test logs in to a host of its own.
  HttpRequest login(const std::string& url) {
    HttpRequest r = plainPost(url, "<loginCms/>");
    r.soapAction = "";
    return r;
  }
  std::string proxyLog() {
    // Reads the log from the start at each call. Offsets taken from one result fit a later one
    // because both are read in the same mode and the proxy appends to the file.
    std::ifstream in(standin::hostPath(standin::env("CORVEL_SERVICES_DIR") + "/tinyproxy.log"));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

TEST_F(ProxyTest, LoginGoesThroughTheProxyWithCredentialsForItOnly) {
  standin::script(
      R"({"path": "/ws/services/LoginCms", "contentType": "text/xml;charset=utf-8", "body": "<ok/>"})");
  // Remembers where the log ends now, so that the search below cannot be satisfied by a CONNECT
  // line from an earlier login.
  const size_t logBefore = proxyLog().size();
  const HttpResponse response =
      transport.post(login(kLogin), viaProxy(standin::env("CORVEL_PROXY_PASSWORD")));
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "<ok/>");

  const auto seen = standin::requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].host, "wsaahomo.afip.gov.ar");
  EXPECT_EQ(seen[0].header("SOAPAction"), "\"\"");
  // The credentials belong in the CONNECT exchange with the proxy. Inside the tunnel they would
  // reach the agency's server, so neither header may turn up there.
  EXPECT_FALSE(seen[0].has("Proxy-Authorization"));
  EXPECT_FALSE(seen[0].has("Authorization"));
  // The 200 above would also come back from a direct connection; this log line is what proves the
  // route.
  EXPECT_NE(proxyLog().find("CONNECT wsaahomo.afip.gov.ar:443", logBefore), std::string::npos)
      << proxyLog();
}

TEST_F(ProxyTest, LargeBodiesGoThroughTheProxyUnchanged) {
  standin::script(R"({"contentType": "text/xml;charset=utf-8", "body": "<ok/>"})");
  HttpRequest request = login("https://serviciosjava.afip.gob.ar/wslsp/LspService");
  // Replaces the short login body with 100000 bytes, so the upload takes the large-body path while
  // going through the tunnel.
  request.body.assign(100000, 'p');
  const HttpResponse response =
      transport.post(request, viaProxy(standin::env("CORVEL_PROXY_PASSWORD")));
  EXPECT_EQ(response.status, 200);
  const auto seen = standin::requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].body == request.body);
  EXPECT_FALSE(seen[0].has("Proxy-Authorization"));
}

// A proxy that authenticates each request (Basic) keeps what a direct call
// has: each request on a connection of its own, closed after its reply.
TEST_F(ProxyTest, EachRequestGoesOnAConnectionOfItsOwnThroughTheProxy) {
  standin::script(R"({"contentType": "text/xml;charset=utf-8", "body": "<ok/>", "times": 3})");
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(transport
                  .post(login("https://serviciosjava.afip.gob.ar/wslsp/LspService"),
                        viaProxy(standin::env("CORVEL_PROXY_PASSWORD")))
                  .status,
              200);
  const auto seen = standin::requests();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_NE(seen[0].connection, seen[1].connection);
  EXPECT_NE(seen[1].connection, seen[2].connection);
  for (const auto& r : seen) EXPECT_EQ(r.header("Connection"), "close");
}

TEST_F(ProxyTest, WrongProxyPasswordNeverReachesTheServerNorTheErrorText) {
  const std::string password = "no-es-la-clave-7319";
  // A refusal may surface as a response or as a TransportError. Both branches store their text
  // here, so the password check after the try covers whichever one happened.
  std::string outcome;
  try {
    const HttpResponse response =
        transport.post(login("https://wsaa.afip.gov.ar/ws/services/LoginCms"), viaProxy(password));
    outcome = std::to_string(response.status) + " " + response.statusText + " " + response.body;
    // tinyproxy refuses wrong credentials with 401, missing ones with 407.
    EXPECT_THAT(response.status, ::testing::AnyOf(401, 407)) << outcome;
  } catch (const TransportError& e) {
    outcome = e.what();
  }
  EXPECT_EQ(outcome.find(password), std::string::npos) << outcome;
  EXPECT_TRUE(standin::requests().empty());
}

}  // namespace
