/*
 * Runs the member writer and reader over the fixture contract and compares exact XML text, member
 * values and error messages. Two helpers put a plain r element around the members, so the tests
 * see what the descriptor tables produce with no envelope in the way. Writer tests settle which
 * members appear and in what form, while reader tests run through a table of accepted inputs and a
 * table of refused ones. The round trip joins both halves by feeding the writer's output to the
 * reader.
 */
#include "soap/serializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "fixture_contract.h"
#include "soap/errors.h"

namespace corvel::soap {
namespace {

using testing::Leaf;
using testing::Root;

// The default options leave empty members out and add no namespace resets; tests that want
// otherwise pass their own.
std::string write(const Root& root, WriteOptions options = {}) {
  std::string out;
  xml::Writer w(out);
  w.start("r");
  writeMembers(w, Root::soapClass, &root, options);
  w.end();
  return out;
}

Root read(const std::string& children) {
  // Both prefixes are declared on the wrapper so that a case can use xsi:nil or a qualified name
  // without declaring anything itself.
  auto doc = xml::parse("<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xmlns:q='urn:q'>" + children + "</r>");
  Root root;
  readMembers(*doc.root(), Root::soapClass, &root);
  return root;
}

// The three numbers have no presence flag and are written as zeros; empty texts, null pointers and
// unflagged members vanish.
TEST(Writer, RequiredMembersOnlyOnAFreshObject) {
  EXPECT_EQ(write(Root{}), "<r><number>0</number><small>0</small><rate>0</rate></r>");
}

TEST(Writer, PresenceValuesAndInlineListsWithHoles) {
  Root root;
  root.number = -5;
  // Covers escaping and encoding at once: the markup characters become entities and the accented
  // letter its two UTF-8 bytes.
  root.name = u"a<b & \u00f1";
  root.leaf = std::make_unique<Leaf>();
  root.leaf->code = 7;
  // A null entry is written as a nil element rather than skipped, so the entries after it keep
  // their position in the list.
  root.item.push_back(nullptr);
  root.item.push_back(std::make_unique<Leaf>());
  root.item[1]->label_Specified = true;  // present with empty text: still left out
  root.item_Specified = true;
  // Zero is the initial value, so only the flag on the next line brings this element into the
  // output.
  root.big = 0;
  root.big_Specified = true;
  root.small = -32768;
  // Small values switch to exponent form, here 5E-5, with a capital E and no padding in the
  // exponent.
  root.rate = 0.00005;
  // A date object without a value is written as 0001-01-01 and an amount without text as an empty
  // element; both would be left out if their pointers were null.
  root.date = std::make_unique<XSDate>();
  root.amount = std::make_unique<testing::Amount>();
  EXPECT_EQ(write(root),
            "<r><number>-5</number><name>a&lt;b &amp; \xc3\xb1</name><leaf><code>7</code></leaf>"
            "<item xsi:nil=\"true\"/><item><code>0</code></item><big>0</big><small>-32768</small>"
            "<rate>5E-5</rate><date>0001-01-01</date><amount/></r>");
}

// For a list the flag decides, not the content: an entry pushed without setting item_Specified is
// not sent.
TEST(Writer, ListNotMarkedPresentIsLeftOut) {
  Root root;
  root.item.push_back(std::make_unique<Leaf>());
  EXPECT_EQ(write(root).find("<item>"), std::string::npos);
}

// The reset undoes a default namespace set on the enclosing element, so the members count as
// unqualified. Nested elements such as code inherit it and need no attribute of their own.
TEST(Writer, ResetsTheDefaultNamespaceOnTopMembersOnly) {
  Root root;
  root.leaf = std::make_unique<Leaf>();
  root.item.push_back(nullptr);
  root.item_Specified = true;
  std::string out = write(root, {true, true});
  EXPECT_NE(out.find("<number xmlns=\"\">0</number>"), std::string::npos) << out;
  EXPECT_NE(out.find("<leaf xmlns=\"\"><code>0</code></leaf>"), std::string::npos) << out;
  EXPECT_NE(out.find("<item xmlns=\"\" xsi:nil=\"true\"/>"), std::string::npos) << out;
}

TEST(Writer, WithoutTheEmptyNodeOptionEmptiesAreWritten) {
  Root root;
  // Without the option a null pointer becomes a nil element and an empty text an empty element.
  // Members whose flag is off still stay out, which is why item, big, single and pdf do not
  // appear.
  std::string out = write(root, {false, false});
  EXPECT_EQ(out,
            "<r><number>0</number><name/><leaf xsi:nil=\"true\"/><small>0</small><rate>0</rate>"
            "<date xsi:nil=\"true\"/><when xsi:nil=\"true\"/><amount xsi:nil=\"true\"/></r>");
}

struct ReadCase {
  // Shown through SCOPED_TRACE, so a failing check names its row.
  const char* what;
  const char* xml;
  std::function<void(const Root&)> check;
};

const ReadCase kReadCases[] = {
    {"qualified and unqualified alike", "<q:number>5</q:number><name>x</name>",
     [](const Root& r) {
       EXPECT_EQ(r.number, 5);
       EXPECT_EQ(r.name, u"x");
     }},
    {"first of duplicates", "<number>1</number><number>2</number>", [](const Root& r) { EXPECT_EQ(r.number, 1); }},
    {"names are case-sensitive", "<Number>1</Number><LEAF><code>1</code></LEAF>",
     [](const Root& r) {
       // Nothing matched, so the member keeps its initial 0 and no error is raised.
       EXPECT_EQ(r.number, 0);
       EXPECT_FALSE(r.leaf);
     }},
    {"interleaved list entries", "<item><code>1</code></item><number>3</number><x/><item><code>2</code></item>",
     [](const Root& r) {
       // Entries are gathered by name wherever they stand among their siblings, and their relative
       // order is kept.
       ASSERT_EQ(r.item.size(), 2u);
       EXPECT_EQ(r.item[0]->code, 1);
       EXPECT_EQ(r.item[1]->code, 2);
       EXPECT_TRUE(r.item_Specified);
       EXPECT_EQ(r.number, 3);
     }},
    {"unknown elements ignored", "<zzz><number>9</number></zzz><number>4</number>",
     [](const Root& r) { EXPECT_EQ(r.number, 4); }},
    {"xsi:nil in any case", "<leaf xsi:nil='TRUE'><code>1</code></leaf><item xsi:nil='True'/><item/>",
     [](const Root& r) {
       // Nil wins over content: the code inside the element is not read and the pointer stays
       // null.
       EXPECT_FALSE(r.leaf);
       // The nil entry still takes a slot as a null pointer, while the plain empty element becomes
       // a default object.
       ASSERT_EQ(r.item.size(), 2u);
       EXPECT_FALSE(r.item[0]);
       EXPECT_TRUE(r.item[1]);
     }},
    {"nil false is no nil", "<leaf xsi:nil='false'><code>3</code></leaf>",
     [](const Root& r) { EXPECT_EQ(r.leaf->code, 3); }},
    {"nil on an optional value leaves it absent", "<big xsi:nil='true'/>",
     [](const Root& r) { EXPECT_FALSE(r.big_Specified); }},
    {"presence of what was read only", "<big>4294967297</big><leaf><label></label></leaf>",
     [](const Root& r) {
       EXPECT_EQ(r.big, 4294967297);
       EXPECT_TRUE(r.big_Specified);
       // An empty element counts as present, so an empty text and an absent one can be told apart
       // after reading.
       EXPECT_TRUE(r.leaf->label_Specified);
       EXPECT_FALSE(r.single_Specified);
       EXPECT_FALSE(r.pdf_Specified);
     }},
    {"values", "<small> -2 </small><rate>-INF</rate><single>10.5</single><date>2024-03-05</date>"
               "<when>2024-03-05T23:30:00-03:00</when><amount> -13055.64</amount><pdf>JVBE\nRi0=</pdf><name>\xc3\xb1</name>",
     [](const Root& r) {
       // Blanks around an integer are dropped, whereas the decimal two members later keeps its
       // leading blank because its text is stored as received.
       EXPECT_EQ(r.small, -2);
       EXPECT_EQ(r.rate, -INFINITY);
       EXPECT_EQ(r.single, 10.5f);
       EXPECT_EQ(r.date->text(), "2024-03-05");
       // The offset is kept in minutes with its sign: -03:00 is -3 * 60 = -180.
       EXPECT_EQ(r.when->utcOffsetMinutes(), -180);
       EXPECT_EQ(r.amount->decimalString(), " -13055.64");
       // The line break inside the Base64 text is skipped: JVBERi0= decodes to these five bytes.
       EXPECT_EQ(std::string(r.pdf.begin(), r.pdf.end()), "%PDF-");
       EXPECT_EQ(r.name, u"\u00f1");
     }},
    {"decimal text unchecked", "<amount>abc</amount>", [](const Root& r) { EXPECT_EQ(r.amount->decimalString(), "abc"); }},
};

TEST(Reader, Table) {
  for (const auto& c : kReadCases) {
    SCOPED_TRACE(c.what);
    c.check(read(c.xml));
  }
}

TEST(Reader, ValueErrors) {
  struct Case {
    const char* xml;
    const char* message;
  };
  // The range cases sit just past a limit: 2147483648 is one above the 32-bit maximum and -32769
  // one below the 16-bit minimum. 1e39 fits a double but not a float, so the limit applied is that
  // of the member's own type. Messages name the element itself, as in code, not its path.
  const Case cases[] = {
      {"<number>x1</number>", "'x1' is not a valid integer value"},
      {"<number></number>", "'' is not a valid integer value"},
      {"<number>2147483648</number>", "'2147483648' is out of range for number"},
      {"<small>40000</small>", "'40000' is out of range for small"},
      {"<leaf><code>-32769</code></leaf>", "'-32769' is out of range for code"},
      {"<rate>1,5</rate>", "'1,5' is not a valid floating point value"},
      {"<single>1e39</single>", "'1e39' is not a valid floating point value"},
      {"<date>2024-02-30</date>", "'2024-02-30' is not a valid date"},
      {"<when>2024-03-05</when>", "'2024-03-05' is not a valid date and time"},
      {"<pdf>JVB*</pdf>", "pdf is not valid Base64 data"},
  };
  for (const auto& c : cases) {
    try {
      read(c.xml);
      ADD_FAILURE() << c.xml << " read without error";
    } catch (const ConversionError& e) {
      EXPECT_STREQ(e.what(), c.message) << c.xml;
    }
  }
}

TEST(RoundTrip, WhatIsWrittenReadsBack) {
  Root root;
  root.number = 2147483647;
  // The first character lies outside the basic plane: a surrogate pair in UTF-16 and four bytes in
  // UTF-8, so both conversions must treat it as one character.
  root.name = u"\U0001F404 vaca";
  root.item.push_back(std::make_unique<Leaf>());
  root.item[0]->code = -1;
  root.item[0]->label = u"x";
  root.item[0]->label_Specified = true;
  root.item_Specified = true;
  root.big = INT64_MIN;
  root.big_Specified = true;
  root.rate = 1.0 / 3;
  root.pdf = {0, 1, 2, 255};
  root.pdf_Specified = true;
  std::string xml = write(root);
  auto doc = xml::parse(xml);
  Root back;
  readMembers(*doc.root(), Root::soapClass, &back);
  EXPECT_EQ(back.number, root.number);
  EXPECT_EQ(back.name, root.name);
  EXPECT_EQ(back.item[0]->label, u"x");
  EXPECT_EQ(back.big, INT64_MIN);
  // Doubles are written with 15 significant digits, so a third comes back as this value and not as
  // the exact double that went in.
  EXPECT_EQ(back.rate, 0.333333333333333);
  EXPECT_EQ(back.pdf, root.pdf);
}

}  // namespace
}  // namespace corvel::soap
