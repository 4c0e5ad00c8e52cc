// First stage of reading: the document's bytes, in whatever encoding its byte
// order mark or declaration names, become checked UTF-8. Private to src/xml.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvel::xml::detail {

struct DecodedText {
  std::string utf8;         // the document without its byte order mark; every character a Char
  size_t contentStart = 0;  // offset just past the XML declaration, 0 when there is none
};

// Decodes and checks a whole document; throws ParseError for an unsupported or
// inconsistent encoding, a malformed byte sequence, a character XML does not
// allow, a malformed XML declaration or input over kMaxDocumentBytes.
DecodedText decodeDocument(std::string_view bytes);

}  // namespace corvel::xml::detail
