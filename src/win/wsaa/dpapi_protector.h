// Protection of the cached ticket for the current user with DPAPI.
#pragma once

#include "wsaa/platform.h"

namespace corvel::win {

class DpapiProtector final : public wsaa::Protector {
 public:
  // CryptProtectData for the current user, without any prompt.
  std::string protect(std::string_view clear) override;
  // CryptUnprotectData; std::nullopt when the bytes do not unprotect here.
  std::optional<std::string> unprotect(std::string_view sealed) override;
};

}  // namespace corvel::win
