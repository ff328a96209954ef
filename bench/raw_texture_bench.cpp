// Raw images beside their plain references, in one run:
// - LoadRAW of a compressed 1024 × 1024 float image from a host file, against
//   inflating the same bytes (already in memory) through the deflate adapter
//   alone (goal <= 1.1);
// - 1M bilinear Sample calls against 1M GetDataClamped reads (goal <= 4).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/interleaved_runs.h"
#include "bench/min_ratio_reporter.h"
#include "engine/filesystem/deflate.h"
#include "engine/filesystem/host_path.h"
#include "engine/image/raw_texture.h"

using namespace Arvenne;
using namespace Arvenne::Graphics;

namespace {

constexpr int c_iSide = 1024;
constexpr int c_iSamples = 1000000;

struct Fixture {
  Fixture() {
    std::string pattern = (std::filesystem::temp_directory_path() / "arvenne_bench_XXXXXX").string();
    sFolder = mkdtemp(pattern.data());
    sHost = sFolder + "/HEIGHTS.RAW";
    RawTextureDesc desc;
    desc.iWidth = desc.iHeight = c_iSide;
    if (xImage.Create(desc) != 0) std::abort();
    for (int y = 0; y < c_iSide; ++y)
      for (int x = 0; x < c_iSide; ++x) xImage.SetData(x, y, float((x * 7 + y * 3) % 512) * 0.25f);
    aCompressed.resize(Core::DeflateBound(xImage.GetRawSize()));
    aCompressed.resize(Core::DeflateZlib(reinterpret_cast<const uint8_t*>(xImage.GetBuffer()), xImage.GetRawSize(),
                                         aCompressed.data(), uint32_t(aCompressed.size())));
    std::ofstream(sHost, std::ios::binary).write(reinterpret_cast<const char*>(aCompressed.data()),
                                                 std::streamsize(aCompressed.size()));
  }
  ~Fixture() { std::filesystem::remove_all(sFolder); }

  std::string sFolder;
  std::string sHost;
  RawTexture<float> xImage;
  std::vector<uint8_t> aCompressed;
};

Fixture& Shared() {
  static Fixture s_oFixture;
  return s_oFixture;
}

void LoadRawCompressed(benchmark::State& state) {
  Fixture& f = Shared();
  const Core::PhysicalPath path = Core::HostPath::FromPosix(f.sHost.c_str());
  RawTextureDesc desc;
  desc.iWidth = desc.iHeight = c_iSide;
  RawTexture<float> image;
  for (auto _ : state) {
    if (image.LoadRAW(desc, path, Compressed, false) != 0) std::abort();
    benchmark::DoNotOptimize(image.GetBuffer());
  }
}
BENCHMARK(LoadRawCompressed)->Unit(benchmark::kMillisecond)->Apply(Arvenne::Bench::RepeatedWithLeast);

void InflateAlone(benchmark::State& state) {
  Fixture& f = Shared();
  std::vector<uint8_t> out(f.xImage.GetRawSize());
  for (auto _ : state) {
    Core::Inflater inflater(true);
    uint32_t consumed = 0;
    uint32_t produced = 0;
    inflater.Run(f.aCompressed.data(), uint32_t(f.aCompressed.size()), out.data(), uint32_t(out.size()), consumed,
                 produced);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(InflateAlone)->Unit(benchmark::kMillisecond)->Apply(Arvenne::Bench::RepeatedWithLeast);

void Sample1M(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    float sum = 0.0f;
    for (int i = 0; i < c_iSamples; ++i) {
      const float u = float((i * 37) & 1023) * (1.0f / 1024.0f);
      const float v = float((i * 91) & 1023) * (1.0f / 1024.0f);
      sum += f.xImage.Sample(u, v, &RawTexture<float>::Lerp);
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(Sample1M)->Unit(benchmark::kMillisecond)->Apply(Arvenne::Bench::RepeatedWithLeast);

void GetDataClamped1M(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    float sum = 0.0f;
    for (int i = 0; i < c_iSamples; ++i) sum += f.xImage.GetDataClamped((i * 37) & 1023, (i * 91) & 1023);
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(GetDataClamped1M)->Unit(benchmark::kMillisecond)->Apply(Arvenne::Bench::RepeatedWithLeast);

}  // namespace

int main(int argc, char** argv) {
  Arvenne::Bench::InitializeInterleaved(argc, argv);
  Arvenne::Bench::MinRatioReporter reporter(Arvenne::Bench::MinRatioReporter::Time::E_PROCESSOR, nullptr);
  reporter.AddRatio("LoadRawCompressed", "InflateAlone", "compressed LoadRAW 1024 x 1024 float / inflate alone (goal <= 1.1)");
  reporter.AddRatio("Sample1M", "GetDataClamped1M", "1M Sample / 1M GetDataClamped (goal <= 4)");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios(nullptr);
  benchmark::Shutdown();
  return 0;
}
