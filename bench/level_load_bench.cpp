// A 5,000-actor binary level chunk loaded through the level loader's frame
// step, with no frame pacing (UpdateLevelLoad called until the chunk is
// ready), beside the level serializer alone doing the reading and building
// part of the same load (read, four actor passes, end). The loader adds the
// batch and user steps, the layers, the component start and the ready wait;
// the goal is that the whole load costs at most 1.25 times the serializer's
// part. Also printed: how many frames the load takes at the usual 6 ms
// budget per frame.
#include <benchmark/benchmark.h>

#include "bench/interleaved_runs.h"
#include "bench/min_ratio_reporter.h"
#include "engine/filesystem/memory_file.h"
#include "engine/game/game_context.h"
#include "engine/game/level_chunk.h"
#include "engine/game/level_loader.h"
#include "engine/game/level_manager.h"
#include "engine/game/level_serializer.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component.h"
#include "engine/gameservices/object_factory.h"
#include "engine/graphics/graph_node_chunk_pool.h"
#include "engine/reflection/member_makers.h"
#include "tools/level_writer/level_writer.h"

namespace Arvenne::GameServices::Bench {

class LoadBenchComponent : public Component {
  QV_MEMBER_REGISTRY(LoadBenchComponent);

 public:
  LoadBenchComponent(Actor& owner, CreationDesc& desc) : Component(owner, desc) {}
  float m_fSpeed = 0.0f;
};

}  // namespace Arvenne::GameServices::Bench

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::Bench::LoadBenchComponent,
                          "Arvenne::GameServices::Bench::LoadBenchComponent", Arvenne::GameServices::Component)

namespace Arvenne::GameServices::Bench {

void LoadBenchComponent::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Speed", &LoadBenchComponent::m_fSpeed));
}

namespace {

constexpr int c_iActorCount = 5000;
constexpr const char* c_szChunkPath = "DATA:/LEVELS/BENCH/BENCH.QLM";

// The factory, a context and the baked chunk, made once.
struct Setup {
  Array<uint8_t> aBytes;
  Game::GameContext* pContext = nullptr;

  Setup() {
    Graphics::GraphNodeChunkPool::s_oInstance.Create();
    ObjectFactory::CreateInstance();
    ObjectFactory& factory = *ObjectFactory::GetInstance();
    factory.RegisterComponent<LoadBenchComponent>();
    pContext = new Game::GameContext();
    Tools::LevelContent content;
    content.oInfo.m_bPresent = true;
    content.oInfo.m_vTileSize = Math::Vector3(1024.0f, 1024.0f, 0.0f);
    Array<ActorDesc*> descs;
    // Ten layers of 500 actors.
    for (int layer = 0; layer < 10; ++layer) {
      ActorDesc* folder = factory.AllocateActorDesc();
      folder->m_sName = String("Layer_") + char('A' + layer);
      folder->m_uiUID = uint32_t(100000 + layer);
      for (int i = 0; i < c_iActorCount / 10; ++i) {
        ActorDesc* child = factory.AllocateActorDesc();
        child->m_sName = "Actor";
        child->m_uiUID = uint32_t(1 + layer * 1000 + i);
        child->m_vPosition = Math::Vector3(float(i), float(layer), 0.0f);
        ComponentDesc* component = factory.AllocateComponentDesc();
        component->m_TypeName = Core::TypeInfoTraits<LoadBenchComponent>::GetTypeInfo()->GetTypeName();
        Core::MemberRegistryDesc::GenericProperty speed{StringId("Speed")};
        speed.value = "2.5";
        component->AddOrReplaceProperty(speed);
        child->m_oComponents.push_back(component);
        folder->m_oChildren.push_back(ActorDesc::ChildPair(child->m_uiUID, child));
      }
      content.aActors.push_back(folder);
      descs.push_back(folder);
    }
    Tools::LevelWriter::WriteBinary(content, aBytes);
    for (ActorDesc* desc : descs) factory.FreeActorDesc(desc);
  }

  Core::StrongPtr<Core::VirtualFile> File() const {
    Core::StrongPtr<Core::MemoryFile> file(Core::MemoryFile::New());
    Core::MemoryFile::Desc desc;
    desc.oPath = Core::VirtualPath(c_szChunkPath);
    desc.pData = const_cast<uint8_t*>(aBytes.data());
    desc.uiSize = aBytes.size();
    file->Create(&desc);
    return Core::StrongPtr<Core::VirtualFile>(file.Get());
  }
};

Setup& GetSetup() {
  static Setup s_oSetup;
  return s_oSetup;
}

void DestroyLevelActors() {
  ObjectFactory& factory = *ObjectFactory::GetInstance();
  Array<Actor*> actors;
  for (const auto& entry : Actor::s_oActors) actors.push_back(entry);
  for (Actor* actor : actors)
    if (actor->GetParent() == nullptr) factory.DestroyActor(actor, true);
}

// Loads the chunk through the loader; the number of frames it took.
int LoadThroughLoader() {
  Setup& setup = GetSetup();
  Core::StrongPtr<Level> level(new Level(String(c_szChunkPath)));
  level->Create();
  Game::LevelLoader& loader = *level->GetLevelLoader();
  Game::LevelChunk* chunk = level->GetMainLevelChunk();
  bool delivered = false;
  float progress = 0.0f;
  int frames = 0;
  while (loader.IsLoading()) {
    // No asynchronous loader runs: the file arrives as its batch would have
    // brought it, once the batch step has passed.
    if (!delivered && chunk->GetState() == Game::LevelChunk::E_STATE_LOAD_USER) {
      Core::StrongPtr<Core::VirtualFile> file = setup.File();
      Game::LevelLoader::ReceiveLevelFile(file);
      delivered = true;
    }
    if (loader.UpdateLevelLoad(setup.pContext, progress) != 0) return -1;
    ++frames;
  }
  return chunk->GetState() == Game::LevelChunk::E_STATE_READY ? frames : -1;
}

void LoaderUnbudgeted(benchmark::State& state) {
  GetSetup();
  int frames = 0;
  for (auto _ : state) {
    frames = LoadThroughLoader();
    state.PauseTiming();
    if (frames < 0) state.SkipWithError("the load failed");
    DestroyLevelActors();
    state.ResumeTiming();
  }
  state.counters["frames_at_6ms"] = frames;
}

void SerializerAlone(benchmark::State& state) {
  Setup& setup = GetSetup();
  for (auto _ : state) {
    LevelSerializer serializer(ObjectFactory::GetInstance());
    serializer.LoadLevelBegin();
    if (serializer.LoadLevel(setup.File(), true) != 0) state.SkipWithError("the read failed");
    serializer.LoadLevelActorHierarchy();
    float progress = 0.0f;
    while (serializer.AllocateNextLevelActor(progress)) {
    }
    while (serializer.DeserializeNextLevelActor(progress)) {
    }
    while (serializer.DeserializeNextLevelActorComponents(progress)) {
    }
    while (serializer.FinalizeNextLevelActor(progress)) {
    }
    while (!serializer.LoadLevelEnd()) {
    }
    state.PauseTiming();
    DestroyLevelActors();
    state.ResumeTiming();
  }
}

BENCHMARK(LoaderUnbudgeted)->Apply(Arvenne::Bench::RepeatedWithLeast)->Unit(benchmark::kMillisecond);
BENCHMARK(SerializerAlone)->Apply(Arvenne::Bench::RepeatedWithLeast)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace Arvenne::GameServices::Bench

int main(int argc, char** argv) {
  Arvenne::Bench::InitializeInterleaved(argc, argv);
  // Nothing waits in either load: processor time keeps other work on the
  // machine off both sides.
  Arvenne::Bench::MinRatioReporter reporter(Arvenne::Bench::MinRatioReporter::Time::E_PROCESSOR, "frames_at_6ms");
  reporter.AddRatio("LoaderUnbudgeted", "SerializerAlone", "loader / serializer alone (goal <= 1.25)");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios("frames of the load at 6 ms per frame");
  benchmark::Shutdown();
  return 0;
}
