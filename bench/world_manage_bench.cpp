// The world's manage pass over 10,000 ready components (5,000 started
// actors of two components each, priorities mixed) beside a plain loop that
// makes the same Manage calls on the same components in the order they were
// made, which is also their order in memory. The goal is that the pass costs
// at most 1.5 times the plain loop: the checks of the pass (actor started,
// component ready, a removal during the pass) and its deterministic order
// must stay cheap. The plain loop is also timed in the world's order, which
// shows what the order alone costs.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/interleaved_runs.h"
#include "bench/min_ratio_reporter.h"
#include "engine/game/game_context.h"
#include "engine/game/world.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component.h"
#include "engine/gameservices/component_work_list.h"
#include "engine/gameservices/object_factory.h"
#include "engine/graphics/graph_node_chunk_pool.h"

namespace Arvenne::Game::Bench {

// Counts its calls, so the call cannot be dropped.
class ManagedComponent : public GameServices::Component {
  QV_MEMBER_REGISTRY(ManagedComponent);

 public:
  ManagedComponent(GameServices::Actor& owner, GameServices::CreationDesc& desc) : Component(owner, desc) {
    m_iPriority = static_cast<int16_t>(s_iNextPriority);
    s_iNextPriority = (s_iNextPriority * 7 + 3) % 11;
    RegisterCallback(E_CALLBACK_MANAGE);
  }
  int Manage(GameContext&) override {
    ++m_uiCalls;
    return 0;
  }
  static inline int s_iNextPriority = 0;
  uint32_t m_uiCalls = 0;
};

}  // namespace Arvenne::Game::Bench

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Game::Bench::ManagedComponent, "Arvenne::Game::Bench::ManagedComponent",
                          Arvenne::GameServices::Component)

namespace Arvenne::Game::Bench {

void ManagedComponent::DeclareMyMembers(Core::MemberMap&) {}

namespace {

constexpr int c_iActorCount = 5000;
constexpr int c_iComponentsPerActor = 2;
constexpr int c_iComponentCount = c_iActorCount * c_iComponentsPerActor;

// The factory, the actors and a running world holding every component.
struct Scene {
  Scene() {
    Graphics::GraphNodeChunkPool::s_oInstance.Create();
    GameServices::ObjectFactory::CreateInstance();
    GameServices::ObjectFactory& factory = *GameServices::ObjectFactory::GetInstance();
    factory.RegisterComponent<ManagedComponent>();
    const StringId type = Core::TypeInfoTraits<ManagedComponent>::GetTypeInfo()->GetTypeName();
    m_pRoot = factory.CreateActor(String("Root"), nullptr, false, GameServices::Actor::E_TYPE_LAYER);
    for (int i = 0; i < c_iActorCount; ++i) {
      GameServices::Actor* actor =
          factory.CreateActor(String("Actor"), m_pRoot, false, GameServices::Actor::E_TYPE_CLASSIC);
      for (int c = 0; c < c_iComponentsPerActor; ++c) {
        GameServices::Component* component = factory.CreateComponent(type, actor, false);
        component->SetComponentState(GameServices::Component::E_STATE_READY);
        m_aComponents.push_back(component);
      }
    }
    // Started without running the components' own start.
    GameServices::ComponentWorkList unused;
    m_pRoot->StartRecursive(&unused, false);
    m_oWorld.Start();
    for (GameServices::Component* component : m_aComponents) m_oWorld.RegisterCallbacks(component);
    m_oWorld.OnManage(&m_oContext);
  }
  ~Scene() {
    m_oWorld.ClearEventCallbacks();
    GameServices::ObjectFactory::GetInstance()->DestroyActor(m_pRoot, true);
    GameServices::ObjectFactory::DestroyInstance();
    Graphics::GraphNodeChunkPool::s_oInstance.Destroy();
  }

  GameContext m_oContext;
  World m_oWorld;
  GameServices::Actor* m_pRoot = nullptr;
  std::vector<GameServices::Component*> m_aComponents;
};

// Made by main around the runs.
Scene* g_pScene = nullptr;
Scene& GetScene() { return *g_pScene; }

void WorldOnManage(benchmark::State& state) {
  Scene& scene = GetScene();
  for (auto _ : state) {
    if (scene.m_oWorld.OnManage(&scene.m_oContext) != 0) state.SkipWithError("the pass failed");
  }
  state.SetItemsProcessed(state.iterations() * c_iComponentCount);
}

void PlainLoop(benchmark::State& state) {
  Scene& scene = GetScene();
  for (auto _ : state) {
    for (GameServices::Component* component : scene.m_aComponents)
      if (component->Manage(scene.m_oContext) != 0) state.SkipWithError("a call failed");
  }
  state.SetItemsProcessed(state.iterations() * c_iComponentCount);
}

void PlainLoopWorldOrder(benchmark::State& state) {
  Scene& scene = GetScene();
  const World::ComponentArray& list = scene.m_oWorld.GetCallbackList(0);
  for (auto _ : state) {
    for (GameServices::Component* component : list)
      if (component->Manage(scene.m_oContext) != 0) state.SkipWithError("a call failed");
  }
  state.SetItemsProcessed(state.iterations() * c_iComponentCount);
}

// The least of several runs is the figure least disturbed by other work on
// the machine.
BENCHMARK(WorldOnManage)->Apply(Arvenne::Bench::RepeatedWithLeast)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainLoopWorldOrder)->Apply(Arvenne::Bench::RepeatedWithLeast)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainLoop)->Apply(Arvenne::Bench::RepeatedWithLeast)->Unit(benchmark::kMicrosecond);

int Run(int argc, char** argv) {
  Arvenne::Bench::InitializeInterleaved(argc, argv);
  Scene scene;
  g_pScene = &scene;
  // Nothing in either loop waits: processor time keeps other work on the
  // machine off both sides.
  Arvenne::Bench::MinRatioReporter reporter(Arvenne::Bench::MinRatioReporter::Time::E_PROCESSOR, nullptr);
  reporter.AddRatio("WorldOnManage", "PlainLoop", "World::OnManage / plain loop (goal <= 1.5)");
  // The same plain loop in the world's order: what the order alone costs.
  reporter.AddRatio("PlainLoopWorldOrder", "PlainLoop", "plain loop in the world's order / plain loop");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios(nullptr);
  g_pScene = nullptr;
  return 0;
}

}  // namespace
}  // namespace Arvenne::Game::Bench

int main(int argc, char** argv) {
  Arvenne::Game::Bench::Run(argc, argv);
  benchmark::Shutdown();
  return 0;
}
