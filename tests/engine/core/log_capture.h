// Collects what the engine logs to the standard error stream during a scope.
#pragma once

#include <gtest/gtest.h>

#include <string>

class LogCapture {
 public:
  LogCapture() { testing::internal::CaptureStderr(); }
  ~LogCapture() {
    if (!m_bTaken) testing::internal::GetCapturedStderr();
  }
  std::string Take() {
    m_bTaken = true;
    return testing::internal::GetCapturedStderr();
  }

 private:
  bool m_bTaken = false;
};

inline int CountOccurrences(const std::string& text, const std::string& needle) {
  int count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
  return count;
}
