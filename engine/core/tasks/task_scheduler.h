// The engine's job system: a fixed pool of worker threads running job sets cut
// into partitions.
//
// Every registered thread (the main thread, the workers and the extra threads
// that joined) owns one bounded pipe per priority. It pushes the partitions of
// the sets it adds onto its own pipe and takes its newest partitions back first
// (their data is still warm); the others steal the oldest ones. Adding, taking
// and running partitions never allocate and never lock.
//
// A thread that finds nothing to run spins for a few microseconds at most and
// then sleeps on a word of its own: a worker until work it may take is added,
// a waiting thread (which runs pending partitions while it waits) until such
// work is added or the counter it waits for reaches 0. An add wakes one
// sleeper at most, and only when its partitions are more than the threads
// already awake and idle can take; a set added from inside a partition counts
// on its own thread to take one of them: the links of a chain of dependent
// sets stay on the thread that ran the one before, instead of waking a
// sleeper for each. That holds for a one-partition link at priority 0 added
// by a thread that does not take priority 0 (the main thread), while no
// thread that takes it is awake: it runs it itself rather than hand the chain
// over to a worker and wait for it.
//
// A thread that is not registered has no pipe of its own; the sets it adds are
// handed over (under a lock) to the registered threads, and it waits without
// running partitions, so that the thread index a partition receives always
// names exactly one running thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/mutex.h"
#include "engine/core/thread.h"

namespace enki {

enum JobPriority : uint32_t {
  JobPriority_Low = 0,   // taken only by the workers whose core is in the priority-0 core mask
  JobPriority_High = 1,  // taken by every thread, before priority 0
  JobPriority_Count = 2,
};

// Items [start, end) of a job set.
struct JobSetPartition {
  uint32_t start;
  uint32_t end;
};

// Number of partitions one pipe holds; a set's partitions that do not fit run
// at once on the adding thread.
constexpr uint32_t c_uiPipeSize = 1024;

class TaskScheduler;

// A unit of parallel work over items 0 to m_uiSetSize - 1. The user derives
// from it and keeps it alive until it has completed. A set may be added again
// once it is complete.
//
// Every set starts a cache line of its own: the threads that finish its
// partitions write its running count, and sets kept side by side (an array of
// them) would otherwise make every thread's count updates collide with the
// others'.
class alignas(64) IJobSet {
 public:
  IJobSet() = default;
  explicit IJobSet(uint32_t setSize) : m_uiSetSize(setSize) {}
  IJobSet(const IJobSet&) = delete;
  IJobSet& operator=(const IJobSet&) = delete;
  virtual ~IJobSet() = default;

  // Runs one partition; threadnum is the index of the running thread, below
  // TaskScheduler::GetNumTaskThreads().
  virtual void ExecuteRange(JobSetPartition range, uint32_t threadnum) = 0;

  bool GetIsComplete() const { return m_iRunningCount.load(std::memory_order_acquire) == 0; }

  uint32_t m_uiSetSize = 1;
  // 0: not in flight; -1 and below: being added; otherwise the partitions
  // still queued or running.
  std::atomic<int32_t> m_iRunningCount{0};
  // Count of a WaitGroup (or any counter): +1 when added, -1 when complete.
  std::atomic<int32_t>* m_pWaitCounter = nullptr;
  // Added at the same priority once this set has completed.
  IJobSet* m_pDependentSet = nullptr;

 private:
  friend class TaskScheduler;
  // Link and priority while the set waits in the hand-over list of sets added
  // by unregistered threads.
  IJobSet* m_pNextHandOver = nullptr;
  JobPriority m_eHandOverPriority = JobPriority_High;
};

// Counts the job sets referring to it that are in flight.
class WaitGroup {
 public:
  explicit WaitGroup(const char* name = "") : m_pName(name) {}
  WaitGroup(const WaitGroup& other)
      : m_iCount(other.m_iCount.load()), m_pName(other.m_pName), m_iUnused(other.m_iUnused) {}
  WaitGroup& operator=(const WaitGroup& other) {
    m_iCount.store(other.m_iCount.load());
    m_pName = other.m_pName;
    m_iUnused = other.m_iUnused;
    return *this;
  }

  void Add(IJobSet* = nullptr) { m_iCount.fetch_add(1, std::memory_order_acq_rel); }
  // The last one wakes the threads sleeping in Wait.
  void Done(IJobSet* = nullptr);
  bool ShouldWait() const { return m_iCount.load(std::memory_order_acquire) != 0; }
  // Runs pending partitions until the count is 0.
  void Wait();

  // Makes a set count in this group.
  void Attach(IJobSet& set) { set.m_pWaitCounter = &m_iCount; }
  const char* GetName() const { return m_pName; }

 private:
  std::atomic<int32_t> m_iCount{0};
  const char* m_pName;
  int32_t m_iUnused = 0;
};

using ThreadCallback = void (*)(uint32_t threadnum);

struct ProfilerCallbacks {
  ThreadCallback threadStart = nullptr;
  ThreadCallback threadStop = nullptr;
  ThreadCallback waitStart = nullptr;
  ThreadCallback waitStop = nullptr;
};

class TaskScheduler {
 public:
  static int CreateInstance();
  static int DestroyInstance();
  static TaskScheduler* GetInstance() { return s_pSingletonInstance; }
  static bool IsNull() { return s_pSingletonInstance == nullptr; }

  // (Re)starts the scheduler on the calling thread, which becomes thread 0.
  // The thread count (main thread included) is limited to the number of
  // logical processors; workers are given the cores of coreMask in rotation
  // and take priority-0 partitions when their core is in lowPriorityCoreMask.
  // extraThreadCount threads may later join with InitCurrentThreadAsExtraThread.
  void Initialize(uint32_t threadCount, uint32_t coreMask, uint32_t lowPriorityCoreMask,
                  int unusedSetting, uint32_t extraThreadCount);

  void SetOnWorkerInitCallback(ThreadCallback callback) { m_pWorkerInitCallback = callback; }
  ProfilerCallbacks* GetProfilerCallbacks() { return &m_xProfilerCallbacks; }

  // Gives the calling thread the index thread count + extraIndex. Returns
  // false (and logs) when the index lies outside the extra threads asked for
  // at Initialize, or the thread is already registered.
  bool InitCurrentThreadAsExtraThread(uint32_t extraIndex);

  // 0 for the main thread and for any thread that is not registered.
  static uint32_t GetThreadIndex();
  // Main thread, workers and extra threads: the bound of every threadnum.
  uint32_t GetNumTaskThreads() const { return m_uiPipeCount; }
  bool HasWorkerThreadEnabled() const;

  void AddTaskSetToPipe(IJobSet* set, JobPriority priority);
  // Adds a set that the calling thread waits for itself before long: its
  // partitions go to the caller's own pipe as AddTaskSetToPipe's do, but no
  // sleeping thread is woken for them. Threads already awake may take them;
  // otherwise the caller runs them in its wait, which spares a small set the
  // wake-up of a worker that would cost more than the set. An unregistered
  // caller, which cannot run partitions, adds the usual way.
  void AddTaskSetToPipeForWait(IJobSet* set, JobPriority priority);
  // Runs pending partitions until the set is complete, sleeping when there
  // are none; with null, tries to run one partition.
  void WaitforTaskSet(IJobSet* set);
  void WaitforAll();
  void WaitforAllAndShutdown();

  // Tuning, exposed in the debug menu: idle passes a thread spins before
  // sleeping (never longer than a few microseconds, whatever the counts),
  // pause instructions per idle pass, and per-thread switches (a
  // switched-off worker takes no partition).
  void SetSpinCount(int count);
  int GetSpinCount() const { return m_iSpinCount.load(std::memory_order_relaxed); }
  void SetBackoffCount(int count);
  int GetBackoffCount() const { return m_iBackoffCount.load(std::memory_order_relaxed); }
  void SetThreadEnabled(uint32_t threadIndex, bool enabled);
  bool IsThreadEnabled(uint32_t threadIndex) const;

  // Name given to a worker thread ("" for other indices).
  const char* GetThreadName(uint32_t threadIndex) const;
  uint32_t GetPartitionCount() const { return m_uiPartitionCount; }
  // Workers asleep for want of work.
  uint32_t GetNumThreadsWaiting() const { return m_iThreadsWaiting.load(std::memory_order_acquire); }

  // A pipe that overflows runs the partitions that do not fit at once on the
  // adding thread; logging each would cost far more than running it. The
  // overflows are counted instead and logged here in one line, when there
  // were any since the last call: the frame loop calls it once per frame,
  // and stopping the threads flushes what is left.
  void LogOverflows();
  // Job sets and partitions that overflowed since the last LogOverflows.
  uint32_t GetPendingOverflowSets() const;

  // Wakes the threads sleeping until `counter` reaches 0, for counters that
  // reach it outside the scheduler (a wait group's Done).
  static void NotifyCounter(const std::atomic<int32_t>* counter);

  // Replaces the operating system's logical processor count when sizing the
  // pool (0 restores it). Lets a machine be run as if it had fewer or more
  // processors.
  static void SetLogicalProcessorCountOverride(uint32_t count);

  struct Pipe;
  struct Sleeper;

 private:
  friend class WaitGroup;
  struct ThreadStart {
    uint32_t uiThreadIndex;
    TaskScheduler* pScheduler;
    char sName[32];
  };
  struct Entry {
    IJobSet* pSet;
    JobSetPartition xPartition;
  };

  TaskScheduler() { m_xHandOverLock.Create(); }
  ~TaskScheduler();

  static void WorkerLoop(void* start);
  void StartThreads();
  void StopThreads(bool wait);
  void FreePipes();

  uint32_t CurrentRegisteredIndex() const;
  void SplitIntoPipe(uint32_t thread, IJobSet* set, JobPriority priority, bool wake = true);
  void AddSet(IJobSet* set, JobPriority priority, bool wake);
  void AddAlone(IJobSet* set, JobPriority priority);
  void WaitAlone(const std::atomic<int32_t>& counter);
  void HandOver(IJobSet* set, JobPriority priority);
  bool TakeHandOver(uint32_t thread);
  bool TryRunTask(uint32_t thread, uint32_t& hint);
  bool TakeOwnLink(uint32_t thread);
  void RunEntry(uint32_t thread, const Entry& entry, JobPriority priority);
  void Complete(const IJobSet* set, IJobSet* dependent, std::atomic<int32_t>* waitCounter, JobPriority priority);
  int32_t AddToRunningCount(IJobSet* set, int32_t delta) const;
  bool FinishPartition(IJobSet* set) const;
  bool TakesLowPriority(uint32_t thread) const;
  bool MayTake(uint32_t thread, JobPriority priority) const;
  bool HasWork(bool includeLowPriority) const;
  bool SelfTakes(uint32_t thread, JobPriority priority) const;
  void Sleep(uint32_t thread, const std::atomic<int32_t>* counter);
  void SleepOutside(const std::atomic<int32_t>& counter);
  bool WakeThread(uint32_t thread);
  void WakeAll();
  void WakeForWork(uint32_t partitions, JobPriority priority, bool selfTakes);
  void WakeForOwnWork(uint32_t thread);
  void NotifyComplete(const void* runningCount, const std::atomic<int32_t>* waitCounter, bool waitCounterDone);
  void CountOverflow(uint32_t thread, uint32_t partitions);
  void WaitUntil(const std::atomic<int32_t>& counter);

  static TaskScheduler* s_pSingletonInstance;

  Pipe* m_pPipes[JobPriority_Count] = {nullptr, nullptr};
  uint32_t m_uiThreadCount = 0;
  uint32_t m_uiPipeCount = 0;
  uint32_t m_uiLowPriorityTakers = 0;
  uint32_t m_uiCoreMask = 0;
  uint32_t m_uiLowPriorityCoreMask = 0;
  int m_iUnusedSetting = 0;
  ThreadStart* m_pThreadStarts = nullptr;
  Arvenne::Core::Thread** m_pThreadHandles = nullptr;
  std::atomic<bool> m_bRunning{false};
  std::atomic<int32_t> m_iThreadsRunning{0};
  std::atomic<int32_t> m_iThreadsWaiting{0};
  // One sleep record per registered thread.
  Sleeper* m_pSleepers = nullptr;
  // Threads asleep (workers and waits); waits asleep, the unregistered ones
  // included; threads awake and looking for work, and those of them that
  // take priority 0.
  std::atomic<int32_t> m_iSleepers{0};
  std::atomic<int32_t> m_iCounterWatchers{0};
  std::atomic<int32_t> m_iSpinning{0};
  std::atomic<int32_t> m_iSpinningLow{0};
  // Unregistered threads waiting sleep on this word.
  std::atomic<uint32_t> m_uiOutsideWord{0};
  std::atomic<int32_t> m_iOutsideWaiters{0};
  // Overflows (counted per pipe) already logged.
  uint32_t m_uiLoggedOverflowSets = 0;
  uint32_t m_uiLoggedOverflowPartitions = 0;
  uint32_t m_uiPartitionCount = 1;
  bool m_bHaveThreads = false;
  // The add/sleep hand-shake's barriers are asymmetric (see LightBarrier).
  bool m_bAsymmetricBarrier = false;
  ProfilerCallbacks m_xProfilerCallbacks;
  ThreadCallback m_pWorkerInitCallback = nullptr;
  std::atomic<uint8_t>* m_pThreadEnabled = nullptr;
  std::atomic<int> m_iSpinCount{100};
  std::atomic<int> m_iBackoffCount{20};
  // Identifies this start of the pool; a thread's index counts only for the
  // start that gave it.
  uint32_t m_uiGeneration = 0;

  // Sets added by unregistered threads, waiting for a registered thread to cut
  // them into its own pipe.
  Arvenne::Core::CriticalSection m_xHandOverLock;
  IJobSet* m_pHandOverHead = nullptr;
  IJobSet* m_pHandOverTail = nullptr;
  std::atomic<int32_t> m_iHandOverCount{0};
};

}  // namespace enki
