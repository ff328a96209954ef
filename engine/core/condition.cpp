#include "engine/core/condition.h"

#include "engine/core/log.h"
#include "engine/core/result.h"

namespace Arvenne::Core {

namespace {
// Waiters that woke without a signal to consume are folded back into the
// blocked count once this many have gathered.
constexpr int c_iGoneFoldThreshold = 0x4000;
}  // namespace

Condition::~Condition() {
  Destroy();
  m_oLock.Destroy();
}

int Condition::Create(Mutex& mutex) {
  m_pMutex = &mutex;
  if (!m_oGate.Create(1)) {
    QV_LOG_ERROR(LOG_COMMON, "Condition::Create", "Failed to create Semaphore");
    return c_iResultFail;
  }
  if (!m_oQueue.Create(0)) {
    QV_LOG_ERROR(LOG_COMMON, "Condition::Create", "Failed to create Semaphore");
    m_oGate.Destroy();
    return c_iResultFail;
  }
  m_oLock.Create();
  m_iWaitersBlocked = m_iWaitersGone = m_iWaitersToUnblock = 0;
  return c_iResultOk;
}

int Condition::Destroy() {
  if (!m_oQueue.Destroy()) {
    QV_LOG_ERROR(LOG_COMMON, "Condition::Destroy", "Failed to close handle on semaphore");
    return c_iResultFail;
  }
  if (!m_oGate.Destroy()) {
    QV_LOG_ERROR(LOG_COMMON, "Condition::Destroy", "Failed to close handle on semaphore");
    return c_iResultFail;
  }
  return c_iResultOk;
}

void Condition::Wait() { WaitInternal(nullptr); }

bool Condition::WaitUntil(uint64_t monotonicDeadlineNs) { return WaitInternal(&monotonicDeadlineNs); }

bool Condition::WaitInternal(const uint64_t* deadline) {
  if (!m_oQueue.IsCreated() || m_pMutex == nullptr) {
    QV_LOG_ERROR(LOG_COMMON, "Condition::Wait", "Wait on a condition that was not created");
    return false;
  }
  m_oGate.Wait();
  ++m_iWaitersBlocked;
  m_oGate.Post();

  // The queue keeps its count, so a notification given between these two
  // calls is not lost.
  m_pMutex->Unlock();
  bool timedOut = false;
  if (deadline == nullptr)
    m_oQueue.Wait();
  else
    timedOut = !m_oQueue.WaitUntil(*deadline);

  int signalsWereLeft;
  int waitersWereGone = 0;
  {
    Lock lock(m_oLock);
    signalsWereLeft = m_iWaitersToUnblock;
    if (signalsWereLeft != 0) {
      // A waiter that timed out while a notification was being handed out
      // takes no signal: it leaves the blocked count, or, when the signals
      // already cover every blocked waiter, its unused count is drained below.
      if (timedOut) {
        if (m_iWaitersBlocked != 0)
          --m_iWaitersBlocked;
        else
          ++m_iWaitersGone;
      }
      if (--m_iWaitersToUnblock == 0) {
        if (m_iWaitersBlocked != 0) {
          m_oGate.Post();
          signalsWereLeft = 0;
        } else if (m_iWaitersGone != 0) {
          waitersWereGone = m_iWaitersGone;
          m_iWaitersGone = 0;
        }
      }
    } else if (++m_iWaitersGone == c_iGoneFoldThreshold) {
      m_oGate.Wait();
      m_iWaitersBlocked -= m_iWaitersGone;
      m_oGate.Post();
      m_iWaitersGone = 0;
    }
  }

  // The last waiter of a notification drains the stale counts left by waiters
  // that went away, then reopens the gate for new waiters.
  if (signalsWereLeft == 1) {
    while (waitersWereGone-- > 0) m_oQueue.Wait();
    m_oGate.Post();
  }
  m_pMutex->Lock();
  return !timedOut;
}

void Condition::NotifyOne() { Notify(false); }
void Condition::NotifyAll() { Notify(true); }

void Condition::Notify(bool all) {
  if (!m_oQueue.IsCreated()) return;
  int signals = 0;
  {
    Lock lock(m_oLock);
    if (m_iWaitersToUnblock != 0) {
      // Waiters of an earlier notification are still leaving: the gate is
      // closed, so the blocked count is stable.
      if (m_iWaitersBlocked == 0) return;
      signals = all ? m_iWaitersBlocked : 1;
      m_iWaitersToUnblock += signals;
      m_iWaitersBlocked -= signals;
    } else {
      m_oGate.Wait();
      if (m_iWaitersBlocked > m_iWaitersGone) {
        if (m_iWaitersGone != 0) {
          m_iWaitersBlocked -= m_iWaitersGone;
          m_iWaitersGone = 0;
        }
        signals = all ? m_iWaitersBlocked : 1;
        m_iWaitersToUnblock = signals;
        m_iWaitersBlocked -= signals;
        // The gate stays closed until the last woken waiter reopens it.
      } else {
        m_oGate.Post();
      }
    }
  }
  m_oQueue.Post(signals);
}

}  // namespace Arvenne::Core
