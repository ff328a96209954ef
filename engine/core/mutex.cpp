#include "engine/core/mutex.h"

#include "engine/core/log.h"
#include "engine/core/result.h"

namespace Arvenne::Core {

bool RecursiveLock::Reset() {
  if (pthread_mutex_trylock(&m_xMutex) != 0) return false;
  const bool held = m_iDepth != 0;
  pthread_mutex_unlock(&m_xMutex);
  if (held) return false;
  pthread_mutex_destroy(&m_xMutex);
  m_xMutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
  return true;
}

CriticalSection::~CriticalSection() { Destroy(); }

void CriticalSection::Destroy() {
  if (m_bCreated && m_oLock.Reset()) m_bCreated = false;
}

Mutex::~Mutex() { Destroy(); }

int Mutex::Create() {
  m_bCreated = true;
  return c_iResultOk;
}

int Mutex::Destroy() {
  if (!m_bCreated) return c_iResultOk;
  if (!m_oLock.Reset()) {
    QV_LOG_ERROR(LOG_COMMON, "Mutex::Destroy", "Failed to close the handle to a mutex");
    return c_iResultFail;
  }
  m_bCreated = false;
  return c_iResultOk;
}

}  // namespace Arvenne::Core
