// The racing tyre model over a table of 1024 wheel states (loads, slips,
// camber, wheel speeds), with the drive's own default tyre model over the
// same table as the reference in the same run. Goal: at most 1.5 times the
// default model, which it extends by the grip factors, the brake grip, the
// blended lateral stiffness and the record it writes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/interleaved_runs.h"
#include "bench/min_ratio_reporter.h"
#include "racing/vehicle/tyre_force_model.h"
#include "racing/vehicledrive/vehicle_wheels_data.h"

using namespace Arvenne::Racing;

namespace {

struct WheelState {
  float friction, longSlip, latSlip, camber, omega, normLoad;
};

std::vector<WheelState> MakeStates() {
  std::vector<WheelState> states;
  for (int i = 0; i < 1024; ++i) {
    const float t = static_cast<float>(i);
    states.push_back({0.8f + 0.3f * std::sin(t * 0.37f), 0.2f * std::sin(t * 0.11f), 0.15f * std::cos(t * 0.07f),
                      0.02f * std::sin(t * 0.05f), 40.0f * std::sin(t * 0.013f), 1.0f + 0.6f * std::sin(t * 0.3f)});
  }
  return states;
}

void Evaluate(benchmark::State& state, PxVehicleComputeTireForce function) {
  const std::vector<WheelState> states = MakeStates();
  Tz5TyreModelRecord record;
  PxVehicleTireData tire;
  tire.m_fInitialLatStiffY = 6.0f;
  tire.m_pUserData = &record;
  const float restLoad = 3000.0f, g = 9.81f;
  for (auto _ : state) {
    float sum = 0.0f;
    for (const WheelState& s : states) {
      float torque, longForce, latForce, align;
      function(&tire, s.friction, s.longSlip, s.latSlip, s.camber, s.omega, 0.32f, 1.0f / 0.32f, restLoad,
               s.normLoad, restLoad * s.normLoad, g, 1.0f / g, torque, longForce, latForce, align);
      sum += torque + longForce + latForce + align;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(states.size()));
}

void BM_RacingTyreModel(benchmark::State& state) { Evaluate(state, &Tz5ComputeTyreForce); }
void BM_DefaultTyreModelReference(benchmark::State& state) { Evaluate(state, &PxVehicleComputeTireForceDefault); }

BENCHMARK(BM_RacingTyreModel)->Unit(benchmark::kMicrosecond)->Apply(Arvenne::Bench::RepeatedWithLeast);
BENCHMARK(BM_DefaultTyreModelReference)->Unit(benchmark::kMicrosecond)->Apply(Arvenne::Bench::RepeatedWithLeast);

}  // namespace

int main(int argc, char** argv) {
  Arvenne::Bench::InitializeInterleaved(argc, argv);
  Arvenne::Bench::MinRatioReporter reporter(Arvenne::Bench::MinRatioReporter::Time::E_PROCESSOR, nullptr);
  reporter.AddRatio("BM_RacingTyreModel", "BM_DefaultTyreModelReference",
                    "racing tyre model / default tyre model (goal <= 1.5)");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios(nullptr);
  benchmark::Shutdown();
  return 0;
}
