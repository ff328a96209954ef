// Volume triggers. First: 100 triggers, each walking 1,000 triggering
// actors, beside a plain loop that makes the same box tests (inverse of the
// trigger's world matrix, each actor's position through it) over the same
// actors; goal: the triggers' pass costs at most 1.5 times the plain loop.
// Second: a script trigger's call of its level function beside a bare
// lua_pcall of the same function with the same arguments; goal: at most 2
// times. Both on processor time.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "bench/interleaved_runs.h"
#include "bench/min_ratio_reporter.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/lua_engine.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "engine/gameservices/trigger_base.h"
#include "engine/graphics/graph_node_chunk_pool.h"
#include "engine/lua/lua_core.h"
#include "engine/lua/lua_script.h"

namespace Arvenne::GameServices::Bench {

// Counts what fires, so nothing is optimised away.
class CountingAction : public TriggerAction {
  QV_MEMBER_REGISTRY(CountingAction);

 public:
  CountingAction(Actor& owner, CreationDesc& desc) : TriggerAction(owner, desc) {}
  bool DoTrigger(Actor*, TriggerBase*, TriggerBase::Flag) override {
    ++m_uiCalls;
    return true;
  }
  uint32_t m_uiCalls = 0;
};

}  // namespace Arvenne::GameServices::Bench

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::Bench::CountingAction,
                          "Arvenne::GameServices::Bench::CountingAction", Arvenne::GameServices::TriggerAction)

namespace Arvenne::GameServices::Bench {

void CountingAction::DeclareMyMembers(Core::MemberMap&) {}

namespace {

constexpr int c_iTriggerCount = 100;
constexpr int c_iActorCount = 1000;

struct Scene {
  Scene() {
    Graphics::GraphNodeChunkPool::s_oInstance.Create();
    Core::LuaScript::CreateGlobalInstance();
    ObjectFactory::CreateInstance();
    ObjectFactory& factory = *ObjectFactory::GetInstance();
    factory.RegisterComponent<TriggerBase>();
    factory.RegisterComponent<TriggeringType>();
    factory.RegisterComponent<ScriptTriggerAction>();
    factory.RegisterComponent<CountingAction>();
    Game::GameContext::Desc desc;
    desc.pGameEngine = &m_oEngine;
    m_oContext.Create(&desc);
    m_pScriptEngine = new LUA::LUAEngine();
    const LUA::LUAEngine::Desc engineDesc(StringId("LUAEngine"), Game::E_STACK_LEVEL_CORE, 10, 4194304);
    m_pScriptEngine->Create(&m_oEngine, &engineDesc);
    m_pScriptEngine->OnLoaded(&m_oContext, nullptr);

    // A 10 by 10 grid of boxes 8 units wide, 20 units apart; the actors
    // scattered over the 200 by 200 square, about a sixth inside a box.
    uint32_t seed = 12345;
    const auto next = [&seed]() {
      seed = seed * 1664525u + 1013904223u;
      return float(seed >> 8) / float(1u << 24);
    };
    CreationDesc creation;
    for (int i = 0; i < c_iTriggerCount; ++i) {
      Actor* actor = factory.CreateActor(String("Trigger"), nullptr, false, Actor::E_TYPE_CLASSIC);
      factory.CreateComponent(Core::TypeInfoTraits<CountingAction>::GetTypeInfo()->GetTypeName(), actor, false);
      m_aTriggers.push_back(static_cast<TriggerBase*>(
          factory.CreateComponent(Core::TypeInfoTraits<TriggerBase>::GetTypeInfo()->GetTypeName(), actor, false)));
      actor->PostObjectInit(creation);
      actor->Start();
      // World matrices written whole take effect at once.
      actor->SetWorldMatrix(Math::Matrix34(
          Math::Vector3(float(i % 10) * 20.0f + 10.0f, float(i / 10) * 20.0f + 10.0f, 0.0f), Math::Vector3(4, 4, 50)));
    }
    for (int i = 0; i < c_iActorCount; ++i) {
      Actor* actor = factory.CreateActor(String("Car"), nullptr, false, Actor::E_TYPE_CLASSIC);
      factory.CreateComponent(Core::TypeInfoTraits<TriggeringType>::GetTypeInfo()->GetTypeName(), actor, false);
      actor->PostObjectInit(creation);
      actor->Start();
      const float x = next() * 200.0f;
      actor->SetWorldMatrix(Math::Matrix34(x, next() * 200.0f, 0.0f));
      m_aActors.push_back(actor);
    }

    // The script call: an action whose level function does a little work.
    m_pGate = factory.CreateActor(String("Gate"), nullptr, false, Actor::E_TYPE_CLASSIC);
    m_pScriptAction = static_cast<ScriptTriggerAction*>(factory.CreateComponent(
        Core::TypeInfoTraits<ScriptTriggerAction>::GetTypeInfo()->GetTypeName(), m_pGate, false));
    m_pScriptAction->SetScriptFunction("OnGate");
    lua_State* L = Core::LuaScript::GetInstance()->GetLuaState();
    luaL_dostring(L, "count = 0 Level = { OnGate = function(own, other, flags) count = count + flags end }");
    // The bare call passes the same tables the action passes.
    LUA::LUAEngine::PushActorInstance(L, m_pGate);
    m_iGateRef = luaL_ref(L, LUA_REGISTRYINDEX);
    LUA::LUAEngine::PushActorInstance(L, m_aActors[0]);
    m_iCarRef = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  ~Scene() {
    m_pScriptEngine->Unlink();
    ObjectFactory::DestroyInstance();
    Core::LuaScript::DestroyGlobalInstance();
    Graphics::GraphNodeChunkPool::s_oInstance.Destroy();
  }

  Game::GameEngine m_oEngine;
  Game::GameContext m_oContext;
  LUA::LUAEngine* m_pScriptEngine = nullptr;
  std::vector<TriggerBase*> m_aTriggers;
  std::vector<Actor*> m_aActors;
  Actor* m_pGate = nullptr;
  ScriptTriggerAction* m_pScriptAction = nullptr;
  int m_iGateRef = 0;
  int m_iCarRef = 0;
};

Scene* g_pScene = nullptr;

void TriggersManage(benchmark::State& state) {
  Scene& scene = *g_pScene;
  for (auto _ : state)
    for (TriggerBase* trigger : scene.m_aTriggers) trigger->Manage(scene.m_oContext);
  state.SetItemsProcessed(state.iterations() * c_iTriggerCount * c_iActorCount);
}

void PlainBoxTests(benchmark::State& state) {
  Scene& scene = *g_pScene;
  uint32_t inside = 0;
  for (auto _ : state) {
    for (TriggerBase* trigger : scene.m_aTriggers) {
      Math::Matrix44 inverse;
      Math::Matrix44(trigger->GetOwner()->GetWorldMatrix()).Inverse(inverse);
      const float* m = inverse.m;
      for (const Actor* actor : scene.m_aActors) {
        const Math::Matrix34& world = actor->GetWorldMatrix();
        const float x = world.m[3], y = world.m[7], z = world.m[11];
        bool in = true;
        for (int row = 0; row < 3 && in; ++row) {
          const float c = m[row * 4] * x + m[row * 4 + 1] * y + m[row * 4 + 2] * z + m[row * 4 + 3];
          in = c >= -1.0f && c <= 1.0f;
        }
        inside += in ? 1u : 0u;
      }
    }
    benchmark::DoNotOptimize(inside);
  }
  state.SetItemsProcessed(state.iterations() * c_iTriggerCount * c_iActorCount);
}

void ScriptTriggerCall(benchmark::State& state) {
  Scene& scene = *g_pScene;
  for (auto _ : state) scene.m_pScriptAction->DoTrigger(scene.m_aActors[0], nullptr, TriggerBase::E_FLAG_INSIDE);
}

void BareLuaPcall(benchmark::State& state) {
  Scene& scene = *g_pScene;
  lua_State* L = Core::LuaScript::GetInstance()->GetLuaState();
  for (auto _ : state) {
    lua_getglobal(L, "Level");
    lua_getfield(L, -1, "OnGate");
    lua_rawgeti(L, LUA_REGISTRYINDEX, scene.m_iGateRef);
    lua_rawgeti(L, LUA_REGISTRYINDEX, scene.m_iCarRef);
    lua_pushinteger(L, TriggerBase::E_FLAG_INSIDE);
    if (lua_pcall(L, 3, 0, 0) != 0) lua_pop(L, 1);
    lua_pop(L, 1);
  }
}

BENCHMARK(TriggersManage)->Apply(Arvenne::Bench::RepeatedWithLeast)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainBoxTests)->Apply(Arvenne::Bench::RepeatedWithLeast)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScriptTriggerCall)->Apply(Arvenne::Bench::RepeatedWithLeast);
BENCHMARK(BareLuaPcall)->Apply(Arvenne::Bench::RepeatedWithLeast);

}  // namespace
}  // namespace Arvenne::GameServices::Bench

int main(int argc, char** argv) {
  Arvenne::Bench::InitializeInterleaved(argc, argv);
  {
    Arvenne::GameServices::Bench::Scene scene;
    Arvenne::GameServices::Bench::g_pScene = &scene;
    Arvenne::Bench::MinRatioReporter reporter(Arvenne::Bench::MinRatioReporter::Time::E_PROCESSOR, nullptr);
    reporter.AddRatio("TriggersManage", "PlainBoxTests", "100 triggers x 1,000 actors / plain box tests (goal <= 1.5)");
    reporter.AddRatio("ScriptTriggerCall", "BareLuaPcall", "script trigger call / bare lua_pcall (goal <= 2)");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(nullptr);
    Arvenne::GameServices::Bench::g_pScene = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
