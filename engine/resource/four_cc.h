// Four-character codes: the 32-bit names of chunks and file kinds.
//
// The first character is the least significant byte, so a code written with
// VirtualFile::WriteLittleEndian lands in the file as its four characters in
// order ("RIFF" is 0x46464952).
#pragma once

#include <cstdint>

#include "engine/core/string.h"

namespace Arvenne::Core {

class FourCC {
 public:
  constexpr FourCC() = default;
  constexpr FourCC(uint32_t value) : m_uiValue(value) {}  // NOLINT: codes convert freely
  constexpr FourCC(unsigned char a, unsigned char b, unsigned char c, unsigned char d)
      : m_uiValue(uint32_t(a) | uint32_t(b) << 8 | uint32_t(c) << 16 | uint32_t(d) << 24) {}
  // The first four characters; a shorter text leaves the missing bytes 0.
  explicit FourCC(const String& text);
  // A code written as a literal: FourCC::FromText("LIST").
  static constexpr FourCC FromText(const char (&text)[5]) {
    return FourCC(static_cast<unsigned char>(text[0]), static_cast<unsigned char>(text[1]),
                  static_cast<unsigned char>(text[2]), static_cast<unsigned char>(text[3]));
  }

  constexpr FourCC& operator=(uint32_t value) {
    m_uiValue = value;
    return *this;
  }
  constexpr bool operator==(const FourCC& other) const { return m_uiValue == other.m_uiValue; }
  constexpr bool operator==(uint32_t value) const { return m_uiValue == value; }
  constexpr operator uint32_t() const { return m_uiValue; }  // NOLINT

  // Character i (0 to 3); 0 for any other index.
  constexpr char operator[](unsigned int i) const {
    return i < 4 ? static_cast<char>((m_uiValue >> (8 * i)) & 0xFFu) : '\0';
  }
  // The four characters, cut at the first zero byte.
  String ToString() const;

 private:
  uint32_t m_uiValue = 0;
};

}  // namespace Arvenne::Core
