// The base of the wrapper classes: a COM object over one contract object of a
// message tree, and the patterns its members follow. A wrapper holds its
// object through a shared_ptr that shares ownership of the whole message (an
// aliasing pointer for an inner object), so it never outlives its data; a
// null pointer is a wrapper over nothing, whose every member fails.
//
// A member is one statement naming its pattern and its contract member:
//   Get_puntoVenta(long* Value)  { return get(Value, &Wrapped::puntoVenta); }
//   Set_iibb(BSTR Value)         { return put(&Wrapped::SetSpecified_iibb, Value); }
// The conversion follows from the COM type and the field type (16-bit fields
// keep the low bits, integer fields filled from R8 truncate, decimals and
// dates convert their value objects); a setter in place of a field marks an
// optional member present.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "automation/conversions.h"
#include "automation/integers.h"
#include "automation/lists.h"
#include "com/com_object.h"
#include "com/messages.h"
#include "soap/descriptors.h"

namespace corvel::com {

// ---- Out values: each fills an out parameter that the member cleared first.

// A new BSTR holding `text`; throws std::bad_alloc when it cannot be made.
void setOut(BSTR* out, std::u16string_view text);
// -1 for true, 0 for false.
void setOut(VARIANT_BOOL* out, bool value);
// The value as is.
void setOut(long* out, int32_t value);
// The value as is.
void setOut(double* out, double value);
// One new reference to the object (none when it is null).
template <class I>
void setOut(I** out, const ComPtr<I>& object) {
  object.copyTo(out);
}

// The text of a BSTR argument (a null BSTR is the empty text).
std::u16string fromBstr(BSTR text);

// ---- Conversions of the member patterns, chosen by COM type and field type.
namespace values {

// Reads, for gets.
inline void read(long* out, int32_t field) {
  setOut(out, field);
}
inline void read(long* out, int16_t field) {
  setOut(out, field);
}
inline void read(double* out, int32_t field) {
  setOut(out, field);
}
inline void read(double* out, int64_t field) {
  setOut(out, static_cast<double>(field));
}
inline void read(double* out, double field) {
  setOut(out, field);
}
inline void read(double* out, float field) {  // a reply's rate, widened exactly
  setOut(out, field);
}
inline void read(BSTR* out, const std::u16string& field) {
  setOut(out, field);
}
void read(BSTR* out, const std::unique_ptr<soap::XSDate>& field);
void read(double* out, const soap::XSDecimal* field);
template <class D, class = std::enable_if_t<std::is_base_of_v<soap::XSDecimal, D>>>
void read(double* out, const std::unique_ptr<D>& field) {
  read(out, static_cast<const soap::XSDecimal*>(field.get()));
}

// Conversions of a put's value into the field's type; they fail before
// anything is stored.
inline int32_t convert(long value, int32_t*) {
  return value;
}
inline int16_t convert(long value, int16_t*) {
  return automation::low16(value);
}
inline int32_t convert(double value, int32_t*) {
  return automation::truncateToInt32(value);
}
inline int64_t convert(double value, int64_t*) {
  return automation::truncateToInt64(value);
}
inline double convert(double value, double*) {
  return value;
}
inline std::u16string convert(BSTR value, std::u16string*) {
  return fromBstr(value);
}
std::unique_ptr<soap::XSDate> convert(BSTR value, std::unique_ptr<soap::XSDate>*);
template <class D, class = std::enable_if_t<std::is_base_of_v<soap::XSDecimal, D>>>
std::unique_ptr<D> convert(double value, std::unique_ptr<D>*) {
  return automation::FloatToXSDecimal<D>(value);
}

template <class F, class V>
F to(V value) {
  return convert(value, static_cast<F*>(nullptr));
}

}  // namespace values

// The wrappers of one list's positions, by "<key text><Indice>".
template <class I>
using ListCache = std::unordered_map<std::string, ComPtr<I>>;

// The solicitud of a request message, sharing the message's ownership (null
// when either is missing).
template <class M>
auto shareSolicitud(const std::shared_ptr<M>& message) {
  using S = typename decltype(message->solicitud)::element_type;
  S* solicitud = message ? message->solicitud.get() : nullptr;
  return solicitud ? std::shared_ptr<S>(message, solicitud) : std::shared_ptr<S>();
}

template <class Defaults, class C>
class Wrapper : public Defaults {
 public:
  using Wrapped = C;

  // A wrapper over nothing, as a client gets from the coclass's factory.
  Wrapper() = default;
  // Over `wrapped`; null for an empty list position or an element a reply lacks.
  explicit Wrapper(std::shared_ptr<C> wrapped)
      : wrapped_(std::move(wrapped)), madeByMember_(true) {}

 protected:
  [[noreturn]] void notBuilt() override { throw Error(messages::kWrapsNothing); }

  // The wrapped object; fails for a wrapper over nothing.
  C& wrapped() const {
    if (!wrapped_) throw Error(madeByMember_ ? messages::kNoElement : messages::kWrapsNothing);
    return *wrapped_;
  }

  // A reference to `part` of the wrapped object's tree that keeps the tree alive.
  template <class P>
  std::shared_ptr<P> share(P* part) const {
    return part ? std::shared_ptr<P>(wrapped_, part) : std::shared_ptr<P>();
  }

  // Plain, 16-bit, truncated, decimal and date gets: the field converted.
  template <class Out, class F>
  HRESULT get(Out* out, F C::*field) {
    return this->call([&] {
      this->clearOut(out);
      values::read(out, wrapped().*field);
    });
  }

  // Puts straight into the field of a required member.
  template <class F, class V>
  requires(!std::is_function_v<F>) HRESULT put(F C::*field, V value) {
    return this->call([&] {
      C& object = wrapped();  // a wrapper over nothing fails before converting
      object.*field = values::to<F>(value);
    });
  }

  // Puts through the setter of an optional member, which marks it present.
  template <class F, class V>
  HRESULT put(void (C::*setter)(F), V value) {
    return this->call([&] { (wrapped().*setter)(values::to<F>(value)); });
  }

  // Lazy child of a required member: the first get creates the element and
  // its wrapper, kept in `cache`; every later get returns that wrapper.
  template <class T, class E>
  HRESULT createdChild(typename T::Interface** out, ComPtr<typename T::Interface>& cache,
                       std::unique_ptr<E> C::*field) {
    return newChild<T, E>(out, cache,
                          [&](std::unique_ptr<E> e) { wrapped().*field = std::move(e); });
  }

  // Lazy child of an optional member: as above, stored through its setter.
  template <class T, class E>
  HRESULT createdChild(typename T::Interface** out, ComPtr<typename T::Interface>& cache,
                       void (C::*setter)(std::unique_ptr<E>)) {
    return newChild<T, E>(out, cache,
                          [&](std::unique_ptr<E> e) { (wrapped().*setter)(std::move(e)); });
  }

  // Indexed child, cached: the wrapper of position `index`, made once per
  // position; a get past the end grows the list (optional lists through
  // their setter). An empty position gives a wrapper over nothing.
  template <class T, class E, class Store>
  HRESULT cachedChild(long index, typename T::Interface** out,
                      ListCache<typename T::Interface>& cache, std::string_view keyText,
                      std::vector<std::unique_ptr<E>> C::*list, Store store) {
    return this->call([&] {
      this->clearOut(out);
      C& object = wrapped();
      std::string key = std::string(keyText) + std::to_string(index);
      auto found = cache.find(key);
      if (found == cache.end()) {
        E* element = elementAt(object, index, list, store);
        found = cache.emplace(std::move(key), makeObject<T>(share(element))).first;
      }
      setOut(out, found->second);
    });
  }

  // Indexed child, uncached: as cachedChild, with a new wrapper on every get.
  template <class T, class E, class Store>
  HRESULT uncachedChild(long index, typename T::Interface** out,
                        std::vector<std::unique_ptr<E>> C::*list, Store store) {
    return this->call([&] {
      this->clearOut(out);
      E* element = elementAt(wrapped(), index, list, store);
      setOut(out, makeObject<T>(share(element)));
    });
  }

  // How a grown list goes back into a required member: straight into it.
  static constexpr std::nullptr_t kStoreDirectly = nullptr;

 private:
  // A lazy child's first get: a new element handed to `store`, its wrapper
  // kept in `cache`.
  template <class T, class E, class Store>
  HRESULT newChild(typename T::Interface** out, ComPtr<typename T::Interface>& cache,
                   Store&& store) {
    return this->call([&] {
      this->clearOut(out);
      if (!cache) {
        auto element = std::make_unique<E>();
        E* raw = element.get();
        store(std::move(element));
        cache = makeObject<T>(share(raw));
      }
      setOut(out, cache);
    });
  }

  template <class E, class Store>
  static E* elementAt(C& object, long index, std::vector<std::unique_ptr<E>> C::*list,
                      Store store) {
    using List = std::vector<std::unique_ptr<E>>;
    return automation::elementAt(
        object.*list, static_cast<int32_t>(index),
        [&] { return elementName(object, &(object.*list)); },
        [&](List grown) {
          if constexpr (std::is_null_pointer_v<Store>)
            object.*list = std::move(grown);
          else
            (object.*store)(std::move(grown));
        });
  }

  // The element name of the list of `object` stored at `list`, from the
  // class's descriptors.
  static std::string_view elementName(C& object, const void* list) {
    for (const soap::MemberInfo& m : C::soapClass.members)
      if (m.list() && m.field(&object) == list) return m.name;
    return {};
  }

  std::shared_ptr<C> wrapped_;
  bool madeByMember_ = false;
};

}  // namespace corvel::com
