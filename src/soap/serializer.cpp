/*
 * Writes contract objects as XML elements and fills them from a reply, both by walking the class's
 * member table instead of code per class. writeMembers goes through the table in order and hands
 * single members to writeMember, which comes back to writeMembers for a nested object. readMembers
 * goes through the child elements instead, finds the member for each and hands single values to
 * readValue, which recurses the same way. Objects travel as untyped pointers, so each must really
 * be of the class whose table accompanies it.
 */
#include "soap/serializer.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <limits>
#include <span>
#include <string>
#include <type_traits>

#include "base/utf.h"
#include "soap/errors.h"
#include "soap/value_text.h"
#include "soap/xsd_types.h"

namespace corvel::soap {

namespace {

// Leaves the element open: the caller adds further attributes, then content, then calls end().
void startMember(xml::Writer& w, const MemberInfo& m, const WriteOptions& o) {
  w.start(m.name);
  if (o.resetDefaultNamespace) w.attribute("xmlns", "");
}

// Stands for a null object member or a hole in a list. The xsi prefix is not declared here, so an
// enclosing element has to bind it.
void writeNil(xml::Writer& w, const MemberInfo& m, const WriteOptions& o) {
  startMember(w, m, o);
  w.attribute("xsi:nil", "true");
  w.end();
}

void writeScalar(xml::Writer& w, const MemberInfo& m, const WriteOptions& o, std::string_view text) {
  if (!o.resetDefaultNamespace) return w.element(m.name, text);
  startMember(w, m, o);
  w.text(text);
  w.end();
}

void writeMember(xml::Writer& w, const MemberInfo& m, const void* object, const WriteOptions& o,
                 std::string& scratch) {
  // Elements nested in this one inherit its xmlns="", so the reset is not repeated below it.
  const WriteOptions inner{o.dontSendEmptyNodes, false};
  void* field = m.field ? m.field(const_cast<void*>(object)) : nullptr;
  auto integer = [&](int64_t v) {
    // The longest value, -9223372036854775808, takes 20 characters, so to_chars cannot run out of
    // room.
    char digits[24];
    writeScalar(w, m, o, std::string_view(digits, std::to_chars(digits, std::end(digits), v).ptr));
  };
  auto floating = [&](double v) {
    // The buffer is shared by all members of one object to reuse its memory, and appendFloat adds
    // to it, so the previous member's text must go first.
    scratch.clear();
    appendFloat(scratch, v);
    writeScalar(w, m, o, scratch);
  };
  switch (m.kind) {
    case Kind::Int16: return integer(*static_cast<const int16_t*>(field));
    case Kind::Int32: return integer(*static_cast<const int32_t*>(field));
    case Kind::Int64: return integer(*static_cast<const int64_t*>(field));
    case Kind::Single: return floating(*static_cast<const float*>(field));
    case Kind::Double: return floating(*static_cast<const double*>(field));
    case Kind::Text: {
      const auto& text = *static_cast<const std::u16string*>(field);
      // Applies even when the member's presence flag is set; without the option an empty text
      // becomes an empty element, not a nil one.
      if (text.empty() && o.dontSendEmptyNodes) return;
      startMember(w, m, o);
      if (!text.empty()) w.text(std::u16string_view(text), m.name);
      return w.end();
    }
    case Kind::Bytes: {
      const auto& bytes = *static_cast<const std::vector<uint8_t>*>(field);
      if (bytes.empty() && o.dontSendEmptyNodes) return;
      scratch.clear();
      appendBase64(scratch, bytes);
      return writeScalar(w, m, o, scratch);
    }
    default: break;
  }
  // Only object kinds get this far. The scalar, text and bytes kinds have returned above, and
  // their descriptors leave `get` null.
  const void* held = m.get(object);
  if (!held) {
    if (!o.dontSendEmptyNodes) writeNil(w, m, o);
    return;
  }
  switch (m.kind) {
    case Kind::Date: return writeScalar(w, m, o, static_cast<const XSDate*>(held)->text());
    case Kind::DateTime: return writeScalar(w, m, o, static_cast<const XSDateTime*>(held)->text());
    // The cast is valid for every decimal class because `get` converts to the XSDecimal base
    // before the type is erased.
    case Kind::Decimal: return writeScalar(w, m, o, static_cast<const XSDecimal*>(held)->decimalString());
    default:
      startMember(w, m, o);
      writeMembers(w, *m.elementClass, held, inner);
      return w.end();
  }
}

bool isNil(const xml::Element& e) {
  static constexpr std::string_view kXsi = "http://www.w3.org/2001/XMLSchema-instance";
  if (e.attributes.empty()) return false;
  const std::string* nil = e.attribute(kXsi, "nil");
  if (!nil || nil->size() != 4) return false;
  // Setting bit 0x20 lowercases an ASCII letter ('T' 0x54 becomes 't' 0x74), so "TRUE" and "True"
  // match as well.
  for (size_t i = 0; i < 4; ++i)
    if ((static_cast<unsigned char>((*nil)[i]) | 0x20) != "true"[i]) return false;
  return true;
}

[[noreturn]] void invalid(std::string_view text, std::string_view what) {
  throw ConversionError(format("'%s' is not a valid %s", {text, what}));
}

// The limits of T go to the parser, so the cast back cannot lose digits: 40000 for an int16_t
// member exceeds 32767 and raises the range error, which names the member.
template <class T>
T readInteger(const xml::Element& e, const MemberInfo& m) {
  int64_t v = 0;
  switch (parseInteger(e.text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), v)) {
    case ParseStatus::Ok: return static_cast<T>(v);
    case ParseStatus::OutOfRange:
      throw ConversionError(format("'%s' is out of range for %s", {e.text, m.name}));
    default: invalid(e.text, "integer value");
  }
}

template <class T>
T readFloating(const xml::Element& e) {
  T v{};
  ParseStatus status;
  if constexpr (std::is_same_v<T, float>) status = parseSingle(e.text, v);
  else status = parseDouble(e.text, v);
  if (status != ParseStatus::Ok) invalid(e.text, "floating point value");
  return v;
}

// Reply texts are mostly ASCII, widened as they stand; the rest is decoded.
void assignText(std::u16string& out, std::string_view utf8) {
  // A byte below 0x80 equals its UTF-16 unit, so it can be copied as is; a single higher byte
  // sends the whole text through fromUtf8.
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    out.assign(utf8.begin(), utf8.end());
  } else {
    out = fromUtf8(utf8);
  }
}

// Handles single members only; readMembers appends list entries itself. Bad text raises
// ConversionError, and members read earlier keep their new values.
void readValue(const xml::Element& e, const MemberInfo& m, void* object) {
  void* field = m.field ? m.field(object) : nullptr;
  switch (m.kind) {
    case Kind::Int16: *static_cast<int16_t*>(field) = readInteger<int16_t>(e, m); return;
    case Kind::Int32: *static_cast<int32_t*>(field) = readInteger<int32_t>(e, m); return;
    case Kind::Int64: *static_cast<int64_t*>(field) = readInteger<int64_t>(e, m); return;
    case Kind::Single: *static_cast<float*>(field) = readFloating<float>(e); return;
    case Kind::Double: *static_cast<double*>(field) = readFloating<double>(e); return;
    case Kind::Text: return assignText(*static_cast<std::u16string*>(field), e.text);
    case Kind::Bytes:
      if (!decodeBase64(e.text, *static_cast<std::vector<uint8_t>*>(field)))
        throw ConversionError(format("%s is not valid Base64 data", {m.name}));
      return;
    case Kind::Date: {
      // Parsed before emplace, so an invalid date leaves the object held so far in place.
      auto date = XSDate::parse(e.text);
      if (!date) invalid(e.text, "date");
      *static_cast<XSDate*>(m.emplace(object)) = std::move(*date);
      return;
    }
    case Kind::DateTime: {
      auto time = XSDateTime::parse(e.text);
      if (!time) invalid(e.text, "date and time");
      *static_cast<XSDateTime*>(m.emplace(object)) = std::move(*time);
      return;
    }
    // emplace creates the member's own decimal class but returns it as XSDecimal, the type cast to
    // here.
    case Kind::Decimal: static_cast<XSDecimal*>(m.emplace(object))->setDecimalString(e.text); return;
    case Kind::Element: readMembers(e, *m.elementClass, m.emplace(object)); return;
  }
}

}  // namespace

// An optional member whose flag is unset is skipped whatever it holds, and an empty list writes
// nothing.
void writeMembers(xml::Writer& writer, const ClassInfo& cls, const void* object, const WriteOptions& options) {
  std::string scratch;
  const WriteOptions inner{options.dontSendEmptyNodes, false};
  for (const MemberInfo& m : cls.members) {
    if (!m.present(object)) continue;
    if (!m.list()) {
      writeMember(writer, m, object, options, scratch);
      continue;
    }
    // Inline: one element per entry, a hole as xsi:nil.
    for (size_t i = 0, n = m.size(object); i < n; ++i) {
      const void* entry = m.at(object, i);
      if (!entry) {
        // Written even with dontSendEmptyNodes, unlike a null object member, so that later entries
        // keep their positions.
        writeNil(writer, m, options);
        continue;
      }
      startMember(writer, m, options);
      writeMembers(writer, *m.elementClass, entry, inner);
      writer.end();
    }
  }
}

// Children are matched by local name alone, and unknown ones are skipped. A member with no child
// keeps the value it had.
void readMembers(const xml::Element& element, const ClassInfo& cls, void* object) {
  const std::span<const MemberInfo> members = cls.members;
  uint64_t taken = 0;  // members already read (no class has more than 64)
  size_t next = 0;     // children mostly come in member order: look there first
  for (const xml::Element* child : element.children) {
    // Searches circularly from the expected place: with five members and next = 3 it tries 3, 4,
    // 0, 1, 2. If `tried` reaches the member count nothing matched, which also covers a class
    // without members before the modulo below.
    size_t k = next, tried = 0;
    for (; tried < members.size(); ++tried, k = k + 1 == members.size() ? 0 : k + 1)
      if (members[k].name == child->localName) break;
    if (tried == members.size()) continue;
    const MemberInfo& m = members[k];
    // The next child is most likely this list's next entry, or else the next member.
    next = m.list() ? k : (k + 1) % members.size();
    if (m.list()) {
      // A nil entry is appended as a null pointer, keeping its position, and has nothing to read.
      void* entry = m.append(object, isNil(*child));
      if (entry) readMembers(*child, *m.elementClass, entry);
    } else {
      if (taken & (uint64_t{1} << k)) continue;  // a repeated member: the first one counts
      // Marked before the nil test, so a nil first occurrence also counts and a later one with a
      // value is ignored.
      taken |= uint64_t{1} << k;
      // Skips the flag below too: a nil single member keeps its old value and flag, whereas a nil
      // list entry still marks its list present.
      if (isNil(*child)) continue;
      readValue(*child, m, object);
    }
    // Set only after the value was read, so a conversion error leaves the flag as it was.
    if (m.specified) *m.specified(object) = true;
  }
}

}  // namespace corvel::soap
