// Storage of a parsed document: its elements, attributes, child lists and the
// namespace names that do not stand in its text. Private to src/xml.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <string>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "xml/xml.h"

namespace corvel::xml {
namespace detail {

// Hands out runs of objects from chunks that never move, so the views a
// document holds stay valid while it grows and when it moves. Each run is
// default-initialised when its chunk is made; all are freed with the pool.
template <class T, size_t kChunk>
class Pool {
 public:
  // `n` contiguous objects, new to the caller.
  T* take(size_t n) {
    if (n > room_) {
      // A run too large for a chunk gets a block of its own, and the current
      // chunk keeps its room.
      if (n > kChunk / 4) return newBlock(n);
      next_ = std::min(std::max(next_ ? next_ * 2 : 16, n), kChunk);
      free_ = newBlock(next_);
      room_ = next_;
    }
    T* run = free_;
    free_ += n;
    room_ -= n;
    return run;
  }

 private:
  T* newBlock(size_t n) {
    blocks_.push_back(std::make_unique_for_overwrite<T[]>(n));
    return blocks_.back().get();
  }

  std::vector<std::unique_ptr<T[]>> blocks_;
  T* free_ = nullptr;
  size_t room_ = 0;
  size_t next_ = 0;  // size of the last chunk; chunks double up to kChunk
};

// Uninitialised storage for elements, each one built when it is taken, so
// the reader writes it while it is in the cache.
struct alignas(Element) ElementSlot {
  std::byte bytes[sizeof(Element)];
};

class Arena {
 public:
  Arena() = default;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  // Most elements own no memory (their names and lists are views, their text
  // fits in the string itself), so only those settled as owning some are
  // destroyed; the storage of the others is released as it is.
  ~Arena() {
    for (Element* e : owning_) e->~Element();
  }

  // A new, empty element.
  Element* element() { return new (elements_.take(1)) Element(); }
  // Records a finished element (or one left open by an error) whose text
  // holds memory of its own, to free it with the arena.
  void settle(Element* e) {
    if (e->text.capacity() != kInlineCapacity) owning_.push_back(e);
  }
  // `n` new, empty attributes, contiguous.
  std::span<Attribute> attributes(size_t n) { return {attributes_.take(n), n}; }
  // A lasting copy of a list of child elements.
  std::span<const Element* const> children(std::span<const Element* const> list) {
    const Element** copy = pointers_.take(list.size());
    std::copy(list.begin(), list.end(), copy);
    return {copy, list.size()};
  }
  // A lasting copy of a string.
  std::string_view string(std::string_view s) {
    char* copy = chars_.take(s.size());
    std::copy(s.begin(), s.end(), copy);
    return {copy, s.size()};
  }

 private:
  static inline const size_t kInlineCapacity = std::string().capacity();

  Pool<ElementSlot, 4096> elements_;
  std::vector<Element*> owning_;
  Pool<Attribute, 1024> attributes_;
  Pool<const Element*, 16384> pointers_;
  Pool<char, 65536> chars_;
};

}  // namespace detail

struct Document::Arena : detail::Arena {};

}  // namespace corvel::xml
