#include "engine/core/assertion.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/logger.h"

namespace Arvenne {

namespace {

constexpr int c_iKindError = 0;
constexpr int c_iKindAssert = 1;

std::atomic<bool> g_bErrorSilent{false};
std::atomic<bool> g_bErrorLog{true};
std::atomic<bool> g_bErrorExit{false};
std::atomic<bool> g_bErrorMessageBox{false};
std::atomic<int> g_iNumberAsserts{0};
std::atomic<int> g_iNumberErrors{0};

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

void VFormat(char* buffer, unsigned size, const char* format, va_list args) {
  if (format == nullptr || std::vsnprintf(buffer, size, format, args) < 0) buffer[0] = '\0';
  buffer[size - 1] = '\0';
}

void CopyText(char* buffer, unsigned size, const char* text) {
  if (size != 0) std::snprintf(buffer, size, "%s", OrEmpty(text));
}

int ReportError(int kind, const char* expression, const char* file, int line, const char* function,
                const char* message) {
  QvErrorRecorder* recorder = QvErrorRecorder::GetCurrent();
  if (recorder != nullptr) recorder->Record(kind, expression, message);
  if (g_bErrorSilent.load(std::memory_order_relaxed)) return c_iQvSilenced;

  if (g_bErrorLog.load(std::memory_order_relaxed)) {
    if (LogCallback callback = UserLogCallback) {
      callback(Core::LOG_ERROR, Core::LOG_COMMON, file, function, line, message);
    }
  }
  QvPrint(
      "################ ERROR %d ################\n[TYPE]:         %s (%d)\n[DESCRIPTION]:  "
      "%s\n[EXPRESSION]:   %s\n[LOCATION]:\n%s(%d) : in function <%s>\n\n",
      g_iNumberErrors.load(std::memory_order_relaxed), kind == c_iKindAssert ? "ASSERT" : "ERROR",
      kind, message, OrEmpty(expression), OrEmpty(file), line, OrEmpty(function));

  if (g_bErrorExit.load(std::memory_order_relaxed)) {
    if (recorder == nullptr) _exit(1);
    recorder->RecordExit();
  }
  return c_iQvReported;
}

int Report(int kind, const char* expression, const char* file, int line, const char* function,
           const char* format, va_list args) {
  char message[c_uiQvMessageSize];
  VFormat(message, sizeof message, format, args);
  if (message[0] == '\0') {
    std::snprintf(message, sizeof message,
                  kind == c_iKindAssert ? "ASSERT: %s at %s(%d)" : "ERROR: %s at %s(%d)",
                  OrEmpty(expression), OrEmpty(file), line);
  }
  int result = ReportError(kind, expression, file, line, function, message);
  if (!g_bErrorSilent.load(std::memory_order_relaxed)) {
    (kind == c_iKindAssert ? g_iNumberAsserts : g_iNumberErrors).fetch_add(1, std::memory_order_relaxed);
  }
  return result;
}

MessageBoxAnswer AskUser(const char* text, const char* title, MessageBoxStyle style,
                         MessageBoxAnswer unattended) {
  if (g_pMessageBoxHook != nullptr) return g_pMessageBoxHook(text, title, style);
  Core::WriteDebugText(title);
  Core::WriteDebugText("\n");
  Core::WriteDebugText(text);
  return unattended;
}

}  // namespace

int QvAssert(const char* expression, const char* file, int line, const char* function,
             const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = Report(c_iKindAssert, expression, file, line, function, format, args);
  va_end(args);
  return result;
}

int QvError(bool flag, const char* expression, const char* file, int line, const char* function,
            const char* format, ...) {
  va_list args;
  va_start(args, format);
  int result = Report(c_iKindError, expression, file, line, function, format, args);
  va_end(args);
  return result;
}

void QvPrint(const char* format, ...) {
  char buffer[c_uiQvPrintSize];
  va_list args;
  va_start(args, format);
  VFormat(buffer, sizeof buffer, format, args);
  va_end(args);
  Core::WriteDebugText(buffer);
}

void QvErrorSilent(bool on) { g_bErrorSilent.store(on, std::memory_order_relaxed); }
void QvErrorLog(bool on) { g_bErrorLog.store(on, std::memory_order_relaxed); }
void QvErrorExit(bool on) { g_bErrorExit.store(on, std::memory_order_relaxed); }
void QvErrorMessageBox(bool on) { g_bErrorMessageBox.store(on, std::memory_order_relaxed); }
bool GetQvErrorSilent() { return g_bErrorSilent.load(std::memory_order_relaxed); }
bool GetQvErrorLog() { return g_bErrorLog.load(std::memory_order_relaxed); }
bool GetQvErrorExit() { return g_bErrorExit.load(std::memory_order_relaxed); }
bool GetQvErrorMessageBox() { return g_bErrorMessageBox.load(std::memory_order_relaxed); }
int GetNumberAsserts() { return g_iNumberAsserts.load(std::memory_order_relaxed); }
int GetNumberErrors() { return g_iNumberErrors.load(std::memory_order_relaxed); }

CoreCallback UserCoreCallback = defaultCoreCallback;
MessageBoxHook g_pMessageBoxHook = nullptr;

int defaultCoreCallback(CoreCallbackCallType type, const char* expression, const char* file,
                        int line, const char* function, const char* description) {
  if (type == CORE_CALLBACK_WARNING) {
    if (LogCallback callback = UserLogCallback) {
      callback(Core::LOG_WARNING, Core::LOG_COMMON, file, function, line, description);
    }
    return 0;
  }
  if (type != CORE_CALLBACK_ASSERT_DIALOG) return 0;

  char text[c_uiQvPrintSize];
  std::snprintf(text, sizeof text,
                "[DESCRIPTION]:    %s\n\n[EXPRESSION]:    %s\n[FUNCTION]:    %s\n[FILE]:    "
                "%s\n[LINE]:    %d\n\nPress Abort to exit program\nRetry to debug\nIgnore to "
                "continue\n\n",
                OrEmpty(description), OrEmpty(expression), OrEmpty(function), OrEmpty(file), line);
  switch (AskUser(text, "Assertion", MESSAGE_BOX_ABORT_RETRY_IGNORE, MESSAGE_BOX_IGNORE)) {
    case MESSAGE_BOX_ABORT:
      _exit(1);
    case MESSAGE_BOX_RETRY:
      return 0;
    default:
      return AskUser("Do you want to Always Ignore this Assertion?", "ASSERTION IGNORE",
                     MESSAGE_BOX_OK_CANCEL, MESSAGE_BOX_CANCEL) == MESSAGE_BOX_OK
                 ? 2
                 : 1;
  }
}

// --- Test mode ---------------------------------------------------------------

std::atomic<QvErrorRecorder*> QvErrorRecorder::s_pCurrent{nullptr};

QvErrorRecorder::QvErrorRecorder() : m_pPrevious(s_pCurrent.exchange(this, std::memory_order_acq_rel)) {}

QvErrorRecorder::~QvErrorRecorder() { s_pCurrent.store(m_pPrevious, std::memory_order_release); }

int QvErrorRecorder::GetAssertCount() const {
  std::lock_guard<std::mutex> lock(m_xLock);
  return m_iAsserts;
}

int QvErrorRecorder::GetErrorCount() const {
  std::lock_guard<std::mutex> lock(m_xLock);
  return m_iErrors;
}

int QvErrorRecorder::GetExitCount() const {
  std::lock_guard<std::mutex> lock(m_xLock);
  return m_iExits;
}

void QvErrorRecorder::GetLastMessage(char* buffer, unsigned size) const {
  std::lock_guard<std::mutex> lock(m_xLock);
  CopyText(buffer, size, m_sLastMessage);
}

void QvErrorRecorder::GetLastExpression(char* buffer, unsigned size) const {
  std::lock_guard<std::mutex> lock(m_xLock);
  CopyText(buffer, size, m_sLastExpression);
}

void QvErrorRecorder::Record(int kind, const char* expression, const char* message) {
  std::lock_guard<std::mutex> lock(m_xLock);
  ++(kind == c_iKindAssert ? m_iAsserts : m_iErrors);
  CopyText(m_sLastMessage, sizeof m_sLastMessage, message);
  CopyText(m_sLastExpression, sizeof m_sLastExpression, expression);
}

void QvErrorRecorder::RecordExit() {
  std::lock_guard<std::mutex> lock(m_xLock);
  ++m_iExits;
}

}  // namespace Arvenne
