// A condition variable bound to a Mutex, built from two semaphores and a
// critical section. The gate semaphore keeps new waiters out while the waiters
// of one notification are being released, so a notification wakes only the
// threads already waiting when it was given; the queue semaphore is where the
// waiters sleep. Counts survive without a sleeper, so no wake-up is lost
// between releasing the mutex and starting to wait.
#pragma once

#include <cstdint>

#include "engine/core/mutex.h"
#include "engine/core/semaphore.h"

namespace Arvenne::Core {

class Condition {
 public:
  Condition() = default;
  ~Condition();
  Condition(const Condition&) = delete;
  Condition& operator=(const Condition&) = delete;

  // Binds the mutex the waiters hold. 0, or 0x10000 (logged) when a semaphore
  // could not be made.
  int Create(Mutex& mutex);
  // 0, or 0x10000 (logged) when a semaphore could not be closed.
  int Destroy();

  // The caller holds the bound mutex (once); returns with it held again.
  void Wait();
  // The same, giving up when the monotonic clock reaches the deadline
  // (nanoseconds, as GetMonotonicNanoseconds counts them): false when it
  // returned for the deadline rather than for a notification. Waiting to an
  // absolute time keeps a periodic waiter from drifting.
  bool WaitUntil(uint64_t monotonicDeadlineNs);
  // The caller may or may not hold the bound mutex.
  void NotifyOne();
  void NotifyAll();

 private:
  void Notify(bool all);
  // Null deadline: no time limit. False on a time-out.
  bool WaitInternal(const uint64_t* deadline);

  Semaphore m_oGate;
  Semaphore m_oQueue;
  CriticalSection m_oLock;
  int m_iWaitersBlocked = 0;
  int m_iWaitersGone = 0;
  int m_iWaitersToUnblock = 0;
  Mutex* m_pMutex = nullptr;
};

}  // namespace Arvenne::Core
