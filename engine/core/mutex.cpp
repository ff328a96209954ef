#include "engine/core/mutex.h"

#include "engine/core/log.h"
#include "engine/core/result.h"

namespace Arvenne::Core {

namespace {

constexpr pthread_mutex_t c_xRecursiveMutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;

// Fails while any thread, the caller included, still holds the lock: tearing it
// down then would leave the holder releasing dead state.
bool DestroyNative(pthread_mutex_t* mutex) {
  if (pthread_mutex_trylock(mutex) != 0) return false;
  pthread_mutex_unlock(mutex);
  if (pthread_mutex_destroy(mutex) != 0) return false;
  *mutex = c_xRecursiveMutex;
  return true;
}

}  // namespace

CriticalSection::~CriticalSection() { Destroy(); }

void CriticalSection::Create() { m_bCreated = true; }

void CriticalSection::Destroy() {
  if (m_bCreated && DestroyNative(&m_xMutex)) m_bCreated = false;
}

void CriticalSection::Lock() { pthread_mutex_lock(&m_xMutex); }
void CriticalSection::Unlock() { pthread_mutex_unlock(&m_xMutex); }
bool CriticalSection::TryLock() { return pthread_mutex_trylock(&m_xMutex) == 0; }

Mutex::~Mutex() { Destroy(); }

int Mutex::Create() {
  m_bCreated = true;
  return c_iResultOk;
}

int Mutex::Destroy() {
  if (!m_bCreated) return c_iResultOk;
  if (!DestroyNative(&m_xMutex)) {
    QV_LOG_ERROR(LOG_COMMON, "Mutex::Destroy", "Failed to close the handle to a mutex");
    return c_iResultFail;
  }
  m_bCreated = false;
  return c_iResultOk;
}

void Mutex::Lock() { pthread_mutex_lock(&m_xMutex); }
void Mutex::Unlock() { pthread_mutex_unlock(&m_xMutex); }
bool Mutex::TryLock() { return pthread_mutex_trylock(&m_xMutex) == 0; }

}  // namespace Arvenne::Core
