// The log entry point and its replaceable hook.
#include <cstdarg>
#include <cstdio>
#include <cstring>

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

// A source's name as the compiler was given it ends in the source's path in
// the repository, whether it starts with the build machine's folder or with
// the build folder's way back to the sources. Every source of a build is
// named alike, so this file's own name shows what to drop from the others.
const char* RepositoryRelative(const char* file) {
  static const size_t s_uiPrefix = [] {
    constexpr const char c_szSelf[] = "engine/core/log.cpp";
    const size_t length = std::strlen(__FILE__), self = sizeof(c_szSelf) - 1;
    return length >= self && std::strcmp(__FILE__ + length - self, c_szSelf) == 0 ? length - self : size_t(0);
  }();
  if (file != nullptr && s_uiPrefix != 0 && std::strncmp(file, __FILE__, s_uiPrefix) == 0) return file + s_uiPrefix;
  return file;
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
  callback(level, category, RepositoryRelative(file), function, line, buffer);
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
