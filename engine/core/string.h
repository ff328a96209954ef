// The engine's one text type, a template over the code unit:
//   String  (char)      8-bit text, normally UTF-8: names, paths, messages;
//   WString (char16_t)  UTF-16, the text shown to players;
//   UString (uint32_t)  UTF-32 code points, for the bidirectional-text code.
//
// Up to 15 units live in an inline buffer, so short names never touch the
// heap. Longer text moves to a heap buffer (alignment 16, tag OT_Malloc) that
// is sized to exactly the length asked for: growth is deliberately not
// geometric, which keeps long-lived strings tight. Capacity never shrinks and a
// string that went to the heap stays there, except that a moved-from string
// becomes a fresh empty one.
//
// Positions past the end are clamped to the end rather than being undefined.
#pragma once

#include <compare>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>
#include <utility>

namespace Arvenne {

template <typename C>
class Basic_string {
 public:
  using value_type = C;
  using size_type = uint64_t;
  using iterator = C*;
  using const_iterator = const C*;

  static constexpr uint64_t npos = ~uint64_t(0);
  static constexpr uint64_t c_uiInlineCapacity = 15;

  Basic_string() noexcept : m_uiSize(0), m_uiCapacity(c_uiInlineCapacity) { m_aInline[0] = C(0); }
  // A null or empty text gives an empty string.
  Basic_string(const C* text);  // NOLINT: implicit like the standard string
  Basic_string(const C* text, uint64_t count);
  Basic_string(uint64_t count, C ch);
  Basic_string(const Basic_string& other);
  Basic_string(Basic_string&& other) noexcept;
  ~Basic_string();

  Basic_string& operator=(const Basic_string& other);
  Basic_string& operator=(Basic_string&& other) noexcept;
  Basic_string& operator=(const C* text);
  Basic_string& operator=(C ch);

  // Appends count units of text starting at offset; count 0 changes nothing.
  Basic_string& append(const C* text, uint64_t offset, uint64_t count);
  Basic_string& append(const C* text, uint64_t count) { return append(text, 0, count); }
  Basic_string& append(const C* text) { return append(text, 0, Length(text)); }
  Basic_string& append(const Basic_string& s) { return append(s.data(), 0, s.m_uiSize); }
  Basic_string& append(uint64_t count, C ch);
  // Replaces the content by count units of text from offset; count 0 empties.
  Basic_string& assign(const C* text, uint64_t offset, uint64_t count);
  Basic_string& assign(const C* text, uint64_t count) { return assign(text, 0, count); }
  Basic_string& assign(const C* text) { return assign(text, 0, Length(text)); }
  Basic_string& assign(const Basic_string& s) { return assign(s.data(), 0, s.m_uiSize); }
  // Grows the buffer to exactly `capacity` units when that is more than now.
  void reserve(uint64_t capacity);
  // New units are filled with ch; growth is to exactly `count`.
  void resize(uint64_t count, C ch = C(0));
  void clear() noexcept;
  void push_back(C ch);
  void pop_back() noexcept;
  void swap(Basic_string& other) noexcept;

  uint64_t size() const noexcept { return m_uiSize; }
  uint64_t length() const noexcept { return m_uiSize; }
  uint64_t capacity() const noexcept { return m_uiCapacity; }
  bool empty() const noexcept { return m_uiSize == 0; }
  const C* c_str() const noexcept { return data(); }
  const C* data() const noexcept { return IsHeap() ? m_pHeap : m_aInline; }
  C* data() noexcept { return IsHeap() ? m_pHeap : m_aInline; }

  C& operator[](uint64_t i) noexcept { return data()[i]; }
  const C& operator[](uint64_t i) const noexcept { return data()[i]; }
  C& front() noexcept { return data()[0]; }
  const C& front() const noexcept { return data()[0]; }
  C& back() noexcept { return data()[m_uiSize - 1]; }
  const C& back() const noexcept { return data()[m_uiSize - 1]; }
  C* begin() noexcept { return data(); }
  C* end() noexcept { return data() + m_uiSize; }
  const C* begin() const noexcept { return data(); }
  const C* end() const noexcept { return data() + m_uiSize; }

  Basic_string& insert(uint64_t pos, const C* text, uint64_t count) {
    return replace(pos, 0, text, count);
  }
  Basic_string& insert(uint64_t pos, const C* text) { return replace(pos, 0, text, Length(text)); }
  Basic_string& insert(uint64_t pos, const Basic_string& s) {
    return replace(pos, 0, s.data(), s.m_uiSize);
  }
  Basic_string& insert(uint64_t pos, uint64_t count, C ch);
  Basic_string& erase(uint64_t pos = 0, uint64_t count = npos);
  // Replaces count units at pos (clamped to the text) by n units of text.
  Basic_string& replace(uint64_t pos, uint64_t count, const C* text, uint64_t n);
  Basic_string& replace(uint64_t pos, uint64_t count, const C* text) {
    return replace(pos, count, text, Length(text));
  }
  Basic_string& replace(uint64_t pos, uint64_t count, const Basic_string& s) {
    return replace(pos, count, s.data(), s.m_uiSize);
  }
  Basic_string substr(uint64_t pos = 0, uint64_t count = npos) const;

  uint64_t find(const C* text, uint64_t pos, uint64_t n) const noexcept;
  uint64_t find(const C* text, uint64_t pos = 0) const noexcept { return find(text, pos, Length(text)); }
  uint64_t find(const Basic_string& s, uint64_t pos = 0) const noexcept {
    return find(s.data(), pos, s.m_uiSize);
  }
  uint64_t find(C ch, uint64_t pos = 0) const noexcept;
  // Last match starting at or before pos.
  uint64_t rfind(const C* text, uint64_t pos, uint64_t n) const noexcept;
  uint64_t rfind(const C* text, uint64_t pos = npos) const noexcept {
    return rfind(text, pos, Length(text));
  }
  uint64_t rfind(const Basic_string& s, uint64_t pos = npos) const noexcept {
    return rfind(s.data(), pos, s.m_uiSize);
  }
  uint64_t rfind(C ch, uint64_t pos = npos) const noexcept;
  uint64_t find_first_of(const C* set, uint64_t pos = 0) const noexcept;
  uint64_t find_last_of(const C* set, uint64_t pos = npos) const noexcept;
  bool contains(const C* text) const noexcept { return find(text) != npos; }
  bool contains(C ch) const noexcept { return find(ch) != npos; }

  bool starts_with(const C* text, uint64_t n) const noexcept {
    return n <= m_uiSize && std::memcmp(data(), text, n * sizeof(C)) == 0;
  }
  bool starts_with(const C* text) const noexcept { return starts_with(text, Length(text)); }
  bool starts_with(const Basic_string& s) const noexcept { return starts_with(s.data(), s.m_uiSize); }
  bool starts_with(C ch) const noexcept { return m_uiSize != 0 && data()[0] == ch; }
  bool ends_with(const C* text, uint64_t n) const noexcept {
    return n <= m_uiSize && std::memcmp(data() + m_uiSize - n, text, n * sizeof(C)) == 0;
  }
  bool ends_with(const C* text) const noexcept { return ends_with(text, Length(text)); }
  bool ends_with(const Basic_string& s) const noexcept { return ends_with(s.data(), s.m_uiSize); }
  bool ends_with(C ch) const noexcept { return m_uiSize != 0 && data()[m_uiSize - 1] == ch; }

  // Lexicographic order of the code units taken as unsigned values.
  int compare(const C* text, uint64_t n) const noexcept;
  int compare(const Basic_string& s) const noexcept { return compare(s.data(), s.m_uiSize); }
  int compare(const C* text) const noexcept { return compare(text, Length(text)); }

  Basic_string& operator+=(const Basic_string& s) { return append(s); }
  Basic_string& operator+=(const C* text) { return append(text); }
  Basic_string& operator+=(C ch) {
    push_back(ch);
    return *this;
  }

  friend bool operator==(const Basic_string& a, const Basic_string& b) noexcept {
    return a.m_uiSize == b.m_uiSize && std::memcmp(a.data(), b.data(), a.m_uiSize * sizeof(C)) == 0;
  }
  friend bool operator==(const Basic_string& a, const C* b) noexcept { return a.compare(b) == 0; }
  friend std::strong_ordering operator<=>(const Basic_string& a, const Basic_string& b) noexcept {
    return a.compare(b) <=> 0;
  }
  friend std::strong_ordering operator<=>(const Basic_string& a, const C* b) noexcept {
    return a.compare(b) <=> 0;
  }

  friend Basic_string operator+(const Basic_string& a, const Basic_string& b) {
    return Concat(a.data(), a.m_uiSize, b.data(), b.m_uiSize);
  }
  friend Basic_string operator+(const Basic_string& a, const C* b) {
    return Concat(a.data(), a.m_uiSize, b, Length(b));
  }
  friend Basic_string operator+(const C* a, const Basic_string& b) {
    return Concat(a, Length(a), b.data(), b.m_uiSize);
  }
  friend Basic_string operator+(const Basic_string& a, C b) { return Concat(a.data(), a.m_uiSize, &b, 1); }
  friend Basic_string operator+(C a, const Basic_string& b) { return Concat(&a, 1, b.data(), b.m_uiSize); }
  friend Basic_string operator+(Basic_string&& a, const Basic_string& b) { return std::move(a.append(b)); }
  friend Basic_string operator+(Basic_string&& a, const C* b) { return std::move(a.append(b)); }
  friend Basic_string operator+(Basic_string&& a, C b) {
    a.push_back(b);
    return std::move(a);
  }

  // Units up to the first zero; a null text has length 0.
  static uint64_t Length(const C* text) noexcept {
    uint64_t n = 0;
    if (text)
      while (text[n] != C(0)) ++n;
    return n;
  }

 private:
  bool IsHeap() const noexcept { return m_uiCapacity > c_uiInlineCapacity; }
  bool Overlaps(const C* text) const noexcept {
    const auto p = reinterpret_cast<uintptr_t>(data());
    const auto t = reinterpret_cast<uintptr_t>(text);
    return t >= p && t <= p + m_uiSize * sizeof(C);
  }
  // A heap buffer of capacity + 1 units; throws std::bad_alloc on failure.
  static C* Allocate(uint64_t capacity);
  // Frees the current heap buffer (if any) and takes `buffer` instead.
  void Adopt(C* buffer, uint64_t capacity) noexcept;
  // Moves the text to a heap buffer of exactly capacity + 1 units.
  void Grow(uint64_t capacity);
  // Replaces `count` units at `pos` by a gap of `n` units (growing to exactly
  // the new size when needed) and returns the gap.
  C* Open(uint64_t pos, uint64_t count, uint64_t n);
  void ResetToInline() noexcept;
  static Basic_string Concat(const C* a, uint64_t na, const C* b, uint64_t nb);

  union {
    C m_aInline[c_uiInlineCapacity + 1];
    C* m_pHeap;
  };
  uint64_t m_uiSize;
  uint64_t m_uiCapacity;
};

extern template class Basic_string<char>;
extern template class Basic_string<char16_t>;
extern template class Basic_string<uint32_t>;

using String = Basic_string<char>;
using WString = Basic_string<char16_t>;
using UString = Basic_string<uint32_t>;

}  // namespace Arvenne

template <typename C>
struct std::hash<Arvenne::Basic_string<C>> {
  size_t operator()(const Arvenne::Basic_string<C>& s) const noexcept {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(s.data()), s.size() * sizeof(C)));
  }
};
