#include "engine/physics/bullet/bt_task_dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>

using Arvenne::Physics::BtTaskSchedulerDispatcher;

namespace {

void Count(void* counter) { static_cast<std::atomic<int>*>(counter)->fetch_add(1); }

}  // namespace

TEST(BtTaskSchedulerDispatcher, WithoutWorkersTasksRunOnTheCaller) {
  BtTaskSchedulerDispatcher dispatcher;
  ASSERT_EQ(dispatcher.Create(), 0);
  std::atomic<int> runs{0};
  dispatcher.SubmitTask(&Count, &runs);
  EXPECT_EQ(runs.load(), 1);
  EXPECT_EQ(dispatcher.GetPendingEntryCount(), 0u);
  EXPECT_EQ(dispatcher.GetWorkerCount(), 0u);
  EXPECT_EQ(dispatcher.Destroy(), 0);
}

TEST(BtTaskSchedulerDispatcher, EntriesGrowByBlocksAndComeBackTogether) {
  ASSERT_EQ(enki::TaskScheduler::CreateInstance(), 0);
  enki::TaskScheduler* scheduler = enki::TaskScheduler::GetInstance();
  scheduler->Initialize(3, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0);
  {
    BtTaskSchedulerDispatcher dispatcher;
    ASSERT_EQ(dispatcher.Create(), 0);
    EXPECT_EQ(dispatcher.GetWorkerCount(), scheduler->GetNumTaskThreads() - 1);
    if (scheduler->HasWorkerThreadEnabled()) {
      std::atomic<int> runs{0};
      for (int i = 0; i < 40; ++i) dispatcher.SubmitTask(&Count, &runs);
      EXPECT_EQ(dispatcher.GetEntryBlockCount(), 2);
      dispatcher.WaitAndRecycle();
      EXPECT_EQ(runs.load(), 40);
      EXPECT_EQ(dispatcher.GetPendingEntryCount(), 0u);
      for (int i = 0; i < 10; ++i) dispatcher.SubmitTask(&Count, &runs);
      dispatcher.WaitAndRecycle();
      EXPECT_EQ(runs.load(), 50);
      EXPECT_EQ(dispatcher.GetEntryBlockCount(), 2);
    }
  }
  enki::TaskScheduler::DestroyInstance();
}
