// Errors of the contract's own operations.
#pragma once

#include <cstdint>
#include <string>

#include "base/error.h"

namespace corvel::contract {

// An index or length outside what a list accessor accepts.
class RangeError : public Error {
 public:
  using Error::Error;
};

// Throws RangeError for `index`.
[[noreturn]] void throwRangeError(int32_t index);

}  // namespace corvel::contract
