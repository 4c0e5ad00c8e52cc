// Lists at the COM boundary have no count: reading a position at or past the
// end grows the contract list so that the position holds a new element.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "xml/xml.h"

namespace corvel::automation {

namespace messages {
inline constexpr char kNegativeIndex[] = "Índice fuera de rango: %s (debe ser 0 o mayor)";
inline constexpr char kIndexTooLarge[] =
    "Índice fuera de rango: %s (la lista no puede crecer tanto)";
}  // namespace messages

// The most entries a list of elements named `elementName` can have in a
// document the reader accepts, each entry taking at least "<name/>".
constexpr size_t maxListLength(std::string_view elementName) {
  return xml::kMaxDocumentBytes / (elementName.size() + std::string_view("</>").size());
}

// The element at `index` of a contract list (null for a position an earlier
// growth left empty). A list shorter than index + 1 grows to that length with
// a new element at `index`, the positions between staying empty; `store`
// receives the grown list and puts it back into the same member (its setter,
// which marks it present). `elementName()` names the list's elements; it is
// asked only when the list must grow.
// Throws corvel::Error for a negative index or one past maxListLength, before
// allocating anything; nothing changes then, nor when memory runs out
// (std::bad_alloc).
template <class T, class A, class ElementName, class Store>
T* elementAt(std::vector<std::unique_ptr<T>, A>& list, int32_t index, ElementName&& elementName,
             Store&& store) {
  if (index < 0) throw Error(format(messages::kNegativeIndex, {std::to_string(index)}));
  auto position = static_cast<size_t>(index);
  if (position < list.size()) return list[position].get();
  const size_t limit = maxListLength(std::string_view(elementName()));
  if (position >= limit) throw Error(format(messages::kIndexTooLarge, {std::to_string(index)}));
  auto element = std::make_unique<T>();
  // Doubling keeps filling a list position after position linear; the two
  // allocations are the only steps that can fail.
  if (position >= list.capacity())
    list.reserve(std::min(std::max(position + 1, 2 * list.capacity()), limit));
  list.resize(position + 1);
  list[position] = std::move(element);
  std::forward<Store>(store)(std::move(list));
  return list[position].get();
}

}  // namespace corvel::automation
