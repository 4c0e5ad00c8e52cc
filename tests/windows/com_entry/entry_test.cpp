// Corvel.wslsp against the stand-ins: its properties, the capture of each
// exchange, the debug files, the login and the four calls.
#include <functional>
#include <string>
#include <vector>

#include "entry_fixture.h"
#include "soap/messages.h"
#include "win/messages.h"
#include "xml/xml.h"

using namespace entrytest;
using corvel::com::ICabeceraLiquidacionRespuesta;
using corvel::com::IConsultarLiquidacionPorNroComprobanteResp;
using corvel::com::IConsultarUltimoNroComprobantePorPtoVtaResp;
using corvel::com::IConsultarUltNroComprobantePorPtoVtaRespuesta;
using corvel::com::IGenerarAjusteReq;
using corvel::com::IGenerarAjusteResp;
using corvel::com::IGenerarLiquidacionReq;
using corvel::com::IGenerarLiquidacionResp;
using corvel::com::ILiquidacionDetalleRespuesta;
using corvel::soap::messages::kCutBeforeItsEnd;
using corvel::win::messages::kCutShort;
using corvel::win::messages::kNoAnswer;

namespace {

// Ends in a slash, so a SOAPAction is this text followed directly by the operation's name.
constexpr char kNs[] = "http://serviciosjava.afip.gob.ar/wslsp/";

// The text with every blank-preceded xmlns="" (any case) taken out.
std::string withoutEmptyDeclarations(std::string s) {
  for (size_t at = 0; (at = s.find(' ', at)) != std::string::npos;) {
    // Nine characters are the length of the declaration with its leading blank; near the end of
    // the text substr gives fewer, which cannot match.
    std::string next = s.substr(at, 9);
    for (char& c : next) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    // After an erase the position stays, because another declaration may now begin there: <a
    // xmlns="" xmlns=""> becomes <a>. Otherwise it must step past the blank, or the loop would
    // find the same one for ever.
    if (next == " xmlns=\"\"")
      s.erase(at, 9);
    else
      ++at;
  }
  return s;
}

// The last-voucher query; its result, or null when the member failed.
ComPtr<IConsultarUltimoNroComprobantePorPtoVtaResp> lastVoucher(Iwslsp* entry, long tipo = 186) {
  ComPtr<IConsultarUltimoNroComprobantePorPtoVtaResp> reply;
  const HRESULT hr = entry->consultarUltimoNroComprobantePorPtoVta(3000, tipo, reply.put());
  // Success and a reply object have to come together: S_OK with a null reply fails here, and so
  // does an error that leaves an object behind. Tests that expect a failure call the member
  // directly, since this helper reports one.
  EXPECT_EQ(SUCCEEDED(hr), bool(reply)) << std::hex << hr;
  if (FAILED(hr)) ADD_FAILURE() << narrow(takeFailure().description);
  return reply;
}

class EntryTest : public testing::Test {
 protected:
  void SetUp() override {
    // The DLL copy and its folder are shared by all tests of the process, so a ticket or debug
    // file left by the previous test has to go before the new entry object is used.
    freshStart();
    removeFile(L"Request.xml");
    removeFile(L"Response.xml");
    entry = newEntry();
    ASSERT_TRUE(entry);
  }
  // The state every query needs to pass the service's checks.
  void ready() {
    // The CUIT goes first because cached tickets belong to a CUIT. A failed ASSERT in here leaves
    // only this helper, not the test that called it.
    ASSERT_EQ(entry->Set_CUIT(20123456789.0), S_OK);
    ASSERT_TRUE(login(entry.get()));
  }
  ComPtr<Iwslsp> entry;
};

TEST_F(EntryTest, StartsInHomologationWithNothingSet) {
  // The starting values of 7 differ from every expected result, so a getter that returns S_OK
  // without writing is noticed.
  VARIANT_BOOL flag = 7;
  ASSERT_EQ(entry->Get_modoProduccion(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  ASSERT_EQ(entry->Get_Depurar(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_FALSE);
  double cuit = 7;
  ASSERT_EQ(entry->Get_CUIT(&cuit), S_OK);
  EXPECT_EQ(cuit, 0);
  long code = 7;
  ASSERT_EQ(entry->Get_ErrorCode(&code), S_OK);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(text(entry.get(), &Iwslsp::Get_ErrorDesc), L"");
  EXPECT_EQ(text(entry.get(), &Iwslsp::Get_XMLRequest), L"");
  EXPECT_EQ(text(entry.get(), &Iwslsp::Get_XMLResponse), L"");
}

TEST_F(EntryTest, CuitPutTruncatesTowardZero) {
  // -1.5 tells truncation from rounding down, which would give -2, and 20123456789.7 needs more
  // than 32 bits for its whole part. Only the first pair names its type; the others are converted
  // to it.
  for (auto [put, get] : {std::pair{2.9, 2.0}, {-1.5, -1.0}, {20123456789.7, 20123456789.0}}) {
    ASSERT_EQ(entry->Set_CUIT(put), S_OK);
    double cuit = 0;
    ASSERT_EQ(entry->Get_CUIT(&cuit), S_OK);
    EXPECT_EQ(cuit, get) << put;
  }
  // 1e300 has no 64-bit integer value, so the put is refused and the last CUIT accepted by the
  // loop stays in place.
  EXPECT_EQ(entry->Set_CUIT(1e300), E_UNEXPECTED);
  EXPECT_NE(takeFailure().description.find(L"64 bits"), std::wstring::npos);
  double cuit = 0;
  ASSERT_EQ(entry->Get_CUIT(&cuit), S_OK);
  EXPECT_EQ(cuit, 20123456789.0);
}

TEST_F(EntryTest, BooleansReadBackAsComTrue) {
  VARIANT_BOOL flag = 0;
  // Clients may pass 1 for true, while COM's true is -1; the getter has to give back VARIANT_TRUE
  // and not the number stored.
  ASSERT_EQ(entry->Set_Depurar(1), S_OK);
  ASSERT_EQ(entry->Get_Depurar(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);
  ASSERT_EQ(entry->Set_modoProduccion(1), S_OK);
  ASSERT_EQ(entry->Get_modoProduccion(&flag), S_OK);
  EXPECT_EQ(flag, VARIANT_TRUE);
}

TEST_F(EntryTest, ProductionSwitchMovesTheServiceUrl) {
  ready();
  ASSERT_TRUE(lastVoucher(entry.get()));
  // The switch acts on the next call of the same object, with no new login: the ticket already
  // held goes to the other host.
  ASSERT_EQ(entry->Set_modoProduccion(1), S_OK);
  ASSERT_TRUE(lastVoucher(entry.get()));
  ASSERT_EQ(entry->Set_modoProduccion(0), S_OK);
  ASSERT_TRUE(lastVoucher(entry.get()));
  const auto sent = wslspRequests();
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].host, "fwshomo.afip.gov.ar");
  EXPECT_EQ(sent[1].host, "serviciosjava.afip.gob.ar");
  EXPECT_EQ(sent[2].host, "fwshomo.afip.gov.ar");
  EXPECT_EQ(sent[2].header("Host"), "fwshomo.afip.gov.ar");
}

TEST_F(EntryTest, QueriesCarryTicketCuitAndTheLow16BitsOfTheVoucherType) {
  ready();
  // 65537 is 0x10001, so its low 16 bits are 1, the type expected in the first body below.
  ASSERT_TRUE(lastVoucher(entry.get(), 65537));
  ComPtr<IConsultarLiquidacionPorNroComprobanteResp> detail;
  ASSERT_EQ(entry->consultarLiquidacionPorNroComprobante(3000, 186, 12, detail.put()), S_OK);
  ASSERT_TRUE(detail);
  // The service's schema refuses a negative voucher type; it is sent all the same.
  EXPECT_EQ(entry->consultarLiquidacionPorNroComprobante(3000, 40000, 12, detail.put()),
            E_UNEXPECTED);
  EXPECT_NE(takeFailure().description.find(L"tipoComprobante"), std::wstring::npos);
  const auto sent = wslspRequests();
  ASSERT_EQ(sent.size(), 3u);
  // The refused third query is checked too: it carries the same ticket and CUIT as the two that
  // succeeded.
  for (const auto& r : sent) {
    EXPECT_FALSE(element(r.body, "token").empty()) << r.body;
    EXPECT_FALSE(element(r.body, "sign").empty()) << r.body;
    EXPECT_EQ(element(r.body, "cuit"), "20123456789");
    EXPECT_EQ(element(r.body, "puntoVenta"), "3000");
  }
  EXPECT_EQ(element(sent[0].body, "tipoComprobante"), "1");
  EXPECT_EQ(element(sent[1].body, "nroComprobante"), "12");
  // 40000 does not fit a signed 16-bit number and wraps to 40000 - 65536 = -25536.
  EXPECT_EQ(element(sent[2].body, "tipoComprobante"), "-25536");
}

TEST_F(EntryTest, QueryBeforeLoginSendsNoTicketAndTheServiceRefusesIt) {
  ComPtr<IConsultarUltimoNroComprobantePorPtoVtaResp> reply;
  EXPECT_EQ(entry->consultarUltimoNroComprobantePorPtoVta(3000, 186, reply.put()), E_UNEXPECTED);
  EXPECT_NE(takeFailure().description.find(L"stand-in"), std::wstring::npos);
  const auto sent = wslspRequests();
  ASSERT_EQ(sent.size(), 1u);
  // Empty texts are left out of the body; the CUIT, a number, is always sent.
  EXPECT_EQ(sent[0].body.find("<token>"), std::string::npos) << sent[0].body;
  EXPECT_EQ(sent[0].body.find("<sign>"), std::string::npos);
  // The CUIT was never set, so its starting value goes out.
  EXPECT_EQ(element(sent[0].body, "cuit"), "0");
}

TEST_F(EntryTest, CaptureDropsEmptyDeclarationsThatTheSentBodyKeeps) {
  ready();
  ASSERT_TRUE(lastVoucher(entry.get()));
  const auto sent = wslspRequests();
  ASSERT_EQ(sent.size(), 1u);
  // The sent body must hold at least one empty declaration, or the comparison after it would prove
  // nothing.
  EXPECT_NE(sent[0].body.find(" xmlns=\"\""), std::string::npos) << sent[0].body;
  const std::wstring captured = text(entry.get(), &Iwslsp::Get_XMLRequest);
  // Compares the whole text, so the capture may differ from the sent body in these declarations
  // and in nothing else; the ticket stays readable in it.
  EXPECT_EQ(narrow(captured), withoutEmptyDeclarations(sent[0].body));
  EXPECT_EQ(captured.find(L"xmlns=\"\""), std::wstring::npos);
  const std::wstring reply = text(entry.get(), &Iwslsp::Get_XMLResponse);
  EXPECT_NE(reply.find(L"ConsultarUltimoNroComprobantePorPtoVtaResp"), std::wstring::npos);
}

TEST_F(EntryTest, TwoQueriesGiveTwoReplyObjects) {
  ready();
  auto first = lastVoucher(entry.get());
  // The script serves the next request only: the first query got the default fixture, the second
  // gets this one.
  standin::script(R"({"path": "/wslsp/LspService", "kind": "fixture", "case": "grande"})");
  auto second = lastVoucher(entry.get());
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  // Each reads its own reply, the first one too after the second arrived.
  auto number = [](IConsultarUltimoNroComprobantePorPtoVtaResp* reply) {
    ComPtr<IConsultarUltNroComprobantePorPtoVtaRespuesta> respuesta;
    // -1 is neither expected number, so a reply without its inner object cannot pass for a voucher
    // number of 0.
    double n = -1;
    EXPECT_EQ(reply->Get_respuesta(respuesta.put()), S_OK);
    if (respuesta) {
      EXPECT_EQ(respuesta->Get_nroComprobante(&n), S_OK);
    }
    return n;
  };
  // 4294967321 is 2^32 + 25, so a number cut to 32 bits would show as 25. The second reply is read
  // before the first, so state shared between them would show in the check that follows.
  EXPECT_EQ(number(second.get()), 4294967321.0);
  EXPECT_EQ(number(first.get()), 0.0);
}

TEST_F(EntryTest, SoapFaultReachesTheClientAsComError) {
  // No login is needed: the scripted fault answers the query whatever ticket it carries.
  standin::script(R"({"path": "/wslsp/LspService", "kind": "fault", "faultcode": "S:Server",
                      "faultstring": "Falla de prueba del servicio"})");
  ComPtr<IConsultarUltimoNroComprobantePorPtoVtaResp> reply;
  EXPECT_EQ(entry->consultarUltimoNroComprobantePorPtoVta(1, 1, reply.put()), E_UNEXPECTED);
  EXPECT_FALSE(reply);
  const Failure f = takeFailure();
  EXPECT_EQ(f.source, L"Corvel.wslsp");
  // The fault's text arrives alone, without the URL and SOAPAction that are added when no whole
  // answer came.
  EXPECT_EQ(f.description, L"Falla de prueba del servicio");
  // The fault came as a reply, and was captured.
  EXPECT_NE(text(entry.get(), &Iwslsp::Get_XMLResponse).find(L"Falla de prueba del servicio"),
            std::wstring::npos);
}

TEST_F(EntryTest, LoginThenCacheHitWithEmptyCaptures) {
  ASSERT_EQ(entry->Set_CUIT(20123456789.0), S_OK);
  ASSERT_TRUE(login(entry.get()));
  EXPECT_NE(text(entry.get(), &Iwslsp::Get_XMLRequest).find(L"loginCms"), std::wstring::npos);
  EXPECT_NE(text(entry.get(), &Iwslsp::Get_XMLResponse).find(L"loginCmsReturn"),
            std::wstring::npos);
  ASSERT_TRUE(lastVoucher(entry.get()));
  // This login is answered from the cache and exchanges nothing. The query before it had filled
  // both captures, so finding them empty shows that the login cleared them.
  ASSERT_TRUE(login(entry.get()));
  EXPECT_EQ(text(entry.get(), &Iwslsp::Get_XMLRequest), L"");
  EXPECT_EQ(text(entry.get(), &Iwslsp::Get_XMLResponse), L"");
  ASSERT_TRUE(lastVoucher(entry.get()));
  const auto sent = wslspRequests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_FALSE(element(sent[0].body, "token").empty());
  // The cached ticket has to be the very one WSAA issued, not merely a ticket that is accepted.
  EXPECT_EQ(element(sent[0].body, "token"), element(sent[1].body, "token"));
  EXPECT_EQ(element(sent[0].body, "sign"), element(sent[1].body, "sign"));
}

TEST_F(EntryTest, FailedLoginKeepsTheTicketAndReportsItsError) {
  ASSERT_EQ(entry->Set_CUIT(20123456789.0), S_OK);
  ASSERT_TRUE(login(entry.get()));
  ASSERT_TRUE(lastVoucher(entry.get()));
  // Another CUIT has no cached ticket, so the login reads the missing file.
  ASSERT_EQ(entry->Set_CUIT(20999999999.0), S_OK);
  EXPECT_FALSE(login(entry.get(), "no-existe.crt"));
  // Back to the first CUIT, so that the query goes out as before and the later login finds its
  // ticket in the cache.
  ASSERT_EQ(entry->Set_CUIT(20123456789.0), S_OK);
  long code = 0;
  ASSERT_EQ(entry->Get_ErrorCode(&code), S_OK);
  // The login helper has already checked for S_OK: a failed login shows as a false result with
  // ErrorCode and ErrorDesc set, not as a failing HRESULT.
  EXPECT_NE(code, 0);
  const std::wstring desc = text(entry.get(), &Iwslsp::Get_ErrorDesc);
  EXPECT_NE(desc.find(L"no-existe.crt"), std::wstring::npos) << narrow(desc);
  ASSERT_TRUE(lastVoucher(entry.get()));
  // A later successful login keeps the earlier failure's error.
  ASSERT_TRUE(login(entry.get()));
  long after = 0;
  ASSERT_EQ(entry->Get_ErrorCode(&after), S_OK);
  EXPECT_EQ(after, code);
  EXPECT_EQ(text(entry.get(), &Iwslsp::Get_ErrorDesc), desc);
  const auto sent = wslspRequests();
  ASSERT_EQ(sent.size(), 2u);
  // The second query came after the failed login and still carries the first ticket, so the
  // failure did not clear or replace it.
  EXPECT_EQ(element(sent[1].body, "token"), element(sent[0].body, "token"));
}

TEST_F(EntryTest, ATicketThatCannotBeCachedServesAndSaysWhy) {
  ASSERT_EQ(entry->Set_CUIT(20123456789.0), S_OK);
  // A folder in the cache file's place: the ticket cannot be kept.
  const std::wstring cache = dllFolder() + L"CORVEL.cache";
  // Works only while nothing has this name; SetUp has deleted any cache file left there.
  ASSERT_TRUE(CreateDirectoryW(cache.c_str(), nullptr));
  const ULONGLONG start = GetTickCount64();
  const bool ok = login(entry.get());
  const ULONGLONG took = GetTickCount64() - start;
  // Removed before the first check that can end the test, because freshStart deletes files and not
  // folders: one left behind would disturb the tests that follow.
  RemoveDirectoryW(cache.c_str());
  ASSERT_TRUE(ok);
  EXPECT_LT(took, 5000u) << "nothing is waited for";
  long code = 7;
  ASSERT_EQ(entry->Get_ErrorCode(&code), S_OK);
  // A ticket that could not be stored is no failed login: the code stays 0 and only the
  // description tells of it. Success is therefore read from the result, not from an empty
  // ErrorDesc.
  EXPECT_EQ(code, 0);
  EXPECT_EQ(text(entry.get(), &Iwslsp::Get_ErrorDesc), L"Unable to write to " + cache);
  ASSERT_TRUE(lastVoucher(entry.get()));
  const auto sent = wslspRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_FALSE(element(sent[0].body, "token").empty());
}

TEST_F(EntryTest, ProductionLoginGoesToTheProductionLoginHost) {
  ASSERT_EQ(entry->Set_CUIT(20123456789.0), S_OK);
  ASSERT_EQ(entry->Set_modoProduccion(1), S_OK);
  ASSERT_TRUE(login(entry.get(), standin::hostPath(standin::env("CORVEL_TAXPAYER_PROD_CERT")),
                    standin::hostPath(standin::env("CORVEL_TAXPAYER_PROD_KEY_PKCS1"))));
  // Switching back keeps the ticket.
  ASSERT_EQ(entry->Set_modoProduccion(0), S_OK);
  ASSERT_TRUE(lastVoucher(entry.get()));
  // Takes every recorded request, not only those of the WSLSP service, because the login itself is
  // under test: it comes first and the query second.
  const auto all = standin::requests();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].host, "wsaa.afip.gov.ar");
  EXPECT_FALSE(element(all[1].body, "token").empty());
}

TEST_F(EntryTest, DebugFilesMaskTheTicketAndLoginWritesNone) {
  ASSERT_EQ(entry->Set_CUIT(20123456789.0), S_OK);
  // Switched on before the login, so the absence of files afterwards shows that a login writes
  // none even while debugging.
  ASSERT_EQ(entry->Set_Depurar(1), S_OK);
  ASSERT_TRUE(login(entry.get()));
  EXPECT_FALSE(exists(L"Request.xml"));
  EXPECT_FALSE(exists(L"Response.xml"));

  // Wherever the host's current folder is.
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  // The DLL's folder lies below this one, so files written relative to the current folder would
  // not be where readFile looks.
  SetCurrentDirectoryW(temp);
  ASSERT_TRUE(lastVoucher(entry.get()));
  const auto sent = wslspRequests();
  ASSERT_EQ(sent.size(), 1u);
  const std::string token = element(sent[0].body, "token"), sign = element(sent[0].body, "sign");
  ASSERT_FALSE(token.empty());
  const std::string request = readFile(L"Request.xml");
  // The mask is as long as the text it hides: a token of 5 characters becomes 5 asterisks.
  EXPECT_EQ(element(request, "token"), std::string(token.size(), '*'));
  EXPECT_EQ(element(request, "sign"), std::string(sign.size(), '*'));
  EXPECT_EQ(request.find(" xmlns=\"\""), std::string::npos);
  // The file is compared byte for byte with the property in UTF-8, so an added byte-order mark or
  // a changed line end would fail here.
  EXPECT_EQ(readFile(L"Response.xml"), narrow(text(entry.get(), &Iwslsp::Get_XMLResponse)));
  // XMLRequest itself keeps the ticket as sent.
  EXPECT_EQ(element(narrow(text(entry.get(), &Iwslsp::Get_XMLRequest)), "token"), token);

  // Each call rewrites both.
  standin::script(R"({"path": "/wslsp/LspService", "kind": "fixture", "case": "grande"})");
  ASSERT_TRUE(lastVoucher(entry.get()));
  // The number occurs in the second reply, so finding it shows that the file was written anew by
  // this call.
  EXPECT_NE(readFile(L"Response.xml").find("4294967321"), std::string::npos);
}

TEST_F(EntryTest, UnwritableDebugFileFailsBeforeSending) {
  ready();
  // A folder in the file's place cannot be opened as a file.
  ASSERT_TRUE(CreateDirectoryW((dllFolder() + L"Request.xml").c_str(), nullptr));
  ASSERT_EQ(entry->Set_Depurar(1), S_OK);
  ComPtr<IConsultarUltimoNroComprobantePorPtoVtaResp> reply;
  EXPECT_EQ(entry->consultarUltimoNroComprobantePorPtoVta(3000, 186, reply.put()), E_UNEXPECTED);
  const std::wstring desc = takeFailure().description;
  // SetUp deletes files and not folders, so this test has to take its folder away itself.
  RemoveDirectoryW((dllFolder() + L"Request.xml").c_str());
  // rfind from position 0 matches only at the start, so this checks the prefix and leaves the rest
  // of the message open.
  EXPECT_EQ(desc.rfind(L"Cannot create file \"" + dllFolder() + L"Request.xml\". ", 0), 0u)
      << narrow(desc);
  EXPECT_TRUE(wslspRequests().empty());
  // The body was captured although nothing was sent, so the capture comes before the debug file is
  // opened.
  EXPECT_NE(text(entry.get(), &Iwslsp::Get_XMLRequest).find(L"puntoVenta"), std::wstring::npos);
}

// CAE of a liquidation reply (0 when it has none).
template <class Reply>
double caeOf(Reply* reply) {
  ComPtr<ILiquidacionDetalleRespuesta> respuesta;
  ComPtr<ICabeceraLiquidacionRespuesta> cabecera;
  double cae = 0;
  // The order matters: respuesta is used only once its getter has succeeded, and a null reply
  // stops the chain at its start.
  if (reply && reply->Get_respuesta(respuesta.put()) == S_OK &&
      respuesta->Get_cabecera(cabecera.put()) == S_OK) {
    EXPECT_EQ(cabecera->Get_cae(&cae), S_OK);
  }
  return cae;
}

// Once the agency has answered, the reply is the client's: a debug copy that
// cannot be written must not make an issued voucher look failed, or a retry
// would send it again.
TEST_F(EntryTest, UnwritableResponseCopyStillReturnsTheReply) {
  ready();
  ASSERT_TRUE(CreateDirectoryW((dllFolder() + L"Response.xml").c_str(), nullptr));
  ASSERT_EQ(entry->Set_Depurar(1), S_OK);
  ComPtr<IGenerarLiquidacionReq> liquidacionReq;
  ComPtr<IGenerarAjusteReq> ajusteReq;
  // Each send needs its request object to exist; nothing is filled in, as the scripted replies
  // answer an empty request too.
  ASSERT_EQ(entry->nuevaLiquidacion(liquidacionReq.put()), S_OK);
  ASSERT_EQ(entry->nuevoAjuste(ajusteReq.put()), S_OK);

  scriptFixtureReply("generarLiquidacion");
  ComPtr<IGenerarLiquidacionResp> liquidacion;
  EXPECT_EQ(entry->generarLiquidacion(liquidacion.put()), S_OK);
  // This CAE has 14 digits: too many for 32 bits, but below 2^53, so a double holds it exactly and
  // can be compared for equality.
  EXPECT_EQ(caeOf(liquidacion.get()), 75123456789012.0);
  scriptFixtureReply("generarAjuste");
  ComPtr<IGenerarAjusteResp> ajuste;
  EXPECT_EQ(entry->generarAjuste(ajuste.put()), S_OK);
  EXPECT_EQ(caeOf(ajuste.get()), 75123456789012.0);
  EXPECT_TRUE(lastVoucher(entry.get()));
  EXPECT_NE(text(entry.get(), &Iwslsp::Get_XMLResponse).find(L"ConsultarUltimoNroComprobante"),
            std::wstring::npos);
  // A fault stays the call's failure, in its own words.
  standin::script(R"({"path": "/wslsp/LspService", "kind": "fault", "faultstring": "Falla"})");
  ComPtr<IConsultarUltimoNroComprobantePorPtoVtaResp> reply;
  EXPECT_EQ(entry->consultarUltimoNroComprobantePorPtoVta(3000, 186, reply.put()), E_UNEXPECTED);
  EXPECT_EQ(takeFailure().description, L"Falla");

  RemoveDirectoryW((dllFolder() + L"Response.xml").c_str());
  // Two sends, one query and the query that got the fault: no call was repeated because its copy
  // could not be written.
  EXPECT_EQ(wslspRequests().size(), 4u);
  EXPECT_NE(readFile(L"Request.xml").find("puntoVenta"), std::string::npos);
}

// XMLResponse is the last exchange's reply: what arrived, refused or not, and
// nothing when no whole reply arrived; the same for a login.
TEST_F(EntryTest, XmlResponseShowsWhatTheLastExchangeBrought) {
  ready();
  // The case past the limit asks for a body one byte longer than this, and its error has to name
  // the limit.
  const std::string limit = std::to_string(corvel::xml::kMaxDocumentBytes);
  const std::string url =
      " - URL:https://fwshomo.afip.gov.ar:443/wslsp/LspService - SOAPAction:\"" + std::string(kNs) +
      "consultarUltimoNroComprobantePorPtoVta\"";
  const struct {
    const char* name;
    // Here action is the script as a JSON object, shown the whole XMLResponse expected and error a
    // part of the description. An empty error is found in any text, so that case checks only that
    // the call fails.
    std::string action, shown, error;
  } cases[] = {
      {"404 page",
       R"({"status": 404, "reason": "Not Found", "contentType": "text/html", "body": "<html>gone</html>"})",
       "<html>gone</html>", "Not Found (404)"},
      {"plain text", R"({"contentType": "text/plain", "body": "BL6212898970680 500"})",
       "BL6212898970680 500", "text/plain"},
      {"other content type", R"({"contentType": "application/json", "body": "[1, 2]"})", "[1, 2]",
       ""},
      {"reset", R"({"kind": "abort"})", "", url},
      {"past the limit",
       R"({"kind": "large", "size": )" + std::to_string(corvel::xml::kMaxDocumentBytes + 1) + "}",
       "", limit + " bytes"},
      {"closed without an answer", R"({"kind": "close", "handled": true})", "", kNoAnswer + url},
      {"cut short", R"({"kind": "cut", "bytes": 100})", "",
       corvel::format(
           kCutShort,
           {"100",
            std::to_string(standin::fixture("consultarUltimoNroComprobantePorPtoVta").size())}) +
           url},
      {"chunked and cut short", R"({"kind": "cut", "chunked": true, "bytes": 100})", "",
       corvel::format(kCutBeforeItsEnd, {"100"}) + url},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the requests recorded for the case before, so the count at the end covers this round's
    // two queries only; the entry object keeps its ticket.
    standin::reset();
    ASSERT_TRUE(lastVoucher(entry.get()));  // a reply to be replaced
    // Dropping the opening brace lets the path go in front: {"kind": "abort"} becomes {"path":
    // "/wslsp/LspService", "kind": "abort"}.
    standin::script(R"({"path": "/wslsp/LspService", )" + c.action.substr(1));
    ComPtr<IConsultarUltimoNroComprobantePorPtoVtaResp> reply;
    EXPECT_EQ(entry->consultarUltimoNroComprobantePorPtoVta(3000, 186, reply.put()), E_UNEXPECTED);
    const std::wstring error = takeFailure().description;
    EXPECT_NE(error.find(wide(c.error)), std::wstring::npos) << narrow(error);
    EXPECT_EQ(text(entry.get(), &Iwslsp::Get_XMLResponse), wide(c.shown));
    EXPECT_NE(text(entry.get(), &Iwslsp::Get_XMLRequest).find(L"puntoVenta"), std::wstring::npos);
    EXPECT_EQ(wslspRequests().size(), 2u) << "sent once";
  }

  // Picked by position: the 404 page, the reset and the chunked answer cut short. A case inserted
  // before them moves these indices.
  for (const auto& c : {cases[0], cases[3], cases[7]}) {
    SCOPED_TRACE(std::string("login, ") + c.name);
    freshStart();  // the login asks WSAA
    // Fills both captures first, with the ticket the object still holds, so the checks below show
    // that the failed login replaced them.
    ASSERT_TRUE(lastVoucher(entry.get()));
    standin::script(R"({"path": "/ws/services/LoginCms", )" + c.action.substr(1));
    EXPECT_FALSE(login(entry.get()));
    EXPECT_EQ(text(entry.get(), &Iwslsp::Get_XMLResponse), wide(c.shown));
    EXPECT_NE(text(entry.get(), &Iwslsp::Get_XMLRequest).find(L"loginCms"), std::wstring::npos);
  }
}

// The two sends the service acts on, each with the body element it posts;
// their request objects must exist.
struct Send {
  // Names the fixture to script and also ends the SOAPAction expected in the error text.
  const char* operation;
  const wchar_t* request;
  std::function<HRESULT()> send;
};

// The lambdas keep the bare pointer, so the entry object must outlive the list. Each drops its
// reply on return and hands back only the HRESULT.
std::vector<Send> bothSends(Iwslsp* entry) {
  return {{"generarLiquidacion", L"GenerarLiquidacionReq",
           [entry] {
             ComPtr<IGenerarLiquidacionResp> reply;
             return entry->generarLiquidacion(reply.put());
           }},
          {"generarAjuste", L"GenerarAjusteReq", [entry] {
             ComPtr<IGenerarAjusteResp> reply;
             return entry->generarAjuste(reply.put());
           }}};
}

// A send whose answer is lost after the service took it: whether the voucher
// was issued is unknown, so the call fails, and only the caller may send it
// again. The query before it leaves no connection behind for it to go on.
TEST_F(EntryTest, ASendWhoseAnswerIsLostReachesTheServiceOnceAndFails) {
  ready();
  ComPtr<IGenerarLiquidacionReq> liquidacion;
  ComPtr<IGenerarAjusteReq> ajuste;
  ASSERT_EQ(entry->nuevaLiquidacion(liquidacion.put()), S_OK);
  ASSERT_EQ(entry->nuevoAjuste(ajuste.put()), S_OK);
  for (const Send& s : bothSends(entry.get())) {
    SCOPED_TRACE(s.operation);
    standin::reset();
    ASSERT_TRUE(lastVoucher(entry.get()));
    standin::script(R"({"path": "/wslsp/LspService", "kind": "close", "handled": true})");
    scriptFixtureReply(s.operation);  // what a second copy would be answered
    EXPECT_EQ(s.send(), E_UNEXPECTED);
    EXPECT_EQ(narrow(takeFailure().description),
              std::string(kNoAnswer) + " - URL:https://fwshomo.afip.gov.ar:443/wslsp/LspService" +
                  " - SOAPAction:\"" + kNs + s.operation + "\"");
    EXPECT_EQ(wslspRequests().size(), 2u) << "the query and one send";
    // The caller's own second send gets the fixture scripted above. Had the DLL repeated the first
    // send by itself, that reply would already be used up.
    EXPECT_EQ(s.send(), S_OK) << narrow(takeFailure().description);
  }
}

// The same when the service's chunked answer is cut before its last chunk:
// WinINet ends the body without an error, and the document stopping before
// its end is what tells. No reply arrived, so none is shown or written.
TEST_F(EntryTest, ASendWhoseChunkedAnswerIsCutReachesTheServiceOnceAndFails) {
  ready();
  ASSERT_EQ(entry->Set_Depurar(VARIANT_TRUE), S_OK);
  ComPtr<IGenerarLiquidacionReq> liquidacion;
  ComPtr<IGenerarAjusteReq> ajuste;
  ASSERT_EQ(entry->nuevaLiquidacion(liquidacion.put()), S_OK);
  ASSERT_EQ(entry->nuevoAjuste(ajuste.put()), S_OK);
  for (const Send& s : bothSends(entry.get())) {
    SCOPED_TRACE(s.operation);
    standin::reset();
    ASSERT_TRUE(lastVoucher(entry.get()));  // a reply to be replaced
    // With debugging on, the query just made wrote this file; without the removal, the check for
    // its absence would find the old copy.
    removeFile(L"Response.xml");
    // The service takes the request (the stand-in refuses this empty one,
    // which is all the same here) and its answer is cut after 100 bytes.
    standin::script(
        R"({"path": "/wslsp/LspService", "kind": "cut", "chunked": true, "bytes": 100})");
    EXPECT_EQ(s.send(), E_UNEXPECTED);
    // Only the bytes received are named, since a chunked answer announces no total length.
    EXPECT_EQ(narrow(takeFailure().description),
              corvel::format(kCutBeforeItsEnd, {"100"}) +
                  " - URL:https://fwshomo.afip.gov.ar:443/wslsp/LspService - SOAPAction:\"" + kNs +
                  s.operation + "\"");
    EXPECT_EQ(wslspRequests().size(), 2u) << "the query and one send";
    EXPECT_EQ(text(entry.get(), &Iwslsp::Get_XMLResponse), L"");
    EXPECT_NE(text(entry.get(), &Iwslsp::Get_XMLRequest).find(s.request), std::wstring::npos);
    EXPECT_FALSE(exists(L"Response.xml"));
  }
}

// The same for a login: WSAA issued a ticket whose answer never arrived, and
// a second copy could only be refused while that ticket lives.
TEST_F(EntryTest, ALoginWhoseAnswerIsLostReachesWsaaOnceAndSaysWhy) {
  ready();
  standin::reset();  // WSAA forgets the first ticket, so another CUIT's login is served
  // A CUIT without a cached ticket, so the login has to go to WSAA and meet the scripted close.
  ASSERT_EQ(entry->Set_CUIT(20111111112.0), S_OK);
  standin::script(R"({"path": "/ws/services/LoginCms", "kind": "close", "handled": true})");
  EXPECT_FALSE(login(entry.get()));
  EXPECT_EQ(narrow(text(entry.get(), &Iwslsp::Get_ErrorDesc)),
            std::string(kNoAnswer) +
                " - URL:https://wsaahomo.afip.gov.ar/ws/services/LoginCms - SOAPAction:\"\"");
  EXPECT_EQ(standin::requests().size(), 1u);
  // The failed login left the ticket from ready() in the object, and the query goes out with it.
  ASSERT_TRUE(lastVoucher(entry.get())) << "the next call works";
}

TEST_F(EntryTest, SendWithoutRequestObjectFailsAndLeavesTheCapture) {
  ready();
  ASSERT_TRUE(lastVoucher(entry.get()));
  const std::wstring before = text(entry.get(), &Iwslsp::Get_XMLRequest);
  ComPtr<IGenerarLiquidacionResp> liquidacion;
  EXPECT_EQ(entry->generarLiquidacion(liquidacion.put()), E_UNEXPECTED);
  EXPECT_EQ(takeFailure().source, L"Corvel.wslsp");
  EXPECT_FALSE(liquidacion);
  // A liquidation request is no adjustment.
  ComPtr<IGenerarLiquidacionReq> request;
  ASSERT_EQ(entry->nuevaLiquidacion(request.put()), S_OK);
  ComPtr<IGenerarAjusteResp> ajuste;
  EXPECT_EQ(entry->generarAjuste(ajuste.put()), E_UNEXPECTED);
  EXPECT_FALSE(ajuste);
  // Both sends failed before any body was built, so the property still shows the earlier query.
  EXPECT_EQ(text(entry.get(), &Iwslsp::Get_XMLRequest), before);
  EXPECT_EQ(wslspRequests().size(), 1u);
}

TEST_F(EntryTest, EachSendUsesItsOwnRequestAndOperation) {
  ComPtr<IGenerarAjusteReq> ajusteReq;
  ComPtr<IGenerarLiquidacionReq> liquidacionReq;
  // The adjustment is created first and also sent first, so a send that simply took the newest
  // request would post the wrong one.
  ASSERT_EQ(entry->nuevoAjuste(ajusteReq.put()), S_OK);
  ASSERT_EQ(entry->nuevaLiquidacion(liquidacionReq.put()), S_OK);
  scriptFixtureReply("generarAjuste");
  ComPtr<IGenerarAjusteResp> ajuste;
  ASSERT_EQ(entry->generarAjuste(ajuste.put()), S_OK);
  scriptFixtureReply("generarLiquidacion");
  ComPtr<IGenerarLiquidacionResp> liquidacion;
  ASSERT_EQ(entry->generarLiquidacion(liquidacion.put()), S_OK);
  EXPECT_TRUE(ajuste && liquidacion);
  const auto sent = wslspRequests();
  ASSERT_EQ(sent.size(), 2u);
  // The header's value includes the quotation marks, so they are part of the comparison.
  EXPECT_EQ(sent[0].header("SOAPAction"),
            "\"http://serviciosjava.afip.gob.ar/wslsp/generarAjuste\"");
  EXPECT_NE(sent[0].body.find("GenerarAjusteReq"), std::string::npos);
  EXPECT_EQ(sent[1].header("SOAPAction"),
            "\"http://serviciosjava.afip.gob.ar/wslsp/generarLiquidacion\"");
  EXPECT_NE(sent[1].body.find("GenerarLiquidacionReq"), std::string::npos);
}

TEST_F(EntryTest, SendingAgainGivesAnotherReplyWithTheTicketOfTheMoment) {
  ASSERT_EQ(entry->Set_CUIT(20123456789.0), S_OK);
  ComPtr<IGenerarLiquidacionReq> request;
  // Created before the login and only once: the ticket and the CUIT cannot come from this moment
  // and have to be put in at each send.
  ASSERT_EQ(entry->nuevaLiquidacion(request.put()), S_OK);
  ASSERT_TRUE(login(entry.get()));
  scriptFixtureReply("generarLiquidacion");
  ComPtr<IGenerarLiquidacionResp> first, second;
  ASSERT_EQ(entry->generarLiquidacion(first.put()), S_OK);
  const std::string token1 = element(wslspRequests().at(0).body, "token");

  freshStart();  // the next login asks WSAA for a new ticket
  ASSERT_TRUE(login(entry.get()));
  // Changed after the login, so the 5 expected in the body shows that the CUIT is read when
  // sending.
  ASSERT_EQ(entry->Set_CUIT(5), S_OK);
  scriptFixtureReply("generarLiquidacion");
  ASSERT_EQ(entry->generarLiquidacion(second.put()), S_OK);
  // freshStart emptied the record, so the first entry is now the second send.
  const std::string body2 = wslspRequests().at(0).body;
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_FALSE(token1.empty());
  EXPECT_NE(element(body2, "token"), token1);
  EXPECT_EQ(element(body2, "cuit"), "5");
}

TEST_F(EntryTest, SecondNewRequestReplacesTheOneSent) {
  ComPtr<IGenerarLiquidacionReq> first, second;
  ASSERT_EQ(entry->nuevaLiquidacion(first.put()), S_OK);
  ASSERT_EQ(entry->nuevaLiquidacion(second.put()), S_OK);
  EXPECT_NE(first.get(), second.get());
  // The two requests get different codes, so the body sent tells which object it was made from.
  ASSERT_EQ(second->Set_codOperacion(22), S_OK);
  // The first stays usable by the client that holds it, and is never sent.
  ASSERT_EQ(first->Set_codOperacion(11), S_OK);
  scriptFixtureReply("generarLiquidacion");
  ComPtr<IGenerarLiquidacionResp> reply;
  ASSERT_EQ(entry->generarLiquidacion(reply.put()), S_OK);
  long code = 0;
  // Read after the send, to show that neither the replacement nor the sending changed the object
  // the client holds.
  EXPECT_EQ(first->Get_codOperacion(&code), S_OK);
  EXPECT_EQ(code, 11);
  const auto sent = wslspRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(element(sent[0].body, "codOperacion"), "22");
}

}  // namespace
