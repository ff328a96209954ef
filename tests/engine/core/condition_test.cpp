#include "engine/core/condition.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/mutex.h"
#include "engine/core/result.h"
#include "engine/core/thread.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Core;

namespace {

struct Shared {
  Mutex mutex;
  Condition condition;
  int waiting = 0;
  int woken = 0;
  int inside = 0;
  bool overlap = false;
  bool go = false;

  Shared() {
    mutex.Create();
    EXPECT_EQ(condition.Create(mutex), c_iResultOk);
  }
  // Returns once `count` threads are blocked in Wait: each counts itself under
  // the mutex and only lets go of it inside Wait.
  void AwaitWaiters(int count) {
    for (;;) {
      Lock lock(mutex);
      if (waiting >= count) return;
      Thread::Sleep(0);
    }
  }
};

void WaitOnce(void* data) {
  auto* shared = static_cast<Shared*>(data);
  Lock lock(shared->mutex);
  ++shared->waiting;
  shared->condition.Wait();
  if (++shared->inside != 1) shared->overlap = true;
  Thread::Sleep(1);
  --shared->inside;
  ++shared->woken;
}

}  // namespace

TEST(Mutex, IsRecursiveAndRefusesDestructionWhileHeld) {
  Mutex mutex;
  ASSERT_EQ(mutex.Create(), c_iResultOk);
  mutex.Lock();
  mutex.Lock();
  mutex.Unlock();
  {
    LogCapture capture;
    EXPECT_EQ(mutex.Destroy(), c_iResultFail);
    EXPECT_NE(capture.Take().find("Failed to close the handle to a mutex"), std::string::npos);
  }
  EXPECT_TRUE(mutex.IsCreated());
  mutex.Unlock();
  EXPECT_EQ(mutex.Destroy(), c_iResultOk);
  EXPECT_FALSE(mutex.IsCreated());
}

TEST(Lock, HoldsForItsScopeOnly) {
  struct Probe {
    CriticalSection section;
    bool acquired = false;
  } probe;
  probe.section.Create();
  auto tryFromAnotherThread = [](void* data) {
    auto* p = static_cast<Probe*>(data);
    p->acquired = p->section.TryLock();
    if (p->acquired) p->section.Unlock();
  };
  {
    Lock lock(probe.section);
    Thread other(0, tryFromAnotherThread, &probe);
    other.Join();
    EXPECT_FALSE(probe.acquired);
  }
  Thread other(0, tryFromAnotherThread, &probe);
  other.Join();
  EXPECT_TRUE(probe.acquired);
}

TEST(Condition, NotifyWithoutWaiterIsNotRemembered) {
  Shared shared;
  shared.condition.NotifyOne();
  shared.condition.NotifyAll();
  Thread waiter(0, WaitOnce, &shared);
  shared.AwaitWaiters(1);
  Thread::Sleep(50);
  {
    Lock lock(shared.mutex);
    EXPECT_EQ(shared.woken, 0);
  }
  shared.condition.NotifyOne();
  waiter.Join();
  EXPECT_EQ(shared.woken, 1);
}

TEST(Condition, NotifyAllWakesEveryWaiterEachHoldingTheMutexInTurn) {
  Shared shared;
  std::vector<Thread*> waiters;
  for (int i = 0; i < 3; ++i) waiters.push_back(new Thread(0, WaitOnce, &shared));
  shared.AwaitWaiters(3);
  shared.condition.NotifyAll();
  for (Thread* waiter : waiters) {
    waiter->Join();
    delete waiter;
  }
  EXPECT_EQ(shared.woken, 3);
  EXPECT_FALSE(shared.overlap);

  // The gate is open again: a new waiter can enter and be woken.
  Thread late(0, WaitOnce, &shared);
  shared.AwaitWaiters(4);
  shared.condition.NotifyOne();
  late.Join();
  EXPECT_EQ(shared.woken, 4);
}

TEST(Condition, NotifyOneWakesOneWaiterAtATime) {
  Shared shared;
  Thread first(0, WaitOnce, &shared);
  Thread second(0, WaitOnce, &shared);
  shared.AwaitWaiters(2);
  shared.condition.NotifyOne();
  for (;;) {
    Lock lock(shared.mutex);
    if (shared.woken == 1) break;
    Thread::Sleep(0);
  }
  Thread::Sleep(20);
  {
    Lock lock(shared.mutex);
    EXPECT_EQ(shared.woken, 1);
  }
  shared.condition.NotifyOne();
  first.Join();
  second.Join();
  EXPECT_EQ(shared.woken, 2);
}

// Producers and consumers over a small bounded queue, notified with a mix of
// NotifyOne and NotifyAll, with and without the mutex held. A lost wake-up
// hangs the test; a gate left closed after folded notifications does too.
TEST(Condition, BoundedQueueUnderContentionDeliversEveryItem) {
  struct Queue {
    Mutex mutex;
    Condition notEmpty;
    Condition notFull;
    int items[4] = {};
    int count = 0;
    int head = 0;
    long long consumedSum = 0;
    int consumedCount = 0;
  } queue;
  queue.mutex.Create();
  ASSERT_EQ(queue.notEmpty.Create(queue.mutex), c_iResultOk);
  ASSERT_EQ(queue.notFull.Create(queue.mutex), c_iResultOk);

  constexpr int c_iProducers = 3;
  constexpr int c_iConsumers = 3;
  constexpr int c_iPerProducer = 2000;

  struct ProducerArgs {
    Queue* queue;
    int base;
  } producerArgs[c_iProducers];

  auto produce = [](void* data) {
    auto* args = static_cast<ProducerArgs*>(data);
    Queue& q = *args->queue;
    for (int i = 1; i <= c_iPerProducer; ++i) {
      q.mutex.Lock();
      while (q.count == 4) q.notFull.Wait();
      q.items[(q.head + q.count) % 4] = args->base + i;
      ++q.count;
      const bool holdWhileNotifying = (i & 1) != 0;
      if (!holdWhileNotifying) q.mutex.Unlock();
      if (i % 3 == 0)
        q.notEmpty.NotifyAll();
      else
        q.notEmpty.NotifyOne();
      if (holdWhileNotifying) q.mutex.Unlock();
    }
  };
  auto consume = [](void* data) {
    Queue& q = *static_cast<Queue*>(data);
    for (;;) {
      Lock lock(q.mutex);
      while (q.count == 0 && q.consumedCount < c_iProducers * c_iPerProducer) q.notEmpty.Wait();
      if (q.count == 0) return;
      q.consumedSum += q.items[q.head];
      q.head = (q.head + 1) % 4;
      --q.count;
      ++q.consumedCount;
      if (q.consumedCount == c_iProducers * c_iPerProducer) q.notEmpty.NotifyAll();
      q.notFull.NotifyOne();
    }
  };

  std::vector<Thread*> threads;
  for (int c = 0; c < c_iConsumers; ++c) threads.push_back(new Thread(0, consume, &queue));
  for (int p = 0; p < c_iProducers; ++p) {
    producerArgs[p] = {&queue, p * 1000000};
    threads.push_back(new Thread(0, produce, &producerArgs[p]));
  }
  for (Thread* thread : threads) {
    thread->Join();
    delete thread;
  }

  long long expected = 0;
  for (int p = 0; p < c_iProducers; ++p)
    for (int i = 1; i <= c_iPerProducer; ++i) expected += p * 1000000LL + i;
  EXPECT_EQ(queue.consumedCount, c_iProducers * c_iPerProducer);
  EXPECT_EQ(queue.consumedSum, expected);
}

TEST(Condition, WaitBeforeCreateLogsAndReturns) {
  Condition condition;
  LogCapture capture;
  condition.Wait();
  condition.NotifyAll();
  EXPECT_NE(capture.Take().find("not created"), std::string::npos);
  EXPECT_EQ(condition.Destroy(), c_iResultOk);
}

TEST(Condition, WaitUntilReturnsFalseAtTheDeadlineWithTheMutexHeld) {
  Shared shared;
  Lock lock(shared.mutex);
  const uint64_t start = GetMonotonicNanoseconds();
  EXPECT_FALSE(shared.condition.WaitUntil(start + 20'000'000u));
  const uint64_t waited = GetMonotonicNanoseconds() - start;
  EXPECT_GE(waited, 20'000'000u);
  EXPECT_TRUE(shared.mutex.TryLock());  // recursive: held by this thread
  shared.mutex.Unlock();
  // A deadline already past returns at once.
  EXPECT_FALSE(shared.condition.WaitUntil(start));
}

namespace {

struct TimedWaiter {
  Shared* shared;
  uint64_t deadline;
  std::atomic<int> result{-1};
};

void WaitWithDeadline(void* data) {
  auto* waiter = static_cast<TimedWaiter*>(data);
  Lock lock(waiter->shared->mutex);
  ++waiter->shared->waiting;
  waiter->result = waiter->shared->condition.WaitUntil(waiter->deadline) ? 1 : 0;
}

}  // namespace

TEST(Condition, WaitUntilWakesOnNotificationBeforeTheDeadline) {
  Shared shared;
  TimedWaiter waiter{&shared, GetMonotonicNanoseconds() + 60'000'000'000u};
  Thread thread(0, WaitWithDeadline, &waiter);
  shared.AwaitWaiters(1);
  shared.condition.NotifyOne();
  thread.Join();
  EXPECT_EQ(waiter.result, 1);
}

// Waiters that timed out leave no stale count: a later notification still
// wakes exactly the thread waiting then, and a second one finds nobody.
TEST(Condition, TimedOutWaitersDoNotStealLaterNotifications) {
  Shared shared;
  for (int round = 0; round < 3; ++round) {
    TimedWaiter expired{&shared, GetMonotonicNanoseconds() + 1'000'000u};
    Thread thread(0, WaitWithDeadline, &expired);
    thread.Join();
    EXPECT_EQ(expired.result, 0);
  }
  shared.waiting = 0;
  Thread waiter(0, WaitOnce, &shared);
  shared.AwaitWaiters(1);
  Thread::Sleep(20);
  {
    Lock lock(shared.mutex);
    EXPECT_EQ(shared.woken, 0);
  }
  shared.condition.NotifyOne();
  waiter.Join();
  EXPECT_EQ(shared.woken, 1);
}
