#include "engine/gameservices/physics/ragdoll.h"

#include <string>

#include "engine/gameservices/physics/physics_character_controller.h"
#include "engine/lua/lua_core.h"
#include "engine/lua/lua_script.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_ragdoll.h"
#include "tests/engine/gameservices/physics/physics_components_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::GameServices::PhysicsTest {
namespace {

using Math::Vector3;

struct Exposed : RagDoll {
  using RagDoll::PostObjectInit;
};

class RagDollTest : public PhysicsComponentsFixture {
 protected:
  // A character: a dynamic box body, a character controller and the ragdoll.
  RagDoll* MakeCharacter(bool withBody = true) {
    Actor* actor = MakeActor("character", Vector3(0.0f, 0.0f, 1.0f));
    if (withBody) {
      m_pBody = Add<RigidBody>(actor);
      Add<BoxCollider>(actor)->SetSize(Vector3(0.5f, 0.5f, 1.8f));
      m_pBody->SetType(TypeOf(RigidBody::E_TYPE_DYNAMIC));
    }
    m_pController = Add<PhysicsCharacterController>(actor);
    return Add<RagDoll>(actor);
  }
  RigidBody* m_pBody = nullptr;
  PhysicsCharacterController* m_pController = nullptr;
};

TEST_F(RagDollTest, DriveStrengthsBelowTheMinimumBecomeZero) {
  RagDoll* ragdoll = MakeCharacter();
  EXPECT_EQ(ragdoll->GetDriveSpring(), Physics::RagDoll::GetMaxDrive());
  EXPECT_EQ(ragdoll->GetDriveDamping(), 0.1f);
  struct Case { float strength; float spring; };
  for (const Case& c : {Case{0.00005f, 0.0f}, Case{0.0001f, 0.0001f}, Case{5.0f, 5.0f}}) {
    ragdoll->SetDrive(c.strength);
    EXPECT_EQ(ragdoll->GetDriveSpring(), c.spring) << c.strength;
    EXPECT_EQ(ragdoll->GetDriveDamping(), 0.1f);
  }
}

TEST_F(RagDollTest, WithoutABodyInitialisationFails) {
  RagDoll* ragdoll = MakeCharacter(false);
  EXPECT_EQ((ragdoll->*(&Exposed::PostObjectInit))(Desc()), 0x10000);
}

TEST_F(RagDollTest, WithoutAMeshItWarnsAndStillSwitchesControllerAndBodies) {
  RagDoll* ragdoll = MakeCharacter();
  LogCapture log;
  Initialise(ragdoll->GetOwner());
  EXPECT_NE(log.Take().find("RagDoll : No Target graph was loaded before (or could be accessed by ) the RagDoll component."),
            std::string::npos);
  EXPECT_TRUE(m_pBody->GetFactoryDesc().m_xRagDoll.IsNull());  // never bound
  StartActor(ragdoll->GetOwner());
  ASSERT_EQ(m_pBody->GetPhysicActorCount(), 1);
  EXPECT_FALSE(m_pController->IsDisabled());
  m_pBody->GetPhysicActor(0)->Disable(false);

  ragdoll->Start(300.0f);
  EXPECT_TRUE(ragdoll->IsStarted());
  EXPECT_EQ(ragdoll->GetDriveSpring(), 300.0f);
  EXPECT_TRUE(m_pController->IsDisabled());
  EXPECT_TRUE(m_pBody->GetPhysicActor(0)->IsEnabled());
  EXPECT_EQ(m_pBody->GetPhysicActor(0)->GetSleepFlag(), Physics::Actor::E_WAKE_UP);

  ragdoll->Stop();
  EXPECT_FALSE(ragdoll->IsStarted());
  EXPECT_FALSE(m_pBody->GetPhysicActor(0)->IsEnabled());
  EXPECT_FALSE(m_pController->IsDisabled());
}

TEST_F(RagDollTest, ScriptsSeeTheFourFunctions) {
  RagDoll* ragdoll = MakeCharacter();
  Initialise(ragdoll->GetOwner());
  lua_State* L = Core::LuaScript::GetInstance()->GetLuaState();
  lua_getglobal(L, "RagDoll_mt");
  ASSERT_TRUE(lua_istable(L, -1));
  for (const char* name : {"GetValue", "SetValue", "Start", "Stop", "IsStarted", "SetDrive"}) {
    lua_getfield(L, -1, name);
    EXPECT_TRUE(lua_isfunction(L, -1)) << name;
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  // The ragdoll's table as scripts get it: "__object" is the component.
  lua_newtable(L);
  lua_pushlightuserdata(L, static_cast<Component*>(ragdoll));
  lua_setfield(L, -2, "__object");
  lua_setglobal(L, "character");
  const auto run = [L](const char* code) {
    std::string error;
    if (luaL_loadstring(L, code) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
      error = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "?";
      lua_pop(L, 1);
    }
    return error;
  };
  EXPECT_NE(run("RagDoll_mt.Start(character, 'fast')").find("bad argument #2"), std::string::npos);
  EXPECT_FALSE(ragdoll->IsStarted());
  EXPECT_EQ(run("RagDoll_mt.Start(character, 250) started = RagDoll_mt.IsStarted(character)"), "");
  EXPECT_TRUE(ragdoll->IsStarted());
  lua_getglobal(L, "started");
  EXPECT_TRUE(lua_toboolean(L, -1));
  lua_pop(L, 1);
  EXPECT_EQ(run("RagDoll_mt.SetDrive(character, 0.00001) RagDoll_mt.Stop(character)"), "");
  EXPECT_EQ(ragdoll->GetDriveSpring(), 0.0f);
  EXPECT_FALSE(ragdoll->IsStarted());
}

}  // namespace
}  // namespace Arvenne::GameServices::PhysicsTest
