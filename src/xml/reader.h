// Second stage of reading: the markup of decoded text becomes an element tree.
// Private to src/xml.
#pragma once

#include <cstddef>
#include <string>

#include "xml/document.h"

namespace corvel::xml::detail {

// Parses `text` (checked UTF-8, so free of NUL, which the reader takes for
// the end) from offset `start` into elements made in `arena`; returns the
// root. Throws ParseError. The elements' views point into `text` and `arena`.
const Element* readElements(const std::string& text, size_t start, Arena& arena);

}  // namespace corvel::xml::detail
