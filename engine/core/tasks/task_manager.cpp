#include "engine/core/tasks/task_manager.h"

#include "engine/core/result.h"

namespace Arvenne::Core {

void Task::Wait(uint32_t milliseconds) const {
  for (;;) {
    const bool started = IsStarted();
    if ((started && IsDone()) || (!started && IsCanceled())) return;
    Thread::Sleep(milliseconds);
  }
}

TaskManager::~TaskManager() { Destroy(); }

int TaskManager::Create(const CoreThreadConfig& config, int unusedSetting) {
  if (m_pWorker != nullptr) return c_iResultFail;
  m_iIdCounter.store(0, std::memory_order_relaxed);
  if (m_xMutex.Create() != c_iResultOk) return c_iResultFail;
  const int result = m_xCondition.Create(m_xMutex);
  if (result != c_iResultOk) return result;
  m_bQuit = false;
  m_pWorker = QV_NEW(Memory::MakeTag(Memory::OT_CoreLib))
      Thread(config.m_iProcessor, &TaskManager::WorkerLoop, config.m_sName, this);
  if (config.m_iPriority != 0) m_pWorker->SetPriority(config.m_iPriority);
  Thread::Sleep(0);
  return c_iResultOk;
}

void TaskManager::InsertByPriority(Task* task) {
  auto it = m_xQueue.begin();
  while (it != m_xQueue.end() && (*it)->m_iPriority < task->m_iPriority) ++it;
  m_xQueue.insert(it, task);
}

void TaskManager::EnqueueTask(Task* task) {
  if (task == nullptr) return;
  {
    Lock lock(m_xMutex);
    InsertByPriority(task);
  }
  m_xCondition.NotifyOne();
}

void TaskManager::SetTaskPriority(Task* task, int priority) {
  if (task == nullptr || task->m_iPriority == priority) return;
  Lock lock(m_xMutex);
  if (task->IsStarted() || task->IsCanceled() || task->IsDone()) return;
  task->m_iPriority = priority;
  auto it = m_xQueue.find(task);
  if (it == m_xQueue.end()) return;
  m_xQueue.erase(it);
  InsertByPriority(task);
}

void TaskManager::CancelTask(Task* task) {
  if (task == nullptr || task->IsCanceled()) return;
  task->OnCancel();
  {
    Lock lock(m_xMutex);
    task->m_bCanceled.store(true, std::memory_order_release);
    m_xQueue.remove(task);
  }
  m_xCleanup.push_back(task);
}

int TaskManager::GetQueuedTaskCount() {
  Lock lock(m_xMutex);
  return m_xQueue.size();
}

void TaskManager::Update() {
  for (auto it = m_xCleanup.begin(); it != m_xCleanup.end();) {
    Task* task = *it;
    if (m_pWorker != nullptr && task->IsStarted() && !task->IsDone()) {
      ++it;
      continue;
    }
    delete task;
    it = m_xCleanup.erase(it);
  }
}

int TaskManager::Destroy() {
  if (m_pWorker != nullptr) {
    m_xMutex.Lock();
    m_bQuit = true;
    m_xMutex.Unlock();
    m_xCondition.NotifyOne();
    m_pWorker->Join();
    delete m_pWorker;
    m_pWorker = nullptr;
    int result = m_xCondition.Destroy();
    if (result != c_iResultOk) return result;
    result = m_xMutex.Destroy();
    if (result != c_iResultOk) return result;
  }
  list<Task*> queued;
  queued.swap(m_xQueue);  // no worker is left to race for it
  for (Task* task : queued) {
    if (task->IsDeleteAfterExec()) {
      delete task;
    } else {
      CancelTask(task);
    }
  }
  while (!m_xCleanup.empty()) Update();
  return c_iResultOk;
}

void TaskManager::WorkerLoop(void* userData) {
  TaskManager* const self = static_cast<TaskManager*>(userData);
  self->m_xMutex.Lock();
  bool blocked = false;
  while (!self->m_bQuit) {
    if (!blocked && !self->m_xQueue.empty()) {
      Task* task = self->m_xQueue.back();
      self->m_xQueue.pop_back();
      const bool run = !task->IsCanceled();
      if (run) task->m_bStarted.store(true, std::memory_order_release);
      self->m_xMutex.Unlock();
      if (run) task->Exec();
      blocked = task->m_bBlockingNextTasks;
      self->m_xMutex.Lock();
      // Decided under the lock, against CancelTask: once a task is cancelled
      // the cleanup list owns it, and once it is done the worker never
      // touches it again.
      const bool deleteIt = task->IsDeleteAfterExec() && !task->IsCanceled();
      task->m_bDone.store(true, std::memory_order_release);
      if (deleteIt) {
        self->m_xMutex.Unlock();
        delete task;
        self->m_xMutex.Lock();
      }
    }
    if (!self->m_bQuit && (self->m_xQueue.empty() || blocked)) self->m_xCondition.Wait();
  }
  self->m_xMutex.Unlock();
}

}  // namespace Arvenne::Core
