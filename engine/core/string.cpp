#include "engine/core/string.h"

#include <new>
#include <type_traits>

#include "engine/memory/memory.h"

namespace Arvenne {

namespace {

constexpr int c_iStringAlignment = 16;
constexpr uint32_t c_uiStringTag = Memory::MakeTag(Memory::OT_Malloc);

}  // namespace

template <typename C>
Basic_string<C>::Basic_string(const C* text) : Basic_string() {
  assign(text, 0, Length(text));
}

template <typename C>
Basic_string<C>::Basic_string(const C* text, uint64_t count) : Basic_string() {
  assign(text, 0, count);
}

template <typename C>
Basic_string<C>::Basic_string(uint64_t count, C ch) : Basic_string() {
  resize(count, ch);
}

template <typename C>
Basic_string<C>::Basic_string(const Basic_string& other) : Basic_string() {
  assign(other.data(), 0, other.m_uiSize);
}

template <typename C>
Basic_string<C>::Basic_string(Basic_string&& other) noexcept {
  m_uiSize = other.m_uiSize;
  m_uiCapacity = other.m_uiCapacity;
  if (other.IsHeap()) {
    m_pHeap = other.m_pHeap;
    other.ResetToInline();
  } else {
    std::memcpy(m_aInline, other.m_aInline, sizeof m_aInline);
  }
}

template <typename C>
Basic_string<C>::~Basic_string() {
  if (IsHeap()) Memory::FreeAlignedInfo(m_pHeap);
}

template <typename C>
Basic_string<C>& Basic_string<C>::operator=(const Basic_string& other) {
  return assign(other.data(), 0, other.m_uiSize);
}

template <typename C>
Basic_string<C>& Basic_string<C>::operator=(Basic_string&& other) noexcept {
  if (this == &other) return *this;
  // Take the other buffer only when that does not shrink this one; otherwise
  // the text fits here already and is copied without allocating.
  if (other.IsHeap() && other.m_uiCapacity >= m_uiCapacity) {
    if (IsHeap()) Memory::FreeAlignedInfo(m_pHeap);
    m_pHeap = other.m_pHeap;
    m_uiSize = other.m_uiSize;
    m_uiCapacity = other.m_uiCapacity;
    other.ResetToInline();
  } else {
    C* p = data();
    std::memcpy(p, other.data(), other.m_uiSize * sizeof(C));
    m_uiSize = other.m_uiSize;
    p[m_uiSize] = C(0);
    other.clear();
  }
  return *this;
}

template <typename C>
Basic_string<C>& Basic_string<C>::operator=(const C* text) {
  return assign(text, 0, Length(text));
}

template <typename C>
Basic_string<C>& Basic_string<C>::operator=(C ch) {
  return assign(&ch, 0, 1);
}

template <typename C>
C* Basic_string<C>::Allocate(uint64_t capacity) {
  if (capacity >= ~uint64_t(0) / sizeof(C)) throw std::bad_alloc();
  void* p = Memory::AllocAlignedInfo((capacity + 1) * sizeof(C), c_iStringAlignment, c_uiStringTag,
                                     __FILE__, __LINE__);
  if (!p) throw std::bad_alloc();
  return static_cast<C*>(p);
}

template <typename C>
void Basic_string<C>::Adopt(C* buffer, uint64_t capacity) noexcept {
  if (IsHeap()) Memory::FreeAlignedInfo(m_pHeap);
  m_pHeap = buffer;
  m_uiCapacity = capacity;
}

template <typename C>
void Basic_string<C>::Grow(uint64_t capacity) {
  C* p = Allocate(capacity);
  std::memcpy(p, data(), (m_uiSize + 1) * sizeof(C));
  Adopt(p, capacity);
}

template <typename C>
void Basic_string<C>::ResetToInline() noexcept {
  m_uiSize = 0;
  m_uiCapacity = c_uiInlineCapacity;
  m_aInline[0] = C(0);
}

template <typename C>
C* Basic_string<C>::Open(uint64_t pos, uint64_t count, uint64_t n) {
  const uint64_t tail = m_uiSize - pos - count;
  const uint64_t newSize = m_uiSize - count + n;
  if (newSize < n) throw std::bad_alloc();
  if (newSize > m_uiCapacity) {
    C* p = Allocate(newSize);
    const C* old = data();
    std::memcpy(p, old, pos * sizeof(C));
    std::memcpy(p + pos + n, old + pos + count, tail * sizeof(C));
    Adopt(p, newSize);
  } else if (n != count) {
    C* p = data();
    std::memmove(p + pos + n, p + pos + count, tail * sizeof(C));
  }
  m_uiSize = newSize;
  C* p = data();
  p[newSize] = C(0);
  return p + pos;
}

template <typename C>
Basic_string<C>& Basic_string<C>::append(const C* text, uint64_t offset, uint64_t count) {
  if (count == 0) return *this;
  return replace(m_uiSize, 0, text + offset, count);
}

template <typename C>
Basic_string<C>& Basic_string<C>::append(uint64_t count, C ch) {
  return insert(m_uiSize, count, ch);
}

template <typename C>
Basic_string<C>& Basic_string<C>::assign(const C* text, uint64_t offset, uint64_t count) {
  if (count == 0) {
    clear();
    return *this;
  }
  const C* src = text + offset;
  if (count > m_uiCapacity) {
    // The old buffer is released only after the copy, so assigning a piece of
    // this string to itself is safe.
    C* p = Allocate(count);
    std::memcpy(p, src, count * sizeof(C));
    Adopt(p, count);
  } else {
    std::memmove(data(), src, count * sizeof(C));
  }
  m_uiSize = count;
  data()[count] = C(0);
  return *this;
}

template <typename C>
void Basic_string<C>::reserve(uint64_t capacity) {
  if (capacity > m_uiCapacity) Grow(capacity);
}

template <typename C>
void Basic_string<C>::resize(uint64_t count, C ch) {
  if (count > m_uiSize) {
    insert(m_uiSize, count - m_uiSize, ch);
  } else {
    m_uiSize = count;
    data()[count] = C(0);
  }
}

template <typename C>
void Basic_string<C>::clear() noexcept {
  m_uiSize = 0;
  data()[0] = C(0);
}

template <typename C>
void Basic_string<C>::push_back(C ch) {
  *Open(m_uiSize, 0, 1) = ch;
}

template <typename C>
void Basic_string<C>::pop_back() noexcept {
  if (m_uiSize == 0) return;
  --m_uiSize;
  data()[m_uiSize] = C(0);
}

template <typename C>
void Basic_string<C>::swap(Basic_string& other) noexcept {
  // Nothing points into the object itself, so the fields swap as raw bytes.
  C inlineBytes[c_uiInlineCapacity + 1];
  std::memcpy(inlineBytes, m_aInline, sizeof inlineBytes);
  std::memcpy(m_aInline, other.m_aInline, sizeof inlineBytes);
  std::memcpy(other.m_aInline, inlineBytes, sizeof inlineBytes);
  std::swap(m_uiSize, other.m_uiSize);
  std::swap(m_uiCapacity, other.m_uiCapacity);
}

template <typename C>
Basic_string<C>& Basic_string<C>::insert(uint64_t pos, uint64_t count, C ch) {
  if (pos > m_uiSize) pos = m_uiSize;
  C* p = Open(pos, 0, count);
  for (uint64_t i = 0; i < count; ++i) p[i] = ch;
  return *this;
}

template <typename C>
Basic_string<C>& Basic_string<C>::erase(uint64_t pos, uint64_t count) {
  if (pos > m_uiSize) pos = m_uiSize;
  if (count > m_uiSize - pos) count = m_uiSize - pos;
  Open(pos, count, 0);
  return *this;
}

template <typename C>
Basic_string<C>& Basic_string<C>::replace(uint64_t pos, uint64_t count, const C* text, uint64_t n) {
  if (pos > m_uiSize) pos = m_uiSize;
  if (count > m_uiSize - pos) count = m_uiSize - pos;
  if (n != 0 && Overlaps(text)) {
    // The source is part of this string and may move or be overwritten.
    Basic_string copy(text, n);
    return replace(pos, count, copy.data(), n);
  }
  C* p = Open(pos, count, n);
  if (n != 0) std::memcpy(p, text, n * sizeof(C));
  return *this;
}

template <typename C>
Basic_string<C> Basic_string<C>::substr(uint64_t pos, uint64_t count) const {
  if (pos > m_uiSize) pos = m_uiSize;
  if (count > m_uiSize - pos) count = m_uiSize - pos;
  return Basic_string(data() + pos, count);
}

template <typename C>
uint64_t Basic_string<C>::find(const C* text, uint64_t pos, uint64_t n) const noexcept {
  if (pos > m_uiSize || n > m_uiSize - pos) return npos;
  if (n == 0) return pos;
  const C* p = data();
  for (uint64_t i = pos, last = m_uiSize - n; i <= last; ++i) {
    if (p[i] == text[0] && std::memcmp(p + i, text, n * sizeof(C)) == 0) return i;
  }
  return npos;
}

template <typename C>
uint64_t Basic_string<C>::find(C ch, uint64_t pos) const noexcept {
  const C* p = data();
  for (uint64_t i = pos; i < m_uiSize; ++i)
    if (p[i] == ch) return i;
  return npos;
}

template <typename C>
uint64_t Basic_string<C>::rfind(const C* text, uint64_t pos, uint64_t n) const noexcept {
  if (n > m_uiSize) return npos;
  uint64_t i = m_uiSize - n;
  if (pos < i) i = pos;
  const C* p = data();
  for (;; --i) {
    if (std::memcmp(p + i, text, n * sizeof(C)) == 0) return i;
    if (i == 0) return npos;
  }
}

template <typename C>
uint64_t Basic_string<C>::rfind(C ch, uint64_t pos) const noexcept {
  if (m_uiSize == 0) return npos;
  uint64_t i = pos < m_uiSize - 1 ? pos : m_uiSize - 1;
  const C* p = data();
  for (;; --i) {
    if (p[i] == ch) return i;
    if (i == 0) return npos;
  }
}

template <typename C>
uint64_t Basic_string<C>::find_first_of(const C* set, uint64_t pos) const noexcept {
  const uint64_t n = Length(set);
  const C* p = data();
  for (uint64_t i = pos; i < m_uiSize; ++i)
    for (uint64_t k = 0; k < n; ++k)
      if (p[i] == set[k]) return i;
  return npos;
}

template <typename C>
uint64_t Basic_string<C>::find_last_of(const C* set, uint64_t pos) const noexcept {
  if (m_uiSize == 0) return npos;
  const uint64_t n = Length(set);
  uint64_t i = pos < m_uiSize - 1 ? pos : m_uiSize - 1;
  const C* p = data();
  for (;; --i) {
    for (uint64_t k = 0; k < n; ++k)
      if (p[i] == set[k]) return i;
    if (i == 0) return npos;
  }
}

template <typename C>
int Basic_string<C>::compare(const C* text, uint64_t n) const noexcept {
  using U = std::make_unsigned_t<C>;
  const C* p = data();
  const uint64_t common = m_uiSize < n ? m_uiSize : n;
  for (uint64_t i = 0; i < common; ++i) {
    const U a = static_cast<U>(p[i]);
    const U b = static_cast<U>(text[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  if (m_uiSize == n) return 0;
  return m_uiSize < n ? -1 : 1;
}

template <typename C>
Basic_string<C> Basic_string<C>::Concat(const C* a, uint64_t na, const C* b, uint64_t nb) {
  Basic_string r;
  r.reserve(na + nb);
  r.append(a, 0, na);
  r.append(b, 0, nb);
  return r;
}

template class Basic_string<char>;
template class Basic_string<char16_t>;
template class Basic_string<uint32_t>;

}  // namespace Arvenne
