#include "xml/reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <tuple>
#include <unordered_map>

#include "xml/chars.h"

namespace corvel::xml::detail {
namespace {

using Table = std::array<bool, 256>;

constexpr Table table(std::string_view bytes) {
  Table t{};
  for (char c : bytes) t[static_cast<unsigned char>(c)] = true;
  return t;
}

// Bytes that end a run of character data or of an attribute value.
constexpr Table kTextStops = table("<&\r]");
constexpr Table kValueStops = table("<&\r\n\t\"'");

constexpr Table kAsciiNameStart = table("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_:");
constexpr Table kAsciiName =
    table("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_:-.0123456789");

constexpr size_t kNpos = std::string_view::npos;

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

class Reader {
 public:
  Reader(std::string_view text, size_t start, ElementArena& arena)
      : t_(text), n_(text.size()), i_(start), arena_(arena) {
    declare("xml", std::string(kXmlNamespace));
  }

  const Element* run() {
    while (i_ < n_) {
      if (t_[i_] == '<') {
        markup();
      } else if (stack_.empty()) {
        spaceOutsideRoot();
      } else {
        text(stack_.back().element->text);
      }
    }
    if (!stack_.empty()) {
      fail(n_, "the document ends inside element " + tag(stack_.back().qname));
    }
    if (!root_) throw errorAt(t_, n_, "the document has no root element", true);
    return root_;
  }

 private:
  struct Frame {
    Element* element;
    std::string_view qname;
    size_t start;
    size_t bindingMark;
  };
  struct Binding {
    std::string_view prefix;
    std::string uri;
    size_t shadowed;  // the binding of the same prefix it hides, or kNpos
  };
  struct RawAttribute {
    std::string_view qname;
    size_t at = 0;
    std::string value;
  };
  struct NameAt {
    std::string_view first, second;
    size_t at;
    bool operator<(const NameAt& o) const {
      return std::tie(first, second, at) < std::tie(o.first, o.second, o.at);
    }
  };

  [[noreturn]] void fail(size_t at, std::string_view what) const { throw errorAt(t_, at, what); }

  bool startsWith(std::string_view s) const { return t_.substr(i_, s.size()) == s; }

  void skipSpace() {
    while (i_ < n_ && isSpace(t_[i_])) ++i_;
  }

  // Reads a Name at i_; empty when none starts there.
  std::string_view name() {
    const size_t start = i_;
    bool first = true;
    while (i_ < n_) {
      const auto b = static_cast<unsigned char>(t_[i_]);
      if (b < 0x80) {
        if (!(first ? kAsciiNameStart : kAsciiName)[b]) break;
        ++i_;
      } else {
        size_t j = i_;
        const char32_t c = decodeValidUtf8(t_, j);
        if (!(first ? isNameStartChar(c) : isNameChar(c))) break;
        i_ = j;
      }
      first = false;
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

  void declare(std::string_view prefix, std::string uri) {
    const size_t index = bindings_.size();
    auto [it, inserted] = inScope_.try_emplace(prefix, index);
    bindings_.push_back({prefix, std::move(uri), inserted ? kNpos : it->second});
    it->second = index;
  }

  void undeclareTo(size_t mark) {
    while (bindings_.size() > mark) {
      const Binding& b = bindings_.back();
      if (b.shadowed == kNpos) {
        inScope_.erase(b.prefix);
      } else {
        inScope_[b.prefix] = b.shadowed;
      }
      bindings_.pop_back();
    }
  }

  // The namespace bound to a prefix ("" for the default namespace when none is
  // declared), or nullptr for an unbound prefix.
  const std::string* lookup(std::string_view prefix) const {
    static const std::string kNone;
    const auto it = inScope_.find(prefix);
    if (it == inScope_.end()) return prefix.empty() ? &kNone : nullptr;
    return &bindings_[it->second].uri;
  }

  void markup() {
    const size_t at = i_;
    if (startsWith("</")) return endTag();
    if (startsWith("<?")) return processingInstruction();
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
    if (startsWith("<!")) fail(at, "malformed markup after \"<!\"");
    startTag();
  }

  void spaceOutsideRoot() {
    skipSpace();
    if (i_ < n_ && t_[i_] != '<') fail(i_, "text is not allowed outside the root element");
  }

  void text(std::string& out) {
    while (i_ < n_) {
      const size_t start = i_;
      while (i_ < n_ && !kTextStops[static_cast<unsigned char>(t_[i_])]) ++i_;
      out.append(t_.data() + start, i_ - start);
      if (i_ >= n_) return;
      switch (t_[i_]) {
        case '<':
          return;
        case '&':
          reference(out);
          break;
        case '\r':
          out.push_back('\n');
          ++i_;
          if (i_ < n_ && t_[i_] == '\n') ++i_;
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
    if (i_ < n_ && t_[i_] == '#') {
      ++i_;
      const bool hex = i_ < n_ && t_[i_] == 'x';
      if (hex) ++i_;
      char32_t value = 0;
      size_t digits = 0;
      for (; i_ < n_; ++i_, ++digits) {
        const char c = t_[i_];
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (hex && c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (hex && c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) break;
        if (value <= 0x10FFFF) value = value * (hex ? 16 : 10) + d;
      }
      if (digits == 0 || i_ >= n_ || t_[i_] != ';') fail(at, "malformed character reference");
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
    if (entity.empty() || i_ >= n_ || t_[i_] != ';') {
      fail(at, "\"&\" must start an entity or character reference");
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
    if (dashes == kNpos) fail(at, "unterminated comment");
    if (dashes + 2 >= n_ || t_[dashes + 2] != '>')
      fail(dashes, "\"--\" is not allowed inside a comment");
    i_ = dashes + 3;
  }

  void processingInstruction() {
    const size_t at = i_;
    i_ += 2;
    const std::string_view target = name();
    if (target.empty()) fail(i_, "expected a processing instruction target");
    if (target == "xml")
      fail(at, "the XML declaration is only allowed at the start of the document");
    if (target.size() == 3 && (target[0] | 0x20) == 'x' && (target[1] | 0x20) == 'm' &&
        (target[2] | 0x20) == 'l') {
      fail(at, "the processing instruction target " + quoted(target) + " is reserved");
    }
    if (target.find(':') != kNpos)
      fail(at, "a processing instruction target must not contain \":\"");
    if (startsWith("?>")) {
      i_ += 2;
      return;
    }
    if (i_ >= n_ || !isSpace(t_[i_]))
      fail(i_, "expected white space after the processing instruction target");
    const size_t close = t_.find("?>", i_);
    if (close == kNpos) fail(at, "unterminated processing instruction");
    i_ = close + 2;
  }

  void cdata(std::string& out) {
    const size_t at = i_;
    i_ += 9;
    const size_t close = t_.find("]]>", i_);
    if (close == kNpos) fail(at, "unterminated CDATA section");
    appendNormalised(out, t_.substr(i_, close - i_));
    i_ = close + 3;
  }

  // Reads a quoted attribute value at i_, normalised as for CDATA attributes.
  void attributeValue(std::string& out) {
    const size_t at = i_;
    const char quote = t_[i_++];
    for (;;) {
      const size_t start = i_;
      while (i_ < n_ && !kValueStops[static_cast<unsigned char>(t_[i_])]) ++i_;
      out.append(t_.data() + start, i_ - start);
      if (i_ >= n_) fail(at, "unterminated attribute value");
      const char c = t_[i_];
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
          if (i_ < n_ && t_[i_] == '\n') ++i_;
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
    }
  }

  RawAttribute& nextRaw() {
    if (rawCount_ == raw_.size()) raw_.emplace_back();
    RawAttribute& a = raw_[rawCount_++];
    a.value.clear();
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
    if (qname.empty()) fail(i_, "expected an element name after \"<\"");
    rawCount_ = 0;
    bool empty = false;
    for (;;) {
      const size_t before = i_;
      skipSpace();
      if (i_ >= n_) fail(at, "unterminated start tag " + tag(qname));
      if (t_[i_] == '>') {
        ++i_;
        break;
      }
      if (startsWith("/>")) {
        i_ += 2;
        empty = true;
        break;
      }
      if (i_ == before)
        fail(i_, "expected white space, \">\" or \"/>\" in the start tag " + tag(qname));
      RawAttribute& a = nextRaw();
      a.at = i_;
      a.qname = name();
      if (a.qname.empty()) fail(i_, "expected an attribute name in the start tag " + tag(qname));
      skipSpace();
      if (i_ >= n_ || t_[i_] != '=') fail(i_, "expected \"=\" after attribute " + quoted(a.qname));
      ++i_;
      skipSpace();
      if (i_ >= n_ || (t_[i_] != '"' && t_[i_] != '\'')) {
        fail(i_, "expected a quoted value for attribute " + quoted(a.qname));
      }
      attributeValue(a.value);
    }
    open(at, qname, empty);
  }

  void declareFrom(const RawAttribute& a) {
    const bool isDefault = a.qname == "xmlns";
    const std::string_view prefix = isDefault ? std::string_view() : split(a.qname, a.at).second;
    const std::string& uri = a.value;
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
    declare(prefix, uri);
  }

  void open(size_t at, std::string_view qname, bool empty) {
    Element* e = arena_.make();
    const size_t mark = bindings_.size();

    names_.clear();
    for (size_t k = 0; k < rawCount_; ++k) names_.push_back({raw_[k].qname, {}, raw_[k].at});
    if (const size_t k = duplicate(names_); k != kNpos) {
      fail(names_[k].at, "duplicate attribute " + quoted(names_[k].first));
    }

    for (size_t k = 0; k < rawCount_; ++k) {
      if (raw_[k].qname == "xmlns" || raw_[k].qname.starts_with("xmlns:")) declareFrom(raw_[k]);
    }
    const auto [prefix, local] = split(qname, at + 1);
    if (prefix == "xmlns") fail(at + 1, "an element name must not have the prefix \"xmlns\"");
    const std::string* uri = lookup(prefix);
    if (!uri) fail(at + 1, "unbound namespace prefix " + quoted(prefix));
    e->prefix = prefix;
    e->localName = local;
    e->nsUri = *uri;

    names_.clear();
    e->attributes.reserve(rawCount_);  // names_ keeps views of their namespaces
    for (size_t k = 0; k < rawCount_; ++k) {
      RawAttribute& raw = raw_[k];
      if (raw.qname == "xmlns" || raw.qname.starts_with("xmlns:")) continue;
      const auto [aPrefix, aLocal] = split(raw.qname, raw.at);
      Attribute& attr = e->attributes.emplace_back();
      if (!aPrefix.empty()) {
        const std::string* aUri = lookup(aPrefix);
        if (!aUri) fail(raw.at, "unbound namespace prefix " + quoted(aPrefix));
        attr.nsUri = *aUri;
        names_.push_back({attr.nsUri, aLocal, raw.at});
      }
      attr.prefix = aPrefix;
      attr.localName = aLocal;
      attr.value = std::move(raw.value);
    }
    // Unprefixed names are told apart by the first check; prefixed ones may
    // still name one attribute twice through two prefixes of one namespace.
    if (const size_t k = duplicate(names_); k != kNpos) {
      fail(names_[k].at, "duplicate attribute: two names for " + quoted(names_[k].second) +
                             " in namespace " + quoted(names_[k].first));
    }

    if (stack_.empty()) {
      root_ = e;
    } else {
      Element* parent = stack_.back().element;
      e->parent = parent;
      parent->children.push_back(e);
    }
    if (empty) {
      e->source = t_.substr(at, i_ - at);
      undeclareTo(mark);
    } else {
      stack_.push_back({e, qname, at, mark});
    }
  }

  void endTag() {
    const size_t at = i_;
    i_ += 2;
    const std::string_view qname = name();
    if (qname.empty()) fail(i_, "expected an element name after \"</\"");
    skipSpace();
    if (i_ >= n_ || t_[i_] != '>')
      fail(i_, "expected \">\" to close the end tag " + tag(qname, true));
    ++i_;
    if (stack_.empty()) fail(at, "end tag " + tag(qname, true) + " has no matching start tag");
    const Frame& f = stack_.back();
    if (qname != f.qname) {
      fail(at, "end tag " + tag(qname, true) + " does not match start tag " + tag(f.qname));
    }
    f.element->source = t_.substr(f.start, i_ - f.start);
    undeclareTo(f.bindingMark);
    stack_.pop_back();
  }

  std::string_view t_;
  size_t n_;
  size_t i_;
  ElementArena& arena_;
  const Element* root_ = nullptr;
  std::vector<Frame> stack_;
  std::vector<Binding> bindings_;
  std::unordered_map<std::string_view, size_t> inScope_;
  std::vector<RawAttribute> raw_;
  size_t rawCount_ = 0;
  std::vector<NameAt> names_;
};

}  // namespace

const Element* readElements(std::string_view text, size_t start, ElementArena& arena) {
  return Reader(text, start, arena).run();
}

}  // namespace corvel::xml::detail
