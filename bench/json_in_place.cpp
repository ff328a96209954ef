// Throughput of the in-place JSON reader beside RapidJSON's in-situ parser on
// the very same bytes, in one run, over four generated documents of a few MB:
// - numbers: rows of coordinates, times and counts, the way tools write them
//   (integers, fixed decimals, exponents, a few full-precision doubles);
// - records: an array of small objects (ids, names with an escape, times,
//   flags, short arrays);
// - scene: nested nodes with names, transforms, components and children;
// - strings: longer texts, some carrying escapes.
// Each iteration parses a fresh copy of the document (copied outside the
// timing), and frees what it built. RapidJSON is measured with its default
// flags and with full-precision numbers (both sides then round exactly).
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/interleaved_runs.h"
#include "bench/min_ratio_reporter.h"
#include "engine/core/json/in_place_parser.h"

using namespace Arvenne::Core::Json;

namespace {

// A small deterministic generator, so every run parses the same bytes.
struct Random {
  uint64_t uiState = 0x9E3779B97F4A7C15ull;
  uint32_t Next() {
    uiState = uiState * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t(uiState >> 33);
  }
  double Unit() { return Next() / 4294967296.0; }
};

void AppendNumber(std::string& out, Random& r) {
  char text[40];
  switch (r.Next() % 8) {
    case 0: case 1: std::snprintf(text, sizeof text, "%u", r.Next() % 100000); break;
    case 2: case 3: case 4: std::snprintf(text, sizeof text, "%.6f", (r.Unit() - 0.5) * 2000.0); break;
    case 5: std::snprintf(text, sizeof text, "%.3f", r.Unit() * 100.0); break;
    case 6: std::snprintf(text, sizeof text, "%.4e", (r.Unit() - 0.5) * 1e-3); break;
    default: std::snprintf(text, sizeof text, "%.17g", r.Unit() * 10.0); break;
  }
  out += text;
}

std::string MakeNumbers() {
  Random r;
  std::string doc = "[";
  while (doc.size() < (4u << 20)) {
    doc += "[";
    for (int i = 0; i < 8; ++i) {
      if (i) doc += ",";
      AppendNumber(doc, r);
    }
    doc += "],\n";
  }
  doc += "[]]";
  return doc;
}

std::string MakeRecords() {
  Random r;
  std::string doc = "[";
  for (int i = 0; doc.size() < (4u << 20); ++i) {
    doc += "{\"id\": " + std::to_string(i) + ", \"name\": \"stage \\u00e9 " + std::to_string(i) +
           "\", \"time\": ";
    AppendNumber(doc, r);
    doc += ", \"valid\": " + std::string(i % 3 ? "true" : "false") + ", \"driver\": null, \"splits\": [";
    for (int j = 0; j < 4; ++j) {
      if (j) doc += ", ";
      AppendNumber(doc, r);
    }
    doc += "]},\n";
  }
  doc += "null]";
  return doc;
}

void AppendNode(std::string& doc, Random& r, int depth, int& count) {
  char text[160];
  std::snprintf(text, sizeof text,
                "{\"name\": \"Node_%d\", \"type\": \"%s\", \"visible\": %s,\n \"transform\": "
                "{\"position\": [",
                count++, depth % 2 ? "Mesh" : "Group", r.Next() % 4 ? "true" : "false");
  doc += text;
  for (int i = 0; i < 3; ++i) {
    if (i) doc += ", ";
    std::snprintf(text, sizeof text, "%.4f", (r.Unit() - 0.5) * 500.0);
    doc += text;
  }
  doc += "], \"rotation\": [";
  for (int i = 0; i < 4; ++i) {
    if (i) doc += ", ";
    std::snprintf(text, sizeof text, "%.6f", r.Unit() * 2.0 - 1.0);
    doc += text;
  }
  doc += "], \"scale\": [1, 1, 1]},\n \"components\": [{\"kind\": \"Renderer\", \"material\": "
         "\"MATERIALS/ROCK_03.MAT\", \"castShadows\": true}, {\"kind\": \"Collider\", \"shape\": "
         "\"Box\", \"extents\": [";
  for (int i = 0; i < 3; ++i) {
    if (i) doc += ", ";
    std::snprintf(text, sizeof text, "%.3f", r.Unit() * 10.0);
    doc += text;
  }
  doc += "]}],\n \"children\": [";
  if (depth < 4) {
    const int children = 1 + int(r.Next() % 4);
    for (int i = 0; i < children; ++i) {
      if (i) doc += ",\n";
      AppendNode(doc, r, depth + 1, count);
    }
  }
  doc += "]}";
}

std::string MakeScene() {
  Random r;
  int count = 0;
  std::string doc = "{\"scene\": \"STAGE_01\", \"version\": 3, \"roots\": [";
  for (bool first = true; doc.size() < (4u << 20); first = false) {
    if (!first) doc += ",\n";
    AppendNode(doc, r, 0, count);
  }
  doc += "]}";
  return doc;
}

std::string MakeStrings() {
  static const char* const c_apWords[] = {"the", "gravel", "stage", "runs", "through", "forest",
                                          "and", "over", "a", "crest", "where", "cars", "jump",
                                          "into", "hairpin", "left", "six", "long", "right"};
  Random r;
  std::string doc = "[";
  while (doc.size() < (4u << 20)) {
    doc += "\"";
    const int words = 4 + int(r.Next() % 40);
    for (int i = 0; i < words; ++i) {
      if (i) doc += " ";
      doc += c_apWords[r.Next() % (sizeof c_apWords / sizeof c_apWords[0])];
      const uint32_t mark = r.Next() % 64;
      if (mark == 0) doc += "\\n";
      else if (mark == 1) doc += "\\\"quoted\\\"";
      else if (mark == 2) doc += " caf\\u00e9";
    }
    doc += "\",\n";
  }
  doc += "\"\"]";
  return doc;
}

const std::string& Document(int kind) {
  static const std::string s_aDocs[] = {MakeNumbers(), MakeRecords(), MakeScene(), MakeStrings()};
  return s_aDocs[kind];
}

const char* const c_apKinds[] = {"numbers", "records", "scene", "strings"};

// Copies the document into the buffer outside the timing.
void Refill(benchmark::State& state, const std::string& doc, std::vector<char>& text) {
  state.PauseTiming();
  std::copy(doc.begin(), doc.end(), text.begin());
  text[doc.size()] = '\0';
  state.ResumeTiming();
}

void JsonInPlace(benchmark::State& state) {
  const std::string& doc = Document(int(state.range(0)));
  std::vector<char> text(doc.size() + 1);
  for (auto _ : state) {
    Refill(state, doc, text);
    Arena arena;
    Value root;
    char* end = nullptr;
    if (ParseInPlace(text.data(), &end, &root, arena) != PE_Ok) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(root);
  }
  state.SetLabel(c_apKinds[state.range(0)]);
  state.SetBytesProcessed(state.iterations() * int64_t(doc.size()));
}
BENCHMARK(JsonInPlace)->DenseRange(0, 3)->Apply(Arvenne::Bench::RepeatedWithLeast);

template <unsigned Flags>
void Reference_RapidJsonInSitu(benchmark::State& state) {
  const std::string& doc = Document(int(state.range(0)));
  std::vector<char> text(doc.size() + 1);
  for (auto _ : state) {
    Refill(state, doc, text);
    rapidjson::Document d;
    d.ParseInsitu<Flags>(text.data());
    if (d.HasParseError()) state.SkipWithError("parse failed");
    benchmark::DoNotOptimize(d);
  }
  state.SetLabel(c_apKinds[state.range(0)]);
  state.SetBytesProcessed(state.iterations() * int64_t(doc.size()));
}
BENCHMARK(Reference_RapidJsonInSitu<rapidjson::kParseDefaultFlags>)->DenseRange(0, 3)->Apply(Arvenne::Bench::RepeatedWithLeast);
BENCHMARK(Reference_RapidJsonInSitu<rapidjson::kParseFullPrecisionFlag>)->DenseRange(0, 3)->Apply(Arvenne::Bench::RepeatedWithLeast);

}  // namespace

int main(int argc, char** argv) {
  Arvenne::Bench::InitializeInterleaved(argc, argv);
  // Processor times: parsing runs on one thread and never waits.
  Arvenne::Bench::MinRatioReporter reporter(Arvenne::Bench::MinRatioReporter::Time::E_PROCESSOR, nullptr);
  // The reporter keeps pointers: the texts are made first, never moved.
  const char* const kinds[4] = {"numbers", "records", "scene", "strings"};
  std::vector<std::string> texts;
  texts.reserve(4 * 5);
  for (int kind = 0; kind < 4; ++kind) {
    char text[96];
    std::snprintf(text, sizeof text, "JsonInPlace/%d", kind);
    texts.emplace_back(text);
    std::snprintf(text, sizeof text, "Reference_RapidJsonInSitu<rapidjson::kParseFullPrecisionFlag>/%d", kind);
    texts.emplace_back(text);
    std::snprintf(text, sizeof text, "Reference_RapidJsonInSitu<rapidjson::kParseDefaultFlags>/%d", kind);
    texts.emplace_back(text);
    std::snprintf(text, sizeof text, "%s: time / RapidJSON, exact numbers (goal <= 1)", kinds[kind]);
    texts.emplace_back(text);
    // At least 1.1 times the speed of RapidJSON with its default flags.
    std::snprintf(text, sizeof text, "%s: time / RapidJSON, default flags (goal <= 0.91)", kinds[kind]);
    texts.emplace_back(text);
  }
  for (int kind = 0; kind < 4; ++kind) {
    const std::string* t = &texts[size_t(kind) * 5];
    reporter.AddRatio(t[0].c_str(), t[1].c_str(), t[3].c_str());
    reporter.AddRatio(t[0].c_str(), t[2].c_str(), t[4].c_str());
  }
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios(nullptr);
  benchmark::Shutdown();
  return 0;
}
