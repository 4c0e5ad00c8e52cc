// Small text helpers shared by the protocol code.
#pragma once

#include <string_view>

namespace corvel {

// Compares two texts ignoring the letter case of ASCII letters only, as the
// protocols' names and keywords are compared.
inline bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace corvel
