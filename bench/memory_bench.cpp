// Tagged allocation against the platform heap: an allocation and a release of
// one block, per size, with glibc's malloc/free measured in the same run as
// the reference. The engine path should cost at most 5 % more (ratio <= 1.05).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/interleaved_runs.h"
#include "engine/memory/memory.h"

namespace {

constexpr int c_aiSizes[] = {16, 64, 256, 4096};

void BM_Malloc(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    void* p = std::malloc(size);
    benchmark::DoNotOptimize(p);
    std::free(p);
  }
}

void BM_Tagged(benchmark::State& state) {
  const uint64_t size = static_cast<uint64_t>(state.range(0));
  for (auto _ : state) {
    void* p = QV_ALLOC(size, 16, Arvenne::Memory::OT_CoreLib);
    benchmark::DoNotOptimize(p);
    QV_FREE(p);
  }
}

void BM_GlobalNew(benchmark::State& state) {
  const size_t size = static_cast<size_t>(state.range(0));
  for (auto _ : state) {
    void* p = ::operator new(size);
    benchmark::DoNotOptimize(p);
    ::operator delete(p);
  }
}

void Sizes(benchmark::internal::Benchmark* b) {
  for (int size : c_aiSizes) b->Arg(size);
  // The least of several runs is the figure least disturbed by other work on
  // the machine.
  b->Repetitions(9)->ReportAggregatesOnly(true)->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

BENCHMARK(BM_Malloc)->Apply(Sizes);
BENCHMARK(BM_Tagged)->Apply(Sizes);
BENCHMARK(BM_GlobalNew)->Apply(Sizes);

// Keeps the least time of every benchmark so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.aggregate_name == "min")
        m_aBest[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }

  // The tagged path carries the goal; the global operators are shown beside
  // it: they add an out-of-line call pair, as the standard library's own do.
  void PrintRatios() const {
    std::printf("\nratio to glibc malloc/free (least of 9 runs; goal for the tagged path <= 1.05)\n");
    std::printf("  %5s  %8s  %10s\n", "bytes", "tagged", "global new");
    for (int size : c_aiSizes) {
      const std::string arg = std::to_string(size);
      const double base = Best("BM_Malloc", arg);
      if (base <= 0) continue;
      std::printf("  %5d  %8.3f  %10.3f\n", size, Best("BM_Tagged", arg) / base,
                  Best("BM_GlobalNew", arg) / base);
    }
  }

 private:
  double Best(const char* name, const std::string& arg) const {
    auto it = m_aBest.find(std::string(name) + "/" + arg);
    return it == m_aBest.end() ? 0.0 : it->second;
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
