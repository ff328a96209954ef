#include "engine/core/string_functions.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/core/utf.h"

namespace Arvenne {

namespace {

void ReportInvalidParameter(const char* function, const char* what) {
  QV_LOG_ERROR(Core::LOG_COMMON, function, "invalid parameter: %s", what);
}

const unsigned char* Bytes(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

// ---- Conversions: each has a counting pass and a writing pass, so the result
// is allocated once at its exact size and caller buffers are checked first.

uint64_t Utf8ToWideLength(const char* text, uint64_t n) {
  const unsigned char* p = Bytes(text);
  const unsigned char* end = p + n;
  uint64_t units = 0;
  while (p != end) units += Utf::Utf16Length(Utf::DecodeUtf8(p, end));
  return units;
}

void Utf8ToWide(const char* text, uint64_t n, char16_t* out) {
  const unsigned char* p = Bytes(text);
  const unsigned char* end = p + n;
  while (p != end) out = Utf::EncodeUtf16(Utf::DecodeUtf8(p, end), out);
}

uint64_t WideToUtf8Length(const char16_t* text, uint64_t n) {
  const char16_t* end = text + n;
  uint64_t bytes = 0;
  while (text != end) bytes += Utf::Utf8Length(Utf::DecodeUtf16(text, end));
  return bytes;
}

void WideToUtf8(const char16_t* text, uint64_t n, char* out) {
  const char16_t* end = text + n;
  while (text != end) out = Utf::EncodeUtf8(Utf::DecodeUtf16(text, end), out);
}

uint64_t WideToLatin1Length(const char16_t* text, uint64_t n) {
  const char16_t* end = text + n;
  uint64_t bytes = 0;
  for (; text != end; ++bytes) Utf::DecodeUtf16(text, end);
  return bytes;
}

void WideToLatin1(const char16_t* text, uint64_t n, char* out) {
  const char16_t* end = text + n;
  while (text != end) {
    const uint32_t cp = Utf::DecodeUtf16(text, end);
    *out++ = cp <= 0xFF ? static_cast<char>(cp) : '?';
  }
}

template <typename C>
int FailBuffer(C* buffer, uint64_t count) {
  if (buffer && count != 0) buffer[0] = C(0);
  return c_iResultFail;
}

}  // namespace

WString ConvertASCIIToWideChar(const String& text) {
  const uint64_t n = StrLen(text.c_str());
  WString result;
  result.resize(n);
  for (uint64_t i = 0; i < n; ++i) result[i] = static_cast<unsigned char>(text[i]);
  return result;
}

int ConvertASCIIToWideChar(const String& text, char16_t* buffer, uint64_t count) {
  const uint64_t n = StrLen(text.c_str());
  if (n == 0) {
    if (buffer && count != 0) buffer[0] = 0;
    return c_iResultOk;
  }
  if (!buffer) return c_iResultFail;
  if (n >= count) return FailBuffer(buffer, count);
  for (uint64_t i = 0; i < n; ++i) buffer[i] = static_cast<unsigned char>(text[i]);
  buffer[n] = 0;
  return c_iResultOk;
}

WString ConvertUTF8ToWideChar(const String& text) {
  // The whole string: a U+0000 inside it is a character like any other.
  const uint64_t n = text.size();
  WString result;
  result.resize(Utf8ToWideLength(text.c_str(), n));
  Utf8ToWide(text.c_str(), n, result.data());
  return result;
}

namespace {

int ConvertUtf8ToWideWithin(const char* text, uint64_t n, char16_t* buffer, uint64_t count) {
  if (n == 0) {
    if (buffer && count != 0) buffer[0] = 0;
    return c_iResultOk;
  }
  if (!buffer) return c_iResultFail;
  const uint64_t units = Utf8ToWideLength(text, n);
  if (units >= count) return FailBuffer(buffer, count);
  Utf8ToWide(text, n, buffer);
  buffer[units] = 0;
  return c_iResultOk;
}

}  // namespace

int ConvertUTF8ToWideChar(const char* text, char16_t* buffer, uint64_t count) {
  return ConvertUtf8ToWideWithin(text, StrLen(text), buffer, count);
}

int ConvertUTF8ToWideChar(const String& text, char16_t* buffer, uint64_t count) {
  return ConvertUtf8ToWideWithin(text.c_str(), text.size(), buffer, count);
}

String ConvertWideCharToASCII(const WString& text) {
  const uint64_t n = StrLen(text.c_str());
  String result;
  result.resize(WideToLatin1Length(text.c_str(), n));
  WideToLatin1(text.c_str(), n, result.data());
  return result;
}

int ConvertWideCharToASCII(const WString& text, char* buffer, uint64_t count) {
  const uint64_t n = StrLen(text.c_str());
  if (n == 0) {
    if (buffer && count != 0) buffer[0] = 0;
    return c_iResultOk;
  }
  if (!buffer) return c_iResultFail;
  const uint64_t bytes = WideToLatin1Length(text.c_str(), n);
  if (bytes >= count) return FailBuffer(buffer, count);
  WideToLatin1(text.c_str(), n, buffer);
  buffer[bytes] = 0;
  return c_iResultOk;
}

String ConvertWideCharToUTF8(const WString& text) {
  const uint64_t n = StrLen(text.c_str());
  String result;
  result.resize(WideToUtf8Length(text.c_str(), n));
  WideToUtf8(text.c_str(), n, result.data());
  return result;
}

int ConvertWideCharToUTF8(const WString& text, char* buffer, uint64_t count) {
  const uint64_t n = StrLen(text.c_str());
  if (n == 0) {
    if (buffer && count != 0) buffer[0] = 0;
    return c_iResultOk;
  }
  if (!buffer) return c_iResultFail;
  const uint64_t bytes = WideToUtf8Length(text.c_str(), n);
  if (bytes >= count) return FailBuffer(buffer, count);
  WideToUtf8(text.c_str(), n, buffer);
  buffer[bytes] = 0;
  return c_iResultOk;
}

// ---- Comparison, length, search ---------------------------------------------

namespace {

template <typename C>
int CompareUnits(const C* a, const C* b, uint64_t count) {
  using U = std::make_unsigned_t<C>;
  static const C s_empty[1] = {C(0)};
  if (!a) a = s_empty;
  if (!b) b = s_empty;
  for (uint64_t i = 0; i < count; ++i) {
    const U x = static_cast<U>(a[i]);
    const U y = static_cast<U>(b[i]);
    if (x != y) return x < y ? -1 : 1;
    if (x == 0) break;
  }
  return 0;
}

int CodePointDifference(uint32_t a, uint32_t b) {
  const int64_t d = static_cast<int64_t>(a) - static_cast<int64_t>(b);
  if (d > INT_MAX) return INT_MAX;
  if (d < INT_MIN) return INT_MIN;
  return static_cast<int>(d);
}

int CompareCodePoints(const uint32_t* a, const uint32_t* b, uint64_t count) {
  static const uint32_t s_empty[1] = {0};
  if (!a) a = s_empty;
  if (!b) b = s_empty;
  for (uint64_t i = 0; i < count; ++i) {
    if (a[i] != b[i]) return CodePointDifference(a[i], b[i]);
    if (a[i] == 0) break;
  }
  return 0;
}

inline unsigned char AsciiUpper(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }
inline unsigned char AsciiLower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

}  // namespace

int StrCmp(const char* a, const char* b) { return CompareUnits(a, b, ~uint64_t(0)); }
int StrCmp(const char* a, const char* b, uint64_t count) { return CompareUnits(a, b, count); }
int StrCmp(const char16_t* a, const char16_t* b) { return CompareUnits(a, b, ~uint64_t(0)); }
int StrCmp(const char16_t* a, const char16_t* b, uint64_t count) { return CompareUnits(a, b, count); }
int StrCmp(const uint32_t* a, const uint32_t* b) { return CompareCodePoints(a, b, ~uint64_t(0)); }
int StrCmp(const uint32_t* a, const uint32_t* b, uint64_t count) {
  return CompareCodePoints(a, b, count);
}

int Core::StrICmp(const char* a, const char* b) {
  const unsigned char* x = Bytes(a ? a : "");
  const unsigned char* y = Bytes(b ? b : "");
  for (;; ++x, ++y) {
    const int d = AsciiLower(*x) - AsciiLower(*y);
    if (d != 0 || *x == 0) return d;
  }
}

uint64_t StrLen(const char* text) { return String::Length(text); }
uint64_t StrLen(const char16_t* text) { return WString::Length(text); }
uint64_t StrLen(const uint32_t* text) { return UString::Length(text); }

int FindCaseInsensitive(const char* text, const char* pattern) {
  if (!text || text[0] == 0) return -1;
  if (!pattern) pattern = "";
  const unsigned char* t = Bytes(text);
  const unsigned char* p = Bytes(pattern);
  for (int64_t start = 0; t[start] != 0; ++start) {
    int64_t k = 0;
    while (p[k] != 0 && t[start + k] != 0 && AsciiUpper(t[start + k]) == AsciiUpper(p[k])) ++k;
    if (p[k] == 0) return start <= INT_MAX ? static_cast<int>(start) : -1;
  }
  return -1;
}

int GetMatchingFactor(const String& a, const String& b) {
  const int64_t la = static_cast<int64_t>(a.size());
  const int64_t lb = static_cast<int64_t>(b.size());
  if (a == b) return static_cast<int>(3 * la);
  if (la == lb) {
    int64_t i = 0;
    while (i < la && AsciiUpper(a[i]) == AsciiUpper(b[i])) ++i;
    if (i == la) return static_cast<int>(2 * la);
  }
  // Runs are followed along each diagonal (fixed offset between the two
  // strings) from its first allowed start, which finds the same longest run
  // as trying every pair of starts, in time proportional to la * lb.
  int64_t best = 0;
  for (int64_t d = -(la - 2); d <= lb - 2; ++d) {
    int64_t i = d < 0 ? -d : 0;
    int64_t j = d < 0 ? 0 : d;
    if (i > la - 2 || j > lb - 2) continue;
    int64_t run = 0;
    for (; i < la && j < lb; ++i, ++j) {
      run = a[i] == b[j] ? run + 1 : 0;
      if (run > best) best = run;
    }
  }
  return static_cast<int>(best);
}

bool IsValidUtf8String(const String& text) { return IsValidUtf8String(text.c_str(), text.size()); }

bool IsValidUtf8String(const char* text, uint64_t length) {
  if (length == 0) return true;
  if (!text) return false;
  const unsigned char* p = Bytes(text);
  const unsigned char* end = p + length;
  // The decoder every conversion uses, so that what it calls well-formed
  // here converts without a replacement there.
  while (p != end) {
    uint32_t cp = 0;
    const int n = Utf::ReadUtf8Sequence(p, end, cp);
    if (n <= 0) return false;
    p += n;
  }
  return true;
}

// ---- Case ----------------------------------------------------------------------

// Simple one-to-one case pairs of the scripts the game's text uses.
char16_t ToLower(char16_t c) {
  const unsigned u = c;
  auto evenUpper = [&](unsigned lo, unsigned hi) { return u >= lo && u <= hi && (u & 1) == 0; };
  auto oddUpper = [&](unsigned lo, unsigned hi) { return u >= lo && u <= hi && (u & 1) == 1; };
  if (u < 0x80) return static_cast<char16_t>(AsciiLower(static_cast<unsigned char>(u)));
  if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<char16_t>(u + 32);
  if (u < 0x100) return c;
  if (u == 0x130) return u'i';
  if (u == 0x178) return 0xFF;
  if (evenUpper(0x100, 0x12F) || evenUpper(0x132, 0x137) || oddUpper(0x139, 0x148) ||
      evenUpper(0x14A, 0x177) || oddUpper(0x179, 0x17E))
    return static_cast<char16_t>(u + 1);
  if (u == 0x386) return 0x3AC;
  if (u >= 0x388 && u <= 0x38A) return static_cast<char16_t>(u + 37);
  if (u == 0x38C) return 0x3CC;
  if (u == 0x38E || u == 0x38F) return static_cast<char16_t>(u + 63);
  if ((u >= 0x391 && u <= 0x3A1) || (u >= 0x3A3 && u <= 0x3AB)) return static_cast<char16_t>(u + 32);
  if (u >= 0x400 && u <= 0x40F) return static_cast<char16_t>(u + 80);
  if (u >= 0x410 && u <= 0x42F) return static_cast<char16_t>(u + 32);
  if (u == 0x4C0) return 0x4CF;
  if (evenUpper(0x460, 0x481) || evenUpper(0x48A, 0x4BF) || oddUpper(0x4C1, 0x4CE) ||
      evenUpper(0x4D0, 0x52F))
    return static_cast<char16_t>(u + 1);
  if (u >= 0xFF21 && u <= 0xFF3A) return static_cast<char16_t>(u + 32);
  return c;
}

char16_t ToUpper(char16_t c) {
  const unsigned u = c;
  auto oddLower = [&](unsigned lo, unsigned hi) { return u >= lo && u <= hi && (u & 1) == 1; };
  auto evenLower = [&](unsigned lo, unsigned hi) { return u >= lo && u <= hi && (u & 1) == 0; };
  if (u < 0x80) return static_cast<char16_t>(AsciiUpper(static_cast<unsigned char>(u)));
  if (u == 0xB5) return 0x39C;
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char16_t>(u - 32);
  if (u == 0xFF) return 0x178;
  if (u < 0x100) return c;
  if (u == 0x131) return u'I';
  if (u == 0x17F) return u'S';
  if (oddLower(0x100, 0x12F) || oddLower(0x132, 0x137) || evenLower(0x139, 0x148) ||
      oddLower(0x14A, 0x177) || evenLower(0x179, 0x17E))
    return static_cast<char16_t>(u - 1);
  if (u == 0x3AC) return 0x386;
  if (u >= 0x3AD && u <= 0x3AF) return static_cast<char16_t>(u - 37);
  if (u == 0x3CC) return 0x38C;
  if (u == 0x3CD || u == 0x3CE) return static_cast<char16_t>(u - 63);
  if (u == 0x3C2) return 0x3A3;
  if (u >= 0x3B1 && u <= 0x3CB) return static_cast<char16_t>(u - 32);
  if (u >= 0x430 && u <= 0x44F) return static_cast<char16_t>(u - 32);
  if (u >= 0x450 && u <= 0x45F) return static_cast<char16_t>(u - 80);
  if (u == 0x4CF) return 0x4C0;
  if (oddLower(0x460, 0x481) || oddLower(0x48A, 0x4BF) || evenLower(0x4C1, 0x4CE) ||
      oddLower(0x4D0, 0x52F))
    return static_cast<char16_t>(u - 1);
  if (u >= 0xFF41 && u <= 0xFF5A) return static_cast<char16_t>(u - 32);
  return c;
}

namespace {

template <typename S>
S& MapInPlace(S& text, bool upper) {
  for (auto& c : text) c = upper ? ToUpper(c) : ToLower(c);
  return text;
}

}  // namespace

String& ToLower(String& text) { return MapInPlace(text, false); }
String& ToUpper(String& text) { return MapInPlace(text, true); }
WString& ToLower(WString& text) { return MapInPlace(text, false); }
WString& ToUpper(WString& text) { return MapInPlace(text, true); }
String ToLower(const String& text) {
  String copy(text);
  return MapInPlace(copy, false);
}
String ToUpper(const String& text) {
  String copy(text);
  return MapInPlace(copy, true);
}
WString ToLower(const WString& text) {
  WString copy(text);
  return MapInPlace(copy, false);
}
WString ToUpper(const WString& text) {
  WString copy(text);
  return MapInPlace(copy, true);
}

// ---- Numbers and names ----------------------------------------------------------

String StringFrom(int value) { return Sprintf("%d", value); }
String StringFrom(unsigned int value) { return Sprintf("%u", value); }
String StringFrom(float value) { return Sprintf("%f", static_cast<double>(value)); }

// strtol and friends rather than sscanf: sscanf's behaviour on out-of-range
// numbers is undefined.
bool StringTo(const char* text, int* out) {
  if (!text || !out) return false;
  char* end;
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  if (end == text || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
  *out = static_cast<int>(v);
  return true;
}

bool StringTo(const char* text, unsigned int* out) {
  if (!text || !out) return false;
  const char* p = text;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
  if (*p == '-') return false;
  char* end;
  errno = 0;
  const unsigned long v = std::strtoul(p, &end, 10);
  if (end == p || errno == ERANGE || v > UINT_MAX) return false;
  *out = static_cast<unsigned int>(v);
  return true;
}

bool StringTo(const char* text, float* out) {
  if (!text || !out) return false;
  char* end;
  errno = 0;
  const float v = std::strtof(text, &end);
  if (end == text || (errno == ERANGE && std::isinf(v))) return false;
  *out = v;
  return true;
}

bool StringToInt8(const String& text, int8_t& out) {
  const char* p = text.c_str();
  char* end;
  errno = 0;
  const long v = std::strtol(p, &end, 10);
  if (end == p || errno == ERANGE || v > 126 || v < -128) return false;
  out = static_cast<int8_t>(v);
  return true;
}

String MakeSafeForPath(const String& text) {
  String result;
  result.reserve(text.size());
  for (char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
        c == '-')
      result.push_back(c);
    else if (c == ' ' || c == '(' || c == ')')
      result.push_back('_');
  }
  return result;
}

// ---- Raw buffers --------------------------------------------------------------

void* Core::MemCpy(void* destination, uint64_t destinationSize, const void* source,
                   uint64_t sourceSize) {
  if (sourceSize == 0) return destination;
  if (!destination) {
    ReportInvalidParameter("Core::MemCpy", "null destination");
    return nullptr;
  }
  if (!source || destinationSize < sourceSize) {
    std::memset(destination, 0, destinationSize);
    ReportInvalidParameter("Core::MemCpy", source ? "destination too small" : "null source");
    return nullptr;
  }
  std::memmove(destination, source, sourceSize);
  return destination;
}

char* Core::StrCopy(char* destination, uint64_t destinationSize, const char* source) {
  if (!destination || destinationSize == 0) {
    ReportInvalidParameter("Core::StrCopy", "null or empty destination");
    return nullptr;
  }
  if (!source) {
    destination[0] = 0;
    ReportInvalidParameter("Core::StrCopy", "null source");
    return nullptr;
  }
  const uint64_t n = strnlen(source, destinationSize);
  if (n == destinationSize) {
    destination[0] = 0;
    ReportInvalidParameter("Core::StrCopy", "destination too small");
    return nullptr;
  }
  std::memmove(destination, source, n + 1);
  return destination;
}

}  // namespace Arvenne
