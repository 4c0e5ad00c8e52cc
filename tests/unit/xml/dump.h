// A one-line picture of a parsed tree, so that tests state what a document
// parses to: {ns}prefix:local @attr="value" "text" (children, ...).
#pragma once

#include <string>
#include <string_view>

#include "xml/xml.h"

namespace corvel::xml::test {

// Writes line breaks and tabs as two-character escapes, which keeps the picture on one line.
inline std::string visible(const std::string& s) {
  std::string out;
  for (char c : s) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  return out;
}

// Empty parts leave no trace: "urn:x", "p", "a" gives {urn:x}p:a, and a bare "a" gives a.
inline std::string name(std::string_view ns, std::string_view prefix, std::string_view local) {
  std::string s = ns.empty() ? "" : "{" + std::string(ns) + "}";
  if (!prefix.empty()) s += std::string(prefix) + ":";
  return s += local;
}

// Recurses through the children in document order. An element's text is printed once, before its
// children, so the picture does not show where between them it stood.
inline std::string dump(const Element& e) {
  std::string s = name(e.nsUri, e.prefix, e.localName);
  for (const Attribute& a : e.attributes) {
    s += " @" + name(a.nsUri, a.prefix, a.localName) + "=\"" + visible(a.value) + "\"";
  }
  if (!e.text.empty()) s += " \"" + visible(e.text) + "\"";
  if (!e.children.empty()) {
    s += " (";
    for (size_t i = 0; i < e.children.size(); ++i) s += (i ? ", " : "") + dump(*e.children[i]);
    s += ")";
  }
  return s;
}

}  // namespace corvel::xml::test
