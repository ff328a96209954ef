// The reader/writer lock of a physics scene.
//
// Readers share the scene; a writer has it alone and waits for the readers to
// leave; waiting writers keep new readers out, except threads already reading
// (their nested reads must not wait on a writer that waits on them). The
// writer's thread may lock again, for writing or reading, as deeply as it
// likes. A started simulation step holds the write lock on behalf of the job
// that steps: StartStep hands the caller's write hold over, the job adopts it
// on its own thread and releases it when the step's results are in.
//
// Releasing a lock the thread does not hold is logged and ignored.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace Arvenne::Physics {

class SceneReadWriteLock {
 public:
  SceneReadWriteLock() = default;
  SceneReadWriteLock(const SceneReadWriteLock&) = delete;
  SceneReadWriteLock& operator=(const SceneReadWriteLock&) = delete;

  void LockWrite();
  void UnlockWrite();
  void LockRead();
  void UnlockRead();

  // How deeply the calling thread holds the write lock (0: not the writer).
  int GetWriteDepth() const;
  bool IsWriter() const;
  // Readers other than the writer's own nested reads.
  int GetReaderCount() const;

  // The calling thread holds the write lock once: the hold passes to the step
  // (the thread no longer holds it).
  void HandOverToStep();
  // The stepping job takes the handed-over hold on its own thread.
  void AdoptStep();

  // What one thread holds of one lock.
  struct ThreadState;

 private:
  ThreadState& Local() const;

  mutable std::mutex m_xMutex;
  std::condition_variable m_xChanged;
  std::thread::id m_xWriter;
  int m_iWriteDepth = 0;
  int m_iReaders = 0;
  int m_iWritersWaiting = 0;
  bool m_bHeldByStep = false;
};

}  // namespace Arvenne::Physics
