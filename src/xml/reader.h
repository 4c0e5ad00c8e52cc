// Second stage of reading: the markup of decoded text becomes an element tree.
// Private to src/xml.
#pragma once

#include <cstddef>
#include <string_view>

#include "xml/document.h"

namespace corvel::xml::detail {

// Parses `text` (checked UTF-8) from offset `start` into elements made in
// `arena`; returns the root. Throws ParseError. Elements' source views point into `text`.
const Element* readElements(std::string_view text, size_t start, ElementArena& arena);

}  // namespace corvel::xml::detail
