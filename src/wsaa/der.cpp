/*
 * Walks DER bytes as views into the caller's buffer, copying nothing, so that buffer must outlive
 * what a reader returns. Both reading methods rely on one splitting step and move forward only
 * when it succeeds.
 */
#include "wsaa/der.h"

namespace corvel::wsaa::der {
namespace {

// Splits the next element into tag, content and the bytes after it.
bool split(std::string_view in, uint8_t& tag, std::string_view& content, std::string_view& after) {
  if (in.size() < 2) return false;
  tag = static_cast<uint8_t>(in[0]);
  if ((tag & 0x1F) == 0x1F) return false;  // multi-byte tags do not occur here
  size_t length = static_cast<uint8_t>(in[1]);
  size_t header = 2;
  // Long form: the low seven bits count the length bytes that follow, so 82 01 0A means 0x010A, or
  // 266.
  if (length & 0x80) {
    const size_t count = length & 0x7F;
    if (count == 0 || count > 4 || in.size() < 2 + count) return false;  // indefinite or huge
    length = 0;
    for (size_t i = 0; i < count; ++i) length = length << 8 | static_cast<uint8_t>(in[2 + i]);
    header += count;
  }
  // The subtraction cannot wrap, as the checks above prove that the header fits.
  if (length > in.size() - header) return false;
  content = in.substr(header, length);
  after = in.substr(header + length);
  return true;
}

}  // namespace

std::optional<std::string_view> Reader::read(uint8_t tag) {
  uint8_t found = 0;
  std::string_view content, after;
  if (!split(rest_, found, content, after) || found != tag) return std::nullopt;
  rest_ = after;
  return content;
}

bool Reader::skip() {
  uint8_t found = 0;
  std::string_view content, after;
  if (!split(rest_, found, content, after)) return false;
  rest_ = after;
  return true;
}

std::string oidText(std::string_view encoded) {
  std::string out;
  uint64_t value = 0;
  bool first = true;
  for (char ch : encoded) {
    const auto b = static_cast<uint8_t>(ch);
    // Another seven bits would no longer fit in 64.
    if (value > (UINT64_MAX >> 7)) return "?";
    value = value << 7 | (b & 0x7F);
    if (b & 0x80) continue;
    if (first) {
      // The first value packs two arcs: 0x2A is 42, giving "1.2"; from 80 up the first arc is 2.
      const uint64_t arc = value < 80 ? value / 40 : 2;
      out = std::to_string(arc) + "." + std::to_string(value - arc * 40);
      first = false;
    } else {
      out += '.';
      out += std::to_string(value);
    }
    value = 0;
  }
  return out;
}

}  // namespace corvel::wsaa::der
