#include "engine/core/semaphore.h"

#include <cerrno>
#include <ctime>

namespace Arvenne::Core {

bool Semaphore::Create(unsigned initialCount) {
  if (m_bCreated) return false;
  m_bCreated = sem_init(&m_xSemaphore, 0, initialCount) == 0;
  return m_bCreated;
}

bool Semaphore::Destroy() {
  if (!m_bCreated) return true;
  if (sem_destroy(&m_xSemaphore) != 0) return false;
  m_bCreated = false;
  return true;
}

void Semaphore::Wait() {
  while (sem_wait(&m_xSemaphore) != 0 && errno == EINTR) {
  }
}

bool Semaphore::TryWait() {
  int result;
  while ((result = sem_trywait(&m_xSemaphore)) != 0 && errno == EINTR) {
  }
  return result == 0;
}

bool Semaphore::WaitUntil(uint64_t monotonicDeadlineNs) {
  timespec deadline;
  deadline.tv_sec = static_cast<time_t>(monotonicDeadlineNs / 1000000000u);
  deadline.tv_nsec = static_cast<long>(monotonicDeadlineNs % 1000000000u);
  int result;
  while ((result = sem_clockwait(&m_xSemaphore, CLOCK_MONOTONIC, &deadline)) != 0 && errno == EINTR) {
  }
  return result == 0;
}

bool Semaphore::TimedWait(unsigned milliseconds) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const uint64_t start = static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
  return WaitUntil(start + static_cast<uint64_t>(milliseconds) * 1000000u);
}

void Semaphore::Post(int count) {
  for (int i = 0; i < count; ++i) sem_post(&m_xSemaphore);
}

}  // namespace Arvenne::Core
