#include "engine/core/stack_watcher.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>

namespace {

using namespace Arvenne::Core::StackWatcher;

volatile int g_iSink = 0;

__attribute__((noinline)) void CaptureAtDepth(int depth, CallStackFrame* frame) {
  if (depth == 0) {
    Get(frame, 0, nullptr);
  } else {
    CaptureAtDepth(depth - 1, frame);
  }
  g_iSink = g_iSink + 1;  // keeps the recursion from becoming a jump
}

__attribute__((noinline)) void StackWatcherMarkerFunction(CallStackFrame* frame) {
  Get(frame, 0, nullptr);
  g_iSink = g_iSink + 1;
}

__attribute__((noinline)) void CaptureSkipping(int skip, CallStackFrame* frame) {
  Get(frame, skip, nullptr);
  g_iSink = g_iSink + 1;
}

TEST(StackWatcher, SkippedFramesShiftTheCapture) {
  // A fresh thread keeps the stack short, whatever runs the tests; one call
  // site for the three captures keeps their outer frames equal.
  CallStackFrame all, skipped, beyond;
  std::thread([&] {
    for (CallStackFrame* frame : {&all, &skipped, &beyond})
      CaptureSkipping(frame == &all ? 0 : frame == &skipped ? 2 : 1000, frame);
  }).join();

  ASSERT_GT(all.m_iDepth, 3);
  ASSERT_LT(all.m_iDepth, c_iMaxCallStackDepth);
  EXPECT_EQ(skipped.m_iDepth, all.m_iDepth - 2);
  EXPECT_EQ(beyond.m_iDepth, all.m_iDepth - 1000);
  for (int k = 0; k < skipped.m_iDepth; ++k)
    EXPECT_EQ(skipped.m_aAddresses[k], all.m_aAddresses[k + 2]) << k;
  for (int k = skipped.m_iDepth; k < c_iMaxCallStackDepth; ++k)
    EXPECT_EQ(skipped.m_aAddresses[k], 0u);
  for (uint64_t address : beyond.m_aAddresses) EXPECT_EQ(address, 0u);
}

TEST(StackWatcher, DeepStacksKeepTheInnermost32Frames) {
  CallStackFrame frame;
  CaptureAtDepth(40, &frame);
  ASSERT_EQ(frame.m_iDepth, c_iMaxCallStackDepth);
  // Entry 0 is inside Get and entry 1 returns to the call of Get; from there
  // on every frame returns to the same recursive call site.
  EXPECT_NE(frame.m_aAddresses[1], frame.m_aAddresses[2]);
  for (int k = 3; k < c_iMaxCallStackDepth; ++k)
    EXPECT_EQ(frame.m_aAddresses[k], frame.m_aAddresses[2]);
}

TEST(StackWatcher, ReadableLines) {
  CallStackFrame unknown;
  unknown.m_iDepth = 3;
  // An address below the lowest page a process may map lies in no module,
  // wherever the program itself is loaded.
  unknown.m_aAddresses[0] = 0x0000a1c0ull;
  unknown.m_aAddresses[2] = 0x0000a1c0ull;  // after the first zero: not shown
  EXPECT_STREQ(GetReadableCallStackFromFrame(unknown), "(0x0000a1c0) ?!?\n\n");

  CallStackFrame empty;
  EXPECT_STREQ(GetReadableCallStackFromFrame(empty), "\n");

  CallStackFrame known;
  StackWatcherMarkerFunction(&known);
  const std::string text = GetReadableCallStackFromFrame(known);
  // file(line) : (0x........) module!symbol, for the caller of Get.
  EXPECT_THAT(text, testing::ContainsRegex(
                        "stack_watcher_test\\.cpp\\([0-9]+\\) : \\(0x[0-9a-f]{8}\\) "
                        "test_engine_core!\\(anonymous namespace\\)::StackWatcherMarkerFunction"));
  EXPECT_THAT(text, testing::HasSubstr("Arvenne::Core::StackWatcher::Get("));
}

TEST(StackWatcher, CrashMessageCutsLongStacksButTheClipboardKeepsThemWhole) {
  const std::string intro =
      "An unhandled crash occurs, callstack is copy onto clipboard, please send it to the "
      "developpement team\nRedist: CustomBuild\n\n";
  struct Case {
    size_t length;
    bool cut;
  };
  for (const Case& c : {Case{100, false}, Case{2048, false}, Case{2049, true}, Case{3000, true}}) {
    const std::string stack(c.length, 's');
    const std::string shown = c.cut ? stack.substr(0, 2048) + "\n... (Too many lines)" : stack;
    EXPECT_EQ(BuildCrashMessage(stack.c_str()).c_str(), intro + shown) << c.length;
    EXPECT_EQ(BuildClipboardText(stack.c_str()).c_str(), "```\nRedist: CustomBuild\n" + stack);
  }
  EXPECT_STREQ(GetRedistVersion(), "CustomBuild");
  EXPECT_TRUE(IsRedistBuild());
  EXPECT_THAT(GetBuildDate(), testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2}"));
}

__attribute__((noinline)) void CrashingFunctionForReport() {
  std::raise(SIGSEGV);
  g_iSink = g_iSink + 1;
}

TEST(StackWatcherDeathTest, CrashShowsTheMessageWithTheFaultingStack) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InstallCrashHandlers();
        CrashingFunctionForReport();
      },
      testing::KilledBySignal(SIGSEGV),
      "Unhandled crash !.*An unhandled crash occurs.*Redist: CustomBuild.*"
      "CrashingFunctionForReport");
}

TEST(StackWatcherDeathTest, NoMessageUnlessHandlersWereAsked) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        InstallCrashHandlers();
        RemoveCrashHandlers();
        std::raise(SIGABRT);
      },
      testing::KilledBySignal(SIGABRT), testing::Not(testing::HasSubstr("Unhandled crash")));
  EXPECT_EXIT(std::raise(SIGABRT), testing::KilledBySignal(SIGABRT),
              testing::Not(testing::HasSubstr("Unhandled crash")));
}

}  // namespace
