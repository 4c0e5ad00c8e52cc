/*
 * Turns doubles into text and back with the separator the caller passes in. The standard
 * conversions work with a point, so each direction swaps the separator itself and the process
 * locale plays no part.
 */
#include "wsaa/format.h"

#include <charconv>
#include <cmath>

namespace corvel::wsaa {

std::string formatFloat(double value, const FormatSettings& settings) {
  // These texts hold no digits, so parseFloat rejects them.
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  char buf[64];
  // At 15 significant digits, 1e15 is the first power of ten written with an exponent.
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  std::string_view raw(buf, static_cast<size_t>(res.ptr - buf));

  std::string out;
  const size_t e = raw.find('e');
  for (char c : raw.substr(0, e)) out.push_back(c == '.' ? settings.decimalSeparator : c);
  if (e != std::string_view::npos) {
    // "1.5e+16" becomes "1.5E16", "5e-05" becomes "5E-5".
    out.push_back('E');
    std::string_view exp = raw.substr(e + 1);
    if (exp.front() == '-') out.push_back('-');
    if (exp.front() == '-' || exp.front() == '+') exp.remove_prefix(1);
    while (exp.size() > 1 && exp.front() == '0') exp.remove_prefix(1);
    out.append(exp);
  }
  return out;
}

std::optional<double> parseFloat(std::string_view text, const FormatSettings& settings) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty() || text.size() > 64) return std::nullopt;

  std::string buf;
  size_t i = 0;
  if (text[i] == '+' || text[i] == '-') buf.push_back(text[i++]);
  size_t digits = 0;
  bool separator = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c >= '0' && c <= '9') {
      buf.push_back(c);
      ++digits;
    } else if (c == settings.decimalSeparator && !separator) {
      // from_chars expects a point. A second separator ends the loop and fails the check for
      // leftover text.
      buf.push_back('.');
      separator = true;
    } else {
      break;
    }
  }
  // Counts digits on both sides of the separator, so ",5" and "5," pass but "," does not.
  if (digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    buf.push_back('e');
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) buf.push_back(text[i++]);
    const size_t expStart = i;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) buf.push_back(text[i]);
    if (i == expStart) return std::nullopt;
  }
  if (i != text.size()) return std::nullopt;

  double value = 0;
  // from_chars accepts a leading minus but no plus.
  const char* first = buf.data() + (buf.front() == '+' ? 1 : 0);
  auto res = std::from_chars(first, buf.data() + buf.size(), value);
  // Also catches values outside the range of double, such as "1e999".
  if (res.ec != std::errc() || res.ptr != buf.data() + buf.size()) return std::nullopt;
  return value;
}

}  // namespace corvel::wsaa
