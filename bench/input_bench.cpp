// One input update of a frame (the null driver's sample, then 171 actions
// evaluated for 4 players with 2 layers each: 1368 binds) beside its
// reference, a flat loop making as many evaluations of the same arithmetic
// over plain arrays. Goals: ratio <= 2, the update within 50 us, no
// allocation; an action state read by name within 100 ns.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/interleaved_runs.h"
#include "bench/malloc_counter.h"
#include "bench/min_ratio_reporter.h"
#include "drivers/input/input_driver_null.h"
#include "engine/core/clock.h"
#include "engine/input/input_manager.h"

using namespace Arvenne;
using namespace Arvenne::Input;

namespace {

constexpr int c_iActionCount = 171;
constexpr int c_iLayers = 2;

bool IsRefusedKey(uint32_t id) {
  for (uint32_t refused : {69u, 70u, 149u, 174u, 176u, 183u, 219u, 220u, 222u, 223u})
    if (id == refused) return true;
  return false;
}

uint32_t InputOf(int action, int layer) {
  uint32_t id = static_cast<uint32_t>(action * 7 + layer * 3) % 144u;
  while (IsRefusedKey(id)) ++id;
  return id;
}

// Four players, each with a pad (slots 0 to 3, layer 0) and a wheel (slots
// 4 to 7, layer 1); every control of them holds a value.
struct Session {
  Session() : clock(source) {
    clock.Create();
    clock.SetFixedFrameTime(16);
    clock.FrameTick(0.0f, 0.0f);
    clock.FrameTick(0.0f, 0.0f);
    Core::SetClock(&clock);
    driver.Create(InputDriverDesc());
    std::string script;
    char line[128];
    for (int slot = 0; slot < 8; ++slot) {
      std::snprintf(line, sizeof(line), "0 plug %d %d %d %d -1 Device %d\n", slot, slot < 4 ? 4 : 32, 0x1000 + slot,
                    slot, slot);
      script += line;
      for (int input = 0; input < 144; ++input) {
        std::snprintf(line, sizeof(line), "0 set %d %d %.3f\n", slot, input, ((input * 37 + slot * 11) % 200) / 100.0 - 1.0);
        script += line;
      }
    }
    driver.SetScript(script.c_str(), script.size(), "bench");
    manager.Create(&driver, false, -1.0f);
    for (int a = 0; a < c_iActionCount; ++a) {
      Action action;
      names.push_back(StringId(("ACTION_BENCH_" + std::to_string(a)).c_str()));
      action.Name = names.back();
      action.Type = a % 7;
      manager.AddAction(action);
    }
    for (uint8_t player = 0; player < 4; ++player) {
      for (int layer = 0; layer < c_iLayers; ++layer) manager.AddNewLayer(player);
      manager.BindDevice(player, player);
      manager.BindDevice(player, 4u + player);
      for (int a = 0; a < c_iActionCount; ++a)
        for (int layer = 0; layer < c_iLayers; ++layer) {
          ActionBind bind;
          bind.Controller = layer == 0 ? player : 4u + player;
          bind.ControllerInputId = InputOf(a, layer);
          manager.BindActionTo(a, bind, static_cast<PlayerIndex>(player), layer);
        }
    }
    manager.UpdateDriver();
  }
  ~Session() { Core::SetClock(nullptr); }

  Core::ClockSource source{nullptr, [](void*) { return 0u; }, [](void*, uint64_t* v) { *v = 0; return true; },
                           [](void*, uint64_t* v) { *v = 1000; return true; }, [](void*, uint32_t) {}};
  Core::Clock clock;
  InputDriverNull driver;
  InputManager manager;
  std::vector<StringId> names;
};

void BM_InputUpdateDriver(benchmark::State& state) {
  Session session;
  const long before = Arvenne::Bench::MallocCount();
  for (auto _ : state) benchmark::DoNotOptimize(session.manager.UpdateDriver());
  state.counters["allocs/frame"] =
      benchmark::Counter(double(Arvenne::Bench::MallocCount() - before) / double(std::max<int64_t>(state.iterations(), 1)));
}

// The same evaluations over plain arrays: the whole arithmetic of one bind
// (inversion, rescale, dead zone, response curve, the type's state), with
// none of the manager's bookkeeping around it.
struct FlatBind {
  const float* raw;
  ActionFiltering filtering;
  int type;
  ActionResult result;
};

float Shape(float r, const ActionFiltering& f) {
  const float width = f.DeadzoneMax - f.DeadzoneMin;
  float x = width > 0.0f ? (r - f.DeadzoneMin) / width : (r > f.DeadzoneMin ? 1.0f : 0.0f);
  x = x > 0.0f ? x : 0.0f;
  x = x < 1.0f ? x : 1.0f;
  if (f.Sensitivity == 0.0f) return x;
  return f.Sensitivity > 0.0f ? 1.0f - std::pow(1.0f - x, f.Sensitivity + 1.0f) : std::pow(x, 1.0f - f.Sensitivity);
}

void BM_FlatEvaluationLoop(benchmark::State& state) {
  std::vector<float> values(8 * 160);
  for (size_t i = 0; i < values.size(); ++i) values[i] = float((i * 37) % 200) / 100.0f - 1.0f;
  std::vector<FlatBind> binds;
  for (int player = 0; player < 4; ++player)
    for (int a = 0; a < c_iActionCount; ++a)
      for (int layer = 0; layer < c_iLayers; ++layer) {
        const int slot = layer == 0 ? player : 4 + player;
        binds.push_back(FlatBind{&values[size_t(slot) * 160 + InputOf(a, layer)], ActionFiltering(), a % 7, {}});
      }
  const float dt = 0.016f;
  for (auto _ : state) {
    for (FlatBind& bind : binds) {
      ActionResult& r = bind.result;
      r.PreviousState = r.State;
      r.PreviousValue = r.Value;
      float raw = *bind.raw;
      if (bind.filtering.Invert) raw = -raw;
      if (bind.filtering.Rescale && raw != 0.0f) raw = (raw + 1.0f) * 0.5f;
      const bool isSigned = bind.type == 0 || bind.type == 6;
      const float shaped = Shape(isSigned ? std::fabs(raw) : raw, bind.filtering);
      const float v = isSigned && !(raw > 0.0f) ? -shaped : shaped;
      r.Value = v;
      switch (bind.type) {
        case 0: r.State = std::clamp(v, -1.0f, 1.0f); break;
        case 1: r.State = std::clamp(v, 0.0f, 1.0f); break;
        case 2: r.State = v >= 0.5f && r.PreviousValue < 0.5f; break;
        case 3: r.State = v < 0.5f && r.PreviousValue >= 0.5f; break;
        case 4:
        case 5: {
          const float period = bind.type == 4 ? 0.1f : 1.0f;
          r.State = 0.0f;
          if (v >= 0.5f) {
            r.Timer += dt;
            if (r.Timer >= period) {
              r.State = 1.0f;
              r.Timer -= period;
            }
          } else {
            r.Timer = bind.type == 4 ? period : 0.0f;
          }
          break;
        }
        default: r.State = std::clamp(v * 750.0f, -1.0f, 1.0f); break;
      }
    }
    benchmark::DoNotOptimize(binds.data());
  }
}

void BM_GetActionState(benchmark::State& state) {
  Session session;
  size_t next = 0;
  float sum = 0.0f;
  for (auto _ : state) {
    sum += session.manager.GetActionState(session.names[next], E_PLAYER_INDEX_1);
    next = next + 1 == session.names.size() ? 0 : next + 1;
  }
  benchmark::DoNotOptimize(sum);
}

BENCHMARK(BM_InputUpdateDriver)->Apply(Arvenne::Bench::RepeatedWithLeast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlatEvaluationLoop)->Apply(Arvenne::Bench::RepeatedWithLeast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetActionState)->Apply(Arvenne::Bench::RepeatedWithLeast);

}  // namespace

int main(int argc, char** argv) {
  Arvenne::Bench::InitializeInterleaved(argc, argv);
  Arvenne::Bench::MinRatioReporter reporter(Arvenne::Bench::MinRatioReporter::Time::E_PROCESSOR, "allocs/frame");
  reporter.AddRatio("BM_InputUpdateDriver", "BM_FlatEvaluationLoop", "input update / flat 1368 evaluations (goal <= 2)");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios("allocations per input update (goal 0)");
  benchmark::Shutdown();
  return 0;
}
