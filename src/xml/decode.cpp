/*
 * Turns a document's raw bytes into checked UTF-8 and finds where its XML declaration ends. The
 * first bytes decide the route: UTF-16 is converted first and its declaration read from the
 * result, while other input has its declaration read from the raw bytes, and that picks the
 * conversion. Each route refuses characters XML does not allow. Failures leave as a ParseError,
 * positioned in the raw bytes or in the text decoded so far.
 */
#include "xml/decode.h"

#include <algorithm>

#include "xml/chars.h"
#include "xml/scan.h"

namespace corvel::xml::detail {
namespace {

// Utf16 is the name that leaves the byte order open, so a byte order mark has to settle it.
// Unknown stands for an unlisted name and, in decodeDocument, also for input not recognised as
// UTF-16.
enum class Encoding { Utf8, Utf16, Utf16Le, Utf16Be, Ascii, Latin1, Cp1252, Unknown };

// Folds ASCII letters alone, whatever the locale: "utf-8" equals "UTF-8".
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// A linear search of a fixed table, ignoring case: "latin1" gives Latin1. An unlisted name gives
// Unknown, which decodeDocument turns into an error on both of its routes.
Encoding encodingNamed(std::string_view name) {
  static constexpr struct {
    std::string_view name;
    Encoding encoding;
  } kNames[] = {
      {"UTF-8", Encoding::Utf8},          {"UTF8", Encoding::Utf8},
      {"UTF-16", Encoding::Utf16},        {"UTF-16LE", Encoding::Utf16Le},
      {"UTF-16BE", Encoding::Utf16Be},    {"US-ASCII", Encoding::Ascii},
      {"ASCII", Encoding::Ascii},         {"ISO-8859-1", Encoding::Latin1},
      {"ISO_8859-1", Encoding::Latin1},   {"ISO8859-1", Encoding::Latin1},
      {"LATIN1", Encoding::Latin1},       {"L1", Encoding::Latin1},
      {"WINDOWS-1252", Encoding::Cp1252}, {"CP1252", Encoding::Cp1252},
  };
  for (const auto& entry : kNames) {
    if (equalsIgnoreCase(entry.name, name)) return entry.encoding;
  }
  return Encoding::Unknown;
}

// `encoding` is a view into the text given to readDeclaration, so that text must outlive it;
// encodingAt is its byte offset there, kept for error positions.
struct Declaration {
  size_t end = 0;             // 0: the document has no XML declaration
  std::string_view encoding;  // "" when none is declared
  size_t encodingAt = 0;
};

// Accepts "1." followed by at least one digit: "1.0" and "1.1" pass, "1." and "2.0" do not.
bool isVersionNum(std::string_view v) {
  if (v.size() < 3 || v[0] != '1' || v[1] != '.') return false;
  for (char c : v.substr(2)) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool isEncName(std::string_view v) {
  if (v.empty() || !((v[0] >= 'A' && v[0] <= 'Z') || (v[0] >= 'a' && v[0] <= 'z'))) return false;
  for (char c : v) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
          c == '_' || c == '-')) {
      return false;
    }
  }
  return true;
}

// Reads the XML declaration at the start of `t`, if there is one. Its grammar
// is plain ASCII, so this works on the raw bytes of any ASCII-compatible
// encoding as well as on decoded UTF-8.
Declaration readDeclaration(std::string_view t) {
  Declaration d;
  // The character after "<?xml" must be white space or "?", so an instruction such as
  // "<?xml-stylesheet" is left alone and end stays 0.
  if (t.size() < 6 || t.substr(0, 5) != "<?xml" || !(isSpace(t[5]) || t[5] == '?')) return d;
  size_t i = 5;
  // Throws on every call, so the code after a failed test may rely on the condition. endedEarly
  // marks text that stopped where more was still to come, as opposed to text that is wrong.
  auto fail = [&](size_t at, std::string_view what, bool endedEarly = false) {
    throw errorAt(t, at, what,
                  endedEarly ? ParseError::Kind::EndedEarly : ParseError::Kind::Malformed);
  };
  auto skipSpace = [&] {
    while (i < t.size() && isSpace(t[i])) ++i;
  };
  // The pseudo-attribute read last. When next() returns false the old contents remain, which is
  // why the tests below look at `more` before p.name.
  struct Pseudo {
    std::string_view name, value;
    size_t at = 0, valueAt = 0;
  } p;
  // Reads the next pseudo-attribute into p; false at the closing "?>".
  auto next = [&]() -> bool {
    // Kept to notice missing white space: after version="1.0" directly followed by encoding=,
    // nothing is skipped and i still equals before.
    const size_t before = i;
    skipSpace();
    // substr is valid at i == t.size() and gives an empty view there, so the end test can follow.
    if (t.substr(i, 2) == "?>") {
      i += 2;
      return false;
    }
    if (i >= t.size()) fail(i, "unterminated XML declaration", true);
    // A lone "?" at the end is the start of "?>".
    if (i == before)
      fail(i, "expected white space in the XML declaration", i + 1 == t.size() && t[i] == '?');
    p.at = i;
    while (i < t.size() && t[i] >= 'a' && t[i] <= 'z') ++i;
    p.name = t.substr(p.at, i - p.at);
    if (p.name.empty()) fail(i, "malformed XML declaration");
    skipSpace();
    if (i >= t.size() || t[i] != '=') fail(i, "expected '=' in the XML declaration", i >= t.size());
    ++i;
    skipSpace();
    if (i >= t.size() || (t[i] != '"' && t[i] != '\'')) {
      fail(i, "expected a quoted value in the XML declaration", i >= t.size());
    }
    const char quote = t[i++];
    const size_t close = t.find(quote, i);
    if (close == std::string_view::npos) fail(i - 1, "unterminated XML declaration", true);
    p.value = t.substr(i, close - i);
    p.valueAt = i;
    i = close + 1;
    return true;
  };

  // The order is fixed: version, then encoding, then standalone, the last two optional. Each step
  // reads on only after its own name matched, so a misplaced or repeated name stays in p until the
  // last check refuses it.
  bool more = next();
  if (!more || p.name != "version")
    fail(more ? p.at : i, "the XML declaration must start with the version");
  if (!isVersionNum(p.value)) {
    // Only a value of plain characters is worth showing: the bytes are not decoded yet.
    const bool plain =
        std::all_of(p.value.begin(), p.value.end(), [](char c) { return c > ' ' && c < 0x7F; });
    fail(p.valueAt, plain ? "unsupported XML version " + quoted(p.value)
                          : std::string("unsupported XML version"));
  }
  more = next();
  if (more && p.name == "encoding") {
    if (!isEncName(p.value)) fail(p.valueAt, "malformed encoding name in the XML declaration");
    d.encoding = p.value;
    d.encodingAt = p.valueAt;
    more = next();
  }
  if (more && p.name == "standalone") {
    if (p.value != "yes" && p.value != "no")
      fail(p.valueAt, "standalone must be \"yes\" or \"no\"");
    more = next();
  }
  if (more) fail(p.at, "unexpected " + quoted(p.name) + " in the XML declaration");
  // next() has returned false by now, so i stands just past "?>".
  d.end = i;
  return d;
}

std::string byteName(unsigned char b) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  return std::string("0x") + kHex[b >> 4] + kHex[b & 0xF];
}

// Places the error at the end of the text decoded so far, so line and column count the good
// characters before the offending one.
[[noreturn]] void failAtEnd(const std::string& out, std::string_view what,
                            ParseError::Kind kind = ParseError::Kind::Malformed) {
  throw errorAt(out, out.size(), what, kind);
}

// Checks UTF-8 in place: well-formed sequences of allowed characters only.
void checkUtf8(const std::string& s) {
  const size_t n = s.size();
  const char* data = s.data();
  size_t i = 0;
  while (i < n) {
    i = skipPrintableAscii(s, i);
    if (i >= n) break;
    const auto b0 = static_cast<unsigned char>(data[i]);
    if (b0 < 0x80) {
      if (b0 < 0x20 && b0 != 0x9 && b0 != 0xA && b0 != 0xD) {
        throw errorAt(s, i, "character " + codePointName(b0) + " is not allowed in XML");
      }
      ++i;
      continue;
    }
    size_t len;
    // min is the smallest code point that needs a sequence of this length; a smaller result is an
    // overlong form.
    char32_t c, min;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      len = 2, c = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      len = 3, c = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      len = 4, c = b0 & 0x07, min = 0x10000;
    } else {
      // Reached by stray continuation bytes, by C0 and C1, which could only begin overlong forms,
      // and by bytes above F4, which would lead past U+10FFFF.
      throw errorAt(s, i, "invalid UTF-8 byte sequence");
    }
    // A sequence whose bytes are right as far as the text goes was cut at its end.
    const size_t present = std::min(len, n - i);
    for (size_t k = 1; k < present; ++k) {
      const auto b = static_cast<unsigned char>(data[i + k]);
      if ((b & 0xC0) != 0x80) throw errorAt(s, i, "invalid UTF-8 byte sequence");
      // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
      c = (c << 6) | (b & 0x3F);
    }
    if (present < len)
      throw errorAt(s, i, "invalid UTF-8 byte sequence", ParseError::Kind::EndedEarly);
    // E0 80 AF yields 0x2F, below 0x800, and is refused as overlong; ED A0 80 yields the surrogate
    // 0xD800.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      throw errorAt(s, i, "invalid UTF-8 byte sequence");
    }
    if (!isXmlChar(c))
      throw errorAt(s, i, "character " + codePointName(c) + " is not allowed in XML");
    i += len;
  }
}

// Expects the byte order mark to be removed already; one left in would come out as the character
// U+FEFF.
std::string decodeUtf16(std::string_view bytes, bool bigEndian) {
  std::string out;
  // A two-byte unit becomes at most three UTF-8 bytes and a four-byte surrogate pair becomes four,
  // so half as much again is enough room.
  out.reserve(bytes.size() + bytes.size() / 2 + 16);
  const auto unit = [&](size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
  };
  // Rounds down to whole units. The odd byte is reported after the loop, so a bad character before
  // it is reported first.
  const size_t n = bytes.size() & ~size_t{1};
  for (size_t i = 0; i < n; i += 2) {
    char32_t c = unit(i);
    const bool last = i + 2 >= n;
    if (c >= 0xD800 && c <= 0xDBFF && !last) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step below passes the low
        // surrogate, which the loop would otherwise meet alone.
        c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    // A joined pair is at least 0x10000, so a value in this range found no partner.
    if (c >= 0xD800 && c <= 0xDFFF) {
      // A high surrogate at the end lost its pair when the text was cut.
      const bool cut = last && c <= 0xDBFF;
      failAtEnd(out, "lone UTF-16 surrogate " + codePointName(c),
                cut ? ParseError::Kind::EndedEarly : ParseError::Kind::Malformed);
    }
    if (!isXmlChar(c)) failAtEnd(out, "character " + codePointName(c) + " is not allowed in XML");
    appendUtf8(out, c);
  }
  if (n != bytes.size())
    failAtEnd(out, "UTF-16 text with an odd number of bytes", ParseError::Kind::EndedEarly);
  return out;
}

// Code points of the bytes 0x80 to 0x9F, indexed by the byte less 0x80; 0 marks a byte without a
// character.
constexpr char16_t kCp1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Each byte is its own code point, as in Latin-1, except 0x80 to 0x9F under Cp1252, which go
// through the table: 0x80 becomes U+20AC.
std::string decodeSingleByte(std::string_view bytes, Encoding encoding) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8 + 16);
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    char32_t c = b;
    if (b >= 0x80 && encoding == Encoding::Ascii) {
      failAtEnd(out, "byte " + byteName(b) + " is not US-ASCII");
    }
    if (b >= 0x80 && b < 0xA0 && encoding == Encoding::Cp1252) {
      c = kCp1252[b - 0x80];
      if (c == 0) failAtEnd(out, "byte " + byteName(b) + " is undefined in windows-1252");
    }
    if (!isXmlChar(c)) failAtEnd(out, "character " + codePointName(c) + " is not allowed in XML");
    appendUtf8(out, c);
  }
  return out;
}

}  // namespace

DecodedText decodeDocument(std::string_view bytes) {
  if (bytes.size() > kMaxDocumentBytes) {
    throw errorAt({}, 0,
                  "the document is larger than " + std::to_string(kMaxDocumentBytes) + " bytes");
  }
  // substr stops at the end of the input, so a document shorter than the prefix compares unequal.
  const auto starts = [&](std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
  };
  DecodedText result;

  // UTF-16, told by its byte order mark or by a declaration's first characters.
  Encoding utf16 = Encoding::Unknown;
  // Cleared when the order was told from "<?" alone. It decides whether two bytes are skipped and
  // how much the declaration must say. Those patterns are given a length because they contain zero
  // bytes.
  bool bom = true;
  if (starts("\xFE\xFF")) {
    utf16 = Encoding::Utf16Be;
  } else if (starts("\xFF\xFE")) {
    utf16 = Encoding::Utf16Le;
  } else if (starts(std::string_view("\0<\0?", 4))) {
    utf16 = Encoding::Utf16Be, bom = false;
  } else if (starts(std::string_view("<\0?\0", 4))) {
    utf16 = Encoding::Utf16Le, bom = false;
  }
  if (utf16 != Encoding::Unknown) {
    result.utf8 = decodeUtf16(bytes.substr(bom ? 2 : 0), utf16 == Encoding::Utf16Be);
    const Declaration d = readDeclaration(result.utf8);
    const Encoding declared = d.encoding.empty() ? Encoding::Unknown : encodingNamed(d.encoding);
    // With a mark, the declaration may be silent, say "UTF-16" or name the same order; FF FE with
    // "UTF-16BE" fails. Without one, it must name the exact order.
    const bool consistent =
        declared == utf16 || (declared == Encoding::Utf16 && bom) || (d.encoding.empty() && bom);
    if (!consistent) {
      throw errorAt(result.utf8, d.end ? d.encodingAt : 0,
                    d.encoding.empty()
                        ? std::string("UTF-16 without a byte order mark must declare its encoding")
                        : "the declared encoding " + quoted(d.encoding) +
                              " does not match the document's UTF-16 bytes");
    }
    result.contentStart = d.end;
    return result;
  }

  // An ASCII-compatible encoding: the declaration can be read from the bytes.
  const bool utf8Bom = starts("\xEF\xBB\xBF");
  // Offsets from here on leave out the mark, as the resulting text does.
  const std::string_view rest = bytes.substr(utf8Bom ? 3 : 0);
  const Declaration d = readDeclaration(rest);
  // UTF-8 holds when no encoding is declared, with or without a mark.
  Encoding encoding = Encoding::Utf8;
  if (!d.encoding.empty()) {
    encoding = encodingNamed(d.encoding);
    if (encoding == Encoding::Unknown) {
      throw errorAt(rest, d.encodingAt, "unsupported encoding " + quoted(d.encoding));
    }
    // A declaration just read byte by byte cannot stand in UTF-16, and a UTF-8 mark admits no
    // other encoding.
    if (encoding == Encoding::Utf16 || encoding == Encoding::Utf16Le ||
        encoding == Encoding::Utf16Be || (utf8Bom && encoding != Encoding::Utf8)) {
      throw errorAt(
          rest, d.encodingAt,
          "the declared encoding " + quoted(d.encoding) + " does not match the document's bytes");
    }
  }
  if (encoding == Encoding::Utf8) {
    // Reserved past the short-string buffer, so that views into the text
    // survive moving the document.
    result.utf8.reserve(rest.size() < 32 ? 32 : rest.size());
    result.utf8.assign(rest);
    checkUtf8(result.utf8);
  } else {
    result.utf8 = decodeSingleByte(rest, encoding);
  }
  // An accepted declaration is pure ASCII, one byte per character before and after conversion, so
  // its end in the raw bytes is also its end in the UTF-8 text.
  result.contentStart = d.end;
  return result;
}

}  // namespace corvel::xml::detail
