// Slow, blocking work (HTTP requests, profile storage, asynchronous mounts)
// run one task at a time on a dedicated worker thread, so that the main thread
// never blocks on it. Tasks are queued by priority, may be cancelled, and the
// main thread deletes cancelled tasks in Update once they no longer run.
//
// Ownership: a task handed to a manager is deleted by it when it was cancelled
// (by Update) or when it deletes itself after running (by the worker);
// otherwise its creator deletes it once it is done. Which of the two happens is
// decided under the manager's lock, so cancelling a running task that deletes
// itself after running hands it to the cleanup list instead.
#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include "engine/core/condition.h"
#include "engine/core/list.h"
#include "engine/core/mutex.h"
#include "engine/core/thread.h"
#include "engine/core/thread_config.h"
#include "engine/memory/memory.h"

namespace Arvenne::Core {

class TaskManager;

class Task {
 public:
  Task() = default;
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  virtual ~Task() = default;

  // The work, on the manager's worker thread.
  virtual void Exec() = 0;
  // Called on the cancelling thread when the task is cancelled, possibly
  // while Exec runs.
  virtual void OnCancel() {}

  void DeleteAfterExec(bool enable) { m_bDeleteAfterExec.store(enable, std::memory_order_relaxed); }
  bool IsDeleteAfterExec() const { return m_bDeleteAfterExec.load(std::memory_order_relaxed); }
  bool IsBlockingNextTasks() const { return m_bBlockingNextTasks; }
  bool IsDone() const { return m_bDone.load(std::memory_order_acquire); }
  bool IsStarted() const { return m_bStarted.load(std::memory_order_acquire); }
  bool IsCanceled() const { return m_bCanceled.load(std::memory_order_acquire); }
  TaskManager* GetTaskManager() const { return m_pTaskManager; }
  int32_t GetId() const { return m_iId; }
  int32_t GetPriority() const { return m_iPriority; }

  // Returns once the task has run, or was cancelled before it started,
  // sleeping the given milliseconds between checks. Not for a task that
  // deletes itself after running.
  void Wait(uint32_t milliseconds) const;

  // Free for the task's own use.
  uint64_t m_uiUserValue = 0;

 protected:
  // When set, the worker runs no further task after this one until the
  // manager is destroyed.
  bool m_bBlockingNextTasks = false;

 private:
  friend class TaskManager;
  std::atomic<bool> m_bDeleteAfterExec{false};
  std::atomic<bool> m_bDone{false};
  std::atomic<bool> m_bStarted{false};
  std::atomic<bool> m_bCanceled{false};
  int32_t m_iId = -1;
  int32_t m_iPriority = 0;
  TaskManager* m_pTaskManager = nullptr;
};

class TaskManager {
 public:
  TaskManager() = default;
  TaskManager(const TaskManager&) = delete;
  TaskManager& operator=(const TaskManager&) = delete;
  virtual ~TaskManager();

  // Starts the worker thread with the configuration's processor, priority and
  // name. Fails when the manager already runs, or passes on the failure of
  // the condition's creation.
  virtual int Create(const CoreThreadConfig& config, int unusedSetting = 0);
  // Stops the worker, deletes or cancels every queued task and deletes every
  // cancelled one.
  virtual int Destroy();
  // Main thread: deletes the cancelled tasks that no longer run.
  virtual void Update();

  // Allocates a task of this manager: ids count 1, 2, 3... from Create,
  // priority 0. The caller fills its own fields, then enqueues it.
  template <class T, class... Args>
  T* CreateTask(Args&&... args) {
    T* task = QV_NEW(Memory::MakeTag(Memory::OT_CoreLib)) T(std::forward<Args>(args)...);
    task->m_iId = m_iIdCounter.fetch_add(1, std::memory_order_relaxed) + 1;
    task->m_iPriority = 0;
    task->m_pTaskManager = this;
    return task;
  }

  // Any thread. Higher priorities run first; equal priorities in the order
  // they were enqueued.
  void EnqueueTask(Task* task);
  // Moves a queued task that has not started to its new place; a task that is
  // not queued only takes the new priority.
  void SetTaskPriority(Task* task, int priority);
  // Main thread. A task cancelled before it starts never runs; one cancelled
  // while running finishes. Either way Update deletes it afterwards.
  void CancelTask(Task* task);
  void DeleteTask(Task* task) { delete task; }

  int GetQueuedTaskCount();
  int GetCleanupTaskCount() const { return m_xCleanup.size(); }
  bool HasWorker() const { return m_pWorker != nullptr; }

 private:
  static void WorkerLoop(void* manager);
  // Queue kept ascending by priority; the worker takes from the back.
  void InsertByPriority(Task* task);

  Mutex m_xMutex;
  Condition m_xCondition;
  list<Task*> m_xQueue;
  bool m_bQuit = false;
  Thread* m_pWorker = nullptr;
  std::atomic<int32_t> m_iIdCounter{0};
  list<Task*> m_xCleanup;  // main thread only
};

}  // namespace Arvenne::Core
