// Arvenne::Array - the growable contiguous array behind nearly every
// collection in the engine.
//
// Storage is one block from the engine allocator under the array's tag.
// Growth doubles the capacity (or jumps straight to what is needed), so
// appending is amortised constant time; the capacity never shrinks on
// removal, so arrays reused every frame stop allocating once warm. An insert
// before the end of a full array allocates exactly one more slot instead:
// such arrays are usually built once and kept, and doubling them would waste
// memory for good.
//
// Elements are relocated with byte copies when they are trivially copyable,
// with moves when moving cannot throw, and with copies otherwise, so a throw
// during growth leaves the array as it was. Searches run from the last element
// towards the first, so the most recently added match is found first.
//
// Options is a free flag word owned by the array's user; distinct words give
// distinct types, no behaviour here depends on it.
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "engine/memory/memory.h"

namespace Arvenne {

template <typename T, int Options = 0, uint32_t Tag = Memory::OT_Array>
class Array {
 public:
  using value_type = T;
  using size_type = int;
  using difference_type = std::ptrdiff_t;
  using reference = T&;
  using const_reference = const T&;
  using pointer = T*;
  using const_pointer = const T*;
  using iterator = T*;
  using const_iterator = const T*;

  static constexpr int c_iOptions = Options;
  static constexpr uint32_t c_uiTag = Tag;

  // --- construction -------------------------------------------------------

  Array() noexcept = default;

  // Exactly n slots, every element value-initialised (zero, null).
  explicit Array(int n) {
    if (n <= 0) return;
    m_pData = AllocateBlock(n);
    std::uninitialized_value_construct_n(m_pData, n);
    m_iCapacity = m_iCount = n;
  }

  Array(int n, const T& value) {
    if (n <= 0) return;
    m_pData = AllocateBlock(n);
    std::uninitialized_fill_n(m_pData, n, value);
    m_iCapacity = m_iCount = n;
  }

  template <std::input_iterator It>
  Array(It first, It last) {
    assign(first, last);
  }

  Array(std::initializer_list<T> values) { assign(values.begin(), values.end()); }

  Array(const Array& other) { CopyFrom(other); }

  Array(Array&& other) noexcept
      : m_iCapacity(other.m_iCapacity), m_iCount(other.m_iCount), m_pData(other.m_pData) {
    other.m_iCapacity = other.m_iCount = 0;
    other.m_pData = nullptr;
  }

  ~Array() { Free(); }

  Array& operator=(const Array& other) {
    if (this != &other) {
      clear();
      CopyFrom(other);
    }
    return *this;
  }

  Array& operator=(Array&& other) noexcept {
    if (this != &other) {
      Free();
      m_iCapacity = other.m_iCapacity;
      m_iCount = other.m_iCount;
      m_pData = other.m_pData;
      other.m_iCapacity = other.m_iCount = 0;
      other.m_pData = nullptr;
    }
    return *this;
  }

  // Destroys every element and gives the storage back.
  void Free() noexcept {
    std::destroy_n(m_pData, m_iCount);
    Memory::FreeAlignedInfo(m_pData);
    m_pData = nullptr;
    m_iCapacity = m_iCount = 0;
  }

  // --- access (no bounds checks) -------------------------------------------

  T& operator[](int i) { return m_pData[i]; }
  const T& operator[](int i) const { return m_pData[i]; }
  T& at(int i) { return m_pData[i]; }
  const T& at(int i) const { return m_pData[i]; }
  T& front() { return m_pData[0]; }
  const T& front() const { return m_pData[0]; }
  T& back() { return m_pData[m_iCount - 1]; }
  const T& back() const { return m_pData[m_iCount - 1]; }

  T* begin() noexcept { return m_pData; }
  const T* begin() const noexcept { return m_pData; }
  T* end() noexcept { return m_pData + m_iCount; }
  const T* end() const noexcept { return m_pData + m_iCount; }
  const T* cbegin() const noexcept { return m_pData; }
  const T* cend() const noexcept { return m_pData + m_iCount; }

  T* data() noexcept { return m_pData; }
  const T* data() const noexcept { return m_pData; }
  T* GetBuffer() noexcept { return m_pData; }
  const T* GetBuffer() const noexcept { return m_pData; }

  int IndexFromIt(const T* it) const noexcept { return static_cast<int>(it - m_pData); }

  // --- size ---------------------------------------------------------------

  int size() const noexcept { return m_iCount; }
  int capacity() const noexcept { return m_iCapacity; }
  bool empty() const noexcept { return m_iCount == 0; }
  size_t Data_Size() const noexcept { return static_cast<size_t>(m_iCount) * sizeof(T); }
  size_t SizeInBytes() const noexcept { return static_cast<size_t>(m_iCapacity) * sizeof(T); }

  // --- growth ---------------------------------------------------------------

  void reserve(int n) {
    if (m_iCapacity >= n) return;
    Rebuild(GrowthCapacity(n), m_iCount, 0, [](T*) {});
  }

  // Grows to n elements, value-initialising the new ones; never shrinks.
  void expand(int n) {
    if (n <= m_iCount) return;
    reserve(n);
    std::uninitialized_value_construct(m_pData + m_iCount, m_pData + n);
    m_iCount = n;
  }

  void resize(int n) {
    if (n < m_iCount)
      shrink(n);
    else
      expand(n);
  }

  void resize(int n, const T& value) {
    if (n < m_iCount) {
      shrink(n);
      return;
    }
    if (n == m_iCount) return;
    if (n > m_iCapacity && Owns(&value)) {
      T copy(value);
      resize(n, copy);
      return;
    }
    reserve(n);
    std::uninitialized_fill(m_pData + m_iCount, m_pData + n, value);
    m_iCount = n;
  }

  // Room for n more elements; returns the first raw slot. Nothing is
  // constructed: write the slots, then Commit how many were filled.
  T* Prepare(int n) {
    reserve(m_iCount + n);
    return m_pData + m_iCount;
  }

  // Counts n slots handed out by Prepare, already constructed by the caller.
  void Commit(int n) noexcept { m_iCount += n; }

  // Appends one value-initialised element.
  T& Next() { return emplace_back(); }

  // --- appending ------------------------------------------------------------

  template <typename... Args>
  T& emplace_back(Args&&... args) {
    if (m_iCount < m_iCapacity) {
      T* slot = ::new (static_cast<void*>(m_pData + m_iCount)) T(std::forward<Args>(args)...);
      ++m_iCount;
      return *slot;
    }
    // The arguments may live in the old block: build the element first.
    return *Rebuild(GrowthCapacity(m_iCount + 1), m_iCount, 1, [&](T* slot) {
      ::new (static_cast<void*>(slot)) T(std::forward<Args>(args)...);
    });
  }

  void push_back(const T& value) { emplace_back(value); }
  void push_back(T&& value) { emplace_back(std::move(value)); }

  // Copies n elements behind the current ones; returns the first of them.
  T* Append(const T* values, int n) {
    if (n <= 0) return end();
    if (m_iCount + n <= m_iCapacity) {
      std::uninitialized_copy_n(values, n, m_pData + m_iCount);
      m_iCount += n;
      return m_pData + m_iCount - n;
    }
    return Rebuild(GrowthCapacity(m_iCount + n), m_iCount, n,
                   [&](T* slot) { std::uninitialized_copy_n(values, n, slot); });
  }

  template <int O2, uint32_t T2>
  T* Append(const Array<T, O2, T2>& other) {
    return Append(other.data(), other.size());
  }

  void push_front(const T& value) { insert(begin(), value); }

  T* insert(const T* position, const T& value) { return InsertOne(position, value); }
  T* insert(const T* position, T&& value) { return InsertOne(position, std::move(value)); }

  // Inserts [first, last) before position, growing by the doubling rule once.
  template <std::input_iterator It>
  T* insert(const T* position, It first, It last) {
    const int index = IndexFromIt(position);
    if constexpr (std::is_pointer_v<It> &&
                  std::is_same_v<std::remove_cv_t<std::remove_pointer_t<It>>, T>) {
      if (first != last && Owns(first)) {
        Array copy(first, last);
        return insert(m_pData + index, copy.begin(), copy.end());
      }
    }
    const int oldCount = m_iCount;
    if constexpr (std::forward_iterator<It>) {
      const int n = static_cast<int>(std::distance(first, last));
      reserve(m_iCount + n);
      std::uninitialized_copy(first, last, m_pData + m_iCount);
      m_iCount += n;
    } else {
      for (; first != last; ++first) emplace_back(*first);
    }
    std::rotate(m_pData + index, m_pData + oldCount, m_pData + m_iCount);
    return m_pData + index;
  }

  // --- removal --------------------------------------------------------------

  void pop_back() noexcept {
    --m_iCount;
    std::destroy_at(m_pData + m_iCount);
  }

  T* erase(const T* first, const T* last) {
    T* from = m_pData + IndexFromIt(first);
    T* to = m_pData + IndexFromIt(last);
    if (from == to) return from;
    T* newEnd = std::move(to, end(), from);
    std::destroy(newEnd, end());
    m_iCount -= static_cast<int>(to - from);
    return from;
  }

  T* erase(const T* position) { return erase(position, position + 1); }

  // Removes the last element equal to value; true when one was removed.
  bool erase(const T& value) { return Remove(value) >= 0; }

  // Removes the last element equal to value; its former index or -1.
  int Remove(const T& value) {
    const int index = Find(value);
    if (index >= 0) RemoveAt(index);
    return index;
  }

  void RemoveAt(int index) { erase(m_pData + index, m_pData + index + 1); }
  void RemoveAt(int index, int n) { erase(m_pData + index, m_pData + index + n); }

  // Removes in constant time by taking the last element's place: order is lost.
  void SwapAndPop(int index) {
    const int last = m_iCount - 1;
    if (index != last) {
      using std::swap;
      swap(m_pData[index], m_pData[last]);
    }
    pop_back();
  }

  // Destroys the elements from n on; the storage stays.
  void shrink(int n) noexcept {
    if (n < 0) n = 0;
    if (n >= m_iCount) return;
    std::destroy(m_pData + n, m_pData + m_iCount);
    m_iCount = n;
  }

  void clear() noexcept { shrink(0); }

  // --- bulk -----------------------------------------------------------------

  // Replaces the contents with n copies of value in a block of exactly n slots.
  void assign(int n, const T& value) {
    if (n <= 0) {
      Free();
      return;
    }
    T* block = AllocateBlock(n);
    try {
      std::uninitialized_fill_n(block, n, value);
    } catch (...) {
      Memory::FreeAlignedInfo(block);
      throw;
    }
    Adopt(block, n, n);
  }

  template <std::input_iterator It>
  void assign(It first, It last) {
    if constexpr (std::forward_iterator<It>) {
      const int n = static_cast<int>(std::distance(first, last));
      if (n <= 0) {
        Free();
        return;
      }
      T* block = AllocateBlock(n);
      try {
        std::uninitialized_copy(first, last, block);
      } catch (...) {
        Memory::FreeAlignedInfo(block);
        throw;
      }
      Adopt(block, n, n);
    } else {
      Array built;
      for (; first != last; ++first) built.emplace_back(*first);
      *this = std::move(built);
    }
  }

  // Replaces the contents with copies of other's, keeping the own storage.
  template <int O2, uint32_t T2>
  void Copy(const Array<T, O2, T2>& other) {
    if (static_cast<const void*>(&other) == static_cast<const void*>(this)) return;
    clear();
    Append(other.data(), other.size());
  }

  // Deletes every owned object, last first. The count drops before each
  // delete, so a destructor that looks at the array never sees a dead entry.
  void DeleteAll() {
    static_assert(std::is_pointer_v<T>, "DeleteAll needs an array of owning pointers");
    while (m_iCount > 0) {
      T object = m_pData[--m_iCount];
      delete object;
    }
  }

  // Drops one reference of every intrusively counted object, last first. For
  // arrays of counting handles destroying the handle drops the reference.
  void ReleaseAll() {
    while (m_iCount > 0) {
      --m_iCount;
      if constexpr (std::is_pointer_v<T>) {
        T object = m_pData[m_iCount];
        if (object) object->Release();
      } else {
        std::destroy_at(m_pData + m_iCount);
      }
    }
  }

  // Sorts with a three-way comparison called on pointers to two elements, as
  // the C library's qsort does, so int(const void*, const void*) functions fit.
  // The sort is stable, and an inconsistent comparison cannot make it run
  // outside the array.
  template <typename Compare>
  void Sort(Compare compare) {
    std::stable_sort(begin(), end(),
                     [&](const T& a, const T& b) { return compare(&a, &b) < 0; });
  }

  void Reverse() {
    using std::swap;
    for (int i = 0; i < m_iCount / 2; ++i) swap(m_pData[i], m_pData[m_iCount - 1 - i]);
  }

  void swap(Array& other) noexcept {
    std::swap(m_iCapacity, other.m_iCapacity);
    std::swap(m_iCount, other.m_iCount);
    std::swap(m_pData, other.m_pData);
  }
  friend void swap(Array& a, Array& b) noexcept { a.swap(b); }

  // --- search (from the end) ---------------------------------------------------

  int Find(const T& value) const { return Find(value, m_iCount); }

  // Last index below limit holding value, or -1.
  int Find(const T& value, int limit) const {
    for (int i = std::min(limit, m_iCount) - 1; i >= 0; --i)
      if (m_pData[i] == value) return i;
    return -1;
  }

  bool Contains(const T& value) const { return Find(value) >= 0; }

  friend bool operator==(const Array& a, const Array& b) {
    return a.m_iCount == b.m_iCount && std::equal(a.begin(), a.end(), b.begin());
  }

 private:
  static T* AllocateBlock(int n) {
    const uint64_t bytes = static_cast<uint64_t>(n) * sizeof(T);
    void* block = Memory::AllocAlignedInfo(bytes, static_cast<int>(alignof(T)), Tag, __FILE__,
                                           __LINE__);
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }

  int GrowthCapacity(int needed) const noexcept {
    const int64_t doubled = static_cast<int64_t>(m_iCapacity) * 2;
    const int64_t chosen = std::max<int64_t>(needed, doubled);
    return static_cast<int>(std::min<int64_t>(chosen, INT_MAX));
  }

  // True when p points into this array's constructed elements.
  bool Owns(const T* p) const noexcept {
    const auto address = reinterpret_cast<uintptr_t>(p);
    return address >= reinterpret_cast<uintptr_t>(m_pData) &&
           address < reinterpret_cast<uintptr_t>(m_pData + m_iCount);
  }

  void Adopt(T* block, int capacity, int count) noexcept {
    Free();
    m_pData = block;
    m_iCapacity = capacity;
    m_iCount = count;
  }

  // Constructs n elements of src into the raw slots at dst without touching
  // src; bytes for plain types, moves when they cannot throw, else copies.
  static void RelocateConstruct(T* dst, T* src, int n) {
    if (n <= 0) return;
    if constexpr (std::is_trivially_copyable_v<T>) {
      std::memcpy(static_cast<void*>(dst), static_cast<const void*>(src),
                  static_cast<size_t>(n) * sizeof(T));
    } else if constexpr (std::is_nothrow_move_constructible_v<T> ||
                         !std::is_copy_constructible_v<T>) {
      std::uninitialized_move_n(src, n, dst);
    } else {
      std::uninitialized_copy_n(src, n, dst);
    }
  }

  // Moves the storage to a fresh block of newCapacity slots with n new
  // elements at index position, built by make(slot) while the old block is
  // still intact (its arguments may point into it). Returns the first new one.
  template <typename Make>
  T* Rebuild(int newCapacity, int position, int n, Make&& make) {
    T* block = AllocateBlock(newCapacity);
    int built = 0;
    try {
      make(block + position);
      built = 1;
      RelocateConstruct(block, m_pData, position);
      built = 2;
      RelocateConstruct(block + position + n, m_pData + position, m_iCount - position);
    } catch (...) {
      if (built >= 1) std::destroy_n(block + position, n);
      if (built >= 2) std::destroy_n(block, position);
      Memory::FreeAlignedInfo(block);
      throw;
    }
    if constexpr (!std::is_trivially_destructible_v<T>) std::destroy_n(m_pData, m_iCount);
    Memory::FreeAlignedInfo(m_pData);
    m_pData = block;
    m_iCapacity = newCapacity;
    m_iCount += n;
    return block + position;
  }

  template <typename V>
  T* InsertOne(const T* position, V&& value) {
    const int index = IndexFromIt(position);
    if (index >= m_iCount) {
      emplace_back(std::forward<V>(value));
      return m_pData + index;
    }
    if (m_iCount == m_iCapacity) {
      // Full: exactly one more slot.
      return Rebuild(m_iCount + 1, index, 1, [&](T* slot) {
        ::new (static_cast<void*>(slot)) T(std::forward<V>(value));
      });
    }
    T* at = m_pData + index;
    T* last = m_pData + m_iCount;
    // A value taken from the tail moves up with it.
    const T* source = &value;
    if (Owns(source) && source >= at) ++source;
    ::new (static_cast<void*>(last)) T(std::move(last[-1]));
    ++m_iCount;
    std::move_backward(at, last - 1, last);
    if constexpr (std::is_rvalue_reference_v<V&&>)
      *at = std::move(*const_cast<T*>(source));
    else
      *at = *source;
    return at;
  }

  void CopyFrom(const Array& other) {
    if (other.m_iCount == 0) return;
    reserve(other.m_iCount);
    std::uninitialized_copy_n(other.m_pData, other.m_iCount, m_pData);
    m_iCount = other.m_iCount;
  }

  int m_iCapacity = 0;
  int m_iCount = 0;
  T* m_pData = nullptr;
};

}  // namespace Arvenne
