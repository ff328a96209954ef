// An empty headless frame (a game context on an engine with 100 trivial base
// objects and no level, at the fixed step) beside its reference, a plain loop
// making the same 300 hook calls (manage, post-manage and post-update of each
// object) through the same virtual functions. Goal: ratio <= 2. The frame's
// allocations are counted too (goal: none).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/interleaved_runs.h"
#include "engine/core/clock.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"

using namespace Arvenne;
using namespace Arvenne::Game;

// Every malloc of the process is counted: the engine's allocation path and
// the global new both end in it.
extern "C" void* __libc_malloc(size_t size);
namespace {
std::atomic<long> g_iMallocs{0};
}
extern "C" void* malloc(size_t size) {
  g_iMallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}

namespace {

constexpr int c_iObjectCount = 100;

class Trivial : public BaseObject {
 public:
  int OnManage(GameContext*) override { return ++m_iCount & 0; }
  int OnPostManage(GameContext*) override { return ++m_iCount & 0; }
  int OnPostUpdate(GameContext*) override { return ++m_iCount & 0; }
  int m_iCount = 0;
};

struct Headless {
  Headless() {
    clock.Create();
    Core::SetClock(&clock);
    const BaseObject::Desc root(StringId("GameEngine", StringId::ST_Static), E_STACK_LEVEL_CORE);
    engine.BaseObject::Create(nullptr, &root);
    for (int i = 0; i < c_iObjectCount; ++i) {
      auto* object = new Trivial();
      const std::string name = "Object" + std::to_string(i);
      const BaseObject::Desc desc(StringId(name.c_str(), StringId::ST_Copy), E_STACK_LEVEL_GAME);
      object->Create(&engine, &desc);
      objects.push_back(object);
    }
    GameContext::Desc desc;
    desc.pGameEngine = &engine;
    context.Create(&desc);
    context.SetFixedStepMode(GameContext::E_FIXED_STEP_ON);
    context.RenderOneFrame();
  }
  ~Headless() {
    engine.BaseObject::Destroy();
    Core::SetClock(nullptr);
  }
  Core::Clock clock;
  GameEngine engine;
  GameContext context;
  std::vector<BaseObject*> objects;
};

void BM_EmptyHeadlessFrame(benchmark::State& state) {
  Headless headless;
  const long before = g_iMallocs.load();
  for (auto _ : state) benchmark::DoNotOptimize(headless.context.RenderOneFrame());
  state.counters["allocs/frame"] =
      benchmark::Counter(double(g_iMallocs.load() - before) / double(std::max<int64_t>(state.iterations(), 1)));
}

void BM_PlainHookLoop(benchmark::State& state) {
  Headless headless;
  GameContext* context = &headless.context;
  for (auto _ : state) {
    int result = 0;
    for (BaseObject* object : headless.objects) result |= object->OnManage(context);
    for (BaseObject* object : headless.objects) result |= object->OnPostManage(context);
    for (BaseObject* object : headless.objects) result |= object->OnPostUpdate(context);
    benchmark::DoNotOptimize(result);
  }
}

void Repeated(benchmark::internal::Benchmark* b) {
  // The least of several runs is the figure least disturbed by other work on
  // the machine.
  b->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

BENCHMARK(BM_EmptyHeadlessFrame)->Apply(Repeated);
BENCHMARK(BM_PlainHookLoop)->Apply(Repeated);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name != "min") continue;
      m_aBest[run.run_name.function_name] = run.GetAdjustedRealTime();
      const auto allocs = run.counters.find("allocs/frame");
      if (allocs != run.counters.end()) m_fAllocsPerFrame = allocs->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::printf("\nratios (least of 5 runs)\n");
    const auto a = m_aBest.find("BM_EmptyHeadlessFrame");
    const auto b = m_aBest.find("BM_PlainHookLoop");
    if (a != m_aBest.end() && b != m_aBest.end() && b->second > 0)
      std::printf("  %-42s %7.3f\n", "empty frame / plain 300 hooks (goal <= 2)", a->second / b->second);
    std::printf("  %-42s %7.3f\n", "allocations per empty frame (goal 0)", m_fAllocsPerFrame);
  }

 private:
  std::map<std::string, double> m_aBest;
  double m_fAllocsPerFrame = 0.0;
};

}  // namespace

int main(int argc, char** argv) {
  Arvenne::Bench::InitializeInterleaved(argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
