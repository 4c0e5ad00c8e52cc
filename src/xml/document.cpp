#include "xml/document.h"

#include "xml/decode.h"
#include "xml/reader.h"

namespace corvel::xml {

const std::string* Element::attribute(std::string_view ns, std::string_view name) const {
  for (const Attribute& a : attributes) {
    if (a.localName == name && a.nsUri == ns) return &a.value;
  }
  return nullptr;
}

Document::Document() = default;
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

Document parse(std::string_view bytes) {
  detail::DecodedText decoded = detail::decodeDocument(bytes);
  Document doc;
  // The decoded text lives on the heap (never in the short-string buffer), so
  // moving the string keeps the elements' source views valid.
  doc.utf8_ = std::move(decoded.utf8);
  doc.arena_ = std::make_unique<Document::Arena>();
  doc.root_ = detail::readElements(doc.utf8_, decoded.contentStart, *doc.arena_);
  return doc;
}

}  // namespace corvel::xml
