// The one logging entry point of the engine. Messages are formatted on the
// caller's stack and handed to the replaceable hook UserLogCallback, whose
// default feeds the logger (engine/core/logger.h) and its formatters.
#pragma once

#include <cstdint>

namespace Arvenne::Core {

enum LogLevel : int { LOG_INFO = 0, LOG_WARNING = 1, LOG_ERROR = 2 };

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

void LogFormattedMessage(uint16_t level, uint16_t category, const char* file, const char* function,
                         int line, const char* format, ...) __attribute__((format(printf, 6, 7)));

}  // namespace Arvenne::Core

// Convenience forms used across the engine. `function` is the caller's
// "Class::Method" name; pass it explicitly where it matters.
#define QV_LOG(level, category, function, ...) \
  ::Arvenne::Core::LogFormattedMessage((level), (category), __FILE__, (function), __LINE__, __VA_ARGS__)
#define QV_LOG_INFO(category, function, ...) QV_LOG(0, category, function, __VA_ARGS__)
#define QV_LOG_WARNING(category, function, ...) QV_LOG(1, category, function, __VA_ARGS__)
#define QV_LOG_ERROR(category, function, ...) QV_LOG(2, category, function, __VA_ARGS__)
