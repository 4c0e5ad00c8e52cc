#include "xml/reader.h"

#include <algorithm>
#include <array>
#include <tuple>
#include <unordered_map>

#include "xml/chars.h"
#include "xml/scan.h"

namespace corvel::xml::detail {
namespace {

using Table = std::array<bool, 256>;

constexpr Table table(std::string_view bytes) {
  Table t{};
  for (char c : bytes) t[static_cast<unsigned char>(c)] = true;
  return t;
}

// Bytes that end a run of an attribute value; the NUL past the end of the
// text is one of them.
constexpr Table kValueStops = table(std::string_view("<&\r\n\t\"'\0", 8));

constexpr Table kAsciiNameStart = table("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_:");
constexpr Table kAsciiName =
    table("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_:-.0123456789");

constexpr size_t kNpos = std::string_view::npos;

unsigned char byte(char c) { return static_cast<unsigned char>(c); }

// A tag as messages show it: <name> or </name>.
std::string tag(std::string_view name, bool end = false) {
  const std::string q = quoted(name);
  return (end ? "</" : "<") + q.substr(1, q.size() - 2) + ">";
}

// Appends text with its line ends normalised to LF.
void appendNormalised(std::string& out, std::string_view text) {
  size_t from = 0;
  for (size_t cr; (cr = text.find('\r', from)) != kNpos; from = cr + 1) {
    out.append(text.substr(from, cr - from));
    out.push_back('\n');
    if (cr + 1 < text.size() && text[cr + 1] == '\n') ++cr;
  }
  out.append(text.substr(from));
}

// The reader works on NUL-terminated text (a std::string's), so that most
// loops need no bound check: no character of checked text is NUL, and s_[n_]
// is one.
class Reader {
 public:
  Reader(const std::string& text, size_t start, Arena& arena)
      : t_(text), s_(text.c_str()), n_(text.size()), i_(start), arena_(arena) {
    declare("xml", kXmlNamespace);
  }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  // After an error, the open elements' text goes with the arena too.
  ~Reader() {
    try {
      for (const Frame& f : stack_) arena_.settle(f.element);
    } catch (...) {  // out of memory: the text leaks, the caller sees the parse error
    }
  }

  const Element* run() {
    while (i_ < n_) {
      if (s_[i_] == '<') {
        markup();
      } else if (stack_.empty()) {
        spaceOutsideRoot();
      } else {
        text(stack_.back().element->text);
      }
    }
    if (!stack_.empty()) {
      fail(n_, "the document ends inside element " + tag(stack_.back().qname), true);
    }
    if (!root_) {
      throw errorAt(t_, n_, "the document has no root element", ParseError::Kind::WithoutRoot);
    }
    return root_;
  }

 private:
  struct Frame {
    Element* element;
    std::string_view qname;
    size_t start;
    size_t bindingMark;
    size_t childMark;  // where its children begin in children_
  };
  struct Binding {
    std::string_view prefix;
    std::string_view uri;  // in the text, in the arena, or a constant
    size_t shadowed;       // the binding of the same prefix it hides, or kNpos
  };
  struct RawAttribute {
    std::string_view qname;
    size_t at = 0;
    std::string_view raw;    // the value as it stands, when it needs no change
    std::string normalised;  // else the value with references and blanks resolved
    bool changed = false;
    std::string_view value() const { return changed ? std::string_view(normalised) : raw; }
  };
  struct NameAt {
    std::string_view first, second;
    size_t at;
    bool operator<(const NameAt& o) const {
      return std::tie(first, second, at) < std::tie(o.first, o.second, o.at);
    }
  };

  // Refuses the text; `endedEarly` when the fault is that it ran out, where
  // more of it could have gone on well-formed.
  [[noreturn]] void fail(size_t at, std::string_view what, bool endedEarly = false) const {
    throw errorAt(t_, at, what,
                  endedEarly ? ParseError::Kind::EndedEarly : ParseError::Kind::Malformed);
  }

  bool startsWith(std::string_view s) const { return t_.substr(i_, s.size()) == s; }

  // Whether the text ends at i_.
  bool atEnd() const { return i_ >= n_; }
  // Whether the text ends at i_ or within `s` starting there.
  bool endsWithin(std::string_view s) const {
    const std::string_view rest = t_.substr(i_);
    return rest.size() < s.size() && s.starts_with(rest);
  }

  void skipSpace() {
    while (isSpace(s_[i_])) ++i_;
  }

  // Reads a Name at i_; empty when none starts there.
  std::string_view name() {
    const size_t start = i_;
    if (!kAsciiNameStart[byte(s_[i_])]) return byte(s_[i_]) < 0x80 ? std::string_view() : wideName(start);
    i_ = skipAsciiNameChars(t_, i_ + 1);
    if (byte(s_[i_]) >= 0x80) return wideName(start);
    return t_.substr(start, i_ - start);
  }

  // The rest of a name with characters beyond ASCII, from i_ on.
  std::string_view wideName(size_t start) {
    while (i_ < n_) {
      const auto b = byte(s_[i_]);
      const bool first = i_ == start;
      if (b < 0x80) {
        if (!(first ? kAsciiNameStart : kAsciiName)[b]) break;
        ++i_;
      } else {
        size_t j = i_;
        const char32_t c = decodeValidUtf8(t_, j);
        if (!(first ? isNameStartChar(c) : isNameChar(c))) break;
        i_ = j;
      }
    }
    return t_.substr(start, i_ - start);
  }

  // Splits a qualified name into prefix and local part, refusing names that
  // namespaces do not allow.
  std::pair<std::string_view, std::string_view> split(std::string_view qname, size_t at) const {
    const size_t colon = qname.find(':');
    if (colon == kNpos) return {{}, qname};
    const std::string_view local = qname.substr(colon + 1);
    size_t k = 0;
    if (colon == 0 || local.empty() || local.find(':') != kNpos ||
        !isNameStartChar(decodeValidUtf8(local, k))) {
      fail(at, "malformed qualified name " + quoted(qname));
    }
    return {qname.substr(0, colon), local};
  }

  // Namespaces in scope: a stack of bindings; the innermost binding of each
  // prefix is found through inScope_, that of the default namespace (which
  // nearly every element asks for) through defaultBinding_.
  void declare(std::string_view prefix, std::string_view uri) {
    const size_t index = bindings_.size();
    size_t shadowed = defaultBinding_;
    if (prefix.empty()) {
      defaultBinding_ = index;
    } else {
      auto [it, inserted] = inScope_.try_emplace(prefix, index);
      shadowed = inserted ? kNpos : it->second;
      it->second = index;
    }
    bindings_.push_back({prefix, uri, shadowed});
  }

  void undeclareTo(size_t mark) {
    while (bindings_.size() > mark) {
      const Binding& b = bindings_.back();
      if (b.prefix.empty()) {
        defaultBinding_ = b.shadowed;
      } else if (b.shadowed == kNpos) {
        inScope_.erase(b.prefix);
      } else {
        inScope_[b.prefix] = b.shadowed;
      }
      bindings_.pop_back();
    }
  }

  // The namespace bound to a prefix ("" for the default namespace when none is
  // declared), or nullptr for an unbound prefix.
  const std::string_view* lookup(std::string_view prefix) const {
    static constexpr std::string_view kNone;
    if (prefix.empty()) return defaultBinding_ == kNpos ? &kNone : &bindings_[defaultBinding_].uri;
    const auto it = inScope_.find(prefix);
    return it == inScope_.end() ? nullptr : &bindings_[it->second].uri;
  }

  void markup() {
    const size_t at = i_;
    switch (s_[i_ + 1]) {
      case '/': return endTag();
      case '?': return processingInstruction();
      case '!': break;
      // The text ends after "<": whatever was to follow, it was cut.
      case '\0':
        fail(n_, "expected an element name after \"<\"", true);
      default: return startTag();
    }
    if (startsWith("<!--")) return comment();
    if (startsWith("<![CDATA[")) {
      if (stack_.empty()) fail(at, "a CDATA section is not allowed outside the root element");
      return cdata(stack_.back().element->text);
    }
    if (startsWith("<!DOCTYPE")) fail(at, "DOCTYPE declarations are not allowed");
    if (startsWith("<!ENTITY")) fail(at, "entity declarations are not allowed");
    if (startsWith("<!ELEMENT") || startsWith("<!ATTLIST") || startsWith("<!NOTATION")) {
      fail(at, "markup declarations are not allowed");
    }
    const bool cut = endsWithin("<!--") || (!stack_.empty() && endsWithin("<![CDATA["));
    fail(at, "malformed markup after \"<!\"", cut);
  }

  void spaceOutsideRoot() {
    skipSpace();
    if (i_ < n_ && s_[i_] != '<') fail(i_, "text is not allowed outside the root element");
  }

  void text(std::string& out) {
    while (i_ < n_) {
      const size_t start = i_;
      i_ = findTextStop(t_, i_);
      out.append(t_.data() + start, i_ - start);
      if (i_ >= n_) return;
      switch (s_[i_]) {
        case '<':
          return;
        case '&':
          reference(out);
          break;
        case '\r':
          out.push_back('\n');
          ++i_;
          if (s_[i_] == '\n') ++i_;
          break;
        default:  // ']'
          if (startsWith("]]>")) fail(i_, "\"]]>\" is not allowed in character data");
          out.push_back(']');
          ++i_;
      }
    }
  }

  // Reads an entity or character reference at i_ and appends what it stands for.
  void reference(std::string& out) {
    const size_t at = i_++;
    if (s_[i_] == '#') {
      ++i_;
      const bool hex = s_[i_] == 'x';
      if (hex) ++i_;
      char32_t value = 0;
      size_t digits = 0;
      for (; i_ < n_; ++i_, ++digits) {
        const char c = s_[i_];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) break;
        if (value <= 0x10FFFF) value = value * (hex ? 16 : 10) + d;
      }
      if (digits == 0 || s_[i_] != ';') fail(at, "malformed character reference", atEnd());
      ++i_;
      if (!isXmlChar(value)) {
        fail(at, value > 0x10FFFF ? std::string("character reference out of range")
                                  : "character reference to " + codePointName(value) +
                                        ", which XML does not allow");
      }
      appendUtf8(out, value);
      return;
    }
    const std::string_view entity = name();
    if (entity.empty() || s_[i_] != ';') {
      fail(at, "\"&\" must start an entity or character reference", atEnd());
    }
    ++i_;
    static constexpr std::pair<std::string_view, char> kPredefined[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
    for (const auto& [known, c] : kPredefined) {
      if (entity == known) return out.push_back(c);
    }
    fail(at, "undefined entity " + quoted(t_.substr(at, i_ - at)));
  }

  void comment() {
    const size_t at = i_;
    const size_t dashes = t_.find("--", i_ + 4);
    if (dashes == kNpos) fail(at, "unterminated comment", true);
    if (s_[dashes + 2] != '>')
      fail(dashes, "\"--\" is not allowed inside a comment", dashes + 2 >= n_);
    i_ = dashes + 3;
  }

  void processingInstruction() {
    const size_t at = i_;
    i_ += 2;
    const std::string_view target = name();
    if (target.empty()) fail(i_, "expected a processing instruction target", atEnd());
    // A target cut after "xml" might have gone on as "xml-stylesheet".
    if (target == "xml")
      fail(at, "the XML declaration is only allowed at the start of the document", atEnd());
    if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
        (target[2] | 0x20) == 'l') {
      fail(at, "the processing instruction target " + quoted(target) + " is reserved", atEnd());
    }
    if (target.find(':') != kNpos)
      fail(at, "a processing instruction target must not contain \":\"");
    if (startsWith("?>")) {
      i_ += 2;
      return;
    }
    if (!isSpace(s_[i_])) {
      fail(i_, "expected white space after the processing instruction target", endsWithin("?>"));
    }
    const size_t close = t_.find("?>", i_);
    if (close == kNpos) fail(at, "unterminated processing instruction", true);
    i_ = close + 2;
  }

  void cdata(std::string& out) {
    const size_t at = i_;
    i_ += 9;
    const size_t close = t_.find("]]>", i_);
    if (close == kNpos) fail(at, "unterminated CDATA section", true);
    appendNormalised(out, t_.substr(i_, close - i_));
    i_ = close + 3;
  }

  // Reads a quoted attribute value at i_, normalised as for CDATA attributes.
  // A value that needs no change stays a view of the text.
  void attributeValue(RawAttribute& a) {
    const size_t at = i_;
    const char quote = s_[i_++];
    size_t start = i_;
    while (!kValueStops[byte(s_[i_])]) ++i_;
    if (s_[i_] == quote) {
      a.raw = t_.substr(start, i_++ - start);
      return;
    }
    std::string& out = a.normalised;
    out.clear();
    a.changed = true;
    for (;;) {
      out.append(t_.data() + start, i_ - start);
      if (i_ >= n_) fail(at, "unterminated attribute value", true);
      const char c = s_[i_];
      if (c == quote) {
        ++i_;
        return;
      }
      switch (c) {
        case '<':
          fail(i_, "\"<\" is not allowed in an attribute value");
        case '&':
          reference(out);
          break;
        case '\r':
          out.push_back(' ');
          ++i_;
          if (s_[i_] == '\n') ++i_;
          break;
        case '\n':
        case '\t':
          out.push_back(' ');
          ++i_;
          break;
        default:  // the other quote
          out.push_back(c);
          ++i_;
      }
      start = i_;
      while (!kValueStops[byte(s_[i_])]) ++i_;
    }
  }

  RawAttribute& nextRaw() {
    if (rawCount_ == raw_.size()) raw_.emplace_back();
    RawAttribute& a = raw_[rawCount_++];
    a.changed = false;
    return a;
  }

  // The position of the second of two equal names, or kNpos; sorting keeps
  // tags with very many attributes linearithmic.
  static size_t duplicate(std::vector<NameAt>& names) {
    if (names.size() < 2) return kNpos;
    std::sort(names.begin(), names.end());
    for (size_t k = 1; k < names.size(); ++k) {
      if (names[k].first == names[k - 1].first && names[k].second == names[k - 1].second) return k;
    }
    return kNpos;
  }

  void startTag() {
    const size_t at = i_++;
    if (stack_.empty() && root_) fail(at, "only one root element is allowed");
    if (stack_.size() >= kMaxDepth) {
      fail(at, "elements are nested deeper than " + std::to_string(kMaxDepth) + " levels");
    }
    const std::string_view qname = name();
    if (qname.empty()) fail(i_, "expected an element name after \"<\"", atEnd());
    rawCount_ = 0;
    bool empty = false;
    for (;;) {
      const size_t before = i_;
      skipSpace();
      if (s_[i_] == '>') {
        ++i_;
        break;
      }
      if (s_[i_] == '/' && s_[i_ + 1] == '>') {
        i_ += 2;
        empty = true;
        break;
      }
      if (endsWithin("/>")) fail(at, "unterminated start tag " + tag(qname), true);
      if (i_ == before)
        fail(i_, "expected white space, \">\" or \"/>\" in the start tag " + tag(qname));
      RawAttribute& a = nextRaw();
      a.at = i_;
      a.qname = name();
      if (a.qname.empty()) fail(i_, "expected an attribute name in the start tag " + tag(qname));
      skipSpace();
      if (s_[i_] != '=') fail(i_, "expected \"=\" after attribute " + quoted(a.qname), atEnd());
      ++i_;
      skipSpace();
      if (s_[i_] != '"' && s_[i_] != '\'') {
        fail(i_, "expected a quoted value for attribute " + quoted(a.qname), atEnd());
      }
      attributeValue(a);
    }
    open(at, qname, empty);
  }

  static bool isDeclaration(const RawAttribute& a) {
    return a.qname.starts_with("xmlns") && (a.qname.size() == 5 || a.qname[5] == ':');
  }

  void declareFrom(const RawAttribute& a) {
    const bool isDefault = a.qname == "xmlns";
    const std::string_view prefix = isDefault ? std::string_view() : split(a.qname, a.at).second;
    const std::string_view uri = a.value();
    if (prefix == "xmlns") fail(a.at, "the prefix \"xmlns\" must not be declared");
    if ((prefix == "xml") != (uri == kXmlNamespace)) {
      fail(a.at, prefix == "xml"
                     ? "the prefix \"xml\" must not be bound to another namespace"
                     : "only the prefix \"xml\" may be bound to " + std::string(kXmlNamespace));
    }
    if (uri == kXmlnsNamespace)
      fail(a.at, "the namespace " + std::string(kXmlnsNamespace) + " must not be declared");
    if (!isDefault && uri.empty())
      fail(a.at, "the prefix " + quoted(prefix) + " must not be undeclared");
    // A value as it stands in the text lives as long as the document; a
    // normalised one is copied into the arena.
    declare(prefix, a.changed ? arena_.string(uri) : uri);
  }

  // The element's attributes other than namespace declarations, checked.
  std::span<const Attribute> attributes() {
    size_t count = 0;
    for (size_t k = 0; k < rawCount_; ++k) count += !isDeclaration(raw_[k]);
    if (count == 0) return {};
    const std::span<Attribute> out = arena_.attributes(count);
    names_.clear();
    Attribute* attr = out.data();
    for (size_t k = 0; k < rawCount_; ++k) {
      const RawAttribute& raw = raw_[k];
      if (isDeclaration(raw)) continue;
      const auto [aPrefix, aLocal] = split(raw.qname, raw.at);
      if (!aPrefix.empty()) {
        const std::string_view* aUri = lookup(aPrefix);
        if (!aUri) fail(raw.at, "unbound namespace prefix " + quoted(aPrefix));
        attr->nsUri = *aUri;
        names_.push_back({attr->nsUri, aLocal, raw.at});
      }
      attr->prefix = aPrefix;
      attr->localName = aLocal;
      attr->value = raw.value();
      ++attr;
    }
    // Unprefixed names are told apart by the first check; prefixed ones may
    // still name one attribute twice through two prefixes of one namespace.
    if (const size_t k = duplicate(names_); k != kNpos) {
      fail(names_[k].at, "duplicate attribute: two names for " + quoted(names_[k].second) +
                             " in namespace " + quoted(names_[k].first));
    }
    return out;
  }

  void open(size_t at, std::string_view qname, bool empty) {
    const size_t mark = bindings_.size();
    if (rawCount_ > 1) {
      names_.clear();
      for (size_t k = 0; k < rawCount_; ++k) names_.push_back({raw_[k].qname, {}, raw_[k].at});
      if (const size_t k = duplicate(names_); k != kNpos) {
        fail(names_[k].at, "duplicate attribute " + quoted(names_[k].first));
      }
    }
    for (size_t k = 0; k < rawCount_; ++k) {
      if (isDeclaration(raw_[k])) declareFrom(raw_[k]);
    }
    const auto [prefix, local] = split(qname, at + 1);
    if (prefix == "xmlns") fail(at + 1, "an element name must not have the prefix \"xmlns\"");
    const std::string_view* uri = lookup(prefix);
    if (!uri) fail(at + 1, "unbound namespace prefix " + quoted(prefix));

    Element* e = arena_.element();
    e->prefix = prefix;
    e->localName = local;
    e->nsUri = *uri;
    if (rawCount_) e->attributes = attributes();

    if (stack_.empty()) {
      root_ = e;
    } else {
      e->parent = stack_.back().element;
      children_.push_back(e);
    }
    if (empty) {
      e->source = t_.substr(at, i_ - at);
      undeclareTo(mark);
    } else {
      stack_.push_back({e, qname, at, mark, children_.size()});
    }
  }

  // Whether the end tag at i_ names the open element, told without reading
  // the name first; false leaves the careful way to tell it.
  bool closesOpenElement() const {
    if (stack_.empty()) return false;
    const std::string_view open = stack_.back().qname;
    if (t_.compare(i_, open.size(), open) != 0) return false;
    const auto after = byte(s_[i_ + open.size()]);
    return after < 0x80 && !kAsciiName[after];
  }

  void endTag() {
    const size_t at = i_;
    i_ += 2;
    const bool closesOpen = closesOpenElement();
    const std::string_view qname = closesOpen ? stack_.back().qname : name();
    if (closesOpen) i_ += qname.size();
    if (qname.empty()) fail(i_, "expected an element name after \"</\"", atEnd());
    skipSpace();
    if (s_[i_] != '>') fail(i_, "expected \">\" to close the end tag " + tag(qname, true), atEnd());
    ++i_;
    if (stack_.empty()) fail(at, "end tag " + tag(qname, true) + " has no matching start tag");
    const Frame& f = stack_.back();
    if (!closesOpen && qname != f.qname) {
      fail(at, "end tag " + tag(qname, true) + " does not match start tag " + tag(f.qname));
    }
    Element* e = f.element;
    e->source = t_.substr(f.start, i_ - f.start);
    arena_.settle(e);
    if (children_.size() > f.childMark) {
      e->children = arena_.children(std::span(children_).subspan(f.childMark));
      children_.resize(f.childMark);
    }
    undeclareTo(f.bindingMark);
    stack_.pop_back();
  }

  std::string_view t_;
  const char* s_;  // t_'s bytes, s_[n_] being the terminating NUL
  size_t n_;
  size_t i_;
  Arena& arena_;
  const Element* root_ = nullptr;
  std::vector<Frame> stack_;
  std::vector<const Element*> children_;  // children of the open elements, innermost last
  std::vector<Binding> bindings_;
  std::unordered_map<std::string_view, size_t> inScope_;
  size_t defaultBinding_ = kNpos;
  std::vector<RawAttribute> raw_;
  size_t rawCount_ = 0;
  std::vector<NameAt> names_;
};

}  // namespace

const Element* readElements(const std::string& text, size_t start, Arena& arena) {
  return Reader(text, start, arena).run();
}

}  // namespace corvel::xml::detail
