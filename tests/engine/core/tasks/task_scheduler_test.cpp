#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/result.h"
#include "engine/core/tasks/task_scheduler.h"
#include "tests/support/log_capture.h"

using namespace enki;

namespace {

// Records which items ran, how often, in which partitions and on which threads.
class RecordingSet : public IJobSet {
 public:
  explicit RecordingSet(uint32_t size) : IJobSet(size), m_aRuns(size) {}
  void ExecuteRange(JobSetPartition range, uint32_t threadnum) override {
    for (uint32_t i = range.start; i < range.end; ++i) m_aRuns[i].fetch_add(1);
    m_uiThreadMask.fetch_or(1ull << threadnum);
    if (pthread_equal(pthread_self(), m_xForbiddenThread)) m_iForbiddenRuns.fetch_add(1);
    std::lock_guard<std::mutex> lock(m_xLock);
    m_aPartitions.push_back(range);
  }
  bool EachItemRanOnce() const {
    return std::all_of(m_aRuns.begin(), m_aRuns.end(), [](const auto& r) { return r.load() == 1; });
  }
  std::vector<uint32_t> PartitionSizes() {
    std::lock_guard<std::mutex> lock(m_xLock);
    std::vector<uint32_t> sizes;
    for (const JobSetPartition& p : m_aPartitions) sizes.push_back(p.end - p.start);
    std::sort(sizes.begin(), sizes.end());
    return sizes;
  }

  std::vector<std::atomic<int>> m_aRuns;
  std::atomic<uint64_t> m_uiThreadMask{0};
  pthread_t m_xForbiddenThread{};
  std::atomic<int> m_iForbiddenRuns{0};
  std::mutex m_xLock;
  std::vector<JobSetPartition> m_aPartitions;
};

// Holds whichever thread runs it until the gate opens: parks the only worker
// so that the main thread's pipe can be filled without anyone stealing.
class GateSet : public IJobSet {
 public:
  GateSet() : IJobSet(1) {}
  void ExecuteRange(JobSetPartition, uint32_t) override {
    m_bEntered.store(true);
    while (!m_bOpen.load()) std::this_thread::yield();
  }
  std::atomic<bool> m_bEntered{false};
  std::atomic<bool> m_bOpen{false};
};

constexpr uint32_t c_uiAllCores = 0xFFFFFFFFu;

class TaskSchedulerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    TaskScheduler::DestroyInstance();
    TaskScheduler::SetLogicalProcessorCountOverride(0);
  }
  // Starts as if the machine had `processors` logical processors, with the
  // engine's request of five threads.
  TaskScheduler& Start(uint32_t processors, uint32_t coreMask = 58,
                       uint32_t lowPriorityMask = c_uiAllCores, uint32_t extraThreads = 0) {
    TaskScheduler::SetLogicalProcessorCountOverride(processors);
    if (TaskScheduler::IsNull()) {
      EXPECT_EQ(TaskScheduler::CreateInstance(), Arvenne::c_iResultOk);
    }
    TaskScheduler& s = *TaskScheduler::GetInstance();
    s.Initialize(5, coreMask, lowPriorityMask, 0, extraThreads);
    return s;
  }
  // Spins (yielding) until every worker sleeps; from then on a worker looks
  // at its switch again before it takes anything.
  static void WaitUntilWorkersSleep(TaskScheduler& s, uint32_t workers) {
    while (s.GetNumThreadsWaiting() < workers) std::this_thread::yield();
  }
};

TEST_F(TaskSchedulerTest, CreateAndDestroyReportMisuse) {
  EXPECT_EQ(TaskScheduler::DestroyInstance(), Arvenne::c_iResultFail);
  EXPECT_EQ(TaskScheduler::CreateInstance(), Arvenne::c_iResultOk);
  EXPECT_FALSE(TaskScheduler::IsNull());
  EXPECT_EQ(TaskScheduler::CreateInstance(), Arvenne::c_iResultFail);
  EXPECT_EQ(TaskScheduler::DestroyInstance(), Arvenne::c_iResultOk);
  EXPECT_TRUE(TaskScheduler::IsNull());
}

TEST_F(TaskSchedulerTest, PoolIsSizedFromProcessorsAndWorkersNamedAfterTheirCores) {
  struct Case {
    uint32_t processors, coreMask;
    std::vector<uint32_t> workerCores;  // worker i runs on workerCores[i - 1]
    uint32_t partitions;
  };
  const Case cases[] = {
      {1, 58, {}, 1},
      {2, 58, {1}, 2},
      {5, 58, {1, 3, 4, 5}, 20},
      {8, 58, {1, 3, 4, 5}, 20},
      {8, 6, {1, 2, 1, 2}, 20},  // the mask is used again from its lowest core
  };
  static std::mutex s_xLock;
  static std::vector<std::string> s_aOsNames;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.processors << " processors, mask " << c.coreMask);
    {
      std::lock_guard<std::mutex> lock(s_xLock);
      s_aOsNames.assign(8, "");
    }
    static std::atomic<uint32_t> s_uiStarted;
    s_uiStarted = 0;
    TaskScheduler::SetLogicalProcessorCountOverride(c.processors);
    if (TaskScheduler::IsNull()) TaskScheduler::CreateInstance();
    TaskScheduler& s = *TaskScheduler::GetInstance();
    s.SetOnWorkerInitCallback([](uint32_t threadnum) {
      char name[16] = {};
      pthread_getname_np(pthread_self(), name, sizeof name);
      std::lock_guard<std::mutex> lock(s_xLock);
      s_aOsNames[threadnum] = name;
      s_uiStarted.fetch_add(1);
    });
    s.Initialize(5, c.coreMask, c_uiAllCores, 0, 0);
    const uint32_t workers = uint32_t(c.workerCores.size());
    EXPECT_EQ(s.GetNumTaskThreads(), workers + 1);
    EXPECT_EQ(s.GetPartitionCount(), c.partitions);
    EXPECT_EQ(s.HasWorkerThreadEnabled(), workers > 0);
    while (s_uiStarted.load() < workers) std::this_thread::yield();
    for (uint32_t i = 1; i <= workers; ++i) {
      const std::string expected =
          "eniThread_" + std::to_string(i) + " (Core " + std::to_string(c.workerCores[i - 1]) + ")";
      EXPECT_EQ(s.GetThreadName(i), expected);
      std::lock_guard<std::mutex> lock(s_xLock);
      EXPECT_EQ(s_aOsNames[i], expected.substr(0, 15));  // the system keeps 15 characters
    }
  }
}

TEST_F(TaskSchedulerTest, SetsAreCutIntoPartitionsAndEveryItemRunsOnce) {
  struct Case {
    uint32_t processors, size;
    std::vector<uint32_t> sizes;  // sorted partition sizes
  };
  auto repeat = [](uint32_t count, uint32_t value) { return std::vector<uint32_t>(count, value); };
  std::vector<uint32_t> big = repeat(20, 51);
  big.insert(big.begin(), 10);
  const Case cases[] = {
      {5, 7, repeat(7, 1)},
      {5, 100, repeat(20, 5)},
      {5, 1030, big},
      {2, 5, {1, 2, 2}},
      {1, 10, {10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.processors << " processors, size " << c.size);
    TaskScheduler& s = Start(c.processors);
    RecordingSet set(c.size);
    s.AddTaskSetToPipe(&set, JobPriority_High);
    s.WaitforTaskSet(&set);
    EXPECT_TRUE(set.GetIsComplete());
    EXPECT_TRUE(set.EachItemRanOnce());
    EXPECT_EQ(set.PartitionSizes(), c.sizes);
    EXPECT_LT(63 - __builtin_clzll(set.m_uiThreadMask.load() | 1), int(s.GetNumTaskThreads()));
  }
}

// Thieves take several partitions at once while the owners keep adding and
// taking from the other end; sets added from inside partitions make the
// workers' own pipes owners too. Every item must still run exactly once and
// every set complete exactly once.
TEST_F(TaskSchedulerTest, BatchStealingUnderLoadRunsEveryItemOnce) {
  constexpr int c_iRounds = 30;
  constexpr int c_iSets = 400;
  class SpawningSet : public IJobSet {
   public:
    explicit SpawningSet(uint32_t size) : IJobSet(size), m_aRuns(size), m_xChild(size % 7) {}
    void ExecuteRange(JobSetPartition range, uint32_t) override {
      for (uint32_t i = range.start; i < range.end; ++i) m_aRuns[i].fetch_add(1);
      // The first partition adds a child set from whichever thread runs it.
      if (range.start == 0) TaskScheduler::GetInstance()->AddTaskSetToPipe(&m_xChild, JobPriority_High);
    }
    std::vector<std::atomic<int>> m_aRuns;
    RecordingSet m_xChild;
  };
  TaskScheduler& s = Start(4);
  std::atomic<int> completions{0};
  for (int round = 0; round < c_iRounds; ++round) {
    std::vector<std::unique_ptr<SpawningSet>> sets;
    WaitGroup group("round");
    for (int i = 0; i < c_iSets; ++i) {
      sets.push_back(std::make_unique<SpawningSet>(uint32_t(1 + (i * 37 + round) % 40)));
      group.Attach(*sets.back());
      s.AddTaskSetToPipe(sets.back().get(), JobPriority_High);
    }
    group.Wait();
    for (auto& set : sets) {
      s.WaitforTaskSet(&set->m_xChild);
      ASSERT_TRUE(set->GetIsComplete());
      for (const auto& runs : set->m_aRuns) ASSERT_EQ(runs.load(), 1);
      ASSERT_TRUE(set->m_xChild.EachItemRanOnce());
      completions.fetch_add(1);
    }
  }
  EXPECT_EQ(completions.load(), c_iRounds * c_iSets);
}

TEST_F(TaskSchedulerTest, EmptySetCompletesInsideAddAndStartsItsDependent) {
  TaskScheduler& s = Start(3);
  WaitGroup group("group");
  group.Add();
  RecordingSet empty(0), dependent(3);
  group.Attach(empty);
  empty.m_pDependentSet = &dependent;
  s.AddTaskSetToPipe(&empty, JobPriority_High);
  EXPECT_TRUE(empty.GetIsComplete());
  EXPECT_TRUE(!dependent.GetIsComplete() || !dependent.PartitionSizes().empty());  // it was added
  EXPECT_TRUE(group.ShouldWait());  // back to the count it had
  group.Done();
  EXPECT_FALSE(group.ShouldWait());
  s.WaitforTaskSet(&dependent);
  EXPECT_TRUE(dependent.EachItemRanOnce());
}

TEST_F(TaskSchedulerTest, FullPipeRunsPartitionsAtOnceAndTheSetStillCompletesOnce) {
  // With two processors: one worker, sets of two partitions. The worker is
  // parked so the main thread's pipe holds exactly what the test puts in it.
  struct Case {
    uint32_t pending;       // partitions already queued on the main thread
    bool completeAfterAdd;  // both partitions of the set ran inside the add
    const char* overflow;   // the sets and partitions run at once, as logged
  };
  const Case cases[] = {{c_uiPipeSize - 1, false, ": 1 job sets (1 partitions)"},
                        {c_uiPipeSize, true, ": 2 job sets (3 partitions)"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pending);
    TaskScheduler& s = Start(2);
    ASSERT_EQ(s.GetPartitionCount(), 2u);
    GateSet gate;
    s.AddTaskSetToPipe(&gate, JobPriority_High);
    while (!gate.m_bEntered.load()) std::this_thread::yield();

    std::vector<std::unique_ptr<RecordingSet>> fillers;
    for (uint32_t i = 0; i < c.pending; ++i) {
      fillers.push_back(std::make_unique<RecordingSet>(1));
      s.AddTaskSetToPipe(fillers.back().get(), JobPriority_High);
    }
    WaitGroup group("full");
    RecordingSet set(4), dependent(1);
    group.Attach(set);
    set.m_pDependentSet = &dependent;
    std::string addLog, frameLog, nextFrameLog;
    {
      LogCapture capture;
      s.AddTaskSetToPipe(&set, JobPriority_High);
      addLog = capture.Take();
      EXPECT_EQ(s.GetPendingOverflowSets(), c.completeAfterAdd ? 2u : 1u);
      s.LogOverflows();
      frameLog = capture.Take();
      s.LogOverflows();
      nextFrameLog = capture.Take();
    }
    EXPECT_EQ(set.GetIsComplete(), c.completeAfterAdd);
    // Nothing is logged while adding; the frame's one line counts the sets
    // and partitions that did not fit, the dependent's included, and a frame
    // without overflow logs nothing.
    EXPECT_EQ(CountOccurrences(addLog, "Not enough space"), 0);
    EXPECT_EQ(CountOccurrences(frameLog, "Not enough space in enki pipe to add Task"), 1);
    EXPECT_EQ(CountOccurrences(frameLog, c.overflow), 1) << frameLog;
    EXPECT_EQ(nextFrameLog, "");
    EXPECT_EQ(s.GetPendingOverflowSets(), 0u);

    gate.m_bOpen.store(true);
    s.WaitforTaskSet(&gate);
    group.Wait();
    s.WaitforTaskSet(&dependent);
    EXPECT_TRUE(set.EachItemRanOnce());
    EXPECT_TRUE(dependent.EachItemRanOnce());
    for (auto& f : fillers) {
      s.WaitforTaskSet(f.get());
      EXPECT_TRUE(f->EachItemRanOnce());
    }
  }
}

TEST_F(TaskSchedulerTest, PriorityZeroRunsOnlyOnItsWorkersUnlessNoneCanTakeIt) {
  struct Case {
    const char* name;
    uint32_t lowPriorityMask;
    bool switchWorkersOff;
    bool mainMayRun;  // main thread allowed to run priority 0
  };
  const Case cases[] = {
      {"workers take it", c_uiAllCores, false, false},
      {"workers switched off", c_uiAllCores, true, true},
      {"no worker on a priority-0 core", 0, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TaskScheduler& s = Start(3, 58, c.lowPriorityMask);
    if (c.switchWorkersOff) {
      for (uint32_t i = 1; i < s.GetNumTaskThreads(); ++i) s.SetThreadEnabled(i, false);
      EXPECT_FALSE(s.HasWorkerThreadEnabled());
      WaitUntilWorkersSleep(s, 2);
    }
    RecordingSet low(1000), high(1000);
    s.AddTaskSetToPipe(&low, JobPriority_Low);
    s.AddTaskSetToPipe(&high, JobPriority_High);
    s.WaitforTaskSet(&high);
    s.WaitforTaskSet(&low);
    EXPECT_TRUE(low.EachItemRanOnce());
    EXPECT_TRUE(high.EachItemRanOnce());
    if (!c.mainMayRun) {
      EXPECT_EQ(low.m_uiThreadMask.load() & 1u, 0u);
    }
    if (c.switchWorkersOff) {
      EXPECT_EQ(low.m_uiThreadMask.load(), 1u);
      EXPECT_EQ(high.m_uiThreadMask.load(), 1u);
    }
  }
}

TEST_F(TaskSchedulerTest, WaitGroupWaitsForEverySetReferringToIt) {
  WaitGroup idle("idle");
  idle.Wait();  // count 0: returns without a scheduler
  TaskScheduler& s = Start(4);
  WaitGroup group("two");
  RecordingSet a(500), b(300);
  group.Attach(a);
  group.Attach(b);
  s.AddTaskSetToPipe(&a, JobPriority_High);
  s.AddTaskSetToPipe(&b, JobPriority_Low);
  group.Wait();
  EXPECT_FALSE(group.ShouldWait());
  EXPECT_TRUE(a.GetIsComplete() && b.GetIsComplete());
  EXPECT_TRUE(a.EachItemRanOnce() && b.EachItemRanOnce());
  WaitGroup copy(group);
  EXPECT_STREQ(copy.GetName(), "two");
}

TEST_F(TaskSchedulerTest, UnregisteredThreadNeverWritesTheMainPipeNorRunsPartitions) {
  // Both threads add and wait at the same time, round after round. Sharing the
  // main thread's pipe would lose or repeat partitions.
  TaskScheduler& s = Start(4);
  constexpr int c_iRounds = 1000;
  std::vector<std::unique_ptr<RecordingSet>> mine, theirs;
  for (int i = 0; i < c_iRounds; ++i) {
    mine.push_back(std::make_unique<RecordingSet>(64));
    theirs.push_back(std::make_unique<RecordingSet>(64));
  }
  std::atomic<uint32_t> foreignIndex{99};
  std::thread foreign([&] {
    foreignIndex = TaskScheduler::GetThreadIndex();
    for (auto& set : theirs) {
      set->m_xForbiddenThread = pthread_self();
      s.AddTaskSetToPipe(set.get(), JobPriority_High);
      s.WaitforTaskSet(set.get());
    }
  });
  for (auto& set : mine) {
    s.AddTaskSetToPipe(set.get(), JobPriority_High);
    s.WaitforTaskSet(set.get());
  }
  foreign.join();
  EXPECT_EQ(foreignIndex.load(), 0u);
  for (int i = 0; i < c_iRounds; ++i) {
    ASSERT_TRUE(mine[i]->EachItemRanOnce()) << i;
    ASSERT_TRUE(theirs[i]->EachItemRanOnce()) << i;
    EXPECT_EQ(theirs[i]->m_iForbiddenRuns.load(), 0) << i;
  }
}

TEST_F(TaskSchedulerTest, SetFromUnregisteredThreadRunsOnMainWhenThereAreNoWorkers) {
  TaskScheduler& s = Start(1);
  RecordingSet set(10);
  std::atomic<bool> added{false};
  std::thread foreign([&] {
    set.m_xForbiddenThread = pthread_self();
    s.AddTaskSetToPipe(&set, JobPriority_Low);
    added = true;
    s.WaitforTaskSet(&set);
  });
  while (!added.load()) std::this_thread::yield();
  s.WaitforTaskSet(&set);
  foreign.join();
  EXPECT_TRUE(set.EachItemRanOnce());
  EXPECT_EQ(set.m_uiThreadMask.load(), 1u);
  EXPECT_EQ(set.m_iForbiddenRuns.load(), 0);
}

TEST_F(TaskSchedulerTest, ExtraThreadJoinsWithItsOwnIndex) {
  static std::atomic<uint32_t> s_uiInitialised;
  s_uiInitialised = 0;
  TaskScheduler::SetLogicalProcessorCountOverride(3);
  TaskScheduler::CreateInstance();
  TaskScheduler& s = *TaskScheduler::GetInstance();
  s.SetOnWorkerInitCallback([](uint32_t threadnum) { s_uiInitialised.fetch_or(1u << threadnum); });
  s.Initialize(5, 58, c_uiAllCores, 0, 1);
  ASSERT_EQ(s.GetNumTaskThreads(), 4u);
  RecordingSet set(100);
  std::thread extra([&] {
    EXPECT_FALSE(s.InitCurrentThreadAsExtraThread(1));  // only one extra thread was asked for
    EXPECT_TRUE(s.InitCurrentThreadAsExtraThread(0));
    EXPECT_FALSE(s.InitCurrentThreadAsExtraThread(0));
    EXPECT_EQ(TaskScheduler::GetThreadIndex(), 3u);
    s.AddTaskSetToPipe(&set, JobPriority_High);
    s.WaitforTaskSet(&set);
  });
  extra.join();
  EXPECT_TRUE(set.EachItemRanOnce());
  EXPECT_NE(s_uiInitialised.load() & (1u << 3), 0u);
}

// ---- sleeping instead of spinning --------------------------------------------------------------

// Sleeps and wake-ups per thread, from the profiler's wait callbacks.
std::atomic<int> s_aSleeps[8];
std::atomic<int> s_aWakes[8];
void CountSleep(uint32_t thread) {
  if (thread < 8) s_aSleeps[thread].fetch_add(1);
}
void CountWake(uint32_t thread) {
  if (thread < 8) s_aWakes[thread].fetch_add(1);
}
void WatchSleeps(TaskScheduler& s) {
  for (int i = 0; i < 8; ++i) {
    s_aSleeps[i] = 0;
    s_aWakes[i] = 0;
  }
  s.GetProfilerCallbacks()->waitStart = &CountSleep;
  s.GetProfilerCallbacks()->waitStop = &CountWake;
}

// A chain of one-item sets at priority 0, each link added by the one before
// it from inside its partition (as the physics step's tasks are).
class ChainLink : public IJobSet {
 public:
  void ExecuteRange(JobSetPartition, uint32_t threadnum) override {
    m_uiThread = threadnum;
    if (m_pNext != nullptr) TaskScheduler::GetInstance()->AddTaskSetToPipe(m_pNext, JobPriority_Low);
    if (m_pDone != nullptr) m_pDone->store(true);
  }
  ChainLink* m_pNext = nullptr;
  std::atomic<bool>* m_pDone = nullptr;
  uint32_t m_uiThread = 0;
};

TEST_F(TaskSchedulerTest, AChainStaysOnTheThreadThatRunsItWithoutWakingTheOthers) {
  // Three threads: the main thread never takes priority 0, the two workers
  // sleep. The first link wakes one worker; every later link is added by the
  // thread that will run it, so nobody else is woken.
  TaskScheduler& s = Start(3);
  WatchSleeps(s);
  WaitUntilWorkersSleep(s, 2);
  std::vector<ChainLink> links(200);
  std::atomic<bool> done{false};
  for (size_t i = 0; i + 1 < links.size(); ++i) links[i].m_pNext = &links[i + 1];
  links.back().m_pDone = &done;
  s.AddTaskSetToPipe(&links[0], JobPriority_Low);
  while (!done.load()) std::this_thread::yield();
  for (ChainLink& link : links) s.WaitforTaskSet(&link);
  const uint32_t runner = links[0].m_uiThread;
  EXPECT_NE(runner, 0u);
  for (const ChainLink& link : links) EXPECT_EQ(link.m_uiThread, runner);
  // One wake-up for the whole chain: the other worker slept throughout.
  const uint32_t other = runner == 1 ? 2 : 1;
  EXPECT_EQ(s_aWakes[other].load(), 0);
  EXPECT_EQ(s_aWakes[runner].load(), 1);
  s.GetProfilerCallbacks()->waitStart = nullptr;
  s.GetProfilerCallbacks()->waitStop = nullptr;
}

TEST_F(TaskSchedulerTest, ASetAddedForTheWaitRunsInTheWaitWithoutWakingAWorker) {
  // Both workers sleep; the sets go to the main thread's own pipe and nobody
  // is woken for them: the main thread's wait runs every item itself. From a
  // thread outside the pool, which may not run partitions, the set is added
  // the usual way and still completes.
  struct Case {
    const char* name;
    uint32_t items;
    bool outside;
  };
  const Case cases[] = {{"one item", 1, false}, {"many items", 64, false}, {"from outside the pool", 8, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TaskScheduler& s = Start(3);
    WatchSleeps(s);
    WaitUntilWorkersSleep(s, 2);
    RecordingSet set(c.items);
    if (c.outside) {
      std::thread([&s, &set] {
        s.AddTaskSetToPipeForWait(&set, JobPriority_High);
        s.WaitforTaskSet(&set);
      }).join();
    } else {
      s.AddTaskSetToPipeForWait(&set, JobPriority_High);
      s.WaitforTaskSet(&set);
      EXPECT_EQ(set.m_uiThreadMask.load(), 1u);
      EXPECT_EQ(s_aWakes[1].load() + s_aWakes[2].load(), 0);
    }
    EXPECT_TRUE(set.GetIsComplete());
    EXPECT_TRUE(set.EachItemRanOnce());
    s.GetProfilerCallbacks()->waitStart = nullptr;
    s.GetProfilerCallbacks()->waitStop = nullptr;
  }
}

// Holds its worker until the main thread has fallen asleep in its wait (or
// a generous time has passed, so that a fault fails instead of hanging).
class UntilMainSleeps : public IJobSet {
 public:
  UntilMainSleeps() : IJobSet(1) {}
  void ExecuteRange(JobSetPartition, uint32_t) override {
    for (int i = 0; i < 20000 && s_aSleeps[0].load() == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_bSawMainAsleep = s_aSleeps[0].load() > 0;
  }
  bool m_bSawMainAsleep = false;
};

TEST_F(TaskSchedulerTest, AWaitSleepsUntilItsCounterReachesZero) {
  // The set runs at priority 0, which the main thread may not take: with
  // nothing to run, its wait sleeps, and the set's completion (or, for a
  // group released from outside the pool, the group's last Done) wakes it.
  struct Case {
    const char* name;
    bool group;      // wait on a group instead of the set
    bool outsideDone;  // the group's count is released by a thread of its own
  };
  const Case cases[] = {{"set", false, false}, {"group", true, false}, {"group released outside", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TaskScheduler& s = Start(2);
    WatchSleeps(s);
    UntilMainSleeps set;
    WaitGroup group("waited");
    std::thread outside;
    if (c.outsideDone) {
      group.Add();
      outside = std::thread([&group] {
        for (int i = 0; i < 20000 && s_aSleeps[0].load() == 0; ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        group.Done();
      });
      group.Wait();
      outside.join();
      EXPECT_GT(s_aSleeps[0].load(), 0);
    } else {
      if (c.group) group.Attach(set);
      s.AddTaskSetToPipe(&set, JobPriority_Low);
      if (c.group) {
        group.Wait();
      } else {
        s.WaitforTaskSet(&set);
      }
      EXPECT_TRUE(set.GetIsComplete());
      EXPECT_TRUE(set.m_bSawMainAsleep);
    }
    EXPECT_FALSE(group.ShouldWait());
    EXPECT_GE(s_aWakes[0].load(), 1);
    s.GetProfilerCallbacks()->waitStart = nullptr;
    s.GetProfilerCallbacks()->waitStop = nullptr;
  }
}

TEST_F(TaskSchedulerTest, RestartAndShutdownFinishQueuedWork) {
  TaskScheduler& s = Start(5);
  Start(3);  // a second start rebuilds the pool
  EXPECT_EQ(s.GetNumTaskThreads(), 3u);
  std::vector<std::unique_ptr<RecordingSet>> sets;
  for (int i = 0; i < 50; ++i) {
    sets.push_back(std::make_unique<RecordingSet>(37));
    s.AddTaskSetToPipe(sets.back().get(), i % 2 ? JobPriority_High : JobPriority_Low);
  }
  s.WaitforAllAndShutdown();
  for (auto& set : sets) EXPECT_TRUE(set->GetIsComplete() && set->EachItemRanOnce());
  // Without a running pool a set runs on the adding thread.
  RecordingSet late(5);
  s.AddTaskSetToPipe(&late, JobPriority_High);
  EXPECT_TRUE(late.GetIsComplete() && late.EachItemRanOnce());
}

}  // namespace
