// Interning a name the table already holds (the common case: code that builds
// an identifier from a literal every frame) against a look-up of the same
// 30-character name in a std::unordered_map<std::string>, the usual
// alternative, with the key built from the text each time and prebuilt.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>

#include "engine/core/string_id.h"

using namespace Arvenne;

namespace {

constexpr const char* c_pName = "Engine.Renderer.Shadow.Cascade";  // 30 characters
static_assert(std::char_traits<char>::length(c_pName) == 30);

// Some neighbours, so neither side probes an empty table.
template <typename Insert>
void FillNeighbours(Insert insert) {
  for (int i = 0; i < 5000; ++i) insert("Engine.Setting.Number." + std::to_string(i));
}

void StringId_InternExisting(benchmark::State& state) {
  FillNeighbours([](const std::string& s) { StringId id(s.c_str()); });
  const StringId first(c_pName, StringId::ST_Static);
  for (auto _ : state) {
    StringId id(c_pName, StringId::ST_Static);
    benchmark::DoNotOptimize(id);
  }
}
BENCHMARK(StringId_InternExisting);

void Reference_UnorderedMapFromText(benchmark::State& state) {
  std::unordered_map<std::string, int> map;
  FillNeighbours([&](const std::string& s) { map.emplace(s, 0); });
  map.emplace(c_pName, 1);
  for (auto _ : state) {
    auto it = map.find(std::string(c_pName));
    benchmark::DoNotOptimize(it);
  }
}
BENCHMARK(Reference_UnorderedMapFromText);

void Reference_UnorderedMapPrebuiltKey(benchmark::State& state) {
  std::unordered_map<std::string, int> map;
  FillNeighbours([&](const std::string& s) { map.emplace(s, 0); });
  map.emplace(c_pName, 1);
  const std::string key(c_pName);
  for (auto _ : state) {
    auto it = map.find(key);
    benchmark::DoNotOptimize(it);
  }
}
BENCHMARK(Reference_UnorderedMapPrebuiltKey);

void StringId_Compare(benchmark::State& state) {
  const StringId a(c_pName, StringId::ST_Static);
  StringId b(c_pName, StringId::ST_Static);
  for (auto _ : state) {
    benchmark::DoNotOptimize(b);
    benchmark::DoNotOptimize(a == b);
  }
}
BENCHMARK(StringId_Compare);

}  // namespace

BENCHMARK_MAIN();
