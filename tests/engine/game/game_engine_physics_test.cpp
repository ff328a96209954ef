// The physics manager's engine steps: made threaded at start-up with the
// material manager it needs, destroyed with what it made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game/engine_steps.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/world.h"
#include "engine/gameservices/object_factory.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "engine/lua/lua_script.h"
#include "engine/physics/physics_material.h"
#include "tests/engine/game/engine_fixture.h"
#include "tests/engine/resource/resource_test_files.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Game;
using Arvenne::GameServices::PhysicsManager;
using Arvenne::GameServices::PhysicsManagerDesc;
using Arvenne::Physics::PhysicalMaterialManager;

namespace {

int RunStep(GameEngine& engine, const char* name) {
  const EngineStepFunction step = EngineSteps::Find(name);
  EXPECT_NE(step, nullptr) << name;
  return step != nullptr ? step(engine) : -1;
}

class QuietEngine : public GameEngine {
 public:
  int ConfigurePhysics(PhysicsManagerDesc* desc) override {
    ++m_iConfigured;
    return GameEngine::ConfigurePhysics(desc);
  }
  int m_iConfigured = 0;
};

TEST(PhysicsSteps, TheManagerIsMadeThreadedOnceAndDestroyedWithWhatItMade) {
  Arvenne::Test::TestFileSystem files;
  const std::string tuning = "Physic.SetCollisionGroupPair(0, 0, true)";
  files.Add("TUNING:/PHYSIC.LUA", Arvenne::Test::Bytes(tuning.begin(), tuning.end()));
  ASSERT_EQ(Core::LuaScript::CreateGlobalInstance(), 0);
  QuietEngine engine;
  PhysicsManagerDesc desc;
  EXPECT_EQ(engine.ConfigurePhysics(nullptr), 0x10000);
  EXPECT_EQ(engine.ConfigurePhysics(&desc), 0);
  EXPECT_TRUE(desc.m_bThreaded);
  EXPECT_FALSE(desc.m_bDebugRender);
  EXPECT_FALSE(desc.m_bRemoteDebugging);
  EXPECT_EQ(desc.m_sRemoteDebuggingHost, "127.0.0.1");
  EXPECT_EQ(desc.m_iRemoteDebuggingPort, -1);
  {
    LogCapture log;
    EXPECT_EQ(RunStep(engine, "CreatePhysics"), 0);
    EXPECT_NE(log.Take().find("Creating physics manager"), std::string::npos);
  }
  EXPECT_EQ(engine.m_iConfigured, 3);
  ASSERT_FALSE(PhysicsManager::IsNull());
  PhysicsManager* manager = PhysicsManager::GetInstance();
  EXPECT_TRUE(manager->IsThreaded());
  EXPECT_NE(manager->GetScene(), nullptr);
  EXPECT_NE(manager->GetControllerManager(), nullptr);
  EXPECT_FALSE(PhysicalMaterialManager::IsNull());
  // A second creation keeps the manager.
  EXPECT_EQ(RunStep(engine, "CreatePhysics"), 0);
  EXPECT_EQ(PhysicsManager::GetInstance(), manager);
  EXPECT_EQ(RunStep(engine, "PhysicalMaterialManager::OnBeforeChangeLevel"), 0);
  EXPECT_EQ(RunStep(engine, "PhysicsManager::DestroyInstance"), 0);
  EXPECT_TRUE(PhysicsManager::IsNull());
  EXPECT_TRUE(PhysicalMaterialManager::IsNull());
  // Listed again later in the shutdown: nothing left to do.
  EXPECT_EQ(RunStep(engine, "PhysicsManager::DestroyInstance"), 0);
  EXPECT_EQ(RunStep(engine, "PhysicalMaterialManager::OnBeforeChangeLevel"), 0);
  Core::LuaScript::DestroyGlobalInstance();
}

TEST(PhysicsSteps, AMaterialManagerMadeElsewhereIsLeftAlone) {
  Arvenne::Test::TestFileSystem files;
  const std::string tuning = "Physic.SetCollisionGroupPair(0, 0, true)";
  files.Add("TUNING:/PHYSIC.LUA", Arvenne::Test::Bytes(tuning.begin(), tuning.end()));
  ASSERT_EQ(Core::LuaScript::CreateGlobalInstance(), 0);
  ASSERT_EQ(PhysicalMaterialManager::CreateInstance(), 0);
  QuietEngine engine;
  EXPECT_EQ(RunStep(engine, "CreatePhysics"), 0);
  EXPECT_EQ(RunStep(engine, "PhysicsManager::DestroyInstance"), 0);
  EXPECT_FALSE(PhysicalMaterialManager::IsNull());
  EXPECT_EQ(PhysicalMaterialManager::DestroyInstance(), 0);
  Core::LuaScript::DestroyGlobalInstance();
}

class PhysicsEngineTest : public EngineFixture::EngineTest {};

TEST_F(PhysicsEngineTest, TheEngineStartsThreadedPhysicsAndShutsItDown) {
  GameEngine engine;
  ASSERT_EQ(Start(engine), 0);
  ASSERT_FALSE(PhysicsManager::IsNull());
  EXPECT_TRUE(PhysicsManager::GetInstance()->IsThreaded());
  ASSERT_FALSE(GameServices::ObjectFactory::IsNull());
  EXPECT_EQ(GameServices::ObjectFactory::GetInstance()->GetCreationDesc().m_pPhysicsManager,
            PhysicsManager::GetInstance());
  EXPECT_NE(GameServices::ObjectFactory::GetInstance()->GetComponentCreator(
                StringId("Arvenne::GameServices::RigidBody")),
            nullptr);
  // The game context's time factors reach the physics.
  GameContext* context = engine.GetGameContext();
  ASSERT_NE(context, nullptr);
  context->PushTimeFactor(0.5f);
  EXPECT_EQ(PhysicsManager::GetInstance()->GetTimeFactor(), 0.5f);
  context->SetDebugTimeFactor(0.5f);
  EXPECT_EQ(PhysicsManager::GetInstance()->GetTimeFactor(), 0.25f);
  context->PopTimeFactor();
  EXPECT_EQ(PhysicsManager::GetInstance()->GetTimeFactor(), 0.5f);
  context->ClearTimeFactors();
  EXPECT_EQ(PhysicsManager::GetInstance()->GetTimeFactor(), 1.0f);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(context->RenderOneFrame(), 0);
  EXPECT_EQ(engine.Destroy(), 0);
  EXPECT_TRUE(PhysicsManager::IsNull());
  EXPECT_TRUE(PhysicalMaterialManager::IsNull());
  const std::string log = Log();
  const size_t created = log.find("Creating physics manager");
  const size_t materials = log.find("PhysicalMaterialManager::OnBeforeChangeLevel skipped");
  EXPECT_NE(created, std::string::npos);
  EXPECT_EQ(materials, std::string::npos);
  EXPECT_EQ(log.find("PhysicsManager::DestroyInstance skipped"), std::string::npos);
}

// The shutdown steps that concern the physics, journalled with what still
// exists when each runs, before running the engine's own function.
std::vector<std::string>& ShutdownJournal() {
  static std::vector<std::string> s_aJournal;
  return s_aJournal;
}

EngineStepFunction g_pfnDestroyWorld = nullptr;
EngineStepFunction g_pfnMaterialsBeforeChangeLevel = nullptr;
EngineStepFunction g_pfnDestroyPhysics = nullptr;

int Journalled(GameEngine& engine, const char* step, EngineStepFunction function) {
  ShutdownJournal().push_back(std::string(step) + ": factory " +
                              (GameServices::ObjectFactory::IsNull() ? "gone" : "alive") + ", world " +
                              (engine.GetWorld() == nullptr ? "gone" : "alive") + ", physics " +
                              (PhysicsManager::IsNull() ? "gone" : "alive") + ", materials " +
                              (PhysicalMaterialManager::IsNull() ? "gone" : "alive"));
  return function != nullptr ? function(engine) : -1;
}

int JournalDestroyWorld(GameEngine& engine) { return Journalled(engine, "world", g_pfnDestroyWorld); }
int JournalMaterials(GameEngine& engine) { return Journalled(engine, "materials", g_pfnMaterialsBeforeChangeLevel); }
int JournalDestroyPhysics(GameEngine& engine) { return Journalled(engine, "physics", g_pfnDestroyPhysics); }

// The objects that use the physics go first: the factory (the bodies),
// then the world, then the materials' level change, then the manager with
// the material manager it made; the core phase's two later destroys find
// nothing left.
TEST_F(PhysicsEngineTest, ShutdownDestroysThePhysicsAfterWhatUsesIt) {
  GameEngine engine;
  ASSERT_EQ(Start(engine), 0);
  ASSERT_NE(engine.GetWorld(), nullptr);
  g_pfnDestroyWorld = EngineSteps::Find("DestroyWorld");
  g_pfnMaterialsBeforeChangeLevel = EngineSteps::Find("PhysicalMaterialManager::OnBeforeChangeLevel");
  g_pfnDestroyPhysics = EngineSteps::Find("PhysicsManager::DestroyInstance");
  ASSERT_NE(g_pfnDestroyWorld, nullptr);
  ASSERT_NE(g_pfnMaterialsBeforeChangeLevel, nullptr);
  ASSERT_NE(g_pfnDestroyPhysics, nullptr);
  ShutdownJournal().clear();
  {
    ScopedEngineStep world("DestroyWorld", &JournalDestroyWorld);
    ScopedEngineStep materials("PhysicalMaterialManager::OnBeforeChangeLevel", &JournalMaterials);
    ScopedEngineStep physics("PhysicsManager::DestroyInstance", &JournalDestroyPhysics);
    EXPECT_EQ(engine.Destroy(), 0);
  }
  const std::vector<std::string> expected = {
      "world: factory gone, world alive, physics alive, materials alive",
      "materials: factory gone, world gone, physics alive, materials alive",
      "physics: factory gone, world gone, physics alive, materials alive",
      "physics: factory gone, world gone, physics gone, materials gone",
      "physics: factory gone, world gone, physics gone, materials gone",
  };
  EXPECT_EQ(ShutdownJournal(), expected);
}

}  // namespace
