// What the race asks of the racing vehicle: its race fields, the hold
// switch, who drives it, its control through the property, the physics
// switch, the race-state reset and the respawn along its track.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/game/network_manager.h"
#include "engine/math/transform.h"
#include "racing/controls/controller.h"
#include "racing/race/race_stats.h"
#include "racing/vehicle/vehicle.h"
#include "racing/vehicle/vehicle_enums.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "tests/racing/track/track_manager_fixture.h"
#include "tests/racing/vehicle/racing_physics_fixture.h"

namespace Arvenne::Racing {
namespace {

using GameServices::Actor;
using GameServices::RigidBody;
using Math::Quaternion;
using Math::Vector3;

// A network session whose seats the test fills.
class Session : public Game::NetworkManager {
 public:
  bool IsNetworkAlive() const override { return true; }
  bool SlotIsOccupied(int slot) const override { return slot == m_iOccupied; }
  int m_iOccupied = -1;
};

class VehicleRaceTest : public Testing::RacingPhysicsFixture {
 protected:
  void SetUp() override {
    RacingPhysicsFixture::SetUp();
    CreateContext();
  }

  // A started dynamic box with the racing vehicle and, as asked, its race
  // statistics, dynamics component and virtual controller.
  Tz5Vehicle* MakeCar(bool withStats, bool withSDK, bool withVirtual) {
    Actor* actor = MakeActor("car", Vector3(0.0f, 0.0f, 1.0f));
    auto* body = Add<RigidBody>(actor);
    Add<GameServices::BoxCollider>(actor)->SetSize(Vector3(1.0f, 1.0f, 1.0f));
    body->SetType(TypeOf(RigidBody::E_TYPE_DYNAMIC));
    auto* vehicle = Add<Tz5Vehicle>(actor);
    if (withStats) Add<Tz5VehicleRaceStats>(actor);
    if (withSDK) Add<TZ5VehicleSDK>(actor);
    if (withVirtual) Add<Tz5VirtualController>(actor);
    Initialise(actor);
    EXPECT_EQ(body->ComponentStart(*m_pContext), 0);
    return vehicle;
  }
};

TEST_F(VehicleRaceTest, RaceFieldsStartNeutralAndTheStatisticsAreLinked) {
  Tz5Vehicle* car = MakeCar(true, false, false);
  EXPECT_EQ(car->GetEntrantIndex(), -1);
  EXPECT_EQ(car->GetOpponentFlag(), 0);
  EXPECT_EQ(car->GetKindValue(), 0);
  EXPECT_FALSE(car->IsWaitingForStart());
  EXPECT_FALSE(car->IsInRace());
  EXPECT_FALSE(car->IsHeld());
  EXPECT_EQ(car->GetRaceStats(), car->GetOwner()->GetComponent<Tz5VehicleRaceStats>());
  ASSERT_NE(car->GetRaceStats(), nullptr);
  // The identifier is the vehicle index.
  car->SetIdentifier(7);
  EXPECT_EQ(car->GetVehicleIndex(), 7);
  car->SetVehicleIndex(3);
  EXPECT_EQ(car->GetIdentifier(), 3);

  Tz5Vehicle* bare = MakeCar(false, false, false);
  EXPECT_EQ(bare->GetRaceStats(), nullptr);
}

// Held, the drive gets no driver input; released, it does again.
TEST_F(VehicleRaceTest, TheHoldSwitchTurnsTheDriversInputsOffAndOn) {
  Tz5Vehicle* car = MakeCar(false, true, false);
  TZ5VehicleSDK* sdk = car->GetVehicleSDK();
  ASSERT_NE(sdk, nullptr);
  ASSERT_TRUE(sdk->GetDriverInputs());
  car->SetHoldSwitch(true);
  EXPECT_TRUE(car->IsHeld());
  EXPECT_FALSE(sdk->GetDriverInputs());
  car->SetHoldSwitch(false);
  EXPECT_FALSE(car->IsHeld());
  EXPECT_TRUE(sdk->GetDriverInputs());
  // A car without a dynamics component only keeps the switch.
  Tz5Vehicle* bare = MakeCar(false, false, false);
  bare->SetHoldSwitch(true);
  EXPECT_TRUE(bare->IsHeld());
}

// Without a session the control decides; in a session the car's seat does,
// whatever the control.
TEST_F(VehicleRaceTest, WhoDrivesTheCar) {
  Tz5Vehicle* car = MakeCar(false, false, false);
  car->SetIdentifier(4);
  struct Case {
    bool bSession;
    int iOccupied;
    Tz5Vehicle::Control eControl;
    bool bHuman;
  };
  const Case cases[] = {
      {false, -1, Tz5Vehicle::E_CONTROL_HUMAN, true},  {false, -1, Tz5Vehicle::E_CONTROL_AI, false},
      {false, -1, Tz5Vehicle::E_CONTROL_NETWORK, false}, {true, 4, Tz5Vehicle::E_CONTROL_AI, true},
      {true, 5, Tz5Vehicle::E_CONTROL_HUMAN, false},  {true, -1, Tz5Vehicle::E_CONTROL_NETWORK, false},
  };
  ASSERT_EQ(Game::NetworkManager::CreateInstance(), 0);
  Game::NetworkManager* base = Game::NetworkManager::GetInstance();
  Session session;
  for (const Case& c : cases) {
    session.m_iOccupied = c.iOccupied;
    ASSERT_EQ(Game::NetworkManager::ReplaceInstance(c.bSession ? &session : base), 0);
    car->SetControl(c.eControl);
    EXPECT_EQ(car->IsHumanDriven(), c.bHuman) << c.bSession << " " << c.iOccupied << " " << c.eControl;
  }
  ASSERT_EQ(Game::NetworkManager::ReplaceInstance(base), 0);
  EXPECT_EQ(Game::NetworkManager::DestroyInstance(), 0);
  // No network manager at all: the control.
  car->SetControl(Tz5Vehicle::E_CONTROL_HUMAN);
  EXPECT_TRUE(car->IsHumanDriven());
}

// The control property also moves the virtual controller, and with it the
// drive-enabled flag (state 1): on for the AI only.
TEST_F(VehicleRaceTest, TheControlPropertyEnablesTheVirtualControllerForTheAIOnly) {
  Tz5Vehicle* car = MakeCar(false, false, true);
  Tz5VirtualController* controller = car->GetVirtualController();
  ASSERT_NE(controller, nullptr);
  const auto setControl = [&](uint32_t value) {
    Core::GenericStringEnum control(Tz5ControlType::GetStart(), Tz5ControlType::GetCount(), value);
    car->FindMember(StringId("Control"))->SetValue(car, &control, true);
  };
  setControl(Tz5Vehicle::E_CONTROL_AI);
  EXPECT_EQ(car->GetControl(), Tz5Vehicle::E_CONTROL_AI);
  EXPECT_TRUE(controller->IsEnabled());
  EXPECT_TRUE(car->GetState(Tz5Vehicle::E_STATE_CONTROLS_ENABLED));
  setControl(Tz5Vehicle::E_CONTROL_HUMAN);
  EXPECT_EQ(car->GetControl(), Tz5Vehicle::E_CONTROL_HUMAN);
  EXPECT_FALSE(controller->IsEnabled());
  EXPECT_FALSE(car->GetState(Tz5Vehicle::E_STATE_CONTROLS_ENABLED));
  setControl(Tz5Vehicle::E_CONTROL_NETWORK);
  EXPECT_FALSE(controller->IsEnabled());
}

// The physics switch: collision, gravity and simulation follow it; an
// unchanged state redoes nothing unless forced.
TEST_F(VehicleRaceTest, ThePhysicsSwitch) {
  Tz5Vehicle* car = MakeCar(false, false, false);
  RigidBody* body = car->GetRigidBody();
  car->SetPhysicsDisabled(true, false);
  EXPECT_TRUE(car->IsPhysicsDisabled());
  EXPECT_TRUE(body->GetDisableCollision());
  EXPECT_TRUE(body->GetDisableGravity());
  EXPECT_TRUE(body->GetDisableSimulation());
  body->SetDisableCollision(false);
  car->SetPhysicsDisabled(true, false);
  EXPECT_FALSE(body->GetDisableCollision());
  car->SetPhysicsDisabled(true, true);
  EXPECT_TRUE(body->GetDisableCollision());
  car->SetPhysicsDisabled(false, false);
  EXPECT_FALSE(car->IsPhysicsDisabled());
  EXPECT_FALSE(body->GetDisableCollision());
  EXPECT_FALSE(body->GetDisableSimulation());
}

// The race-state reset keeps the current pose as the reset placement and
// turns physics back on.
TEST_F(VehicleRaceTest, TheRaceStateResetKeepsThePoseAsTheResetPlacement) {
  Tz5Vehicle* car = MakeCar(false, false, false);
  car->SetGameplayMultipliers(2.0f, 2.0f, 2.0f, 2.0f);
  car->SetPhysicsDisabled(true, false);
  Actor* actor = car->GetOwner();
  actor->SetPos(Vector3(4.0f, 5.0f, 6.0f));
  actor->SetRotDeg(Vector3(0.0f, 0.0f, 90.0f));
  car->ResetRaceState();
  EXPECT_FALSE(car->IsPhysicsDisabled());
  EXPECT_EQ(car->GetGameplayMultipliers()[0], 1.0f);
  EXPECT_EQ(car->GetRespawnPosition(), actor->GetWorldPos());
  const Quaternion q = car->GetRespawnOrientation();
  const Quaternion w = actor->GetWorldQuaternion();
  EXPECT_NEAR(std::fabs(q.x * w.x + q.y * w.y + q.z * w.z + q.w * w.w), 1.0f, 1e-5f);
}

// ---- along the track ------------------------------------------------------------------------

class VehicleTrackRespawnTest : public Test::TrackManagerFixture {};

// The car is respawned at the frame of its track target that far ahead,
// turned to look along the track (it faces -Y); false without a target.
TEST_F(VehicleTrackRespawnTest, RespawnAlongTheTrackFacesTheTrack) {
  Line("Straight", nullptr, {0.0f, 0.0f, 0.0f}, {200.0f, 0.0f, 0.0f});
  const int32_t track = m_pManager->RegisterTrack(m_oParts["Straight"]);
  ASSERT_GE(track, 0);
  auto* car = Add<Tz5Vehicle>(m_pCar);
  EXPECT_FALSE(car->RespawnOnTrack(0.0f));

  PlaceCar({20.0f, 0.0f, 0.0f});
  const int32_t target = CreateCarTarget(track);
  ASSERT_GE(target, 0);
  car->SetTrackFollower(target);
  for (const float ahead : {0.0f, 30.0f}) {
    ASSERT_TRUE(car->RespawnOnTrack(ahead)) << ahead;
    EXPECT_NEAR(car->GetRespawnPosition().x, 20.0f + ahead, 0.05f) << ahead;
    EXPECT_NEAR(car->GetRespawnPosition().y, 0.0f, 0.05f);
    // The car's forward axis (-Y) along the track (+X).
    const Vector3 forward = Math::VectorTransform(car->GetRespawnOrientation(), Vector3(0.0f, -1.0f, 0.0f));
    EXPECT_NEAR(forward.x, 1.0f, 1e-3f) << ahead;
    EXPECT_NEAR(forward.y, 0.0f, 1e-3f);
  }
  car->SetTrackFollower(target + 17);
  EXPECT_FALSE(car->RespawnOnTrack(0.0f));
}

}  // namespace
}  // namespace Arvenne::Racing
