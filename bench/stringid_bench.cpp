// Interning a name the table already holds (the common case: code that builds
// an identifier from a name every frame), beside the usual alternative: a
// std::unordered_map<std::string> searched with a std::string_view of the same
// text, so that neither side allocates.
//
// - 1,024 distinct names in turn (a working set that leaves the caches warm
//   but not hot), each side given the very same texts;
// - one hot name, 30 characters long;
// - the same hot name as a literal, whose length and hash the compiler works
//   out (the reference is the same map look-up).
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench/interleaved_runs.h"
#include "bench/min_ratio_reporter.h"
#include "engine/core/string_id.h"

using namespace Arvenne;

namespace {

constexpr const char* c_pName = "Engine.Renderer.Shadow.Cascade";  // 30 characters
static_assert(std::char_traits<char>::length(c_pName) == 30);
constexpr int c_iNames = 1024;

struct ViewHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
};
using Map = std::unordered_map<std::string, int, ViewHash, std::equal_to<>>;

// Names of the kind the engine interns: dotted paths of 20 to 40 characters.
std::vector<std::string> MakeNames() {
  static const char* const c_apAreas[] = {"Engine.Renderer.", "Game.Career.Event.", "Physics.Tyre.",
                                          "Audio.Bus.", "Ui.Menu.Option."};
  std::vector<std::string> names;
  for (int i = 0; i < c_iNames; ++i) {
    names.push_back(std::string(c_apAreas[i % 5]) + "Setting" + std::to_string(i * 37) +
                    (i % 3 == 0 ? ".Value" : ".Enabled"));
  }
  return names;
}

// Both sides also hold 5,000 other names, so neither probes an empty table.
struct Fixture {
  Fixture() : aNames(MakeNames()) {
    for (int i = 0; i < 5000; ++i) {
      const std::string other = "Engine.Setting.Number." + std::to_string(i);
      StringId id(other.c_str());
      oMap.emplace(other, i);
    }
    for (int i = 0; i < c_iNames; ++i) {
      StringId id(aNames[size_t(i)].c_str());
      oMap.emplace(aNames[size_t(i)], i);
      aViews.emplace_back(aNames[size_t(i)]);
    }
    StringId hot(c_pName, StringId::ST_Static);
    oMap.emplace(c_pName, -1);
  }
  std::vector<std::string> aNames;
  std::vector<std::string_view> aViews;
  Map oMap;
};

Fixture& Shared() {
  static Fixture s_oFixture;
  return s_oFixture;
}

void StringId_Intern1024Names(benchmark::State& state) {
  Fixture& f = Shared();
  size_t i = 0;
  for (auto _ : state) {
    StringId id(f.aNames[i++ & (c_iNames - 1)].c_str());
    benchmark::DoNotOptimize(id);
  }
}
BENCHMARK(StringId_Intern1024Names)->Apply(Arvenne::Bench::RepeatedWithLeast);

void Reference_MapFind1024Names(benchmark::State& state) {
  Fixture& f = Shared();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(f.oMap.find(f.aViews[i++ & (c_iNames - 1)]));
}
BENCHMARK(Reference_MapFind1024Names)->Apply(Arvenne::Bench::RepeatedWithLeast);

void StringId_InternHotName(benchmark::State& state) {
  Shared();
  const char* text = c_pName;
  for (auto _ : state) {
    benchmark::DoNotOptimize(text);
    StringId id(text, StringId::ST_Static);
    benchmark::DoNotOptimize(id);
  }
}
BENCHMARK(StringId_InternHotName)->Apply(Arvenne::Bench::RepeatedWithLeast);

void StringId_InternHotLiteral(benchmark::State& state) {
  Shared();
  for (auto _ : state) {
    StringId id(StringId::Literal("Engine.Renderer.Shadow.Cascade"));
    benchmark::DoNotOptimize(id);
  }
}
BENCHMARK(StringId_InternHotLiteral)->Apply(Arvenne::Bench::RepeatedWithLeast);

void Reference_MapFindHotName(benchmark::State& state) {
  Fixture& f = Shared();
  std::string_view key(c_pName);
  for (auto _ : state) {
    benchmark::DoNotOptimize(key);
    benchmark::DoNotOptimize(f.oMap.find(key));
  }
}
BENCHMARK(Reference_MapFindHotName)->Apply(Arvenne::Bench::RepeatedWithLeast);

void StringId_Compare(benchmark::State& state) {
  const StringId a(c_pName, StringId::ST_Static);
  StringId b(c_pName, StringId::ST_Static);
  for (auto _ : state) {
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(a == b);
  }
}
BENCHMARK(StringId_Compare)->Apply(Arvenne::Bench::RepeatedWithLeast);

}  // namespace

int main(int argc, char** argv) {
  Arvenne::Bench::InitializeInterleaved(argc, argv);
  // Processor times: the look-ups run on one thread and never wait, and the
  // machine's other work then weighs on neither side.
  Arvenne::Bench::MinRatioReporter reporter(Arvenne::Bench::MinRatioReporter::Time::E_PROCESSOR, nullptr);
  reporter.AddRatio("StringId_Intern1024Names", "Reference_MapFind1024Names", "intern, 1,024 names / map find (goal <= 0.8)");
  reporter.AddRatio("StringId_InternHotName", "Reference_MapFindHotName", "intern, one hot name / map find (goal <= 0.8)");
  reporter.AddRatio("StringId_InternHotLiteral", "Reference_MapFindHotName", "intern, hot literal / map find");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios(nullptr);
  benchmark::Shutdown();
  return 0;
}
