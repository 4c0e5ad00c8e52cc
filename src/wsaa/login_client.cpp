#include "wsaa/login_client.h"

#include <charconv>
#include <limits>
#include <random>

#include "soap/errors.h"
#include "wsaa/login_cms.h"
#include "wsaa/messages.h"
#include "wsaa/ticket_cache.h"
#include "wsaa/ticket_documents.h"

namespace corvel::wsaa {
namespace {

constexpr uint32_t kTimeoutMs = 120000;
constexpr std::string_view kUntrustedFault = "ns1:cms.cert.untrusted";

// Keeps the request and the reply as they pass, like the SOAP client's
// before- and after-execute handlers.
class CapturingTransport : public soap::Transport {
 public:
  // Holds references only, so the transport and both strings must outlive this object.
  CapturingTransport(soap::Transport& inner, std::string& request, std::string& response)
      : inner_(inner), request_(request), response_(response) {}

  soap::HttpResponse post(const soap::HttpRequest& request,
                          const soap::TransportOptions& options) override {
    request_ = request.body;
    // What this exchange brought, error pages too; nothing when no reply came.
    response_.clear();
    soap::HttpResponse reply = inner_.post(request, options);
    response_ = reply.body;
    return reply;
  }

 private:
  soap::Transport& inner_;
  std::string& request_;
  std::string& response_;
};

// The casts keep bytes from 0x80 up from counting as negative, and so as blanks, where char is
// signed.
std::string_view trimControls(std::string_view s) {
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

int32_t randomUniqueId() {
  static std::mt19937 generator{std::random_device{}()};
  // Both bounds are inclusive, so the highest result is 2147483646.
  return std::uniform_int_distribution<int32_t>{0,
                                                std::numeric_limits<int32_t>::max() - 1}(generator);
}

int32_t faultErrorCode(std::string_view faultCode) {
  int32_t value = 0;
  const char* first = faultCode.data();
  const char* last = first + faultCode.size();
  // from_chars takes no plus sign, so "+12" needs this step to give 12.
  if (first != last && *first == '+') ++first;
  auto res = std::from_chars(first, last, value);
  // The whole text must be a number that fits: "12a" and "ns1:cms.cert.untrusted" both give -1.
  if (faultCode.empty() || res.ec != std::errc() || res.ptr != last) return -1;
  return value;
}

LoginClient::LoginClient(LoginServices services, ModuleLocation module, FormatSettings settings)
    : services_(std::move(services)), module_(std::move(module)), settings_(settings) {
  // Fills in the default generator, so obtainTicket can call uniqueId without a check.
  if (!services_.uniqueId) services_.uniqueId = randomUniqueId;
}

std::string LoginClient::cuit() const {
  return formatFloat(FCuit, settings_);
}

void LoginClient::setCuit(std::string_view text) {
  const std::optional<double> value = parseFloat(text, settings_);
  // Throws before the assignment, so a bad text leaves the earlier CUIT in place.
  if (!value) throw Error(format(messages::kNotAFloat, {text}));
  FCuit = *value;
}

std::string LoginClient::completePath(const std::string& name) const {
  // A forward slash does not count: "keys/a.pem" is still taken from the module folder.
  if (name.find_first_of("\\:") != std::string::npos) return name;
  return module_.folder + name;
}

void LoginClient::recordFailure(int32_t code, std::string text) {
  FErrorCode = code;
  FErrorDesc = std::move(text);
}

bool LoginClient::login(const std::string& certificado, const std::string& clavePrivada,
                        const std::string& url, const std::string& servicio) {
  TicketCache cache(module_.folder + cacheFileName(module_.fileName), services_.files,
                    services_.protector, services_.clock, settings_);
  FServicio = servicio;
  FCertificado = completePath(certificado);
  FClavePrivada = completePath(clavePrivada);
  FURL = url.empty() ? std::string(kHomologationLoginUrl) : url;
  // The system would read a name only up to a NUL, which is another file.
  for (const std::string* name : {&FCertificado, &FClavePrivada}) {
    if (name->find('\0') != std::string::npos) {
      recordFailure(-1, format(messages::kNulInFileName, {withVisibleNul(*name)}));
      return false;
    }
  }
  const std::string section = cacheSection(FCuit, FServicio, FURL, settings_);

  if (std::optional<LoginTicket> cached = cache.load(section)) {
    FToken = std::move(cached->token);
    FSign = std::move(cached->sign);
    return true;
  }

  try {
    obtainTicket();
  } catch (const soap::RemotableError& fault) {
    std::string text = fault.what();
    if (fault.faultCode() == kUntrustedFault) {
      const bool homologation = trimControls(FURL) == kHomologationLoginUrl;
      text += '\n';
      text += format(
          messages::kUntrustedCertificate,
          {FCertificado,
           homologation ? messages::kProductionEnvironment : messages::kTestingEnvironment, url,
           homologation ? messages::kTestingEnvironment : messages::kProductionEnvironment});
    }
    recordFailure(faultErrorCode(fault.faultCode()), std::move(text));
    return false;
  } catch (const std::exception& e) {
    recordFailure(-1, e.what());
    return false;
  }

  try {
    cache.save(section, {FToken, FSign});
  } catch (const Error& e) {
    // The ticket is good even if it cannot be kept: WSAA would refuse another
    // one for hours, so dropping it would lock the caller out. The text says
    // why the next login will not find it.
    recordFailure(0, e.what());
  }
  return true;
}

void LoginClient::obtainTicket() {
  soap::TransportOptions options;
  options.connectTimeoutMs = options.sendTimeoutMs = options.receiveTimeoutMs = kTimeoutMs;
  if (proxyEnabled) {
    options.proxy = proxy;
    options.proxyUserName = proxyUserName;
    options.proxyPassword = proxyPassword;
  }

  const std::string request =
      buildLoginTicketRequest(FServicio, services_.uniqueId(), services_.clock.now().utcMs);
  const std::string cms = services_.signer.sign(FCertificado, FClavePrivada, request);

  CapturingTransport capture(services_.transport, FXMLRequest, FXMLResponse);
  std::string response;
  try {
    response = services_.call(FURL, cms, capture, options);
  } catch (const soap::SoapHttpError& e) {
    // No whole reply arrived: a body cut before its document ends passed the
    // transport, but it is no reply to show.
    if (e.statusCode() == 0) FXMLResponse.clear();
    throw;
  }
  const LoginTicket ticket = readLoginTicketResponse(response);
  if (ticket.token.empty()) throw Error(messages::kNoToken);
  if (ticket.sign.empty()) throw Error(messages::kNoSign);
  FToken = ticket.token;
  FSign = ticket.sign;
}

}  // namespace corvel::wsaa
