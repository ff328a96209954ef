// An empty headless frame (a game context on an engine with 100 trivial base
// objects and no level, at the fixed step) beside its reference, a plain loop
// making the same 300 hook calls (manage, post-manage and post-update of each
// object) through the same virtual functions. Goal: ratio <= 2. The frame's
// allocations are counted too (goal: none).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/interleaved_runs.h"
#include "bench/malloc_counter.h"
#include "bench/min_ratio_reporter.h"
#include "engine/core/clock.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"

using namespace Arvenne;
using namespace Arvenne::Game;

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
  const long before = Arvenne::Bench::MallocCount();
  for (auto _ : state) benchmark::DoNotOptimize(headless.context.RenderOneFrame());
  state.counters["allocs/frame"] =
      benchmark::Counter(double(Arvenne::Bench::MallocCount() - before) / double(std::max<int64_t>(state.iterations(), 1)));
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

BENCHMARK(BM_EmptyHeadlessFrame)->Apply(Arvenne::Bench::RepeatedWithLeast);
BENCHMARK(BM_PlainHookLoop)->Apply(Arvenne::Bench::RepeatedWithLeast);

}  // namespace

int main(int argc, char** argv) {
  Arvenne::Bench::InitializeInterleaved(argc, argv);
  Arvenne::Bench::MinRatioReporter reporter(Arvenne::Bench::MinRatioReporter::Time::E_PROCESSOR, "allocs/frame");
  reporter.AddRatio("BM_EmptyHeadlessFrame", "BM_PlainHookLoop", "empty frame / plain 300 hooks (goal <= 2)");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios("allocations per empty frame (goal 0)");
  benchmark::Shutdown();
  return 0;
}
