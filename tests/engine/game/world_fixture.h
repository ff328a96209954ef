// Shared set-up of the world and level chunk tests: the graph node pool, an
// object factory with two journaling component classes, a game context
// whose edit mode a test sets, and a bare engine that holds the world (so
// that components and actors find it the way they do in the game).
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/level_chunk.h"
#include "engine/game/world.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component.h"
#include "engine/gameservices/object_factory.h"

namespace Arvenne::Game::WorldTest {

// Every hook call, as "<hook> <label>", in order.
std::vector<std::string>& Journal();
// The labels of one hook's entries, in order.
std::vector<std::string> Entries(const char* hook);

// A component whose every hook journals itself and answers what the test
// sets. Its priority comes from NextPriority() at construction.
class HookComponent : public GameServices::Component {
  QV_MEMBER_REGISTRY(HookComponent);

 public:
  HookComponent(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  static int& NextPriority();

  std::string m_sLabel;
  int m_iResult = 0;
  // Readiness calls before it reports ready (negative: never).
  int m_iReadyAfter = 0;
  int m_iReadinessCalls = 0;
  float m_fProgress = 0.5f;
  // Iterative start and stop report done after this many calls.
  int m_iIterativeCalls = 1;
  int m_iStartCalls = 0;
  int m_iStopCalls = 0;
  // Run inside Manage, before it answers.
  std::function<void()> m_fnOnManage;

  int Manage(GameContext& context) override { return Hook("manage", m_fnOnManage); }
  int PostManage(GameContext& context) override { return Hook("postmanage"); }
  int PostUpdate(GameContext& context) override { return Hook("postupdate"); }
  int RenderDebug(GameContext& context) override { return Hook("renderdebug"); }
  int OnShift(GameContext& context, const Math::Vector3& shift) override { return Hook("shift"); }
  int BeforePhysicsStep(GameContext& context) override { return Hook("beforephysics"); }
  int AfterPhysicsStep(GameContext& context) override { return Hook("afterphysics"); }
  int DrawGizmo(const Graphics::ViewContext& view) override { return Hook("gizmo"); }

 protected:
  int StartIterative(GameContext& context, bool& done) override;
  int StopIterative(GameContext& context, bool& done) override;
  int UpdateTillReady(GameContext& context, float& progress, bool& ready) override;

 private:
  int Hook(const char* name, const std::function<void()>& action = {});
};

// A second class, to see classes grouped.
class OtherHookComponent : public HookComponent {
  QV_MEMBER_REGISTRY(OtherHookComponent);

 public:
  using HookComponent::HookComponent;
};

// A class whose before-step hooks may run side by side: the hook journals
// nothing (it may run on any thread) but counts its calls, notes how long
// the journal was and which thread ran it, and may hold its thread until a
// second thread has entered one of the class's hooks.
class BesidePeersComponent : public HookComponent {
  QV_MEMBER_REGISTRY(BesidePeersComponent);

 public:
  using HookComponent::HookComponent;
  bool CanStepBesidePeers() const override { return m_bBesidePeers; }
  int BeforePhysicsStep(GameContext& context) override;

  // Threads seen in the class's hooks (bit per scheduler thread index).
  static std::atomic<uint64_t>& Threads();
  // Hooks wait (up to a few seconds) for a second thread while this is set.
  static std::atomic<bool>& WaitForSecondThread();

  bool m_bBesidePeers = true;
  std::atomic<int> m_iCalls{0};
  size_t m_uiJournalSize = 0;
};

class TestContext : public GameContext {
 public:
  void SetEditorFeatures(bool on) { m_bEditorFeatures = on; }
};

class WorldFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  GameServices::ObjectFactory& Factory() { return *GameServices::ObjectFactory::GetInstance(); }
  World& GetWorld() { return *m_oEngine.GetWorld(); }
  GameServices::Actor* MakeActor(const char* name, GameServices::Actor* parent = nullptr,
                                 GameServices::Actor::Type type = GameServices::Actor::E_TYPE_CLASSIC);
  // A component of that class, priority and label on the actor; its
  // callback mask holds `callbacks` (bit per type).
  template <class T = HookComponent>
  T* AddComponent(GameServices::Actor* actor, int priority, const char* label, uint8_t callbacks = 0xFF) {
    HookComponent::NextPriority() = priority;
    auto* component = static_cast<T*>(
        Factory().CreateComponent(Core::TypeInfoTraits<T>::GetTypeInfo()->GetTypeName(), actor, false));
    if (component == nullptr) return nullptr;
    component->m_sLabel = label;
    for (int type = 0; type < World::c_iCallbackTypeCount; ++type)
      if ((callbacks >> type) & 1u) component->RegisterCallback(GameServices::Component::CallbackType(type));
    return component;
  }
  // Marks the actor started and the component ready, as a finished load
  // leaves them.
  static void MakeActive(GameServices::Component* component);
  // A running world whose lists hold the components.
  void Register(std::initializer_list<GameServices::Component*> components);

  GameEngine m_oEngine;
  TestContext m_oContext;
  World* m_pWorld = nullptr;
};

}  // namespace Arvenne::Game::WorldTest
