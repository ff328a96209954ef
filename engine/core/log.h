// The one logging entry point of the engine. Messages are formatted on the
// caller's stack and handed to the replaceable hook UserLogCallback, whose
// default feeds the info-tracking link (when one is installed) and the logger
// (engine/core/logger.h) with its formatters.
//
// Most lines are filtered out (information lines with the file output at
// warning level, categories an output does not take), so the question whether
// anyone takes a line is asked first, inline at the call site, before its
// text is formatted: a line nobody takes costs a few loads.
#pragma once

#include <atomic>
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

namespace Arvenne::Core {

// What the installed logger's outputs take, kept by the logger whenever its
// formatters or outputs change (at start-up and shutdown): for each category
// the lowest level that some output takes (c_uiNoLogLevel when none does),
// and the logger's event counter, which a dropped line still advances so that
// events keep the numbers they would have had.
constexpr uint32_t c_uiNoLogLevel = 0x10000;
constexpr uint16_t c_uiFilteredLogCategories = 8;
struct LogLineFilter {
  std::atomic<uint32_t> auiLowestLevel[c_uiFilteredLogCategories];
  std::atomic<std::atomic<int>*> pEventCounter;
};
extern LogLineFilter g_xLogLineFilter;

// False when nobody would take a line of this level and category: the hook is
// the default one, no info-tracking link exists, and no output of the logger
// (if there is one) takes it. Such a line is counted by the logger and then
// dropped unformatted.
inline bool IsLogLineTaken(uint16_t level, uint16_t category) {
  const LogCallback callback = UserLogCallback;
  if (callback != &defaultLogCallback) return callback != nullptr;
  if (g_pInfoTrackingLink != nullptr) return true;
  if (category >= c_uiFilteredLogCategories ||
      level >= g_xLogLineFilter.auiLowestLevel[category].load(std::memory_order_relaxed))
    return true;
  if (std::atomic<int>* counter = g_xLogLineFilter.pEventCounter.load(std::memory_order_relaxed))
    counter->fetch_add(1, std::memory_order_relaxed);
  return false;
}

}  // namespace Arvenne::Core

// Convenience forms used across the engine. `function` is the caller's
// "Class::Method" name; pass it explicitly where it matters. The arguments of
// a line nobody takes are not evaluated.
#define QV_LOG(level, category, function, ...)                                                  \
  (::Arvenne::Core::IsLogLineTaken((level), (category))                                         \
       ? ::Arvenne::Core::LogFormattedMessage((level), (category), __FILE__, (function), __LINE__, \
                                              __VA_ARGS__)                                       \
       : void())
#define QV_LOG_INFO(category, function, ...) QV_LOG(0, category, function, __VA_ARGS__)
#define QV_LOG_WARNING(category, function, ...) QV_LOG(1, category, function, __VA_ARGS__)
#define QV_LOG_ERROR(category, function, ...) QV_LOG(2, category, function, __VA_ARGS__)
