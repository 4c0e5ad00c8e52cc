/*
 * Narrows numbers by dropping high bits; only truncateToInt64 checks the range, and the 32-bit
 * conversion goes through it.
 */
#include "automation/integers.h"

#include <cmath>

#include "automation/conversions.h"
#include "base/error.h"

namespace corvel::automation {

int16_t low16(int32_t value) {
  return static_cast<int16_t>(static_cast<uint16_t>(value));
}

int64_t truncateToInt64(double value) {
  double t = std::trunc(value);
  // 2^63 is exact as a double; every double in [-2^63, 2^63) converts safely.
  constexpr double kLimit = 9223372036854775808.0;
  // Negated so that NaN, which fails both comparisons, throws too.
  if (!(t >= -kLimit && t < kLimit))
    throw Error(format(messages::kNotAnInteger, {FloatToGeneralText(value)}));
  return static_cast<int64_t>(t);
}

int32_t truncateToInt32(double value) {
  // -1.5 becomes -1, then 0xFFFFFFFF, then -1 again.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(truncateToInt64(value))));
}

}  // namespace corvel::automation
