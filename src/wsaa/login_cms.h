// The LoginCms operation of WSAA, over the SOAP engine: document style, an
// empty quoted SOAPAction, one argument `in0` and a text result.
#pragma once

#include <string>

#include "soap/transport.h"

namespace corvel::wsaa {

// The homologation LoginCms URL; it is also the operation's target namespace,
// whichever environment a login addresses.
inline constexpr char kHomologationLoginUrl[] = "https://wsaahomo.afip.gov.ar/ws/services/LoginCms";
inline constexpr char kLoginCmsNamespace[] = "https://wsaahomo.afip.gov.ar/ws/services/LoginCms";

// Sends `in0` (the Base64 CMS) to LoginCms at `url` and returns the login ticket
// response text. Throws the engine's errors (soap/errors.h) unchanged.
std::string loginCms(const std::string& url, const std::string& in0, soap::Transport& transport,
                     const soap::TransportOptions& options);

}  // namespace corvel::wsaa
