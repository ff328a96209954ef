#include "engine/physics/scene_rw_lock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "tests/support/log_capture.h"

using Arvenne::Physics::SceneReadWriteLock;

namespace {

// Waits (briefly) until the condition holds.
template <class F>
bool Eventually(F condition) {
  for (int i = 0; i < 2000; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return condition();
}

}  // namespace

TEST(SceneReadWriteLock, AWriterLocksAgainAndReadsOnItsThread) {
  SceneReadWriteLock lock;
  lock.LockWrite();
  lock.LockWrite();
  lock.LockRead();
  EXPECT_EQ(lock.GetWriteDepth(), 2);
  EXPECT_EQ(lock.GetReaderCount(), 0);
  lock.UnlockRead();
  lock.UnlockWrite();
  EXPECT_TRUE(lock.IsWriter());
  lock.UnlockWrite();
  EXPECT_FALSE(lock.IsWriter());
}

TEST(SceneReadWriteLock, ReadersShare) {
  SceneReadWriteLock lock;
  lock.LockRead();
  std::atomic<bool> otherReads{false};
  std::thread reader([&] {
    lock.LockRead();
    otherReads = true;
    lock.UnlockRead();
  });
  EXPECT_TRUE(Eventually([&] { return otherReads.load(); }));
  reader.join();
  lock.UnlockRead();
}

TEST(SceneReadWriteLock, WritersWaitForReadersAndWriters) {
  SceneReadWriteLock lock;
  lock.LockRead();
  std::atomic<int> stage{0};
  std::thread writer([&] {
    lock.LockWrite();
    stage = 1;
    lock.UnlockWrite();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(stage.load(), 0);
  // A nested read of a thread already reading does not wait behind the writer.
  lock.LockRead();
  lock.UnlockRead();
  lock.UnlockRead();
  EXPECT_TRUE(Eventually([&] { return stage.load() == 1; }));
  writer.join();

  lock.LockWrite();
  std::atomic<bool> read{false};
  std::thread reader([&] {
    lock.LockRead();
    read = true;
    lock.UnlockRead();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(read.load());
  lock.UnlockWrite();
  EXPECT_TRUE(Eventually([&] { return read.load(); }));
  reader.join();
}

TEST(SceneReadWriteLock, AReadTakenWhileWritingOutlivesTheWrite) {
  SceneReadWriteLock lock;
  lock.LockWrite();
  lock.LockRead();
  lock.UnlockWrite();
  EXPECT_EQ(lock.GetReaderCount(), 1);
  std::atomic<bool> wrote{false};
  std::thread writer([&] {
    lock.LockWrite();
    wrote = true;
    lock.UnlockWrite();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_FALSE(wrote.load());
  lock.UnlockRead();
  EXPECT_TRUE(Eventually([&] { return wrote.load(); }));
  writer.join();
}

TEST(SceneReadWriteLock, ReleasingWhatIsNotHeldIsLoggedAndIgnored) {
  LogCapture log;
  SceneReadWriteLock lock;
  lock.UnlockWrite();
  lock.UnlockRead();
  EXPECT_EQ(log.Errors().size(), 2u);
  lock.LockWrite();
  std::thread other([&] { lock.UnlockWrite(); });
  other.join();
  EXPECT_TRUE(lock.IsWriter());
  lock.UnlockWrite();
}

TEST(SceneReadWriteLock, AStepHoldsTheLockOnItsOwnThread) {
  SceneReadWriteLock lock;
  lock.LockWrite();
  lock.HandOverToStep();
  EXPECT_FALSE(lock.IsWriter());
  std::atomic<bool> read{false};
  std::thread reader([&] {
    lock.LockRead();
    read = true;
    lock.UnlockRead();
  });
  std::thread step([&] {
    lock.AdoptStep();
    EXPECT_TRUE(lock.IsWriter());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(read.load());
    lock.LockRead();  // the step's callbacks may lock again
    lock.UnlockRead();
    lock.UnlockWrite();
  });
  step.join();
  EXPECT_TRUE(Eventually([&] { return read.load(); }));
  reader.join();
}
