// The one HTTP exchange a SOAP call needs, behind an interface so that tests
// can inject replies and failures; WinINet serves it in the DLL.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/error.h"

namespace corvel::soap {

struct TransportOptions {
  uint32_t connectTimeoutMs = 120000;
  uint32_t sendTimeoutMs = 120000;
  uint32_t receiveTimeoutMs = 120000;
  std::string proxy;          // "host:port"; empty: no proxy
  std::string proxyUserName;  // sent only to the proxy
  std::string proxyPassword;  // sent only to the proxy; never logged
  std::string userAgent = "Corvel/1.0";
};

struct HttpRequest {
  std::string url;          // https://host[:port]/path
  std::string soapAction;   // header value without the quotes
  std::string contentType;  // "text/xml; charset=utf-8"
  std::string body;         // sent whole
};

struct HttpResponse {
  int status = 0;
  std::string statusText;
  std::string contentType;  // "" when the reply had none
  std::string body;
  // The reply declared its length (Content-Length), and the transport found
  // the body whole; else (chunked, as the agency's services answer) only the
  // document can tell whether all of it came.
  bool lengthDeclared = false;
};

// A failure below HTTP (no connection, timeout, certificate, proxy): `what()`
// is the system's text for it.
class TransportError : public Error {
 public:
  using Error::Error;
};

class Transport {
 public:
  virtual ~Transport() = default;
  // One POST; returns whatever status the server answered (redirects are not
  // followed). Throws TransportError when no HTTP reply arrives.
  virtual HttpResponse post(const HttpRequest& request, const TransportOptions& options) = 0;
};

}  // namespace corvel::soap
