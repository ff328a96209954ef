#include "engine/core/logger.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstring>

#include "engine/core/result.h"
#include "engine/memory/memory.h"

namespace Arvenne::Core {

namespace {

const char* const c_pLevelPrefixes[] = {"info : ", "warning : ", "error : "};
const char* const c_pLevelNames[] = {"Info", "Warn", "Error"};
const char* const c_pCategoryNames[] = {"COMMON", "GRAPHICS", "GAME",   "PHYSIC",
                                        "AI",     "AUDIO",    "ASSETS", "SCRIPT"};

// Formats a whole line into `buffer`; a line cut to fit still ends with its
// line feed, so the next line never runs into it.
void FormatLine(char* buffer, unsigned size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
void FormatLine(char* buffer, unsigned size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  int written = std::vsnprintf(buffer, size, format, args);
  va_end(args);
  if (written < 0) {
    buffer[0] = '\0';
  } else if (static_cast<unsigned>(written) >= size) {
    buffer[size - 2] = '\n';
    buffer[size - 1] = '\0';
  }
}

// Shortened file names keep what follows the last backslash: source paths of
// the platform the engine's tools run on.
const char* ShortenFileName(const char* file) {
  const char* slash = std::strrchr(file, '\\');
  return slash != nullptr ? slash + 1 : file;
}

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

const char* GetLogLevelPrefix(int level) {
  return level >= 0 && level < 3 ? c_pLevelPrefixes[level] : "";
}
const char* GetLogLevelName(int level) { return level >= 0 && level < 3 ? c_pLevelNames[level] : ""; }
const char* GetLogCategoryName(int category) {
  return category >= 0 && category < 8 ? c_pCategoryNames[category] : "";
}

void WriteDebugText(const char* text) {
  std::fputs(OrEmpty(text), stderr);
  std::fflush(stderr);
}

unsigned GetLogThreadId() { return static_cast<unsigned>(gettid()); }

// --- Outputs -----------------------------------------------------------------

FileOutput::FileOutput(LogLevel minLevel, LogCategory category, const char* path)
    : LogOutput(category), m_eMinLevel(minLevel) {
  if (path == nullptr) {
    m_iOpenError = EINVAL;
    return;
  }
  std::snprintf(m_acPath, sizeof m_acPath, "%s", path);
  m_pFile = std::fopen(path, "wb");
  if (m_pFile == nullptr) {
    m_iOpenError = errno != 0 ? errno : EIO;
    return;
  }
  // Unbuffered: each line goes out in one write, so a failed write is seen
  // at the line that failed and nothing is left waiting in a buffer.
  std::setvbuf(m_pFile, nullptr, _IONBF, 0);
  // Past a file-size limit the kernel would otherwise end the process in the
  // middle of a line; ignored, the write fails and is handled below.
  std::signal(SIGXFSZ, SIG_IGN);
}

FileOutput::~FileOutput() {
  if (m_pFile != nullptr) std::fclose(m_pFile);
  if (m_uiLostLines != 0) {
    char line[512];
    std::snprintf(line, sizeof line, "Log file %s: %u lines could not be written\n", m_acPath, m_uiLostLines);
    WriteDebugText(line);
  }
}

int FileOutput::Apply(LogLevel level, const char* text) {
  std::lock_guard<std::mutex> lock(m_xLock);
  if (level < m_eMinLevel) return 0;
  if (m_bFailed) {
    ++m_uiLostLines;
    return 0;
  }
  if (m_pFile == nullptr) return 0;
  char line[c_uiLogBufferSize + 64];
  const int prefix = std::snprintf(line, sizeof line, "Thread : %#x : ", GetLogThreadId());
  const size_t head = prefix > 0 ? static_cast<size_t>(prefix) : 0;
  const char* body = OrEmpty(text);
  size_t length = std::strlen(body);
  if (head + length >= sizeof line) length = sizeof line - head - 1;
  std::memcpy(line + head, body, length);
  length += head;
  errno = 0;
  const size_t written = std::fwrite(line, 1, length, m_pFile);
  if (written == length && std::fflush(m_pFile) == 0) {
    m_uiGoodSize += length;
    return 0;
  }
  // A full disk or a file-size limit: the rest of the log goes nowhere, so
  // say it once where someone will see it, and stop writing to the file.
  const int error = errno != 0 ? errno : EIO;
  m_bFailed = true;
  m_uiLostLines = 1;
  // The part of the line that did get out is taken back: the log ends with
  // its last whole line.
  if (ftruncate(fileno(m_pFile), off_t(m_uiGoodSize)) != 0) {
    // Nothing more to do: the file keeps a cut line at its end.
  }
  std::fclose(m_pFile);
  m_pFile = nullptr;
  char message[512];
  std::snprintf(message, sizeof message, "Log file %s: write failed (%s); file logging stopped\n", m_acPath,
                std::strerror(error));
  WriteDebugText(message);
  return c_iResultFail;
}

int DebugOutput::Apply(LogLevel level, const char* text) {
  if (level >= m_eMinLevel) WriteDebugText(text);
  return 0;
}

int ConsoleOutput::Apply(LogLevel level, const char* text) {
  if (level < m_eMinLevel) return 0;
  std::FILE* stream = level == LOG_ERROR ? stderr : stdout;
  std::fputs(OrEmpty(text), stream);
  std::fflush(stream);
  return 0;
}

// --- Formatters --------------------------------------------------------------

LogFormater::LogFormater(LogOutput& output) {
  if (!output.IsAttached()) {
    output.SetAttached(true);
    m_xOutputs.push_back(&output);
  }
}

void LogFormater::StartIndentation() {
  uint8_t depth = m_uiDepth.load(std::memory_order_relaxed);
  while (depth < 255 && !m_uiDepth.compare_exchange_weak(depth, depth + 1, std::memory_order_relaxed)) {
  }
}

void LogFormater::EndIndentation() {
  uint8_t depth = m_uiDepth.load(std::memory_order_relaxed);
  while (depth > 0 && !m_uiDepth.compare_exchange_weak(depth, depth - 1, std::memory_order_relaxed)) {
  }
}

int LogFormater::AddLogOutput(LogOutput& output, bool writeHead) {
  if (output.IsAttached()) return c_iResultOutputAttached;
  output.SetAttached(true);
  if (writeHead) LogHeadToOutput(&output);
  m_xOutputs.push_back(&output);
  Logger::RefreshLineFilter();
  return 0;
}

uint32_t LogFormater::LowestLevelTaken(const LogOutput& output, LogCategory category) const {
  if (output.GetCategory() != LOG_COMMON && output.GetCategory() != category) return c_uiNoLogLevel;
  return static_cast<uint32_t>(std::max(LOG_INFO, output.GetMinLevel()));
}

void LogFormater::LogEvent(int eventId, LogLevel level, LogCategory category, const char* file,
                           const char* function, int line, const char* text) const {
  for (LogOutput* output : m_xOutputs) {
    if (output->GetCategory() == LOG_COMMON || output->GetCategory() == category) {
      LogEventToOutput(output, eventId, level, category, file, function, line, text);
    }
  }
}

void LogFormater::LogHead() const {
  for (LogOutput* output : m_xOutputs) LogHeadToOutput(output);
}

void LogFormater::LogTail() const {
  for (LogOutput* output : m_xOutputs) LogTailToOutput(output);
}

LogLevel LogFormater::FrameLevel(const LogOutput* output) {
  return std::max(LOG_INFO, output->GetMinLevel());
}

uint32_t SimpleFormater::LowestLevelTaken(const LogOutput& output, LogCategory category) const {
  if (category == LOG_AI && output.GetCategory() != LOG_AI) return c_uiNoLogLevel;
  return LogFormater::LowestLevelTaken(output, category);
}

void SimpleFormater::LogHeadToOutput(LogOutput* output) const {
  if (!output->IsHeadWritten()) output->SetHeadWritten(true);
}

int SimpleFormater::LogEventToOutput(LogOutput* output, int eventId, LogLevel level,
                                     LogCategory category, const char* file, const char* function,
                                     int line, const char* text) const {
  char buffer[c_uiLogBufferSize];
  if (category == LOG_AI) {
    // AI traces are verbose; they stay out of the general outputs.
    if (output->GetCategory() != LOG_AI) return 0;
    FormatLine(buffer, sizeof buffer, "%s\n", OrEmpty(text));
  } else {
    if (output->GetCategory() != LOG_COMMON && output->GetCategory() != category) return 0;
    static const char c_sSpaces[] = "                                                                ";
    static_assert(sizeof c_sSpaces - 1 == 2 * c_uiMaxLogIndentation);
    unsigned depth = std::min(GetIndentation(), c_uiMaxLogIndentation);
    const char* indent = c_sSpaces + sizeof c_sSpaces - 1 - 2 * depth;
    FormatLine(buffer, sizeof buffer, "%s%s(%d) : %s%s\n", indent, OrEmpty(file), line,
               GetLogLevelPrefix(level), OrEmpty(text));
  }
  return output->Apply(level, buffer);
}

// --- Logger ------------------------------------------------------------------

Logger* Logger::s_pSingletonInstance = nullptr;

int Logger::CreateInstance() {
  if (s_pSingletonInstance != nullptr) return c_iResultFail;
  s_pSingletonInstance = QV_NEW(Memory::OT_CoreLib) Logger();
  RefreshLineFilter();
  return 0;
}

int Logger::DestroyInstance() {
  if (s_pSingletonInstance == nullptr) return c_iResultFail;
  Logger* logger = s_pSingletonInstance;
  logger->Destroy();
  // Unpublished before it is freed, so a late event finds no logger.
  s_pSingletonInstance = nullptr;
  RefreshLineFilter();
  delete logger;
  return 0;
}

int Logger::ReplaceInstance(Logger* logger) {
  if (s_pSingletonInstance == nullptr) return c_iResultFail;
  s_pSingletonInstance = logger;
  RefreshLineFilter();
  return 0;
}

int Logger::Destroy() {
  for (LogFormater* formater : m_xFormaters) formater->LogTail();
  m_xFormaters.clear();
  RefreshLineFilter();
  return 0;
}

void Logger::Add(LogFormater& formater) {
  formater.LogHead();
  m_xFormaters.push_back(&formater);
  RefreshLineFilter();
}

void Logger::Remove(LogFormater& formater) {
  m_xFormaters.Remove(&formater);
  RefreshLineFilter();
}

void Logger::RefreshLineFilter() {
  LogLineFilter& filter = g_xLogLineFilter;
  Logger* const logger = s_pSingletonInstance;
  for (uint16_t category = 0; category < c_uiFilteredLogCategories; ++category) {
    uint32_t lowest = c_uiNoLogLevel;
    if (logger != nullptr) {
      for (const LogFormater* formater : logger->m_xFormaters) {
        for (const LogOutput* output : formater->GetOutputs()) {
          lowest = std::min(lowest, formater->LowestLevelTaken(*output, static_cast<LogCategory>(category)));
        }
      }
    }
    filter.auiLowestLevel[category].store(lowest, std::memory_order_relaxed);
  }
  filter.pEventCounter.store(logger != nullptr ? &logger->m_iEventCounter : nullptr, std::memory_order_relaxed);
}

void Logger::Log(LogLevel level, LogCategory category, const char* file, const char* function,
                 int line, const char* text) {
  file = OrEmpty(file);
  if (GetQvShortenFilename()) file = ShortenFileName(file);
  int eventId = NewLogEvent();
  for (LogFormater* formater : m_xFormaters) {
    formater->LogEvent(eventId, level, category, file, OrEmpty(function), line, OrEmpty(text));
  }
}

void Logger::StartLogIndentation() {
  for (LogFormater* formater : m_xFormaters) formater->StartIndentation();
}

void Logger::EndLogIndentation() {
  for (LogFormater* formater : m_xFormaters) formater->EndIndentation();
}

// --- Scoped helpers ----------------------------------------------------------

LogIndenter::LogIndenter(uint16_t category, const char* title)
    : m_uiCategory(category), m_pTitle(title) {
  if (const InfoTrackingLink* link = g_pInfoTrackingLink; link != nullptr && link->pAddTab != nullptr) {
    link->pAddTab(m_uiCategory, m_pTitle);
  }
  if (Logger* logger = Logger::GetInstance()) logger->StartLogIndentation();
}

LogIndenter::~LogIndenter() {
  if (const InfoTrackingLink* link = g_pInfoTrackingLink;
      link != nullptr && link->pRemoveTab != nullptr) {
    link->pRemoveTab(m_uiCategory, m_pTitle);
  }
  if (Logger* logger = Logger::GetInstance()) logger->EndLogIndentation();
}

LogInitializer::~LogInitializer() {
  if (!Logger::IsNull()) Logger::DestroyInstance();
}

void LogInitializer::AddFormater(LogFormater& formater) {
  if (Logger::IsNull()) Logger::CreateInstance();
  Logger::GetInstance()->Add(formater);
}

int LogInitializer::Create() { return Logger::CreateInstance(); }

int LogInitializer::Destroy() { return Logger::IsNull() ? 0 : Logger::DestroyInstance(); }

}  // namespace Arvenne::Core
