// Character classes of XML 1.0 (fifth edition) and the error positions shared
// by the reader's stages. Private to src/xml.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/utf.h"
#include "xml/xml.h"

namespace corvel::xml::detail {

inline constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
inline constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

// Whether c is a Char: the characters a document may hold at all.
constexpr bool isXmlChar(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Whether c may start a name (the colon included; namespaces restrict it later).
constexpr bool isNameStartChar(char32_t c) {
  if (c < 0x80) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
  }
  return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
         (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
         (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
         (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0xEFFFF);
}

// Whether c may continue a name.
constexpr bool isNameChar(char32_t c) {
  return isNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
         (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// The white space of the grammar (S).
constexpr bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Decodes the code point at text[i] of text already known to be valid UTF-8, and
// advances i past it.
inline char32_t decodeValidUtf8(std::string_view text, size_t& i) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  const size_t len = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : 2;
  char32_t c = b0 & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
  i += len;
  return c;
}

// Appends the UTF-8 form of a code point.
using corvel::appendUtf8;

// A name or value as messages show it: in double quotes, cut (at a character
// boundary) when absurdly long. `text` must be valid UTF-8.
std::string quoted(std::string_view text);

// "U+0001": how messages name a code point.
std::string codePointName(char32_t c);

// A ParseError for `what` at byte `offset` of `text` (UTF-8), with the line and
// column (in characters, from 1) counted from the start of `text`.
ParseError errorAt(std::string_view text, size_t offset, std::string_view what,
                   ParseError::Kind kind = ParseError::Kind::Malformed);

}  // namespace corvel::xml::detail
