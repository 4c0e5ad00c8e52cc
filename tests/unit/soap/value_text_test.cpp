/*
 * Pins down how numbers and binary data are turned into SOAP value text and read back. appendFloat
 * writes numbers, while parseInteger, parseDouble and parseSingle read them, returning a
 * ParseStatus and filling an out parameter. Bytes go through appendBase64 and decodeBase64, mostly
 * as round trips. The tests share only floatText and the float table, so they can run in any
 * order. The looped checks put the input or its position in the failure message.
 */
#include "soap/value_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "comma_locale.h"

namespace corvel::soap {
namespace {

// appendFloat adds to the string it is given, so starting from an empty one leaves just the
// number.
std::string floatText(double v) {
  std::string s;
  appendFloat(s, v);
  return s;
}

struct FloatCase {
  double value;
  const char* text;
};

// Neighbouring rows fix the switch to exponent form: 0.0001 stays plain but 0.00005 becomes 5E-5,
// and the fifteen digits of 999999999999999 stay plain but 1e15 becomes 1E15. Rounding to fifteen
// digits turns 0.1 + 0.2, which is 0.30000000000000004 as a double, into 0.3. Negative zero loses
// its sign.
const FloatCase kFloatCases[] = {
    {21, "21"},
    {10.5, "10.5"},
    {-12.345, "-12.345"},
    {0.0001, "0.0001"},
    {0.00005, "5E-5"},
    {0.00001, "1E-5"},
    {1.5e16, "1.5E16"},
    {1.5e15, "1.5E15"},
    {999999999999999, "999999999999999"},
    {1e15, "1E15"},
    {0.1 + 0.2, "0.3"},
    {1.0 / 3, "0.333333333333333"},
    {1.2345678901234567e17, "1.23456789012346E17"},
    {-0.5, "-0.5"},
    {0, "0"},
    {-0.0, "0"},
    {100, "100"},
    {1500, "1500"},
    {0.000123, "0.000123"},
    {std::numeric_limits<double>::infinity(), "INF"},
    {-std::numeric_limits<double>::infinity(), "-INF"},
    {std::numeric_limits<double>::quiet_NaN(), "NaN"},
};

TEST(FloatText, GeneralFormatWithFifteenDigits) {
  for (const auto& c : kFloatCases) EXPECT_EQ(floatText(c.value), c.text) << c.text;
}

// Widened to double, 0.1f is 0.10000000149011612, and fifteen digits of that are kept. Formatting
// at single precision would give 0.1 instead.
TEST(FloatText, SingleWidensBeforeFormatting) { EXPECT_EQ(floatText(0.1f), "0.100000001490116"); }

TEST(IntegerText, ParsesWithinWidth) {
  struct Case {
    const char* text;
    // The limits choose the integer width. 4294967297 is 2^32 + 1, so it is out of range for 32
    // bits and valid for 64; a parser that merely truncated would return 1.
    int64_t min, max;
    ParseStatus status;
    int64_t value;
  };
  // Malformed text is Invalid, while well-formed text beyond the limits is OutOfRange. Leading
  // zeros add no magnitude, so a long run of them before 42 must not count as overflow.
  const Case cases[] = {
      {"0", INT16_MIN, INT16_MAX, ParseStatus::Ok, 0},
      {" 42\n", INT16_MIN, INT16_MAX, ParseStatus::Ok, 42},
      {"+7", INT16_MIN, INT16_MAX, ParseStatus::Ok, 7},
      {"-32768", INT16_MIN, INT16_MAX, ParseStatus::Ok, -32768},
      {"32768", INT16_MIN, INT16_MAX, ParseStatus::OutOfRange, 0},
      {"4294967297", INT32_MIN, INT32_MAX, ParseStatus::OutOfRange, 0},
      {"4294967297", INT64_MIN, INT64_MAX, ParseStatus::Ok, 4294967297},
      {"9223372036854775808", INT64_MIN, INT64_MAX, ParseStatus::OutOfRange, 0},
      {"", INT32_MIN, INT32_MAX, ParseStatus::Invalid, 0},
      {"12a", INT32_MIN, INT32_MAX, ParseStatus::Invalid, 0},
      {"1.0", INT32_MIN, INT32_MAX, ParseStatus::Invalid, 0},
      {"1 2", INT32_MIN, INT32_MAX, ParseStatus::Invalid, 0},
      {"+-1", INT32_MIN, INT32_MAX, ParseStatus::Invalid, 0},
      {"0x10", INT32_MIN, INT32_MAX, ParseStatus::Invalid, 0},
      {"-0", INT32_MIN, INT32_MAX, ParseStatus::Ok, 0},
      {"-", INT32_MIN, INT32_MAX, ParseStatus::Invalid, 0},
      {"--1", INT32_MIN, INT32_MAX, ParseStatus::Invalid, 0},
      {"-1-", INT32_MIN, INT32_MAX, ParseStatus::Invalid, 0},
      {"999999999999999999", INT64_MIN, INT64_MAX, ParseStatus::Ok, 999999999999999999},
      {"-999999999999999999", INT64_MIN, INT64_MAX, ParseStatus::Ok, -999999999999999999},
      {"9223372036854775807", INT64_MIN, INT64_MAX, ParseStatus::Ok, INT64_MAX},
      {"-9223372036854775808", INT64_MIN, INT64_MAX, ParseStatus::Ok, INT64_MIN},
      {"-9223372036854775809", INT64_MIN, INT64_MAX, ParseStatus::OutOfRange, 0},
      {"00000000000000000000042", INT32_MIN, INT32_MAX, ParseStatus::Ok, 42},
  };
  for (const auto& c : cases) {
    int64_t v = 0;
    EXPECT_EQ(parseInteger(c.text, c.min, c.max, v), c.status) << c.text;
    // Failing rows hold 0 only as a filler. What parseInteger leaves in v on failure is not
    // checked.
    if (c.status == ParseStatus::Ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(FloatParse, AcceptsSpecialsAndDotDecimals) {
  struct Case {
    const char* text;
    bool ok;
    double value;
  };
  // "inf" is accepted in upper and lower case, but "infinity" and hexadecimal floats are refused,
  // although strtod takes both. 1e999 exceeds a double and is refused, not turned into infinity.
  const Case cases[] = {
      {"10.5", true, 10.5}, {"-13055.64", true, -13055.64}, {"21.0", true, 21}, {"1e3", true, 1000},
      {"1E-5", true, 1e-5}, {".5", true, 0.5},     {"+2", true, 2},       {" 3.0 ", true, 3},
      {"inf", true, INFINITY}, {"-INF", true, -INFINITY}, {"1,5", false, 0}, {"", false, 0},
      {"abc", false, 0},    {"1.2.3", false, 0},  {"e5", false, 0},      {"1e", false, 0},
      {"infinity", false, 0}, {"1e999", false, 0}, {"0x1p3", false, 0},
  };
  for (const auto& c : cases) {
    double v = 0;
    // Only success is compared, so these rows do not tell Invalid from OutOfRange.
    bool ok = parseDouble(c.text, v) == ParseStatus::Ok;
    EXPECT_EQ(ok, c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  // NaN is unequal to itself, so it cannot be a table row compared with EXPECT_EQ.
  double nan = 0;
  EXPECT_EQ(parseDouble("nAn", nan), ParseStatus::Ok);
  EXPECT_TRUE(std::isnan(nan));
  float single = 0;
  EXPECT_EQ(parseSingle("10.5", single), ParseStatus::Ok);
  EXPECT_EQ(single, 10.5f);
}

TEST(ValueText, CommaLocaleChangesNothing) {
  testing::CommaLocale locale;
  // Without a decimal comma in force the checks below would prove nothing, so a missing locale
  // fails the test.
  ASSERT_TRUE(locale.active()) << "no locale with a decimal comma could be set up";
  EXPECT_EQ(floatText(10.5), "10.5");
  EXPECT_EQ(floatText(0.00005), "5E-5");
  EXPECT_EQ(floatText(1234567.25), "1234567.25");
  double v = 0;
  EXPECT_EQ(parseDouble("2.5", v), ParseStatus::Ok);
  EXPECT_EQ(v, 2.5);
  EXPECT_EQ(parseDouble("2,5", v), ParseStatus::Invalid);
}

TEST(Base64, RoundTripsEveryTailLength) {
  // Lengths 0 to 6 leave zero, one or two bytes after the whole groups of three, with and without
  // a group before them.
  for (size_t n = 0; n < 7; ++n) {
    std::vector<uint8_t> bytes;
    // The cast wraps: i = 3 gives 0xF0 + 21 = 261, stored as 5.
    for (size_t i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(0xF0 + i * 7));
    std::string text;
    appendBase64(text, bytes);
    std::vector<uint8_t> back;
    ASSERT_TRUE(decodeBase64(text, back)) << text;
    EXPECT_EQ(back, bytes) << text;
  }
}

TEST(Base64, RoundTripsEveryByteInEveryPosition) {
  // Every byte value at each of the three places of a group, so that every
  // character of the alphabet stands at each of the four places of a quad.
  for (size_t shift = 0; shift < 3; ++shift) {
    // The leading zeros move the bytes that follow by shift places within their groups of three.
    std::vector<uint8_t> bytes(shift, 0);
    for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<uint8_t>(b));
    for (int b = 255; b >= 0; --b) bytes.push_back(static_cast<uint8_t>(b));
    std::string text;
    appendBase64(text, bytes);
    std::vector<uint8_t> back;
    ASSERT_TRUE(decodeBase64(text, back));
    EXPECT_EQ(back, bytes) << shift;
  }
}

TEST(Base64, TellsJunkAndWhiteSpaceAnywhereInALongText) {
  // Long enough for the wide blocks the decoder takes when it can.
  std::vector<uint8_t> bytes;
  // 150 bytes are exactly 50 groups, giving 200 characters without padding, so each position
  // spoilt below held an alphabet character.
  for (int i = 0; i < 150; ++i) bytes.push_back(static_cast<uint8_t>(i * 97 + 13));
  std::string text;
  appendBase64(text, bytes);
  // Reused for good and refused input alike, so a successful decode must replace whatever an
  // earlier one left here.
  std::vector<uint8_t> out;
  for (size_t at = 0; at <= text.size(); ++at) {
    SCOPED_TRACE(at);
    std::string spaced = text;
    spaced.insert(at, at % 2 ? "\r\n" : " ");
    ASSERT_TRUE(decodeBase64(spaced, out));
    EXPECT_EQ(out, bytes);
    // The last pass only appends white space; there is no character at text.size() to spoil.
    if (at == text.size()) break;
    // The neighbours of the alphabet's ranges, and bytes beyond ASCII.
    for (char junk : {'@', '[', '`', '{', '*', ',', '.', ':', '\x80', '\xFF', '\0'}) {
      std::string spoilt = text;
      spoilt[at] = junk;
      EXPECT_FALSE(decodeBase64(spoilt, out)) << static_cast<int>(junk);
    }
  }
}

TEST(Base64, DecodesAcrossWhitespaceAndRefusesJunk) {
  std::vector<uint8_t> out;
  // The eight bytes of %PDF-1.4 are two groups and two bytes over, hence twelve characters ending
  // in one "=". White space may split a quad at any place.
  for (const char* good : {"JVBE\r\nRi0x\n LjQ=", " JVBERi0xLjQ=", "J VBERi0xLjQ=", "JV\tBERi0xLjQ=", "JVB\nERi0xLjQ=",
                           "JVBERi0xLjQ= \r\n"}) {
    ASSERT_TRUE(decodeBase64(good, out)) << good;
    EXPECT_EQ(std::string(out.begin(), out.end()), "%PDF-1.4") << good;
  }
  // Padding must exactly complete the last quad, and nothing may follow it: "JVB" has too little,
  // "JVBERi0xLjQ==" too much, and "JV==JVBE" goes on afterwards. The "-" and "_" of the URL-safe
  // alphabet are refused.
  for (const char* bad : {"JVB", "JVBE=", "JV=E", "JVBERi0x*", "JV==JVBE", "J===", "JVBERi0xLjQ==", "*VBE", "J*BE",
                          "JV*E", "JVB*", "JVB\xC3", "JVBE-Ri0", "JVBE_Ri0", "JVBE\x01Ri0"})
    EXPECT_FALSE(decodeBase64(bad, out)) << bad;
}

}  // namespace
}  // namespace corvel::soap
