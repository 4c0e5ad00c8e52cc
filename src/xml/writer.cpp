/*
 * Builds an XML document by appending to one string, out_, and refuses content that XML cannot
 * carry by throwing WriteError. A started element's tag is left without its ">" while startOpen_
 * is set, so attributes can follow; the next content closes it, or end() turns it into "/>". The
 * names of open elements lie end to end in names_, with their lengths in open_, which lets end()
 * write the matching tag. Text that needs neither check nor escape is copied in one go, and the
 * rest is validated and then escaped. Element and attribute names are written as given, so callers
 * must pass valid ones.
 */
#include <algorithm>
#include <array>
#include <cstring>

#include "xml/chars.h"
#include "xml/xml.h"

namespace corvel::xml {
namespace {

using corvel::putUtf8;
using detail::codePointName;
using detail::isXmlChar;

// What each byte becomes; empty when it stands as it is. CR is always a
// reference so that a reader's line-end handling cannot eat it, and in
// attributes TAB and LF too, so that value normalisation keeps them.
using Escapes = std::array<std::string_view, 256>;

constexpr Escapes escapes(bool inAttribute) {
  Escapes e{};
  e['&'] = "&amp;";
  e['<'] = "&lt;";
  // Escaping every ">" also keeps "]]>" out of character data, where XML forbids it.
  e['>'] = "&gt;";
  e['\r'] = "&#13;";
  if (inAttribute) {
    // The apostrophe needs no entry because attribute() puts values between double quotes.
    e['"'] = "&quot;";
    e['\n'] = "&#10;";
    e['\t'] = "&#9;";
  }
  return e;
}
constexpr Escapes kTextEscapes = escapes(false);
constexpr Escapes kAttributeEscapes = escapes(true);

// The bytes that stand in character data as they are and need no check:
// ASCII other than the controls (TAB and LF aside) and the escaped ones.
constexpr std::array<bool, 256> plainBytes() {
  std::array<bool, 256> plain{};
  for (int b = 0x20; b < 0x80; ++b) plain[b] = kTextEscapes[b].empty();
  plain['\t'] = plain['\n'] = true;
  return plain;
}
constexpr std::array<bool, 256> kPlain = plainBytes();

// False only sends the caller down the slower path; the text may still be valid.
bool isPlain(std::string_view utf8) {
  for (char c : utf8)
    if (!kPlain[static_cast<unsigned char>(c)]) return false;
  return true;
}

// Does no bounds check: the caller must have made room with grow() first. Returns the place just
// after the copy.
char* put(char* p, std::string_view s) {
  std::memcpy(p, s.data(), s.size());
  return p + s.size();
}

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
    // ASCII controls keep length 1 and fall through to isXmlChar, which tells TAB, LF and CR from
    // the forbidden ones.
    size_t len = 1;
    char32_t c = b0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      len = 2, c = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      len = 3, c = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      len = 4, c = b0 & 0x07;
    } else if (b0 >= 0x80) {
      refuse(member, "invalid UTF-8", position);
    }
    if (i + len > utf8.size()) refuse(member, "invalid UTF-8", position);
    for (size_t k = 1; k < len; ++k) {
      const auto b = static_cast<unsigned char>(utf8[i + k]);
      if ((b & 0xC0) != 0x80) refuse(member, "invalid UTF-8", position);
      c = (c << 6) | (b & 0x3F);
    }
    // Smallest value each length may encode, which catches overlong forms: E0 80 80 decodes to 0,
    // below 0x800 for three bytes.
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
    // Bytes of multi-byte sequences have no entry, so they stay in the pending run that begins at
    // `from`. For "a<b" the appends are "a", "&lt;" and, after the loop, "b".
    if (const std::string_view replacement = escape[static_cast<unsigned char>(utf8[i])]; !replacement.empty()) {
      out.append(utf8.data() + from, i - from);
      out.append(replacement);
      from = i + 1;
    }
  }
  out.append(utf8.data() + from, utf8.size() - from);
}

void Writer::declaration() {
  // Appended wherever the output stands, so this must be the first call: XML allows the
  // declaration only at the very start.
  out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
}

void Writer::start(std::string_view qname) {
  // Closes the parent's pending start tag first; startOpen_ is then set again for this element.
  char* p = growContent(1 + qname.size());
  *p++ = '<';
  put(p, qname);
  names_.append(qname);
  open_.push_back(qname.size());
  startOpen_ = true;
}

void Writer::attribute(std::string_view qname, std::string_view value) {
  if (!startOpen_) {
    throw WriteError("XML writer: attribute \"" + std::string(qname) + "\" outside a start tag");
  }
  // Checked before anything is appended, so a refused value leaves the output as it was.
  check(value, qname);
  out_ += ' ';
  out_ += qname;
  out_ += "=\"";
  appendEscaped(out_, value, true);
  out_ += '"';
}

void Writer::text(std::string_view utf8, std::string_view member) {
  // Leaves the start tag pending, so an element given only empty text still ends as "/>".
  if (utf8.empty()) return;
  if (isPlain(utf8)) {
    put(growContent(utf8.size()), utf8);
    return;
  }
  check(utf8, member);
  closeStartTag();
  appendEscaped(out_, utf8, false);
}

void Writer::text(std::u16string_view utf16, std::string_view member) {
  if (utf16.empty()) return;
  // Unlike the UTF-8 overload, this writes while it checks, so a refusal leaves the closed tag and
  // the text before the bad unit in the output.
  closeStartTag();
  // In slices, each written into room for its longest form: five bytes a
  // unit ("&amp;"; a surrogate pair takes four for two).
  constexpr size_t kSlice = 4096, kMaxBytesPerUnit = 5;
  for (size_t i = 0; i < utf16.size();) {
    const size_t at = out_.size(), sliceEnd = std::min(utf16.size(), i + kSlice);
    char* const begin = grow((sliceEnd - i) * kMaxBytesPerUnit);
    char* p = begin;
    auto fail = [&](const std::string& problem, size_t position) {
      // Drops the reserved bytes not yet filled before throwing.
      out_.resize(at + static_cast<size_t>(p - begin));
      refuse(member, problem, position);
    };
    for (; i < sliceEnd; ++i) {
      char32_t c = utf16[i];
      if (c < 0x80) {
        if (kPlain[c]) {
          *p++ = static_cast<char>(c);
        } else if (!kTextEscapes[c].empty()) {
          p = put(p, kTextEscapes[c]);
        } else {
          fail("character " + codePointName(c) + ", which XML does not allow,", i + 1);
        }
        continue;
      }
      // Looks ahead to the end of the text, not of the slice, so a pair may straddle two slices;
      // its four bytes fit the five reserved for the first unit.
      if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
          utf16[i + 1] <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
        ++i;
      } else if (c >= 0xD800 && c <= 0xDFFF) {
        fail("lone surrogate " + codePointName(c), i + 1);
      }
      if (!isXmlChar(c)) fail("character " + codePointName(c) + ", which XML does not allow,", i + 1);
      p = putUtf8(p, c);
    }
    out_.resize(at + static_cast<size_t>(p - begin));
  }
}

void Writer::element(std::string_view qname, std::string_view utf8, std::string_view member) {
  if (utf8.empty() || !isPlain(utf8)) {
    start(qname);
    text(utf8, member);
    return end();
  }
  // The five are the characters of "<", ">", "</" and ">": "<a>hi</a>" takes 2 + 2 + 5 = 9 bytes.
  // Opened and closed at once, the element never enters names_ or open_.
  char* p = growContent(2 * qname.size() + utf8.size() + 5);
  *p++ = '<';
  p = put(p, qname);
  *p++ = '>';
  p = put(p, utf8);
  *p++ = '<';
  *p++ = '/';
  p = put(p, qname);
  *p = '>';
}

void Writer::end() {
  if (open_.empty()) throw WriteError("XML writer: end() without an open element");
  const size_t size = open_.back();
  // Still set only if nothing followed the innermost start tag but attributes or empty text.
  if (startOpen_) {
    char* p = grow(2);
    p[0] = '/', p[1] = '>';
    startOpen_ = false;
  } else {
    char* p = grow(size + 3);
    p[0] = '<', p[1] = '/';
    p = put(p + 2, std::string_view(names_).substr(names_.size() - size));
    *p = '>';
  }
  names_.resize(names_.size() - size);
  open_.pop_back();
}

// The pointer holds only until out_ next changes size, and the caller must fill or trim all n
// bytes.
char* Writer::grow(size_t n) {
  const size_t at = out_.size();
  out_.resize(at + n);
  return out_.data() + at;
}

char* Writer::growContent(size_t n) {
  const bool closeStart = startOpen_;
  startOpen_ = false;
  // One growth covers both the pending ">" and the content; the caller still gets exactly n bytes.
  char* p = grow(closeStart + n);
  if (closeStart) *p++ = '>';
  return p;
}

void Writer::closeStartTag() {
  if (startOpen_) {
    out_ += '>';
    startOpen_ = false;
  }
}

}  // namespace corvel::xml
