// Job system throughput with empty job sets of one item (add, take, run,
// complete), on one and on two threads, against a plain loop making the same
// virtual calls in the same run:
// - add 128 sets, then wait for each: the frame pattern, well within a pipe;
// - add 16,384 sets, then wait for each: the usual throughput pattern of
//   task-scheduler benchmarks, where the adding thread's pipe overflows and
//   the sets that do not fit run at once;
// - the overflow pattern as frames: after each batch the frame's one line
//   of overflows is logged, with and without a log file taking errors (as
//   the game's log does); goal with the file: >= 25 M/s on one thread and at
//   least 0.9x the rate without it;
// - one large set of empty items, cut into partitions.
// Run it pinned to as many cores as threads (taskset -c 0,1) for figures that
// do not depend on the rest of the machine. Each benchmark runs five times,
// interleaved with the others; the summary gives the rates of the least
// disturbed runs, the plain loop's beside them.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "bench/interleaved_runs.h"
#include "bench/min_ratio_reporter.h"
#include "engine/core/logger.h"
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
    ->UseRealTime()
    ->Apply(Arvenne::Bench::RepeatedWithLeast);

// state.range(0): threads; state.range(1): 1 with a log file taking every
// level of every category. Each iteration is a frame: 16,384 sets added,
// waited for, then the frame's line of overflows.
void BM_OverflowFrames(benchmark::State& state) {
  const std::string path = "/tmp/arvenne_tasks_bench_" + std::to_string(getpid()) + ".log";
  Arvenne::Core::FileOutput file(Arvenne::Core::LOG_INFO, Arvenne::Core::LOG_COMMON, path.c_str());
  Arvenne::Core::SimpleFormater formater(file);
  {
    Arvenne::Core::LogInitializer* initializer =
        state.range(1) != 0 ? new Arvenne::Core::LogInitializer(formater) : nullptr;
    TaskScheduler& s = StartScheduler(uint32_t(state.range(0)));
    std::vector<EmptySet> sets(16384);
    for (auto _ : state) {
      for (EmptySet& set : sets) s.AddTaskSetToPipe(&set, JobPriority_High);
      for (EmptySet& set : sets) s.WaitforTaskSet(&set);
      s.LogOverflows();
    }
    state.SetItemsProcessed(state.iterations() * 16384);
    TaskScheduler::DestroyInstance();
    delete initializer;
  }
  unlink(path.c_str());
}
BENCHMARK(BM_OverflowFrames)
    ->ArgNames({"threads", "logfile"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({2, 0})
    ->Args({2, 1})
    ->UseRealTime()
    ->Apply(Arvenne::Bench::RepeatedWithLeast);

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
BENCHMARK(BM_EmptySetsPlainLoop)->Apply(Arvenne::Bench::RepeatedWithLeast);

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
BENCHMARK(BM_EmptyItems)->ArgName("threads")->Arg(1)->Arg(2)->UseRealTime()->Apply(Arvenne::Bench::RepeatedWithLeast);

void BM_EmptyItemsPlainLoop(benchmark::State& state) {
  EmptySet set;
  IJobSet* call = &set;
  for (auto _ : state) call->ExecuteRange(JobSetPartition{0, 1u << 20}, 0);
  state.SetItemsProcessed(state.iterations() * (1 << 20));
}
BENCHMARK(BM_EmptyItemsPlainLoop)->Apply(Arvenne::Bench::RepeatedWithLeast);

}  // namespace

int main(int argc, char** argv) {
  Arvenne::Bench::InitializeInterleaved(argc, argv);
  Arvenne::Bench::MinRatioReporter reporter(Arvenne::Bench::MinRatioReporter::Time::E_REAL, nullptr);
  reporter.AddRate("BM_EmptySets/threads:1/sets:128", 128, "sets, 1 thread, add 128 then wait (goal >= 40)");
  reporter.AddRate("BM_EmptySets/threads:2/sets:128", 128, "sets, 2 threads, add 128 then wait");
  reporter.AddRate("BM_EmptySets/threads:1/sets:16384", 16384, "sets, 1 thread, add until overflow (goal >= 25)");
  reporter.AddRate("BM_EmptySets/threads:2/sets:16384", 16384, "sets, 2 threads, add until overflow (goal >= 35)");
  reporter.AddRate("BM_OverflowFrames/threads:1/logfile:0", 16384, "sets, 1 thread, overflow frames, no log file");
  reporter.AddRate("BM_OverflowFrames/threads:1/logfile:1", 16384,
                   "sets, 1 thread, overflow frames, log file (goal >= 25)");
  reporter.AddRate("BM_OverflowFrames/threads:2/logfile:0", 16384, "sets, 2 threads, overflow frames, no log file");
  reporter.AddRate("BM_OverflowFrames/threads:2/logfile:1", 16384, "sets, 2 threads, overflow frames, log file");
  reporter.AddRatio("BM_OverflowFrames/threads:1/logfile:1", "BM_OverflowFrames/threads:1/logfile:0",
                    "overflow frames, 1 thread: log file / none (goal <= 1.11)");
  reporter.AddRatio("BM_OverflowFrames/threads:2/logfile:1", "BM_OverflowFrames/threads:2/logfile:0",
                    "overflow frames, 2 threads: log file / none");
  reporter.AddRate("BM_EmptySetsPlainLoop", 128, "the same virtual calls in a plain loop");
  reporter.AddRate("BM_EmptyItems/threads:1", 1 << 20, "items of one large set, 1 thread");
  reporter.AddRate("BM_EmptyItems/threads:2", 1 << 20, "items of one large set, 2 threads");
  reporter.AddRate("BM_EmptyItemsPlainLoop", 1 << 20, "the same items in a plain loop");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios(nullptr);
  benchmark::Shutdown();
  return 0;
}
