#include "engine/core/thread.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/condition.h"
#include "engine/core/interlocked.h"
#include "engine/core/mutex.h"
#include "engine/core/thread_config.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Core;

namespace {

// Threads started on it block until released.
struct Gate {
  Mutex mutex;
  Condition condition;
  bool open = false;
  std::atomic<int> finished{0};

  Gate() {
    mutex.Create();
    condition.Create(mutex);
  }
  void Release() {
    Lock lock(mutex);
    open = true;
    condition.NotifyAll();
  }
  static void Run(void* data) {
    auto* gate = static_cast<Gate*>(data);
    {
      Lock lock(gate->mutex);
      while (!gate->open) gate->condition.Wait();
    }
    Thread::Sleep(5);
    gate->finished.fetch_add(1);
  }
};

}  // namespace

TEST(ThreadTracker, RefusesTheThreadPastItsCapacityAndJoinStillWaits) {
  Gate gate;
  std::vector<std::unique_ptr<Thread>> threads;
  std::string log;
  {
    LogCapture capture;
    for (unsigned i = 0; i <= MAX_USER_THREAD_COUNT; ++i)
      threads.push_back(std::make_unique<Thread>(0, Gate::Run, "Tracked", &gate));
    log = capture.Take();
  }
  Thread& extra = *threads.back();
  for (unsigned i = 0; i < MAX_USER_THREAD_COUNT; ++i)
    EXPECT_TRUE(Thread::s_oThreadTracker.IsThreadTracked(threads[i]->GetId())) << i;
  EXPECT_FALSE(Thread::s_oThreadTracker.IsThreadTracked(extra.GetId()));
  EXPECT_NE(log.find("Thread::CreateThread : Failed to add thread " + std::to_string(extra.GetId()) +
                     " to the tracker, no more slot available"),
            std::string::npos)
      << log;
  EXPECT_EQ(CountOccurrences(log, "no more slot available"), 1);

  gate.Release();
  {
    LogCapture capture;
    extra.Join();
    log = capture.Take();
  }
  EXPECT_NE(log.find("Thread::Join : Failed to remove thread " + std::to_string(extra.GetId()) +
                     " to the tracker, id not found"),
            std::string::npos)
      << log;
  EXPECT_GE(gate.finished.load(), 1);
  for (auto& thread : threads) thread->Join();
  EXPECT_EQ(gate.finished.load(), static_cast<int>(MAX_USER_THREAD_COUNT) + 1);

  // The slots are free again.
  Thread again(0, Gate::Run, &gate);
  EXPECT_TRUE(Thread::s_oThreadTracker.IsThreadTracked(again.GetId()));
  again.Join();
}

TEST(ThreadTracker, SlotsAddRemoveAndReportUnjoinedThreads) {
  Thread a("First");
  Thread b("Second");
  std::string log;
  {
    LogCapture capture;
    {
      ThreadTracker tracker;
      EXPECT_TRUE(tracker.AddThread(&a));
      EXPECT_TRUE(tracker.AddThread(&b));
      EXPECT_TRUE(tracker.IsThreadTracked(a.GetId()));
      EXPECT_TRUE(tracker.RemoveThread(&a));
      EXPECT_FALSE(tracker.RemoveThread(&a));
      EXPECT_TRUE(tracker.IsThreadTracked(b.GetId()));  // same system thread as a

      ThreadTracker copy;
      copy = tracker;
      EXPECT_TRUE(copy.RemoveThread(&b));
      copy.DisplayContent();
    }
    log = capture.Take();
  }
  EXPECT_EQ(CountOccurrences(log, "ThreadTracker::DisplayContent : m_UserThread["), 32);
  EXPECT_NE(log.find("m_UserThread[31] = 0"), std::string::npos);
  EXPECT_EQ(CountOccurrences(log, "ThreadTracker::~ThreadTracker : Thread not destroyed"), 1);
  EXPECT_NE(log.find("Thread not destroyed Second"), std::string::npos);
}

TEST(Thread, NamesReachTheSystemCutToFifteenCharacters) {
  struct Case {
    const char* name;
    const char* system;
    size_t kept;
  };
  const std::string longName(100, 'x');
  const Case cases[] = {
      {"ReadThread", "ReadThread", 10},
      {"WorldStreamerThread", "WorldStreamerTh", 19},
      {longName.c_str(), "xxxxxxxxxxxxxxx", c_uiMaxThreadNameLength},
      {nullptr, "", 0},
  };
  for (const Case& c : cases) {
    char seen[32] = {};
    Thread thread(0, [](void* out) { pthread_getname_np(pthread_self(), static_cast<char*>(out), 32); },
                  c.name, seen);
    thread.Join();
    EXPECT_STREQ(seen, c.system) << (c.name ? c.name : "null");
    EXPECT_EQ(std::strlen(thread.GetName()), c.kept);
  }
}

TEST(Thread, WrapsTheCallingThreadWithoutStartingOne) {
  Thread self("Main");
  EXPECT_EQ(self.GetId(), Thread::GetCurrentID());
  EXPECT_STREQ(self.GetName(), "Main");
  EXPECT_FALSE(self.IsJoinable());
  LogCapture capture;
  self.Join();  // must neither block nor join itself
  EXPECT_NE(capture.Take().find("id not found"), std::string::npos);
}

TEST(Thread, DestroyedWithoutJoinIsLoggedAndUntracked) {
  Gate gate;
  unsigned id;
  std::string log;
  {
    LogCapture capture;
    {
      Thread thread(0, Gate::Run, "Forgotten", &gate);
      id = thread.GetId();
      EXPECT_TRUE(Thread::s_oThreadTracker.IsThreadTracked(id));
    }
    log = capture.Take();
  }
  EXPECT_FALSE(Thread::s_oThreadTracker.IsThreadTracked(id));
  EXPECT_NE(log.find("never joined"), std::string::npos);
  gate.Release();
  while (gate.finished.load() == 0) Thread::Sleep(1);
}

TEST(Thread, ConfigurationPriorityLowersTheNewThread) {
  const OtherThreadConfig config{1, -2};
  struct Probe {
    Gate gate;
    int nice = -100;
  } probe;
  Thread lowered(config, [](void* data) {
    auto* p = static_cast<Probe*>(data);
    Gate::Run(&p->gate);
    p->nice = getpriority(PRIO_PROCESS, 0);
  }, "Dispatcher", &probe);
  probe.gate.Release();
  lowered.Join();
  EXPECT_EQ(probe.nice, 10);
}

TEST(Thread, LocalIdsAreDistinctAndTheFirstAskerBecomesMain) {
  if (Thread::IsMainThreadSet()) GTEST_SKIP() << "needs a process where no thread asked yet";
  struct Ids {
    int first = -1;
    int again = -1;
    unsigned systemId = 0;
  };
  auto ask = [](void* data) {
    auto* ids = static_cast<Ids*>(data);
    ids->first = Thread::GetCurrentLocalID();
    ids->again = Thread::GetCurrentLocalID();
    ids->systemId = Thread::GetCurrentID();
  };
  Ids early;
  Thread earlyThread(0, ask, &early);
  earlyThread.Join();
  EXPECT_EQ(early.first, 0);
  EXPECT_EQ(early.again, 0);
  EXPECT_TRUE(Thread::IsMainThreadSet());
  EXPECT_EQ(Thread::GetMainThreadID(), early.systemId);

  ThreadSetupMainLocalThreadID();
  EXPECT_EQ(Thread::GetCurrentLocalID(), 0);
  EXPECT_EQ(Thread::GetMainThreadID(), Thread::GetCurrentID());

  Ids later[4];
  std::vector<std::unique_ptr<Thread>> threads;
  for (Ids& ids : later) threads.push_back(std::make_unique<Thread>(0, ask, &ids));
  for (auto& thread : threads) thread->Join();
  std::vector<int> seen;
  for (const Ids& ids : later) {
    EXPECT_GE(ids.first, 1);
    EXPECT_EQ(ids.first, ids.again);
    for (int other : seen) EXPECT_NE(ids.first, other);
    seen.push_back(ids.first);
  }
}

TEST(Thread, FreezeStopsTrackedThreadsUntilResumed) {
  struct Spinner {
    std::atomic<bool> stop{false};
    std::atomic<unsigned long> count{0};
  } spinner;
  Thread thread(0, [](void* data) {
    auto* s = static_cast<Spinner*>(data);
    while (!s->stop.load()) s->count.fetch_add(1);
  }, "Spinner", &spinner);
  while (spinner.count.load() == 0) Thread::Sleep(0);

  FreezeAllThreadsExceptThis();
  const unsigned long frozenAt = spinner.count.load();
  Thread::Sleep(30);
  EXPECT_EQ(spinner.count.load(), frozenAt);
  ResumeAllThreads();
  while (spinner.count.load() == frozenAt) Thread::Sleep(0);
  spinner.stop.store(true);
  thread.Join();
}

TEST(ThreadStack, LocalsAreOnTheStackHeapIsNot) {
  auto check = [](void* data) {
    int local = 0;
    auto heap = std::make_unique<int>(0);
    auto* results = static_cast<bool*>(data);
    results[0] = PointsToThreadStack(&local);
    results[1] = PointsToThreadStack(heap.get());
    uint64_t low = 0, high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    results[2] = low < high;
  };
  bool onMain[3] = {};
  check(onMain);
  bool onOther[3] = {};
  Thread thread(0, check, onOther);
  thread.Join();
  for (const bool* results : {onMain, onOther}) {
    EXPECT_TRUE(results[0]);
    EXPECT_FALSE(results[1]);
    EXPECT_TRUE(results[2]);
  }
}

TEST(Interlocked, OperationsReturnTheDocumentedValue) {
  volatile uint32_t value = 5;
  EXPECT_EQ(InterlockCompareAndSwap32(&value, 5, 9), 5u);
  EXPECT_EQ(value, 9u);
  EXPECT_EQ(InterlockCompareAndSwap32(&value, 4, 1), 9u);
  EXPECT_EQ(value, 9u);
  EXPECT_EQ(InterlockSwap32(&value, 0), 9u);
  EXPECT_EQ(InterlockDecrement(&value), 0xFFFFFFFFu);
  EXPECT_EQ(InterlockIncrement(&value), 0u);
  InterlockWrite32(&value, 7);
  EXPECT_EQ(InterlockRead32(&value), 7u);
}

TEST(Interlocked, ConcurrentIncrementsAreNotLost) {
  static volatile uint32_t s_uiCounter = 0;
  constexpr int c_iThreads = 4;
  constexpr int c_iIncrements = 20000;
  std::vector<std::unique_ptr<Thread>> threads;
  for (int i = 0; i < c_iThreads; ++i) {
    threads.push_back(std::make_unique<Thread>(0, [](void*) {
      for (int n = 0; n < c_iIncrements; ++n) InterlockIncrement(&s_uiCounter);
    }, nullptr));
  }
  for (auto& thread : threads) thread->Join();
  EXPECT_EQ(InterlockRead32(&s_uiCounter), static_cast<uint32_t>(c_iThreads * c_iIncrements));
}

TEST(ThreadConfig, EncodeMultiCoreIdSetsOneBitPerListedProcessor) {
  struct Case {
    int cores[6];
    unsigned expected;
  };
  const Case cases[] = {
      {{1, 0, 1, 0, 0, 1}, 0x80000025u},
      {{0, 0, 0, 0, 0, 0}, 0x80000000u},
      {{1, 1, 1, 1, 1, 1}, 0x8000003Fu},
      {{3, 2, 0, 0, 0, -1}, 0x80000021u},  // only the low bit of each flag counts
  };
  for (const Case& c : cases) {
    const int* f = c.cores;
    EXPECT_EQ(static_cast<unsigned>(CoreThreadConfig::EncodeMultiCoreID(f[0], f[1], f[2], f[3], f[4], f[5])),
              c.expected);
  }
  EXPECT_GE(GetProcessorCount(), 1);
}
