#include "engine/physics/bullet/bt_task_dispatcher.h"

#include <new>

namespace Arvenne::Physics {

class BtTaskSchedulerDispatcher::Entry final : public enki::IJobSet {
 public:
  Entry(TaskFunction task, void* userData) : enki::IJobSet(1), m_pfnTask(task), m_pUserData(userData) {}

  void ExecuteRange(enki::JobSetPartition, uint32_t) override { m_pfnTask(m_pUserData); }

 private:
  TaskFunction m_pfnTask;
  void* m_pUserData;
};

BtTaskSchedulerDispatcher::BtTaskSchedulerDispatcher()
    : m_xEntryPool(sizeof(Entry), c_uiEntriesPerBlock, static_cast<Memory::ObjectType>(10)),
      m_xWaitGroup("PhysX thread pool") {}

BtTaskSchedulerDispatcher::~BtTaskSchedulerDispatcher() {
  WaitAndRecycle();
  Destroy();
}

int BtTaskSchedulerDispatcher::Create() { return m_xMutex.Create() == 0 ? 0 : 0x10000; }

int BtTaskSchedulerDispatcher::Destroy() { return m_xMutex.IsCreated() ? m_xMutex.Destroy() : 0; }

void BtTaskSchedulerDispatcher::SubmitTask(TaskFunction task, void* userData) {
  enki::TaskScheduler* scheduler = enki::TaskScheduler::GetInstance();
  if (scheduler == nullptr || !scheduler->HasWorkerThreadEnabled()) {
    task(userData);
    return;
  }
  void* slot;
  {
    Core::Lock lock(m_xMutex);
    slot = m_xEntryPool.AllocElement();
  }
  if (slot == nullptr) {
    task(userData);
    return;
  }
  Entry* entry = ::new (slot) Entry(task, userData);
  m_xWaitGroup.Attach(*entry);
  scheduler->AddTaskSetToPipe(entry, enki::JobPriority_Low);
}

uint32_t BtTaskSchedulerDispatcher::GetWorkerCount() const {
  enki::TaskScheduler* scheduler = enki::TaskScheduler::GetInstance();
  if (scheduler == nullptr || scheduler->GetNumTaskThreads() == 0) return 0;
  return scheduler->GetNumTaskThreads() - 1;
}

void BtTaskSchedulerDispatcher::WaitAndRecycle() {
  m_xWaitGroup.Wait();
  Core::Lock lock(m_xMutex);
  // An entry holds nothing to release, so the storage is taken back as it is:
  // walking the pool would allocate its iterators on every step.
  m_xEntryPool.Clear();
}

}  // namespace Arvenne::Physics
