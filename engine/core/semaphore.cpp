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

bool Semaphore::TimedWait(unsigned milliseconds) {
  timespec deadline{};
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += milliseconds / 1000;
  deadline.tv_nsec += long(milliseconds % 1000) * 1000000L;
  if (deadline.tv_nsec >= 1000000000L) {
    ++deadline.tv_sec;
    deadline.tv_nsec -= 1000000000L;
  }
  int result;
  while ((result = sem_clockwait(&m_xSemaphore, CLOCK_MONOTONIC, &deadline)) != 0 && errno == EINTR) {
  }
  return result == 0;
}

void Semaphore::Post(int count) {
  for (int i = 0; i < count; ++i) sem_post(&m_xSemaphore);
}

}  // namespace Arvenne::Core
