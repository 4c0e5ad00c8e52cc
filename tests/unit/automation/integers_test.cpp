// Narrowing of client numbers into the contract's integer fields.
#include "automation/integers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/error.h"

namespace corvel::automation {
namespace {

// The result is the low 16 bits read as a signed number, so 40000 becomes 40000 - 65536 = -25536
// and 70000 becomes 4464. Out-of-range input wraps; it is neither refused nor clamped.
TEST(Low16, KeepsTheLowBitsSigned) {
  struct Case {
    int32_t in;
    int16_t out;
  };
  for (Case c :
       {Case{40000, -25536}, Case{70000, 4464}, Case{65536, 0}, Case{-1, -1}, Case{32767, 32767},
        Case{32768, -32768}, Case{-32769, 32767}, Case{INT32_MIN, 0}, Case{INT32_MAX, -1}})
    EXPECT_EQ(low16(c.in), c.out) << c.in;
}

// The fraction is dropped first, then the narrow form keeps the low 32 bits: 20123456789 less five
// times 2^32 gives -1351379691. The literal 9007199254740993.0 has no exact double and is already
// 2^53 when passed in.
TEST(Truncation, TowardZeroThenLowBitsForNarrowFields) {
  struct Case {
    double in;
    int64_t wide;
    int32_t narrow;
  };
  for (Case c :
       {Case{12.9, 12, 12}, Case{-12.9, -12, -12}, Case{-3.7, -3, -3}, Case{-0.5, 0, 0},
        Case{2147483648.0, 2147483648LL, INT32_MIN}, Case{4294967297.0, 4294967297LL, 1},
        Case{4294967296.9, 4294967296LL, 0}, Case{20123456789.0, 20123456789LL, -1351379691},
        Case{9007199254740993.0, 9007199254740992LL, 0},
        Case{-9223372036854775808.0, INT64_MIN, 0}}) {
    EXPECT_EQ(truncateToInt64(c.in), c.wide) << c.in;
    EXPECT_EQ(truncateToInt32(c.in), c.narrow) << c.in;
  }
}

TEST(Truncation, RefusesWhatHasNoIntegerValue) {
  // The accepted range is half open: 2^63 is refused here, while -2^63 is accepted above.
  for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity(), 9223372036854775808.0, -1e19}) {
    EXPECT_THROW(truncateToInt64(bad), Error) << bad;
    EXPECT_THROW(truncateToInt32(bad), Error) << bad;
  }
}

}  // namespace
}  // namespace corvel::automation
