// The log entry point and its replaceable hook.
#include <cstdarg>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/logger.h"

namespace Arvenne::Core {

InfoTrackingLink* g_pInfoTrackingLink = nullptr;

// No logger at first: a line reaches nobody unless the hook or the link takes it.
LogLineFilter g_xLogLineFilter = {
    {c_uiNoLogLevel, c_uiNoLogLevel, c_uiNoLogLevel, c_uiNoLogLevel, c_uiNoLogLevel, c_uiNoLogLevel,
     c_uiNoLogLevel, c_uiNoLogLevel},
    nullptr};

namespace {

void VFormat(char* buffer, unsigned size, const char* format, va_list args) {
  if (size == 0) return;
  if (format == nullptr || std::vsnprintf(buffer, size, format, args) < 0) buffer[0] = '\0';
  buffer[size - 1] = '\0';
}

}  // namespace

void FormatLogMessage(char* buffer, unsigned size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  VFormat(buffer, size, format, args);
  va_end(args);
}

void LogFormattedMessage(uint16_t level, uint16_t category, const char* file, const char* function,
                         int line, const char* format, ...) {
  if (!IsLogLineTaken(level, category)) return;
  // Read once: another thread may clear the hook at shutdown.
  LogCallback callback = UserLogCallback;
  if (callback == nullptr) return;
  char buffer[c_uiLogBufferSize];
  va_list args;
  va_start(args, format);
  VFormat(buffer, sizeof buffer, format, args);
  va_end(args);
  callback(level, category, file, function, line, buffer);
}

}  // namespace Arvenne::Core

namespace Arvenne {

namespace {
bool g_bShortenFilename = false;
}

LogCallback UserLogCallback = defaultLogCallback;

void defaultLogCallback(uint16_t level, uint16_t category, const char* file, const char* function,
                        int line, const char* message) {
  if (const Core::InfoTrackingLink* link = Core::g_pInfoTrackingLink;
      link != nullptr && link->pAddInfoTrackingString != nullptr) {
    link->pAddInfoTrackingString(level, category, message);
  }
  if (Core::Logger* logger = Core::Logger::GetInstance()) {
    logger->Log(static_cast<Core::LogLevel>(level), static_cast<Core::LogCategory>(category), file,
                function, line, message);
  }
}

void QvShortenFilename(bool on) { g_bShortenFilename = on; }
bool GetQvShortenFilename() { return g_bShortenFilename; }

}  // namespace Arvenne
