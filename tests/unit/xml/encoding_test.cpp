/*
 * Feeds the XML parser bytes in several encodings and checks the tree or the error that comes out.
 * The encoding follows from a byte order mark, the declaration or both, and contradictions between
 * them are refused with a position. Accepted input is compared through a text dump of its tree,
 * refused input through its message and the flag for input that ended too soon. The UTF-16 inputs
 * are built by a helper, so byte order and mark can be varied separately.
 */
#include <gtest/gtest.h>

#include "dump.h"
#include "xml/xml.h"

namespace corvel::xml {
namespace {

using namespace std::string_literals;

// The bytes of an ASCII-and-BMP text in UTF-16, with or without a byte order mark.
std::string utf16(std::u16string_view text, bool bigEndian, bool bom) {
  // Surrogate pairs arrive as two units already and are written one after the other. For example,
  // U+20AC becomes the bytes 20 AC in big-endian order and AC 20 in little-endian.
  std::string out;
  auto put = [&](char16_t u) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    // The braces matter: they make a string of these two characters, where parentheses would be
    // taken as a count and a fill character.
    out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
  };
  if (bom) put(0xFEFF);
  for (char16_t u : text) put(u);
  return out;
}

// The tree is the dump's notation: the element name, then attributes marked with @, then the text
// in quotes.
struct Decoded {
  const char* what;
  std::string input;
  std::string_view tree;
};

TEST(XmlEncoding, ReadsEveryDeclaredOrMarkedEncoding) {
  // The expected trees are in UTF-8 whatever the input was. Byte 0x80 separates two similar
  // encodings: ISO-8859-1 makes it U+0080, written C2 80, and windows-1252 makes it the euro sign,
  // written E2 82 AC. Declared names match in either letter case, as 'utf-16be' shows.
  const Decoded cases[] = {
      {"UTF-8 byte order mark", "\xEF\xBB\xBF<a>\xC3\xB1</a>", "a \"\xC3\xB1\""},
      {"UTF-8 mark and declaration", "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>",
       "a"},
      {"UTF-16LE with mark",
       utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><a x=\"\u00F1\">\U0001F600</a>", false,
             true),
       "a @x=\"\xC3\xB1\" \"\xF0\x9F\x98\x80\""},
      {"UTF-16BE with mark, no declaration", utf16(u"<a>\u20AC</a>", true, true),
       "a \"\xE2\x82\xAC\""},
      {"UTF-16LE without mark",
       utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16LE\"?><a/>", false, false), "a"},
      {"UTF-16BE without mark",
       utf16(u"<?xml version='1.0' encoding='utf-16be'?><a/>", true, false), "a"},
      {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a x=\"\xE9\">\xF1\x80</a>",
       "a @x=\"\xC3\xA9\" \"\xC3\xB1\xC2\x80\""},
      {"windows-1252", "<?xml version=\"1.0\" encoding=\"windows-1252\"?><a>\x80\xF1</a>",
       "a \"\xE2\x82\xAC\xC3\xB1\""},
      {"US-ASCII", "<?xml version=\"1.0\" encoding=\"US-ASCII\"?><a>x</a>", "a \"x\""},
  };
  for (const Decoded& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      const Document doc = parse(c.input);
      EXPECT_EQ(test::dump(*doc.root()), c.tree);
      // The text that sources point into is UTF-8 without the mark.
      EXPECT_EQ(doc.utf8().front(), '<');
      EXPECT_EQ(doc.root()->source.back(), '>');
    } catch (const ParseError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

TEST(XmlEncoding, UnprefixedLatin1BytesAreNotUtf8) {
  // Without a mark or a declaration the bytes are read as UTF-8, where 0xF1 must be followed by
  // continuation bytes and not by "<".
  EXPECT_THROW(parse("<a>\xF1</a>"), ParseError);
}

struct Undecodable {
  const char* what;
  std::string input;
  std::string_view message;
  bool endedEarly = false;  // a character cut at the end of the input
};

TEST(XmlEncoding, RefusesBadOrInconsistentEncodings) {
  // Positions name the first character that cannot be accepted, and a byte order mark takes no
  // column: with or without one, the declared name stands at column 31, after the 30 characters up
  // to its opening quote. The flag separates a cut from a fault: "\xE2\x82" at the end could still
  // be completed, while "\xE2\x41" could not. The NUL case needs the s suffix, or its input would
  // stop at the NUL.
  const Undecodable cases[] = {
      {"truncated UTF-8", "<a>\xC3</a>", "invalid UTF-8 byte sequence (line 1, column 4)"},
      {"overlong UTF-8", "<a>\xC0\xAF</a>", "invalid UTF-8 byte sequence (line 1, column 4)"},
      {"UTF-8 surrogate", "<a>\xED\xA0\x80</a>", "invalid UTF-8 byte sequence (line 1, column 4)"},
      {"beyond U+10FFFF", "<a>\xF4\x90\x80\x80</a>",
       "invalid UTF-8 byte sequence (line 1, column 4)"},
      {"stray continuation byte", "<a>\n x\x80</a>",
       "invalid UTF-8 byte sequence (line 2, column 3)"},
      {"NUL", "<a>\0</a>"s, "character U+0000 is not allowed in XML (line 1, column 4)"},
      {"UTF-16 lone surrogate", utf16(u"<a>\xD800</a>", false, true),
       "lone UTF-16 surrogate U+D800 (line 1, column 4)"},
      {"UTF-16 lone low surrogate", utf16(u"<a>\xDC00x</a>", true, true),
       "lone UTF-16 surrogate U+DC00 (line 1, column 4)"},
      {"UTF-16 control character", utf16(u"<a>\x0001</a>", false, true),
       "character U+0001 is not allowed in XML (line 1, column 4)"},
      {"odd UTF-16 length", utf16(u"<a/>", false, true) + "x",
       "UTF-16 text with an odd number of bytes (line 1, column 5)", true},
      {"UTF-16 cut inside a surrogate pair", utf16(u"<a>\xD83D", true, true),
       "lone UTF-16 surrogate U+D83D (line 1, column 4)", true},
      {"UTF-8 cut inside a sequence", "<a>\xE2\x82",
       "invalid UTF-8 byte sequence (line 1, column 4)", true},
      {"UTF-8 cut after a lead byte", "<a>\xF0", "invalid UTF-8 byte sequence (line 1, column 4)",
       true},
      {"UTF-8 bad continuation at the end", "<a>\xE2\x41",
       "invalid UTF-8 byte sequence (line 1, column 4)"},
      {"UTF-8 invalid byte at the end", "<a>\xFF",
       "invalid UTF-8 byte sequence (line 1, column 4)"},
      {"UTF-16 mark, UTF-8 declared",
       utf16(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>", false, true),
       "the declared encoding \"UTF-8\" does not match the document's UTF-16 bytes (line 1, column "
       "31)"},
      {"UTF-16 without mark or declared encoding",
       utf16(u"<?xml version=\"1.0\"?><a/>", false, false),
       "UTF-16 without a byte order mark must declare its encoding (line 1, column 1)"},
      {"UTF-16 declared in 8-bit bytes", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>",
       "the declared encoding \"UTF-16\" does not match the document's bytes (line 1, column 31)"},
      {"UTF-8 mark, Latin-1 declared",
       "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>",
       "the declared encoding \"ISO-8859-1\" does not match the document's bytes (line 1, column "
       "31)"},
      {"byte outside US-ASCII", "<?xml version=\"1.0\" encoding=\"ascii\"?><a>\xE9</a>",
       "byte 0xE9 is not US-ASCII (line 1, column 42)"},
      {"byte undefined in windows-1252", "<?xml version=\"1.0\" encoding=\"cp1252\"?>\n<a>\x81</a>",
       "byte 0x81 is undefined in windows-1252 (line 2, column 4)"},
      {"Latin-1 control character", "<?xml version=\"1.0\" encoding=\"latin1\"?><a>\x1F</a>",
       "character U+001F is not allowed in XML (line 1, column 43)"},
      {"malformed encoding name", "<?xml version=\"1.0\" encoding=\"8bit\"?><a/>",
       "malformed encoding name in the XML declaration (line 1, column 31)"},
  };
  for (const Undecodable& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      parse(c.input);
      ADD_FAILURE() << "parsed";
    } catch (const ParseError& e) {
      EXPECT_EQ(e.what(), "XML error: " + std::string(c.message));
      EXPECT_EQ(e.endedEarly(), c.endedEarly);
    }
  }
}

// UTF-16 cut anywhere after its byte order mark, between the bytes of a unit
// or the units of a pair too, fails as ended early.
TEST(XmlEncoding, EveryCutOfUtf16EndsEarly) {
  for (bool bigEndian : {false, true}) {
    const std::string bytes =
        utf16(u"<a x='\xD83D\xDE00'>t\xD83D\xDE00\x00E9<b/>&amp;</a>", bigEndian, true);
    // The whole text has to parse first, so that the failures below can come from the cut alone.
    EXPECT_NO_THROW(parse(bytes));
    // Two bytes would be the bare mark, so the cuts begin at three. Odd lengths split a unit in
    // half, and even ones fall between units, including the two halves of U+1F600.
    for (size_t length = 3; length < bytes.size(); ++length) {
      try {
        parse(std::string_view(bytes).substr(0, length));
        ADD_FAILURE() << "a cut at " << length << " parsed";
      } catch (const ParseError& e) {
        EXPECT_TRUE(e.endedEarly()) << "cut at " << length << ": " << e.what();
      }
    }
  }
}

}  // namespace
}  // namespace corvel::xml
