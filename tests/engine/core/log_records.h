// Collects the error events logged while it lives, for tests that check a
// failure was reported.
#pragma once

#include <string>
#include <vector>

#include "engine/core/log.h"

namespace Arvenne::Testing {

class LoggedErrors {
 public:
  LoggedErrors() : m_pPrevious(UserLogCallback) {
    s_pCurrent = this;
    UserLogCallback = &Record;
  }
  ~LoggedErrors() {
    UserLogCallback = m_pPrevious;
    s_pCurrent = nullptr;
  }
  LoggedErrors(const LoggedErrors&) = delete;
  LoggedErrors& operator=(const LoggedErrors&) = delete;

  std::vector<std::string> messages;

 private:
  static void Record(uint16_t level, uint16_t, const char*, const char*, int, const char* message) {
    if (level == Core::LOG_ERROR && s_pCurrent) s_pCurrent->messages.emplace_back(message);
  }
  static inline LoggedErrors* s_pCurrent = nullptr;
  LogCallback m_pPrevious;
};

}  // namespace Arvenne::Testing
