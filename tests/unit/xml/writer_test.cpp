/*
 * Drives Writer as it appends XML to a caller's string, then compares the exact bytes, the nesting
 * depth or the text of the WriteError. The calls follow document order: start leaves its tag open
 * for attributes until content, a child or end closes it. Where a message is checked, ADD_FAILURE
 * follows the call inside the try block, so a missing exception fails the test just as a wrong
 * message does. The last test passes the output to parse, which checks the escaping against the
 * reading side as well as against fixed strings.
 */
#include <gtest/gtest.h>

#include "xml/xml.h"

namespace corvel::xml {
namespace {

TEST(XmlWriter, WritesNestedElementsAttributesAndText) {
  std::string out;
  Writer w(out);
  w.declaration();
  w.start("soap:Envelope");
  w.attribute("xmlns:soap", "http://schemas.xmlsoap.org/soap/envelope/");
  w.start("soap:Body");
  w.start("R");
  w.attribute("xmlns", "urn:x");
  w.start("auth");
  // The empty value has to be written out: xmlns="" takes auth out of the urn:x namespace it would
  // otherwise inherit from R.
  w.attribute("xmlns", "");
  w.text("abc");
  w.text(std::string_view());  // no content: nothing written
  w.end();
  w.start("empty");
  // Empty text must leave the start tag open, or end could no longer write the short form
  // <empty/>.
  w.text(std::u16string_view(), "empty");
  w.end();
  // Still open here are soap:Envelope, soap:Body and R; auth and empty were closed by their own
  // end calls.
  EXPECT_EQ(w.depth(), 3u);
  w.end();
  w.end();
  w.end();
  EXPECT_EQ(w.depth(), 0u);
  EXPECT_EQ(
      out,
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
      "<R xmlns=\"urn:x\"><auth xmlns=\"\">abc</auth><empty/></R></soap:Body></soap:Envelope>");
}

// The last argument of appendEscaped selects the attribute rules. A double quote, tab and line
// feed are replaced only there, because an XML parser turns raw tabs and line feeds in attribute
// values into spaces. A carriage return is replaced in both, since a parser would read it as a
// line feed.
TEST(XmlWriter, EscapesTextAndAttributeValues) {
  struct Case {
    std::string_view in, text, attribute;
  } const cases[] = {
      {"a<b>&c", "a&lt;b&gt;&amp;c", "a&lt;b&gt;&amp;c"},
      {"x]]>y", "x]]&gt;y", "x]]&gt;y"},
      {"\"q\" 'a'", "\"q\" 'a'", "&quot;q&quot; 'a'"},
      {"1\t2\n3\r4", "1\t2\n3&#13;4", "1&#9;2&#10;3&#13;4"},
      {"\xC3\xB1\xF0\x9F\x98\x80", "\xC3\xB1\xF0\x9F\x98\x80", "\xC3\xB1\xF0\x9F\x98\x80"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    std::string text, attribute;
    appendEscaped(text, c.in, false);
    appendEscaped(attribute, c.in, true);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(attribute, c.attribute);
  }
}

TEST(XmlWriter, TranscodesUtf16Text) {
  std::string out;
  Writer w(out);
  w.start("a");
  // The surrogate pair of U+1F600 must come out as one four-byte sequence; encoding each half by
  // itself would give invalid UTF-8.
  w.text(u"\u00F1<\U0001F600&\r", "m");
  w.end();
  EXPECT_EQ(out, "<a>\xC3\xB1&lt;\xF0\x9F\x98\x80&amp;&#13;</a>");
}

TEST(XmlWriter, ElementWritesWhatStartTextAndEndWould) {
  // The literal is split after \xB1 because a hex escape takes in every hex digit that follows,
  // and the a of "and" is one.
  for (std::string_view text : {"12", "", "a<b&c>", "tab\tlf\ncr\r", "\xC3\xB1" "and\xC3\xBA", "]]>"}) {
    SCOPED_TRACE(text);
    std::string byElement, byParts;
    Writer e(byElement), p(byParts);
    for (Writer* w : {&e, &p}) w->start("r");  // the parent's start tag is still open
    e.element("cantidadKgVivo", text);
    p.start("cantidadKgVivo");
    p.text(text);
    p.end();
    for (Writer* w : {&e, &p}) {
      // A sibling and the parent's end follow, so a wrong tag state or depth left behind by
      // element would show in the later output too.
      w->element("n", "1");
      w->end();
    }
    EXPECT_EQ(byElement, byParts);
    EXPECT_EQ(e.depth(), 0u);
  }
  std::string out;
  Writer w(out);
  try {
    w.element("detalle", "ok\x01", "detalle");
    ADD_FAILURE() << "written";
  } catch (const WriteError& e) {
    EXPECT_EQ(e.what(), std::string("Cannot write \"detalle\": character U+0001, which XML does not allow, at position 3"));
  }
}

// Long texts are transcoded in slices: a pair split across slices, and
// positions counted over the whole text.
TEST(XmlWriter, LongUtf16TextsAcrossSlices) {
  // With 4095 units in front, the pair's halves are units 4096 and 4097, so a slice of 4096 units
  // would end between them. A lead of 4096 puts the whole pair just after that point.
  for (size_t lead : {4095u, 4096u, 10000u}) {
    SCOPED_TRACE(lead);
    std::string out;
    Writer w(out);
    w.start("a");
    w.text(std::u16string(lead, u'x') + u"\U0001F600&\u00F1", "m");
    w.end();
    EXPECT_EQ(out, "<a>" + std::string(lead, 'x') + "\xF0\x9F\x98\x80&amp;\xC3\xB1</a>");
    std::string bad;
    Writer v(bad);
    try {
      // For a lead of 4095, y is at position 4096 and U+0002 at 4097, which is lead + 2.
      v.text(std::u16string(lead, u'x') + u"y\x0002", "m");
      ADD_FAILURE() << "written";
    } catch (const WriteError& e) {
      EXPECT_EQ(e.what(), "Cannot write \"m\": character U+0002, which XML does not allow, at position " +
                              std::to_string(lead + 2));
    }
  }
}

TEST(XmlWriter, RefusesCharactersXmlCannotCarryNamingTheMember) {
  struct Case {
    const char* what;
    // Owning strings can be built with an explicit length, which keeps the NUL case at two
    // characters; a bare literal would stop at "a".
    std::u16string utf16;
    std::string utf8;
    std::string_view message;
  } const cases[] = {
      {"C0 control", u"ab\x0001", "ab\x01",
       "Cannot write \"razonSocial\": character U+0001, which XML does not allow, at position 3"},
      {"NUL", std::u16string(u"a\0", 2), std::string("a\0", 2),
       "Cannot write \"razonSocial\": character U+0000, which XML does not allow, at position 2"},
      {"U+FFFE", u"\xFFFE", "\xEF\xBF\xBE",
       "Cannot write \"razonSocial\": character U+FFFE, which XML does not allow, at position 1"},
      {"U+FFFF", u"x\xFFFF", "x\xEF\xBF\xBF",
       "Cannot write \"razonSocial\": character U+FFFF, which XML does not allow, at position 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool wide : {true, false}) {
      std::string out;
      Writer w(out);
      w.start("a");
      try {
        // Both overloads must give the same message. The characters before the bad one are ASCII,
        // so its position is the same in either encoding.
        wide ? w.text(c.utf16, "razonSocial") : w.text(c.utf8, "razonSocial");
        ADD_FAILURE() << "written";
      } catch (const WriteError& e) {
        EXPECT_EQ(e.what(), std::string(c.message));
      }
    }
  }
}

TEST(XmlWriter, RefusesLoneSurrogatesAndMalformedUtf8) {
  struct Case {
    std::u16string utf16;
    std::string_view message;
  } const wide[] = {
      {u"ab\xD800", "Cannot write \"nombre\": lone surrogate U+D800 at position 3"},
      {u"\xDC00z", "Cannot write \"nombre\": lone surrogate U+DC00 at position 1"},
      {u"\xD800\xD800\xDC00", "Cannot write \"nombre\": lone surrogate U+D800 at position 1"},
  };
  // In the last case the second and third units form a valid pair, so the error belongs to the
  // first unit, at position 1.
  for (const Case& c : wide) {
    std::string out;
    Writer w(out);
    try {
      w.text(c.utf16, "nombre");
      ADD_FAILURE() << "written";
    } catch (const WriteError& e) {
      EXPECT_EQ(e.what(), std::string(c.message));
    }
  }
  for (std::string_view bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF8\x88\x80\x80\x80"}) {
    std::string out;
    Writer w(out);
    try {
      // The valid prefix takes two bytes but is one character, so the bad sequence is at position
      // 2; counting bytes would give 3.
      w.text(std::string("\xC3\xB1") + std::string(bad), "nombre");
      ADD_FAILURE() << "written";
    } catch (const WriteError& e) {
      EXPECT_EQ(e.what(), std::string("Cannot write \"nombre\": invalid UTF-8 at position 2"));
    }
  }
}

TEST(XmlWriter, RefusesBadAttributeValuesAndMisuse) {
  std::string out;
  Writer w(out);
  // An end with nothing open must throw and leave the writer usable, as the calls below go on with
  // the same one.
  EXPECT_THROW(w.end(), WriteError);
  w.start("a");
  try {
    w.attribute("x", "\x02");
    ADD_FAILURE() << "written";
  } catch (const WriteError& e) {
    EXPECT_EQ(e.what(),
              std::string(
                  "Cannot write \"x\": character U+0002, which XML does not allow, at position 1"));
  }
  w.text("t");
  EXPECT_THROW(w.attribute("y", "1"), WriteError);  // the start tag is already closed
}

TEST(XmlWriter, WhatItWritesReadsBackUnchanged) {
  const std::string tricky[] = {
      "plain",
      " lead and trail ",
      "a<b>&c]]>d",
      "\"quotes\" 'both'",
      "tab\tlf\ncr\rcrlf\r\n",
      "\xC3\xB1\x61nd\xC3\xBA \xE2\x82\xAC \xF0\x9F\x98\x80",
      "&amp; &#65; stays literal",
  };
  std::string out;
  Writer w(out);
  w.declaration();
  w.start("r");
  for (const std::string& value : tricky) {
    w.start("v");
    w.attribute("a", value);
    w.text(value, "v");
    w.end();
  }
  w.end();
  const Document doc = parse(out);
  // Fatal on a mismatch, because the loop below indexes the children by the position in tricky.
  ASSERT_EQ(doc.root()->children.size(), std::size(tricky));
  for (size_t i = 0; i < std::size(tricky); ++i) {
    SCOPED_TRACE(tricky[i]);
    const Element& v = *doc.root()->children[i];
    EXPECT_EQ(v.text, tricky[i]);
    ASSERT_NE(v.attribute("", "a"), nullptr);
    EXPECT_EQ(*v.attribute("", "a"), tricky[i]);
  }
}

}  // namespace
}  // namespace corvel::xml
