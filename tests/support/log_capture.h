// Collects every message logged during a scope, from any thread, by standing
// in for the log hook. Tests read the text back, or just the errors.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"

class LogCapture {
 public:
  // One logged message with its level and category.
  struct Record {
    int iLevel;
    int iCategory;
    std::string sText;
  };

  LogCapture() : m_pPrevious(Arvenne::UserLogCallback) {
    std::lock_guard<std::mutex> lock(Guard());
    Text().clear();
    ErrorList().clear();
    RecordList().clear();
    Arvenne::UserLogCallback = &Collect;
  }
  ~LogCapture() { Arvenne::UserLogCallback = m_pPrevious; }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // Every message so far, one per line; the capture starts afresh.
  std::string Take() {
    std::lock_guard<std::mutex> lock(Guard());
    return std::exchange(Text(), std::string());
  }

  // The messages logged at error level so far.
  std::vector<std::string> Errors() const {
    std::lock_guard<std::mutex> lock(Guard());
    return ErrorList();
  }

  // Every message since the capture began or was last cleared, in order.
  std::vector<Record> Records() const {
    std::lock_guard<std::mutex> lock(Guard());
    return RecordList();
  }
  // Forgets what was logged so far.
  void Clear() {
    std::lock_guard<std::mutex> lock(Guard());
    Text().clear();
    ErrorList().clear();
    RecordList().clear();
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
  static std::vector<std::string>& ErrorList() {
    static std::vector<std::string> s_aErrors;
    return s_aErrors;
  }
  static std::vector<Record>& RecordList() {
    static std::vector<Record> s_aRecords;
    return s_aRecords;
  }
  static void Collect(uint16_t level, uint16_t category, const char*, const char*, int, const char* message) {
    std::lock_guard<std::mutex> lock(Guard());
    Text() += message;
    Text() += '\n';
    if (level == Arvenne::Core::LOG_ERROR) ErrorList().emplace_back(message);
    RecordList().push_back(Record{level, category, message});
  }

  Arvenne::LogCallback m_pPrevious;
};

inline int CountOccurrences(const std::string& text, const std::string& needle) {
  int count = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++count;
  return count;
}
