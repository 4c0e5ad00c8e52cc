#include "automation/conversions.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "base/error.h"
#include "base/utf.h"
#include "soap/value_text.h"

namespace corvel::automation {

namespace {

constexpr char kNotADate[] = "'%s' is not a valid date";
constexpr char kNotAFloat[] = "'%s' is not a valid floating point value";

// Days since 1970-01-01 of a proleptic Gregorian date, and back
// (H. Hinnant's algorithms; exact for any year an int holds).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  int64_t yoe = y - era * 400;
  int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Civil {
  int64_t year;
  int month, day;
};

Civil civilFromDays(int64_t z) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (month <= 2), month, day};
}

int64_t floorDiv(int64_t a, int64_t b) {
  return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// "yyyy-MM-dd", the year in at least four digits.
std::u16string dateText(int64_t year, int month, int day) {
  char buf[40];
  int n =
      std::snprintf(buf, sizeof buf, "%s%04lld%c%02d%c%02d", year < 0 ? "-" : "",
                    static_cast<long long>(year < 0 ? -year : year),
                    XmlFormatSettings.dateSeparator, month, XmlFormatSettings.dateSeparator, day);
  return std::u16string(buf, buf + n);
}

// Reads the date grammar clients type: numbers of up to four significant
// digits separated by '-', blanks (spaces) allowed around every part.
class DateReader {
 public:
  explicit DateReader(std::u16string_view text) : s_(text) {}

  void skipBlanks() {
    while (i_ < s_.size() && s_[i_] == u' ') ++i_;
  }
  bool take(char16_t c) {
    if (i_ >= s_.size() || s_[i_] != c) return false;
    ++i_;
    return true;
  }
  bool atDigit() const { return i_ < s_.size() && s_[i_] >= u'0' && s_[i_] <= u'9'; }
  bool atEnd() const { return i_ == s_.size(); }

  // A number; `chars` counts its digits, leading zeros included.
  bool number(int& value, size_t& chars) {
    size_t start = i_;
    value = 0;
    while (atDigit() && value < 1000) value = value * 10 + (s_[i_++] - u'0');
    chars = i_ - start;
    return chars > 0 && !atDigit();
  }

 private:
  std::u16string_view s_;
  size_t i_ = 0;
};

// Places a year written with one or two characters in the hundred years that
// begin 50 years before the current year.
int windowYear(int year, int currentYear) {
  int pivot = currentYear - 50;
  int placed = year + pivot / 100 * 100;
  return placed < pivot ? placed + 100 : placed;
}

std::optional<soap::XSDate> readDate(std::u16string_view text, int currentYear) {
  DateReader r(text);
  const char16_t sep = static_cast<char16_t>(XmlFormatSettings.dateSeparator);
  int parts[3];
  size_t chars[3];
  int count = 0;
  r.skipBlanks();
  if (!r.number(parts[0], chars[0])) return std::nullopt;
  r.skipBlanks();
  if (!r.take(sep)) return std::nullopt;
  r.skipBlanks();
  if (!r.number(parts[1], chars[1])) return std::nullopt;
  count = 2;
  r.skipBlanks();
  if (r.take(sep)) {
    r.skipBlanks();
    if (r.atDigit()) {
      if (!r.number(parts[2], chars[2])) return std::nullopt;
      count = 3;
      r.skipBlanks();
      r.take(sep);
      r.skipBlanks();
    }
  }
  if (!r.atEnd()) return std::nullopt;

  if (count == 2) return soap::XSDate::fromYmd(currentYear, parts[0], parts[1]);
  int year = chars[0] <= 2 ? windowYear(parts[0], currentYear) : parts[0];
  return soap::XSDate::fromYmd(year, parts[1], parts[2]);
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// Whether `digits` of the form "123.45" (no sign, no exponent) times
// 10^exponent is at least 1 in magnitude: tells an overflow from an underflow.
bool atLeastOne(std::string_view mantissa, int64_t exponent) {
  size_t dot = mantissa.find('.');
  std::string_view whole = mantissa.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? "" : mantissa.substr(dot + 1);
  size_t lead = whole.find_first_not_of('0');
  int64_t order;  // position of the first significant digit, 1 for the units
  if (lead != std::string_view::npos) {
    order = static_cast<int64_t>(whole.size() - lead);
  } else {
    size_t first = fraction.find_first_not_of('0');
    if (first == std::string_view::npos) return false;
    order = -static_cast<int64_t>(first);
  }
  return order + exponent > 0;
}

}  // namespace

int currentLocalYear() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return local.tm_year + 1900;
}

std::unique_ptr<soap::XSDate> StrToXSDate(std::u16string_view text, int currentYear) {
  auto date = readDate(text, currentYear);
  if (!date) throw Error(format(kNotADate, {toUtf8(text)}));
  return std::make_unique<soap::XSDate>(std::move(*date));
}

std::u16string XSDateToStr(const soap::XSDate& date) {
  // An object that holds no date shows what goes onto the wire for it.
  if (!date.hasValue()) return dateText(1, 1, 1);
  return dateText(date.year(), date.month(), date.day());
}

std::u16string XSDateTimeToStr(const soap::XSDateTime& stamp, const LocalOffset& localOffset) {
  if (!stamp.hasValue()) return dateText(1, 1, 1);
  auto offset = stamp.utcOffsetMinutes();
  // A time stamp without a zone is already local.
  if (!offset) return dateText(stamp.year(), stamp.month(), stamp.day());
  int64_t written = daysFromCivil(stamp.year(), stamp.month(), stamp.day()) * 86400 +
                    stamp.hour() * 3600 + stamp.minute() * 60 + stamp.second();
  int64_t utc = written - int64_t{*offset} * 60;
  int64_t local = utc + int64_t{localOffset(utc)} * 60;
  Civil day = civilFromDays(floorDiv(local, 86400));
  return dateText(day.year, day.month, day.day);
}

double DecimalStrToFloat(std::string_view text) {
  auto fail = [&]() -> double { throw Error(format(kNotAFloat, {text})); };
  std::string_view s = text;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  bool negative = !s.empty() && s.front() == '-';
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);

  // digits [. digits] [(E|e) [sign] digits], at least one mantissa digit
  size_t i = 0, mantissaDigits = 0;
  while (i < s.size() && isDigit(s[i])) ++i, ++mantissaDigits;
  if (i < s.size() && s[i] == XmlFormatSettings.decimalSeparator) {
    ++i;
    while (i < s.size() && isDigit(s[i])) ++i, ++mantissaDigits;
  }
  if (mantissaDigits == 0) return fail();
  std::string_view mantissa = s.substr(0, i);
  int64_t exponent = 0;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e')) {
    ++i;
    bool negativeExponent = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t start = i;
    for (; i < s.size() && isDigit(s[i]); ++i)
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (s[i] - '0');
    if (i == start) return fail();
    if (negativeExponent) exponent = -exponent;
  }
  if (i != s.size()) return fail();

  double value = 0;
  auto [end, ec] =
      std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) {
    if (atLeastOne(mantissa, exponent)) return fail();
    value = 0;  // below the smallest double: the nearest double is zero
  } else if (ec != std::errc() || end != s.data() + s.size()) {
    return fail();
  }
  return negative ? -value : value;
}

std::string FloatToGeneralText(double value) {
  std::string text;
  soap::appendFloat(text, value);
  if (text == "NaN") text = "NAN";
  return text;
}

std::string FloatToDecimalText(double value) {
  if (!std::isfinite(value))
    throw Error(format(messages::kNotAFiniteDecimal, {FloatToGeneralText(value)}));
  std::string text;
  soap::appendDecimal(text, value);
  return text;
}

double XSDecimalToFloat(const soap::XSDecimal& decimal) {
  return DecimalStrToFloat(decimal.decimalString());
}

}  // namespace corvel::automation
