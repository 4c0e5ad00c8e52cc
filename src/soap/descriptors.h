// Member descriptors: what the serialiser and the reader know of a contract
// class. Each class lists its members in wire order; each member knows its
// element name, kind, flags and how to reach its storage. The descriptors are
// built from pointers to members, so the storage types are checked by the
// compiler and one writer and one reader serve every class.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "soap/xsd_types.h"

namespace corvel::soap {

// Member flags as the service description's type information has them.
enum MemberFlags : uint8_t {
  kOptional = 1,     // has a presence flag
  kUnbounded = 2,    // a list, written inline
  kUnqualified = 8,  // its element is in no namespace
};

// How a member's value is held and written.
enum class Kind : uint8_t {
  Int16,     // int16_t
  Int32,     // int32_t
  Int64,     // int64_t
  Single,    // float
  Double,    // double
  Text,      // std::u16string
  Bytes,     // std::vector<uint8_t>, Base64 on the wire
  Date,      // std::unique_ptr<XSDate>
  DateTime,  // std::unique_ptr<XSDateTime>
  Decimal,   // std::unique_ptr<D>, D derived from XSDecimal
  Element,   // std::unique_ptr<C> of a contract class (a list: std::vector<std::unique_ptr<C>>)
};

struct ClassInfo;

struct MemberInfo {
  std::string_view name;      // element name, verbatim
  std::string_view typeName;  // the registered type it is declared with ("PuntoVenta", "Array_Of_GuiaSolicitud")
  Kind kind;
  uint8_t flags;
  const ClassInfo* elementClass;  // class of an element member or of a list's entries, else nullptr

  // Storage of a scalar, text or bytes member (typed by `kind`), or the
  // std::vector of a list.
  void* (*field)(void* object);
  // Presence flag of an optional member; nullptr for a required one.
  bool* (*specified)(void* object);
  // Object members (Date, DateTime, Decimal, Element, not lists): the object
  // held (as XSDate, XSDateTime, XSDecimal or the element class), or nullptr.
  const void* (*get)(const void* object);
  // Object members: replaces the member by a new empty object and returns it.
  void* (*emplace)(void* object);
  // Lists: length, entry (nullptr for a hole), and a new entry at the end
  // (a hole when `hole`), returned.
  size_t (*size)(const void* object);
  const void* (*at)(const void* object, size_t index);
  void* (*append)(void* object, bool hole);

  // Whether the member has a presence flag.
  constexpr bool optional() const noexcept { return flags & kOptional; }
  // Whether the member is a list written inline.
  constexpr bool list() const noexcept { return flags & kUnbounded; }
  // Whether the member counts as present (a required member always does).
  bool present(const void* object) const {
    return !specified || *specified(const_cast<void*>(object));
  }
};

struct ClassInfo {
  std::string_view name;  // class name, also its XML type name
  std::span<const MemberInfo> members;
};

namespace detail {

template <class T> struct Storage;  // kind of a C++ field type
template <> struct Storage<int16_t> { static constexpr Kind kind = Kind::Int16; };
template <> struct Storage<int32_t> { static constexpr Kind kind = Kind::Int32; };
template <> struct Storage<int64_t> { static constexpr Kind kind = Kind::Int64; };
template <> struct Storage<float> { static constexpr Kind kind = Kind::Single; };
template <> struct Storage<double> { static constexpr Kind kind = Kind::Double; };
template <> struct Storage<std::u16string> { static constexpr Kind kind = Kind::Text; };
template <> struct Storage<std::vector<uint8_t>> { static constexpr Kind kind = Kind::Bytes; };
template <class T> struct Storage<std::unique_ptr<T>> {
  static constexpr Kind kind = std::is_same_v<T, XSDate>           ? Kind::Date
                               : std::is_same_v<T, XSDateTime>     ? Kind::DateTime
                               : std::is_base_of_v<XSDecimal, T>   ? Kind::Decimal
                                                                   : Kind::Element;
  using Object = T;
  // What `get` hands out: the decimal base for decimals, else the object.
  using Exposed = std::conditional_t<kind == Kind::Decimal, XSDecimal, T>;
};
template <class T> struct Storage<std::vector<std::unique_ptr<T>>> {
  static constexpr Kind kind = Kind::Element;
  using Entry = T;
};

template <auto F> struct Field;
template <class C, class T, T C::*F> struct Field<F> {
  using Class = C;
  using Type = T;
  static void* field(void* o) { return &(static_cast<C*>(o)->*F); }
  static const void* get(const void* o) {
    using Exposed = typename Storage<T>::Exposed;
    return static_cast<const Exposed*>((static_cast<const C*>(o)->*F).get());
  }
  static void* emplace(void* o) {
    auto& slot = static_cast<C*>(o)->*F;
    slot = std::make_unique<typename Storage<T>::Object>();
    return static_cast<typename Storage<T>::Exposed*>(slot.get());
  }
  static size_t size(const void* o) { return (static_cast<const C*>(o)->*F).size(); }
  static const void* at(const void* o, size_t i) { return (static_cast<const C*>(o)->*F)[i].get(); }
  static void* append(void* o, bool hole) {
    auto& list = static_cast<C*>(o)->*F;
    list.push_back(hole ? nullptr : std::make_unique<typename Storage<T>::Entry>());
    return list.back().get();
  }
};

template <auto S> struct Flag;
template <class C, bool C::*S> struct Flag<S> {
  static bool* specified(void* o) { return &(static_cast<C*>(o)->*S); }
};

template <class T> struct IsList : std::false_type {};
template <class T> struct IsList<std::vector<std::unique_ptr<T>>> : std::true_type {};

}  // namespace detail

// The descriptor of member `F` (a pointer to member), optional when `S` (its
// presence flag) is given. `typeName` is the type it is declared with.
template <auto F, auto S = nullptr>
constexpr MemberInfo member(std::string_view name, std::string_view typeName) {
  using Acc = detail::Field<F>;
  using T = typename Acc::Type;
  constexpr bool isList = detail::IsList<T>::value;
  constexpr Kind kind = detail::Storage<T>::kind;
  constexpr bool isObject =
      !isList && (kind == Kind::Date || kind == Kind::DateTime || kind == Kind::Decimal || kind == Kind::Element);
  MemberInfo m{};
  m.name = name;
  m.typeName = typeName;
  m.kind = kind;
  m.flags = static_cast<uint8_t>(kUnqualified | (isList ? kUnbounded : 0));
  if constexpr (!std::is_null_pointer_v<decltype(S)>) {
    m.flags |= kOptional;
    m.specified = &detail::Flag<S>::specified;
  }
  if constexpr (isList) {
    m.elementClass = &detail::Storage<T>::Entry::soapClass;
    m.field = &Acc::field;
    m.size = &Acc::size;
    m.at = &Acc::at;
    m.append = &Acc::append;
  } else if constexpr (isObject) {
    if constexpr (kind == Kind::Element) m.elementClass = &detail::Storage<T>::Object::soapClass;
    m.get = &Acc::get;
    m.emplace = &Acc::emplace;
  } else {
    m.field = &Acc::field;
  }
  return m;
}

}  // namespace corvel::soap
