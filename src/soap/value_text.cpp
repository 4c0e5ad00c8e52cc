#include "soap/value_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "base/text.h"

namespace corvel::soap {

namespace {

bool isXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }


// Digits, an optional fraction and an optional exponent, as xsd:double has
// them (the sign already removed).
bool isDecimalNumber(std::string_view s) {
  size_t i = 0, intDigits = 0, fracDigits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++intDigits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++fracDigits;
  }
  // One digit on either side of the point is enough: "5." and ".5" pass, "." and "e5" do not.
  if (intDigits + fracDigits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t expDigits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++expDigits;
    if (expDigits == 0) return false;
  }
  return i == s.size();
}

template <class F>
ParseStatus parseFloating(std::string_view text, F& value) {
  std::string_view s = trimXmlSpace(text);
  if (equalsNoCase(s, "INF")) return value = INFINITY, ParseStatus::Ok;
  if (equalsNoCase(s, "-INF")) return value = -INFINITY, ParseStatus::Ok;
  if (equalsNoCase(s, "NaN")) return value = NAN, ParseStatus::Ok;
  bool negative = !s.empty() && s[0] == '-';
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  // from_chars would also take a spelling such as "infinity", and a second sign could follow the
  // one just removed, so the text has to pass this check first.
  if (!isDecimalNumber(s)) return ParseStatus::Invalid;
  F parsed{};
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), parsed, std::chars_format::general);
  if (ec == std::errc::result_out_of_range) return ParseStatus::OutOfRange;
  if (ec != std::errc() || end != s.data() + s.size()) return ParseStatus::Invalid;
  // The sign goes back on last, so "-0" yields negative zero.
  value = negative ? -parsed : parsed;
  return ParseStatus::Ok;
}

// A finite, nonzero value rounded to at most 15 significant digits: the
// digits without trailing zeros and the power of ten of the first one.
struct Rounded {
  char digits[15];
  size_t count;
  int exponent;
  bool negative;
};

// The nearest such number.
Rounded round15(double value) {
  // d.ddde±x. The shortest digits that read back are the 15-digit rounding
  // whenever there are at most 15 of them and the value is normal: they lie
  // within half an ulp of it, less than half a step of 15 digits. Else the
  // slower fixed precision, correctly rounded.
  char buf[40];
  std::string_view sci(buf, std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific).ptr);
  const size_t mantissa = sci.find('e') - (sci[0] == '-');
  if (mantissa > 16 || !std::isnormal(value))  // 16: fifteen digits and the point
    sci = std::string_view(buf, std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, 14).ptr);
  Rounded r{};
  r.negative = sci[0] == '-';
  if (r.negative) sci.remove_prefix(1);
  size_t e = sci.find('e');
  for (char c : sci.substr(0, e))
    if (c != '.') r.digits[r.count++] = c;
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+'), sci.data() + sci.size(), r.exponent);
  while (r.count > 1 && r.digits[r.count - 1] == '0') --r.count;
  return r;
}

// Whether the number lies beyond the largest double, as the nearest to the
// largest doubles does (1.79769313486232E308): no reader takes it back.
bool pastLargestDouble(const Rounded& r) {
  if (r.exponent < std::numeric_limits<double>::max_exponent10) return false;
  std::string text(r.digits, r.count);
  text += 'e';
  appendInteger(text, r.exponent - static_cast<int>(r.count) + 1);
  double ignored;
  return std::from_chars(text.data(), text.data() + text.size(), ignored).ec ==
         std::errc::result_out_of_range;
}

// The next number of 15 significant digits toward zero (for the numbers
// pastLargestDouble finds, whose first digit this keeps).
void stepTowardZero(Rounded& r) {
  std::fill(r.digits + r.count, r.digits + 15, '0');
  size_t i = 15;
  while (r.digits[--i] == '0') r.digits[i] = '9';
  --r.digits[i];
  r.count = 15;
  while (r.count > 1 && r.digits[r.count - 1] == '0') --r.count;
}

// Plain notation: integer digits ("0" below one), then '.' and the fraction
// digits if any remain.
void appendFixed(std::string& out, const Rounded& r) {
  if (r.negative) out += '-';
  if (r.exponent < 0) {
    out += "0.";
    out.append(static_cast<size_t>(-r.exponent - 1), '0');
    out.append(r.digits, r.count);
    return;
  }
  const size_t intDigits = static_cast<size_t>(r.exponent) + 1;
  if (r.count <= intDigits) {
    out.append(r.digits, r.count);
    out.append(intDigits - r.count, '0');
  } else {
    out.append(r.digits, intDigits);
    out += '.';
    out.append(r.digits + intDigits, r.count - intDigits);
  }
}

}  // namespace

std::string_view trimXmlSpace(std::string_view text) {
  while (!text.empty() && isXmlSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isXmlSpace(text.back())) text.remove_suffix(1);
  return text;
}

void appendInteger(std::string& out, int64_t value) {
  // The longest int64_t text has 20 characters, so to_chars cannot run out of room.
  char buf[24];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, end);
}

void appendFloat(std::string& out, double value) {
  if (std::isnan(value)) return void(out += "NaN");
  if (std::isinf(value)) return void(out += value < 0 ? "-INF" : "INF");
  if (value == 0) return void(out += '0');
  const Rounded r = round15(value);
  if (r.exponent >= -4 && r.exponent < 15) return appendFixed(out, r);
  if (r.negative) out += '-';
  out += r.digits[0];
  if (r.count > 1) {
    out += '.';
    out.append(r.digits + 1, r.count - 1);
  }
  out += 'E';
  appendInteger(out, r.exponent);
}

void appendDecimal(std::string& out, double value) {
  if (value == 0) return void(out += '0');
  Rounded r = round15(value);
  if (pastLargestDouble(r)) stepTowardZero(r);
  appendFixed(out, r);
}

ParseStatus parseInteger(std::string_view text, int64_t min, int64_t max, int64_t& value) {
  // Plain digits, as replies write them: up to 18 cannot overflow.
  const bool negative = !text.empty() && text[0] == '-';
  // Text with spaces, a plus sign, more digits or a stray character is not rejected here but falls
  // through to the general path below.
  if (const std::string_view digits = text.substr(negative); !digits.empty() && digits.size() <= 18) {
    int64_t parsed = 0;
    size_t i = 0;
    for (; i < digits.size() && digits[i] >= '0' && digits[i] <= '9'; ++i) parsed = parsed * 10 + (digits[i] - '0');
    if (i == digits.size()) {
      if (negative) parsed = -parsed;
      if (parsed < min || parsed > max) return ParseStatus::OutOfRange;
      value = parsed;
      return ParseStatus::Ok;
    }
  }
  std::string_view s = trimXmlSpace(text);
  if (!s.empty() && s[0] == '+') {
    s.remove_prefix(1);
    // from_chars takes a minus itself, so without this test "+-5" would be read as -5.
    if (!s.empty() && s[0] == '-') return ParseStatus::Invalid;
  }
  if (s.empty()) return ParseStatus::Invalid;
  int64_t parsed = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), parsed);
  if (end != s.data() + s.size() && ec == std::errc()) return ParseStatus::Invalid;
  if (ec == std::errc::result_out_of_range) return ParseStatus::OutOfRange;
  if (ec != std::errc()) return ParseStatus::Invalid;
  if (parsed < min || parsed > max) return ParseStatus::OutOfRange;
  value = parsed;
  return ParseStatus::Ok;
}

ParseStatus parseDouble(std::string_view text, double& value) { return parseFloating(text, value); }
ParseStatus parseSingle(std::string_view text, float& value) { return parseFloating(text, value); }

}  // namespace corvel::soap
