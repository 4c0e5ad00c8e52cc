/*
 * Prepares what goes into a request and the text kept of it. The two builders create a query with
 * an Auth still to be filled, and FillAuth copies the ticket and the CUIT into it. Request bytes
 * pass through captureRequestText, which decodes them and strips empty namespace declarations;
 * debugRequestBytes masks token and sign in a copy of a captured text and encodes it with the code
 * page again.
 */
#include "automation/entry.h"

#include "automation/integers.h"

namespace corvel::automation {

std::string GetWsaaURL(bool production) {
  return production ? "https://wsaa.afip.gov.ar/ws/services/LoginCms"
                    : "https://wsaahomo.afip.gov.ar/ws/services/LoginCms";
}

std::string GetWslspURL(bool production) {
  return production ? "https://serviciosjava.afip.gob.ar/wslsp/LspService"
                    : "https://fwshomo.afip.gov.ar/wslsp/LspService";
}

std::u16string cuitText(int64_t cuit) {
  const std::string digits = std::to_string(cuit);
  return std::u16string(digits.begin(), digits.end());
}

namespace {

constexpr std::u16string_view kEmptyDefaultNamespace = u" xmlns=\"\"";

bool isEmptyDefaultNamespaceAt(std::u16string_view text, size_t at) {
  // The caller keeps `at` inside the text, so the subtraction cannot wrap; a tail shorter than the
  // pattern is no match.
  if (text.size() - at < kEmptyDefaultNamespace.size()) return false;
  for (size_t i = 0; i < kEmptyDefaultNamespace.size(); ++i) {
    char16_t c = text[at + i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != kEmptyDefaultNamespace[i]) return false;
  }
  return true;
}

}  // namespace

std::u16string removeEmptyDefaultNamespaces(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == u' ' && isEmptyDefaultNamespaceAt(text, i)) {
      i += kEmptyDefaultNamespace.size();
    } else {
      out.push_back(text[i++]);
    }
  }
  return out;
}

std::u16string captureRequestText(const CodePage& codePage, std::string_view bytes) {
  return removeEmptyDefaultNamespaces(codePage.decode(bytes));
}

void maskSecret(std::u16string& text, std::u16string_view secret) {
  // An empty secret would match at the same position again and again, and the loop would not end.
  if (secret.empty()) return;
  // The search resumes behind the asterisks just written, so a secret that itself consists of
  // asterisks does not match them again.
  for (size_t at = text.find(secret); at != std::u16string::npos;
       at = text.find(secret, at + secret.size()))
    text.replace(at, secret.size(), secret.size(), u'*');
}

std::string debugRequestBytes(const CodePage& codePage, std::u16string_view captured,
                              std::u16string_view token, std::u16string_view sign) {
  // Masks a copy, so the captured text keeps its token and sign.
  std::u16string copy(captured);
  maskSecret(copy, token);
  maskSecret(copy, sign);
  return codePage.encode(copy);
}

void FillAuth(contract::Auth& auth, const AccessTicket& ticket, int64_t cuit) {
  auth.token = ticket.token;
  auth.sign = ticket.sign;
  auth.cuit = cuit;
}

std::unique_ptr<contract::ConsultarUltimoNroComprobantePorPtoVtaReq> newUltimoNroComprobanteReq(
    int32_t puntoVenta, int32_t tipoComprobante) {
  auto request = std::make_unique<contract::ConsultarUltimoNroComprobantePorPtoVtaReq>();
  // FillAuth writes into an existing Auth, so one is created here although its fields are not
  // filled yet.
  request->auth = std::make_unique<contract::Auth>();
  request->solicitud = std::make_unique<contract::ConsultarUltNroComprobantePorPtoVtaSolicitud>();
  request->solicitud->puntoVenta = puntoVenta;
  // 65537 becomes 1 here, while the point of sale is assigned as given.
  request->solicitud->tipoComprobante = low16(tipoComprobante);
  return request;
}

std::unique_ptr<contract::ConsultarLiquidacionPorNroComprobanteReq> newLiquidacionPorNroReq(
    int32_t puntoVenta, int32_t tipoComprobante, int32_t nroComprobante) {
  auto request = std::make_unique<contract::ConsultarLiquidacionPorNroComprobanteReq>();
  request->auth = std::make_unique<contract::Auth>();
  request->solicitud = std::make_unique<contract::ConsultarLiquidacionPorNroComprobanteSolicitud>();
  request->solicitud->puntoVenta = puntoVenta;
  request->solicitud->tipoComprobante = low16(tipoComprobante);
  request->solicitud->nroComprobante = nroComprobante;
  return request;
}

}  // namespace corvel::automation
