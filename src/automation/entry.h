// The entry object's logic that needs no Windows: service URLs, the CUIT at
// the COM boundary, the captured text of each exchange and its debug copy,
// the access ticket in a request's Auth and the two query requests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "contract/lsp_service.h"

namespace corvel::automation {

namespace messages {
inline constexpr char kNoLiquidacion[] =
    "No hay liquidación que enviar: créela antes con nuevaLiquidacion";
inline constexpr char kNoAjuste[] = "No hay ajuste que enviar: créelo antes con nuevoAjuste";
inline constexpr char kCannotCreateFile[] = "Cannot create file \"%s\". %s";
inline constexpr char kCannotWriteFile[] = "Cannot write file \"%s\". %s";
}  // namespace messages

// The LoginCms URL of the environment (production when `production`).
std::string GetWsaaURL(bool production);

// The WSLSP URL of the environment.
std::string GetWslspURL(bool production);

// The CUIT as the login object takes it: digits, '-' when negative, "0" for 0.
std::u16string cuitText(int64_t cuit);

// Reads bytes as text in the system's ANSI code page and back.
class CodePage {
 public:
  virtual ~CodePage() = default;
  // The bytes as text, each byte or byte sequence read as the code page has it.
  virtual std::u16string decode(std::string_view bytes) const = 0;
  // The text as bytes of the code page.
  virtual std::string encode(std::u16string_view text) const = 0;
};

// Removes every blank followed by xmlns="" (case-blind), scanning on after
// each removal; what the removals join is not searched again.
std::u16string removeEmptyDefaultNamespaces(std::u16string_view text);

// The text of a request as the entry object shows it: decoded, and without
// the empty default-namespace declarations.
std::u16string captureRequestText(const CodePage& codePage, std::string_view bytes);

// Replaces every occurrence of `secret` (when not empty) by as many asterisks.
void maskSecret(std::u16string& text, std::u16string_view secret);

// The bytes of the debug copy of a captured request: token and sign masked.
std::string debugRequestBytes(const CodePage& codePage, std::u16string_view captured,
                              std::u16string_view token, std::u16string_view sign);

// The access ticket of the last successful login.
struct AccessTicket {
  std::u16string token;
  std::u16string sign;
};

// Stores the ticket and the CUIT into a request's Auth.
void FillAuth(contract::Auth& auth, const AccessTicket& ticket, int64_t cuit);

// The low 16 bits of a COM long, read as signed.
inline int16_t low16(int32_t value) {
  return static_cast<int16_t>(static_cast<uint16_t>(value));
}

// The last-voucher query for a point of sale and voucher type, with an empty Auth.
std::unique_ptr<contract::ConsultarUltimoNroComprobantePorPtoVtaReq> newUltimoNroComprobanteReq(
    int32_t puntoVenta, int32_t tipoComprobante);

// The liquidation query by voucher number, with an empty Auth.
std::unique_ptr<contract::ConsultarLiquidacionPorNroComprobanteReq> newLiquidacionPorNroReq(
    int32_t puntoVenta, int32_t tipoComprobante, int32_t nroComprobante);

}  // namespace corvel::automation
