/*
 * Builds XML by appending to the caller's string. A start tag stays unclosed after start(), so
 * attribute() can add to it; the next start() or non-empty text() supplies the '>', and end()
 * writes either an empty element or the end tag named by the stack of open names. UTF-8 values are
 * checked whole before any of their bytes go out, while UTF-16 text is checked and transcoded in
 * one pass.
 */
#include <array>

#include "xml/chars.h"
#include "xml/xml.h"

namespace corvel::xml {
namespace {

using detail::appendUtf8;
using detail::codePointName;
using detail::isXmlChar;

// What each byte becomes; nullptr when it stands as it is. CR is always a
// reference so that a reader's line-end handling cannot eat it, and in
// attributes TAB and LF too, so that value normalisation keeps them.
using Escapes = std::array<const char*, 256>;

constexpr Escapes escapes(bool inAttribute) {
  Escapes e{};
  e['&'] = "&amp;";
  e['<'] = "&lt;";
  e['>'] = "&gt;";
  e['\r'] = "&#13;";
  if (inAttribute) {
    e['"'] = "&quot;";
    e['\n'] = "&#10;";
    e['\t'] = "&#9;";
  }
  return e;
}
constexpr Escapes kTextEscapes = escapes(false);
constexpr Escapes kAttributeEscapes = escapes(true);

[[noreturn]] void refuse(std::string_view member, const std::string& problem, size_t position) {
  std::string message = member.empty() ? std::string("Cannot write text")
                                       : "Cannot write \"" + std::string(member) + "\"";
  message += ": " + problem + " at position " + std::to_string(position);
  throw WriteError(message);
}

// Fails unless utf8 is well-formed UTF-8 of characters XML can carry;
// positions are counted in characters from 1.
void check(std::string_view utf8, std::string_view member) {
  size_t position = 0;
  for (size_t i = 0; i < utf8.size();) {
    ++position;
    const auto b0 = static_cast<unsigned char>(utf8[i]);
    if (b0 >= 0x20 && b0 < 0x80) {
      ++i;
      continue;
    }
    size_t len = 1;
    char32_t c = b0;
    // The lead byte fixes the length and the first bits. For C3 B1, len is 2 and c starts as 3;
    // the loop then makes it (3 << 6) | 0x31 = 0xF1. Controls below 0x20 keep len 1 and are left
    // to isXmlChar.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      len = 2, c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      len = 3, c = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      len = 4, c = b0 & 0x07;
    } else if (b0 >= 0x80) {
      refuse(member, "invalid UTF-8", position);
    }
    // Must precede the loop, which would otherwise read past the end of a cut sequence.
    if (i + len > utf8.size()) refuse(member, "invalid UTF-8", position);
    for (size_t k = 1; k < len; ++k) {
      const auto b = static_cast<unsigned char>(utf8[i + k]);
      if ((b & 0xC0) != 0x80) refuse(member, "invalid UTF-8", position);
      c = (c << 6) | (b & 0x3F);
    }
    // Smallest value each length may encode, so overlong forms fail: E0 80 AF gives 0x2F, below
    // 0x800.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kMin[len] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      refuse(member, "invalid UTF-8", position);
    }
    if (!isXmlChar(c))
      refuse(member, "character " + codePointName(c) + ", which XML does not allow,", position);
    i += len;
  }
}

}  // namespace

void appendEscaped(std::string& out, std::string_view utf8, bool inAttribute) {
  const Escapes& escape = inAttribute ? kAttributeEscapes : kTextEscapes;
  size_t from = 0;
  for (size_t i = 0; i < utf8.size(); ++i) {
    // The cast keeps bytes from 0x80 up from becoming negative indexes; they have no entry, so
    // multi-byte characters are copied unchanged.
    if (const char* replacement = escape[static_cast<unsigned char>(utf8[i])]) {
      out.append(utf8.data() + from, i - from);
      out.append(replacement);
      from = i + 1;
    }
  }
  out.append(utf8.data() + from, utf8.size() - from);
}

void Writer::declaration() {
  out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
}

void Writer::start(std::string_view qname) {
  closeStartTag();
  out_ += '<';
  out_ += qname;
  // Stored as a copy, since the caller's view may be gone by the time end() needs the name.
  open_.emplace_back(qname);
  startOpen_ = true;
}

void Writer::attribute(std::string_view qname, std::string_view value) {
  if (!startOpen_) {
    throw WriteError("XML writer: attribute \"" + std::string(qname) + "\" outside a start tag");
  }
  check(value, qname);
  out_ += ' ';
  out_ += qname;
  out_ += "=\"";
  appendEscaped(out_, value, true);
  out_ += '"';
}

void Writer::text(std::string_view utf8, std::string_view member) {
  // Returns before closeStartTag(), so after empty text the element can still take attributes or
  // end as an empty one.
  if (utf8.empty()) return;
  check(utf8, member);
  closeStartTag();
  appendEscaped(out_, utf8, false);
}

// Positions here count UTF-16 units, so the character after a leading surrogate pair is at 3. On
// refusal, what preceded the faulty unit is already in out_.
void Writer::text(std::u16string_view utf16, std::string_view member) {
  if (utf16.empty()) return;
  closeStartTag();
  for (size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    if (c < 0x80) {
      if (const char* replacement = kTextEscapes[c]) {
        out_ += replacement;
        continue;
      }
    } else if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
               utf16[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; the extra step of i skips the
      // low half.
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      refuse(member, "lone surrogate " + codePointName(c), i + 1);
    }
    if (!isXmlChar(c))
      refuse(member, "character " + codePointName(c) + ", which XML does not allow,", i + 1);
    appendUtf8(out_, c);
  }
}

void Writer::end() {
  if (open_.empty()) throw WriteError("XML writer: end() without an open element");
  if (startOpen_) {
    out_ += "/>";
    startOpen_ = false;
  } else {
    out_ += "</";
    out_ += open_.back();
    out_ += '>';
  }
  open_.pop_back();
}

void Writer::closeStartTag() {
  if (startOpen_) {
    out_ += '>';
    startOpen_ = false;
  }
}

}  // namespace corvel::xml
