#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/result.h"
#include "engine/core/tasks/task_manager.h"

using namespace Arvenne;
using namespace Arvenne::Core;

namespace {

struct Journal {
  std::mutex xLock;
  std::vector<std::string> aRan;  // names, in the order Exec ran
  std::atomic<int> iAlive{0}, iDestroyed{0}, iCancelled{0};
  std::atomic<bool> bGateOpen{true};
  std::atomic<int> iInsideExec{0};

  std::vector<std::string> Ran() {
    std::lock_guard<std::mutex> lock(xLock);
    return aRan;
  }
};

// Counts its life and calls; optionally holds the worker until the gate opens.
class ProbeTask : public Task {
 public:
  ProbeTask(Journal& journal, std::string name, bool hold = false, bool blocking = false)
      : m_rJournal(journal), m_sName(std::move(name)), m_bHold(hold) {
    m_bBlockingNextTasks = blocking;
    m_rJournal.iAlive.fetch_add(1);
  }
  ~ProbeTask() override {
    EXPECT_EQ(m_iExecuting.load(), 0) << m_sName << " deleted while running";
    m_rJournal.iAlive.fetch_sub(1);
    m_rJournal.iDestroyed.fetch_add(1);
  }
  void Exec() override {
    m_iExecuting.store(1);
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    m_sThreadName = name;
    {
      std::lock_guard<std::mutex> lock(m_rJournal.xLock);
      m_rJournal.aRan.push_back(m_sName);
    }
    m_rJournal.iInsideExec.fetch_add(1);
    while (m_bHold && !m_rJournal.bGateOpen.load()) std::this_thread::yield();
    m_iExecuting.store(0);
  }
  void OnCancel() override { m_rJournal.iCancelled.fetch_add(1); }

  Journal& m_rJournal;
  std::string m_sName;
  std::string m_sThreadName;
  bool m_bHold;
  std::atomic<int> m_iExecuting{0};
};

void WaitUntilInside(Journal& journal, int count) {
  while (journal.iInsideExec.load() < count) std::this_thread::yield();
}

TEST(TaskManager, HigherPriorityFirstThenOrderOfEnqueueing) {
  struct Case {
    std::vector<int> priorities;  // tasks "0", "1", ... enqueued in this order
    int moved, movedTo;           // SetTaskPriority on one task while queued (-1: none)
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {{0, 0, 5}, -1, 0, {"2", "0", "1"}},
      {{0, 0, 5}, 1, 10, {"1", "2", "0"}},
      {{3, 1, 3, 2}, 0, 3, {"0", "2", "3", "1"}},  // unchanged priority keeps its place
      {{1, 1, 1}, 2, -1, {"0", "1", "2"}},
  };
  for (const Case& c : cases) {
    Journal journal;
    journal.bGateOpen = false;
    TaskManager manager;
    ASSERT_EQ(manager.Create(GetArvenneThreadConfig()->m_oTaskManager), c_iResultOk);
    ProbeTask* busy = manager.CreateTask<ProbeTask>(journal, "busy", true);
    manager.EnqueueTask(busy);
    WaitUntilInside(journal, 1);
    std::vector<ProbeTask*> tasks;
    for (size_t i = 0; i < c.priorities.size(); ++i) {
      ProbeTask* t = manager.CreateTask<ProbeTask>(journal, std::to_string(i));
      manager.SetTaskPriority(t, c.priorities[i]);  // not queued yet: only takes the value
      manager.EnqueueTask(t);
      tasks.push_back(t);
    }
    if (c.moved >= 0) manager.SetTaskPriority(tasks[c.moved], c.movedTo);
    EXPECT_EQ(manager.GetQueuedTaskCount(), int(c.priorities.size()));
    journal.bGateOpen = true;
    for (ProbeTask* t : tasks) t->Wait(1);
    std::vector<std::string> expected{"busy"};
    expected.insert(expected.end(), c.order.begin(), c.order.end());
    EXPECT_EQ(journal.Ran(), expected);
    busy->Wait(1);
    manager.DeleteTask(busy);
    for (ProbeTask* t : tasks) manager.DeleteTask(t);
    EXPECT_EQ(manager.Destroy(), c_iResultOk);
    EXPECT_EQ(journal.iAlive.load(), 0);
  }
}

TEST(TaskManager, WorkerThreadIsNamedFromTheThreadTable) {
  const ArvenneThreadConfig& table = *GetArvenneThreadConfig();
  // The HTTP client runs on the general entry under a name of its own.
  CoreThreadConfig http = table.m_oTaskManager;
  http.m_sName = "HttpClient";
  const struct {
    const CoreThreadConfig& config;
    const char* name;
  } cases[] = {{table.m_oTaskManager, "ArvenneThread"}, {http, "HttpClient"},
               {table.m_oProfile, "Profile"}};
  for (const auto& c : cases) {
    Journal journal;
    TaskManager manager;
    ASSERT_EQ(manager.Create(c.config), c_iResultOk);
    EXPECT_EQ(manager.Create(c.config), c_iResultFail);  // already running
    ProbeTask* first = manager.CreateTask<ProbeTask>(journal, "a");
    ProbeTask* second = manager.CreateTask<ProbeTask>(journal, "b");
    EXPECT_EQ(first->GetId(), 1);
    EXPECT_EQ(second->GetId(), 2);
    EXPECT_EQ(first->GetTaskManager(), &manager);
    manager.EnqueueTask(first);
    first->Wait(1);
    EXPECT_EQ(first->m_sThreadName, c.name);
    manager.DeleteTask(first);
    manager.DeleteTask(second);
  }
}

TEST(TaskManager, CancelledBeforeStartNeverRunsAndIsDeletedByUpdate) {
  Journal journal;
  journal.bGateOpen = false;
  TaskManager manager;
  manager.Create(GetArvenneThreadConfig()->m_oTaskManager);
  ProbeTask* busy = manager.CreateTask<ProbeTask>(journal, "busy", true);
  manager.EnqueueTask(busy);
  WaitUntilInside(journal, 1);
  ProbeTask* victim = manager.CreateTask<ProbeTask>(journal, "victim");
  victim->DeleteAfterExec(true);
  manager.EnqueueTask(victim);
  manager.CancelTask(victim);
  manager.CancelTask(victim);  // a second cancel does nothing
  EXPECT_EQ(journal.iCancelled.load(), 1);
  EXPECT_EQ(manager.GetQueuedTaskCount(), 0);
  victim->Wait(1);  // cancelled before it started: returns
  journal.bGateOpen = true;
  busy->Wait(1);
  manager.Update();
  EXPECT_EQ(manager.GetCleanupTaskCount(), 0);
  EXPECT_EQ(journal.Ran(), std::vector<std::string>{"busy"});
  EXPECT_EQ(journal.iDestroyed.load(), 1);
  manager.DeleteTask(busy);
}

TEST(TaskManager, CancelledWhileRunningFinishesAndIsDeletedOnceAfterwards) {
  // Whether or not the task deletes itself after running, cancelling it while
  // it runs hands it to Update, which deletes it exactly once, after it ran.
  for (bool deleteAfterExec : {false, true}) {
    SCOPED_TRACE(deleteAfterExec);
    Journal journal;
    journal.bGateOpen = false;
    TaskManager manager;
    manager.Create(GetArvenneThreadConfig()->m_oTaskManager);
    ProbeTask* task = manager.CreateTask<ProbeTask>(journal, "running", true);
    task->DeleteAfterExec(deleteAfterExec);
    manager.EnqueueTask(task);
    WaitUntilInside(journal, 1);
    manager.CancelTask(task);
    EXPECT_TRUE(task->IsStarted() && task->IsCanceled());
    manager.Update();
    EXPECT_EQ(journal.iDestroyed.load(), 0);
    EXPECT_EQ(manager.GetCleanupTaskCount(), 1);
    // Started tasks are not repositioned.
    manager.SetTaskPriority(task, 7);
    EXPECT_EQ(task->GetPriority(), 0);
    journal.bGateOpen = true;
    while (!task->IsDone()) std::this_thread::yield();
    manager.Update();
    EXPECT_EQ(manager.GetCleanupTaskCount(), 0);
    EXPECT_EQ(manager.Destroy(), c_iResultOk);
    EXPECT_EQ(journal.iDestroyed.load(), 1);
    EXPECT_EQ(journal.Ran(), std::vector<std::string>{"running"});
  }
}

TEST(TaskManager, DestroyDeletesOrCancelsEveryQueuedTask) {
  Journal journal;
  TaskManager manager;
  manager.Create(GetArvenneThreadConfig()->m_oTaskManager);
  // After a blocking task the worker takes nothing more: the rest stays queued.
  ProbeTask* blocker = manager.CreateTask<ProbeTask>(journal, "blocker", false, true);
  blocker->DeleteAfterExec(true);
  manager.EnqueueTask(blocker);
  WaitUntilInside(journal, 1);
  const bool selfDeleting[] = {true, false, false, true, false};
  for (bool d : selfDeleting) {
    ProbeTask* t = manager.CreateTask<ProbeTask>(journal, "queued");
    t->DeleteAfterExec(d);
    manager.EnqueueTask(t);
  }
  EXPECT_EQ(manager.GetQueuedTaskCount(), 5);
  EXPECT_EQ(manager.Destroy(), c_iResultOk);
  EXPECT_FALSE(manager.HasWorker());
  EXPECT_EQ(manager.GetQueuedTaskCount(), 0);
  EXPECT_EQ(manager.GetCleanupTaskCount(), 0);
  EXPECT_EQ(journal.iCancelled.load(), 3);
  EXPECT_EQ(journal.iAlive.load(), 0);
  EXPECT_EQ(journal.Ran(), std::vector<std::string>{"blocker"});
}

}  // namespace
