// Arvenne::Core::SortedPairVector - a small map kept as an Arvenne::Array of
// key/value pairs in ascending key order with unique keys.
//
// Look-ups are binary searches over contiguous memory, which beats a node map
// for the small, mostly-read tables the engine keeps (registries, lookup
// tables built at load). Every Array operation works on the pairs directly;
// callers that change keys in place must keep the order themselves.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/core/array.h"

namespace Arvenne::Core {

// Plain aggregate rather than std::pair, so pairs of plain types stay
// trivially copyable and the array moves them with byte copies.
template <typename K, typename V>
struct KeyValuePair {
  K first;
  V second;

  friend bool operator==(const KeyValuePair& a, const KeyValuePair& b) {
    return a.first == b.first && a.second == b.second;
  }
};

template <typename K, typename V, uint32_t Tag = Memory::OT_Array>
class SortedPairVector : public Array<KeyValuePair<K, V>, 0, Tag> {
  using Base = Array<KeyValuePair<K, V>, 0, Tag>;

 public:
  using key_type = K;
  using mapped_type = V;
  using value_type = KeyValuePair<K, V>;
  using iterator = value_type*;
  using const_iterator = const value_type*;

  // First pair whose key is not less than key (end when none).
  iterator lower_bound(const K& key) { return begin() + LowerIndex(key); }
  const_iterator lower_bound(const K& key) const { return begin() + LowerIndex(key); }

  // Inserts the pair unless its key is present; returns the position of the
  // key's pair and whether it was inserted. An existing value is left alone.
  std::pair<iterator, bool> insert(const value_type& pair) {
    const int index = LowerIndex(pair.first);
    if (index < this->size() && !(pair.first < (*this)[index].first))
      return {begin() + index, false};
    if (index == this->size()) {
      this->push_back(pair);
      return {begin() + index, true};
    }
    return {Base::insert(begin() + index, pair), true};
  }

  std::pair<iterator, bool> insert(const K& key, const V& value) {
    return insert(value_type{key, value});
  }

  iterator find(const K& key) { return begin() + FindIndex(key, this->size()); }
  const_iterator find(const K& key) const { return begin() + FindIndex(key, this->size()); }

  // Index of key's pair, or -1.
  int FindIndex(const K& key) const { return FindIndex(key, -1); }

  V* GetValue(const K& key) {
    const int index = FindIndex(key);
    return index >= 0 ? &(*this)[index].second : nullptr;
  }
  const V* GetValue(const K& key) const {
    const int index = FindIndex(key);
    return index >= 0 ? &(*this)[index].second : nullptr;
  }

  bool ContainsKey(const K& key) const { return FindIndex(key) >= 0; }

  // Removes key's pair; true when there was one.
  bool EraseKey(const K& key) {
    const int index = FindIndex(key);
    if (index < 0) return false;
    this->RemoveAt(index);
    return true;
  }

  using Base::begin;
  using Base::end;

 private:
  int LowerIndex(const K& key) const {
    int low = 0;
    int high = this->size();
    while (low < high) {
      const int mid = low + (high - low) / 2;
      if ((*this)[mid].first < key)
        low = mid + 1;
      else
        high = mid;
    }
    return low;
  }

  int FindIndex(const K& key, int missing) const {
    const int index = LowerIndex(key);
    if (index < this->size() && !(key < (*this)[index].first)) return index;
    return missing;
  }
};

}  // namespace Arvenne::Core
