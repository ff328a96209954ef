// Throughput of the in-place JSON reader on a generated document of records.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/json/in_place_parser.h"

using namespace Arvenne::Core::Json;

static void JsonParseInPlace(benchmark::State& state) {
  std::string doc = "[";
  for (int i = 0; i < 5000; ++i)
    doc += "{\"id\": " + std::to_string(i) + ", \"name\": \"stage \\u00e9 " + std::to_string(i) +
           "\", \"time\": " + std::to_string(i * 1.25) + ", \"valid\": true, \"splits\": [1.5, 2.25, 3]},";
  doc += "null]";
  std::vector<char> text(doc.size() + 1);
  for (auto _ : state) {
    state.PauseTiming();
    std::copy(doc.begin(), doc.end(), text.begin());
    text.back() = '\0';
    state.ResumeTiming();
    Arena arena;
    Value root;
    char* end = nullptr;
    benchmark::DoNotOptimize(ParseInPlace(text.data(), &end, &root, arena));
  }
  state.SetBytesProcessed(state.iterations() * int64_t(doc.size()));
}
BENCHMARK(JsonParseInPlace);

BENCHMARK_MAIN();
