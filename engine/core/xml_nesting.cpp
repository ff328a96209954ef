#include "engine/core/xml_nesting.h"

#include <cstring>

namespace Arvenne::Core {

namespace {

// Past the end of `marker` from p, or at the terminator when it is missing.
const char* SkipPast(const char* p, const char* marker) {
  const char* found = std::strstr(p, marker);
  return found ? found + std::strlen(marker) : p + std::strlen(p);
}

}  // namespace

void FillXmlParseBuffer(char* buffer, const char* text, size_t length) {
  if (length) std::memcpy(buffer, text, length);
  buffer[length] = '\r';
  buffer[length + 1] = '\n';
  std::memset(buffer + length + 2, 0, 1 + c_uiXmlTextPadding);
}

bool IsXmlNestingWithin(const char* text, int maxDepth) {
  int depth = 0;
  const char* p = text;
  while (*p) {
    if (*p != '<') {
      ++p;
      continue;
    }
    if (std::strncmp(p, "<!--", 4) == 0) {
      p = SkipPast(p + 4, "-->");
    } else if (std::strncmp(p, "<![CDATA[", 9) == 0) {
      p = SkipPast(p + 9, "]]>");
    } else if (p[1] == '?' || p[1] == '!') {
      p = SkipPast(p + 2, ">");
    } else if (p[1] == '/') {
      if (depth > 0) --depth;
      p = SkipPast(p + 2, ">");
    } else {
      if (++depth > maxDepth) return false;
      // The rest of the tag; quoted attribute values may hold '>' and '/'.
      for (++p; *p && *p != '>'; ++p) {
        if (*p == '"' || *p == '\'') {
          const char* close = std::strchr(p + 1, *p);
          if (!close) return true;
          p = close;
        }
      }
      if (*p == '>') {
        if (p[-1] == '/') --depth;
        ++p;
      }
    }
  }
  return true;
}

}  // namespace Arvenne::Core
