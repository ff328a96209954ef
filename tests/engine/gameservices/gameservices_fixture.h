// Shared set-up of the actor and component tests: the graph node pool, an
// object factory with the test component classes registered, and a game
// context (editor or not) for the hooks. Test components write what happens
// to them into a journal, so a test reads back the order of the hooks.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/string.h"
#include "engine/game/game_context.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component.h"
#include "engine/gameservices/component_work_list.h"
#include "engine/gameservices/entity_holder.h"
#include "engine/gameservices/object_factory.h"
#include "engine/graphics/graph_node.h"
#include "engine/graphics/graph_node_chunk_pool.h"

namespace Arvenne::GameServices::Test {

// Every hook call, as "<hook> <label>", in order.
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> s_aJournal;
  return s_aJournal;
}

// A component whose hooks record themselves and answer what the test asks.
// Its priority is taken from NextPriority() at construction, since creators
// construct components from the actor and the creation description alone.
class TestComponent : public Component {
  QV_MEMBER_REGISTRY(TestComponent);

 public:
  TestComponent(Actor& owner, CreationDesc& desc);
  ~TestComponent() override;

  static int& NextPriority();
  static StringId TypeName();

  std::string m_sLabel;
  int m_iInitResult = 0;
  int m_iStartResult = 0;
  int m_iStopResult = 0;
  // Readiness: ready once this many readiness calls were made (0: at once);
  // a negative count never becomes ready.
  int m_iReadyAfter = 0;
  int m_iReadinessCalls = 0;
  float m_fProgress = 1.0f;
  bool m_bProgressGrows = false;
  // Run inside Start, before it answers.
  std::function<void()> m_fnOnStart;
  // Run inside PostObjectInit.
  std::function<void()> m_fnOnInit;
  // Notices received: "<kind> <uid> <depth> <property>".
  std::vector<std::string> m_aNotices;
  int m_iTeleports = 0;
  // An actor reference and a list of them, for UID changes.
  EntityProperty m_oTarget;
  EntityPropertyVector m_oTargets;

  void OnActorPropertyModified(const StringId& property, bool flag) override;
  void OnChildrenActorPropertyModified(uint32_t uid, int depth, const StringId& property, bool flag) override;
  void OnParentActorPropertyModified(uint32_t uid, int depth, const StringId& property, bool flag) override;
  void OnTeleport(const Math::Matrix34& matrix) override { ++m_iTeleports; }

 protected:
  int PostObjectInit(CreationDesc& desc) override;
  int Start(Game::GameContext& context) override;
  int UpdateTillReady(Game::GameContext& context, float& progress, bool& ready) override;
  int Stop(Game::GameContext& context) override;
};

// Derives from TestComponent, for look-ups by a base class's name.
class DerivedTestComponent : public TestComponent {
  QV_MEMBER_REGISTRY(DerivedTestComponent);

 public:
  using TestComponent::TestComponent;
  static StringId TypeName();
};

// Another class, never registered by the fixture.
class OtherTestComponent : public Component {
  QV_MEMBER_REGISTRY(OtherTestComponent);

 public:
  OtherTestComponent(Actor& owner, CreationDesc& desc) : Component(owner, desc) {}
  static StringId TypeName();
};

// The factory constructs actors only for itself; a test constructs one of
// these directly to reach the steps the factory runs (an actor before its
// initialisation, the protected passes).
class TestActor : public Actor {
 public:
  TestActor(const String& name, uint32_t uid) : Actor(name, uid, *ObjectFactory::GetInstance()) {}
  ~TestActor() override = default;
  using Actor::InternalStart;
  using Actor::InternalStop;
  using Actor::InternalUpdateTillReady;
};

// A context whose editor switch a test sets.
class TestContext : public Game::GameContext {
 public:
  void SetEditor(bool editor) { m_bEditor = editor; }
};

class GameServicesFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  ObjectFactory& Factory() { return *ObjectFactory::GetInstance(); }
  // An actor from the factory under `parent`.
  Actor* MakeActor(const char* name, Actor* parent = nullptr, Actor::Type type = Actor::E_TYPE_CLASSIC);
  // A TestComponent of that priority and label on the actor (not
  // initialised).
  TestComponent* AddComponent(Actor* actor, int priority, const char* label);

  TestContext m_oContext;
};

// Labels of the journal entries of one hook, in order.
std::vector<std::string> Entries(const char* hook);

}  // namespace Arvenne::GameServices::Test
