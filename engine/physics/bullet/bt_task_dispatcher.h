// Arvenne::Physics::BtTaskSchedulerDispatcher - runs the simulation's jobs on
// the engine's task scheduler, so physics shares the worker threads with the
// rest of the engine instead of owning a thread pool.
//
// This Bullet build is not thread-safe inside one world, so a world's step is
// never split: each submitted task is a whole step (sequential, hence the same
// result every run), run as one job. Entries come from a block pool and go
// back all at once when the scene waits for them.
#pragma once

#include <cstdint>

#include "engine/core/mutex.h"
#include "engine/core/tasks/task_scheduler.h"
#include "engine/memory/block_pool.h"

namespace Arvenne::Physics {

class BtTaskSchedulerDispatcher {
 public:
  using TaskFunction = void (*)(void* userData);
  static constexpr uint32_t c_uiEntriesPerBlock = 32;

  BtTaskSchedulerDispatcher();
  ~BtTaskSchedulerDispatcher();
  BtTaskSchedulerDispatcher(const BtTaskSchedulerDispatcher&) = delete;
  BtTaskSchedulerDispatcher& operator=(const BtTaskSchedulerDispatcher&) = delete;

  // 0, or 0x10000 when the guard cannot be made.
  int Create();
  // Releases the guard: 0, or its failure.
  int Destroy();

  // Queues the task as a one-element job at priority 0; runs it at once on
  // the caller when no scheduler or no worker thread is there.
  void SubmitTask(TaskFunction task, void* userData);
  // The scheduler's task threads minus the caller's own.
  uint32_t GetWorkerCount() const;
  // Waits until every submitted task has run, then takes all entries back.
  void WaitAndRecycle();

  // Entries handed out since the last recycle.
  uint32_t GetPendingEntryCount() const { return m_xEntryPool.GetElementCount(); }
  int GetEntryBlockCount() const { return m_xEntryPool.GetBlockCount(); }

 private:
  class Entry;

  Memory::BlockPool m_xEntryPool;
  enki::WaitGroup m_xWaitGroup;
  Core::Mutex m_xMutex;
};

}  // namespace Arvenne::Physics
