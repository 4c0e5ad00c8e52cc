// The one error type the library raises; the COM guard turns it into an
// HRESULT plus error information.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace corvel {

// `text` with each NUL shown as the two characters \0: the texts a caller
// sees end at a NUL, and an offending value is shown whole.
std::string withVisibleNul(std::string_view text);

// A failure whose UTF-8 message is shown to the caller as it stands, a NUL
// in it as \0. `code` is a failing HRESULT when the failure came from a COM
// call, else 0.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message, int32_t code = 0)
      : std::runtime_error(withVisibleNul(message)), code_(code) {}
  int32_t code() const noexcept { return code_; }

 private:
  int32_t code_;
};

// Formats `pattern` replacing each "%s" by the next argument, in order.
std::string format(std::string_view pattern, std::initializer_list<std::string_view> args);

}  // namespace corvel
