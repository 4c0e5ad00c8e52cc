// UTF-8 <-> UTF-16 conversions between the contract's texts (UTF-16, as COM
// hands them over) and the wire (UTF-8).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvel {

// Writes the UTF-8 form of a code point at p, which has room for four bytes,
// and returns its end.
inline char* putUtf8(char* p, char32_t c) {
  if (c < 0x80) {
    *p++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *p++ = static_cast<char>(0xC0 | (c >> 6));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *p++ = static_cast<char>(0xE0 | (c >> 12));
    *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *p++ = static_cast<char>(0xF0 | (c >> 18));
    *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return p;
}

// Appends the UTF-8 form of a code point.
inline void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) return out.push_back(static_cast<char>(c));
  char utf8[4];
  out.append(utf8, putUtf8(utf8, c));
}

// UTF-16 to UTF-8. A lone surrogate yields std::nullopt, and `badAt` (if given)
// receives its index.
std::optional<std::string> tryToUtf8(std::u16string_view text, size_t* badAt = nullptr);

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view text);

// UTF-8 to UTF-16. Malformed sequences yield std::nullopt.
std::optional<std::u16string> tryFromUtf8(std::string_view text);

// UTF-8 to UTF-16; malformed sequences become U+FFFD.
std::u16string fromUtf8(std::string_view text);

}  // namespace corvel
