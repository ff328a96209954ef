#include "engine/core/tasks/task_manager.h"

#include <pthread.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "engine/core/result.h"

namespace Arvenne::Core {

void Task::Wait(uint32_t milliseconds) const {
  for (;;) {
    const bool started = IsStarted();
    if ((started && IsDone()) || (!started && IsCanceled())) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

TaskManager::~TaskManager() { Destroy(); }

int TaskManager::Create(const CoreThreadConfig& config, int unusedSetting) {
  if (m_pWorker != nullptr) return c_iResultFail;
  m_iIdCounter.store(0, std::memory_order_relaxed);
  m_bQuit = false;
  std::snprintf(m_sThreadName, sizeof m_sThreadName, "%s",
                config.pName != nullptr ? config.pName : "ArvenneThread");
  m_pWorker = QV_NEW(Memory::MakeTag(Memory::OT_CoreLib)) std::thread(&TaskManager::WorkerLoop, this);
  std::this_thread::yield();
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
    std::lock_guard<std::recursive_mutex> lock(m_xMutex);
    InsertByPriority(task);
  }
  m_xCondition.notify_one();
}

void TaskManager::SetTaskPriority(Task* task, int priority) {
  if (task == nullptr || task->m_iPriority == priority) return;
  std::lock_guard<std::recursive_mutex> lock(m_xMutex);
  if (task->IsStarted() || task->IsCanceled() || task->IsDone()) return;
  task->m_iPriority = priority;
  for (auto it = m_xQueue.begin(); it != m_xQueue.end(); ++it) {
    if (*it == task) {
      m_xQueue.erase(it);
      InsertByPriority(task);
      return;
    }
  }
}

void TaskManager::CancelTask(Task* task) {
  if (task == nullptr || task->IsCanceled()) return;
  task->OnCancel();
  {
    std::lock_guard<std::recursive_mutex> lock(m_xMutex);
    task->m_bCanceled.store(true, std::memory_order_release);
    m_xQueue.remove(task);
  }
  m_xCleanup.push_back(task);
}

size_t TaskManager::GetQueuedTaskCount() {
  std::lock_guard<std::recursive_mutex> lock(m_xMutex);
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
    {
      std::lock_guard<std::recursive_mutex> lock(m_xMutex);
      m_bQuit = true;
    }
    m_xCondition.notify_one();
    m_pWorker->join();
    delete m_pWorker;
    m_pWorker = nullptr;
  }
  std::list<Task*> queued;
  {
    std::lock_guard<std::recursive_mutex> lock(m_xMutex);
    queued.swap(m_xQueue);
  }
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

void TaskManager::WorkerLoop() {
  {
    char shortName[16] = {};
    for (size_t i = 0; i + 1 < sizeof shortName && m_sThreadName[i] != 0; ++i) shortName[i] = m_sThreadName[i];
    pthread_setname_np(pthread_self(), shortName);
  }
  std::unique_lock<std::recursive_mutex> lock(m_xMutex);
  bool blocked = false;
  while (!m_bQuit) {
    if (!blocked && !m_xQueue.empty()) {
      Task* task = m_xQueue.back();
      m_xQueue.pop_back();
      const bool run = !task->IsCanceled();
      if (run) task->m_bStarted.store(true, std::memory_order_release);
      lock.unlock();
      if (run) task->Exec();
      blocked = task->m_bBlockingNextTasks;
      lock.lock();
      // Decided under the lock, against CancelTask: once a task is cancelled
      // the cleanup list owns it, and once it is done the worker never
      // touches it again.
      const bool deleteIt = task->IsDeleteAfterExec() && !task->IsCanceled();
      task->m_bDone.store(true, std::memory_order_release);
      if (deleteIt) {
        lock.unlock();
        delete task;
        lock.lock();
      }
    }
    if (!m_bQuit && (m_xQueue.empty() || blocked)) m_xCondition.wait(lock);
  }
}

}  // namespace Arvenne::Core
