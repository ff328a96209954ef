// Collects the text of every message logged during a scope, from any thread,
// by standing in for the log hook.
#pragma once

#include <mutex>
#include <utility>
#include <string>

#include "engine/core/log.h"

class LogCapture {
 public:
  LogCapture() : m_pPrevious(Arvenne::UserLogCallback) {
    Text().clear();
    Arvenne::UserLogCallback = &Collect;
  }
  ~LogCapture() { Arvenne::UserLogCallback = m_pPrevious; }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::string Take() {
    std::lock_guard<std::mutex> lock(Guard());
    return std::exchange(Text(), std::string());
  }

 private:
  static std::mutex& Guard() {
    static std::mutex s_xGuard;
    return s_xGuard;
  }
  static std::string& Text() {
    static std::string s_sText;
    return s_sText;
  }
  static void Collect(uint16_t, uint16_t, const char*, const char*, int, const char* message) {
    std::lock_guard<std::mutex> lock(Guard());
    Text() += message;
    Text() += '\n';
  }

  Arvenne::LogCallback m_pPrevious;
};

inline int CountOccurrences(const std::string& text, const std::string& needle) {
  int count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
  return count;
}
