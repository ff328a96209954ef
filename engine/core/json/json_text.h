// Character-level pieces of JSON text shared by the engine's JSON readers:
// white space, hexadecimal digits, the four digits of a \u escape, the number
// syntax and the nesting limit. Both readers take them from here so that a
// document one of them accepts the other accepts too.
#pragma once

#include <cstdint>

namespace Arvenne::Core::Json {

// Containers nest at most this deep; the next opening bracket is refused.
// The in-place reader works with a fixed stack of this many levels, and the
// tree reader, which recurses, keeps to the same limit.
constexpr int c_iMaxDepth = 32;

}  // namespace Arvenne::Core::Json

namespace Arvenne::Core::Json::Text {

// Space and the characters 0x09 to 0x0D: the readers' lenient rule.
inline bool IsSpace(char c) { return c == ' ' || (c >= 0x09 && c <= 0x0D); }
// White space as RFC 8259 has it: space, tab, line feed and carriage return.
inline bool IsStrictSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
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

// Scans the number starting at `p` by the JSON grammar: an optional minus, an
// integer part without leading zeros, an optional fraction and exponent that
// each carry at least one digit. One leniency of the engine's in-place reader
// is kept for both readers' lenient rules: a minus may be followed directly
// by the fraction ("-.5"); the strict rules refuse it.
// Returns the end of the number, or null with `fail` at the first character
// that breaks the grammar. Stops at a terminator.
template <typename CharPtr>
inline CharPtr ScanNumber(CharPtr p, CharPtr& fail, bool strict = false) {
  auto digits = [&p, &fail]() {
    if (!IsDigit(*p)) {
      fail = p;
      return false;
    }
    while (IsDigit(*p)) ++p;
    return true;
  };
  const bool negative = *p == '-';
  if (negative) ++p;
  const bool bareFraction = !strict && negative && *p == '.';
  if (*p == '0') {
    if (IsDigit(*++p)) {
      fail = p;
      return nullptr;
    }
  } else if (!bareFraction && !digits()) {
    return nullptr;
  }
  if (*p == '.') {
    ++p;
    if (!digits()) return nullptr;
  }
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    if (!digits()) return nullptr;
  }
  return p;
}

inline bool IsHighSurrogate(uint32_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate(uint32_t u) { return u >= 0xDC00 && u <= 0xDFFF; }
inline uint32_t CombineSurrogates(uint32_t high, uint32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

}  // namespace Arvenne::Core::Json::Text
