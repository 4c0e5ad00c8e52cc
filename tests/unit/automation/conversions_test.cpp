/*
 * Checks the conversions between client values (date texts, doubles) and the SOAP date and decimal
 * types, in both directions. Most tests walk a table of inputs and expected results. Failures are
 * compared as message texts, so the exact wording is part of what is tested. The decimal tests
 * form a loop: a double is written as text, read back and written again, first over fixed cases,
 * also under a locale with a decimal comma, then over random bit patterns. One test sends
 * converted amounts through the contract port and validates the captured request against the
 * schema.
 */
#include "automation/conversions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "../contract/harness.h"
#include "../contract/samples.h"
#include "../soap/comma_locale.h"
#include "base/error.h"
#include "base/utf.h"

namespace corvel::automation {
namespace {

// Parses and formats in one step, so each table compares normalised dates. A refused text throws
// out of here and fails the test that called it.
std::string dateOf(std::string_view text, int currentYear) {
  return toUtf8(XSDateToStr(*StrToXSDate(fromUtf8(text), currentYear)));
}

// Turns a throw into a comparable string. The fixed text for a call that returns normally matches
// no expected message, so a missing error shows up as a mismatch. Exceptions not derived from
// Error pass through and fail the test.
std::string errorOf(auto&& call) {
  try {
    call();
  } catch (const Error& e) {
    return e.what();
  }
  return "(no error)";
}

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
  // The current year is passed in, which keeps the sliding window independent of the clock. With
  // 2025 the window is 1975 to 2074, so "75" gives 1975 and "74" gives 2074; with 2026 it moves by
  // one and "75" gives 2075. The count of characters decides, not the value: "05" becomes 2005,
  // but "024" stays year 24.
  for (const auto& c : cases) EXPECT_EQ(dateOf(c.text, c.currentYear), c.date) << c.text;
}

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
  // Only the end of the message is matched here, because it begins with the refused text.
  for (const char* text : texts)
    EXPECT_THAT(errorOf([&] { StrToXSDate(fromUtf8(text), 2025); }),
                ::testing::EndsWith("is not a valid date"))
        << text;
  // The same "2-29" is accepted for 2024 in the test above; 2025 has no such day. These two lines
  // fix the whole message, including the quoted input.
  EXPECT_EQ(errorOf([] { StrToXSDate(u"2-29", 2025); }), "'2-29' is not a valid date");
  EXPECT_EQ(errorOf([] { StrToXSDate(u"05/03/2024", 2025); }), "'05/03/2024' is not a valid date");
}

TEST(XSDateToStr, WritesFourDigitYears) {
  EXPECT_EQ(toUtf8(XSDateToStr(*soap::XSDate::parse("2024-03-05"))), "2024-03-05");
  // The zone suffix is dropped without moving the day.
  EXPECT_EQ(toUtf8(XSDateToStr(*soap::XSDate::parse("2024-03-05-03:00"))), "2024-03-05");
  EXPECT_EQ(toUtf8(XSDateToStr(*soap::XSDate::fromYmd(24, 3, 5))), "0024-03-05");
  // Four digits are a minimum: year 24 is padded to 0024, while 12345 is written in full, although
  // StrToXSDate refuses a year that long.
  EXPECT_EQ(toUtf8(XSDateToStr(*soap::XSDate::parse("12345-01-02"))), "12345-01-02");
  EXPECT_EQ(toUtf8(XSDateToStr(soap::XSDate())), "0001-01-01");
  corvel::testing::CommaLocale comma;
  EXPECT_EQ(toUtf8(XSDateToStr(*soap::XSDate::parse("2017-03-15"))), "2017-03-15");
}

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
  // The stamp is taken to UTC, then the local offset is added, and only then is the date cut off.
  // 23:30 at -03:00 on 5 March is 02:30 UTC on the 6th; an offset of -180 minutes brings it back
  // to the 5th. For the stamp without a zone, adding 600 minutes would give the 6th, so the
  // expected 5th proves that the offset is not applied.
  for (const auto& c : cases) {
    auto stamp = soap::XSDateTime::parse(c.stamp);
    ASSERT_TRUE(stamp) << c.stamp;
    // A fixed offset replaces the machine's time zone, so the results are the same everywhere.
    EXPECT_EQ(toUtf8(XSDateTimeToStr(*stamp, [&](int64_t) { return c.localOffset; })), c.date)
        << c.stamp << " at " << c.localOffset;
  }
}

// A zone's offset can change during the year, so the callback must receive the true instant, in
// seconds since 1970. Taking the written 23:30 for UTC would ask for 1709681400, three hours too
// early.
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
  // The comparison is exact, so each text must give the nearest double. Too small a value becomes
  // zero, whereas one too large, such as 1e400, is refused in the next test.
  for (const auto& c : cases) EXPECT_EQ(DecimalStrToFloat(c.text), c.value) << c.text;
  // Negative zero equals zero in a comparison, so the sign kept on underflow needs its own check.
  EXPECT_TRUE(std::signbit(DecimalStrToFloat("-1e-400")));
}

TEST(DecimalStrToFloat, RefusesOtherTexts) {
  const char* texts[] = {"",    " ",   "1,5",  "1.234,5", "1,234.5", "abc",   "1e",  "1e+",
                         "e5",  ".",   "-",    "+-1",     "--1",     "1.2.3", "1 2", "0x10",
                         "NaN", "INF", "-INF", "1e400",   "-1e400",  "\t1",   "1\n", "1.5 kg"};
  for (const char* text : texts)
    EXPECT_EQ(errorOf([&] { DecimalStrToFloat(text); }),
              std::string("'") + text + "' is not a valid floating point value")
        << text;
}

TEST(FloatToGeneralText, GeneralFormatWithFifteenDigitsForMessages) {
  struct Case {
    double value;
    const char* text;
  } cases[] = {
      {1500, "1500"},
      {-12.345, "-12.345"},
      {0.00001, "1E-5"},
      {1.5e15, "1.5E15"},
      {1.2345678901234567e17, "1.23456789012346E17"},
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
  };
  // Unlike FloatToDecimalText, this format may use an exponent and accepts infinities and NaN:
  // 1.5e15 becomes "1.5E15" here and "1500000000000000" there.
  for (const auto& c : cases) EXPECT_EQ(FloatToGeneralText(c.value), c.text) << c.text;
}

// What a decimal put writes and what the get then reads from that text.
struct DecimalCase {
  double value;
  std::string text;
  // Differs from value when 15 digits cannot hold it: 1.0 / 3 is written with fifteen threes and
  // reads back as exactly that shorter number.
  double readBack;
};

std::vector<DecimalCase> decimalCases() {
  using L = std::numeric_limits<double>;
  // Fifteen digits followed by 294 zeros make 309 digits, the length of the largest double written
  // out. Rounded to nearest, its digits would end in 232, a number past the range that
  // DecimalStrToFloat refuses, so 231 is expected.
  const std::string zeros294(294, '0');
  return {
      {1500, "1500", 1500},
      {0.5, "0.5", 0.5},
      {2.1, "2.1", 2.1},
      {-12.345, "-12.345", -12.345},
      {0.0001, "0.0001", 0.0001},
      {0.00005, "0.00005", 0.00005},
      {1e-10, "0.0000000001", 1e-10},
      {1e15, "1000000000000000", 1e15},
      {1.5e15, "1500000000000000", 1.5e15},
      {1.0 / 3, "0.333333333333333", 0.333333333333333},
      {0.1 + 0.2, "0.3", 0.3},
      {1.2345678901234567e17, "123456789012346000", 1.23456789012346e17},
      {123456789012345, "123456789012345", 123456789012345},
      {0.123456789012345, "0.123456789012345", 0.123456789012345},
      {-9999999999999.99, "-9999999999999.99", -9999999999999.99},
      {0, "0", 0},
      {-0.0, "0", 0},
      {L::denorm_min(), "0." + std::string(323, '0') + "494065645841247", L::denorm_min()},
      {L::min(), "0." + std::string(307, '0') + "22250738585072", 2.2250738585072e-308},
      {1e308, "1" + std::string(308, '0'), 1e308},
      // The nearest 15 digits would pass the largest double: one step toward zero.
      {L::max(), "179769313486231" + zeros294, 1.79769313486231e308},
      {-L::max(), "-179769313486231" + zeros294, -1.79769313486231e308},
      {1.79769313486231e308, "179769313486231" + zeros294, 1.79769313486231e308},
  };
}

// Shared by two tests, so that the same table runs with and without a decimal comma in the locale.
void expectDecimalCases() {
  for (const DecimalCase& c : decimalCases()) {
    std::string text = FloatToDecimalText(c.value);
    EXPECT_EQ(text, c.text) << c.value;
    double got = DecimalStrToFloat(text);
    EXPECT_EQ(got, c.readBack) << c.text;
    // Writing the value just read must give the same text, so repeated puts and gets do not drift
    // after the first rounding.
    EXPECT_EQ(FloatToDecimalText(got), text);
  }
}

TEST(FloatToDecimalText, PlainNotationWithFifteenDigitsThatReadsBack) {
  expectDecimalCases();
}

TEST(Decimals, IgnoreTheProcessLocale) {
  corvel::testing::CommaLocale comma;
  // Without a comma locale in force the checks below would pass and prove nothing, so the test
  // stops here.
  ASSERT_TRUE(comma.active()) << "no locale with a decimal comma could be set up";
  EXPECT_EQ(DecimalStrToFloat("1234.5"), 1234.5);
  EXPECT_THAT(errorOf([] { DecimalStrToFloat("1234,5"); }), ::testing::HasSubstr("not a valid"));
  expectDecimalCases();
}

TEST(FloatToDecimalText, AnyFiniteDoubleReadsBackWithoutAnExponent) {
  // The fixed seed repeats the same values on each run. Random bit patterns spread over the whole
  // exponent range, subnormals included; infinities and NaN are skipped because the conversion
  // refuses them.
  std::mt19937_64 random(7);
  for (int i = 0; i < 50000; ++i) {
    double value = std::bit_cast<double>(random());
    if (!std::isfinite(value)) continue;
    std::string text = FloatToDecimalText(value);
    ASSERT_EQ(text.find_first_not_of("-0123456789."), std::string::npos) << text;
    std::string digits;
    for (char c : text)
      if (c != '-' && c != '.') digits += c;
    // Zeros at both ends only place the decimal point, so they are removed before counting:
    // "0.00120300" would leave "1203", four digits. For a zero value both searches find nothing
    // and the string ends up empty.
    digits.erase(0, digits.find_first_not_of('0'));
    digits.erase(digits.find_last_not_of('0') + 1);
    ASSERT_LE(digits.size(), 15u) << text;
    double got = DecimalStrToFloat(text);
    ASSERT_EQ(FloatToDecimalText(got), text);
    // Fifteen digits keep the relative error under 1e-14 for normal values. Subnormals have fewer
    // significant bits, so a single step between neighbours can exceed that bound.
    if (std::isnormal(value)) {
      ASSERT_LE(std::fabs(got - value), std::fabs(value) * 1e-14) << text;
    }
  }
}

// The digits written are the C library's correctly rounded 15 (printf's
// "%.14e"), for values of few digits as for values of 17 and subnormals.
TEST(FloatToDecimalText, DigitsAreTheCorrectlyRoundedFifteen) {
  // Reduces both notations to their bare significant digits: "0.00012" and "1.20000000000000" each
  // give "12". The magnitude is therefore not compared here.
  auto digitsOf = [](std::string text) {
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '-' || c == '.'; }),
               text.end());
    text.erase(0, text.find_first_not_of('0'));
    text.erase(text.find_last_not_of('0') + 1);
    return text;
  };
  std::mt19937_64 random(11);
  for (int i = 0; i < 50000; ++i) {
    double value = std::bit_cast<double>(random());
    // Tiny values round to zero and the very largest overflow to infinity in the product; the next
    // line skips both.
    if (i % 2) value = std::round(value * 1e3) / 1e3;  // few digits, as amounts have
    // Above 1e308 the conversion may step toward zero to stay in range, where printf would round
    // up, so the digits need not agree.
    if (!std::isfinite(value) || value == 0 || std::fabs(value) > 1e308) continue;
    char expected[40];
    std::snprintf(expected, sizeof expected, "%.14e", value);
    std::string mantissa(expected, std::strchr(expected, 'e'));
    ASSERT_EQ(digitsOf(FloatToDecimalText(value)), digitsOf(mantissa)) << expected;
  }
}

TEST(FloatToDecimalText, RefusesValuesThatAreNoNumber) {
  struct Case {
    double value;
    const char* message;
  } cases[] = {
      {std::numeric_limits<double>::quiet_NaN(), "El valor NAN no es un número decimal finito"},
      {std::numeric_limits<double>::infinity(), "El valor INF no es un número decimal finito"},
      {-std::numeric_limits<double>::infinity(), "El valor -INF no es un número decimal finito"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(errorOf([&] { FloatToDecimalText(c.value); }), c.message);
    // The typed conversion must refuse with the same message as the plain text one.
    EXPECT_EQ(errorOf([&] { FloatToXSDecimal<soap::XSDecimal>(c.value); }), c.message);
  }
}

// A liquidation whose amounts sit at the edges of the ranges the service's
// schema allows each decimal type, put as a client puts them. (15 digits
// reach 9999999999999.99; the schema's 9999999999999.998 needs 16.)
TEST(FloatToXSDecimal, AmountsAtTheEdgesOfTheSchemaValidate) {
  struct Edge {
    double importe, alicuotaGasto, alicuotaTributo, precioRecupero;
  } edges[] = {
      {0.001, -99.999, 0.001, 0},
      {9999999999999.99, 99.999, 99.999, 9999999999999.99},
  };
  for (const Edge& e : edges) {
    auto req = contract::testing::sampleLiquidacion(1);
    contract::GenerarLiquidacionSolicitud& s = *req->solicitud;
    auto& item = *s.itemDetalleLiquidacion[0];
    item.precioUnitario = FloatToXSDecimal<contract::Importe>(e.importe);
    item.SetSpecified_precioRecupero(FloatToXSDecimal<contract::PrecioRecupero>(e.precioRecupero));
    auto& gasto = *s.gasto[0];
    gasto.SetSpecified_baseImponible(FloatToXSDecimal<contract::Importe>(e.importe));
    gasto.SetSpecified_alicuota(FloatToXSDecimal<contract::AlicuotaGasto>(e.alicuotaGasto));
    gasto.SetSpecified_importe(FloatToXSDecimal<contract::Importe>(e.importe));
    auto tributo = std::make_unique<contract::TributoSolicitud>();
    tributo->codTributo = 1;
    tributo->SetSpecified_baseImponible(FloatToXSDecimal<contract::Importe>(e.importe));
    tributo->SetSpecified_alicuota(FloatToXSDecimal<contract::AlicuotaTributo>(e.alicuotaTributo));
    tributo->SetSpecified_importe(FloatToXSDecimal<contract::Importe>(e.importe));
    // Filled with push_back because an initialiser list would have to copy the unique_ptr.
    std::vector<std::unique_ptr<contract::TributoSolicitud>> tributos;
    tributos.push_back(std::move(tributo));
    s.SetSpecified_tributo(std::move(tributos));

    contract::testing::Harness h;
    // The reply is set up before the call; its content does not matter, since only the request is
    // examined.
    h.replyEmpty("GenerarLiquidacionResp");
    h.port->generarLiquidacion(*req);
    std::string body = contract::testing::bodyElement(h.transport->last.body);
    EXPECT_EQ(contract::testing::schemaErrors(body), "") << body;
    // The closing "<" makes the match cover the whole number: without it, 0.001 would also be
    // found in 0.0015.
    EXPECT_THAT(body,
                ::testing::HasSubstr("<precioUnitario>" + FloatToDecimalText(e.importe) + "<"));
  }
}

struct TestDecimal : soap::XSDecimal {};

TEST(XSDecimal, RoundTripsThroughDecimalObjects) {
  // A derived type is used to show that the template returns the type asked for and not the base
  // class.
  std::unique_ptr<TestDecimal> decimal = FloatToXSDecimal<TestDecimal>(1234.56);
  EXPECT_EQ(decimal->decimalString(), "1234.56");
  EXPECT_EQ(XSDecimalToFloat(*decimal), 1234.56);
  EXPECT_EQ(errorOf([] { XSDecimalToFloat(soap::XSDecimal("12,5")); }),
            "'12,5' is not a valid floating point value");
  // A default-constructed decimal does not count as zero: its text is empty and is refused like
  // any other text that is no number.
  EXPECT_EQ(errorOf([] { XSDecimalToFloat(soap::XSDecimal()); }),
            "'' is not a valid floating point value");
}

TEST(CurrentLocalYear, IsPlausible) {
  // The result depends on the machine's clock, so only a range is checked; a clock set before 2024
  // fails the test.
  int year = currentLocalYear();
  EXPECT_GE(year, 2024);
  EXPECT_LE(year, 9999);
}

}  // namespace
}  // namespace corvel::automation
