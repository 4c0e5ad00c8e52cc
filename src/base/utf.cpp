/*
 * Converts between UTF-16 and UTF-8, one code point at a time, through two templates whose Strict
 * flag decides what bad input does: strict conversion gives up with nullopt, lenient conversion
 * writes U+FFFD and carries on. The four functions at the end pick direction and flag.
 */
#include "base/utf.h"

namespace corvel {
namespace {

// Decodes one UTF-8 sequence at text[i]; returns the code point and advances i,
// or returns U+FFFFFFFF for a malformed sequence (i advances by one).
char32_t decodeUtf8(std::string_view text, size_t& i) {
  const auto b0 = static_cast<unsigned char>(text[i]);
  if (b0 < 0x80) {
    ++i;
    return b0;
  }
  int len = 0;
  char32_t c = 0;
  // Smallest code point that needs this length; it exposes overlong forms, such as C0 80, which
  // decodes to 0 and is below 0x80.
  char32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    ++i;
    return 0xFFFFFFFF;
  }
  if (i + len > text.size()) {
    ++i;
    return 0xFFFFFFFF;
  }
  for (int k = 1; k < len; ++k) {
    const auto b = static_cast<unsigned char>(text[i + k]);
    if ((b & 0xC0) != 0x80) {
      ++i;
      return 0xFFFFFFFF;
    }
    // E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    c = (c << 6) | (b & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return 0xFFFFFFFF;
  }
  i += len;
  return c;
}

template <bool Strict>
std::optional<std::string> utf16To8(std::u16string_view text, size_t* badAt) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600; the extra step of i skips the low
      // half.
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      if constexpr (Strict) {
        // Index of the unpaired surrogate in UTF-16 units.
        if (badAt) *badAt = i;
        return std::nullopt;
      }
      c = 0xFFFD;
    }
    appendUtf8(out, c);
  }
  return out;
}

template <bool Strict>
std::optional<std::u16string> utf8To16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    char32_t c = decodeUtf8(text, i);
    if (c == 0xFFFFFFFF) {
      if constexpr (Strict) return std::nullopt;
      c = 0xFFFD;
    }
    if (c >= 0x10000) {
      c -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(c));
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> tryToUtf8(std::u16string_view text, size_t* badAt) {
  return utf16To8<true>(text, badAt);
}
// Dereferencing is sound here and in fromUtf8, as the lenient forms do not return nullopt.
std::string toUtf8(std::u16string_view text) { return *utf16To8<false>(text, nullptr); }
std::optional<std::u16string> tryFromUtf8(std::string_view text) { return utf8To16<true>(text); }
std::u16string fromUtf8(std::string_view text) { return *utf8To16<false>(text); }

}  // namespace corvel
