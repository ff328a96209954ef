#include "engine/core/string_reader.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "engine/core/string_functions.h"

namespace Arvenne::Core::StringReader {

namespace {

// Moves past blanks and 9-13; false when there is no text to read.
bool SkipBlanks(const char** cursor) {
  if (!cursor || !*cursor) return false;
  const char* p = *cursor;
  while (*p == ' ' || (*p >= 9 && *p <= 13)) ++p;
  *cursor = p;
  return true;
}

// Parses with `parse` and stores the result through `store` when at least one
// character was consumed.
template <typename Parse, typename Store>
bool ReadNumber(const char** cursor, Parse parse, Store store) {
  if (!SkipBlanks(cursor)) return false;
  char* stop = nullptr;
  errno = 0;
  const auto value = parse(*cursor, &stop);
  if (stop == *cursor) return false;
  store(value);
  *cursor = stop;
  return true;
}

}  // namespace

bool ReadInt32(int& out, const char** cursor) {
  return ReadNumber(
      cursor, [](const char* s, char** e) { return std::strtoll(s, e, 10); },
      [&](long long v) { out = v < INT_MIN ? INT_MIN : v > INT_MAX ? INT_MAX : static_cast<int>(v); });
}

bool ReadInt64(int64_t& out, const char** cursor) {
  return ReadNumber(
      cursor, [](const char* s, char** e) { return std::strtoll(s, e, 10); },
      [&](long long v) { out = v; });
}

bool ReadUInt32(unsigned int& out, const char** cursor) {
  // A 32-bit unsigned reader: a magnitude above 0xFFFFFFFF saturates, a
  // negative one within range wraps modulo 2^32.
  return ReadNumber(
      cursor,
      [](const char* s, char** e) {
        const unsigned long long raw = std::strtoull(s, e, 10);
        const bool overflow = errno == ERANGE;
        const char* p = s;
        while (*p == ' ' || (*p >= 9 && *p <= 13)) ++p;
        const bool negative = *p == '-';
        const unsigned long long magnitude = negative ? 0ull - raw : raw;
        if (overflow || magnitude > UINT_MAX) return static_cast<unsigned int>(UINT_MAX);
        return static_cast<unsigned int>(raw);
      },
      [&](unsigned int v) { out = v; });
}

bool ReadUInt64(uint64_t& out, const char** cursor) {
  return ReadNumber(
      cursor, [](const char* s, char** e) { return std::strtoull(s, e, 10); },
      [&](unsigned long long v) { out = v; });
}

bool ReadFloat(float& out, const char** cursor) {
  return ReadNumber(
      cursor, [](const char* s, char** e) { return std::strtod(s, e); },
      [&](double v) { out = static_cast<float>(v); });
}

bool ReadBool(bool& out, const char** cursor) {
  if (!cursor || !*cursor) return false;
  const char* p = *cursor;
  if (*p == '0' || *p == '1') {
    out = *p == '1';
    return true;
  }
  if (StrICmp(p, "false") == 0) {
    out = false;
    return true;
  }
  if (StrICmp(p, "true") == 0) {
    out = true;
    return true;
  }
  return false;
}

bool ReadASCIISeparator(const char* separator, const uint32_t** cursor, const uint32_t* end) {
  if (!separator || !*separator || !cursor || !*cursor) return false;
  const uint32_t* p = *cursor;
  while (*separator && p < end && *p == static_cast<uint8_t>(*separator)) {
    ++p;
    ++separator;
  }
  if (*separator) return false;
  *cursor = p;
  return true;
}

bool ReadUntilASCIIString(const char* text, const uint32_t** cursor, const uint32_t* end) {
  if (!text || !cursor || !*cursor) return false;
  for (const uint32_t* start = *cursor; start < end; ++start) {
    const uint32_t* p = start;
    const char* t = text;
    while (*t && p < end && *p == static_cast<uint8_t>(*t)) {
      ++p;
      ++t;
    }
    if (!*t) {
      *cursor = start;
      return true;
    }
  }
  return false;
}

}  // namespace Arvenne::Core::StringReader
