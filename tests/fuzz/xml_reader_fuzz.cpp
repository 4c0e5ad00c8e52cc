// Fuzz target of the XML reader. Any input either fails with a ParseError that
// carries its position, or parses into a consistent tree whose texts and
// attribute values the writer writes so that they read back unchanged.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "xml/xml.h"

namespace {

using corvel::xml::Document;
using corvel::xml::Element;

#define CHECK(condition)                                                                 \
  do {                                                                                   \
    if (!(condition)) {                                                                  \
      std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                      \
    }                                                                                    \
  } while (0)

bool within(std::string_view inner, std::string_view outer) {
  return inner.data() >= outer.data() && inner.data() + inner.size() <= outer.data() + outer.size();
}

// Walks the tree without recursion: parents, depth and source views.
std::vector<const Element*> checkTree(const Document& doc) {
  std::vector<const Element*> all;
  std::vector<std::pair<const Element*, size_t>> pending{{doc.root(), 1}};
  while (!pending.empty()) {
    const auto [e, depth] = pending.back();
    pending.pop_back();
    all.push_back(e);
    CHECK(depth <= corvel::xml::kMaxDepth);
    CHECK(within(e->source, doc.utf8()));
    const std::string qname = e->prefix.empty() ? std::string(e->localName)
                                                : std::string(e->prefix) + ":" + std::string(e->localName);
    CHECK(e->source.substr(0, 1 + qname.size()) == "<" + qname);
    CHECK(e->source.back() == '>');
    for (const Element* child : e->children) {
      CHECK(child->parent == e);
      CHECK(within(child->source, e->source));
      pending.push_back({child, depth + 1});
    }
  }
  return all;
}

// Writes every element's text and attribute values into a new document, reads
// it and compares.
void checkRoundTrip(const std::vector<const Element*>& elements) {
  std::string out;
  corvel::xml::Writer w(out);
  w.start("r");
  for (const Element* e : elements) {
    w.start("e");
    for (size_t i = 0; i < e->attributes.size(); ++i) {
      w.attribute("a" + std::to_string(i), e->attributes[i].value);
    }
    w.text(e->text, "text");
    w.end();
  }
  w.end();
  const Document back = corvel::xml::parse(out);
  CHECK(back.root()->children.size() == elements.size());
  for (size_t k = 0; k < elements.size(); ++k) {
    const Element& copy = *back.root()->children[k];
    CHECK(copy.text == elements[k]->text);
    CHECK(copy.attributes.size() == elements[k]->attributes.size());
    for (size_t i = 0; i < copy.attributes.size(); ++i) {
      CHECK(copy.attributes[i].value == elements[k]->attributes[i].value);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::optional<Document> doc;
  try {
    doc.emplace(corvel::xml::parse(bytes));
  } catch (const corvel::xml::ParseError& e) {
    const std::string_view message = e.what();
    CHECK(message.starts_with("XML error: "));
    CHECK(message.ends_with(", column " + std::to_string(e.column()) + ")"));
    CHECK(e.line() >= 1 && e.column() >= 1);
    return 0;
  }
  // From here on any exception is a fault and escapes to the fuzzer.
  CHECK(doc->root() != nullptr);
  checkRoundTrip(checkTree(*doc));
  return 0;
}
