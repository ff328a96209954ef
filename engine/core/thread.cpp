#include "engine/core/thread.h"

#include <sched.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "engine/core/log.h"
#include "engine/core/result.h"

namespace Arvenne::Core {

constinit ThreadTracker Thread::s_oThreadTracker;

namespace {

// ---- local thread indices -------------------------------------------------

thread_local int t_iLocalThreadId = -1;
std::atomic<int> g_iNextLocalThreadId{1};
std::atomic<bool> g_bMainThreadSet{false};
std::atomic<unsigned> g_uiMainThreadId{INVALID_THREAD_ID};

// ---- thread start -----------------------------------------------------------

// Lives on the creator's stack until the new thread has copied it. The new
// thread reports its identifier and then waits, as if started suspended, until
// the creator has named and tracked it.
struct StartRecord {
  ThreadFunction pFunction;
  void* pUserData;
  unsigned uiId;
  std::atomic<int> iStage;  // 0 created, 1 identified, 2 released, 3 copied
};

void* ThreadTrampoline(void* argument) {
  auto* record = static_cast<StartRecord*>(argument);
  record->uiId = Thread::GetCurrentID();
  record->iStage.store(1);
  record->iStage.notify_one();
  record->iStage.wait(1);
  const ThreadFunction function = record->pFunction;
  void* const userData = record->pUserData;
  record->iStage.store(3);  // the record may disappear from here on
  function(userData);
  return nullptr;
}

uint64_t ProcessorToMask(int processor) {
  const auto value = static_cast<uint32_t>(processor);
  if (value & 0x80000000u) return value & 0x3Fu;  // several processors
  return value < 64 ? uint64_t{1} << value : 0;
}

int PriorityToNice(int priority) {
  if (priority <= -15) return 19;
  if (priority >= 15) return -20;
  const int nice = -5 * priority;
  return nice < -20 ? -20 : (nice > 19 ? 19 : nice);
}

// Copies at most `capacity` - 1 characters and always terminates.
void CopyTruncated(char* destination, size_t capacity, const char* source) {
  size_t length = 0;
  if (source != nullptr)
    while (length + 1 < capacity && source[length] != '\0') ++length;
  std::memcpy(destination, source != nullptr ? source : "", length);
  destination[length] = '\0';
}

// ---- freezing ---------------------------------------------------------------

std::atomic<bool> g_bFrozen{false};
sem_t g_xFreezeAcknowledged;
std::atomic<bool> g_bFreezeInstalled{false};
pthread_mutex_t g_xFreezeInstallLock = PTHREAD_MUTEX_INITIALIZER;

int SuspendSignal() { return SIGRTMIN + 6; }
int ResumeSignal() { return SIGRTMIN + 7; }

void OnSuspendSignal(int) {
  const int savedErrno = errno;
  sem_post(&g_xFreezeAcknowledged);
  sigset_t waitMask;
  sigfillset(&waitMask);
  sigdelset(&waitMask, ResumeSignal());
  // A signal arriving after the resume finds the flag cleared and returns.
  while (g_bFrozen.load()) sigsuspend(&waitMask);
  errno = savedErrno;
}

void OnResumeSignal(int) {}

void InstallFreezeHandlers() {
  if (g_bFreezeInstalled.load()) return;
  pthread_mutex_lock(&g_xFreezeInstallLock);
  if (!g_bFreezeInstalled.load()) {
    sem_init(&g_xFreezeAcknowledged, 0, 0);
    struct sigaction action = {};
    action.sa_handler = OnSuspendSignal;
    action.sa_flags = SA_RESTART;
    sigfillset(&action.sa_mask);  // the resume signal stays pending until sigsuspend
    sigaction(SuspendSignal(), &action, nullptr);
    action.sa_handler = OnResumeSignal;
    sigemptyset(&action.sa_mask);
    sigaction(ResumeSignal(), &action, nullptr);
    g_bFreezeInstalled.store(true);
  }
  pthread_mutex_unlock(&g_xFreezeInstallLock);
}

unsigned SignalTrackedThreads(int signal) {
  unsigned ids[MAX_USER_THREAD_COUNT];
  const unsigned count = Thread::s_oThreadTracker.GetTrackedIds(ids);
  const unsigned self = Thread::GetCurrentID();
  const pid_t process = getpid();
  unsigned signalled = 0;
  for (unsigned i = 0; i < count; ++i) {
    if (ids[i] == self || ids[i] == INVALID_THREAD_ID) continue;
    if (syscall(SYS_tgkill, process, static_cast<pid_t>(ids[i]), signal) == 0) ++signalled;
  }
  return signalled;
}

}  // namespace

// ---- ThreadTracker ------------------------------------------------------------

ThreadTracker::~ThreadTracker() {
  for (auto& slot : m_UserThread) {
    if (Thread* thread = slot.load()) {
      QV_LOG_ERROR(LOG_COMMON, "ThreadTracker::~ThreadTracker",
                   "ThreadTracker::~ThreadTracker : Thread not destroyed %s", thread->GetName());
    }
  }
  Reset();
}

ThreadTracker& ThreadTracker::operator=(const ThreadTracker& other) {
  for (unsigned i = 0; i < MAX_USER_THREAD_COUNT; ++i) m_UserThread[i].store(other.m_UserThread[i].load());
  return *this;
}

void ThreadTracker::Reset() {
  for (auto& slot : m_UserThread) slot.store(nullptr);
}

bool ThreadTracker::AddThread(Thread* thread) {
  for (auto& slot : m_UserThread) {
    Thread* expected = nullptr;
    if (slot.compare_exchange_strong(expected, thread)) return true;
  }
  return false;
}

bool ThreadTracker::RemoveThread(Thread* thread) {
  for (auto& slot : m_UserThread) {
    Thread* expected = thread;
    if (slot.compare_exchange_strong(expected, nullptr)) return true;
  }
  return false;
}

bool ThreadTracker::IsThreadTracked(unsigned threadId) const {
  for (const auto& slot : m_UserThread) {
    const Thread* thread = slot.load();
    if (thread != nullptr && thread->GetId() == threadId) return true;
  }
  return false;
}

void ThreadTracker::DisplayContent() const {
  // Each slot shows the system identifier of its thread, 0 when free.
  for (unsigned i = 0; i < MAX_USER_THREAD_COUNT; ++i) {
    const Thread* thread = m_UserThread[i].load();
    QV_LOG_INFO(LOG_GRAPHICS, "ThreadTracker::DisplayContent",
                "ThreadTracker::DisplayContent : m_UserThread[%u] = %u", i,
                thread != nullptr ? thread->GetId() : 0u);
  }
}

unsigned ThreadTracker::GetTrackedIds(unsigned (&ids)[MAX_USER_THREAD_COUNT]) const {
  unsigned count = 0;
  for (const auto& slot : m_UserThread) {
    if (const Thread* thread = slot.load()) ids[count++] = thread->GetId();
  }
  return count;
}

// ---- Thread -------------------------------------------------------------------

Thread::Thread() : m_xHandle(pthread_self()), m_uiId(GetCurrentID()) {}

Thread::Thread(const char* name) : Thread() { SetNameText(name); }

Thread::Thread(int processor, ThreadFunction function, void* userData) {
  CreateThread(ProcessorToMask(processor), function, userData);
}

Thread::Thread(int processor, ThreadFunction function, const char* name, void* userData) {
  SetNameText(name);
  CreateThread(ProcessorToMask(processor), function, userData);
}

Thread::Thread(const OtherThreadConfig& config, ThreadFunction function, const char* name,
               void* userData) {
  SetNameText(name);
  CreateThread(static_cast<uint32_t>(config.m_iAffinityMask), function, userData);
  if (m_bJoinable) SetPriority(config.m_iPriority);
}

Thread::~Thread() {
  if (!m_bJoinable) return;
  QV_LOG_ERROR(LOG_COMMON, "Thread::~Thread", "Thread::~Thread : Thread %u (%s) never joined",
               m_uiId, m_sName);
  s_oThreadTracker.RemoveThread(this);
  pthread_detach(m_xHandle);
}

void Thread::SetNameText(const char* name) { CopyTruncated(m_sName, sizeof m_sName, name); }

void Thread::CreateThread(uint64_t affinityMask, ThreadFunction function, void* userData) {
  StartRecord record{function, userData, INVALID_THREAD_ID, {0}};
  if (function == nullptr || pthread_create(&m_xHandle, nullptr, ThreadTrampoline, &record) != 0) {
    QV_LOG_ERROR(LOG_COMMON, "Thread::CreateThread",
                 "Thread::CreateThread : Failed to start thread %s", m_sName);
    return;
  }
  m_bJoinable = true;
  record.iStage.wait(0);
  m_uiId = record.uiId;
  SetProcessorAffinity(affinityMask);
  SetThreadName(m_uiId, m_sName, m_xHandle);
  if (!s_oThreadTracker.AddThread(this)) {
    QV_LOG_ERROR(LOG_COMMON, "Thread::CreateThread",
                 "Thread::CreateThread : Failed to add thread %u to the tracker, no more slot "
                 "available",
                 m_uiId);
  }
  record.iStage.store(2);
  record.iStage.notify_one();
  while (record.iStage.load() != 3) Sleep(0);
}

void Thread::SetProcessorAffinity(uint64_t) {
  // Deliberately unpinned; see the file comment of thread.h.
}

void Thread::Join() {
  if (!s_oThreadTracker.RemoveThread(this)) {
    QV_LOG_ERROR(LOG_COMMON, "Thread::Join",
                 "Thread::Join : Failed to remove thread %u to the tracker, id not found", m_uiId);
  }
  if (!m_bJoinable) return;
  m_bJoinable = false;
  pthread_join(m_xHandle, nullptr);
}

int Thread::SetPriority(int priority) {
  if (m_uiId == INVALID_THREAD_ID) return c_iResultFail;
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(m_uiId), PriorityToNice(priority)) != 0) {
    QV_LOG_WARNING(LOG_COMMON, "Thread::SetPriority",
                   "Thread %u (%s) keeps its priority: the system refused priority %d (%s)",
                   m_uiId, m_sName, priority, std::strerror(errno));
    return c_iResultFail;
  }
  return c_iResultOk;
}

unsigned Thread::GetCurrentID() { return static_cast<unsigned>(gettid()); }

int Thread::GetCurrentLocalID() {
  if (t_iLocalThreadId >= 0) return t_iLocalThreadId;
  bool expected = false;
  if (g_bMainThreadSet.compare_exchange_strong(expected, true)) {
    // Nobody was marked as main thread yet: the first to ask becomes it.
    g_uiMainThreadId.store(GetCurrentID());
    t_iLocalThreadId = 0;
  } else {
    t_iLocalThreadId = g_iNextLocalThreadId.fetch_add(1);
  }
  return t_iLocalThreadId;
}

bool Thread::IsMainThreadSet() { return g_bMainThreadSet.load(); }
unsigned Thread::GetMainThreadID() { return g_uiMainThreadId.load(); }

void Thread::SetThreadName(unsigned, const char* name, pthread_t handle) {
  char systemName[c_uiMaxSystemThreadNameLength + 1];
  CopyTruncated(systemName, sizeof systemName, name);
  pthread_setname_np(handle, systemName);
}

void Thread::Sleep(unsigned milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  timespec remaining{static_cast<time_t>(milliseconds / 1000),
                     static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

void ThreadSetupMainLocalThreadID() {
  t_iLocalThreadId = 0;
  g_uiMainThreadId.store(Thread::GetCurrentID());
  g_bMainThreadSet.store(true);
}

// ---- freezing -------------------------------------------------------------------

void FreezeAllThreadsExceptThis() {
  InstallFreezeHandlers();
  if (g_bFrozen.exchange(true)) return;
  const unsigned signalled = SignalTrackedThreads(SuspendSignal());
  // Wait until each signalled thread is parked; a thread that ended meanwhile
  // never answers, so the wait is bounded.
  for (unsigned i = 0; i < signalled; ++i) {
    timespec deadline;
    clock_gettime(CLOCK_REALTIME, &deadline);
    deadline.tv_sec += 1;
    while (sem_timedwait(&g_xFreezeAcknowledged, &deadline) != 0 && errno == EINTR) {
    }
  }
}

void ResumeAllThreads() {
  if (!g_bFreezeInstalled.load() || !g_bFrozen.exchange(false)) return;
  SignalTrackedThreads(ResumeSignal());
}

// ---- stacks and processors ------------------------------------------------------

void GetCurrentThreadStackLimits(uint64_t* low, uint64_t* high) {
  thread_local uint64_t t_uiLow = 0;
  thread_local uint64_t t_uiHigh = 0;
  if (t_uiHigh == 0) {
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
      void* base = nullptr;
      size_t size = 0;
      if (pthread_attr_getstack(&attributes, &base, &size) == 0) {
        t_uiLow = reinterpret_cast<uint64_t>(base);
        t_uiHigh = t_uiLow + size;
      }
      pthread_attr_destroy(&attributes);
    }
  }
  if (low != nullptr) *low = t_uiLow;
  if (high != nullptr) *high = t_uiHigh;
}

bool PointsToThreadStack(const void* address) {
  uint64_t low = 0;
  uint64_t high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  const auto value = reinterpret_cast<uint64_t>(address);
  return low <= value && value < high;
}

int GetProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  int count = 0;
  if (sched_getaffinity(0, sizeof set, &set) == 0) count = CPU_COUNT(&set);
  if (count < 1) count = static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN));
  return count < 1 ? 1 : count;
}

}  // namespace Arvenne::Core
