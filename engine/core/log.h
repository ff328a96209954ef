// The one logging entry point of the engine. Messages are formatted on the
// caller's stack and handed to the replaceable hook UserLogCallback, whose
// default feeds the info-tracking link (when one is installed) and the logger
// (engine/core/logger.h) with its formatters.
#pragma once

#include <cstdint>

namespace Arvenne::Core {

enum LogLevel : int { LOG_INFO = 0, LOG_WARNING = 1, LOG_ERROR = 2 };

// Category 0 doubles as "every category" in an output's filter.
enum LogCategory : int {
  LOG_COMMON = 0,
  LOG_GRAPHICS = 1,
  LOG_GAME = 2,
  LOG_PHYSIC = 3,
  LOG_AI = 4,
  LOG_AUDIO = 5,
  LOG_ASSETS = 6,
  LOG_SCRIPT = 7,
};

// Size of the stack buffers a message or a formatted line is built in; longer
// texts are cut to fit.
constexpr unsigned c_uiLogBufferSize = 8192;

void LogFormattedMessage(uint16_t level, uint16_t category, const char* file, const char* function,
                         int line, const char* format, ...) __attribute__((format(printf, 6, 7)));

// Bounded printf into the caller's buffer: at most size - 1 characters, and
// the text always ends with a zero (nothing is written when size is 0).
void FormatLogMessage(char* buffer, unsigned size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The link that mirrors log events and indentation scopes to an external
// viewer. It does not exist until a host installs one; while the pointer is
// null the log path skips it.
struct InfoTrackingLink {
  void (*pAddInfoTrackingString)(uint16_t level, uint16_t category, const char* text);
  void (*pAddTab)(uint16_t category, const char* title);
  void (*pRemoveTab)(uint16_t category, const char* title);
};
extern InfoTrackingLink* g_pInfoTrackingLink;

}  // namespace Arvenne::Core

namespace Arvenne {

// Receives every finished event: level, category, source file, function,
// line, message. Null drops every event.
using LogCallback = void (*)(uint16_t level, uint16_t category, const char* file,
                             const char* function, int line, const char* message);
extern LogCallback UserLogCallback;

// Initial value of UserLogCallback: the info-tracking link, then the logger.
void defaultLogCallback(uint16_t level, uint16_t category, const char* file, const char* function,
                        int line, const char* message);

// When on, the logger keeps only the part of a source path after its last
// backslash.
void QvShortenFilename(bool on);
bool GetQvShortenFilename();

}  // namespace Arvenne

// Convenience forms used across the engine. `function` is the caller's
// "Class::Method" name; pass it explicitly where it matters.
#define QV_LOG(level, category, function, ...) \
  ::Arvenne::Core::LogFormattedMessage((level), (category), __FILE__, (function), __LINE__, __VA_ARGS__)
#define QV_LOG_INFO(category, function, ...) QV_LOG(0, category, function, __VA_ARGS__)
#define QV_LOG_WARNING(category, function, ...) QV_LOG(1, category, function, __VA_ARGS__)
#define QV_LOG_ERROR(category, function, ...) QV_LOG(2, category, function, __VA_ARGS__)
