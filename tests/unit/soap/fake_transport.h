// A Transport that records the request and answers with a scripted reply or
// failure, for driving the SOAP client without a network.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "soap/transport.h"

namespace corvel::soap::testing {

class FakeTransport : public Transport {
 public:
  // Answers every call with `response`.
  void reply(int status, std::string body, std::string contentType = "text/xml;charset=utf-8",
             std::string statusText = "OK") {
    response_ = {status, std::move(statusText), std::move(contentType), std::move(body)};
    failure_.reset();
  }
  // The same with a declared length, which the transport found the body to fill.
  void replyWithLength(int status, std::string body) {
    reply(status, std::move(body));
    response_.lengthDeclared = true;
  }
  // Fails every call as the transport does when no reply arrives.
  void fail(std::string reason) { failure_ = std::move(reason); }

  HttpResponse post(const HttpRequest& request, const TransportOptions& options) override {
    last = request;
    lastOptions = options;
    ++calls;
    if (failure_) throw TransportError(*failure_);
    return response_;
  }

  HttpRequest last;
  TransportOptions lastOptions;
  int calls = 0;

 private:
  HttpResponse response_{200, "OK", "text/xml;charset=utf-8", ""};
  std::optional<std::string> failure_;
};

}  // namespace corvel::soap::testing
