// Package look-ups and reads beside their plain references, in one run:
// - finding a name among 50,000 entries, against std::unordered_map with the
//   same names, both given the same upper-case keys: 1,024 keys in turn (a
//   warm working set), and all 50,000 names in a scattered order;
// - a 4 KiB read at a random place of a stored entry of an open package,
//   against pread of the same bytes of the same host file.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench/interleaved_runs.h"
#include "bench/min_ratio_reporter.h"
#include "engine/filesystem/host_path.h"
#include "engine/filesystem/package_plugin.h"
#include "engine/filesystem/package_writer.h"

using namespace Arvenne;
using namespace Arvenne::Core;

namespace {

constexpr int c_iEntries = 50000;
constexpr uint32_t c_uiBigSize = 8u << 20;
constexpr uint32_t c_uiRead = 4096;

std::string NameOf(int i) { return "LEVELS\\STAGE" + std::to_string(i % 97) + "\\OBJECT_" + std::to_string(i) + ".QSI"; }

struct Fixture {
  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "arvenne_bench_XXXXXX").string();
    sFolder = mkdtemp(pattern.data());
    const std::string host = sFolder + "/BENCH.QKG";
    PackageWriter writer;
    for (int i = 0; i < c_iEntries; ++i) {
      aNames.push_back(NameOf(i));
      writer.AddFile(aNames.back().c_str(), aNames.back().data(), aNames.back().size(), QKG_STORED);
      oMap.emplace(aNames.back(), i);
    }
    std::vector<uint8_t> big(c_uiBigSize);
    for (uint32_t i = 0; i < c_uiBigSize; ++i) big[i] = uint8_t(i * 131 + (i >> 11));
    writer.AddFile("BIG.BIN", big.data(), big.size(), QKG_STORED);
    if (writer.WriteToHost(HostPath::FromPosix(host.c_str())) != 0) std::abort();
    xPlugin = new PathPluginQkg();
    if (xPlugin->Parse(HostPath::FromPosix(host.c_str()), E_DEFAULT) != 0) std::abort();
    uiBigOffset = xPlugin->GetLookupTableEntry(PhysicalPath("BIG.BIN"))->m_uiOffset + 4;
    iDescriptor = open(host.c_str(), O_RDONLY);
  }
  ~Fixture() {
    close(iDescriptor);
    xPlugin = nullptr;
    std::filesystem::remove_all(sFolder);
  }

  std::string sFolder;
  std::vector<std::string> aNames;
  std::unordered_map<std::string, int> oMap;
  StrongPtr<PathPluginQkg> xPlugin;
  uint64_t uiBigOffset = 0;
  int iDescriptor = -1;
};

Fixture& Shared() {
  static Fixture s_oFixture;
  return s_oFixture;
}

// Names looked up in a scattered order, the same for both.
int Scatter(size_t i) { return int((i * 7919) % c_iEntries); }
uint32_t Place(size_t i) { return uint32_t((i * 2654435761u) % (c_uiBigSize - c_uiRead)); }

void PackageLookup(benchmark::State& state) {
  Fixture& f = Shared();
  std::vector<PhysicalPath> keys;
  for (int i = 0; i < 1024; ++i) keys.emplace_back(f.aNames[size_t(Scatter(size_t(i)))].c_str());
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(f.xPlugin->GetLookupTableEntry(keys[i++ & 1023]));
}
BENCHMARK(PackageLookup)->Apply(Arvenne::Bench::RepeatedWithLeast);

void UnorderedMapLookup(benchmark::State& state) {
  Fixture& f = Shared();
  std::vector<std::string> keys;
  for (int i = 0; i < 1024; ++i) keys.push_back(f.aNames[size_t(Scatter(size_t(i)))]);
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(f.oMap.find(keys[i++ & 1023]));
}
BENCHMARK(UnorderedMapLookup)->Apply(Arvenne::Bench::RepeatedWithLeast);

void PackageLookupAllNames(benchmark::State& state) {
  Fixture& f = Shared();
  std::vector<PhysicalPath> keys;
  for (int i = 0; i < c_iEntries; ++i) keys.emplace_back(f.aNames[size_t(Scatter(size_t(i)))].c_str());
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.xPlugin->GetLookupTableEntry(keys[i]));
    if (++i == keys.size()) i = 0;
  }
}
BENCHMARK(PackageLookupAllNames)->Apply(Arvenne::Bench::RepeatedWithLeast);

void UnorderedMapLookupAllNames(benchmark::State& state) {
  Fixture& f = Shared();
  std::vector<std::string> keys;
  for (int i = 0; i < c_iEntries; ++i) keys.push_back(f.aNames[size_t(Scatter(size_t(i)))]);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.oMap.find(keys[i]));
    if (++i == keys.size()) i = 0;
  }
}
BENCHMARK(UnorderedMapLookupAllNames)->Apply(Arvenne::Bench::RepeatedWithLeast);

void PackageRead4K(benchmark::State& state) {
  Fixture& f = Shared();
  VirtualFAT fat;
  StrongPtr<VirtualFile> file;
  if (f.xPlugin->Access(VirtualPath("B:/X"), PhysicalPath("BIG.BIN"), fat) != 0 ||
      f.xPlugin->OpenFile(fat, file, OpenFileDesc()) != 0)
    std::abort();
  std::vector<uint8_t> buffer(c_uiRead);
  size_t i = 0;
  for (auto _ : state) {
    file->Seek(int(Place(i++)), VirtualFile::FROM_START);
    uint32_t got = 0;
    file->Read(buffer.data(), c_uiRead, &got);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * c_uiRead);
}
BENCHMARK(PackageRead4K)->Apply(Arvenne::Bench::RepeatedWithLeast);

void Pread4K(benchmark::State& state) {
  Fixture& f = Shared();
  std::vector<uint8_t> buffer(c_uiRead);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(pread(f.iDescriptor, buffer.data(), c_uiRead, off_t(f.uiBigOffset + Place(i++))));
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * c_uiRead);
}
BENCHMARK(Pread4K)->Apply(Arvenne::Bench::RepeatedWithLeast);

}  // namespace

int main(int argc, char** argv) {
  Arvenne::Bench::InitializeInterleaved(argc, argv);
  // Processor times: the look-ups run on one thread and never wait, and the
  // machine's other work then weighs on neither side.
  Arvenne::Bench::MinRatioReporter reporter(Arvenne::Bench::MinRatioReporter::Time::E_PROCESSOR, nullptr);
  reporter.AddRatio("PackageLookup", "UnorderedMapLookup", "look-up, 1,024 keys / unordered_map");
  reporter.AddRatio("PackageLookupAllNames", "UnorderedMapLookupAllNames", "look-up, all 50,000 names / unordered_map (goal <= 0.8)");
  reporter.AddRatio("PackageRead4K", "Pread4K", "4 KiB read / pread");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios(nullptr);
  benchmark::Shutdown();
  return 0;
}
