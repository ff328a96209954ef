// The engine spline's walks and queries, each beside its reference measured in
// the same run:
// - nearby queries of a fixed-step iterator (half a step apart, as vertex
//   skinning and spawning ask them), beside one sample of the curve done by
//   hand (a Catmull-Rom evaluation and its chord length): a query costs half
//   a sample, one evaluation and one normalisation (goal: ratio <= 8);
// - a frame at a random distance on a 1 km, 40-point spline, beside a walk
//   of the same number of samples as an average query takes (half a segment);
// - projecting a point onto the same spline's chords, and rebuilding it, per
//   control point.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/interleaved_runs.h"
#include "engine/gameservices/spline/catmull_spline.h"

namespace {

using Arvenne::GameServices::CatmullSpline;
using Arvenne::Math::Matrix34;
using Arvenne::Math::Vector3;

constexpr int c_iPointCount = 40;
constexpr float c_fSegment = 25.0f;

// A winding road: 25 m between points, gently up and down.
void BuildRoad(CatmullSpline& spline) {
  spline.Clear();
  for (int i = 0; i < c_iPointCount; ++i) {
    const float s = static_cast<float>(i);
    spline.AddCp({s * c_fSegment, 20.0f * std::sin(s * 0.7f), 3.0f * std::sin(s * 0.3f)});
  }
  spline.Rebuild();
}

void BM_FixedStepNearbyQueries(benchmark::State& state) {
  CatmullSpline spline;
  BuildRoad(spline);
  CatmullSpline::FixedStepIterator it(&spline, 0);
  const float step = it.GetFixedStep() * 0.5f;
  for (auto _ : state) {
    if (it.IsEnded()) it.Reset(0);
    it.MoveForward(step, false);
    benchmark::DoNotOptimize(it.GetLocalPos());
  }
}

void BM_HandMadeSample(benchmark::State& state) {
  const Vector3 p0(0, 0, 0), p1(25, 13, 1), p2(50, 20, 2), p3(75, 17, 2.5f);
  Vector3 previous = p1;
  float t = 0.0f, distance = 0.0f;
  for (auto _ : state) {
    t += 0.004f;
    if (t > 1.0f) t -= 1.0f;
    const Vector3 p = CatmullSpline::CatmullRom(t, p0, p1, p2, p3);
    distance += (p - previous).Length();
    previous = p;
    benchmark::DoNotOptimize(distance);
  }
}

void BM_MatrixAtRandomDistance(benchmark::State& state) {
  CatmullSpline spline;
  BuildRoad(spline);
  const float length = spline.GetDistance();
  uint32_t seed = 12345u;
  Matrix34 frame;
  for (auto _ : state) {
    seed = seed * 1664525u + 1013904223u;
    const float d = static_cast<float>(seed >> 8) * (1.0f / 16777216.0f) * length;
    spline.GetMatrixAtDistance(spline.GetLowerBoundCPIndex(d), d, &frame, true, true);
    benchmark::DoNotOptimize(frame);
  }
}

void BM_HalfSegmentOfSamples(benchmark::State& state) {
  const Vector3 p0(0, 0, 0), p1(25, 13, 1), p2(50, 20, 2), p3(75, 17, 2.5f);
  const int samples = static_cast<int>(c_fSegment * 0.5f / CatmullSpline::GetDefaultFixedStep());
  for (auto _ : state) {
    Vector3 previous = p1;
    float distance = 0.0f;
    for (int i = 1; i <= samples; ++i) {
      const Vector3 p = CatmullSpline::CatmullRom(static_cast<float>(i) / (2.0f * samples), p0, p1, p2, p3);
      distance += (p - previous).Length();
      previous = p;
    }
    benchmark::DoNotOptimize(distance);
  }
}

void BM_ProjectOnChords(benchmark::State& state) {
  CatmullSpline spline;
  BuildRoad(spline);
  uint32_t seed = 777u;
  for (auto _ : state) {
    seed = seed * 1664525u + 1013904223u;
    const Vector3 p(static_cast<float>(seed % 1000u), static_cast<float>(seed % 41u) - 20.0f, 0.0f);
    benchmark::DoNotOptimize(spline.GetPositionOnSpline(p));
  }
  state.SetItemsProcessed(state.iterations() * (c_iPointCount - 1));
}

void BM_Rebuild(benchmark::State& state) {
  CatmullSpline spline;
  for (auto _ : state) BuildRoad(spline);
  state.SetItemsProcessed(state.iterations() * c_iPointCount);
}

void Repeated(benchmark::internal::Benchmark* b) {
  // The least of several runs is the figure least disturbed by other work on
  // the machine.
  b->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

BENCHMARK(BM_FixedStepNearbyQueries)->Apply(Repeated);
BENCHMARK(BM_HandMadeSample)->Apply(Repeated);
BENCHMARK(BM_MatrixAtRandomDistance)->Apply(Repeated);
BENCHMARK(BM_HalfSegmentOfSamples)->Apply(Repeated);
BENCHMARK(BM_ProjectOnChords)->Apply(Repeated);
BENCHMARK(BM_Rebuild)->Apply(Repeated)->Unit(benchmark::kMicrosecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.aggregate_name == "min") m_aBest[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    std::printf("\nratios (least of 5 runs)\n");
    Print("nearby query / one sample (goal <= 8)", "BM_FixedStepNearbyQueries", "BM_HandMadeSample");
    Print("frame at distance / half a segment of samples", "BM_MatrixAtRandomDistance", "BM_HalfSegmentOfSamples");
  }

 private:
  void Print(const char* label, const char* measured, const char* reference) const {
    const auto a = m_aBest.find(measured);
    const auto b = m_aBest.find(reference);
    if (a == m_aBest.end() || b == m_aBest.end() || b->second <= 0) return;
    std::printf("  %-48s %7.3f\n", label, a->second / b->second);
  }

  std::map<std::string, double> m_aBest;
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
