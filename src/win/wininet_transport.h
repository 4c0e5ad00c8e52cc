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

// The system's text for a WinINet or Win32 error code (never empty).
std::string systemErrorText(unsigned long code);

}  // namespace corvel::win
