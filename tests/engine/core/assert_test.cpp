#include "engine/core/assertion.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/logger.h"

using namespace Arvenne;

namespace {

struct Logged {
  uint16_t level, category;
  std::string file, function, message;
  int line;
};
std::vector<Logged> g_logged;

void RecordLog(uint16_t level, uint16_t category, const char* file, const char* function, int line,
               const char* message) {
  g_logged.push_back({level, category, file, function, message, line});
}

// Every test starts from the start-up switches with the log hook recording,
// and leaves the process as it found it.
class AssertTest : public testing::Test {
 protected:
  void SetUp() override {
    g_logged.clear();
    UserLogCallback = RecordLog;
  }
  void TearDown() override {
    QvErrorSilent(false);
    QvErrorLog(true);
    QvErrorExit(false);
    QvErrorMessageBox(false);
    UserLogCallback = defaultLogCallback;
    g_pMessageBoxHook = nullptr;
  }
};

std::string Report(int number, const char* type, int kind, const std::string& message,
                   const char* expression, const char* file, int line, const char* function) {
  char text[4096];
  std::snprintf(text, sizeof text,
                "################ ERROR %d ################\n[TYPE]:         %s (%d)\n"
                "[DESCRIPTION]:  %s\n[EXPRESSION]:   %s\n[LOCATION]:\n%s(%d) : in function <%s>\n\n",
                number, type, kind, message.c_str(), expression, file, line, function);
  return text;
}

}  // namespace

TEST_F(AssertTest, ReportsAreLoggedPrintedAndCounted) {
  struct Case {
    bool assert;
    const char* format;
    const char* argument;
    std::string message;
  };
  const std::string longText(2000, 'q');
  const Case cases[] = {
      {true, "%s", "", "ASSERT: x at f(3)"},
      {false, "%s", "", "ERROR: x at f(3)"},
      {true, nullptr, nullptr, "ASSERT: x at f(3)"},
      {false, "value %s", "7", "value 7"},
      {true, "%s", longText.c_str(), longText.substr(0, 1023)},
  };
  for (const Case& c : cases) {
    g_logged.clear();
    const int asserts = GetNumberAsserts(), errors = GetNumberErrors();
    testing::internal::CaptureStderr();
    int result = c.assert ? QvAssert("x", "f", 3, "A::B", c.format, c.argument)
                          : QvError(true, "x", "f", 3, "A::B", c.format, c.argument);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c_iQvReported);
    EXPECT_EQ(GetNumberAsserts(), asserts + (c.assert ? 1 : 0));
    EXPECT_EQ(GetNumberErrors(), errors + (c.assert ? 0 : 1));
    ASSERT_EQ(g_logged.size(), 1u);
    EXPECT_EQ(g_logged[0].level, Core::LOG_ERROR);
    EXPECT_EQ(g_logged[0].category, Core::LOG_COMMON);
    EXPECT_EQ(g_logged[0].file, "f");
    EXPECT_EQ(g_logged[0].function, "A::B");
    EXPECT_EQ(g_logged[0].line, 3);
    EXPECT_EQ(g_logged[0].message, c.message);
    EXPECT_EQ(printed, Report(errors, c.assert ? "ASSERT" : "ERROR", c.assert ? 1 : 0,
                              c.message, "x", "f", 3, "A::B")
                           .substr(0, 2047));
  }
}

TEST_F(AssertTest, DefaultMessageFromLongCallerTextsStaysInItsBuffer) {
  const std::string expression(3000, 'e');
  QvErrorRecorder recorder;
  testing::internal::CaptureStderr();
  QvAssert(expression.c_str(), "file.cpp", 1, "F", nullptr);
  testing::internal::GetCapturedStderr();
  char message[2048];
  recorder.GetLastMessage(message, sizeof message);
  EXPECT_EQ(std::strlen(message), 1023u);
  EXPECT_EQ(std::string(message, 8), "ASSERT: ");
  ASSERT_EQ(g_logged.size(), 1u);
  EXPECT_EQ(g_logged[0].message, message);
}

TEST_F(AssertTest, HeaderNumbersFollowTheErrorCounterOnly) {
  auto headerNumber = [](bool assert) {
    testing::internal::CaptureStderr();
    if (assert) {
      QvAssert("a", "f", 1, "F", nullptr);
    } else {
      QvError(false, "e", "f", 1, "F", nullptr);
    }
    int number = -1;
    std::sscanf(testing::internal::GetCapturedStderr().c_str(), "################ ERROR %d", &number);
    return number;
  };
  const int first = headerNumber(true);
  EXPECT_EQ(first, GetNumberErrors());
  EXPECT_EQ(headerNumber(true), first);
  EXPECT_EQ(headerNumber(false), first);
  EXPECT_EQ(headerNumber(false), first + 1);
  EXPECT_EQ(headerNumber(true), first + 2);
}

TEST_F(AssertTest, SilentAndLogSwitches) {
  struct Case {
    bool silent, log;
    int result;
    size_t logged;
    bool printed;
    int counted;
  };
  const Case cases[] = {{false, true, 1, 1, true, 1},
                        {false, false, 1, 0, true, 1},
                        {true, true, 2, 0, false, 0},
                        {true, false, 2, 0, false, 0}};
  for (const Case& c : cases) {
    g_logged.clear();
    QvErrorSilent(c.silent);
    QvErrorLog(c.log);
    const int errors = GetNumberErrors(), asserts = GetNumberAsserts();
    testing::internal::CaptureStderr();
    EXPECT_EQ(QvError(false, "e", "f", 1, "F", "m"), c.result);
    EXPECT_EQ(QvAssert("a", "f", 1, "F", "m"), c.result);
    EXPECT_EQ(!testing::internal::GetCapturedStderr().empty(), c.printed);
    EXPECT_EQ(g_logged.size(), 2 * c.logged);
    EXPECT_EQ(GetNumberErrors(), errors + c.counted);
    EXPECT_EQ(GetNumberAsserts(), asserts + c.counted);
  }
  UserLogCallback = nullptr;
  testing::internal::CaptureStderr();
  QvErrorSilent(false);
  QvErrorLog(true);
  EXPECT_EQ(QvError(false, "e", "f", 1, "F", "no hook"), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("no hook"), std::string::npos);
}

TEST_F(AssertTest, SwitchesStartAsDocumentedAndKeepWhatIsSet) {
  EXPECT_FALSE(GetQvErrorSilent());
  EXPECT_TRUE(GetQvErrorLog());
  EXPECT_FALSE(GetQvErrorExit());
  EXPECT_FALSE(GetQvErrorMessageBox());
  struct Switch {
    void (*set)(bool);
    bool (*get)();
  };
  for (const Switch& s : {Switch{QvErrorSilent, GetQvErrorSilent}, Switch{QvErrorLog, GetQvErrorLog},
                          Switch{QvErrorExit, GetQvErrorExit},
                          Switch{QvErrorMessageBox, GetQvErrorMessageBox}}) {
    for (bool value : {true, false, true}) {
      s.set(value);
      EXPECT_EQ(s.get(), value);
    }
  }
}

TEST_F(AssertTest, ExitSwitchEndsTheProcessAfterLoggingAndPrinting) {
  EXPECT_EXIT(
      {
        Core::ConsoleOutput console(Core::LOG_INFO, Core::LOG_COMMON);
        Core::SimpleFormater formater(console);
        Core::LogInitializer initializer(formater);
        UserLogCallback = defaultLogCallback;
        QvErrorExit(true);
        QvAssert("p != nullptr", "x.cpp", 3, "X::Y", "boom");
        std::fputs("still running\n", stderr);
        std::_Exit(0);
      },
      testing::ExitedWithCode(1),
      "^x.cpp\\(3\\) : error : boom\n################ ERROR [0-9]+ #+\n\\[TYPE\\]:         ASSERT "
      "\\(1\\)\n.*in function <X::Y>\n\n$");
}

TEST_F(AssertTest, RecorderTakesTheExitAndRecordsMisuse) {
  QvErrorExit(true);
  QvErrorRecorder outer;
  {
    QvErrorRecorder inner;
    testing::internal::CaptureStderr();
    EXPECT_EQ(QV_ASSERT(1 + 1 == 3), 1);
    EXPECT_EQ(QV_ASSERT(1 + 1 == 2), 0);
    EXPECT_EQ(QV_ASSERT_MSG(sizeof(int) == 1, "int is %d bytes", int(sizeof(int))), 1);
    QvErrorSilent(true);
    EXPECT_EQ(QvError(false, "quiet", "f", 1, "F", nullptr), 2);
    QvErrorSilent(false);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(inner.GetAssertCount(), 2);
    EXPECT_EQ(inner.GetErrorCount(), 1);
    EXPECT_EQ(inner.GetExitCount(), 2);
    char text[64];
    inner.GetLastExpression(text, sizeof text);
    EXPECT_STREQ(text, "quiet");
    inner.GetLastMessage(text, sizeof text);
    EXPECT_STREQ(text, "ERROR: quiet at f(1)");
  }
  testing::internal::CaptureStderr();
  QvAssert("outer", "f", 1, "F", nullptr);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(outer.GetAssertCount(), 1);
  EXPECT_EQ(outer.GetExitCount(), 1);
  char text[8];
  outer.GetLastMessage(text, sizeof text);
  EXPECT_STREQ(text, "ASSERT:");
}

namespace {
struct Dialog {
  std::string text, title;
  MessageBoxStyle style;
};
std::vector<Dialog> g_dialogs;
std::vector<MessageBoxAnswer> g_answers;

MessageBoxAnswer ScriptedAnswer(const char* text, const char* title, MessageBoxStyle style) {
  g_dialogs.push_back({text, title, style});
  MessageBoxAnswer answer = g_answers.front();
  g_answers.erase(g_answers.begin());
  return answer;
}
}  // namespace

TEST_F(AssertTest, CoreCallbackDialogAnswers) {
  struct Case {
    int type;
    std::vector<MessageBoxAnswer> answers;
    int result;
    size_t dialogs;
  };
  const Case cases[] = {
      {1, {MESSAGE_BOX_RETRY}, 0, 1},
      {1, {MESSAGE_BOX_IGNORE, MESSAGE_BOX_OK}, 2, 2},
      {1, {MESSAGE_BOX_IGNORE, MESSAGE_BOX_CANCEL}, 1, 2},
      {7, {}, 0, 0},
      {-1, {}, 0, 0},
  };
  EXPECT_EQ(UserCoreCallback, defaultCoreCallback);
  g_pMessageBoxHook = ScriptedAnswer;
  for (const Case& c : cases) {
    g_dialogs.clear();
    g_answers = c.answers;
    EXPECT_EQ(defaultCoreCallback(static_cast<CoreCallbackCallType>(c.type), "e", "f.cpp", 4, "F::G",
                                  "desc"),
              c.result);
    ASSERT_EQ(g_dialogs.size(), c.dialogs);
    if (c.dialogs == 0) continue;
    EXPECT_EQ(g_dialogs[0].title, "Assertion");
    EXPECT_EQ(g_dialogs[0].style, MESSAGE_BOX_ABORT_RETRY_IGNORE);
    EXPECT_EQ(g_dialogs[0].text,
              "[DESCRIPTION]:    desc\n\n[EXPRESSION]:    e\n[FUNCTION]:    F::G\n[FILE]:    f.cpp\n"
              "[LINE]:    4\n\nPress Abort to exit program\nRetry to debug\nIgnore to continue\n\n");
    if (c.dialogs < 2) continue;
    EXPECT_EQ(g_dialogs[1].title, "ASSERTION IGNORE");
    EXPECT_EQ(g_dialogs[1].style, MESSAGE_BOX_OK_CANCEL);
    EXPECT_EQ(g_dialogs[1].text, "Do you want to Always Ignore this Assertion?");
  }
  EXPECT_TRUE(g_logged.empty());
}

TEST_F(AssertTest, CoreCallbackWithoutWindowsIgnoresOnceAndWarningsAreLogged) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(defaultCoreCallback(CORE_CALLBACK_ASSERT_DIALOG, "e", "f.cpp", 4, "F", "desc"), 1);
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(printed.find("Assertion\n[DESCRIPTION]:    desc\n"), 0u) << printed;
  EXPECT_NE(printed.find("Always Ignore"), std::string::npos);

  EXPECT_EQ(defaultCoreCallback(CORE_CALLBACK_WARNING, "e", "w.cpp", 8, "W::X", "careful"), 0);
  ASSERT_EQ(g_logged.size(), 1u);
  EXPECT_EQ(g_logged[0].level, Core::LOG_WARNING);
  EXPECT_EQ(g_logged[0].category, Core::LOG_COMMON);
  EXPECT_EQ(g_logged[0].file, "w.cpp");
  EXPECT_EQ(g_logged[0].function, "W::X");
  EXPECT_EQ(g_logged[0].line, 8);
  EXPECT_EQ(g_logged[0].message, "careful");
  UserLogCallback = nullptr;
  EXPECT_EQ(defaultCoreCallback(CORE_CALLBACK_WARNING, "e", "w.cpp", 8, "W::X", "dropped"), 0);
}

TEST_F(AssertTest, CoreCallbackAbortEndsTheProcess) {
  EXPECT_EXIT(
      {
        g_answers = {MESSAGE_BOX_ABORT};
        g_pMessageBoxHook = ScriptedAnswer;
        defaultCoreCallback(CORE_CALLBACK_ASSERT_DIALOG, "e", "f", 1, "F", "d");
        std::_Exit(0);
      },
      testing::ExitedWithCode(1), "");
}

TEST_F(AssertTest, PrintIsCutToItsBuffer) {
  const std::string text(3000, 'p');
  testing::internal::CaptureStderr();
  QvPrint("%s", text.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), text.substr(0, 2047));
}
