/*
 * Checks the XML reader at its depth and size limits, and checks that reading and writing large
 * amounts of data stay linear in time. The limit tests come in pairs: a document exactly at the
 * limit must parse, and one a single step past it must be refused with an exact message and
 * position. The timing tests run the work between two steady clock readings and compare the
 * difference with kLinearBound, so a slow algorithm fails the test even when its result is right.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "xml/xml.h"

namespace corvel::xml {
namespace {

// Takes 7 bytes per level: nested(2) is "<a><a></a></a>". A depth of 0 gives an empty string,
// which is not a document.
std::string nested(size_t depth) {
  std::string s;
  for (size_t i = 0; i < depth; ++i) s += "<a>";
  for (size_t i = 0; i < depth; ++i) s += "</a>";
  return s;
}

std::string repeat(std::string_view part, size_t times) {
  std::string s;
  s.reserve(part.size() * times);
  for (size_t i = 0; i < times; ++i) s += part;
  return s;
}

TEST(XmlLimits, DepthUpToTheLimitIsAccepted) {
  const Document doc = parse(nested(kMaxDepth));
  size_t depth = 1;
  // Each element has at most one child here, so following children[0] from the root, counted as 1,
  // measures the whole depth.
  for (const Element* e = doc.root(); !e->children.empty(); e = e->children[0]) ++depth;
  EXPECT_EQ(depth, kMaxDepth);
}

TEST(XmlLimits, DepthOnePastTheLimitIsRefused) {
  try {
    parse(nested(kMaxDepth + 1));
    FAIL() << "parsed";
  } catch (const ParseError& e) {
    // Each "<a>" fills three columns, so the first tag too many starts right after 3 * kMaxDepth
    // characters. With a limit of 2 that would be column 7.
    EXPECT_EQ(e.what(), "XML error: elements are nested deeper than " + std::to_string(kMaxDepth) +
                            " levels (line 1, column " + std::to_string(3 * kMaxDepth + 1) + ")");
  }
}

TEST(XmlLimits, SizeUpToTheLimitIsAccepted) {
  std::string doc = "<a>";
  // The 7 bytes left out are the 3 of "<a>" and the 4 of "</a>".
  doc.append(kMaxDocumentBytes - 7, 'x');
  doc += "</a>";
  ASSERT_EQ(doc.size(), kMaxDocumentBytes);
  EXPECT_EQ(parse(doc).root()->text.size(), kMaxDocumentBytes - 7);
}

TEST(XmlLimits, SizeOverTheLimitIsRefused) {
  // Leaving out 6 instead of 7 makes the document one byte too large.
  const std::string doc = "<a>" + std::string(kMaxDocumentBytes - 6, 'x') + "</a>";
  try {
    parse(doc);
    FAIL() << "parsed";
  } catch (const ParseError& e) {
    EXPECT_EQ(e.what(), "XML error: the document is larger than " +
                            std::to_string(kMaxDocumentBytes) + " bytes (line 1, column 1)");
  }
}

// Linear work on the inputs below takes a fraction of this; quadratic work
// takes minutes. Sanitised builds run about ten times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr auto kLinearBound = std::chrono::seconds(30);
#else
constexpr auto kLinearBound = std::chrono::seconds(3);
#endif

// Inputs shaped to expose work that grows faster than the input: each parses
// in well under the bound when reading is linear, and takes minutes when not.
TEST(XmlLimits, ReadingStaysLinear) {
  struct Case {
    const char* what;
    // A function rather than a string, so that the loop below holds one large input at a time.
    // Every input must itself keep within kMaxDepth and kMaxDocumentBytes, or parse() would throw.
    std::function<std::string()> make;
  } const cases[] = {
      {"a reply with a 7 MB base64 node",
       [] {
         // 73 bytes a line, 7.3 MB in all, with a CR LF to normalise in each line.
         std::string pdf = repeat(
             "JVBERi0xLjQKJcfsj6IKNSAwIG9iago8PC9MZW5ndGggNiAwIFIvRmlsdGVyIC9GbGF0ZUR\r\n", 100000);
         return "<?xml version='1.0' encoding='UTF-8'?><S:Envelope "
                "xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                "<S:Body><ns2:R xmlns:ns2=\"http://serviciosjava.afip.gob.ar/wslsp/\"><respuesta>" +
                repeat(
                    "<item><cantidad>1</cantidad><descripcion>Novillo &amp; "
                    "vaca</descripcion></item>",
                    30000) +
                "<pdf>" + pdf + "</pdf></respuesta></ns2:R></S:Body></S:Envelope>";
       }},
      {"many siblings", [] { return "<r>" + repeat("<a x=\"1\">t</a>", 300000) + "</r>"; }},
      {"many attributes on one element",
       [] {
         // The names all differ, so no duplicate is reported, but comparing each name with all
         // earlier ones would take about 20 billion comparisons.
         std::string s = "<r";
         for (int i = 0; i < 200000; ++i) s += " a" + std::to_string(i) + "=\"v\"";
         return s + "/>";
       }},
      {"many prefixed attributes on one element",
       [] {
         std::string s = "<r xmlns:p=\"urn:p\"";
         for (int i = 0; i < 100000; ++i) s += " p:a" + std::to_string(i) + "=\"v\"";
         return s + "/>";
       }},
      {"many namespaces in scope",
       [] {
         // Each child uses another prefix. Searching the 50000 declarations one by one would take
         // about 25000 steps per child on average.
         std::string s = "<r";
         for (int i = 0; i < 50000; ++i)
           s += " xmlns:p" + std::to_string(i) + "=\"urn:" + std::to_string(i) + "\"";
         s += ">";
         for (int i = 0; i < 50000; ++i) s += "<p" + std::to_string(i) + ":a/>";
         return s + "</r>";
       }},
      {"many references",
       [] {
         return "<r a=\"" + repeat("&amp;", 500000) + "\">" + repeat("&lt;&#65;", 500000) + "</r>";
       }},
      {"many line ends", [] { return "<r>" + repeat("x\r\n", 2000000) + "</r>"; }},
      {"long comment of single dashes",
       [] { return "<r><!--" + repeat("- ", 2000000) + "--></r>"; }},
      {"many CDATA sections", [] { return "<r>" + repeat("<![CDATA[x]]>", 500000) + "</r>"; }},
      {"deep nesting, many times",
       [] { return "<r>" + repeat(nested(kMaxDepth - 1), 2000) + "</r>"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string input = c.make();
    // Started after the input is built, so only parsing counts. The Document is a temporary that
    // dies within the next statement, so freeing the tree is timed too.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NO_THROW(parse(input));
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LT(elapsed, kLinearBound) << input.size() << " bytes";
  }
}

TEST(XmlLimits, WritingStaysLinear) {
  const std::u16string big(8 * 1024 * 1024, u'A');
  std::string out;
  const auto start = std::chrono::steady_clock::now();
  Writer w(out);
  w.start("pdf");
  w.text(big, "pdf");
  for (int i = 0; i < 200000; ++i) {
    w.start("a");
    w.attribute("x", "1&2");
    w.text("<t>", "a");
    w.end();
  }
  w.end();
  EXPECT_LT(std::chrono::steady_clock::now() - start, kLinearBound);
  const std::string element = "<a x=\"1&amp;2\">&lt;t&gt;</a>";
  // Each 'A' becomes one byte of UTF-8, and "<pdf>" with "</pdf>" adds 11. The total is 8388608 +
  // 200000 * 28 + 11 = 13988619 bytes.
  EXPECT_EQ(out.size(), big.size() + 200000 * element.size() + 11);
}

}  // namespace
}  // namespace corvel::xml
