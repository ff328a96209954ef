// The race manager base on a physics scene: the single instance and its
// budget, which actors are recorded as dynamic props, the restart settling
// that puts them back, destroyed props, the level hooks for the main chunk
// and the others, and the triggers' player tests.
#include "racing/race/race_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/intrusive.h"
#include "engine/game/level_chunk.h"
#include "engine/physics/physics_shape.h"
#include "engine/game/game_enums.h"
#include "engine/game/network_manager.h"
#include "racing/controls/controller.h"
#include "racing/race/race.h"
#include "racing/vehicle/vehicle.h"
#include "tests/racing/race/list_race_manager.h"
#include "tests/racing/vehicle/racing_physics_fixture.h"

namespace Arvenne::Racing {
namespace {

using GameServices::Actor;
using GameServices::RigidBody;
using Math::Vector3;

using Test::ListRaceManager;

class RaceManagerTest : public Testing::RacingPhysicsFixture {
 protected:
  void SetUp() override {
    RacingPhysicsFixture::SetUp();
    m_xManager = QV_NEW(Memory::OT_UnitTest) ListRaceManager();
  }
  void TearDown() override {
    m_xManager = nullptr;
    Teardown();
  }

  // An actor with a rigid body of that type (0 static, 1 dynamic), not
  // started.
  Actor* MakeBody(const char* name, Actor* parent, int type = 1, const Vector3& position = {0.0f, 0.0f, 0.0f}) {
    Actor* actor = MakeActor(name, position, parent);
    Add<RigidBody>(actor)->SetType(TypeOf(type));
    return actor;
  }
  // A started dynamic 1 m box under `parent`.
  Actor* MakeProp(const char* name, Actor* parent, const Vector3& position) {
    Actor* actor = MakeActor(name, position, parent);
    auto* body = Add<RigidBody>(actor);
    auto* box = Add<GameServices::BoxCollider>(actor);
    body->SetType(TypeOf(RigidBody::E_TYPE_DYNAMIC));
    box->SetSize(Vector3(1.0f, 1.0f, 1.0f));
    Initialise(actor);
    EXPECT_EQ(actor->Start(), 0);
    return actor;
  }
  std::vector<std::string> RecordedNames() const {
    std::vector<std::string> names;
    for (const Tz5RecordedActor& record : m_xManager->GetRecordedActors()) {
      const Actor* actor = record.m_xActor.Get();
      names.push_back(actor != nullptr ? actor->GetName().c_str() : "(gone)");
    }
    return names;
  }
  static void SetStatic(Actor* actor) {
    const bool value = true;
    actor->FindMember(StringId("Static"))->SetValue(actor, &value, true);
  }

  Core::StrongPtr<ListRaceManager> m_xManager;
};

TEST_F(RaceManagerTest, OneInstanceWithItsStartingValues) {
  EXPECT_EQ(Tz5RaceManager::GetInstance(), m_xManager.Get());
  EXPECT_EQ(m_xManager->GetLocalPlayerCount(), 1);
  EXPECT_EQ(m_xManager->GetMaxVehicleCount(), 0);
  EXPECT_EQ(m_xManager->GetRestartSettleFrames(), 3);
  EXPECT_FALSE(m_xManager->IsRestartPending());
  EXPECT_EQ(m_xManager->GetRace(), nullptr);
  EXPECT_EQ(m_xManager->GetVehicleCount(), 0);
  EXPECT_EQ(m_xManager->GetVehicle(0), nullptr);
  EXPECT_EQ(m_xManager->GetVehicle(-1), nullptr);
  EXPECT_STREQ(m_xManager->GetSkidMarkTexturePath().c_str(), "Data:/Textures/FX/SkidMark.QTX");

  // The budget: 50 once a level's actors load, 1 for a single player.
  EXPECT_EQ(m_xManager->OnBeginActorLoad(m_pContext, nullptr), 0);
  EXPECT_EQ(m_xManager->GetMaxVehicleCount(), 50);
  m_xManager->SetLocalPlayerCount(2);
  m_xManager->SetSinglePlayer();
  EXPECT_EQ(m_xManager->GetLocalPlayerCount(), 1);
  EXPECT_EQ(m_xManager->GetMaxVehicleCount(), 1);

  m_xManager = nullptr;
  EXPECT_EQ(Tz5RaceManager::GetInstance(), nullptr);
}

TEST_F(RaceManagerTest, OnlyThePlayerGroupIsAPlayerCollisionGroup) {
  for (const int group : {-2, 0, 1, 3, 6, 31}) EXPECT_FALSE(m_xManager->IsPlayerCollisionGroup(group)) << group;
  EXPECT_TRUE(m_xManager->IsPlayerCollisionGroup(2));
}

// Dynamic props are recorded depth first with their local transform; a car
// never is, even with a rigid body; static and frozen actors are not, nor
// anything under a frozen actor; the children of an actor that is not a
// prop still are looked at.
TEST_F(RaceManagerTest, TheDynamicPropsOfATreeAreRecordedInOrder) {
  Actor* root = MakeActor("Root", {0.0f, 0.0f, 0.0f});
  Actor* crate = MakeBody("Crate", root, 1, {1.0f, 2.0f, 3.0f});
  MakeBody("Lid", crate);
  Actor* car = MakeBody("Car", root);
  Add<Tz5Vehicle>(car);
  MakeBody("CarDoor", car);
  Actor* wall = MakeBody("Wall", root, 0);
  SetStatic(wall);
  Actor* folder = MakeActor("Folder", {0.0f, 0.0f, 0.0f}, root);
  MakeBody("Barrel", folder);
  MakeActor("Marker", {0.0f, 0.0f, 0.0f}, folder);
  Actor* frozen = MakeBody("Frozen", root);
  MakeBody("UnderFrozen", frozen);
  frozen->SetFrozen(true);
  // A static body on an actor that is not static is still a moving prop.
  MakeBody("Kinematic", root, 0);

  m_xManager->RecordDynamicActor(root);
  EXPECT_EQ(RecordedNames(),
            (std::vector<std::string>{"Crate", "Lid", "CarDoor", "Barrel", "Kinematic"}));
  const Tz5RecordedActor& first = m_xManager->GetRecordedActors()[0];
  EXPECT_EQ(first.m_mLocalTransform.GetO(), Vector3(1.0f, 2.0f, 3.0f));

  // Nothing for a null or frozen actor.
  m_xManager->RecordDynamicActor(nullptr);
  m_xManager->RecordDynamicActor(frozen);
  EXPECT_EQ(m_xManager->GetRecordedActors().size(), 5);
  // Without a level there is no main chunk: the list is emptied.
  EXPECT_EQ(m_xManager->RecordDynamicActors(), 0);
  EXPECT_TRUE(m_xManager->GetRecordedActors().empty());
}

// After a restart the restart is pending until the first post-manage pass;
// the props come back to their recorded place on the third pass, not
// before, and later passes leave them alone.
TEST_F(RaceManagerTest, PropsComeBackOnTheThirdPostManagePassAfterARestart) {
  Actor* root = MakeActor("Root", {0.0f, 0.0f, 0.0f});
  Actor* crate = MakeProp("Crate", root, {1.0f, 0.0f, 0.0f});
  Actor* barrel = MakeProp("Barrel", root, {2.0f, 0.0f, 0.0f});
  m_xManager->RecordDynamicActor(root);
  ASSERT_EQ(m_xManager->GetRecordedActors().size(), 2);

  const auto move = [&] {
    crate->SetPos(Vector3(10.0f, 0.0f, 0.0f));
    barrel->SetPos(Vector3(20.0f, 0.0f, 0.0f));
  };
  move();
  EXPECT_EQ(m_xManager->RestartRace(), 0);  // no race: nothing else to do
  EXPECT_TRUE(m_xManager->IsRestartPending());
  EXPECT_EQ(m_xManager->OnPostManage(m_pContext), 0);
  EXPECT_FALSE(m_xManager->IsRestartPending());
  EXPECT_EQ(m_xManager->OnPostManage(m_pContext), 0);
  EXPECT_EQ(crate->GetPos(), Vector3(10.0f, 0.0f, 0.0f));
  EXPECT_EQ(barrel->GetPos(), Vector3(20.0f, 0.0f, 0.0f));
  EXPECT_EQ(m_xManager->OnPostManage(m_pContext), 0);
  EXPECT_EQ(crate->GetPos(), Vector3(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(barrel->GetPos(), Vector3(2.0f, 0.0f, 0.0f));
  EXPECT_TRUE(crate->IsStarted());
  EXPECT_EQ(m_xManager->GetRestartSettleFrames(), 3);

  move();
  for (int pass = 0; pass < 5; ++pass) EXPECT_EQ(m_xManager->OnPostManage(m_pContext), 0);
  EXPECT_EQ(crate->GetPos(), Vector3(10.0f, 0.0f, 0.0f));
  EXPECT_EQ(m_xManager->GetRestartSettleFrames(), 3);
}

// Recorded props are weak links: a prop destroyed since is skipped by the
// stop and the restore, the others are handled.
TEST_F(RaceManagerTest, ADestroyedPropIsSkipped) {
  Actor* root = MakeActor("Root", {0.0f, 0.0f, 0.0f});
  Actor* crate = MakeProp("Crate", root, {1.0f, 0.0f, 0.0f});
  Actor* barrel = MakeProp("Barrel", root, {2.0f, 0.0f, 0.0f});
  m_xManager->RecordDynamicActor(root);
  ASSERT_EQ(m_xManager->GetRecordedActors().size(), 2);
  Factory().DestroyActor(crate, true);
  EXPECT_EQ(RecordedNames(), (std::vector<std::string>{"(gone)", "Barrel"}));

  EXPECT_EQ(m_xManager->StopDynamicActors(), 0);
  EXPECT_FALSE(barrel->IsStarted());
  barrel->SetPos(Vector3(5.0f, 5.0f, 5.0f));
  EXPECT_EQ(m_xManager->RestoreDynamicActors(), 0);
  EXPECT_TRUE(barrel->IsStarted());
  EXPECT_EQ(barrel->GetPos(), Vector3(2.0f, 0.0f, 0.0f));
}

// Unloading a chunk that is not the main one (a streamed tile) leaves the
// vehicles and the props; the main chunk (or none) empties both.
TEST_F(RaceManagerTest, OnlyTheMainChunkUnloadEmptiesTheLists) {
  Actor* root = MakeActor("Root", {0.0f, 0.0f, 0.0f});
  MakeProp("Crate", root, {1.0f, 0.0f, 0.0f});
  Actor* car = MakeBody("Car", nullptr);
  auto* vehicle = Add<Tz5Vehicle>(car);
  m_xManager->AddVehicle(vehicle);
  m_xManager->RecordDynamicActor(root);

  Game::LevelChunkData tileData;
  tileData.m_eType = Game::E_LEVEL_CHUNK_TYPE_TILE;
  Core::StrongPtr<Game::LevelChunk> tile = QV_NEW(Memory::OT_UnitTest) Game::LevelChunk(tileData);
  EXPECT_EQ(m_xManager->OnBeginUnload(m_pContext, tile.Get()), 0);
  EXPECT_EQ(m_xManager->GetVehicleCount(), 1);
  EXPECT_EQ(m_xManager->GetRecordedActors().size(), 1);
  EXPECT_EQ(m_xManager->GetVehicleById(0), vehicle);

  EXPECT_EQ(m_xManager->OnBeginUnload(m_pContext, nullptr), 0);
  EXPECT_EQ(m_xManager->GetVehicleCount(), 0);
  EXPECT_TRUE(m_xManager->GetRecordedActors().empty());
  EXPECT_EQ(m_xManager->GetRace(), nullptr);
}

// The engine triggers' player tests: a human-controlled car counts; the
// environment settings follow its local player when the entering shape is
// a player shape.
TEST_F(RaceManagerTest, TheTriggersPlayerTests) {
  Actor* car = MakeBody("Car", nullptr);
  auto* vehicle = Add<Tz5Vehicle>(car);
  vehicle->SetPlayerIndex(1);
  Actor* crate = MakeBody("Crate", nullptr);

  const auto shapeOfGroup = [](uint32_t group) {
    Core::StrongPtr<Physics::Shape> shape = QV_NEW(Memory::OT_UnitTest) Physics::Shape();
    Physics::FilterData filter;
    filter.word0 = group;
    shape->SetFilterData(filter);
    return shape;
  };
  Core::StrongPtr<Physics::Shape> playerShape = shapeOfGroup(2);
  Core::StrongPtr<Physics::Shape> otherShape = shapeOfGroup(6);
  Physics::Shape* player = playerShape.Get();
  Physics::Shape* other = otherShape.Get();

  EXPECT_TRUE(Tz5RaceManager::IsHumanVehicleActor(car));
  EXPECT_FALSE(Tz5RaceManager::IsHumanVehicleActor(crate));
  EXPECT_FALSE(Tz5RaceManager::IsHumanVehicleActor(nullptr));
  EXPECT_EQ(Tz5RaceManager::GetEnvironmentPlayer(car, player), 1);
  EXPECT_EQ(Tz5RaceManager::GetEnvironmentPlayer(car, other), 2);
  EXPECT_EQ(Tz5RaceManager::GetEnvironmentPlayer(car, nullptr), 2);
  EXPECT_EQ(Tz5RaceManager::GetEnvironmentPlayer(crate, player), 2);
  vehicle->SetControl(Tz5Vehicle::E_CONTROL_AI);
  EXPECT_FALSE(Tz5RaceManager::IsHumanVehicleActor(car));
  EXPECT_EQ(Tz5RaceManager::GetEnvironmentPlayer(car, player), 2);
}

// The AI switch of a car: in the race, AI control, driving enabled and its
// virtual controller on; a car without a virtual controller gets the rest.
TEST_F(RaceManagerTest, SwitchingACarToTheAI) {
  for (const bool withController : {true, false}) {
    Actor* car = MakeBody(withController ? "Car" : "Bare", nullptr);
    auto* vehicle = Add<Tz5Vehicle>(car);
    if (withController) Add<Tz5VirtualController>(car);
    Initialise(car);
    ASSERT_EQ(vehicle->GetVirtualController() != nullptr, withController);
    ASSERT_EQ(vehicle->GetControl(), Tz5Vehicle::E_CONTROL_HUMAN);
    Tz5RaceManager::SwitchVehicleToAI(vehicle);
    EXPECT_TRUE(vehicle->IsInRace());
    EXPECT_EQ(vehicle->GetControl(), Tz5Vehicle::E_CONTROL_AI);
    EXPECT_TRUE(vehicle->AreControlsEnabled());
    if (withController) {
      EXPECT_TRUE(vehicle->GetVirtualController()->IsEnabled());
    }
  }
  Tz5RaceManager::SwitchVehicleToAI(nullptr);
}

// A network session that is running.
class RunningSession : public Game::NetworkManager {
 public:
  bool IsNetworkAlive() const override { return true; }
};

// Who the AI gets when the level is ready: with the editor's AI
// configuration only a human first car; in a race or AI-trainer test launch
// every car, unless a network game runs; nothing without a race or inside
// the editor.
TEST_F(RaceManagerTest, TheReadyHooksAISwitch) {
  Actor* raceActor = MakeActor("Race", {0.0f, 0.0f, 0.0f});
  Tz5Race* race = Add<Tz5Race>(raceActor);
  struct Case {
    const char* pLaunch;
    bool bConfigAI;
    bool bEditor;
    bool bNetwork;
    bool bWithRace;
    const char* pExpected;  // control of each car after OnReady: H, A or N
  };
  const Case cases[] = {
      {"None", false, false, false, true, "HHAN"},      {"None", true, false, false, true, "AHAN"},
      {"RaceTest", false, false, false, true, "AAAA"},  {"AITrainerTest", false, false, false, true, "AAAA"},
      {"RaceTest", true, false, false, true, "AHAN"},   {"RaceTest", false, false, true, true, "HHAN"},
      {"RaceTest", false, true, false, true, "HHAN"},   {"RaceTest", false, false, false, false, "HHAN"},
      {"PathTest", false, false, false, true, "HHAN"},
  };
  ASSERT_EQ(Game::NetworkManager::CreateInstance(), 0);
  Game::NetworkManager* base = Game::NetworkManager::GetInstance();
  RunningSession session;
  int caseIndex = 0;
  for (const Case& c : cases) {
    m_xManager->ClearVehicles();
    const Tz5Vehicle::Control controls[] = {Tz5Vehicle::E_CONTROL_HUMAN, Tz5Vehicle::E_CONTROL_HUMAN,
                                            Tz5Vehicle::E_CONTROL_AI, Tz5Vehicle::E_CONTROL_NETWORK};
    for (int k = 0; k < 4; ++k) {
      Actor* car = MakeBody(("Car" + std::to_string(caseIndex) + "_" + std::to_string(k)).c_str(), nullptr);
      auto* vehicle = Add<Tz5Vehicle>(car);
      vehicle->SetControl(controls[k]);
      m_xManager->AddVehicle(vehicle);
    }
    Game::LaunchMode mode;
    ASSERT_TRUE(mode.SetValue(c.pLaunch));
    m_pEngine->SetLaunchMode(mode);
    race->SetConfigAI(c.bConfigAI);
    m_pContext->SetEditor(c.bEditor);
    ASSERT_EQ(Game::NetworkManager::ReplaceInstance(c.bNetwork ? &session : base), 0);
    m_xManager->SetRace(c.bWithRace ? race : nullptr);

    EXPECT_EQ(m_xManager->OnReady(m_pContext, nullptr), 0);
    std::string got;
    for (Tz5Vehicle* vehicle : m_xManager->GetVehicles())
      got += "HAN"[static_cast<int>(vehicle->GetControl())];
    EXPECT_EQ(got, c.pExpected) << c.pLaunch << " configAI " << c.bConfigAI << " editor " << c.bEditor
                                << " network " << c.bNetwork << " race " << c.bWithRace;
    ++caseIndex;
  }
  m_pContext->SetEditor(false);
  ASSERT_EQ(Game::NetworkManager::ReplaceInstance(base), 0);
  EXPECT_EQ(Game::NetworkManager::DestroyInstance(), 0);
  m_xManager->SetRace(nullptr);
}

}  // namespace
}  // namespace Arvenne::Racing
