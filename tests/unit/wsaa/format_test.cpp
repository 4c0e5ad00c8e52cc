/*
 * Checks number formatting and parsing where the decimal separator is an explicit argument. The
 * same values run with a dot and a comma, and the last test feeds the output of formatFloat back
 * into parseFloat.
 */
#include "wsaa/format.h"

#include <gtest/gtest.h>

namespace corvel::wsaa {
namespace {

constexpr FormatSettings kDot{'.'};
constexpr FormatSettings kComma{','};

TEST(FormatFloat, GeneralFormatWithTheSeparatorInForce) {
  struct Case {
    double value;
    FormatSettings settings;
    const char* text;
  } cases[] = {
      {20123456789.0, kComma, "20123456789"},
      {0, kComma, "0"},
      {-20123456789.0, kDot, "-20123456789"},
      {46083.5, kComma, "46083,5"},
      {46083.5, kDot, "46083.5"},
      {46083.7126157407, kComma, "46083,7126157407"},
      {0.0001, kDot, "0.0001"},
      {0.00005, kDot, "5E-5"},
      {1.5e16, kDot, "1.5E16"},
      {123456789012345.0, kDot, "123456789012345"},
      {1234567890123456.0, kDot, "1.23456789012346E15"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatFloat(c.value, c.settings), c.text) << c.value;
}

// The other separator is an error, not a thousands mark, so "1.000,5" fails even with a comma in
// force. Blanks around the number are allowed, but blanks alone give nullopt.
TEST(ParseFloat, AcceptsOnlyTheSeparatorInForce) {
  struct Case {
    const char* text;
    FormatSettings settings;
    std::optional<double> value;
  } cases[] = {
      {"20123456789", kComma, 20123456789.0},
      {" 46083,5 ", kComma, 46083.5},
      {"46083.5", kDot, 46083.5},
      {"46083.5", kComma, std::nullopt},
      {"46083,5", kDot, std::nullopt},
      {"-1,5E3", kComma, -1500.0},
      {"+7", kDot, 7.0},
      {",5", kComma, 0.5},
      {"", kDot, std::nullopt},
      {"  ", kDot, std::nullopt},
      {"1.000,5", kComma, std::nullopt},
      {"12abc", kDot, std::nullopt},
      {"1e", kDot, std::nullopt},
      {"inf", kDot, std::nullopt},
      {"-", kDot, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parseFloat(c.text, c.settings), c.value) << c.text;
}

TEST(ParseFloat, ReadsBackWhatFormatFloatWrites) {
  for (double v : {46083.712615740740, 20304050607.0, 0.1, 1e-7}) {
    // The expected value comes from the dot form, not from v, because formatting rounds to fifteen
    // digits: 46083.71261574074 is written as 46083,7126157407 and reads back as a slightly
    // different double.
    EXPECT_EQ(parseFloat(formatFloat(v, kComma), kComma), std::stod(formatFloat(v, kDot))) << v;
  }
}

}  // namespace
}  // namespace corvel::wsaa
