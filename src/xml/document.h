// Storage of a parsed document's elements. Private to src/xml.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "xml/xml.h"

namespace corvel::xml {
namespace detail {

// Owns a document's elements in chunks, so that their addresses never change
// while the tree grows and when the document moves.
class ElementArena {
 public:
  // A new, empty element owned by the arena.
  Element* make() {
    if (used_ == capacity_) {
      capacity_ = std::min<size_t>(capacity_ ? capacity_ * 2 : 16, 4096);
      chunks_.push_back(std::make_unique<Element[]>(capacity_));
      used_ = 0;
    }
    return &chunks_.back()[used_++];
  }

 private:
  std::vector<std::unique_ptr<Element[]>> chunks_;
  size_t used_ = 0;
  size_t capacity_ = 0;
};

}  // namespace detail

struct Document::Arena : detail::ElementArena {};

}  // namespace corvel::xml
