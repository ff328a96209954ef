// Standard-library containers on the engine heap.
//
// Allocator is the stateless adapter that makes std::map, std::vector and the
// rest allocate through the engine's allocation path under the "STL Default"
// tag; the aliases below (Arvenne::map, Arvenne::vector, ...) are the names the
// engine uses for them. Engine-owned collections prefer Arvenne::Array.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <new>
#include <set>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/memory/memory.h"

namespace Arvenne::Memory {

template <typename T>
class Allocator {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using difference_type = std::ptrdiff_t;
  using is_always_equal = std::true_type;
  using propagate_on_container_move_assignment = std::true_type;

  static constexpr uint32_t c_uiTag = OT_STLDefault;
  // Blocks are at least 8-aligned; over-aligned element types get their own.
  static constexpr int c_iAlignment = alignof(T) > 8 ? static_cast<int>(alignof(T)) : 8;

  Allocator() noexcept = default;
  template <typename U>
  Allocator(const Allocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    void* block = AllocAlignedInfo(static_cast<uint64_t>(n) * sizeof(T), c_iAlignment, c_uiTag,
                                   __FILE__, __LINE__);
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }

  void deallocate(T* block, std::size_t) noexcept { FreeAlignedInfo(block); }
};

template <typename T, typename U>
constexpr bool operator==(const Allocator<T>&, const Allocator<U>&) noexcept {
  return true;
}

}  // namespace Arvenne::Memory

namespace Arvenne {

template <typename K, typename V, typename Compare = std::less<K>>
using map = std::map<K, V, Compare, Memory::Allocator<std::pair<const K, V>>>;

template <typename K, typename V, typename Compare = std::less<K>>
using multimap = std::multimap<K, V, Compare, Memory::Allocator<std::pair<const K, V>>>;

template <typename K, typename Compare = std::less<K>>
using set = std::set<K, Compare, Memory::Allocator<K>>;

template <typename K, typename Compare = std::less<K>>
using multiset = std::multiset<K, Compare, Memory::Allocator<K>>;

template <typename K, typename V, typename Hash = std::hash<K>, typename Equal = std::equal_to<K>>
using unordered_map =
    std::unordered_map<K, V, Hash, Equal, Memory::Allocator<std::pair<const K, V>>>;

template <typename K, typename Hash = std::hash<K>, typename Equal = std::equal_to<K>>
using unordered_set = std::unordered_set<K, Hash, Equal, Memory::Allocator<K>>;

template <typename T>
using vector = std::vector<T, Memory::Allocator<T>>;

template <typename T>
using deque = std::deque<T, Memory::Allocator<T>>;

}  // namespace Arvenne
