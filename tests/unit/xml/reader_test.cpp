/*
 * Drives the XML parser with tables of accepted and refused documents and with generated input.
 * Accepted documents are compared through a text dump or by walking elements, attributes and their
 * source views; refused ones must give the exact message, line and column. Two flags on the error
 * are checked along with these: one for a document without a root, the other for input that
 * stopped where more text could have completed it. The last test cuts documents at each byte and
 * relies on both flags to classify the result.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "dump.h"
#include "xml/xml.h"

namespace corvel::xml {
namespace {

using test::dump;

// The dump gives "{namespace}" before a name that has one, attributes marked with @, the text in
// quotes, and the children in parentheses separated by commas.
struct Parsed {
  const char* what;
  std::string_view input;
  std::string_view tree;
};

// An element's text is joined around its children, so "1<b>2</b>3<c/>4" gives "134". Literal line
// ends become LF, but a referenced CR stays. In attribute values a literal tab, CR LF or CR
// becomes one blank, while &#9; and &#10; keep their characters. A default namespace applies to
// elements and not to attributes without a prefix: in the namespace case y stays without one.
// White space around names and "=" is dropped.
const Parsed kWellFormed[] = {
    {"empty element", "<a/>", "a"},
    {"declaration, then white space",
     "<?xml version='1.0' encoding='utf-8' standalone='yes' ?>\r\n<a></a>\n", "a"},
    {"later 1.x version", "<?xml version=\"1.1\"?><a/>", "a"},
    {"comments and processing instructions anywhere",
     "<!--c--><?pi data?><a><!-- x -->t<?p?>u</a><!--e--><?q ?>", "a \"tu\""},
    {"reserved-looking but allowed target", "<?xml-stylesheet href='s'?><a/>", "a"},
    {"predefined and character references",
     "<a>&lt;&gt;&amp;&apos;&quot;&#65;&#x42;&#x1F600;&#233;</a>",
     "a \"<>&'\"AB\xF0\x9F\x98\x80\xC3\xA9\""},
    {"CDATA kept as it stands", "<a>x<![CDATA[ <b>&amp; ]] ]]>y</a>", "a \"x <b>&amp; ]] y\""},
    {"line ends normalised, a referenced CR kept", "<a>1\r\n2\r3\n4&#13;<![CDATA[\r\n]]></a>",
     "a \"1\\n2\\n3\\n4\\r\\n\""},
    {"brackets and > in text", "<a>]>]]</a>", "a \"]>]]\""},
    {"text of an element around its children", "<a>1<b>2</b>3<c/>4</a>", "a \"134\" (b \"2\", c)"},
    {"attribute value normalisation",
     "<a x=\"&#9; a\tb\r\nc&#10;d\re\" y='\"q\"' z=\"&lt;&quot;'\"/>",
     "a @x=\"\\t a b c\\nd e\" @y=\"\"q\"\" @z=\"<\"'\""},
    {"white space around names and values", "<a  x = \"1\"\n\ty='2'  ></a  >",
     "a @x=\"1\" @y=\"2\""},
    {"names beyond ASCII", "<\xC3\xB1\x61nd\xC3\xBA a\xC3\xB1o=\"1\" a.b-c_1=\"2\"/>",
     "\xC3\xB1\x61nd\xC3\xBA @a\xC3\xB1o=\"1\" @a.b-c_1=\"2\""},
    {"default namespace, prefixes, undeclaring and redeclaring",
     "<e xmlns=\"urn:d\" xmlns:p=\"urn:p\"><p:c p:x=\"1\" y=\"2\"/><c xmlns=\"\"><d/></c>"
     "<p:c xmlns:p=\"urn:q\"/><f/></e>",
     "{urn:d}e ({urn:p}p:c @{urn:p}p:x=\"1\" @y=\"2\", c (d), {urn:q}p:c, {urn:d}f)"},
    {"the xml prefix needs no declaration", "<a xml:lang=\"es\"/>",
     "a @{http://www.w3.org/XML/1998/namespace}xml:lang=\"es\""},
    {"the xml prefix may be declared to its own namespace",
     "<a xmlns:xml=\"http://www.w3.org/XML/1998/namespace\" xml:space=\"preserve\"/>",
     "a @{http://www.w3.org/XML/1998/namespace}xml:space=\"preserve\""},
    {"one local name in two namespaces",
     "<a xmlns:p=\"u\" xmlns:q=\"v\" p:x=\"1\" q:x=\"2\" x=\"3\"/>",
     "a @{u}p:x=\"1\" @{v}q:x=\"2\" @x=\"3\""},
    {"a prefix in scope only inside its element", "<a><p:b xmlns:p=\"u\"/><p:b xmlns:p=\"v\"/></a>",
     "a ({u}p:b, {v}p:b)"},
    {"SOAP reply as the agency sends it",
     "<?xml version='1.0' encoding='UTF-8'?><S:Envelope "
     "xmlns:S=\"http://schemas.xmlsoap.org/soap/envelope/\">"
     "<S:Body><ns2:ConsultarUltimoNroComprobantePorPtoVtaResp "
     "xmlns:ns2=\"http://serviciosjava.afip.gob.ar/wslsp/\">"
     "<respuesta><nroComprobante>0</nroComprobante></respuesta>"
     "</ns2:ConsultarUltimoNroComprobantePorPtoVtaResp></S:Body></S:Envelope>",
     "{http://schemas.xmlsoap.org/soap/envelope/}S:Envelope "
     "({http://schemas.xmlsoap.org/soap/envelope/}S:Body "
     "({http://serviciosjava.afip.gob.ar/wslsp/}ns2:ConsultarUltimoNroComprobantePorPtoVtaResp "
     "(respuesta (nroComprobante \"0\"))))"},
};

TEST(XmlReader, ParsesWellFormedDocuments) {
  for (const Parsed& c : kWellFormed) {
    SCOPED_TRACE(c.what);
    try {
      const Document doc = parse(c.input);
      // Fatal on purpose, because the next line dereferences the root.
      ASSERT_NE(doc.root(), nullptr);
      EXPECT_EQ(dump(*doc.root()), c.tree);
    } catch (const ParseError& e) {
      ADD_FAILURE() << e.what();
    }
  }
}

// Attributes are looked up by namespace and local name, not by prefix, so p:x is found as "u" and
// "x", and the plain x under the empty namespace. A lookup without a match gives a null pointer,
// which callers must test before dereferencing.
TEST(XmlReader, LinksParentsAndFindsAttributes) {
  const Document doc = parse("<a xmlns:p=\"u\" p:x=\"1\" x=\"2\"><b/></a>");
  const Element& a = *doc.root();
  EXPECT_EQ(a.parent, nullptr);
  ASSERT_EQ(a.children.size(), 1u);
  EXPECT_EQ(a.children[0]->parent, &a);
  ASSERT_NE(a.attribute("u", "x"), nullptr);
  EXPECT_EQ(*a.attribute("u", "x"), "1");
  EXPECT_EQ(*a.attribute("", "x"), "2");
  EXPECT_EQ(a.attribute("v", "x"), nullptr);
  EXPECT_EQ(a.attribute("", "xmlns"), nullptr);  // declarations are not attributes
}

TEST(XmlReader, KeepsListsOfEveryLength) {
  // Child and attribute lists of every length up to a few hundred, in mixed
  // order, so that they fall across the boundaries of the document's storage.
  constexpr size_t kLists = 300;
  // 37 and 300 share no factor, so i * 37 % 300 takes each value from 0 to 299 once, in scattered
  // order: 0, 37, 74 and so on, with 33 at i = 9. Changing either number needs the same property,
  // or some lengths would be skipped.
  const auto length = [](size_t i) { return i * 37 % kLists; };
  std::string input = "<r>";
  for (size_t i = 0; i < kLists; ++i) {
    input += "<e";
    // Elements get from 0 to 6 attributes, whose names are numbered because repeated names would
    // be refused. The value is the element's index, which later shows whether a list ended up at
    // the wrong element.
    for (size_t a = 0; a < length(i) % 7; ++a)
      input += " a" + std::to_string(a) + "='" + std::to_string(i) + "'";
    input += ">";
    for (size_t c = 0; c < length(i); ++c) input += "<c" + std::to_string(c) + "/>";
    input += "</e>";
  }
  // The argument is a temporary that is gone after this statement, so the checks below read what
  // the document itself keeps.
  const Document doc = parse(input + "</r>");
  const Element& r = *doc.root();
  ASSERT_EQ(r.children.size(), kLists);
  for (size_t i = 0; i < kLists; ++i) {
    SCOPED_TRACE(i);
    const Element& e = *r.children[i];
    EXPECT_EQ(e.parent, &r);
    ASSERT_EQ(e.children.size(), length(i));
    // Checks order as well as count: children must come back in the sequence written, each linked
    // to its own parent and not to a neighbour whose list lies close by.
    for (size_t c = 0; c < length(i); ++c) {
      EXPECT_EQ(e.children[c]->localName, "c" + std::to_string(c));
      EXPECT_EQ(e.children[c]->parent, &e);
    }
    ASSERT_EQ(e.attributes.size(), length(i) % 7);
    for (const Attribute& a : e.attributes) EXPECT_EQ(a.value, std::to_string(i));
  }
}

TEST(XmlReader, NamesEndAtTheFirstCharacterOutsideThem) {
  // Every printable ASCII character after names of many lengths, so that it
  // stands at every place of the reader's wide scans.
  constexpr std::string_view kNameChars =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.-";
  // The tested character stands at offsets 1 to 34 of the name, which moves it past the ends of 8,
  // 16 and 32 byte steps.
  for (size_t length = 1; length <= 34; ++length) {
    for (char c = '!'; c <= '~'; ++c) {
      // The closing "z" puts a name character after the tested one, so a scan that overlooked the
      // tested character would run on and produce the full name.
      const std::string name = std::string(length, 'n') + c + "z";
      SCOPED_TRACE(name);
      // The colon is absent from the list because it splits off a prefix: "nn:z" has the unbound
      // prefix "nn" and is refused.
      const bool inName = kNameChars.find(c) != std::string_view::npos;
      try {
        // The forty blanks are allowed after the root and keep input present well beyond the name.
        const Document doc = parse("<r><" + name + "/></r>" + std::string(40, ' '));
        ASSERT_EQ(doc.root()->children.size(), 1u);
        // For a character inside names the child must carry the full name. For another one a parse
        // would be accepted only with a different name, and an exception is equally good; the
        // catch below insists on that.
        EXPECT_EQ(doc.root()->children[0]->localName == name, inName);
      } catch (const ParseError& e) {
        EXPECT_FALSE(inName) << e.what();
      }
    }
  }
}

TEST(XmlReader, SourceIsTheElementsMarkupInTheDocumentText) {
  const std::string_view input =
      "<?xml version=\"1.0\"?>\n<r>\r\n <d x=\"&amp;\"><e>t</e><f/></d>\n</r>";
  const Document doc = parse(input);
  const Element& d = *doc.root()->children[0];
  // The source is the markup as written, from the opening "<" to the final ">". The reference
  // &amp; is not resolved and CR LF is not turned into LF, unlike in the element's text and
  // attribute values.
  EXPECT_EQ(doc.root()->source, "<r>\r\n <d x=\"&amp;\"><e>t</e><f/></d>\n</r>");
  EXPECT_EQ(d.source, "<d x=\"&amp;\"><e>t</e><f/></d>");
  EXPECT_EQ(d.children[1]->source, "<f/>");
  const std::string& text = doc.utf8();
  // The view must lie inside the document's own text. Together the two checks hold both its start
  // and its end within that buffer.
  EXPECT_GE(d.source.data(), text.data());
  EXPECT_LE(d.source.data() + d.source.size(), text.data() + text.size());
}

// The 11 characters can live inside the string object itself, in which case moving the string
// changes their address. A view that kept its old pointer would then refer to the moved-from
// document, so moving has to carry the views along.
TEST(XmlReader, SourceStaysValidWhenTheDocumentMoves) {
  Document doc = parse("<a><b/></a>");  // short enough for a string's inline buffer
  Document moved = std::move(doc);
  // Starts empty so that move assignment is exercised as well as move construction.
  Document assigned;
  assigned = std::move(moved);
  const Element& b = *assigned.root()->children[0];
  EXPECT_EQ(b.source, "<b/>");
  // Equal characters are not proof enough, since stale memory may still hold them; the address
  // must fall within the text of the final document.
  EXPECT_GE(b.source.data(), assigned.utf8().data());
  EXPECT_LT(b.source.data(), assigned.utf8().data() + assigned.utf8().size());
}

// Binary mode keeps line ends and byte positions as they are on disk. A file that cannot be opened
// gives an empty string and no error, so callers must check for that, as both uses here do.
std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

TEST(XmlReader, ReadsTheAgencysServiceDescriptions) {
  const struct {
    const char* file;
    std::string_view root, targetNamespace;
  } cases[] = {
      {"wslsp-LspService-homologacion.wsdl", "definitions", "http://serviciosjava.afip.gob.ar/wslsp/"},
      {"wslsp-LspService.xsd", "schema", "http://serviciosjava.afip.gob.ar/wslsp/"},
      {"wsaa-LoginCms-homologacion.wsdl", "definitions", "https://wsaahomo.afip.gov.ar/ws/services/LoginCms"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // The directory comes from a macro that the build must define, so the test does not depend on
    // the working directory.
    const std::string bytes = readFile(std::string(CORVEL_REFERENCE_DIR) + "/" + c.file);
    ASSERT_FALSE(bytes.empty());
    const Document doc = parse(bytes);
    EXPECT_EQ(doc.root()->localName, c.root);
    // Unlike xmlns declarations, targetNamespace is an ordinary attribute without a namespace,
    // hence the empty first argument.
    const std::string* tns = doc.root()->attribute("", "targetNamespace");
    ASSERT_NE(tns, nullptr);
    EXPECT_EQ(*tns, c.targetNamespace);
  }
}

// One refused input with its full diagnosis. Cases that leave out the last field expect the flag
// to be false, so a new case for cut input has to set it.
struct Refused {
  const char* what;
  std::string_view input;
  std::string_view message;  // the message without its "XML error: " head and position tail
  // Both count from 1, and columns count characters, not bytes: after "<a>" and two accented
  // letters of two bytes each, the next character is at column 6. LF, CR LF and a lone CR each end
  // one line.
  size_t line, column;
  bool endedEarly = false;  // the input ran out where more of it could have gone on well-formed
};

// Errors point at the start of the faulty construct, as with an unterminated comment, or just past
// the text when an element stays open: "<a><b></b>" has 10 characters and reports column 11. A
// DOCTYPE is refused where it begins, so the nested entities of the "billion laughs" case are not
// expanded. The message alone does not reveal a cut: "<!-" and "<!D" give the same text, but the
// first could still become a comment and the second nothing allowed there.
const Refused kRefused[] = {
    {"DOCTYPE", "<?xml version=\"1.0\"?>\n<!DOCTYPE a SYSTEM \"file:///etc/passwd\"><a/>",
     "DOCTYPE declarations are not allowed", 2, 1},
    {"billion laughs",
     "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">"
     "<!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">]><lolz>&lol2;</lolz>",
     "DOCTYPE declarations are not allowed", 1, 22},
    {"entity declaration", "<a>\n<!ENTITY x \"y\"></a>", "entity declarations are not allowed", 2,
     1},
    {"other markup declaration", "<a><!ELEMENT a ANY></a>", "markup declarations are not allowed",
     1, 4},
    {"unknown <! markup", "<a><!foo></a>", "malformed markup after \"<!\"", 1, 4},
    {"undefined entity", "<a>&nbsp;</a>", "undefined entity \"&nbsp;\"", 1, 4},
    {"bare ampersand", "<a>fish & chips</a>", "\"&\" must start an entity or character reference",
     1, 9},
    {"unterminated reference", "<a>&amp</a>", "\"&\" must start an entity or character reference",
     1, 4},
    {"empty character reference", "<a>&#x;</a>", "malformed character reference", 1, 4},
    {"upper-case X in a hex reference", "<a>&#X41;</a>", "malformed character reference", 1, 4},
    {"reference to NUL", "<a>&#0;</a>", "character reference to U+0000, which XML does not allow",
     1, 4},
    {"reference to U+FFFE", "<a x=\"&#xFFFE;\"/>",
     "character reference to U+FFFE, which XML does not allow", 1, 7},
    {"reference to a surrogate", "<a>&#55296;</a>",
     "character reference to U+D800, which XML does not allow", 1, 4},
    {"reference out of range", "<a>&#x110000;</a>", "character reference out of range", 1, 4},
    {"huge reference", "<a>&#99999999999999999999;</a>", "character reference out of range", 1, 4},
    {"raw control character", "<a>\x01</a>", "character U+0001 is not allowed in XML", 1, 4},
    {"raw U+FFFF", "<a>x\xEF\xBF\xBF</a>", "character U+FFFF is not allowed in XML", 1, 5},
    {"column counts characters", "<a>\xC3\xB1\xC3\xA9&x;</a>", "undefined entity \"&x;\"", 1, 6},
    {"lines counted across LF, CR LF and CR", "<a>\n<b>\r\n\r</c>",
     "end tag </c> does not match start tag <b>", 4, 1},
    {"mismatched tags", "<a><b></a></b>", "end tag </a> does not match start tag <b>", 1, 7},
    {"end tag without start tag", "<a/></a>", "end tag </a> has no matching start tag", 1, 5},
    {"unclosed element", "<a><b></b>", "the document ends inside element <a>", 1, 11, true},
    {"two roots", "<a/>\n<b/>", "only one root element is allowed", 2, 1},
    {"text before the root", "x<a/>", "text is not allowed outside the root element", 1, 1},
    {"text after the root", "<a/>\n  x", "text is not allowed outside the root element", 2, 3},
    {"reference outside the root", "<a/>&amp;", "text is not allowed outside the root element", 1,
     5},
    {"CDATA outside the root", "<![CDATA[x]]><a/>",
     "a CDATA section is not allowed outside the root element", 1, 1},
    {"]]> in text", "<a>x]]>y</a>", "\"]]>\" is not allowed in character data", 1, 5},
    {"-- in a comment", "<a><!-- a -- b --></a>", "\"--\" is not allowed inside a comment", 1, 11},
    {"comment ending in -", "<a><!-- a ---></a>", "\"--\" is not allowed inside a comment", 1, 11},
    {"unterminated comment", "<a><!-- x", "unterminated comment", 1, 4, true},
    {"unterminated CDATA", "<a><![CDATA[x", "unterminated CDATA section", 1, 4, true},
    {"unterminated processing instruction", "<a><?p x", "unterminated processing instruction", 1, 4,
     true},
    {"processing instruction without target", "<a><? x?></a>",
     "expected a processing instruction target", 1, 6},
    {"reserved target", "<a><?XmL x?></a>", "the processing instruction target \"XmL\" is reserved",
     1, 4},
    {"colon in a target", "<a><?p:q x?></a>",
     "a processing instruction target must not contain \":\"", 1, 4},
    {"declaration not at the start", " <?xml version=\"1.0\"?><a/>",
     "the XML declaration is only allowed at the start of the document", 1, 2},
    {"declaration without version", "<?xml encoding=\"UTF-8\"?><a/>",
     "the XML declaration must start with the version", 1, 7},
    {"unknown version", "<?xml version=\"2.0\"?><a/>", "unsupported XML version \"2.0\"", 1, 16},
    {"version holding control characters", "<?xml version=\"1.\x01\"?><a/>",
     "unsupported XML version", 1, 16},
    {"pseudo-attributes out of order",
     "<?xml version=\"1.0\" standalone=\"no\" encoding=\"UTF-8\"?><a/>",
     "unexpected \"encoding\" in the XML declaration", 1, 37},
    {"bad standalone", "<?xml version=\"1.0\" standalone=\"maybe\"?><a/>",
     "standalone must be \"yes\" or \"no\"", 1, 33},
    {"unterminated declaration", "<?xml version=\"1.0\"", "unterminated XML declaration", 1, 20,
     true},
    {"unsupported encoding", "<?xml version=\"1.0\" encoding=\"EBCDIC-US\"?><a/>",
     "unsupported encoding \"EBCDIC-US\"", 1, 31},
    {"element name starting with a digit", "<1a/>", "expected an element name after \"<\"", 1, 2},
    {"space after <", "< a/>", "expected an element name after \"<\"", 1, 2},
    {"empty local part", "<a:/>", "malformed qualified name \"a:\"", 1, 2},
    {"empty prefix", "<:a/>", "malformed qualified name \":a\"", 1, 2},
    {"two colons", "<a:b:c xmlns:a=\"u\"/>", "malformed qualified name \"a:b:c\"", 1, 2},
    {"local part starting with a digit", "<a x:1=\"v\" xmlns:x=\"u\"/>",
     "malformed qualified name \"x:1\"", 1, 4},
    {"unbound element prefix", "<a>\n <p:b/></a>", "unbound namespace prefix \"p\"", 2, 3},
    {"unbound attribute prefix", "<a p:x=\"1\"/>", "unbound namespace prefix \"p\"", 1, 4},
    {"prefix out of scope", "<a><b xmlns:p=\"u\"/><p:c/></a>", "unbound namespace prefix \"p\"", 1,
     21},
    {"undeclared prefix", "<p:a xmlns:p=\"\"/>", "the prefix \"p\" must not be undeclared", 1, 6},
    {"declaring xmlns", "<a xmlns:xmlns=\"u\"/>", "the prefix \"xmlns\" must not be declared", 1,
     4},
    {"binding xml elsewhere", "<a xmlns:xml=\"u\"/>",
     "the prefix \"xml\" must not be bound to another namespace", 1, 4},
    {"binding the xml namespace to another prefix",
     "<a xmlns:x=\"http://www.w3.org/XML/1998/namespace\"/>",
     "only the prefix \"xml\" may be bound to http://www.w3.org/XML/1998/namespace", 1, 4},
    {"declaring the xmlns namespace", "<a xmlns=\"http://www.w3.org/2000/xmlns/\"/>",
     "the namespace http://www.w3.org/2000/xmlns/ must not be declared", 1, 4},
    {"element with the xmlns prefix", "<xmlns:a/>",
     "an element name must not have the prefix \"xmlns\"", 1, 2},
    {"duplicate attribute", "<a x=\"1\" y=\"2\" x=\"3\"/>", "duplicate attribute \"x\"", 1, 16},
    {"duplicate declaration", "<a xmlns:p=\"u\" xmlns:p=\"u\"/>", "duplicate attribute \"xmlns:p\"",
     1, 16},
    {"one attribute through two prefixes", "<a xmlns:p=\"u\" xmlns:q=\"u\" p:x=\"1\" q:x=\"2\"/>",
     "duplicate attribute: two names for \"x\" in namespace \"u\"", 1, 36},
    {"< in an attribute value", "<a x=\"a<b\"/>", "\"<\" is not allowed in an attribute value", 1,
     8},
    {"unquoted attribute value", "<a x=1/>", "expected a quoted value for attribute \"x\"", 1, 6},
    {"attribute without value", "<a x/>", "expected \"=\" after attribute \"x\"", 1, 5},
    {"attributes without space between", "<a x=\"1\"y=\"2\"/>",
     "expected white space, \">\" or \"/>\" in the start tag <a>", 1, 9},
    {"unterminated attribute value", "<a x=\"1/>", "unterminated attribute value", 1, 6, true},
    {"unterminated start tag", "<a x=\"1\"", "unterminated start tag <a>", 1, 1, true},
    {"slash not ending the tag", "<a / >", "expected an attribute name in the start tag <a>", 1, 4},
    {"unterminated end tag", "<a></a", "expected \">\" to close the end tag </a>", 1, 7, true},
    {"long names are cut in messages",
     "<aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa>",
     "the document ends inside element "
     "<aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...>",
     1, 75, true},
    // Cut where a construct had begun: more text could have completed it.
    {"cut after <", "<a><", "expected an element name after \"<\"", 1, 5, true},
    {"cut after < past the root", "<a/><", "expected an element name after \"<\"", 1, 6, true},
    {"cut in a start tag's name", "<a><b", "unterminated start tag <b>", 1, 4, true},
    {"cut inside />", "<a/", "unterminated start tag <a>", 1, 1, true},
    {"cut after an attribute name", "<a x", "expected \"=\" after attribute \"x\"", 1, 5, true},
    {"cut after =", "<a x=", "expected a quoted value for attribute \"x\"", 1, 6, true},
    {"cut in a reference in a value", "<a x='&",
     "\"&\" must start an entity or character reference", 1, 7, true},
    {"cut after </", "<a></", "expected an element name after \"</\"", 1, 6, true},
    {"cut in an end tag's name", "<ab></a", "expected \">\" to close the end tag </a>", 1, 8, true},
    {"cut in an entity reference", "<a>&am", "\"&\" must start an entity or character reference", 1,
     4, true},
    {"cut in a character reference", "<a>&#12", "malformed character reference", 1, 4, true},
    {"cut after &#x", "<a>&#x", "malformed character reference", 1, 4, true},
    {"cut in <!--", "<a><!-", "malformed markup after \"<!\"", 1, 4, true},
    {"cut in <![CDATA[", "<a><![CD", "malformed markup after \"<!\"", 1, 4, true},
    {"cut before a comment's >", "<a><!-- x --", "\"--\" is not allowed inside a comment", 1, 11,
     true},
    {"cut after <?", "<a><?", "expected a processing instruction target", 1, 6, true},
    {"cut in a target that might go on", "<a><?xml",
     "the XML declaration is only allowed at the start of the document", 1, 4, true},
    {"cut inside ?>", "<a><?p?", "expected white space after the processing instruction target", 1,
     7, true},
    {"cut inside the declaration's ?>", "<?xml version='1.0'?",
     "expected white space in the XML declaration", 1, 20, true},
    {"cut after a pseudo-attribute name", "<?xml version", "expected '=' in the XML declaration", 1,
     14, true},
    // Faults of what is there, even where the text ends right after them.
    {"mismatched last tag", "<a></b>", "end tag </b> does not match start tag <a>", 1, 4},
    {"bad reference at the end", "<a>&#0;",
     "character reference to U+0000, which XML does not allow", 1, 4},
    {"undefined entity at the end", "<a>&nbsp;", "undefined entity \"&nbsp;\"", 1, 4},
    {"unbound prefix at the end", "<p:a>", "unbound namespace prefix \"p\"", 1, 2},
    {"duplicate attribute at the end", "<a x='1' x='2'>", "duplicate attribute \"x\"", 1, 10},
    {"colon in a target at the end",
     "<a><?p:", "a processing instruction target must not contain \":\"", 1, 4},
    {"<! that no text could mend", "<a><!D", "malformed markup after \"<!\"", 1, 4},
    {"CDATA at the end outside the root", "<![CDA", "malformed markup after \"<!\"", 1, 1},
    {"]]> at the end", "<a>]]>", "\"]]>\" is not allowed in character data", 1, 4},
};

TEST(XmlReader, RefusesMalformedAndForbiddenInput) {
  for (const Refused& c : kRefused) {
    SCOPED_TRACE(c.what);
    try {
      parse(c.input);
      ADD_FAILURE() << "parsed";
    } catch (const ParseError& e) {
      const std::string expected = "XML error: " + std::string(c.message) + " (line " +
                                   std::to_string(c.line) + ", column " + std::to_string(c.column) +
                                   ")";
      EXPECT_EQ(e.what(), expected);
      // The numbers are checked apart from the text because callers can read them from the
      // exception without taking the message to pieces.
      EXPECT_EQ(e.line(), c.line);
      EXPECT_EQ(e.column(), c.column);
      // Stays false even where no root was opened, as with text before the root: the flag is for
      // documents that end without one, not for faults met on the way.
      EXPECT_FALSE(e.withoutRoot());
      EXPECT_EQ(e.endedEarly(), c.endedEarly);
    }
  }
}

TEST(XmlReader, TellsADocumentWithoutRootElement) {
  // Empty input, blanks, a lone declaration, and comments or processing instructions are each
  // acceptable before a root, so the missing root is the sole complaint.
  for (std::string_view input : {"", "  \n", "<?xml version=\"1.0\"?>", "<!-- c --><?p?>"}) {
    SCOPED_TRACE(input);
    try {
      parse(input);
      ADD_FAILURE() << "parsed";
    } catch (const ParseError& e) {
      EXPECT_TRUE(e.withoutRoot());
      // The flags exclude each other here: although a root could still follow, input like this is
      // reported as having none and not as cut short.
      EXPECT_FALSE(e.endedEarly());
      EXPECT_NE(std::string(e.what()).find("the document has no root element"), std::string::npos);
    }
  }
}

// A document cut anywhere inside its root, as a reply cut on the way arrives,
// fails as ended early, whatever construct the cut falls in; whole, it
// parses. A cut before the root leaves no root or is ended early too.
TEST(XmlReader, EveryCutInsideTheRootEndsEarly) {
  // The first document is a service reply from the test data. The second packs many constructs
  // into a short text: a mark, a declaration, comments, processing instructions, characters of two
  // to four bytes, references, CDATA and blanks in the end tag, so the cuts fall inside each of
  // them.
  const std::string documents[] = {
      readFile(std::string(CORVEL_TEST_DATA_DIR) + "/servers/wslsp/generarLiquidacion/default.xml"),
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<!-- c -->"
      "<?pi d?><p:a xmlns:p=\"urn:p\" x='1 &amp; &#x41;'><b y=\"\xC3\xB1\"/> t]\xE2\x82\xAC"
      "\xF0\x9F\x98\x80&lt;&#233;<![CDATA[ <c> ]]><?xml-stylesheet s?><!-- d --></p:a  >"
      "\n<!-- e -->",
  };
  for (const std::string& bytes : documents) {
    // An unreadable data file would arrive as an empty string; this names that cause before the
    // parse could complain about a missing root.
    ASSERT_FALSE(bytes.empty());
    const Document whole = parse(bytes);
    // The parser's text leaves the mark out while the cuts below count bytes of the input, so its
    // 3 bytes must be added back.
    const size_t bom = bytes.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    // The distance between the two pointers is the root's offset, which is meaningful because the
    // source view points into that same text. It carries over to the input bytes because both
    // documents are UTF-8.
    const size_t rootStart = bom + (whole.root()->source.data() - whole.utf8().data());
    const size_t rootEnd = rootStart + whole.root()->source.size();
    // Starts at 0 and so includes cuts inside the byte order mark. The full length is left out, as
    // the complete document was parsed above.
    for (size_t length = 0; length < bytes.size(); ++length) {
      try {
        parse(std::string_view(bytes).substr(0, length));
        // A shortened document may parse once the root's final ">" is included, that is from
        // rootEnd on, where the part lost is trailing white space or a whole comment.
        EXPECT_GE(length, rootEnd) << "a cut at " << length << " parsed";
      } catch (const ParseError& e) {
        // A missing root is accepted only while the cut leaves out the root's "<", which holds up
        // to and including rootStart. One byte later the "<" is there, and the failure has to
        // count as ended early, as must a cut inside the comment after the root.
        EXPECT_TRUE(e.endedEarly() || (e.withoutRoot() && length <= rootStart))
            << "cut at " << length << ": " << e.what();
      }
    }
  }
}

}  // namespace
}  // namespace corvel::xml
