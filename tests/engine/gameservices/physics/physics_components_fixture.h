// Shared set-up of the physics component tests: a tuning file, the global
// script host, the graph node pool, a scripted clock, an engine object (the
// application that receives the step events), a game context, the physics
// manager and the object factory with the physics components registered.
// A recorder component writes what reaches it into a journal.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component.h"
#include "engine/gameservices/object_factory.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "engine/gameservices/physics/physics_settings.h"
#include "engine/gameservices/physics/rigid_body.h"
#include "engine/gameservices/physics/shape_collider.h"
#include "engine/graphics/graph_node.h"
#include "engine/graphics/graph_node_chunk_pool.h"
#include "engine/lua/lua_script.h"
#include "engine/physics/physics_actor.h"
#include "tests/engine/resource/resource_test_files.h"

namespace Arvenne::GameServices::PhysicsTest {

std::vector<std::string>& Journal();

// Records the physics notifications and step hooks it receives as
// "<what> <actor>[ <detail>]".
class RecorderComponent : public Component {
  QV_MEMBER_REGISTRY(RecorderComponent);

 public:
  RecorderComponent(Actor& owner, CreationDesc& desc);
  static StringId TypeName();

  void OnCollisionPhysics(const CollisionInfo& info) override;
  void OnCollisionGameplay(const CollisionInfo& info) override;
  void OnTriggerPhysics(const TriggerInfo& info) override;
  void OnTriggerGameplay(const TriggerInfo& info) override;
  int BeforePhysicsStep(Game::GameContext& context) override;
  int AfterPhysicsStep(Game::GameContext& context) override;

  std::string m_sLabel;
  // Run at the start of the gameplay collision hook.
  std::function<void()> m_fnOnGameplay;
  std::function<void()> m_fnOnPhysics;
};

// The application of the tests: an engine object that journals its step
// events and answers what the test asks.
class TestEngine : public Game::GameEngine {
 public:
  int OnBeforePhysicsStep(Game::GameContext* context) override;
  int OnAfterPhysicsStep(Game::GameContext* context) override;
  // The before-step event of this step (counted from 0 over the run) fails.
  int m_iFailBeforeStep = -1;
  int m_iBeforeSteps = 0;
  bool m_bJournal = true;
  std::vector<bool> m_aOnFrequency2;
};

class TestContext : public Game::GameContext {
 public:
  void SetEditor(bool editor) { m_bEditor = editor; }
};

// Every collision-group pair collides.
std::string AllGroupsTuning();
// A clock whose every frame lasts what the test says (the clock's fixed
// step), made the process's clock for its lifetime.
class ScriptedClock {
 public:
  ScriptedClock();
  ~ScriptedClock();
  // The next frame lasts `ms` milliseconds.
  void Frame(uint32_t ms);
  Core::Clock& Get() { return m_oClock; }

 private:
  Core::Clock m_oClock;
  Core::Clock* m_pPrevious = nullptr;
};

class PhysicsComponentsFixture : public ::testing::Test {
 protected:
  void SetUp() override { Build(false); }
  void TearDown() override { Teardown(); }

  void Build(bool threaded, bool editor = false);
  void Teardown();

  ObjectFactory& Factory() { return *ObjectFactory::GetInstance(); }
  PhysicsManager& Manager() { return *PhysicsManager::GetInstance(); }
  CreationDesc& Desc() { return Factory().GetCreationDesc(); }

  Actor* MakeActor(const char* name, const Math::Vector3& position, Actor* parent = nullptr);
  // A component of that registered type, not initialised.
  template <class T>
  T* Add(Actor* actor) {
    return static_cast<T*>(
        Factory().CreateComponent(Core::TypeInfoTraits<T>::GetTypeInfo()->GetTypeName(), actor, false));
  }
  RecorderComponent* AddRecorder(Actor* actor, const char* label);
  // Resources, initialisation and start of the actor and its subtree.
  void Initialise(Actor* actor);
  void StartActor(Actor* actor);
  // A box body: type 0 static, 1 dynamic, 2 kinematic; started.
  RigidBody* MakeBox(const char* name, const Math::Vector3& position, const Math::Vector3& size, int type,
                     const char* recorder = nullptr);
  static Core::GenericStringEnum TypeOf(int type);
  // One frame of `ms` milliseconds: start and wait.
  int Frame(uint32_t ms);

  Arvenne::Test::TestFileSystem m_oFiles;
  ScriptedClock* m_pClock = nullptr;
  TestEngine* m_pEngine = nullptr;
  TestContext* m_pContext = nullptr;
  bool m_bBuilt = false;
};

// The bits of a pose, for exact comparisons.
std::vector<uint32_t> PoseBits(const Math::Matrix34& pose);

}  // namespace Arvenne::GameServices::PhysicsTest
