// The engine's threads. Every engine thread is started through Thread, which
// names it for debuggers and profilers and records it in a fixed table of
// tracked threads, so crash and debug handling can stop and resume them all.
//
// Platform mapping:
// - Names reach the kernel through pthread_setname_np, which keeps 15
//   characters; the Thread object keeps the full name (up to 63 characters).
// - Processor numbers are turned into affinity masks but not applied: pinning
//   engine threads to fixed processors fights the Linux scheduler and assumes a
//   processor count the machine may not have.
// - Priorities map to per-thread nice values: the engine scale -2..+2 becomes
//   nice +10..-10 in steps of 5, idle (-15) nice 19, time-critical (+15)
//   nice -20. Raising a thread above normal needs CAP_SYS_NICE (or a nice
//   rlimit); without it SetPriority fails and the thread keeps its priority.
// - Suspending other threads is done with a pair of real-time signals whose
//   handler parks the thread until it is resumed.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "engine/core/thread_config.h"

namespace Arvenne::Core {

using ThreadFunction = void (*)(void* userData);

constexpr unsigned MAX_USER_THREAD_COUNT = 32;
constexpr unsigned INVALID_THREAD_ID = 0xFFFFFFFFu;
constexpr unsigned c_uiMaxThreadNameLength = 63;
constexpr unsigned c_uiMaxSystemThreadNameLength = 15;

class Thread;

// The process-wide table of live engine threads.
class ThreadTracker {
 public:
  constexpr ThreadTracker() = default;
  // Reports every thread still tracked: each should have been joined.
  ~ThreadTracker();
  ThreadTracker(const ThreadTracker&) = delete;
  ThreadTracker& operator=(const ThreadTracker& other);

  void Reset();
  // False when every slot is taken.
  bool AddThread(Thread* thread);
  // False when the thread is not tracked.
  bool RemoveThread(Thread* thread);
  bool IsThreadTracked(unsigned threadId) const;
  void DisplayContent() const;

  // Copies the identifiers of the tracked threads; returns how many.
  unsigned GetTrackedIds(unsigned (&ids)[MAX_USER_THREAD_COUNT]) const;

 private:
  std::atomic<Thread*> m_UserThread[MAX_USER_THREAD_COUNT] = {};
};

class Thread {
 public:
  // Describe the calling thread (optionally naming it); they start nothing.
  Thread();
  explicit Thread(const char* name);
  // Start a thread running function(userData).
  Thread(int processor, ThreadFunction function, void* userData);
  Thread(int processor, ThreadFunction function, const char* name, void* userData);
  Thread(const OtherThreadConfig& config, ThreadFunction function, const char* name,
         void* userData);
  // A started thread is joined first; one that was not is logged, untracked and
  // detached so neither the table nor the system keeps a dead entry.
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Waits for the started thread to end and forgets it. Does nothing more for a
  // thread that was not started here or was already joined.
  void Join();
  // 0, or 0x10000 when the system refuses the priority (see the file comment).
  int SetPriority(int priority);

  unsigned GetId() const { return m_uiId; }
  const char* GetName() const { return m_sName; }
  bool IsJoinable() const { return m_bJoinable; }

  static unsigned GetCurrentID();
  // 0 for the main thread, small distinct numbers for the others.
  static int GetCurrentLocalID();
  static bool IsMainThreadSet();
  static unsigned GetMainThreadID();
  // Gives the thread a name shown by debuggers and `ps -L`; longer names are
  // cut to what the kernel keeps.
  static void SetThreadName(unsigned threadId, const char* name, pthread_t handle);
  // 0 yields the processor.
  static void Sleep(unsigned milliseconds);

  static ThreadTracker s_oThreadTracker;

 private:
  friend void ThreadSetupMainLocalThreadID();

  void SetNameText(const char* name);
  void CreateThread(uint64_t affinityMask, ThreadFunction function, void* userData);
  void SetProcessorAffinity(uint64_t affinityMask);

  pthread_t m_xHandle{};
  unsigned m_uiId = INVALID_THREAD_ID;
  char m_sName[c_uiMaxThreadNameLength + 1] = {};
  bool m_bJoinable = false;
};

// Marks the calling thread as the engine's main thread (local index 0).
void ThreadSetupMainLocalThreadID();

// Stops every tracked thread except the caller, for crash and debug handling;
// ResumeAllThreads lets them go on.
void FreezeAllThreadsExceptThis();
void ResumeAllThreads();

void GetCurrentThreadStackLimits(uint64_t* low, uint64_t* high);
bool PointsToThreadStack(const void* address);

// Logical processors this process may run on; at least 1.
int GetProcessorCount();

}  // namespace Arvenne::Core
