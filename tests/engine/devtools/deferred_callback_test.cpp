#include "engine/devtools/deferred_callback.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/color32.h"
#include "engine/devtools/content_version_reader.h"
#include "engine/filesystem/memory_file.h"
#include "engine/lua/lua_script.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using Arvenne::Core::StrongPtr;

namespace {

// Records its runs in a shared journal; fails while `failures` is above 0.
class Recorder : public CallbackBase {
 public:
  Recorder(std::vector<int>& journal, int id, int failures = 0) : m_rJournal(journal), m_iId(id), m_iFailures(failures) {}
  int Call() override {
    m_rJournal.push_back(m_iId);
    if (m_pQueueOnCall) DeferredCallback::GetInstance()->Add(m_pQueueOnCall);
    m_pQueueOnCall = nullptr;
    return m_iFailures-- > 0 ? 0x10000 : 0;
  }
  StrongPtr<CallbackBase> m_pQueueOnCall;

 private:
  std::vector<int>& m_rJournal;
  int m_iId;
  int m_iFailures;
};

class DeferredCallbackTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(DeferredCallback::CreateInstance(), 0); }
  void TearDown() override { ASSERT_EQ(DeferredCallback::DestroyInstance(), 0); }
  DeferredCallback& Queue() { return *DeferredCallback::GetInstance(); }
  std::vector<int> m_aJournal;
};

}  // namespace

TEST_F(DeferredCallbackTest, SingletonRules) {
  EXPECT_EQ(DeferredCallback::CreateInstance(), 0x10000);
  DeferredCallback* current = DeferredCallback::GetInstance();
  EXPECT_EQ(DeferredCallback::ReplaceInstance(current), 0);
  EXPECT_FALSE(DeferredCallback::IsNull());
}

TEST_F(DeferredCallbackTest, CallbacksQueuedWhileRunningRunInTheSamePass) {
  Recorder* first = new Recorder(m_aJournal, 1);
  // Enough additions to make the queue's storage grow during the pass.
  Recorder* chain = first;
  for (int id = 2; id <= 20; ++id) {
    Recorder* next = new Recorder(m_aJournal, id);
    chain->m_pQueueOnCall = next;
    chain = next;
  }
  Queue().Add(first);
  EXPECT_EQ(Queue().Call(), 0);
  EXPECT_EQ(m_aJournal.size(), 20u);
  EXPECT_EQ(Queue().GetCount(), 0);
}

// A failure stops the pass and returns its code; the failing callback and
// those after it stay queued, and the ones that already succeeded never run
// a second time.
TEST_F(DeferredCallbackTest, FailureKeepsTheRestAndDoesNotRerunFinishedWork) {
  Queue().Add(new Recorder(m_aJournal, 1));
  Queue().Add(new Recorder(m_aJournal, 2, 1));
  Queue().Add(new Recorder(m_aJournal, 3));
  EXPECT_EQ(Queue().Call(), 0x10000);
  EXPECT_EQ(m_aJournal, (std::vector<int>{1, 2}));
  EXPECT_EQ(Queue().GetCount(), 2);
  EXPECT_EQ(Queue().Call(), 0);
  EXPECT_EQ(m_aJournal, (std::vector<int>{1, 2, 2, 3}));
  EXPECT_EQ(Queue().GetCount(), 0);
}

TEST_F(DeferredCallbackTest, DestroyReleasesQueuedCallbacks) {
  StrongPtr<CallbackBase> held = new Recorder(m_aJournal, 1);
  Queue().Add(held);
  EXPECT_EQ(held->GetNbStrongRefs(), 2);
  EXPECT_EQ(Queue().Destroy(), 0);
  EXPECT_EQ(held->GetNbStrongRefs(), 1);
  EXPECT_TRUE(m_aJournal.empty());
}

TEST(ScriptCallbackTest, EmptyTextGivesNoCallback) {
  EXPECT_EQ(ScriptCallback::FromString(String()), nullptr);
  StrongPtr<ScriptCallback> callback = ScriptCallback::FromString(String("x = 1"));
  ASSERT_TRUE(callback);
  EXPECT_STREQ(callback->GetScript().c_str(), "x = 1");
}

TEST(ScriptCallbackTest, RunsThroughTheGlobalHostFromTheQueue) {
  StrongPtr<ScriptCallback> withoutHost = ScriptCallback::FromString(String("y = 1"));
  EXPECT_EQ(withoutHost->Call(), 0x10000);
  ASSERT_EQ(Core::LuaScript::CreateGlobalInstance(), 0);
  ASSERT_EQ(DeferredCallback::CreateInstance(), 0);
  DeferredCallback::GetInstance()->Add(ScriptCallback::FromString(String("counter = (counter or 0) + 1")));
  EXPECT_EQ(DeferredCallback::GetInstance()->Call(), 0);
  EXPECT_EQ(DeferredCallback::GetInstance()->Call(), 0);  // ran once, then left the queue
  double counter = 0;
  EXPECT_EQ(Core::LuaScript::GetInstance()->DoString("return counter", 1, counter), 0);
  EXPECT_EQ(counter, 1.0);
  {
    LogCapture quiet;
    DeferredCallback::GetInstance()->Add(ScriptCallback::FromString(String("this is not lua")));
    EXPECT_NE(DeferredCallback::GetInstance()->Call(), 0);
    EXPECT_EQ(DeferredCallback::GetInstance()->GetCount(), 1);
  }
  DeferredCallback::DestroyInstance();
  Core::LuaScript::DestroyGlobalInstance();
}

namespace {

StrongPtr<Core::MemoryFile> FileOf(std::vector<uint8_t>& bytes) {
  StrongPtr<Core::MemoryFile> file(Core::MemoryFile::New());
  Core::MemoryFile::Desc desc;
  static uint8_t s_uiEmpty = 0;
  desc.pData = bytes.empty() ? &s_uiEmpty : bytes.data();
  desc.uiSize = uint32_t(bytes.size());
  file->Create(&desc);
  return file;
}

}  // namespace

TEST(ContentVersionReaderTest, EndCheckWarnings) {
  const char* const failedRead = "Failed to read end marker tag";
  const char* const notAtEnd = "did not reach the end of the file";
  struct Case {
    std::vector<uint8_t> bytes;
    int failedReads, notAtEnds;
  } cases[] = {
      {{7, 0, 0xCD, 0xAB}, 0, 0},           // exactly on the end marker
      {{7, 0, 1, 0, 0xCD, 0xAB}, 0, 1},     // stopped two bytes early
      {{7, 0}, 1, 1},                        // at the end of the file
  };
  for (Case& c : cases) {
    LogCapture capture;
    StrongPtr<Core::MemoryFile> file = FileOf(c.bytes);
    {
      Core::ContentVersionReader reader(file.Get());
      EXPECT_EQ(unsigned(reader), 7u);
    }
    const std::string log = capture.Take();
    EXPECT_EQ(CountOccurrences(log, failedRead), c.failedReads) << log;
    EXPECT_EQ(CountOccurrences(log, notAtEnd), c.notAtEnds) << log;
  }
}

TEST(ContentVersionReaderTest, SkippedCheckLogsNothing) {
  std::vector<uint8_t> bytes = {3, 0, 9, 9};
  LogCapture capture;
  StrongPtr<Core::MemoryFile> file = FileOf(bytes);
  {
    Core::ContentVersionReader reader(file.Get());
    EXPECT_EQ(reader.DestroyWithoutCheck(), 0);
  }
  EXPECT_TRUE(capture.Take().empty());
}

TEST(HashColorTest, FirstCharacterNeverCounts) {
  const Core::Color32 opaqueBlack(0, 0, 0, 255);
  EXPECT_EQ(Core::Color32::GetHashColor(""), opaqueBlack);
  EXPECT_EQ(Core::Color32::GetHashColor("Z"), opaqueBlack);
  EXPECT_EQ(Core::Color32::GetHashColor("abc"), Core::Color32::GetHashColor("xbc"));
  // "ab": 1 * 'b' * 11719 = 1148462 = 0x0011862E, bytes in memory order.
  const Core::Color32 ab = Core::Color32::GetHashColor("ab");
  EXPECT_EQ(ab.m_uiBlue, 0x2E);
  EXPECT_EQ(ab.m_uiGreen, 0x86);
  EXPECT_EQ(ab.m_uiRed, 0x11);
  EXPECT_EQ(ab.m_uiAlpha, 255);
  // Bytes above 127 count as negative values.
  const Core::Color32 high = Core::Color32::GetHashColor("a\xFF");
  EXPECT_EQ(high.m_uiBlue, uint8_t(uint32_t(-11719)));
}
