// The console reporter of the benchmark programs that compare code with a
// reference in the same run: each benchmark is repeated, the least of its
// runs (the one least disturbed by other work on the machine) is kept, and
// the ratios of those are printed at the end, with a per-iteration counter
// such as the allocations of a frame. Each ratio is printed for elapsed and
// for processor time; the goal reads the one the program names (processor
// time where the measured code never waits, so that other work on a shared
// machine weighs on neither side).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace Arvenne::Bench {

// Five runs, reported as aggregates with their least.
inline void RepeatedWithLeast(benchmark::internal::Benchmark* b) {
  b->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

class MinRatioReporter : public benchmark::ConsoleReporter {
 public:
  enum class Time { E_REAL, E_PROCESSOR };

  // `counter`: the name of a per-iteration counter to print (may be null).
  MinRatioReporter(Time time, const char* counter) : m_eTime(time), m_pCounter(counter) {}

  // One line of the summary: least time of `measured` / least time of
  // `reference` (names of benchmarks with arguments: "function/arguments").
  void AddRatio(const char* measured, const char* reference, const char* label) {
    m_aRatios.push_back({measured, reference, label, 1.0});
  }

  // The same, both times first divided by a count of items each (cars,
  // actors): the ratio of the times per item.
  void AddRatioPerItem(const char* measured, double measuredItems, const char* reference, double referenceItems,
                       const char* label) {
    m_aRatios.push_back({measured, reference, label, referenceItems / measuredItems});
  }

  // One line of the summary: `items` per iteration of `measured` over its
  // least elapsed time, in millions per second (benchmarks timed in ns).
  void AddRate(const char* measured, double items, const char* label) {
    m_aRates.push_back({measured, items, label});
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.aggregate_name != "min") continue;
      // Benchmarks with arguments are named "function/arguments".
      std::string name = run.run_name.function_name;
      if (!run.run_name.args.empty()) name += "/" + run.run_name.args;
      m_aBest[name] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
      if (m_pCounter == nullptr) continue;
      const auto counter = run.counters.find(m_pCounter);
      if (counter != run.counters.end()) m_fCounter = counter->second.value;
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // The ratios and the counter with its label (when there are any), then
  // the rates.
  void PrintRatios(const char* counterLabel) const {
    if (!m_aRatios.empty() || counterLabel != nullptr) PrintRatioLines(counterLabel);
    if (m_aRates.empty()) return;
    std::printf("\nrates (least elapsed time of 5 runs)\n");
    for (const Rate& rate : m_aRates) {
      const auto a = m_aBest.find(rate.pMeasured);
      if (a == m_aBest.end() || !(a->second.fReal > 0)) continue;
      std::printf("  %-56s %7.1f M/s\n", rate.pLabel, rate.fItems * 1e3 / a->second.fReal);
    }
  }

 private:
  void PrintRatioLines(const char* counterLabel) const {
    std::printf("\nratios (least of 5 runs; the goal applies to the %s time)\n",
                m_eTime == Time::E_REAL ? "elapsed" : "processor");
    std::printf("  %-56s %9s %9s\n", "", "elapsed", "processor");
    for (const Ratio& ratio : m_aRatios) {
      const auto a = m_aBest.find(ratio.pMeasured);
      const auto b = m_aBest.find(ratio.pReference);
      if (a == m_aBest.end() || b == m_aBest.end() || !(b->second.fReal > 0) || !(b->second.fProcessor > 0)) continue;
      std::printf("  %-56s %9.3f %9.3f\n", ratio.pLabel, ratio.fScale * a->second.fReal / b->second.fReal,
                  ratio.fScale * a->second.fProcessor / b->second.fProcessor);
    }
    if (counterLabel != nullptr) std::printf("  %-56s %9.3f\n", counterLabel, m_fCounter);
  }

  struct Ratio {
    const char* pMeasured;
    const char* pReference;
    const char* pLabel;
    double fScale;
  };

  struct Rate {
    const char* pMeasured;
    double fItems;
    const char* pLabel;
  };

  Time m_eTime;
  const char* m_pCounter;
  std::vector<Ratio> m_aRatios;
  std::vector<Rate> m_aRates;
  struct Best {
    double fReal = 0.0;
    double fProcessor = 0.0;
  };
  std::map<std::string, Best> m_aBest;
  double m_fCounter = 0.0;
};

}  // namespace Arvenne::Bench
