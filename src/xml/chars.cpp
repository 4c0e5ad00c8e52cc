/*
 * Supplies the wording and positions of the reader's errors: a code point's name, a shortened
 * quotation, and a ParseError whose line and column are counted afresh from the start of the text.
 */
#include "xml/chars.h"

#include <cstdio>

namespace corvel::xml::detail {

std::string codePointName(char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
  return buffer;
}

std::string quoted(std::string_view text) {
  constexpr size_t kShown = 60;
  size_t cut = text.size();
  if (cut > kShown) {
    // Steps back while the first byte left out is a continuation byte, so a character straddling
    // byte 60 is dropped whole.
    cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  }
  std::string s;
  s.reserve(cut + 5);
  s += '"';
  s += text.substr(0, cut);
  if (cut < text.size()) s += "...";
  s += '"';
  return s;
}

ParseError errorAt(std::string_view text, size_t offset, std::string_view what,
                   ParseError::Kind kind) {
  if (offset > text.size()) offset = text.size();
  size_t line = 1;
  size_t column = 1;
  for (size_t i = 0; i < offset; ++i) {
    const char c = text[i];
    // CR LF counts as one break, at its LF; a lone CR counts too.
    if (c == '\n' || (c == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
      ++line;
      column = 1;
    } else if (c != '\r' && (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      ++column;
    }
  }
  std::string message = "XML error: ";
  message.append(what);
  message += " (line " + std::to_string(line) + ", column " + std::to_string(column) + ")";
  return ParseError(message, line, column, kind);
}

}  // namespace corvel::xml::detail
