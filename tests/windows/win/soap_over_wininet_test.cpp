// The SOAP engine and the WSLSP binding over WinINet against the stand-in: a
// call that the stand-in accepts, and the error texts the caller sees when the
// exchange goes wrong.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>
#include <wininet.h>

#include "contract/lsp_service.h"
#include "soap/messages.h"
#include "soap/soap_client.h"
#include "support/standin.h"
#include "win/wininet_transport.h"

namespace {

using namespace corvel;
using ::testing::AnyOf;

const std::string kUrl = "https://fwshomo.afip.gov.ar/wslsp/LspService";
const std::string kAction =
    "http://serviciosjava.afip.gob.ar/wslsp/consultarUltimoNroComprobantePorPtoVta";

class SoapOverWinInet : public ::testing::Test {
 protected:
  // The server outlives each test, so its state is cleared first. The client is new for every
  // test, so a changed URL or timeout does not leak into the next one.
  void SetUp() override {
    standin::reset();
    client_->setOptions(soap::soDontSendEmptyNodes | soap::soUTF8InHeader);
    port_ = contract::GetLspPortType(false, kUrl, client_);
  }

  // Sends the same fixed request each time, so the outcome depends only on what was scripted and
  // how client_ is set up.
  std::unique_ptr<contract::ConsultarUltimoNroComprobantePorPtoVtaResp> lastNumber() {
    contract::ConsultarUltimoNroComprobantePorPtoVtaReq request;
    request.auth = std::make_unique<contract::Auth>();
    request.auth->token = u"T";
    request.auth->sign = u"S";
    request.auth->cuit = 20123456789;
    request.solicitud = std::make_unique<contract::ConsultarUltNroComprobantePorPtoVtaSolicitud>();
    request.solicitud->puntoVenta = 3;
    request.solicitud->tipoComprobante = 186;
    return port_->consultarUltimoNroComprobantePorPtoVta(request);
  }

  // The message of the error the call raises ("" if it succeeds).
  std::string failure() {
    // A call that unexpectedly succeeds gives "", which matches none of the expected texts and so
    // fails the comparison.
    try {
      lastNumber();
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }

  std::string transportFailureText(DWORD code, const std::string& url = kUrl) {
    return win::internetErrorText(code) + " - URL:" + url + " - SOAPAction:\"" + kAction + "\"";
  }

  // Shared with port_, so tests can change the URL or the timeouts here after SetUp and the next
  // call through port_ picks them up.
  std::shared_ptr<soap::SoapClient> client_ =
      std::make_shared<soap::SoapClient>(std::make_shared<win::WinInetTransport>());
  std::shared_ptr<contract::LspPortType> port_;
};

TEST_F(SoapOverWinInet, ACallTheStandInAcceptsIsReadIntoItsReply) {
  standin::script(R"({"kind": "fixture", "case": "grande"})");
  const auto reply = lastNumber();
  ASSERT_TRUE(reply && reply->respuesta);
  // 4294967321 is 2^32 + 25; a reply number cut to 32 bits would arrive as 25.
  EXPECT_EQ(reply->respuesta->nroComprobante, 4294967321);
  const auto seen = standin::requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].header("SOAPAction"), "\"" + kAction + "\"");

  // Called after the recordings were fetched, so the count of one above covers lastNumber alone.
  const auto dummy = port_->dummy();
  ASSERT_TRUE(dummy && dummy->respuesta);
  EXPECT_EQ(dummy->respuesta->appserver, u"OK");
}

TEST_F(SoapOverWinInet, FailedExchangesRaiseTheirTexts) {
  const struct {
    const char* name;
    std::string action, message;
  } cases[] = {
      {"404",
       R"({"status": 404, "reason": "Not Found", "contentType": "text/html", "body": "<html/>"})",
       "Not Found (404) - '" + kUrl + "'"},
      {"500 with fault",
       R"({"kind": "fault", "faultcode": "S:Server", "faultstring": "Error interno de la base"})",
       "Error interno de la base"},
      {"text/html", R"({"contentType": "text/html", "body": "<html/>"})",
       "Received content of invalid Content-Type setting: text/html - SOAP expects \"text/xml\""},
      {"redirect",
       R"({"kind": "redirect", "location": "https://serviciosjava.afip.gob.ar/wslsp/LspService"})",
       "Found (302) - '" + kUrl + "'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // SetUp's reset covers only the first case. Repeating it here drops the previous case's
    // recording, so that the count below starts from zero.
    standin::reset();
    standin::script(c.action);
    EXPECT_EQ(failure(), c.message);
    EXPECT_EQ(standin::requests().size(), 1u);
  }
}

// A chunked reply, as the agency's are, whose connection closes before its
// last chunk: WinINet ends the body without an error, and the document,
// stopping before its end, tells that it was cut. The request went once.
TEST_F(SoapOverWinInet, AChunkedReplyCutShortIsATransportFailureWithUrlAndAction) {
  standin::script(R"({"kind": "cut", "chunked": true, "bytes": 100})");
  EXPECT_EQ(failure(), corvel::format(soap::messages::kCutBeforeItsEnd, {"100"}) +
                           " - URL:" + kUrl + " - SOAPAction:\"" + kAction + "\"");
  EXPECT_EQ(standin::requests().size(), 1u);
}

TEST_F(SoapOverWinInet, UntrustedCertificateRaisesTheSystemsTextWithUrlAndAction) {
  const std::string url =
      "https://fwshomo.afip.gov.ar:" + standin::env("CORVEL_UNTRUSTED_PORT") + "/wslsp/LspService";
  client_->setUrl(url);
  // Which certificate error is reported can vary with the WinINet implementation, so any of the
  // four codes is accepted, but the URL and action must follow in each.
  EXPECT_THAT(failure(), AnyOf(transportFailureText(ERROR_INTERNET_INVALID_CA, url),
                               transportFailureText(ERROR_INTERNET_SEC_CERT_ERRORS, url),
                               transportFailureText(ERROR_INTERNET_SEC_CERT_REV_FAILED, url),
                               transportFailureText(ERROR_INTERNET_SEC_INVALID_CERT, url)));
  // The TLS handshake fails before any HTTP is sent, so nothing is recorded. This query still
  // works because the control interface uses plain HTTP on its own connection.
  EXPECT_TRUE(standin::requests().empty());
}

TEST_F(SoapOverWinInet, TimeoutRaisesTheSystemsTextWithUrlAndAction) {
  // Later than the up to 6 s that WinINet may report the timeout late.
  standin::script(R"({"kind": "pass", "delay": 10})");
  client_->transportOptions().receiveTimeoutMs = 2000;
  // Wine reports the expired receive timeout as an aborted connection.
  EXPECT_THAT(failure(), AnyOf(transportFailureText(ERROR_INTERNET_TIMEOUT),
                               transportFailureText(ERROR_INTERNET_CONNECTION_ABORTED)));
}

}  // namespace
