// One asset batch of 200 files (64 MiB: half from a folder, half from a
// package) through the asynchronous loader, beside reading the same files
// whole through the file system controller, in one run. The goal is a batch
// throughput of at least 0.8 × the plain reads; the batch also reports how
// long the main thread spent in Update per batch.
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/host_path.h"
#include "engine/filesystem/package_writer.h"
#include "engine/filesystem/virtual_file.h"
#include "engine/game/async_loader.h"

using namespace Arvenne;
using namespace Arvenne::Core;
using Arvenne::Game::AsyncLoader;
using Arvenne::Game::QacLogID;

namespace {

constexpr int c_iFiles = 200;
constexpr uint32_t c_uiFileSize = (64u << 20) / c_iFiles;
constexpr double c_dMiB = 1024.0 * 1024.0;

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct Fixture {
  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "arvenne_bench_XXXXXX").string();
    sRoot = mkdtemp(pattern.data());
    if (chdir(sRoot.c_str()) != 0) std::abort();
    std::filesystem::create_directories(sRoot + "/DATA");
    std::vector<uint8_t> bytes(c_uiFileSize);
    PackageWriter writer;
    for (int i = 0; i < c_iFiles; ++i) {
      for (uint32_t b = 0; b < c_uiFileSize; ++b) bytes[b] = uint8_t(b * 131 + i);
      char name[32];
      std::snprintf(name, sizeof(name), "F%d.QTX", i);
      if (i % 2 == 0) {
        std::ofstream(sRoot + "/DATA/" + std::string(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      } else if (writer.AddFile((std::string("DATA\\") + name).c_str(), bytes.data(), bytes.size(), QKG_STORED) != 0) {
        std::abort();
      }
      aFiles.push_back(VirtualPath((std::string("DATA:/") + name).c_str()));
    }
    if (writer.WriteToHost(HostPath::FromPosix((sRoot + "/DATA/BENCH.QKG").c_str())) != 0) std::abort();
    if (FileSystemController::CreateInstance() != 0) std::abort();
    FileSystemController* controller = FileSystemController::GetInstance();
    const PhysicalPath data = HostPath::FromPosix((sRoot + "/DATA").c_str());
    if (controller->Mount(data, E_DEFAULT) != 0 || controller->AddAlias(VirtualPath("DATA:/"), data) != 0 ||
        controller->Mount(VirtualPath("DATA:/BENCH.QKG"), E_DEFAULT) != 0)
      std::abort();
    if (AsyncLoader::Startup(AsyncLoader::Desc()) != 0) std::abort();
  }
  ~Fixture() {
    AsyncLoader::Shutdown();
    FileSystemController::DestroyInstance();
    std::filesystem::remove_all(sRoot);
  }

  std::string sRoot;
  Array<VirtualPath> aFiles;
};

Fixture& Shared() {
  static Fixture s_oFixture;
  return s_oFixture;
}

void ReportThroughput(benchmark::State& state, double seconds) {
  state.SetBytesProcessed(int64_t(state.iterations()) * c_iFiles * c_uiFileSize);
  state.counters["MiB/s"] = double(state.iterations()) * c_iFiles * c_uiFileSize / c_dMiB / seconds;
}

// The reference: each file opened and read whole into one buffer.
double ReadAllThroughTheController(const Fixture& f, std::vector<uint8_t>& buffer) {
  FileSystemController* controller = FileSystemController::GetInstance();
  const auto start = std::chrono::steady_clock::now();
  for (const VirtualPath& path : f.aFiles) {
    StrongPtr<VirtualFile> file;
    if (controller->OpenFile(path, file, OpenFileDesc()) != 0) std::abort();
    uint32_t got = 0;
    file->Read(buffer.data(), file->GetSize(), &got);
    if (got != c_uiFileSize) std::abort();
    benchmark::DoNotOptimize(buffer.data());
  }
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void ControllerReads(benchmark::State& state) {
  Fixture& f = Shared();
  std::vector<uint8_t> buffer(c_uiFileSize);
  double seconds = 0.0;
  for (auto _ : state) seconds += ReadAllThroughTheController(f, buffer);
  ReportThroughput(state, seconds);
}
BENCHMARK(ControllerReads)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same files as one batch; the main thread waits for work and runs
// Update, as the engine's loading screen does. Each batch alternates with a
// pass of the reference, so the ratio printed beside it compares runs made
// under the same load of the machine.
void AsyncLoaderBatch(benchmark::State& state) {
  Fixture& f = Shared();
  std::vector<uint8_t> buffer(c_uiFileSize);
  double seconds = 0.0;
  double reference = 0.0;
  double mainThread = 0.0;
  for (auto _ : state) {
    reference += ReadAllThroughTheController(f, buffer);
    const auto start = std::chrono::steady_clock::now();
    QacLogID id = AsyncLoader::LoadQacLog(f.aFiles, Game::E_ASYNCLOADER_NONE, nullptr, nullptr, nullptr);
    while (!AsyncLoader::HasQaclogFinished(id)) {
      AsyncLoader::WaitForWork(100);
      const double before = ThreadSeconds();
      AsyncLoader::Update();
      mainThread += ThreadSeconds() - before;
    }
    const double batch = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(batch);
    seconds += batch;
    if (AsyncLoader::GetQacLogState(id) != Game::QacLogInfos::LOADED) std::abort();
    AsyncLoader::ReleaseQacLog(id);
  }
  ReportThroughput(state, seconds);
  state.counters["reference_MiB/s"] = double(state.iterations()) * c_iFiles * c_uiFileSize / c_dMiB / reference;
  state.counters["ratio"] = reference / seconds;
  state.counters["main_thread_ms"] = mainThread * 1000.0 / double(state.iterations());
}
BENCHMARK(AsyncLoaderBatch)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
