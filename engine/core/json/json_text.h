// Character-level pieces of JSON text shared by the engine's JSON readers:
// white space, hexadecimal digits and the four digits of a \u escape.
#pragma once

#include <cstdint>

namespace Arvenne::Core::Json::Text {

// Space and the characters 0x09 to 0x0D.
inline bool IsSpace(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }
inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

inline int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads exactly four hexadecimal digits at `p` and returns their value, or -1
// with `p` left at the first character that is not one. Stops at a
// terminator, so it never reads past the end of the text.
template <typename CharPtr>
inline int ReadHex4(CharPtr& p) {
  int code = 0;
  for (int i = 0; i < 4; ++i, ++p) {
    const int d = HexDigit(*p);
    if (d < 0) return -1;
    code = code << 4 | d;
  }
  return code;
}

inline bool IsHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
inline uint32_t CombineSurrogates(uint32_t high, uint32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

}  // namespace Arvenne::Core::Json::Text
