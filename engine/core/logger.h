// The logger and its pluggable pieces.
//
// Logger numbers each event and hands it to its formatters in the order they
// were added; a formatter renders the event for each output attached to it
// (a file, the debug channel, the console). The logger and the formatters only
// hold pointers: whoever creates formatters and outputs owns them and deletes
// them after the logger is gone. The logging path allocates nothing: every
// text is built in a fixed stack buffer and cut to fit.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include "engine/core/array.h"
#include "engine/core/log.h"
#include "engine/memory/memory.h"

namespace Arvenne::Core {

enum LogOutputType : int { LOG_OUTPUT_FILE = 1, LOG_OUTPUT_DEBUG = 2, LOG_OUTPUT_CONSOLE = 3 };
enum LogFormaterType : int { LOG_FORMATER_SIMPLE = 1, LOG_FORMATER_XML = 2 };

// AddLogOutput's answer for an output that a formatter already holds.
constexpr int c_iResultOutputAttached = 0x1001C;

// Deepest indentation a formatter renders; deeper scopes render at this depth.
constexpr unsigned c_uiMaxLogIndentation = 32;

// Text prefix and name of a level and name of a category; the empty text for
// values outside the tables.
const char* GetLogLevelPrefix(int level);
const char* GetLogLevelName(int level);
const char* GetLogCategoryName(int category);

// The debug channel. This platform has no debugger message stream, so the
// text goes to standard error, where a debugger session or a test run shows it.
void WriteDebugText(const char* text);

// The operating system's identifier of the calling thread, as logs show it.
unsigned GetLogThreadId();

class LogOutput;
class LogFormater;
using LogOutputList = Array<LogOutput*, 0, Memory::OT_CoreLib>;
using LogFormaterList = Array<LogFormater*, 0, Memory::OT_CoreLib>;

class LogOutput {
 public:
  explicit LogOutput(LogCategory category) : m_eCategory(category) {}
  virtual ~LogOutput() = default;
  LogOutput(const LogOutput&) = delete;
  LogOutput& operator=(const LogOutput&) = delete;

  // Writes one finished piece of text; nothing for a level below GetMinLevel().
  virtual int Apply(LogLevel level, const char* text) = 0;
  virtual LogLevel GetMinLevel() const = 0;

  bool IsAttached() const { return m_bAttached; }
  void SetAttached(bool attached) { m_bAttached = attached; }
  bool IsHeadWritten() const { return m_bHeadWritten; }
  void SetHeadWritten(bool written) { m_bHeadWritten = written; }
  // 0 accepts every category.
  LogCategory GetCategory() const { return m_eCategory; }

 private:
  bool m_bAttached = false;
  bool m_bHeadWritten = false;
  LogCategory m_eCategory;
};

// Writes to a file opened (and truncated) at construction, each piece behind a
// "Thread : 0x... : " prefix, under the output's own lock so that lines from
// several threads never interleave, and flushed at once so the log survives a
// crash. A file that failed to open writes nothing.
//
// Every write is checked: the first failed or short one (a full disk, a
// file-size limit) closes the file and says so once on standard error; the
// lines that could not be written from then on are counted, and the count is
// reported on standard error when the output goes away. Opening a file also
// makes the process ignore SIGXFSZ, so that a file-size limit shows as a
// failed write instead of killing the process.
class FileOutput final : public LogOutput {
 public:
  FileOutput(LogLevel minLevel, LogCategory category, const char* path);
  ~FileOutput() override;
  int Apply(LogLevel level, const char* text) override;
  LogLevel GetMinLevel() const override { return m_eMinLevel; }
  bool IsOpen() const { return m_pFile != nullptr; }
  // errno of the failed open, 0 when the file opened.
  int GetOpenError() const { return m_iOpenError; }
  // True once a write failed; the file is then closed.
  bool HasFailed() const { return m_bFailed; }
  // Lines taken after the file failed (the one that failed included).
  uint32_t GetLostLineCount() const { return m_uiLostLines; }

 private:
  LogLevel m_eMinLevel;
  std::FILE* m_pFile = nullptr;
  std::mutex m_xLock;
  char m_acPath[256] = {};
  int m_iOpenError = 0;
  bool m_bFailed = false;
  uint32_t m_uiLostLines = 0;
  uint64_t m_uiGoodSize = 0;  // bytes of whole lines written
};

// Writes to the debug channel (see WriteDebugText).
class DebugOutput final : public LogOutput {
 public:
  DebugOutput(LogLevel minLevel, LogCategory category) : LogOutput(category), m_eMinLevel(minLevel) {}
  int Apply(LogLevel level, const char* text) override;
  LogLevel GetMinLevel() const override { return m_eMinLevel; }

 private:
  LogLevel m_eMinLevel;
};

// Errors to standard error, everything else to standard output.
class ConsoleOutput final : public LogOutput {
 public:
  ConsoleOutput(LogLevel minLevel, LogCategory category) : LogOutput(category), m_eMinLevel(minLevel) {}
  int Apply(LogLevel level, const char* text) override;
  LogLevel GetMinLevel() const override { return m_eMinLevel; }

 private:
  LogLevel m_eMinLevel;
};

// Renders events for its outputs. An output belongs to at most one formatter.
// Head and tail are the document frame a format may need around its events;
// they are written at the output's own minimum level so that no output drops
// them.
class LogFormater {
 public:
  LogFormater() = default;
  // Attaches the output unless another formatter holds it; writes no head.
  explicit LogFormater(LogOutput& output);
  virtual ~LogFormater() = default;
  LogFormater(const LogFormater&) = delete;
  LogFormater& operator=(const LogFormater&) = delete;

  virtual void StartIndentation();
  virtual void EndIndentation();
  virtual void LogHeadToOutput(LogOutput* output) const = 0;
  // Returns what the output's Apply returned, 0 when nothing was written.
  virtual int LogEventToOutput(LogOutput* output, int eventId, LogLevel level, LogCategory category,
                               const char* file, const char* function, int line,
                               const char* text) const = 0;
  virtual void LogTailToOutput(LogOutput* output) const = 0;

  // The lowest level of an event of this category that this formatter hands
  // to the output, or c_uiNoLogLevel when it hands it none. The
  // logger drops lines that no formatter hands to any output before they are
  // formatted. The default suits every formatter that passes events on at
  // their own level through LogEvent's category filter, outputs writing
  // nothing below their minimum level.
  virtual uint32_t LowestLevelTaken(const LogOutput& output, LogCategory category) const;

  // 0, or c_iResultOutputAttached when a formatter already holds the output.
  int AddLogOutput(LogOutput& output, bool writeHead);
  // Passes the event to every output whose category filter accepts it.
  void LogEvent(int eventId, LogLevel level, LogCategory category, const char* file,
                const char* function, int line, const char* text) const;
  void LogHead() const;
  void LogTail() const;

  unsigned GetIndentation() const { return m_uiDepth.load(std::memory_order_relaxed); }
  const LogOutputList& GetOutputs() const { return m_xOutputs; }

 protected:
  // Level at which head and tail pieces reach an output.
  static LogLevel FrameLevel(const LogOutput* output);

 private:
  LogOutputList m_xOutputs;
  // Never goes below 0 nor above 255, whichever thread opens or closes a scope.
  std::atomic<uint8_t> m_uiDepth{0};
};

// One text line per event: "<indent>file(line) : <prefix>message\n", two spaces
// per indentation level. AI events go bare, and only to outputs of category AI.
class SimpleFormater : public LogFormater {
 public:
  using LogFormater::LogFormater;
  void LogHeadToOutput(LogOutput* output) const override;
  int LogEventToOutput(LogOutput* output, int eventId, LogLevel level, LogCategory category,
                       const char* file, const char* function, int line,
                       const char* text) const override;
  void LogTailToOutput(LogOutput* output) const override {}
  uint32_t LowestLevelTaken(const LogOutput& output, LogCategory category) const override;
};

class Logger {
 public:
  static constexpr const char* s_pSingletonName = "Logger";

  // 0, or 0x10000 when a logger exists.
  static int CreateInstance();
  // Writes every formatter's tail and frees the logger; 0x10000 when none.
  static int DestroyInstance();
  // Installs a logger made with QV_NEW; the old one is left alone. 0x10000
  // when there is no logger to replace.
  static int ReplaceInstance(Logger* logger);
  static Logger* GetInstance() { return s_pSingletonInstance; }
  static bool IsNull() { return s_pSingletonInstance == nullptr; }

  int Create() { return 0; }
  int Destroy();
  // Writes the formatter's head to its outputs, then appends it.
  void Add(LogFormater& formater);
  // Removes the last entry of that formatter, if any.
  void Remove(LogFormater& formater);
  void Log(LogLevel level, LogCategory category, const char* file, const char* function, int line,
           const char* text);
  void StartLogIndentation();
  void EndLogIndentation();

  const LogFormaterList& GetFormaters() const { return m_xFormaters; }

  // Works out again which lines the installed logger's outputs take (see
  // IsLogLineTaken); called whenever formatters or outputs change.
  static void RefreshLineFilter();

 private:
  int NewLogEvent() { return m_iEventCounter.fetch_add(1, std::memory_order_relaxed) + 1; }

  LogFormaterList m_xFormaters;
  std::atomic<int> m_iEventCounter{0};
  static Logger* s_pSingletonInstance;
};

// An indentation scope: lines logged while it lives are one level deeper. The
// title is not written to the logs, only to the info-tracking link.
class LogIndenter {
 public:
  LogIndenter(uint16_t category, const char* title);
  ~LogIndenter();
  LogIndenter(const LogIndenter&) = delete;
  LogIndenter& operator=(const LogIndenter& other) = default;

 private:
  uint16_t m_uiCategory;
  const char* m_pTitle;
};

// Creates the logger on first use and destroys it with the initializer.
class LogInitializer {
 public:
  LogInitializer() = default;
  explicit LogInitializer(LogFormater& formater) { AddFormater(formater); }
  ~LogInitializer();
  LogInitializer(const LogInitializer&) = delete;
  LogInitializer& operator=(const LogInitializer&) = delete;

  void AddFormater(LogFormater& formater);
  // 0x10000 when the logger exists.
  int Create();
  int Destroy();
};

}  // namespace Arvenne::Core
