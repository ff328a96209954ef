// Temporary sink until the logger lands: writes every message to stderr.
#include <cstdarg>
#include <cstdio>

#include "engine/core/log.h"

namespace Arvenne::Core {

void LogFormattedMessage(uint16_t level, uint16_t category, const char* file, const char* function,
                         int line, const char* format, ...) {
  char buffer[4096];
  va_list args;
  va_start(args, format);
  vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  static const char* const prefixes[] = {"info : ", "warning : ", "error : "};
  std::fprintf(stderr, "%s(%d) : %s%s\n", file ? file : "", line, level < 3 ? prefixes[level] : "",
               buffer);
}

}  // namespace Arvenne::Core
