// Reading one level chunk of 5,000 actors with 3 components each (three
// properties apiece) from its baked form beside its XML form, the same level
// written by the level writer in the same run. Read is what the level
// loader's read steps do: LoadLevel and the actor hierarchy, up to the
// descriptions the object factory builds from. The goal is that the baked
// file reads in at most half the time of the XML one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/interleaved_runs.h"
#include "engine/filesystem/memory_file.h"
#include "engine/game/level_serializer.h"
#include "engine/gameservices/object_factory.h"
#include "tools/level_writer/level_writer.h"

namespace Arvenne::GameServices::Bench {
namespace {

constexpr int c_iActors = 5000;

struct Files {
  std::string sXml;
  std::string sBinary;
};

const Files& LevelFiles() {
  static const Files s_oFiles = [] {
    Files files;
    ObjectFactory& factory = *ObjectFactory::GetInstance();
    const char* types[] = {"Bench::Mesh", "Bench::Light", "Bench::Trigger"};
    Tools::LevelContent content;
    content.oInfo.m_bPresent = true;
    Array<ActorDesc*> roots;
    for (int i = 0; i < c_iActors; ++i) {
      ActorDesc* actor = factory.AllocateActorDesc();
      actor->m_sName = String(("Actor" + std::to_string(i)).c_str());
      actor->m_uiUID = uint32_t(i + 1);
      actor->m_vPosition = Math::Vector3(float(i), 1.5f, -2.25f);
      actor->m_vRotation = Math::Vector3(0.0f, float(i % 360), 0.0f);
      for (const char* type : types) {
        ComponentDesc* component = factory.AllocateComponentDesc();
        component->m_TypeName = StringId(type);
        for (const char* name : {"Speed", "Label", "Offset"}) {
          Core::MemberRegistryDesc::GenericProperty property{StringId(name)};
          property.value = String(("value " + std::to_string(i % 97)).c_str());
          component->AddOrReplaceProperty(property);
        }
        actor->m_oComponents.push_back(component);
      }
      roots.push_back(actor);
      content.aActors.push_back(actor);
    }
    String xml;
    Tools::LevelWriter::WriteXml(content, xml);
    files.sXml = xml.c_str();
    Array<uint8_t> bytes;
    Tools::LevelWriter::WriteBinary(content, bytes);
    files.sBinary.assign(reinterpret_cast<const char*>(bytes.data()), size_t(bytes.size()));
    for (ActorDesc* root : roots) factory.FreeActorDesc(root);
    return files;
  }();
  return s_oFiles;
}

void Read(benchmark::State& state, bool binary) {
  const std::string& bytes = binary ? LevelFiles().sBinary : LevelFiles().sXml;
  Core::StrongPtr<LevelSerializer> serializer(new LevelSerializer(ObjectFactory::GetInstance()));
  for (auto _ : state) {
    Core::StrongPtr<Core::MemoryFile> file(Core::MemoryFile::New());
    Core::MemoryFile::Desc desc;
    desc.pData = const_cast<char*>(bytes.data());
    desc.uiSize = uint32_t(bytes.size());
    desc.bInPlace = true;
    file->Create(&desc);
    serializer->LoadLevelBegin();
    if (serializer->LoadLevel(Core::StrongPtr<Core::VirtualFile>(file.Get()), true) != 0)
      state.SkipWithError("LoadLevel failed");
    serializer->LoadLevelActorHierarchy();
    state.PauseTiming();
    if (serializer->GetLoadRecordCount() != c_iActors) state.SkipWithError("wrong actor count");
    while (!serializer->LoadLevelEnd()) {
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * c_iActors);
}

void ReadBinary(benchmark::State& state) { Read(state, true); }
void ReadXml(benchmark::State& state) { Read(state, false); }

void Repeated(benchmark::internal::Benchmark* b) {
  b->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics(
      "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

BENCHMARK(ReadBinary)->Apply(Repeated)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadXml)->Apply(Repeated)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.aggregate_name == "min") m_aBest[run.run_name.function_name] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio() const {
    const auto binary = m_aBest.find("ReadBinary");
    const auto xml = m_aBest.find("ReadXml");
    if (binary == m_aBest.end() || xml == m_aBest.end()) return;
    std::printf("\n5,000 actors x 3 components, least of 5 runs: baked %.2f ms, XML %.2f ms\n", binary->second,
                xml->second);
    std::printf("  %-38s %7.3f\n", "baked / XML (goal <= 0.5)", binary->second / xml->second);
  }

 private:
  std::map<std::string, double> m_aBest;
};

}  // namespace
}  // namespace Arvenne::GameServices::Bench

int main(int argc, char** argv) {
  Arvenne::Bench::InitializeInterleaved(argc, argv);
  Arvenne::GameServices::ObjectFactory::CreateInstance();
  Arvenne::GameServices::Bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  Arvenne::GameServices::ObjectFactory::DestroyInstance();
  benchmark::Shutdown();
  return 0;
}
