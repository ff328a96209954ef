// Finding a record of a factory by its interned name, among 256 records read
// from a factory file, beside the usual alternative: a
// std::unordered_map<StringId, T*> holding the same records. Both sides look
// up the same 256 names in turn; the allocations per look-up are counted
// (goal: none).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/interleaved_runs.h"
#include "bench/malloc_counter.h"
#include "bench/min_ratio_reporter.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/host_path.h"
#include "engine/game/zv_factory.h"
#include "engine/lua/lua_script.h"

using namespace Arvenne;

namespace {

constexpr int c_iRecords = 256;

struct Record {
  bool Load(const Game::FactoryElement& element, StringId name) {
    m_oName = name;
    return element.ReadInt("Size", m_iSize, Game::FactoryElement::E_REQUIRED);
  }
  StringId m_oName;
  int32_t m_iSize = 0;
};

// The factory, loaded once from a file of 256 elements with names of the
// kind the game's files use, and the reference map over the same records.
struct Fixture {
  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "arvenne_factory_bench_XXXXXX").string();
    sFolder = mkdtemp(pattern.data());
    {
      std::ofstream file(std::filesystem::path(sFolder) / "RECORDS.CFG");
      file << "Records = {\n";
      for (int i = 0; i < c_iRecords; ++i) {
        const std::string name = "SAMPLE_RECORD_" + std::to_string(i * 7919 % 10007) + (i % 2 ? "_TARMAC" : "");
        file << "  " << name << " = { Size = " << i << " },\n";
        aNames.emplace_back(name.c_str());
      }
      file << "}\n";
    }
    Core::FileSystemController::CreateInstance();
    const Core::PhysicalPath path = Core::HostPath::FromPosix(sFolder.c_str());
    Core::FileSystemController::GetInstance()->Mount(path, Core::E_DEFAULT);
    Core::FileSystemController::GetInstance()->AddAlias(Core::VirtualPath("TUNING:/"), path);
    Core::LuaScript::CreateGlobalInstance();
    if (!oFactory.MorphLoadFromFile(String("TUNING:/RECORDS.CFG"), String("Records"), false) ||
        oFactory.size() != c_iRecords) {
      std::fprintf(stderr, "the factory did not load its %d records\n", c_iRecords);
      std::exit(1);
    }
    for (const auto& entry : oFactory) oMap.emplace(entry.first, entry.second);
    std::filesystem::remove_all(sFolder);
  }
  std::string sFolder;
  std::vector<StringId> aNames;
  Game::ZVFactory<Record> oFactory;
  std::unordered_map<StringId, Record*> oMap;
};

Fixture& Shared() {
  static Fixture s_oFixture;
  return s_oFixture;
}

void Factory_Find256(benchmark::State& state) {
  Fixture& f = Shared();
  const long before = Bench::MallocCount();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(f.oFactory.Find(f.aNames[i++ & (c_iRecords - 1)]));
  state.counters["allocations"] =
      benchmark::Counter(double(Bench::MallocCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(Factory_Find256)->Apply(Bench::RepeatedWithLeast);

void Reference_UnorderedMapFind256(benchmark::State& state) {
  Fixture& f = Shared();
  size_t i = 0;
  for (auto _ : state) {
    const auto it = f.oMap.find(f.aNames[i++ & (c_iRecords - 1)]);
    benchmark::DoNotOptimize(it != f.oMap.end() ? it->second : nullptr);
  }
}
BENCHMARK(Reference_UnorderedMapFind256)->Apply(Bench::RepeatedWithLeast);

}  // namespace

int main(int argc, char** argv) {
  Bench::InitializeInterleaved(argc, argv);
  // Processor times: the look-ups run on one thread and never wait.
  Bench::MinRatioReporter reporter(Bench::MinRatioReporter::Time::E_PROCESSOR, "allocations");
  reporter.AddRatio("Factory_Find256", "Reference_UnorderedMapFind256",
                    "factory find, 256 records / unordered_map find (goal <= 2)");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios("allocations per factory find (goal 0)");
  benchmark::Shutdown();
  return 0;
}
