// The engine's job system: a fixed pool of worker threads running job sets cut
// into partitions.
//
// Every registered thread (the main thread, the workers and the extra threads
// that joined) owns one bounded pipe per priority. It pushes the partitions of
// the sets it adds onto its own pipe and takes its newest partitions back first
// (their data is still warm); the others steal the oldest ones. Adding, taking
// and running partitions never allocate and never lock. Idle workers spin for a
// while and then sleep on one shared semaphore, released by every add.
//
// Waiting never sleeps: the waiting thread runs pending partitions itself.
// A thread that is not registered has no pipe of its own; the sets it adds are
// handed over (under a lock) to the registered threads, and it waits without
// running partitions, so that the thread index a partition receives always
// names exactly one running thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/core/mutex.h"
#include "engine/core/semaphore.h"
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
  void Done(IJobSet* = nullptr) { m_iCount.fetch_sub(1, std::memory_order_acq_rel); }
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
  // Runs pending partitions until the set is complete; with null, tries to run
  // one partition.
  void WaitforTaskSet(IJobSet* set);
  void WaitforAll();
  void WaitforAllAndShutdown();

  // Tuning, exposed in the debug menu: idle passes a worker spins before
  // sleeping, pause instructions per idle pass, and per-thread switches (a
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
  uint32_t GetNumThreadsWaiting() const { return m_iThreadsWaiting.load(std::memory_order_acquire); }

  // Replaces the operating system's logical processor count when sizing the
  // pool (0 restores it). Lets a machine be run as if it had fewer or more
  // processors.
  static void SetLogicalProcessorCountOverride(uint32_t count);

  struct Pipe;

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
  void SplitIntoPipe(uint32_t thread, IJobSet* set, JobPriority priority);
  void AddAlone(IJobSet* set, JobPriority priority);
  void WaitAlone(const std::atomic<int32_t>& counter);
  void HandOver(IJobSet* set, JobPriority priority);
  bool TakeHandOver(uint32_t thread);
  bool TryRunTask(uint32_t thread, uint32_t& hint);
  void RunEntry(uint32_t thread, const Entry& entry, JobPriority priority);
  int32_t AddToRunningCount(IJobSet* set, int32_t delta) const;
  bool FinishPartition(IJobSet* set) const;
  bool TakesLowPriority(uint32_t thread) const;
  bool HasWork(bool includeLowPriority) const;
  void WaitForNewTasks(uint32_t thread);
  void WakeSleepingThreads();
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
  // Semaphore permits released and not yet taken by a sleeper.
  std::atomic<int32_t> m_iWakesPending{0};
  uint32_t m_uiPartitionCount = 1;
  Arvenne::Core::Semaphore* m_pNewTaskSemaphore = nullptr;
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
