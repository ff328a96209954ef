// Job system throughput with empty job sets of one item (add, take, run,
// complete), on one and on two threads, against a plain loop making the same
// virtual calls in the same run:
// - add 128 sets, then wait for each: the frame pattern, well within a pipe;
// - add 16,384 sets, then wait for each: the usual throughput pattern of
//   task-scheduler benchmarks, where the adding thread's pipe overflows and
//   the sets that do not fit run at once;
// - one large set of empty items, cut into partitions.
// Run it pinned to as many cores as threads (taskset -c 0,1) for figures that
// do not depend on the rest of the machine.
#include <benchmark/benchmark.h>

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

TaskScheduler& StartScheduler(uint32_t threads) {
  if (TaskScheduler::IsNull()) TaskScheduler::CreateInstance();
  TaskScheduler& s = *TaskScheduler::GetInstance();
  s.Initialize(threads, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0);
  return s;
}

// state.range(0): threads; state.range(1): sets added before waiting.
void BM_EmptySets(benchmark::State& state) {
  TaskScheduler& s = StartScheduler(uint32_t(state.range(0)));
  std::vector<EmptySet> sets(size_t(state.range(1)));
  for (auto _ : state) {
    for (EmptySet& set : sets) s.AddTaskSetToPipe(&set, JobPriority_High);
    for (EmptySet& set : sets) s.WaitforTaskSet(&set);
  }
  state.counters["threads"] = s.GetNumTaskThreads();
  state.SetItemsProcessed(state.iterations() * state.range(1));
  TaskScheduler::DestroyInstance();
}
BENCHMARK(BM_EmptySets)
    ->ArgNames({"threads", "sets"})
    ->Args({1, 128})
    ->Args({2, 128})
    ->Args({1, 16384})
    ->Args({2, 16384})
    ->UseRealTime();

// The same virtual calls without the job system.
void BM_EmptySetsPlainLoop(benchmark::State& state) {
  std::vector<EmptySet> sets(128);
  std::vector<IJobSet*> calls;
  for (EmptySet& set : sets) calls.push_back(&set);
  for (auto _ : state) {
    for (IJobSet* set : calls) set->ExecuteRange(JobSetPartition{0, 1}, 0);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 128);
}
BENCHMARK(BM_EmptySetsPlainLoop);

// One large set of empty items, cut into partitions.
void BM_EmptyItems(benchmark::State& state) {
  TaskScheduler& s = StartScheduler(uint32_t(state.range(0)));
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
BENCHMARK(BM_EmptyItems)->ArgName("threads")->Arg(1)->Arg(2)->UseRealTime();

void BM_EmptyItemsPlainLoop(benchmark::State& state) {
  EmptySet set;
  IJobSet* call = &set;
  for (auto _ : state) call->ExecuteRange(JobSetPartition{0, 1u << 20}, 0);
  state.SetItemsProcessed(state.iterations() * (1 << 20));
}
BENCHMARK(BM_EmptyItemsPlainLoop);

}  // namespace

BENCHMARK_MAIN();
