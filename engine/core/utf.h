// Code point level UTF-8 / UTF-16 coding shared by the string conversions,
// the glyph readers and the wide formatter. Decoding never fails: every ill-formed piece becomes one
// U+FFFD (one per maximal ill-formed subpart, as the Unicode Standard
// recommends), so broken text from files still shows something sensible.
#pragma once

#include <cstdint>

namespace Arvenne::Utf {

constexpr uint32_t c_uiReplacement = 0xFFFD;

// Reads the UTF-8 sequence at p by the Unicode Standard's table of
// well-formed byte sequences: no overlong forms, no encoded surrogates, nothing
// above U+10FFFF, every following byte checked. Returns the sequence's length
// with its code point in cp, or, for an ill-formed sequence, minus the length
// of its maximal subpart (the bytes that one replacement or one refusal
// covers, at least 1). A null end reads up to a zero byte, which is never a
// following byte, so a terminator is never read past.
inline int ReadUtf8Sequence(const unsigned char* p, const unsigned char* end, uint32_t& cp) {
  const unsigned b0 = p[0];
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  int extra;
  unsigned lo = 0x80, hi = 0xBF;  // allowed range of the second byte
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    extra = 1;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    extra = 2;
    cp = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;  // no encoded surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    extra = 3;
    cp = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return -1;
  }
  for (int i = 1; i <= extra; ++i) {
    if (end != nullptr && p + i >= end) return -i;
    const unsigned b = p[i];
    if (b < lo || b > hi) return -i;
    lo = 0x80;
    hi = 0xBF;
    cp = (cp << 6) | (b & 0x3F);
  }
  return extra + 1;
}

// Decodes one code point from [p, end) and advances p by at least one byte.
inline uint32_t DecodeUtf8(const unsigned char*& p, const unsigned char* end) {
  uint32_t cp = 0;
  const int length = ReadUtf8Sequence(p, end, cp);
  if (length > 0) {
    p += length;
    return cp;
  }
  p += -length;
  return c_uiReplacement;
}

// Decodes one code point from UTF-16; a lone surrogate gives U+FFFD.
inline uint32_t DecodeUtf16(const char16_t*& p, const char16_t* end) {
  const uint32_t u = *p++;
  if (u < 0xD800 || u > 0xDFFF) return u;
  if (u <= 0xDBFF && p != end && *p >= 0xDC00 && *p <= 0xDFFF) {
    const uint32_t low = *p++;
    return 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00);
  }
  return c_uiReplacement;
}

// Number of UTF-16 units / UTF-8 bytes a code point takes.
inline int Utf16Length(uint32_t cp) { return cp >= 0x10000 ? 2 : 1; }
inline int Utf8Length(uint32_t cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

inline char16_t* EncodeUtf16(uint32_t cp, char16_t* out) {
  if (cp < 0x10000) {
    *out++ = static_cast<char16_t>(cp);
  } else {
    cp -= 0x10000;
    *out++ = static_cast<char16_t>(0xD800 + (cp >> 10));
    *out++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
  }
  return out;
}

inline char* EncodeUtf8(uint32_t cp, char* out) {
  if (cp < 0x80) {
    *out++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out++ = static_cast<char>(0xC0 | (cp >> 6));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (cp >> 12));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (cp >> 18));
    *out++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

}  // namespace Arvenne::Utf
