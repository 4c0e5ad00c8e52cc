/*
 * Pins how dates, time stamps and decimal numbers turn into text and back. Most tests run a table
 * of inputs through one conversion and compare the exact result, with the input shown on failure.
 * Refusals go through errorOf, which turns the thrown error into its message so that the wording
 * is checked too. The current year and the local offset are passed in by the tests, so those
 * results do not depend on the machine's clock or zone.
 */
#include "automation/conversions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../soap/comma_locale.h"
#include "base/error.h"
#include "base/utf.h"

namespace corvel::automation {
namespace {

// Reads and rewrites the date, so one comparison covers both directions. A refused text throws out
// of here and fails the calling test.
std::string dateOf(std::string_view text, int currentYear) {
  return toUtf8(XSDateToStr(*StrToXSDate(fromUtf8(text), currentYear)));
}

// Runs the call, drops its result and returns the message of the Error it throws. The fallback
// text matches none of the expected messages, so a missing refusal shows up as a mismatch;
// exceptions of other types pass through.
std::string errorOf(auto&& call) {
  try {
    call();
  } catch (const Error& e) {
    return e.what();
  }
  return "(no error)";
}

// For short years the window moves with currentYear: 2025 gives 1975 to 2074, so 75 is 1975 and 74
// is 2074, while 2026 gives 1976 to 2075 and 75 becomes 2075. The number of characters decides,
// not the value: 24 is 2024 but 024 is the year 24.
TEST(StrToXSDate, AcceptsDashedDates) {
  struct Case {
    const char* text;
    int currentYear;
    const char* date;
  } cases[] = {
      {"2024-03-05", 2025, "2024-03-05"},
      {"2024-3-5", 2025, "2024-03-05"},
      {"  2024 -  3 - 5  ", 2025, "2024-03-05"},
      {"2024-03-05-", 2025, "2024-03-05"},
      {"2024-03-05 - ", 2025, "2024-03-05"},
      {"2024-02-29", 2025, "2024-02-29"},
      {"00002024-03-05", 2025, "2024-03-05"},  // leading zeros are not significant
      {"2024-003-005", 2025, "2024-03-05"},
      {"9999-12-31", 2025, "9999-12-31"},
      // one- or two-character years fall in the 100 years from 50 years back
      {"24-3-5", 2025, "2024-03-05"},
      {"80-3-5", 2025, "1980-03-05"},
      {"75-1-1", 2025, "1975-01-01"},
      {"74-1-1", 2025, "2074-01-01"},
      {"0-1-1", 2025, "2000-01-01"},
      {"05-1-1", 2025, "2005-01-01"},
      {"76-1-1", 2026, "1976-01-01"},
      {"75-1-1", 2026, "2075-01-01"},
      {"50-6-1", 2000, "1950-06-01"},
      {"49-6-1", 2000, "2049-06-01"},
      // three or more characters are taken as written
      {"024-3-5", 2025, "0024-03-05"},
      {"0001-01-01", 2025, "0001-01-01"},
      // month and day of the current year
      {"3-5", 2025, "2025-03-05"},
      {" 12 - 31 - ", 2025, "2025-12-31"},
      {"2-29", 2024, "2024-02-29"},
  };
  for (const auto& c : cases) EXPECT_EQ(dateOf(c.text, c.currentYear), c.date) << c.text;
}

// Covers wrong separators, days missing from the calendar, a year of zero and trailing text. A
// single closing dash is accepted elsewhere, but two are refused here.
TEST(StrToXSDate, RefusesOtherTexts) {
  const char* texts[] = {
      "",
      "   ",
      "2024",
      "05/03/2024",
      "2024/03/05",
      "2024.03.05",
      "2024-02-30",
      "2025-02-29",
      "2024-13-01",
      "2024-00-10",
      "2024-01-00",
      "0000-01-01",
      "20245-01-01",  // a fifth significant digit
      "2024-03-0005x",
      "2024-03-05T10:00:00",
      "2024-03-05 10:00",
      "2024-03-05--",
      "2024--03-05",
      "-2024-03-05",
      "\t2024-03-05",  // only spaces count as blanks
      "2024-03-05\n",
      "marzo-5",
  };
  for (const char* text : texts)
    EXPECT_THAT(errorOf([&] { StrToXSDate(fromUtf8(text), 2025); }),
                ::testing::EndsWith("is not a valid date"))
        << text;
  // These two fix the whole message, including the quoted input. 2-29 is refused only because 2025
  // is no leap year; the accepting test reads it with 2024.
  EXPECT_EQ(errorOf([] { StrToXSDate(u"2-29", 2025); }), "'2-29' is not a valid date");
  EXPECT_EQ(errorOf([] { StrToXSDate(u"05/03/2024", 2025); }), "'05/03/2024' is not a valid date");
}

// A zone on the date is dropped without moving the day. Years are padded to four digits but not
// cut, so 24 gives 0024 and 12345 keeps its five.
TEST(XSDateToStr, WritesFourDigitYears) {
  EXPECT_EQ(toUtf8(XSDateToStr(*soap::XSDate::parse("2024-03-05"))), "2024-03-05");
  EXPECT_EQ(toUtf8(XSDateToStr(*soap::XSDate::parse("2024-03-05-03:00"))), "2024-03-05");
  EXPECT_EQ(toUtf8(XSDateToStr(*soap::XSDate::fromYmd(24, 3, 5))), "0024-03-05");
  EXPECT_EQ(toUtf8(XSDateToStr(*soap::XSDate::parse("12345-01-02"))), "12345-01-02");
  EXPECT_EQ(toUtf8(XSDateToStr(soap::XSDate())), "0001-01-01");
  corvel::testing::CommaLocale comma;
  EXPECT_EQ(toUtf8(XSDateToStr(*soap::XSDate::parse("2017-03-15"))), "2017-03-15");
}

// The stamp goes to UTC and then to local time before the date is taken. 23:30 at -03:00 is 02:30
// UTC on the 6th; offset 0 leaves the 6th, and -180 brings back 23:30 on the 5th. Without a zone
// no shift applies, or the last case would land on the 6th.
TEST(XSDateTimeToStr, MovesToTheLocalDate) {
  struct Case {
    const char* stamp;
    int localOffset;  // minutes
    const char* date;
  } cases[] = {
      {"2024-03-05T23:30:00-03:00", 0, "2024-03-06"},
      {"2024-03-05T23:30:00-03:00", -180, "2024-03-05"},
      {"2024-03-05T23:30:00-03:00", 60, "2024-03-06"},
      {"2024-03-05T01:00:00+05:00", 0, "2024-03-04"},
      {"2024-03-05T01:00:00+05:00", 300, "2024-03-05"},
      {"2024-12-31T23:00:00Z", 120, "2025-01-01"},
      {"2024-01-01T00:30:00Z", -60, "2023-12-31"},
      {"2024-02-28T22:00:00Z", 180, "2024-02-29"},
      {"2024-03-05T24:00:00Z", 0, "2024-03-06"},
      {"2024-03-05T10:15:30.125-03:00", 0, "2024-03-05"},
      {"0001-01-01T01:00:00+02:00", 0, "0000-12-31"},
      // a time stamp without a zone is local already
      {"2024-03-05T23:30:00", 600, "2024-03-05"},
  };
  for (const auto& c : cases) {
    auto stamp = soap::XSDateTime::parse(c.stamp);
    // Stops the test here, since the next statement dereferences stamp.
    ASSERT_TRUE(stamp) << c.stamp;
    EXPECT_EQ(toUtf8(XSDateTimeToStr(*stamp, [&](int64_t) { return c.localOffset; })), c.date)
        << c.stamp << " at " << c.localOffset;
  }
}

// The offset can depend on the instant, as with daylight saving, so the callback must receive UTC
// seconds. Passing 23:30 unshifted would give 1709681400, three hours less.
TEST(XSDateTimeToStr, AsksTheOffsetAtTheUtcInstant) {
  int64_t asked = 0;
  XSDateTimeToStr(*soap::XSDateTime::parse("2024-03-05T23:30:00-03:00"), [&](int64_t utc) {
    asked = utc;
    return 0;
  });
  EXPECT_EQ(asked, 1709692200);  // 2024-03-06T02:30:00Z
}

TEST(DecimalStrToFloat, ReadsDecimalText) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"1234.5", 1234.5},
      {"  1234.5  ", 1234.5},
      {"+1", 1},
      {"-0.5", -0.5},
      {"0", 0},
      {"007", 7},
      {".5", 0.5},
      {"5.", 5},
      {"1e3", 1000},
      {"1E-3", 0.001},
      {"1.5e+2", 150},
      {"1234.56", 1234.56},
      {"0.1", 0.1},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"1e-400", 0},
      {"4.9e-324", 4.9e-324},
      {"1.7976931348623157e308", 1.7976931348623157e308},
  };
  // Compares for exact equality, so each text must give the very double of its literal. Underflow
  // is accepted, with 1e-400 read as 0.
  for (const auto& c : cases) EXPECT_EQ(DecimalStrToFloat(c.text), c.value) << c.text;
  // Negative zero equals zero under ==, so only the sign bit shows that the minus survived.
  EXPECT_TRUE(std::signbit(DecimalStrToFloat("-1e-400")));
}

// Overflow is refused, unlike underflow. Only spaces around the number are allowed, so a tab, a
// line end or an inner space fails. The message quotes the text untrimmed.
TEST(DecimalStrToFloat, RefusesOtherTexts) {
  const char* texts[] = {"",    " ",   "1,5",  "1.234,5", "1,234.5", "abc",   "1e",  "1e+",
                         "e5",  ".",   "-",    "+-1",     "--1",     "1.2.3", "1 2", "0x10",
                         "NaN", "INF", "-INF", "1e400",   "-1e400",  "\t1",   "1\n", "1.5 kg"};
  for (const char* text : texts)
    EXPECT_EQ(errorOf([&] { DecimalStrToFloat(text); }),
              std::string("'") + text + "' is not a valid floating point value")
        << text;
}

TEST(DecimalStrToFloat, IgnoresTheProcessLocale) {
  corvel::testing::CommaLocale comma;
  EXPECT_EQ(DecimalStrToFloat("1234.5"), 1234.5);
  EXPECT_THAT(errorOf([] { DecimalStrToFloat("1234,5"); }), ::testing::HasSubstr("not a valid"));
  EXPECT_EQ(FloatToDecimalText(-12.345), "-12.345");
}

// Fifteen significant digits hide binary noise: 0.1 + 0.2 prints as 0.3. The exponent form begins
// below 0.0001 and, for 1.5e15, once the integer part needs sixteen digits; its exponent has no
// plus sign or padding.
TEST(FloatToDecimalText, GeneralFormatWithFifteenDigits) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {1500, "1500"},
      {0.5, "0.5"},
      {-12.345, "-12.345"},
      {0.0001, "0.0001"},
      {1.0 / 3, "0.333333333333333"},
      {0.00001, "1E-5"},
      {1.5e15, "1.5E15"},
      {0.1 + 0.2, "0.3"},
      {1.2345678901234567e17, "1.23456789012346E17"},
      {0, "0"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToDecimalText(c.value), c.text) << c.text;
}

// A derived type for the template argument, showing that FloatToXSDecimal creates the class it is
// asked for.
struct TestDecimal : soap::XSDecimal {};

TEST(XSDecimal, RoundTripsThroughDecimalObjects) {
  std::unique_ptr<TestDecimal> decimal = FloatToXSDecimal<TestDecimal>(1234.56);
  EXPECT_EQ(decimal->decimalString(), "1234.56");
  EXPECT_EQ(XSDecimalToFloat(*decimal), 1234.56);
  // The object can hold text that is no number; the error comes when it is converted. A default
  // object is likewise refused, not read as zero.
  EXPECT_EQ(errorOf([] { XSDecimalToFloat(soap::XSDecimal("12,5")); }),
            "'12,5' is not a valid floating point value");
  EXPECT_EQ(errorOf([] { XSDecimalToFloat(soap::XSDecimal()); }),
            "'' is not a valid floating point value");
}

// Reads the real clock, so only a range can be checked; a machine set to a year before 2024 fails.
TEST(CurrentLocalYear, IsPlausible) {
  int year = currentLocalYear();
  EXPECT_GE(year, 2024);
  EXPECT_LE(year, 9999);
}

}  // namespace
}  // namespace corvel::automation
