// Failed checks and error conditions.
//
// QvAssert and QvError build a one-line message, hand it to the reporter and
// count it. The reporter logs it as an error, prints a framed report to the
// debug channel and, when the exit switch is on, ends the process with exit
// code 1. Four process-wide switches and two counters are meant to be set once
// at start-up from the command line and environment.
//
// Tests that require misuse to be reported install a QvErrorRecorder: it
// records every report and keeps the exit switch from ending the process.
#pragma once

#include <atomic>
#include <mutex>

namespace Arvenne {

constexpr unsigned c_uiQvMessageSize = 1024;
constexpr unsigned c_uiQvPrintSize = 2048;

// Results of QvAssert and QvError.
constexpr int c_iQvReported = 1;
constexpr int c_iQvSilenced = 2;

int QvAssert(const char* expression, const char* file, int line, const char* function,
             const char* format, ...) __attribute__((format(printf, 5, 6)));
// `flag` travels with the report and changes nothing in it.
int QvError(bool flag, const char* expression, const char* file, int line, const char* function,
            const char* format, ...) __attribute__((format(printf, 6, 7)));
// Formats into a 2048-byte buffer and writes the text to the debug channel.
void QvPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));

void QvErrorSilent(bool on);      // no report, no count
void QvErrorLog(bool on);         // reports also go to the log (on at start)
void QvErrorExit(bool on);        // every report ends the process
void QvErrorMessageBox(bool on);  // read by hosts that may show dialogs
bool GetQvErrorSilent();
bool GetQvErrorLog();
bool GetQvErrorExit();
bool GetQvErrorMessageBox();
int GetNumberAsserts();
int GetNumberErrors();

enum CoreCallbackCallType : int { CORE_CALLBACK_WARNING = 0, CORE_CALLBACK_ASSERT_DIALOG = 1 };

// Host hook for warnings and assertion dialogs. Results of the dialog call:
// 0 break into the debugger, 1 ignore this time, 2 ignore always.
using CoreCallback = int (*)(CoreCallbackCallType type, const char* expression, const char* file,
                             int line, const char* function, const char* description);
extern CoreCallback UserCoreCallback;
int defaultCoreCallback(CoreCallbackCallType type, const char* expression, const char* file,
                        int line, const char* function, const char* description);

// Modal message boxes, for a host with a window system to provide. While the
// hook is null, defaultCoreCallback writes the dialog text to the debug
// channel and takes the answer of an unattended run: ignore this time.
enum MessageBoxStyle : int { MESSAGE_BOX_ABORT_RETRY_IGNORE = 0, MESSAGE_BOX_OK_CANCEL = 1 };
enum MessageBoxAnswer : int {
  MESSAGE_BOX_ABORT = 0,
  MESSAGE_BOX_RETRY = 1,
  MESSAGE_BOX_IGNORE = 2,
  MESSAGE_BOX_OK = 3,
  MESSAGE_BOX_CANCEL = 4,
};
using MessageBoxHook = MessageBoxAnswer (*)(const char* text, const char* title, MessageBoxStyle style);
extern MessageBoxHook g_pMessageBoxHook;

// Records reports while it lives (the innermost recorder when nested). With
// the exit switch on, a report is counted as an exit instead of ending the
// process. Recording happens even with the silent switch on.
class QvErrorRecorder {
 public:
  QvErrorRecorder();
  ~QvErrorRecorder();
  QvErrorRecorder(const QvErrorRecorder&) = delete;
  QvErrorRecorder& operator=(const QvErrorRecorder&) = delete;

  int GetAssertCount() const;
  int GetErrorCount() const;
  int GetExitCount() const;
  // Copies of the last report's texts; empty before the first report.
  void GetLastMessage(char* buffer, unsigned size) const;
  void GetLastExpression(char* buffer, unsigned size) const;

  // Called by the reporter.
  static QvErrorRecorder* GetCurrent() { return s_pCurrent.load(std::memory_order_acquire); }
  void Record(int kind, const char* expression, const char* message);
  void RecordExit();

 private:
  mutable std::mutex m_xLock;
  int m_iAsserts = 0;
  int m_iErrors = 0;
  int m_iExits = 0;
  char m_sLastMessage[c_uiQvMessageSize] = {};
  char m_sLastExpression[256] = {};
  QvErrorRecorder* m_pPrevious;
  static std::atomic<QvErrorRecorder*> s_pCurrent;
};

}  // namespace Arvenne

// Reports a failed check with the check's own text and the caller's position.
#define QV_ASSERT(expr) \
  ((expr) ? 0 : ::Arvenne::QvAssert(#expr, __FILE__, __LINE__, __func__, nullptr))
#define QV_ASSERT_MSG(expr, ...) \
  ((expr) ? 0 : ::Arvenne::QvAssert(#expr, __FILE__, __LINE__, __func__, __VA_ARGS__))
