// Locks of the engine. Both kinds are recursive: the thread holding one may
// take it again and must release it as many times. Owners set them up in place
// with Create and tear them down with Destroy (the destructor does it too).
//
// The native lock is statically initialised, so one used before Create still
// behaves as a lock instead of touching uninitialised state.
#pragma once

#include <pthread.h>

namespace Arvenne::Core {

class Lockable {
 public:
  virtual ~Lockable() = default;
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

// The recursive native lock under both kinds. It counts its own depth so that
// tearing it down can tell whether anyone, the caller included, still holds it.
class RecursiveLock {
 public:
  void Lock() {
    pthread_mutex_lock(&m_xMutex);
    ++m_iDepth;
  }
  bool TryLock() {
    if (pthread_mutex_trylock(&m_xMutex) != 0) return false;
    ++m_iDepth;
    return true;
  }
  void Unlock() {
    --m_iDepth;
    pthread_mutex_unlock(&m_xMutex);
  }
  // False, leaving the lock intact, while it is held.
  bool Reset();

 private:
  pthread_mutex_t m_xMutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
  int m_iDepth = 0;  // changed only by the holder
};

// A process-local lock for short sections.
class CriticalSection : public Lockable {
 public:
  CriticalSection() = default;
  ~CriticalSection() override;
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void Create() { m_bCreated = true; }
  void Destroy();
  bool IsCreated() const { return m_bCreated; }

  void Lock() override { m_oLock.Lock(); }
  void Unlock() override { m_oLock.Unlock(); }
  bool TryLock() { return m_oLock.TryLock(); }

 private:
  RecursiveLock m_oLock;
  bool m_bCreated = false;
};

// The lock a Condition waits with.
class Mutex : public Lockable {
 public:
  Mutex() = default;
  ~Mutex() override;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Always 0: the native lock cannot fail to exist.
  int Create();
  // 0, or 0x10000 (logged) when the lock is still held; it then stays created.
  int Destroy();
  bool IsCreated() const { return m_bCreated; }

  void Lock() override { m_oLock.Lock(); }
  void Unlock() override { m_oLock.Unlock(); }
  bool TryLock() { return m_oLock.TryLock(); }

 private:
  RecursiveLock m_oLock;
  bool m_bCreated = false;
};

// Holds a lock for the extent of a scope.
class Lock {
 public:
  explicit Lock(Lockable& lockable) : m_pLockable(&lockable) { m_pLockable->Lock(); }
  ~Lock() { m_pLockable->Unlock(); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  Lockable* m_pLockable;
};

}  // namespace Arvenne::Core
