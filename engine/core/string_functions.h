// Free functions over engine text: encoding conversions, printf-style
// formatting into strings and fixed buffers, comparison, case mapping, number
// parsing and printing, search, a similarity score, a UTF-8 validity test and
// a file-name sanitiser.
//
// Formatting works first in per-thread scratch buffers (16384 units each), so
// any thread may format and an output that fits costs one allocation at most.
// Every write into a caller's buffer is bounded by the size the caller gives.
// Misuse that the C run time would answer with its invalid-parameter handler
// (null buffers, outputs that do not fit) is logged as an error and reported
// through the result instead of ending the process.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "engine/core/string.h"

#define QV_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))

namespace Arvenne {

// Matches exactly an argument list, so that a call such as SprintfLen("%d", 0)
// never picks the argument-list overload by converting 0 to a pointer.
template <typename T>
concept FormatArgList = std::is_same_v<T, decltype(+std::declval<va_list&>())>;

constexpr uint64_t c_uiFormatBufferSize = 16384;

// ---- Encoding conversions -------------------------------------------------
// The narrow "ASCII" side is the ANSI code page, which on this platform is
// Latin-1: bytes map to U+0000-U+00FF and wide text outside that range becomes
// '?'. The UTF-8 side replaces ill-formed input (and lone surrogates) with
// U+FFFD. Input is read up to its first zero. The string forms convert text of
// any length; the buffer forms return 0, or c_iResultFail (leaving an empty
// text when count allows) when the output and its terminator do not fit.
WString ConvertASCIIToWideChar(const String& text);
int ConvertASCIIToWideChar(const String& text, char16_t* buffer, uint64_t count);
WString ConvertUTF8ToWideChar(const String& text);
int ConvertUTF8ToWideChar(const String& text, char16_t* buffer, uint64_t count);
int ConvertUTF8ToWideChar(const char* text, char16_t* buffer, uint64_t count);
String ConvertWideCharToASCII(const WString& text);
int ConvertWideCharToASCII(const WString& text, char* buffer, uint64_t count);
String ConvertWideCharToUTF8(const WString& text);
int ConvertWideCharToUTF8(const WString& text, char* buffer, uint64_t count);

// ---- Formatting ------------------------------------------------------------
// Sprintf forms replace the string's content and return its length, or empty
// it and return -1 when the format is in error.
String Sprintf(const char* format, ...) QV_PRINTF_FORMAT(1, 2);
int Sprintf(String& out, const char* format, ...) QV_PRINTF_FORMAT(2, 3);
int SprintfArgs(String& out, const char* format, va_list args) QV_PRINTF_FORMAT(2, 0);

// Wide formats follow the wide-printf convention of the platform the engine
// came from: %s and %c take char16_t text, %S, %hs, %C and %hc take narrow
// (UTF-8) text, %ls/%lc are wide again. Numbers use the C library's rules.
// %n is refused as an error.
WString WSprintf(const char16_t* format, ...);
int WSprintf(WString& out, const char16_t* format, ...);
int WSprintfArgs(WString& out, const char16_t* format, va_list args);
// Writes at most count units; when the output fills the buffer exactly no
// terminator follows. Returns the number of units, or -1 when the output did
// not fit or the format is in error.
int WSNprintf(char16_t* buffer, uint64_t count, const char16_t* format, ...);

namespace Detail {
int SprintfLenArgs(const char* format, va_list args) QV_PRINTF_FORMAT(1, 0);
bool SprintfOutArgs(char* buffer, uint64_t size, const char* format, va_list args)
    QV_PRINTF_FORMAT(3, 0);
int VSNPrintFArgs(char* buffer, uint64_t size, uint64_t maxCount, const char* format, va_list args)
    QV_PRINTF_FORMAT(4, 0);
}  // namespace Detail

// The length the output would have, or -1.
int SprintfLen(const char* format, ...) QV_PRINTF_FORMAT(1, 2);
template <FormatArgList V>
int SprintfLen(const char* format, V args) {
  return Detail::SprintfLenArgs(format, args);
}

// Formats into buffer (size bytes with terminator); false when the output was
// cut (the cut text stays in the buffer) or the format is in error.
bool SprintfOut(char* buffer, uint64_t size, const char* format, ...) QV_PRINTF_FORMAT(3, 4);
template <FormatArgList V>
bool SprintfOut(char* buffer, uint64_t size, const char* format, V args) {
  return Detail::SprintfOutArgs(buffer, size, format, args);
}

namespace Core {

// maxCount value meaning "as much as fits, then cut".
constexpr uint64_t c_uiTruncate = ~uint64_t(0);

// Checked bounded formatting. VSNPrintF writes at most min(maxCount, size - 1)
// characters and a terminator; output longer than maxCount is cut and gives
// -1, as does output that overflows the buffer when maxCount is c_uiTruncate.
// Output that overflows the buffer otherwise empties it, logs an error and
// gives -1. SPrintF / VSPrintF accept only output that fits whole.
int VSNPrintF(char* buffer, uint64_t size, uint64_t maxCount, const char* format, ...)
    QV_PRINTF_FORMAT(4, 5);
template <FormatArgList V>
int VSNPrintF(char* buffer, uint64_t size, uint64_t maxCount, const char* format, V args) {
  return Detail::VSNPrintFArgs(buffer, size, maxCount, format, args);
}
int SPrintF(char* buffer, uint64_t size, const char* format, ...) QV_PRINTF_FORMAT(3, 4);
int VSPrintF(char* buffer, uint64_t size, const char* format, va_list args) QV_PRINTF_FORMAT(3, 0);

}  // namespace Core

// ---- Comparison, length, search -------------------------------------------
// Null texts compare and measure as empty ones.
// char and char16_t: code units as unsigned values; the result is -1, 0 or 1.
int StrCmp(const char* a, const char* b);
int StrCmp(const char* a, const char* b, uint64_t count);
int StrCmp(const char16_t* a, const char16_t* b);
int StrCmp(const char16_t* a, const char16_t* b, uint64_t count);
// Code points: the difference of the first differing pair (or terminators).
int StrCmp(const uint32_t* a, const uint32_t* b);
int StrCmp(const uint32_t* a, const uint32_t* b, uint64_t count);

namespace Core {
// Ignores ASCII case; returns the difference of the first differing
// lower-cased bytes.
int StrICmp(const char* a, const char* b);
}  // namespace Core

uint64_t StrLen(const char* text);
uint64_t StrLen(const char16_t* text);
uint64_t StrLen(const uint32_t* text);

// First position of pattern in text ignoring ASCII case, or -1. An empty
// pattern matches at 0 of a non-empty text; an empty text never matches.
int FindCaseInsensitive(const char* text, const char* pattern);
inline int FindCaseInsensitive(const String& text, const String& pattern) {
  return FindCaseInsensitive(text.c_str(), pattern.c_str());
}

// Similarity of two names: 3 x length when equal, 2 x length when equal
// ignoring ASCII case, else the longest run of equal bytes at matching offsets
// (starts before the last byte of each string only).
int GetMatchingFactor(const String& a, const String& b);

// Well-formed UTF-8 over exactly `length` bytes (zero bytes included).
bool IsValidUtf8String(const String& text);
bool IsValidUtf8String(const char* text, uint64_t length);

// ---- Case, numbers, names --------------------------------------------------
// Narrow text changes ASCII letters only. Wide text maps each UTF-16 unit with
// the engine's own simple case table (Latin-1, Latin Extended-A, Greek,
// Cyrillic, full-width Latin), independent of the process locale.
inline char ToLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
inline char ToUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
char16_t ToLower(char16_t c);
char16_t ToUpper(char16_t c);
String& ToLower(String& text);
String& ToUpper(String& text);
WString& ToLower(WString& text);
WString& ToUpper(WString& text);
String ToLower(const String& text);
String ToUpper(const String& text);
WString ToLower(const WString& text);
WString ToUpper(const WString& text);

// "%d", "%u" and "%f" (six decimals).
String StringFrom(int value);
String StringFrom(unsigned int value);
String StringFrom(float value);
// Reads one value in the same formats after optional blanks; text after the
// number is ignored. False (out untouched) when no number is there or it is
// out of range.
bool StringTo(const char* text, int* out);
bool StringTo(const char* text, unsigned int* out);
bool StringTo(const char* text, float* out);
// A base-10 value in [-128, 126]; 127 is refused as it always was.
bool StringToInt8(const String& text, int8_t& out);

// Letters, digits, '_' and '-' stay; blank, '(' and ')' become '_'; every
// other character is dropped.
String MakeSafeForPath(const String& text);

// ---- Raw buffers -------------------------------------------------------------
namespace Core {
// Checked copy: a source size of 0 does nothing and returns destination. A
// null destination, a null source or a destination smaller than the source is
// logged, the destination (when there is one) is zero-filled, and null is
// returned. Overlapping ranges are allowed.
void* MemCpy(void* destination, uint64_t destinationSize, const void* source, uint64_t sourceSize);
// Checked string copy: null destination or size 0, null source, or a source
// that does not fit with its terminator is logged; the destination (when
// there is one) is left empty and null is returned.
char* StrCopy(char* destination, uint64_t destinationSize, const char* source);
}  // namespace Core

}  // namespace Arvenne
