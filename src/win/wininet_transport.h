// The SOAP layer's HTTP exchange over WinINet: one HTTPS POST per call, the
// server's certificate verified, redirects returned as they are.
#pragma once

#include "soap/transport.h"

namespace corvel::win {

class WinInetTransport final : public soap::Transport {
 public:
  // Posts the request once and reads the whole reply; throws TransportError
  // with the system's text when no HTTP reply arrives.
  soap::HttpResponse post(const soap::HttpRequest& request,
                          const soap::TransportOptions& options) override;
};

// The text for a WinINet or Win32 error code, on one line (never empty): for
// ERROR_INTERNET_EXTENDED_ERROR the server's own, for a WinINet code
// WinINet's, else the system's.
std::string internetErrorText(unsigned long code);

}  // namespace corvel::win
