// Job system throughput: empty job sets added and waited for, on one thread
// and on every logical processor, against a plain loop making the same calls
// in the same run.
#include <benchmark/benchmark.h>

#include <memory>
#include <thread>
#include <vector>

#include "engine/core/tasks/task_scheduler.h"

namespace {

using enki::IJobSet;
using enki::JobPriority_High;
using enki::JobSetPartition;
using enki::TaskScheduler;

class EmptySet : public IJobSet {
 public:
  EmptySet() : IJobSet(1) {}
  void ExecuteRange(JobSetPartition range, uint32_t) override {
    for (uint32_t i = range.start; i < range.end; ++i) benchmark::DoNotOptimize(i);
  }
};

constexpr int c_iBatch = 512;  // sets in flight at once, well below one pipe

TaskScheduler& StartScheduler(uint32_t threads) {
  if (TaskScheduler::IsNull()) TaskScheduler::CreateInstance();
  TaskScheduler& s = *TaskScheduler::GetInstance();
  s.Initialize(threads, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0);
  return s;
}

uint32_t AllThreads() {
  const uint32_t n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

// Each task is one job set of one item: add, take, run, complete.
void BM_EmptyTasks(benchmark::State& state) {
  TaskScheduler& s = StartScheduler(state.range(0) == 0 ? 1 : AllThreads());
  std::vector<EmptySet> sets(c_iBatch);
  for (auto _ : state) {
    for (EmptySet& set : sets) s.AddTaskSetToPipe(&set, JobPriority_High);
    for (EmptySet& set : sets) s.WaitforTaskSet(&set);
  }
  state.counters["threads"] = s.GetNumTaskThreads();
  state.SetItemsProcessed(state.iterations() * c_iBatch);
  TaskScheduler::DestroyInstance();
}
BENCHMARK(BM_EmptyTasks)->Arg(0)->Arg(1)->ArgName("all_threads")->UseRealTime();

// The same virtual calls without the job system.
void BM_EmptyTasksPlainLoop(benchmark::State& state) {
  std::vector<EmptySet> sets(c_iBatch);
  std::vector<IJobSet*> calls;
  for (EmptySet& set : sets) calls.push_back(&set);
  for (auto _ : state) {
    for (IJobSet* set : calls) set->ExecuteRange(JobSetPartition{0, 1}, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * c_iBatch);
}
BENCHMARK(BM_EmptyTasksPlainLoop);

// One large set of empty items, cut into partitions.
void BM_EmptyItems(benchmark::State& state) {
  TaskScheduler& s = StartScheduler(state.range(0) == 0 ? 1 : AllThreads());
  EmptySet set;
  set.m_uiSetSize = 1 << 20;
  for (auto _ : state) {
    s.AddTaskSetToPipe(&set, JobPriority_High);
    s.WaitforTaskSet(&set);
  }
  state.counters["threads"] = s.GetNumTaskThreads();
  state.SetItemsProcessed(state.iterations() * set.m_uiSetSize);
  TaskScheduler::DestroyInstance();
}
BENCHMARK(BM_EmptyItems)->Arg(0)->Arg(1)->ArgName("all_threads")->UseRealTime();

void BM_EmptyItemsPlainLoop(benchmark::State& state) {
  EmptySet set;
  IJobSet* call = &set;
  for (auto _ : state) call->ExecuteRange(JobSetPartition{0, 1u << 20}, 0);
  state.SetItemsProcessed(state.iterations() * (1 << 20));
}
BENCHMARK(BM_EmptyItemsPlainLoop);

}  // namespace

BENCHMARK_MAIN();
