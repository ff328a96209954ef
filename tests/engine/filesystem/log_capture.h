// Records the engine's log events for the duration of a test.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace Arvenne::Core::Testing {

class LogCapture {
 public:
  struct Event {
    int level;
    int category;
    std::string text;
  };

  LogCapture() : m_pPrevious(UserLogCallback) {
    s_pCurrent = this;
    UserLogCallback = &Record;
  }
  ~LogCapture() {
    UserLogCallback = m_pPrevious;
    s_pCurrent = nullptr;
  }

  // Number of events whose text contains `fragment`.
  int Count(const std::string& fragment) const {
    std::lock_guard<std::mutex> lock(m_xMutex);
    int n = 0;
    for (const Event& e : events)
      if (e.text.find(fragment) != std::string::npos) ++n;
    return n;
  }

  std::vector<Event> events;

 private:
  static void Record(uint16_t level, uint16_t category, const char*, const char*, int, const char* message) {
    if (s_pCurrent == nullptr) return;
    std::lock_guard<std::mutex> lock(s_pCurrent->m_xMutex);
    s_pCurrent->events.push_back({level, category, message});
  }
  static inline LogCapture* s_pCurrent = nullptr;
  LogCallback m_pPrevious;
  mutable std::mutex m_xMutex;
};

}  // namespace Arvenne::Core::Testing
