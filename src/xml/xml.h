// Strict XML 1.0 reader and writer: no DTD, no external entities, bounded
// nesting depth and input size. Replies of the agency's services are parsed
// into a small read-only tree; requests are written with a streaming writer.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace corvel::xml {

// Nesting depth past which a document is refused.
inline constexpr size_t kMaxDepth = 256;
// Largest document accepted, in bytes (replies carry PDFs of several megabytes).
inline constexpr size_t kMaxDocumentBytes = 64u * 1024 * 1024;

// A document that is not well-formed, or that uses a refused feature. The
// message is the text the caller sees; it ends with the line and column.
class ParseError : public Error {
 public:
  // Beyond its fault, what the input was: faulty as it stands, without a root
  // element, or ended before the document was complete.
  enum class Kind { Malformed, WithoutRoot, EndedEarly };

  ParseError(const std::string& message, size_t line, size_t column, Kind kind = Kind::Malformed)
      : Error(message), line_(line), column_(column), kind_(kind) {}
  // Line of the fault, from 1.
  size_t line() const noexcept { return line_; }
  // Column of the fault in characters, from 1.
  size_t column() const noexcept { return column_; }
  // True when the input was otherwise well-formed but held no root element
  // (empty, or only a declaration, comments and processing instructions).
  bool withoutRoot() const noexcept { return kind_ == Kind::WithoutRoot; }
  // True when reading failed because the input ran out: it ends inside an
  // element, a tag, a reference, a comment, a character or the XML
  // declaration, where more of it could have gone on well-formed. A reply
  // cut short on the way fails so.
  bool endedEarly() const noexcept { return kind_ == Kind::EndedEarly; }

 private:
  size_t line_;
  size_t column_;
  Kind kind_;
};

// A value that XML cannot carry, found while writing.
class WriteError : public Error {
 public:
  using Error::Error;
};

// The names, namespaces and lists below are views into their Document (its
// text or its arena): valid as long as the Document lives.
struct Attribute {
  std::string_view prefix;     // "" when unprefixed
  std::string_view localName;
  std::string_view nsUri;      // resolved; "" for unprefixed attributes
  std::string value;           // references resolved, normalised as XML 1.0 requires
};

struct Element {
  std::string_view prefix;     // "" when unprefixed
  std::string_view localName;
  std::string_view nsUri;      // resolved namespace ("" when in no namespace)
  std::span<const Attribute> attributes;         // namespace declarations excluded
  std::span<const Element* const> children;      // child elements, in document order
  std::string text;       // all character data directly inside, CDATA included, in order
  const Element* parent = nullptr;
  // The element's markup as it stands in the (UTF-8) source, start tag to end tag.
  std::string_view source;

  // The value of the attribute with this namespace and local name, or nullptr.
  const std::string* attribute(std::string_view nsUri, std::string_view localName) const;
};

// A parsed document; owns every element. Movable, not copyable.
class Document {
 public:
  Document();
  ~Document();
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;

  // The root element, or nullptr for a document without one (never returned by parse()).
  const Element* root() const noexcept { return root_; }
  // The document text as UTF-8, which Element::source points into.
  const std::string& utf8() const noexcept { return utf8_; }

 private:
  friend Document parse(std::string_view bytes);
  struct Arena;
  std::unique_ptr<Arena> arena_;
  std::string utf8_;
  const Element* root_ = nullptr;
};

// Parses a whole document. Encoding: a BOM (UTF-8, UTF-16LE/BE) or the declared
// encoding (UTF-8, UTF-16, US-ASCII, ISO-8859-1, windows-1252), else UTF-8.
// Throws ParseError for malformed input, a DOCTYPE or entity declaration, depth
// over kMaxDepth, size over kMaxDocumentBytes, or a document without a root.
Document parse(std::string_view bytes);

// Streaming writer appending UTF-8 XML to a string; escapes text and attribute
// values. Start tags are closed lazily, so an element without content is
// written as <a/>.
class Writer {
 public:
  explicit Writer(std::string& out) : out_(out) {}

  // <?xml version="1.0" encoding="UTF-8"?>
  void declaration();
  // Opens an element with this qualified name (written as given).
  void start(std::string_view qname);
  // Adds an attribute to the element just opened; value is UTF-8, refused like
  // text() with the attribute's name in the error. WriteError once content followed.
  void attribute(std::string_view qname, std::string_view value);
  // Writes UTF-8 character data, escaped. `member` names the value in the error
  // raised for a character XML cannot carry.
  void text(std::string_view utf8, std::string_view member = {});
  // Writes UTF-16 character data, transcoded and escaped; a lone surrogate, a
  // C0 control other than TAB, LF, CR, or U+FFFE/U+FFFF raises WriteError naming `member`.
  void text(std::u16string_view utf16, std::string_view member);
  // Writes an element that holds just this UTF-8 text, as start(), text() and
  // end() would.
  void element(std::string_view qname, std::string_view utf8, std::string_view member = {});
  // Closes the innermost open element (as <a/> when it got no content);
  // WriteError when none is open.
  void end();
  // Number of elements still open.
  size_t depth() const noexcept { return open_.size(); }

 private:
  void closeStartTag();
  // Lengthens the output by n bytes and returns where they start.
  char* grow(size_t n);
  // The same for content: first closes the start tag still open, if any.
  char* growContent(size_t n);
  std::string& out_;
  // The names of the open elements, one after the other, and their lengths.
  std::string names_;
  std::vector<size_t> open_;
  bool startOpen_ = false;
};

// Escapes UTF-8 text for character data: &, <, > and CR always; in attribute
// values also ", TAB and LF, so that a reader's normalisation keeps them. The
// text is not checked for characters XML cannot carry (Writer does that).
void appendEscaped(std::string& out, std::string_view utf8, bool inAttribute);

}  // namespace corvel::xml
