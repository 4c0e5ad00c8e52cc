// The failures a SOAP call raises, one type per cause so that callers can
// tell them apart; each carries the text the caller sees.
#pragma once

#include <string>

#include "base/error.h"

namespace corvel::soap {

// HTTP-level failure: a status of 300 or more (but 500), a refused content
// type, or no reply at all (ESOAPHTTPException).
class SoapHttpError : public Error {
 public:
  explicit SoapHttpError(const std::string& message, int statusCode = 0)
      : Error(message), statusCode_(statusCode) {}
  // The HTTP status of the reply, 0 when no reply arrived.
  int statusCode() const noexcept { return statusCode_; }

 private:
  int statusCode_;
};

// A message that does not have the SOAP shape, or a type the binding does not
// know (ESOAPDomConvertError).
class SoapDomConvertError : public Error {
 public:
  using Error::Error;
};

// A SOAP Fault sent by the server (ERemotableException). The message is the
// fault string (or the detail, or the whole Fault, when there is none).
class RemotableError : public Error {
 public:
  RemotableError(const std::string& message, std::string faultCode, std::string faultActor,
                 std::string faultDetail)
      : Error(message),
        faultCode_(std::move(faultCode)),
        faultActor_(std::move(faultActor)),
        faultDetail_(std::move(faultDetail)) {}
  // Text of faultcode, for example "ns1:cms.bad".
  const std::string& faultCode() const noexcept { return faultCode_; }
  // Text of faultactor.
  const std::string& faultActor() const noexcept { return faultActor_; }
  // Markup of the detail element, "" when the fault had none.
  const std::string& faultDetail() const noexcept { return faultDetail_; }

 private:
  std::string faultCode_;
  std::string faultActor_;
  std::string faultDetail_;
};

// A reply value that does not parse as its member's type (EConvertError).
class ConversionError : public Error {
 public:
  using Error::Error;
};

}  // namespace corvel::soap
