#include "win/wininet_transport.h"

#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <string_view>

#include "base/utf.h"
#include "win/messages.h"
#include "win/system_error.h"
#include "xml/xml.h"

namespace corvel::win {
namespace {

using soap::TransportError;

// WinINet writes bodies above this size in pieces of at most this size.
constexpr size_t kMaxPiece = 32768;
constexpr DWORD kReadChunk = 65536;
// How often a send that an authentication challenge asks to repeat is made.
constexpr int kMaxSendAttempts = 3;

struct HandleCloser {
  void operator()(HINTERNET h) const noexcept { InternetCloseHandle(h); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

std::wstring wide(std::string_view text) {
  const std::u16string u16 = fromUtf8(text);
  return std::wstring(u16.begin(), u16.end());
}

// wchar_t and char16_t are both 16 bits wide on Windows, so the text is viewed in place rather
// than copied.
std::string narrow(std::wstring_view text) {
  return toUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

[[noreturn]] void throwLastError() {
  throw TransportError(internetErrorText(GetLastError()));
}

Handle check(HINTERNET h) {
  if (!h) throwLastError();
  return Handle(h);
}

void setDword(HINTERNET h, DWORD option, DWORD value) {
  if (!InternetSetOptionW(h, option, &value, sizeof value)) throwLastError();
}

// For text options WinINet expects the length in characters, not in bytes.
void setText(HINTERNET h, DWORD option, const std::wstring& value) {
  if (!InternetSetOptionW(h, option, const_cast<wchar_t*>(value.c_str()),
                          static_cast<DWORD>(value.size())))
    throwLastError();
}

struct Target {
  bool secure = true;
  std::wstring host;
  INTERNET_PORT port = INTERNET_DEFAULT_HTTPS_PORT;
  std::wstring object;  // path and query
};

Target crack(const std::string& url) {
  const std::wstring w = wide(url);
  URL_COMPONENTSW parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwHostNameLength = 1;
  parts.dwUrlPathLength = 1;
  parts.dwExtraInfoLength = 1;
  if (!InternetCrackUrlW(w.c_str(), static_cast<DWORD>(w.size()), 0, &parts)) throwLastError();
  auto piece = [](const wchar_t* at, DWORD length) {
    return at ? std::wstring(at, length) : std::wstring();
  };
  Target t;
  t.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  t.host = piece(parts.lpszHostName, parts.dwHostNameLength);
  if ((!t.secure && parts.nScheme != INTERNET_SCHEME_HTTP) || t.host.empty())
    throw TransportError(format(messages::kUnsupportedUrl, {url}));
  t.port = parts.nPort;
  t.object = piece(parts.lpszUrlPath, parts.dwUrlPathLength) +
             piece(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (t.object.empty()) t.object = L"/";
  return t;
}

// A header of the reply as text; "" when the reply has none.
std::wstring queryText(HINTERNET request, DWORD info) {
  std::wstring value(64, L'\0');
  for (;;) {
    // The size goes in and comes out in bytes. On success it leaves out the terminator; when the
    // buffer is too small it holds the size needed, and the loop tries again with that.
    DWORD bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (HttpQueryInfoW(request, info, value.data(), &bytes, nullptr)) {
      value.resize(bytes / sizeof(wchar_t));
      return value;
    }
    const DWORD error = GetLastError();
    if (error == ERROR_HTTP_HEADER_NOT_FOUND) return {};
    if (error != ERROR_INSUFFICIENT_BUFFER) throwLastError();
    value.resize(bytes / sizeof(wchar_t) + 1);
  }
}

// A numeric header of the reply, or of the status line; false when it has none.
bool queryNumber(HINTERNET request, DWORD info, DWORD& value) {
  DWORD size = sizeof value;
  return HttpQueryInfoW(request, info | HTTP_QUERY_FLAG_NUMBER, &value, &size, nullptr);
}

[[noreturn]] void throwTooLarge() {
  throw TransportError(format(
      messages::kReplyTooLarge,
      {std::to_string(xml::kMaxDocumentBytes >> 20), std::to_string(xml::kMaxDocumentBytes)}));
}

// The reply's body, read until it ends or passes what the reader accepts: a
// larger reply could never be read, so it is not kept either. A body shorter
// than its declared length was cut on the way; one that declared none can be
// told whole only by its document.
void readBody(HINTERNET request, soap::HttpResponse& response) {
  std::string& body = response.body;
  DWORD declared = 0;
  const bool hasLength = queryNumber(request, HTTP_QUERY_CONTENT_LENGTH, declared);
  if (hasLength) {
    if (declared > xml::kMaxDocumentBytes) throwTooLarge();
    body.reserve(size_t{declared} + kReadChunk);  // the last read needs room too
  }
  for (;;) {
    const size_t at = body.size();
    body.resize(at + kReadChunk);
    DWORD read = 0;
    if (!InternetReadFile(request, body.data() + at, kReadChunk, &read)) throwLastError();
    body.resize(at + read);
    if (read == 0) break;
    if (body.size() > xml::kMaxDocumentBytes) throwTooLarge();
  }
  if (hasLength && body.size() < declared)
    throw TransportError(
        format(messages::kCutShort, {std::to_string(body.size()), std::to_string(declared)}));
  response.lengthDeclared = hasLength;
}

// The reply's status. WinINet has none when the connection closed before a
// byte of the reply, and Wine none either when the reply to a body sent in
// pieces did not come within the receive timeout, which `timedOut` tells.
DWORD statusOf(HINTERNET request, bool timedOut) {
  DWORD status = 0;
  if (!queryNumber(request, HTTP_QUERY_STATUS_CODE, status)) throwLastError();
  if (status == 0)
    throw TransportError(timedOut ? internetErrorText(ERROR_INTERNET_TIMEOUT)
                                  : std::string(messages::kNoAnswer));
  return status;
}

void sendInPieces(HINTERNET request, const std::string& body) {
  for (int attempt = 1;; ++attempt) {
    INTERNET_BUFFERSW buffers{};
    buffers.dwStructSize = sizeof buffers;
    buffers.dwBufferTotal = static_cast<DWORD>(body.size());
    if (!HttpSendRequestExW(request, &buffers, nullptr, 0, 0)) throwLastError();
    for (size_t at = 0; at < body.size();) {
      const DWORD piece = static_cast<DWORD>(std::min(kMaxPiece, body.size() - at));
      DWORD written = 0;
      if (!InternetWriteFile(request, body.data() + at, piece, &written)) throwLastError();
      if (written == 0) throw TransportError(internetErrorText(ERROR_INTERNET_CONNECTION_ABORTED));
      at += written;
    }
    if (HttpEndRequestW(request, nullptr, 0, 0)) return;
    const DWORD error = GetLastError();
    if (error != ERROR_INTERNET_FORCE_RETRY) throw TransportError(internetErrorText(error));
    // WinINet asks for the request again after an authentication challenge it
    // can answer, and also after a connection dropped that may have delivered
    // it: only a challenge says that the server did not act on it.
    DWORD status = 0;
    queryNumber(request, HTTP_QUERY_STATUS_CODE, status);
    if (status != HTTP_STATUS_DENIED && status != HTTP_STATUS_PROXY_AUTH_REQ)
      throw TransportError(messages::kNoAnswer);
    if (attempt == kMaxSendAttempts) throw TransportError(internetErrorText(error));
  }
}

void sendWhole(HINTERNET request, const std::string& body) {
  if (!HttpSendRequestW(request, nullptr, 0, const_cast<char*>(body.data()),
                        static_cast<DWORD>(body.size())))
    throwLastError();
}

// How a request asks for its connection. Each goes on a connection of its own,
// closed after its reply: WinINet sends a request again, unseen, when a
// connection it kept for reuse closes without an answer, and what the service
// acts on must reach it once. A proxy that authenticates the connection
// (NTLM, Negotiate) answers its challenge only on one kept open, so through
// such a proxy the connection is kept, as WinINet needs it.
enum class ConnectionUse { closeAfterReply, keepForProxy };

// The proxies ("" for the system's own) seen to authenticate by connection in
// this process, so that later calls through them ask for the kept connection
// at once rather than after another refusal.
class ConnectionProxies {
 public:
  bool has(const std::string& proxy) {
    std::lock_guard lock(mutex_);
    return proxies_.count(proxy) != 0;
  }
  void add(const std::string& proxy) {
    std::lock_guard lock(mutex_);
    proxies_.insert(proxy);
  }

 private:
  std::mutex mutex_;
  std::set<std::string> proxies_;
};

ConnectionProxies& connectionProxies() {
  static ConnectionProxies proxies;
  return proxies;
}

// A POST on `connection` with the timeouts, the proxy's credentials and the
// SOAP headers set.
Handle openRequest(HINTERNET connection, const Target& target, const soap::HttpRequest& request,
                   const soap::TransportOptions& options, bool proxyCredentials,
                   ConnectionUse use) {
  DWORD flags = INTERNET_FLAG_NO_AUTO_REDIRECT | INTERNET_FLAG_NO_CACHE_WRITE |
                INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_NO_UI;
  if (target.secure) flags |= INTERNET_FLAG_SECURE;
  if (use == ConnectionUse::keepForProxy) flags |= INTERNET_FLAG_KEEP_CONNECTION;
  Handle http = check(HttpOpenRequestW(connection, L"POST", target.object.c_str(), nullptr, nullptr,
                                       nullptr, flags, 0));
  setDword(http.get(), INTERNET_OPTION_CONNECT_TIMEOUT, options.connectTimeoutMs);
  setDword(http.get(), INTERNET_OPTION_SEND_TIMEOUT, options.sendTimeoutMs);
  setDword(http.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, options.receiveTimeoutMs);
  if (proxyCredentials) {
    // For the proxy only: WinINet answers the proxy's 407 with them.
    setText(http.get(), INTERNET_OPTION_PROXY_USERNAME, wide(options.proxyUserName));
    setText(http.get(), INTERNET_OPTION_PROXY_PASSWORD, wide(options.proxyPassword));
  }
  std::string headers =
      "SOAPAction: \"" + request.soapAction + "\"\r\nContent-Type: " + request.contentType + "\r\n";
  if (use == ConnectionUse::closeAfterReply) headers += "Connection: close\r\n";
  const std::wstring wideHeaders = wide(headers);
  if (!HttpAddRequestHeadersW(http.get(), wideHeaders.c_str(),
                              static_cast<DWORD>(wideHeaders.size()),
                              HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE))
    throwLastError();
  return http;
}

soap::HttpResponse readResponse(HINTERNET request, DWORD status) {
  soap::HttpResponse response;
  response.status = static_cast<int>(status);
  response.statusText = narrow(queryText(request, HTTP_QUERY_STATUS_TEXT));
  response.contentType = narrow(queryText(request, HTTP_QUERY_CONTENT_TYPE));
  readBody(request, response);
  return response;
}

}  // namespace

std::string internetErrorText(unsigned long code) {
  if (code == ERROR_INTERNET_EXTENDED_ERROR) {
    DWORD error = 0, size = 0;
    InternetGetLastResponseInfoW(&error, nullptr, &size);
    std::wstring info(size + 1, L'\0');
    if (size && InternetGetLastResponseInfoW(&error, info.data(), &size)) {
      info.resize(size);
      if (!info.empty()) return narrow(info);
    }
  }
  HMODULE wininet = nullptr;
  if (code >= INTERNET_ERROR_BASE && code <= INTERNET_ERROR_LAST)
    wininet = GetModuleHandleW(L"wininet.dll");
  if (!wininet) return systemErrorText(code);
  std::string text = messageTableText(code, wininet);
  return text.empty() ? "Error de WinINet " + std::to_string(code) : text;
}

soap::HttpResponse WinInetTransport::post(const soap::HttpRequest& request,
                                          const soap::TransportOptions& options) {
  const Target target = crack(request.url);
  if (request.body.size() > MAXDWORD) throw TransportError(messages::kBodyTooLarge);
  const bool viaProxy = !options.proxy.empty();
  const std::wstring proxy = wide(options.proxy);

  Handle session =
      check(InternetOpenW(wide(options.userAgent).c_str(),
                          viaProxy ? INTERNET_OPEN_TYPE_PROXY : INTERNET_OPEN_TYPE_PRECONFIG,
                          viaProxy ? proxy.c_str() : nullptr, nullptr, 0));
  setDword(session.get(), INTERNET_OPTION_CONNECT_TIMEOUT, options.connectTimeoutMs);
  setDword(session.get(), INTERNET_OPTION_SEND_TIMEOUT, options.sendTimeoutMs);
  setDword(session.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, options.receiveTimeoutMs);

  // No user name or password here: those would be the server's credentials.
  Handle connection = check(InternetConnectW(session.get(), target.host.c_str(), target.port,
                                             nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));

  // Also with the system's own proxy (no address given): WinINet hands them
  // only to a proxy that asks.
  const bool proxyCredentials = !options.proxyUserName.empty() || !options.proxyPassword.empty();
  const bool known = connectionProxies().has(options.proxy);
  ConnectionUse use = known ? ConnectionUse::keepForProxy : ConnectionUse::closeAfterReply;
  for (;;) {
    Handle http = openRequest(connection.get(), target, request, options, proxyCredentials, use);
    // WinINet answers an authenticating proxy's challenge only inside
    // HttpSendRequest (Wine's never in the HttpSendRequestEx sequence), so a
    // body for such a proxy goes whole; any other large body goes in pieces.
    const ULONGLONG sent = GetTickCount64();
    if (request.body.size() <= kMaxPiece || proxyCredentials) {
      sendWhole(http.get(), request.body);
    } else {
      sendInPieces(http.get(), request.body);
    }
    const bool timedOut = GetTickCount64() - sent >= options.receiveTimeoutMs;
    const DWORD status = statusOf(http.get(), timedOut);

    // A proxy's 407 is its answer to the tunnel or to a request it did not
    // pass on: the service has not seen this one, so it may go once more, on
    // a connection kept for the proxy's challenge.
    if (status == HTTP_STATUS_PROXY_AUTH_REQ && use == ConnectionUse::closeAfterReply) {
      use = ConnectionUse::keepForProxy;
      continue;
    }
    if (!known && use == ConnectionUse::keepForProxy && status != HTTP_STATUS_PROXY_AUTH_REQ)
      connectionProxies().add(options.proxy);
    return readResponse(http.get(), status);
  }
}

}  // namespace corvel::win
