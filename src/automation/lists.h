// Lists at the COM boundary have no count: reading a position at or past the
// end grows the contract list so that the position holds a new element.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"

namespace corvel::automation {

namespace messages {
inline constexpr char kNegativeIndex[] = "Índice fuera de rango: %s (debe ser 0 o mayor)";
inline constexpr char kIndexTooLarge[] =
    "Índice fuera de rango: %s (la lista no puede crecer tanto)";
}  // namespace messages

// The element at `index` of a contract list (null for a position an earlier
// growth left empty). A list shorter than index + 1 grows to that length with
// a new element at `index`, the positions between staying empty; `store`
// receives the grown list and puts it back into the same member (its setter,
// which marks it present).
// Throws corvel::Error for a negative index or one whose successor does not
// fit in 32 bits; nothing changes then, nor when memory runs out.
template <class T, class Store>
T* elementAt(std::vector<std::unique_ptr<T>>& list, int32_t index, Store&& store) {
  if (index < 0) throw Error(format(messages::kNegativeIndex, {std::to_string(index)}));
  auto position = static_cast<size_t>(index);
  if (position < list.size()) return list[position].get();
  if (index == INT32_MAX) throw Error(format(messages::kIndexTooLarge, {std::to_string(index)}));
  auto element = std::make_unique<T>();
  list.reserve(position + 1);  // the only step that can fail
  list.resize(position + 1);
  list[position] = std::move(element);
  std::forward<Store>(store)(std::move(list));
  return list[position].get();
}

}  // namespace corvel::automation
