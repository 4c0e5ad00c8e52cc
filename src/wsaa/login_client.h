// The login road of Twsaa without COM: ticket from the cache, or a signed
// login ticket request sent to LoginCms, with failures kept as an error code
// and text. Every outside service is injected.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "soap/transport.h"
#include "wsaa/clock.h"
#include "wsaa/format.h"
#include "wsaa/platform.h"

namespace corvel::wsaa {

struct LoginServices {
  CacheFiles& files;
  Protector& protector;
  Clock& clock;
  TicketSigner& signer;
  soap::Transport& transport;
  // The request's unique number, 0 to 2147483646.
  std::function<int32_t()> uniqueId;
  // The LoginCms call: wsaa::loginCms, or a script of the service's answers in tests.
  std::function<std::string(const std::string& url, const std::string& in0, soap::Transport&,
                            const soap::TransportOptions&)>
      call;
};

// Where the library file lies: its folder (ending in a path separator) and its
// file name, from which the cache file takes its name.
struct ModuleLocation {
  std::string folder;
  std::string fileName;
};

// A pseudo-random unique number from a generator seeded once per process.
int32_t randomUniqueId();

class LoginClient {
 public:
  LoginClient(LoginServices services, ModuleLocation module, FormatSettings settings);

  // The login road; true when a ticket is held afterwards. Failures of the
  // login set ErrorCode/ErrorDesc and give false; only resource exhaustion throws.
  bool login(const std::string& certificado, const std::string& clavePrivada,
             const std::string& url, const std::string& servicio);

  // The ticket held: set by a successful login only.
  const std::string& token() const { return FToken; }
  const std::string& sign() const { return FSign; }
  // Code and text of the last failure; a success leaves them as they were,
  // but for a ticket that could not be cached: code 0 and the write error.
  int32_t errorCode() const { return FErrorCode; }
  const std::string& errorDesc() const { return FErrorDesc; }
  // The CUIT as decimal text under the login's settings.
  std::string cuit() const;
  // Sets the CUIT from decimal text; throws corvel::Error when it is no number.
  void setCuit(std::string_view text);
  // The LoginCms request and reply as they passed the transport ("" from the
  // cache; no reply when none arrived whole).
  const std::string& xmlRequest() const { return FXMLRequest; }
  const std::string& xmlResponse() const { return FXMLResponse; }

  // Proxy for the LoginCms call, used only while proxyEnabled is set.
  std::string proxy;
  std::string proxyUserName;
  std::string proxyPassword;
  bool proxyEnabled = false;

 private:
  // A name without backslash and colon is taken from the module folder.
  std::string completePath(const std::string& name) const;
  void obtainTicket();
  void recordFailure(int32_t code, std::string text);

  LoginServices services_;
  ModuleLocation module_;
  FormatSettings settings_;

  double FCuit = 0;
  std::string FCertificado;
  std::string FClavePrivada;
  std::string FURL;
  std::string FToken;
  std::string FSign;
  int32_t FErrorCode = 0;
  std::string FErrorDesc;
  std::string FServicio;
  std::string FXMLRequest;
  std::string FXMLResponse;
};

// The ErrorCode of a SOAP fault: its faultcode when that is a decimal
// integer, else -1.
int32_t faultErrorCode(std::string_view faultCode);

}  // namespace corvel::wsaa
