// How numbers that COM clients pass fit the contract's narrower integer
// fields: 16-bit fields keep the low 16 bits, integer fields filled from a
// double take its truncation toward zero.
#pragma once

#include <cstdint>

namespace corvel::automation {

namespace messages {
inline constexpr char kNotAnInteger[] =
    "El valor %s no es un número entero representable en 64 bits";
}  // namespace messages

// The low 16 bits of `value` read as a signed 16-bit number: 40000 gives -25536.
int16_t low16(int32_t value);

// `value` truncated toward zero for a 64-bit field. Throws corvel::Error for a
// value that is not a number or whose truncation does not fit in 64 bits.
int64_t truncateToInt64(double value);

// The low 32 bits of truncateToInt64(value) read as a signed 32-bit number:
// 4294967297.0 gives 1, 2147483648.0 gives -2147483648.
int32_t truncateToInt32(double value);

}  // namespace corvel::automation
