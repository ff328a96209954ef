#include "engine/core/tasks/task_scheduler.h"

#include <linux/futex.h>
#include <linux/membarrier.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <ctime>
#include <new>
#include <thread>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/memory/memory.h"

namespace enki {
namespace {

constexpr uint32_t c_uiTag = Arvenne::Memory::MakeTag(Arvenne::Memory::OT_CoreLib);
constexpr uint32_t c_uiUnregistered = 0xFFFFFFFFu;
constexpr uint32_t c_uiPipeMask = c_uiPipeSize - 1;
constexpr uint32_t c_uiMaxThreads = 32;  // one bit per thread in the priority-0 taker mask
// Most entries a thief takes from a pipe at once; also how close to the read
// count the owner's pops start to need a locked instruction.
constexpr uint32_t c_uiMaxSteal = 32;
static_assert((c_uiPipeSize & c_uiPipeMask) == 0, "the pipe size must be a power of two");

// A thread's index is valid only for the start of the pool that gave it, so a
// thread registered with an earlier start never writes a pipe it does not own.
thread_local uint32_t t_uiThreadIndex = c_uiUnregistered;
thread_local uint32_t t_uiThreadGeneration = 0;
// Partitions the thread is running (nested ones included): a thread running
// one goes back to taking partitions when it has finished.
thread_local int t_iRunDepth = 0;
// A one-partition set at priority 0 that this thread, which does not take
// priority 0, added from inside a partition while no thread taking it was
// awake: the next link of a chain, which the thread runs itself rather than
// wake a worker for it and then wait for that worker.
thread_local const IJobSet* t_pOwnLink = nullptr;
std::atomic<uint32_t> s_uiGenerationCounter{0};
std::atomic<uint32_t> s_uiProcessorCountOverride{0};

inline void CpuPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Longest a thread that found nothing to run spins before it sleeps, whatever
// the spin settings say: a pause lasts from a few to some 150 cycles
// depending on the processor, so the settings alone do not bound the time.
constexpr int64_t c_iSpinLimitNs = 5000;
// A sleeping wait also looks at its counter this often on its own, for
// counters brought to 0 by code that does not tell the scheduler.
constexpr long c_lWaitRecheckNs = 2000000;
// How long WaitforAll sleeps between its looks once it has spun.
constexpr long c_lWaitAllSleepNs = 50000;
// A thread's first sleep after spinning skips the expensive barrier of the
// add/sleep hand-shake (see LightBarrier) and ends after this long at most:
// an add that missed it is then seen. Threads of a busy frame loop are woken
// by work well within it; only threads left without work pay the barrier,
// once, before sleeping for good.
constexpr long c_lLightSleepNs = 1000000;

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "a futex word is a plain 32-bit word");

void FutexWait(std::atomic<uint32_t>* word, uint32_t expected, long timeoutNs) {
  timespec timeout{timeoutNs / 1000000000L, timeoutNs % 1000000000L};
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAIT_PRIVATE, expected,
          timeoutNs > 0 ? &timeout : nullptr, nullptr, 0);
}

void FutexWake(std::atomic<uint32_t>* word, int count) {
  syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

// The idle phase of a thread that found nothing to run: counted as awake and
// looking for work (an add counts on such threads before it wakes sleepers)
// until it finds some or its time is up.
class IdleSpin {
 public:
  IdleSpin(std::atomic<int32_t>& spinning, std::atomic<int32_t>& spinningLow)
      : m_rSpinning(spinning), m_rSpinningLow(spinningLow) {}
  ~IdleSpin() { Stop(); }
  IdleSpin(const IdleSpin&) = delete;
  IdleSpin& operator=(const IdleSpin&) = delete;

  void Found() {
    Stop();
    m_iPasses = 0;
  }
  // One idle pass of `backoff` pauses; true (and no pause) once the thread
  // has spun `passes` passes or the time limit, and should sleep.
  bool Pass(bool takesLowPriority, int passes, int backoff) {
    if (!m_bOn) {
      m_bOn = true;
      m_bLow = takesLowPriority;
      m_rSpinning.fetch_add(1, std::memory_order_seq_cst);
      if (m_bLow) m_rSpinningLow.fetch_add(1, std::memory_order_seq_cst);
      m_iStartNs = NowNs();
    }
    if (++m_iPasses > passes || NowNs() - m_iStartNs > c_iSpinLimitNs) {
      Found();
      return true;
    }
    for (int i = backoff; i > 0; --i) CpuPause();
    return false;
  }
  void Stop() {
    if (!m_bOn) return;
    if (m_bLow) m_rSpinningLow.fetch_sub(1, std::memory_order_seq_cst);
    m_rSpinning.fetch_sub(1, std::memory_order_seq_cst);
    m_bOn = false;
  }

 private:
  std::atomic<int32_t>& m_rSpinning;
  std::atomic<int32_t>& m_rSpinningLow;
  int64_t m_iStartNs = 0;
  int m_iPasses = 0;
  bool m_bOn = false;
  bool m_bLow = false;
};

// Sleep states of a registered thread.
constexpr uint32_t c_uiAwake = 0;
constexpr uint32_t c_uiAsleep = 1;
constexpr uint32_t c_uiWoken = 2;

uint32_t LogicalProcessorCount() {
  const uint32_t count = s_uiProcessorCountOverride.load(std::memory_order_relaxed);
  return count != 0 ? count : uint32_t(Arvenne::Core::GetProcessorCount());
}

// The hand-shake between a thread that adds work and a worker going to sleep
// is a store then a load on each side, which needs a full barrier on both.
// Adds are frequent and sleeps rare, so where the system offers it the
// sleeper pays for both: its barrier (membarrier) makes every running thread
// of the process execute one, and the adder's becomes a compiler barrier.
bool RegisterAsymmetricBarrier() {
  static const bool s_bRegistered = [] {
    const long commands = syscall(__NR_membarrier, MEMBARRIER_CMD_QUERY, 0, 0);
    return commands > 0 && (commands & MEMBARRIER_CMD_PRIVATE_EXPEDITED) != 0 &&
           syscall(__NR_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
  }();
  return s_bRegistered;
}

inline void LightBarrier(bool asymmetric) {
  if (asymmetric) {
    std::atomic_signal_fence(std::memory_order_seq_cst);
  } else {
    std::atomic_thread_fence(std::memory_order_seq_cst);
  }
}

inline void HeavyBarrier(bool asymmetric) {
  if (asymmetric && syscall(__NR_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0) == 0) return;
  std::atomic_thread_fence(std::memory_order_seq_cst);
}

inline uint64_t PackPartition(JobSetPartition p) { return (uint64_t(p.end) << 32) | p.start; }
inline JobSetPartition UnpackPartition(uint64_t v) {
  return JobSetPartition{uint32_t(v), uint32_t(v >> 32)};
}

}  // namespace

// One thread's queue at one priority: a bounded ring that only its owner
// pushes to and pops from (newest first), and that every other thread steals
// from (oldest first).
//
// Thieves take up to half of what they see, at most c_uiMaxSteal entries,
// with one compare-and-swap of the read word (read count and a version),
// which also proves that the slots read were not overwritten meanwhile. The
// owner pops without any locked instruction while more than c_uiMaxSteal
// entries lie between the read count and its entry: no claim of a thief can
// reach that far. Closer to the read count it bumps the word's version, which
// makes every claim prepared before its pop fail; the last entry is raced for
// as one claim.
struct TaskScheduler::Pipe {
  struct Slot {
    std::atomic<IJobSet*> pSet{nullptr};
    std::atomic<uint64_t> uiPartition{0};
  };
  static_assert(sizeof(Slot) == 16, "a pipe entry is 16 bytes");

  alignas(64) std::atomic<uint32_t> m_uiWriteIndex{0};
  // Sets and partitions that did not fit, ever: written by the owner only,
  // read by LogOverflows.
  std::atomic<uint32_t> m_uiOverflowSets{0};
  std::atomic<uint32_t> m_uiOverflowPartitions{0};
  // The owner's last sight of the read count. The count only grows, so the
  // room it shows is never more than the real room: the owner looks at the
  // shared word (which the thieves keep changing) only when its own copy says
  // there is too little room.
  uint32_t m_uiOwnerReadCount = 0;
  // Read count in the low half, version in the high half.
  alignas(64) std::atomic<uint64_t> m_uiReadWord{0};
  alignas(64) Slot m_aSlots[c_uiPipeSize];

  static uint32_t ReadCountOf(uint64_t word) { return uint32_t(word); }
  static uint64_t WithReadCount(uint64_t word, uint32_t read) { return (word & ~0xFFFFFFFFull) | read; }

  uint32_t ReadCount() const { return ReadCountOf(m_uiReadWord.load(std::memory_order_acquire)); }

  bool IsEmpty() const {
    const uint32_t read = ReadCount();
    const uint32_t write = m_uiWriteIndex.load(std::memory_order_acquire);
    return int32_t(write - read) <= 0;
  }

  Entry SlotEntry(uint32_t index) const {
    const Slot& slot = m_aSlots[index & c_uiPipeMask];
    return Entry{slot.pSet.load(std::memory_order_relaxed),
                 UnpackPartition(slot.uiPartition.load(std::memory_order_relaxed))};
  }

  // Free slots as the owner sees them, at least `wanted` when the pipe has
  // that many; the shared word is looked at only when the owner's copy shows
  // fewer.
  uint32_t WriterRoom(uint32_t wanted) {
    const uint32_t write = m_uiWriteIndex.load(std::memory_order_relaxed);
    uint32_t room = c_uiPipeSize - (write - m_uiOwnerReadCount);
    if (room < wanted) {
      m_uiOwnerReadCount = ReadCount();
      room = c_uiPipeSize - (write - m_uiOwnerReadCount);
    }
    return room;
  }

  bool WriterTryWriteFront(const Entry& entry) {
    const uint32_t write = m_uiWriteIndex.load(std::memory_order_relaxed);
    if (int32_t(write - m_uiOwnerReadCount) >= int32_t(c_uiPipeSize)) {
      m_uiOwnerReadCount = ReadCount();
      if (int32_t(write - m_uiOwnerReadCount) >= int32_t(c_uiPipeSize)) return false;
    }
    Slot& slot = m_aSlots[write & c_uiPipeMask];
    slot.pSet.store(entry.pSet, std::memory_order_relaxed);
    slot.uiPartition.store(PackPartition(entry.xPartition), std::memory_order_relaxed);
    m_uiWriteIndex.store(write + 1, std::memory_order_release);
    return true;
  }

  bool WriterTryReadFront(Entry* out) {
    // Thieves only ever shorten the pipe: empty in the owner's own view is
    // empty, and needs no barrier to tell.
    if (int32_t(m_uiWriteIndex.load(std::memory_order_relaxed) - m_uiOwnerReadCount) <= 0) return false;
    for (;;) {
      const uint32_t write = m_uiWriteIndex.load(std::memory_order_relaxed) - 1;
      m_uiWriteIndex.store(write, std::memory_order_relaxed);
      std::atomic_thread_fence(std::memory_order_seq_cst);
      uint64_t word = m_uiReadWord.load(std::memory_order_relaxed);
      const uint32_t read = ReadCountOf(word);
      m_uiOwnerReadCount = read;
      const int32_t left = int32_t(write - read);
      if (left < 0) {
        m_uiWriteIndex.store(write + 1, std::memory_order_relaxed);
        return false;
      }
      *out = SlotEntry(write);
      if (left >= int32_t(c_uiMaxSteal)) return true;
      if (left > 0) {
        // Within a thief's reach: a new version voids every claim prepared
        // on the old word, and thieves that read the new one see the
        // shortened pipe.
        if (m_uiReadWord.compare_exchange_strong(word, word + (uint64_t(1) << 32), std::memory_order_seq_cst,
                                                 std::memory_order_relaxed))
          return true;
      } else {
        // The last entry: a thief may be claiming it too.
        const bool won = m_uiReadWord.compare_exchange_strong(word, WithReadCount(word, read + 1),
                                                              std::memory_order_seq_cst, std::memory_order_relaxed);
        m_uiWriteIndex.store(write + 1, std::memory_order_relaxed);
        if (won) m_uiOwnerReadCount = read + 1;
        return won;
      }
      // A thief took entries meanwhile: look again.
      m_uiWriteIndex.store(write + 1, std::memory_order_relaxed);
    }
  }

  // Owner's pop when no other thread can read the pipe.
  bool WriterTryReadFrontAlone(Entry* out) {
    const uint32_t write = m_uiWriteIndex.load(std::memory_order_relaxed);
    if (write == ReadCountOf(m_uiReadWord.load(std::memory_order_relaxed))) return false;
    *out = SlotEntry(write - 1);
    m_uiWriteIndex.store(write - 1, std::memory_order_relaxed);
    return true;
  }

  // Claims up to half of the entries seen (at least one, at most `most`,
  // which is at most c_uiMaxSteal), oldest first, into `out`; the number
  // claimed.
  uint32_t ReaderTryReadBack(Entry* out, uint32_t most) {
    for (;;) {
      uint64_t word = m_uiReadWord.load(std::memory_order_acquire);
      std::atomic_thread_fence(std::memory_order_seq_cst);
      const uint32_t write = m_uiWriteIndex.load(std::memory_order_acquire);
      const uint32_t read = ReadCountOf(word);
      const int32_t seen = int32_t(write - read);
      if (seen <= 0) return 0;
      uint32_t count = seen > 1 ? uint32_t(seen) / 2 : 1;
      if (count > most) count = most;
      for (uint32_t i = 0; i < count; ++i) out[i] = SlotEntry(read + i);
      if (m_uiReadWord.compare_exchange_strong(word, WithReadCount(word, read + count), std::memory_order_seq_cst,
                                               std::memory_order_relaxed))
        return count;
      // Another thread took entries, or the owner popped close by; look again.
    }
  }
};

// Where a registered thread sleeps: a futex word that each wake-up bumps,
// its state (a waker claims an asleep thread by moving it to woken, so two
// adds never count the same sleeper), and the counter a sleeping wait waits
// for (null for a worker without work).
struct alignas(64) TaskScheduler::Sleeper {
  std::atomic<uint32_t> uiWord{0};
  std::atomic<uint32_t> uiState{c_uiAwake};
  std::atomic<const void*> pCounter{nullptr};
};

TaskScheduler* TaskScheduler::s_pSingletonInstance = nullptr;

int TaskScheduler::CreateInstance() {
  if (s_pSingletonInstance != nullptr) return Arvenne::c_iResultFail;
  s_pSingletonInstance = QV_NEW(c_uiTag) TaskScheduler();
  return Arvenne::c_iResultOk;
}

int TaskScheduler::DestroyInstance() {
  if (s_pSingletonInstance == nullptr) return Arvenne::c_iResultFail;
  delete s_pSingletonInstance;
  s_pSingletonInstance = nullptr;
  return Arvenne::c_iResultOk;
}

TaskScheduler::~TaskScheduler() {
  StopThreads(true);
  FreePipes();
}

void TaskScheduler::SetLogicalProcessorCountOverride(uint32_t count) {
  s_uiProcessorCountOverride.store(count, std::memory_order_relaxed);
}

void TaskScheduler::Initialize(uint32_t threadCount, uint32_t coreMask,
                               uint32_t lowPriorityCoreMask, int unusedSetting,
                               uint32_t extraThreadCount) {
  StopThreads(true);
  FreePipes();

  m_uiCoreMask = coreMask;
  m_uiLowPriorityCoreMask = lowPriorityCoreMask;
  m_iUnusedSetting = unusedSetting;
  uint32_t count = threadCount < LogicalProcessorCount() ? threadCount : LogicalProcessorCount();
  if (count < 1) count = 1;
  if (count > c_uiMaxThreads) count = c_uiMaxThreads;
  m_uiThreadCount = count;
  m_uiPipeCount = count + extraThreadCount;
  m_uiLowPriorityTakers = 0;

  for (Pipe*& pipes : m_pPipes) {
    pipes = static_cast<Pipe*>(QV_ALLOC(sizeof(Pipe) * m_uiPipeCount, alignof(Pipe), c_uiTag));
    if (pipes == nullptr) throw std::bad_alloc();
    for (uint32_t i = 0; i < m_uiPipeCount; ++i) new (&pipes[i]) Pipe();
  }
  m_pThreadEnabled = QV_NEW(c_uiTag) std::atomic<uint8_t>[m_uiPipeCount];
  for (uint32_t i = 0; i < m_uiPipeCount; ++i) m_pThreadEnabled[i].store(1, std::memory_order_relaxed);
  m_pSleepers = QV_NEW(c_uiTag) Sleeper[m_uiPipeCount];
  m_uiLoggedOverflowSets = 0;
  m_uiLoggedOverflowPartitions = 0;

  m_uiGeneration = s_uiGenerationCounter.fetch_add(1, std::memory_order_relaxed) + 1;
  t_uiThreadIndex = 0;
  t_uiThreadGeneration = m_uiGeneration;

  StartThreads();
}

void TaskScheduler::StartThreads() {
  if (m_bHaveThreads) return;
  m_bRunning.store(true, std::memory_order_relaxed);
  m_pThreadStarts = QV_NEW(c_uiTag) ThreadStart[m_uiThreadCount];
  m_pThreadHandles = QV_NEW(c_uiTag) Arvenne::Core::Thread*[m_uiThreadCount]();
  m_pThreadStarts[0] = ThreadStart{0, this, ""};
  m_iThreadsWaiting.store(0, std::memory_order_relaxed);
  m_iThreadsRunning.store(1, std::memory_order_relaxed);
  m_bAsymmetricBarrier = RegisterAsymmetricBarrier();

  // Workers take the cores of the mask in turn, lowest first; an empty mask
  // stands for every core.
  const uint32_t coreMask = m_uiCoreMask != 0 ? m_uiCoreMask : 0xFFFFFFFFu;
  uint32_t nextCore = 0;
  for (uint32_t i = 1; i < m_uiThreadCount; ++i) {
    uint32_t candidates = nextCore < 32 ? coreMask & (0xFFFFFFFFu << nextCore) : 0;
    if (candidates == 0) candidates = coreMask;
    const uint32_t core = uint32_t(__builtin_ctz(candidates));
    nextCore = core + 1;
    if ((m_uiLowPriorityCoreMask >> core) & 1u) m_uiLowPriorityTakers |= 1u << i;

    ThreadStart& start = m_pThreadStarts[i];
    start.uiThreadIndex = i;
    start.pScheduler = this;
    std::snprintf(start.sName, sizeof start.sName, "eniThread_%d (Core %u)", int(i), core);
    m_iThreadsRunning.fetch_add(1, std::memory_order_relaxed);
    // The thread is named before it runs; the system keeps 15 characters of
    // the name, the scheduler the whole of it.
    m_pThreadHandles[i] =
        QV_NEW(c_uiTag) Arvenne::Core::Thread(int(core), &TaskScheduler::WorkerLoop, start.sName, &start);
  }

  m_uiPartitionCount = m_uiThreadCount == 1 ? 1 : m_uiThreadCount * (m_uiThreadCount - 1);
  m_bHaveThreads = true;
}

void TaskScheduler::StopThreads(bool wait) {
  if (!m_bHaveThreads) return;
  m_bRunning.store(false, std::memory_order_seq_cst);
  // Every worker either sees the flag before sleeping or is woken here.
  if (wait) WakeAll();
  for (uint32_t i = 1; i < m_uiThreadCount; ++i) {
    if (m_pThreadHandles[i] == nullptr) continue;
    m_pThreadHandles[i]->Join();
    delete m_pThreadHandles[i];
  }
  delete[] m_pThreadHandles;
  m_pThreadHandles = nullptr;
  delete[] m_pThreadStarts;
  m_pThreadStarts = nullptr;
  m_uiThreadCount = 0;
  m_iThreadsRunning.store(0, std::memory_order_relaxed);
  m_iThreadsWaiting.store(0, std::memory_order_relaxed);
  m_bHaveThreads = false;
  // What overflowed since the last frame's line is not lost.
  LogOverflows();
}

void TaskScheduler::FreePipes() {
  for (Pipe*& pipes : m_pPipes) {
    if (pipes == nullptr) continue;
    for (uint32_t i = 0; i < m_uiPipeCount; ++i) pipes[i].~Pipe();
    QV_FREE(pipes);
    pipes = nullptr;
  }
  delete[] m_pThreadEnabled;
  m_pThreadEnabled = nullptr;
  delete[] m_pSleepers;
  m_pSleepers = nullptr;
  m_uiPipeCount = 0;
}

bool TaskScheduler::InitCurrentThreadAsExtraThread(uint32_t extraIndex) {
  const uint32_t index = m_uiThreadCount + extraIndex;
  if (m_pPipes[0] == nullptr || extraIndex >= m_uiPipeCount - m_uiThreadCount) {
    QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, "TaskScheduler::InitCurrentThreadAsExtraThread",
                 "Extra thread index %u is outside the %u extra threads of the scheduler",
                 extraIndex, m_uiPipeCount - m_uiThreadCount);
    return false;
  }
  if (CurrentRegisteredIndex() != c_uiUnregistered) {
    QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, "TaskScheduler::InitCurrentThreadAsExtraThread",
                 "Thread is already registered with index %u", t_uiThreadIndex);
    return false;
  }
  t_uiThreadIndex = index;
  t_uiThreadGeneration = m_uiGeneration;
  if (m_pWorkerInitCallback != nullptr) m_pWorkerInitCallback(index);
  return true;
}

uint32_t TaskScheduler::CurrentRegisteredIndex() const {
  if (t_uiThreadGeneration != m_uiGeneration || t_uiThreadIndex >= m_uiPipeCount) {
    return c_uiUnregistered;
  }
  return t_uiThreadIndex;
}

uint32_t TaskScheduler::GetThreadIndex() {
  if (s_pSingletonInstance == nullptr) return 0;
  const uint32_t index = s_pSingletonInstance->CurrentRegisteredIndex();
  return index == c_uiUnregistered ? 0 : index;
}

bool TaskScheduler::HasWorkerThreadEnabled() const {
  for (uint32_t i = 1; i < m_uiPipeCount; ++i) {
    if (m_pThreadEnabled[i].load(std::memory_order_relaxed) != 0) return true;
  }
  return false;
}

void TaskScheduler::SetSpinCount(int count) {
  m_iSpinCount.store(count < 1 ? 1 : (count > 1000 ? 1000 : count), std::memory_order_relaxed);
}

void TaskScheduler::SetBackoffCount(int count) {
  m_iBackoffCount.store(count < 1 ? 1 : (count > 500 ? 500 : count), std::memory_order_relaxed);
}

void TaskScheduler::SetThreadEnabled(uint32_t threadIndex, bool enabled) {
  if (threadIndex >= m_uiPipeCount) return;
  m_pThreadEnabled[threadIndex].store(enabled ? 1 : 0, std::memory_order_seq_cst);
  // A worker switched on looks for work again; a switch also changes who
  // takes priority 0, so every sleeper looks again.
  WakeAll();
}

bool TaskScheduler::IsThreadEnabled(uint32_t threadIndex) const {
  return threadIndex < m_uiPipeCount && m_pThreadEnabled[threadIndex].load(std::memory_order_relaxed) != 0;
}

const char* TaskScheduler::GetThreadName(uint32_t threadIndex) const {
  if (threadIndex == 0 || threadIndex >= m_uiThreadCount) return "";
  return m_pThreadStarts[threadIndex].sName;
}

// Priority 0 belongs to the workers placed on the priority-0 cores. When none
// of them is switched on, every thread takes it, so that such work is never
// stranded.
bool TaskScheduler::TakesLowPriority(uint32_t thread) const {
  if (thread < c_uiMaxThreads && ((m_uiLowPriorityTakers >> thread) & 1u)) return true;
  for (uint32_t i = 1; i < m_uiThreadCount; ++i) {
    if (((m_uiLowPriorityTakers >> i) & 1u) && m_pThreadEnabled[i].load(std::memory_order_relaxed)) {
      return false;
    }
  }
  return true;
}

bool TaskScheduler::HasWork(bool includeLowPriority) const {
  if (m_iHandOverCount.load(std::memory_order_acquire) > 0) return true;
  for (int priority = JobPriority_High; priority >= (includeLowPriority ? 0 : 1); --priority) {
    for (uint32_t i = 0; i < m_uiPipeCount; ++i) {
      if (!m_pPipes[priority][i].IsEmpty()) return true;
    }
  }
  return false;
}

bool TaskScheduler::MayTake(uint32_t thread, JobPriority priority) const {
  return priority == JobPriority_High || TakesLowPriority(thread);
}

// Whether the adding thread will take one of the partitions it adds: it runs
// a partition now and goes back to taking them when that is done.
bool TaskScheduler::SelfTakes(uint32_t thread, JobPriority priority) const {
  return t_iRunDepth > 0 && m_pThreadEnabled[thread].load(std::memory_order_relaxed) != 0 &&
         MayTake(thread, priority);
}

bool TaskScheduler::WakeThread(uint32_t thread) {
  Sleeper& sleeper = m_pSleepers[thread];
  uint32_t expected = c_uiAsleep;
  if (!sleeper.uiState.compare_exchange_strong(expected, c_uiWoken, std::memory_order_seq_cst)) return false;
  sleeper.uiWord.fetch_add(1, std::memory_order_seq_cst);
  FutexWake(&sleeper.uiWord, 1);
  return true;
}

void TaskScheduler::WakeAll() {
  if (m_pSleepers != nullptr) {
    for (uint32_t i = 0; i < m_uiPipeCount; ++i) WakeThread(i);
  }
  m_uiOutsideWord.fetch_add(1, std::memory_order_seq_cst);
  FutexWake(&m_uiOutsideWord, INT_MAX);
}

// New partitions on a pipe: a sleeper that may take them is woken when they
// are more than the adding thread itself (when it takes them) and the threads
// already looking for work can take. One at most: a thread woken for a set
// it then shares with the sleepers (it steals half of what it finds and the
// rest may be stolen from it in turn) wakes the next, so small sets, which
// the adding thread finishes before a sleeper is up, wake nobody in vain
// more than once. Workers are woken first, the main thread last.
void TaskScheduler::WakeForWork(uint32_t partitions, JobPriority priority, bool selfTakes) {
  int32_t wanted = int32_t(partitions) - (selfTakes ? 1 : 0);
  if (wanted <= 0 || m_pSleepers == nullptr) return;
  // Pairs with the barrier in Sleep: either the sleeper sees the new work, or
  // this sees the sleeper.
  LightBarrier(m_bAsymmetricBarrier);
  if (m_iSleepers.load(std::memory_order_acquire) <= 0) return;
  wanted -= (priority == JobPriority_Low ? m_iSpinningLow : m_iSpinning).load(std::memory_order_acquire);
  if (wanted > 1) wanted = 1;
  for (uint32_t k = 1; wanted > 0 && k <= m_uiPipeCount; ++k) {
    const uint32_t i = k < m_uiPipeCount ? k : 0;
    const Sleeper& sleeper = m_pSleepers[i];
    if (sleeper.uiState.load(std::memory_order_acquire) != c_uiAsleep) continue;
    // A switched-off worker takes nothing; a wait runs partitions whatever
    // its switch says.
    const bool waiting = sleeper.pCounter.load(std::memory_order_relaxed) != nullptr;
    if (!waiting && m_pThreadEnabled[i].load(std::memory_order_relaxed) == 0) continue;
    if (!MayTake(i, priority)) continue;
    if (WakeThread(i)) --wanted;
  }
}

// A thread that stops taking partitions (its wait is over) while its own pipe
// still holds some that it counted on taking: someone else must.
void TaskScheduler::WakeForOwnWork(uint32_t thread) {
  for (int priority = JobPriority_High; priority >= int(JobPriority_Low); --priority) {
    if (!m_pPipes[priority][thread].IsEmpty()) WakeForWork(1, JobPriority(priority), false);
  }
}

// A set completed: the waits asleep on its running count, or on its wait
// counter when that reached 0, are woken.
void TaskScheduler::NotifyComplete(const void* runningCount, const std::atomic<int32_t>* waitCounter,
                                   bool waitCounterDone) {
  // Pairs with the barrier in Sleep: either the wait sees the counter at 0,
  // or this sees the wait.
  LightBarrier(m_bAsymmetricBarrier);
  if (m_iCounterWatchers.load(std::memory_order_acquire) <= 0) return;
  const void* const done = waitCounterDone ? static_cast<const void*>(waitCounter) : nullptr;
  if (m_pSleepers != nullptr) {
    for (uint32_t i = 0; i < m_uiPipeCount; ++i) {
      const Sleeper& sleeper = m_pSleepers[i];
      if (sleeper.uiState.load(std::memory_order_acquire) != c_uiAsleep) continue;
      const void* const counter = sleeper.pCounter.load(std::memory_order_relaxed);
      if (counter != nullptr && (counter == runningCount || counter == done)) WakeThread(i);
    }
  }
  if (m_iOutsideWaiters.load(std::memory_order_acquire) > 0) {
    m_uiOutsideWord.fetch_add(1, std::memory_order_seq_cst);
    FutexWake(&m_uiOutsideWord, INT_MAX);
  }
}

void TaskScheduler::NotifyCounter(const std::atomic<int32_t>* counter) {
  if (s_pSingletonInstance != nullptr) s_pSingletonInstance->NotifyComplete(counter, nullptr, false);
}

void TaskScheduler::CountOverflow(uint32_t thread, uint32_t partitions) {
  Pipe& pipe = m_pPipes[JobPriority_High][thread];
  pipe.m_uiOverflowSets.store(pipe.m_uiOverflowSets.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
  pipe.m_uiOverflowPartitions.store(pipe.m_uiOverflowPartitions.load(std::memory_order_relaxed) + partitions,
                                    std::memory_order_relaxed);
}

uint32_t TaskScheduler::GetPendingOverflowSets() const {
  uint32_t sets = 0;
  if (m_pPipes[JobPriority_High] != nullptr) {
    for (uint32_t i = 0; i < m_uiPipeCount; ++i)
      sets += m_pPipes[JobPriority_High][i].m_uiOverflowSets.load(std::memory_order_relaxed);
  }
  return sets - m_uiLoggedOverflowSets;
}

void TaskScheduler::LogOverflows() {
  if (m_pPipes[JobPriority_High] == nullptr) return;
  uint32_t sets = 0;
  uint32_t partitions = 0;
  for (uint32_t i = 0; i < m_uiPipeCount; ++i) {
    sets += m_pPipes[JobPriority_High][i].m_uiOverflowSets.load(std::memory_order_relaxed);
    partitions += m_pPipes[JobPriority_High][i].m_uiOverflowPartitions.load(std::memory_order_relaxed);
  }
  const uint32_t newSets = sets - m_uiLoggedOverflowSets;
  const uint32_t newPartitions = partitions - m_uiLoggedOverflowPartitions;
  m_uiLoggedOverflowSets = sets;
  m_uiLoggedOverflowPartitions = partitions;
  if (newSets == 0) return;
  QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, "TaskScheduler::AddTaskSetToPipe",
               "Not enough space in enki pipe to add Task: %u job sets (%u partitions) ran on the adding thread",
               newSets, newPartitions);
}

void TaskScheduler::AddTaskSetToPipe(IJobSet* set, JobPriority priority) { AddSet(set, priority, true); }

void TaskScheduler::AddTaskSetToPipeForWait(IJobSet* set, JobPriority priority) { AddSet(set, priority, false); }

void TaskScheduler::AddSet(IJobSet* set, JobPriority priority, bool wake) {
  if (set == nullptr) return;
  if (priority >= JobPriority_Count) {
    QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, "TaskScheduler::AddTaskSetToPipe",
                 "Invalid job priority %u, using priority 1", unsigned(priority));
    priority = JobPriority_High;
  }
  if (m_uiPipeCount == 1 && CurrentRegisteredIndex() == 0) {
    AddAlone(set, priority);
    return;
  }
  if (set->m_pWaitCounter != nullptr) set->m_pWaitCounter->fetch_add(1, std::memory_order_acq_rel);
  set->m_iRunningCount.store(-1, std::memory_order_release);

  if (m_pPipes[0] == nullptr) {
    // Not started: nothing could ever run the set, so run it here.
    QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, "TaskScheduler::AddTaskSetToPipe",
                 "Task scheduler is not started, running the job set on the calling thread");
    IJobSet* dependent = set->m_pDependentSet;
    std::atomic<int32_t>* waitCounter = set->m_pWaitCounter;
    if (set->m_uiSetSize > 0) set->ExecuteRange(JobSetPartition{0, set->m_uiSetSize}, 0);
    set->m_iRunningCount.store(0, std::memory_order_release);
    if (dependent != nullptr) AddTaskSetToPipe(dependent, priority);
    if (waitCounter != nullptr && waitCounter->fetch_sub(1, std::memory_order_acq_rel) == 1)
      NotifyCounter(waitCounter);
    return;
  }

  const uint32_t thread = CurrentRegisteredIndex();
  if (thread == c_uiUnregistered) {
    HandOver(set, priority);
  } else {
    SplitIntoPipe(thread, set, priority, wake);
  }
}

// A pool of one thread: its single pipe is taken from by that thread alone and
// a set is one partition (the partition count is 1), so the common add is a
// slot write and two plain stores. A full pipe goes the general way.
void TaskScheduler::AddAlone(IJobSet* set, JobPriority priority) {
  const uint32_t size = set->m_uiSetSize;
  if (size != 0 && m_pPipes[priority][0].WriterTryWriteFront(Entry{set, JobSetPartition{0, size}})) {
    if (set->m_pWaitCounter != nullptr) set->m_pWaitCounter->fetch_add(1, std::memory_order_acq_rel);
    set->m_iRunningCount.store(1, std::memory_order_release);
    return;
  }
  if (set->m_pWaitCounter != nullptr) set->m_pWaitCounter->fetch_add(1, std::memory_order_acq_rel);
  set->m_iRunningCount.store(-1, std::memory_order_release);
  SplitIntoPipe(0, set, priority);
}

// Waiting in a pool of one thread: its own pipe, newest first, then the sets
// that unregistered threads handed over.
void TaskScheduler::WaitAlone(const std::atomic<int32_t>& counter) {
  Pipe& high = m_pPipes[JobPriority_High][0];
  Pipe& low = m_pPipes[JobPriority_Low][0];
  Entry entry;
  IdleSpin spin(m_iSpinning, m_iSpinningLow);
  while (counter.load(std::memory_order_acquire) != 0) {
    if (high.WriterTryReadFrontAlone(&entry)) {
      spin.Found();
      RunEntry(0, entry, JobPriority_High);
    } else if (low.WriterTryReadFrontAlone(&entry)) {
      spin.Found();
      RunEntry(0, entry, JobPriority_Low);
    } else if (TakeHandOver(0)) {
      spin.Found();
    } else if (counter.load(std::memory_order_acquire) != 0 &&
               spin.Pass(true, GetSpinCount(), GetBackoffCount())) {
      // Only an unregistered thread's hand-over or the end of work outside
      // the pool can change anything now.
      Sleep(0, &counter);
    }
  }
}

// With a single pipe only its owner ever changes running counts (others just
// read them), which spares the locked instruction.
int32_t TaskScheduler::AddToRunningCount(IJobSet* set, int32_t delta) const {
  if (m_uiPipeCount == 1) {
    const int32_t count = set->m_iRunningCount.load(std::memory_order_relaxed) + delta;
    set->m_iRunningCount.store(count, std::memory_order_release);
    return count;
  }
  return set->m_iRunningCount.fetch_add(delta, std::memory_order_acq_rel) + delta;
}

// A finished partition. A count of 1 means this was the set's last partition
// in flight and its add is over (while a set is being added its count is
// negative), so no other thread can change the count: it drops to 0 with a
// plain store.
bool TaskScheduler::FinishPartition(IJobSet* set) const {
  if (set->m_iRunningCount.load(std::memory_order_acquire) == 1) {
    set->m_iRunningCount.store(0, std::memory_order_release);
    return true;
  }
  return AddToRunningCount(set, -1) == 0;
}

// The set is counted in its wait counter and its running count is -1, so no
// partition finishing early can complete it before all are queued.
void TaskScheduler::SplitIntoPipe(uint32_t thread, IJobSet* set, JobPriority priority, bool wake) {
  // Once the last partition is counted the set may complete on another thread
  // and be released by its owner: everything needed afterwards is read now.
  const uint32_t size = set->m_uiSetSize;
  IJobSet* const dependent = set->m_pDependentSet;
  std::atomic<int32_t>* const waitCounter = set->m_pWaitCounter;

  const uint32_t partitionSize = size <= m_uiPartitionCount ? 1 : size / m_uiPartitionCount;
  Pipe& pipe = m_pPipes[priority][thread];

  // When every partition fits, the running count is set to their number
  // before the first is published: a plain store where the general way needs
  // a locked addition at the end, which would also wait for the slot writes
  // that the thieves are reading.
  const uint32_t partitions = partitionSize == 1 ? size : (size + partitionSize - 1) / partitionSize;
  const uint32_t room = partitions == 0 ? 0 : pipe.WriterRoom(partitions);
  if (partitions == 0 || room >= partitions) {
    set->m_iRunningCount.store(int32_t(partitions), std::memory_order_relaxed);
    if (partitions == 0) {
      Complete(set, dependent, waitCounter, priority);
      return;
    }
    for (uint32_t start = 0; start < size;) {
      const uint32_t end = size - start > partitionSize ? start + partitionSize : size;
      pipe.WriterTryWriteFront(Entry{set, JobSetPartition{start, end}});
      start = end;
    }
    if (partitions == 1 && priority == JobPriority_Low && t_iRunDepth > 0 && m_uiPipeCount > 1 &&
        !TakesLowPriority(thread) && m_iSpinningLow.load(std::memory_order_acquire) == 0) {
      t_pOwnLink = set;
      return;
    }
    if (wake) WakeForWork(partitions, priority, SelfTakes(thread, priority));
    return;
  }
  if (room == 0) {
    // A full pipe: every partition runs here, and no other thread ever sees
    // the set, so its count needs no locked update either.
    CountOverflow(thread, partitions);
    for (uint32_t start = 0; start < size;) {
      const uint32_t end = size - start > partitionSize ? start + partitionSize : size;
      set->ExecuteRange(JobSetPartition{start, end}, thread);
      start = end;
    }
    set->m_iRunningCount.store(0, std::memory_order_release);
    Complete(set, dependent, waitCounter, priority);
    return;
  }

  int32_t queued = 0;
  uint32_t overflowed = 0;
  for (uint32_t start = 0; start < size;) {
    const uint32_t end = size - start > partitionSize ? start + partitionSize : size;
    const Entry entry{set, JobSetPartition{start, end}};
    if (pipe.WriterTryWriteFront(entry)) {
      ++queued;
    } else {
      ++overflowed;
      set->ExecuteRange(entry.xPartition, thread);
    }
    start = end;
  }
  if (overflowed > 0) CountOverflow(thread, overflowed);

  if (queued > 0 && wake) WakeForWork(uint32_t(queued), priority, SelfTakes(thread, priority));
  if (AddToRunningCount(set, queued + 1) == 0) Complete(set, dependent, waitCounter, priority);
}

// What follows a set's completion, once its running count is 0: its
// dependent set is added, its wait counter goes down, and the waits asleep
// on either are woken. Only the copies taken before the count could reach 0
// are used: the set itself may already be gone.
void TaskScheduler::Complete(const IJobSet* set, IJobSet* dependent, std::atomic<int32_t>* waitCounter,
                             JobPriority priority) {
  if (dependent != nullptr) AddTaskSetToPipe(dependent, priority);
  const bool waitCounterDone =
      waitCounter != nullptr && waitCounter->fetch_sub(1, std::memory_order_acq_rel) == 1;
  NotifyComplete(&set->m_iRunningCount, waitCounter, waitCounterDone);
}

// An unregistered thread owns no pipe: writing one would race its owner. Its
// sets wait in a locked list until a registered thread cuts them into its own.
void TaskScheduler::HandOver(IJobSet* set, JobPriority priority) {
  {
    Arvenne::Core::Lock lock(m_xHandOverLock);
    set->m_pNextHandOver = nullptr;
    set->m_eHandOverPriority = priority;
    if (m_pHandOverTail != nullptr) {
      m_pHandOverTail->m_pNextHandOver = set;
    } else {
      m_pHandOverHead = set;
    }
    m_pHandOverTail = set;
    m_iHandOverCount.fetch_add(1, std::memory_order_release);
  }
  // Any registered thread cuts a handed-over set into its own pipe.
  WakeForWork(1, JobPriority_High, false);
}

bool TaskScheduler::TakeHandOver(uint32_t thread) {
  if (m_iHandOverCount.load(std::memory_order_acquire) == 0) return false;
  IJobSet* set = nullptr;
  {
    Arvenne::Core::Lock lock(m_xHandOverLock);
    set = m_pHandOverHead;
    if (set == nullptr) return false;
    m_pHandOverHead = set->m_pNextHandOver;
    if (m_pHandOverHead == nullptr) m_pHandOverTail = nullptr;
    m_iHandOverCount.fetch_sub(1, std::memory_order_release);
  }
  SplitIntoPipe(thread, set, set->m_eHandOverPriority);
  return true;
}

void TaskScheduler::RunEntry(uint32_t thread, const Entry& entry, JobPriority priority) {
  IJobSet* const set = entry.pSet;
  IJobSet* const dependent = set->m_pDependentSet;
  std::atomic<int32_t>* const waitCounter = set->m_pWaitCounter;
  ++t_iRunDepth;
  set->ExecuteRange(entry.xPartition, thread);
  // After this the set belongs to its owner again: only the copies above are used.
  if (FinishPartition(set)) Complete(set, dependent, waitCounter, priority);
  --t_iRunDepth;
}

// The chain link this thread added for itself, if it is still the newest
// entry of its priority-0 pipe (a worker may have taken it meanwhile).
bool TaskScheduler::TakeOwnLink(uint32_t thread) {
  const IJobSet* const link = t_pOwnLink;
  t_pOwnLink = nullptr;
  Pipe& pipe = m_pPipes[JobPriority_Low][thread];
  Entry entry;
  if (!pipe.WriterTryReadFront(&entry)) return false;
  if (entry.pSet != link) {
    // Not the link: it goes back where it was, for the workers.
    pipe.WriterTryWriteFront(entry);
    return false;
  }
  RunEntry(thread, entry, JobPriority_Low);
  return true;
}

bool TaskScheduler::TryRunTask(uint32_t thread, uint32_t& hint) {
  const int lowest = TakesLowPriority(thread) ? JobPriority_Low : JobPriority_High;
  Entry entry;
  for (int priority = JobPriority_High; priority >= lowest; --priority) {
    Pipe* const pipes = m_pPipes[priority];
    if (m_uiPipeCount == 1) {
      if (pipes[0].WriterTryReadFrontAlone(&entry)) {
        RunEntry(thread, entry, JobPriority(priority));
        return true;
      }
      continue;
    }
    if (pipes[thread].WriterTryReadFront(&entry)) {
      RunEntry(thread, entry, JobPriority(priority));
      return true;
    }
    if (priority == JobPriority_High && lowest == JobPriority_High && t_pOwnLink != nullptr && TakeOwnLink(thread))
      return true;
    uint32_t victim = hint % m_uiPipeCount;
    for (uint32_t k = 0; k < m_uiPipeCount; ++k) {
      Entry stolen[c_uiMaxSteal];
      const uint32_t count = victim != thread ? pipes[victim].ReaderTryReadBack(stolen, c_uiMaxSteal) : 0;
      if (count > 0) {
        hint = victim;
        // The oldest runs now; the others go to this thread's own pipe, where
        // it takes them next and where other threads may steal them in turn.
        Pipe& own = pipes[thread];
        uint32_t kept = count - 1;
        if (kept > 0) {
          const uint32_t room = own.WriterRoom(kept);
          if (kept > room) kept = room;
          for (uint32_t i = 1; i <= kept; ++i) own.WriterTryWriteFront(stolen[i]);
          if (kept > 0) WakeForWork(kept, JobPriority(priority), false);
        }
        RunEntry(thread, stolen[0], JobPriority(priority));
        for (uint32_t i = kept + 1; i < count; ++i) RunEntry(thread, stolen[i], JobPriority(priority));
        return true;
      }
      if (++victim == m_uiPipeCount) victim = 0;
    }
  }
  return TakeHandOver(thread);
}

// Sleeps until woken: a worker (counter null) by new work it may take, a
// wait by such work or by its counter reaching 0. Nothing is slept on when,
// once the thread is seen asleep, there is already reason to be awake.
void TaskScheduler::Sleep(uint32_t thread, const std::atomic<int32_t>* counter) {
  Sleeper& me = m_pSleepers[thread];
  const uint32_t word = me.uiWord.load(std::memory_order_seq_cst);
  me.pCounter.store(counter, std::memory_order_relaxed);
  me.uiState.store(c_uiAsleep, std::memory_order_seq_cst);
  std::atomic<int32_t>& kind = counter == nullptr ? m_iThreadsWaiting : m_iCounterWatchers;
  kind.fetch_add(1, std::memory_order_seq_cst);
  m_iSleepers.fetch_add(1, std::memory_order_seq_cst);
  // A switched-off worker sleeps even while work is pending, since it may not
  // take any; switching it on wakes it.
  const bool takes = counter != nullptr || m_pThreadEnabled[thread].load(std::memory_order_relaxed) != 0;
  const auto stay = [&] {
    return m_bRunning.load(std::memory_order_relaxed) && !(takes && HasWork(TakesLowPriority(thread))) &&
           (counter == nullptr || counter->load(std::memory_order_acquire) != 0);
  };
  if (m_xProfilerCallbacks.waitStart != nullptr) m_xProfilerCallbacks.waitStart(thread);
  bool woken = false;
  if (m_bAsymmetricBarrier) {
    // The barrier each add pays is only a compiler barrier: the sleeper's
    // full one makes a thread that added just now see it asleep, or makes
    // it see the new work, but not both at the cost of a fence on every add.
    // The light sleep is bounded instead; a wake-up it missed is caught when
    // it ends.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (stay()) {
      FutexWait(&me.uiWord, word, counter != nullptr && c_lWaitRecheckNs < c_lLightSleepNs ? c_lWaitRecheckNs
                                                                                             : c_lLightSleepNs);
    }
    woken = me.uiWord.load(std::memory_order_acquire) != word;
  }
  if (!woken) {
    HeavyBarrier(m_bAsymmetricBarrier);
    if (stay()) FutexWait(&me.uiWord, word, counter != nullptr ? c_lWaitRecheckNs : 0);
  }
  if (m_xProfilerCallbacks.waitStop != nullptr) m_xProfilerCallbacks.waitStop(thread);
  me.uiState.store(c_uiAwake, std::memory_order_seq_cst);
  m_iSleepers.fetch_sub(1, std::memory_order_seq_cst);
  kind.fetch_sub(1, std::memory_order_seq_cst);
}

// An unregistered thread's sleep: one shared word, bumped by every
// completion while such a thread waits.
void TaskScheduler::SleepOutside(const std::atomic<int32_t>& counter) {
  const uint32_t word = m_uiOutsideWord.load(std::memory_order_seq_cst);
  m_iOutsideWaiters.fetch_add(1, std::memory_order_seq_cst);
  m_iCounterWatchers.fetch_add(1, std::memory_order_seq_cst);
  HeavyBarrier(m_bAsymmetricBarrier);
  if (m_bRunning.load(std::memory_order_relaxed) && counter.load(std::memory_order_acquire) != 0)
    FutexWait(&m_uiOutsideWord, word, c_lWaitRecheckNs);
  m_iCounterWatchers.fetch_sub(1, std::memory_order_seq_cst);
  m_iOutsideWaiters.fetch_sub(1, std::memory_order_seq_cst);
}

void TaskScheduler::WorkerLoop(void* userData) {
  const ThreadStart* const start = static_cast<const ThreadStart*>(userData);
  TaskScheduler* const self = start->pScheduler;
  const uint32_t thread = start->uiThreadIndex;
  t_uiThreadIndex = thread;
  t_uiThreadGeneration = self->m_uiGeneration;
  if (self->m_pWorkerInitCallback != nullptr) self->m_pWorkerInitCallback(thread);
  if (self->m_xProfilerCallbacks.threadStart != nullptr) self->m_xProfilerCallbacks.threadStart(thread);

  uint32_t hint = thread + 1;
  {
    IdleSpin spin(self->m_iSpinning, self->m_iSpinningLow);
    while (self->m_bRunning.load(std::memory_order_relaxed)) {
      const bool enabled = self->m_pThreadEnabled[thread].load(std::memory_order_relaxed) != 0;
      if (enabled && self->TryRunTask(thread, hint)) {
        spin.Found();
      } else if (!enabled || spin.Pass(self->TakesLowPriority(thread), self->GetSpinCount(), self->GetBackoffCount())) {
        spin.Found();
        self->Sleep(thread, nullptr);
      }
    }
  }

  self->m_iThreadsRunning.fetch_sub(1, std::memory_order_seq_cst);
  if (self->m_xProfilerCallbacks.threadStop != nullptr) self->m_xProfilerCallbacks.threadStop(thread);
}

void TaskScheduler::WaitUntil(const std::atomic<int32_t>& counter) {
  if (counter.load(std::memory_order_acquire) == 0) return;
  const uint32_t thread = CurrentRegisteredIndex();
  if (thread == c_uiUnregistered) {
    // It may not run partitions: the thread index each one receives must
    // name a single thread.
    const int64_t start = NowNs();
    while (counter.load(std::memory_order_acquire) != 0) {
      if (NowNs() - start < c_iSpinLimitNs) {
        std::this_thread::yield();
      } else {
        SleepOutside(counter);
      }
    }
    return;
  }
  if (m_uiPipeCount == 1) {
    WaitAlone(counter);
    return;
  }
  {
    IdleSpin spin(m_iSpinning, m_iSpinningLow);
    while (counter.load(std::memory_order_acquire) != 0) {
      uint32_t hint = thread + 1;
      if (TryRunTask(thread, hint)) {
        spin.Found();
      } else if (counter.load(std::memory_order_acquire) != 0 &&
                 spin.Pass(TakesLowPriority(thread), GetSpinCount(), GetBackoffCount())) {
        Sleep(thread, &counter);
      }
    }
  }
  t_pOwnLink = nullptr;
  WakeForOwnWork(thread);
}

void TaskScheduler::WaitforTaskSet(IJobSet* set) {
  if (set != nullptr) {
    WaitUntil(set->m_iRunningCount);
    return;
  }
  const uint32_t thread = CurrentRegisteredIndex();
  if (thread == c_uiUnregistered) return;
  uint32_t hint = thread + 1;
  if (TryRunTask(thread, hint) && m_uiPipeCount > 1) {
    t_pOwnLink = nullptr;
    WakeForOwnWork(thread);
  }
}

void TaskScheduler::WaitforAll() {
  if (m_pPipes[0] == nullptr) return;
  const uint32_t thread = CurrentRegisteredIndex();
  const int32_t others = m_iThreadsRunning.load(std::memory_order_acquire) - 1;
  uint32_t hint = thread + 1;
  IdleSpin spin(m_iSpinning, m_iSpinningLow);
  for (;;) {
    const bool ran = thread != c_uiUnregistered && TryRunTask(thread, hint);
    if (ran) {
      spin.Found();
      continue;
    }
    if (!HasWork(true) && m_iThreadsWaiting.load(std::memory_order_acquire) >= others) {
      t_pOwnLink = nullptr;
      return;
    }
    // Nobody tells when the last worker falls asleep: once spun, look now
    // and then.
    if (spin.Pass(thread != c_uiUnregistered && TakesLowPriority(thread), GetSpinCount(), GetBackoffCount())) {
      const timespec pause{0, c_lWaitAllSleepNs};
      nanosleep(&pause, nullptr);
    }
  }
}

void TaskScheduler::WaitforAllAndShutdown() {
  WaitforAll();
  StopThreads(true);
  FreePipes();
}

void WaitGroup::Done(IJobSet*) {
  if (m_iCount.fetch_sub(1, std::memory_order_acq_rel) == 1) TaskScheduler::NotifyCounter(&m_iCount);
}

void WaitGroup::Wait() {
  if (m_iCount.load(std::memory_order_acquire) == 0) return;
  TaskScheduler* scheduler = TaskScheduler::GetInstance();
  if (scheduler == nullptr) {
    while (m_iCount.load(std::memory_order_acquire) != 0) std::this_thread::yield();
    return;
  }
  scheduler->WaitUntil(m_iCount);
}

}  // namespace enki
