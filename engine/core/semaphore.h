// A counting semaphore. Waits resume after signal interruptions, so threads
// stopped and resumed by the debugging helpers never wake without a count.
#pragma once

#include <semaphore.h>

#include <cstdint>

namespace Arvenne::Core {

class Semaphore {
 public:
  Semaphore() = default;
  ~Semaphore() { Destroy(); }
  Semaphore(const Semaphore&) = delete;
  Semaphore& operator=(const Semaphore&) = delete;

  bool Create(unsigned initialCount);
  // False when the system refuses; the semaphore then stays open.
  bool Destroy();
  bool IsCreated() const { return m_bCreated; }

  void Wait();
  bool TryWait();
  // Waits until the count can be taken or the monotonic clock reaches the
  // deadline (nanoseconds of CLOCK_MONOTONIC); false when the deadline came.
  bool WaitUntil(uint64_t monotonicDeadlineNs);
  // Waits at most `milliseconds` (on the monotonic clock, so a change of the
  // wall clock neither cuts nor stretches it); true when a count was taken.
  bool TimedWait(unsigned milliseconds);
  void Post(int count = 1);

 private:
  sem_t m_xSemaphore{};
  bool m_bCreated = false;
};

}  // namespace Arvenne::Core
