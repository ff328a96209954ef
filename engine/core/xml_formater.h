// The XML run-time log: a "RunTimeLog" document of "LogEvent" elements (thread,
// level, category, source position, message), meant to be viewed through an
// XSL style sheet. Every text from outside is escaped, so any message still
// gives a well-formed document.
#pragma once

#include "engine/core/logger.h"

namespace Arvenne::Core {

class XmlFormater : public LogFormater {
 public:
  using LogFormater::LogFormater;
  // The document's prologue and the opening of its body, once per output.
  void LogHeadToOutput(LogOutput* output) const override;
  // One element, indented with a tab per level (at most 32). An output whose
  // filter rejects the category gets nothing and the filter value is returned.
  int LogEventToOutput(LogOutput* output, int eventId, LogLevel level, LogCategory category,
                       const char* file, const char* function, int line,
                       const char* text) const override;
  void LogTailToOutput(LogOutput* output) const override;
};

// Copies `text` into `buffer` with XML's reserved characters written as
// entities and control characters XML cannot carry replaced by '?'. Cut to fit
// before an entity would be split; always terminated. Returns the length.
unsigned EscapeXmlText(char* buffer, unsigned size, const char* text);

}  // namespace Arvenne::Core
