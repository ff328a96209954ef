// A log output that keeps every piece it is given, for tests to read back.
#pragma once

#include <string>
#include <vector>

#include "engine/core/logger.h"

namespace Arvenne::Core::Testing {

class CaptureOutput final : public LogOutput {
 public:
  struct Piece {
    LogLevel level;
    std::string text;
  };

  explicit CaptureOutput(LogLevel minLevel = LOG_INFO, LogCategory category = LOG_COMMON)
      : LogOutput(category), m_eMinLevel(minLevel) {}
  int Apply(LogLevel level, const char* text) override {
    if (level >= m_eMinLevel) pieces.push_back({level, text});
    return 0;
  }
  LogLevel GetMinLevel() const override { return m_eMinLevel; }

  std::string All() const {
    std::string all;
    for (const Piece& piece : pieces) all += piece.text;
    return all;
  }

  std::vector<Piece> pieces;

 private:
  LogLevel m_eMinLevel;
};

// Leaves the process-wide log state as a test found it.
struct LogStateGuard {
  LogStateGuard() : callback(UserLogCallback), shorten(GetQvShortenFilename()) {}
  ~LogStateGuard() {
    if (!Logger::IsNull()) Logger::DestroyInstance();
    UserLogCallback = callback;
    QvShortenFilename(shorten);
    g_pInfoTrackingLink = nullptr;
  }
  LogCallback callback;
  bool shorten;
};

}  // namespace Arvenne::Core::Testing
