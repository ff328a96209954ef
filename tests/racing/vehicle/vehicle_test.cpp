// The racing vehicle component on a physics scene: links, state flags with
// their listeners and event, recovery and respawn, the ground pose of a
// respawn, collision ghosting, the physic box, visibility and the queries.
#include "racing/vehicle/vehicle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/events/core_event_manager.h"
#include "engine/core/events/event.h"
#include "engine/graphics/graph_node.h"
#include "engine/math/transform.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_shape.h"
#include "racing/vehicle/tyre_force_model.h"
#include "racing/vehicle/vehicle_carac.h"
#include "racing/vehicle/vehicle_enums.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "racing/vehicledrive/vehicle_drive4w.h"
#include "tests/racing/vehicle/racing_physics_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Racing {

// A car whose race holds the cars the test says.
class RaceCar : public Tz5Vehicle {
  QV_MEMBER_REGISTRY(RaceCar);

 public:
  using Tz5Vehicle::Tz5Vehicle;
  void GetRaceVehicles(Array<Tz5Vehicle*>& out) const override {
    for (Tz5Vehicle* v : m_aOthers) out.push_back(v);
  }
  Array<Tz5Vehicle*> m_aOthers;
};

}  // namespace Arvenne::Racing

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::RaceCar, "Arvenne::Racing::RaceCar", Arvenne::Racing::Tz5Vehicle)

namespace Arvenne::Racing {

void RaceCar::DeclareMyMembers(Core::MemberMap&) {}

namespace {

using GameServices::Actor;
using GameServices::RigidBody;
using Math::Quaternion;
using Math::Vector3;

constexpr int c_iGroundGroup = 6;

// Writes what reaches it as "<group>:<index>:<value>".
class RecordingListener : public Tz5VehicleListener {
 public:
  void OnVehicleEvent(const Tz5VehicleEventRecord* record, Tz5Vehicle*) override {
    m_aEvents.push_back(std::to_string(record->m_iGroup) + ":" + std::to_string(record->m_iIndex) + ":" +
                        std::to_string(record->m_iValue));
  }
  std::vector<std::string> m_aEvents;
};

class StateEventListener : public Core::EventListener {
 public:
  void OnEvent(Core::EventChannelID, const Core::Event& event) override {
    if (event.GetDefinition() != &Tz5Vehicle::GetStateChangedEvent()) return;
    m_aSeen.push_back({event.GetParam(0).GetInt(), event.GetParam(1).GetBool(), event.GetParam(2).GetPointer()});
  }
  struct Seen {
    int iIndex;
    bool bValue;
    void* pActor;
  };
  std::vector<Seen> m_aSeen;
};

class VehicleTest : public Testing::RacingPhysicsFixture {
 protected:
  void SetUp() override {
    RacingPhysicsFixture::SetUp();
    CreateContext();
    Tz5Vehicle::SetGhostCollisionGroup(0);
  }
  void TearDown() override {
    Tz5Vehicle::SetGhostCollisionGroup(0);
    RacingPhysicsFixture::TearDown();
  }

  struct Car {
    Actor* pActor = nullptr;
    RigidBody* pBody = nullptr;
    Tz5Vehicle* pVehicle = nullptr;
    TZ5VehicleSDK* pSDK = nullptr;
  };

  // A dynamic 1 m box body at `position` with the racing vehicle (and the
  // dynamics component when asked), initialised; the body and the vehicle
  // started.
  Car MakeCar(const char* name, const Vector3& position, bool withSDK, int group = 2) {
    Car car;
    car.pActor = MakeActor(name, position);
    car.pBody = Add<RigidBody>(car.pActor);
    auto* box = Add<GameServices::BoxCollider>(car.pActor);
    box->SetSize(Vector3(1.0f, 1.0f, 1.0f));
    car.pBody->SetType(TypeOf(RigidBody::E_TYPE_DYNAMIC));
    car.pBody->SetCollisionGroup(group);
    car.pVehicle = Add<Tz5Vehicle>(car.pActor);
    if (withSDK) car.pSDK = Add<TZ5VehicleSDK>(car.pActor);
    Initialise(car.pActor);
    EXPECT_EQ(car.pBody->ComponentStart(*m_pContext), 0);
    EXPECT_EQ(car.pVehicle->ComponentStart(*m_pContext), 0);
    return car;
  }
  // Static ground of the cars' ground group: a slab whose top is at `top`.
  Physics::Actor* Ground(const Vector3& centre, const Vector3& size, uint32_t materialMask = 0) {
    Actor* actor = MakeActor("ground", centre);
    RigidBody* body = Add<RigidBody>(actor);
    auto* box = Add<GameServices::BoxCollider>(actor);
    box->SetSize(size);
    body->SetType(TypeOf(RigidBody::E_TYPE_STATIC));
    body->SetCollisionGroup(c_iGroundGroup);
    Initialise(actor);
    EXPECT_EQ(actor->Start(), 0);
    Physics::Actor* physics = body->GetPhysicActor(0);
    if (physics != nullptr && materialMask != 0) physics->SetMaterialMask(materialMask);
    return physics;
  }
};

TEST_F(VehicleTest, EveryCarComponentIsMadeByItsTypeName) {
  Actor* car = MakeActor("car", Vector3(0.0f));
  for (const char* name : {"Tz5Vehicle", "Tz5VehicleCarac", "Tz5PhysicWheel", "Tz5WorldPhysic", "TZ5VehicleSDK",
                           "Tz5TyreGrip"}) {
    GameServices::Component* component = Factory().CreateComponent(StringId(name), car, false);
    ASSERT_NE(component, nullptr) << name;
    EXPECT_STREQ(component->GetTypeInfo()->GetTypeName().c_str(), name);
  }
  EXPECT_EQ(car->GetComponent<Tz5Vehicle>()->GetPriority(), 5);
  // The drive of a racing car uses the racing tyre model.
  EXPECT_EQ(car->GetComponent<Tz5Vehicle>()->GetTyreForceFunction(), &Tz5ComputeTyreForce);
}

TEST_F(VehicleTest, TheDynamicsComponentFindsTheCarsBodyAndVehicle) {
  // The body is registered under its full class name, the racing vehicle
  // under its own: both are found, nothing is logged.
  LogCapture log;
  const Car car = MakeCar("car", Vector3(0.0f, 0.0f, 2.0f), true);
  EXPECT_EQ(car.pSDK->GetRacingVehicle(), car.pVehicle);
  EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
}

TEST_F(VehicleTest, PostObjectInitNeedsARigidBody) {
  Actor* actor = MakeActor("bare", Vector3(0.0f));
  Tz5Vehicle* vehicle = Add<Tz5Vehicle>(actor);
  LogCapture log;
  EXPECT_EQ(vehicle->ComponentPostObjectInit(Desc()), 0x10000);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("bare"), std::string::npos);
}

TEST_F(VehicleTest, WithoutDynamicsComponentQueriesAreNeutral) {
  Car car = MakeCar("car", Vector3(0.0f, 0.0f, 2.0f), false);
  Tz5Vehicle& v = *car.pVehicle;
  EXPECT_EQ(v.GetCurrentGear(), 1);
  EXPECT_EQ(v.GetWheelCount(), 0);
  EXPECT_EQ(v.CountWheelsOnGround(), 0u);
  EXPECT_FALSE(v.IsAnyWheelOnGround());
  EXPECT_FALSE(v.IsWheelOnGround(0));
  EXPECT_EQ(v.GetAverageLateralSlip(), 0.0f);
  EXPECT_EQ(v.GetChassisSpeed(), 0.0f);
  EXPECT_EQ(v.GetSignedForwardSpeed(), 0.0f);
  EXPECT_EQ(v.GetAbsForwardSpeed(), 0.0f);
  EXPECT_EQ(v.GetMaxSpeedKmh(), 0.0f);
  EXPECT_EQ(v.GetGroundMaterialMask(), 0u);
  EXPECT_EQ(v.GetChassisAccelerationY(), 0.0f);
  EXPECT_TRUE(v.HasPhysicActor());
  EXPECT_EQ(v.GetChassisWorldPosition().z, 2.0f);
}

TEST_F(VehicleTest, DynamicsComponentWithoutDriveAnswersItsRestValues) {
  Car car = MakeCar("car", Vector3(0.0f, 0.0f, 2.0f), true);
  ASSERT_EQ(car.pVehicle->GetVehicleSDK(), car.pSDK);
  EXPECT_EQ(car.pVehicle->GetGroundMaterialMask(), 0u);
  EXPECT_EQ(car.pVehicle->GetSideGroundMaterialMask(true), 0u);
  EXPECT_EQ(car.pVehicle->GetWheelCount(), 4);
  EXPECT_EQ(car.pVehicle->CountWheelsOnGround(), 0u);
  EXPECT_TRUE(car.pVehicle->HasWheelsInAir(4));
  EXPECT_TRUE(car.pVehicle->HasWheelsOnGround(0));
  EXPECT_EQ(car.pVehicle->GetSignedForwardSpeed(), 0.0f);
  // A wheel whose ray met ground counts as on the ground.
  car.pSDK->EditWheelQueryResult(2).m_bIsInAir = 0;
  EXPECT_EQ(car.pVehicle->CountWheelsOnGround(), 1u);
  EXPECT_TRUE(car.pVehicle->IsWheelOnGround(2));
  EXPECT_FALSE(car.pVehicle->IsWheelOnGround(4));
  EXPECT_TRUE(car.pVehicle->HasWheelsInAir(3));
  EXPECT_FALSE(car.pVehicle->HasWheelsInAir(4));
}

TEST_F(VehicleTest, ViewVisibilityKeepsOnlyViewsZeroAndOne) {
  Car car = MakeCar("car", Vector3(0.0f), false);
  Tz5Vehicle& v = *car.pVehicle;
  ASSERT_EQ(v.GetViewMask(), 0xFF);
  EXPECT_TRUE(v.IsVisibleInView(0));
  EXPECT_TRUE(v.IsVisibleInView(1));
  EXPECT_FALSE(v.IsVisibleInView(2));  // even with the mask full
  struct Step {
    bool visible;
    uint16_t view;
    uint8_t mask;
  };
  const Step steps[] = {{false, 1, 0xFD}, {false, 7, 0xFD}, {false, 0, 0xFC}, {true, 1, 0xFE}, {true, 0, 0xFF}};
  for (const Step& s : steps) {
    v.SetVisibleInView(s.visible, s.view);
    EXPECT_EQ(v.GetViewMask(), s.mask) << s.view;
  }
  v.SetVisible(false);
  EXPECT_EQ(v.GetViewMask(), 0xFC);
  v.Show();
  EXPECT_EQ(v.GetViewMask(), 0xFF);
}

TEST_F(VehicleTest, ListenerGroupsHoldSixteenAndRefuseOutsideZeroToNine) {
  Car car = MakeCar("car", Vector3(0.0f), false);
  Tz5Vehicle& v = *car.pVehicle;
  RecordingListener listeners[17];
  for (int i = 0; i < 16; ++i) EXPECT_EQ(v.AddVehicleListener(3, &listeners[i]), i);
  EXPECT_EQ(v.AddVehicleListener(3, &listeners[16]), 16);  // full: not added
  v.NotifyVehicleListeners(3, Tz5VehicleEventRecord{3, 0, 0});
  EXPECT_EQ(listeners[15].m_aEvents.size(), 1u);
  EXPECT_TRUE(listeners[16].m_aEvents.empty());
  // A freed slot is the first one found again.
  v.RemoveVehicleListener(3, &listeners[4]);
  EXPECT_EQ(v.AddVehicleListener(3, &listeners[16]), 4);

  LogCapture log;
  EXPECT_EQ(v.AddVehicleListener(10, &listeners[0]), -1);
  EXPECT_EQ(v.AddVehicleListener(-1, &listeners[0]), -1);
  v.NotifyVehicleListeners(12, Tz5VehicleEventRecord{12});
  v.RemoveVehicleListener(10, &listeners[0]);
  EXPECT_EQ(log.Errors().size(), 4u);
}

TEST_F(VehicleTest, SetStateSendsTheEventAndNotifiesGroupOne) {
  Core::CoreEventManager events;
  ASSERT_EQ(events.Create(), 0);
  StateEventListener seen;
  events.RegisterListener(&seen, Core::EventChannelID(0));
  Car car = MakeCar("car", Vector3(0.0f), false);
  RecordingListener states;
  ASSERT_EQ(car.pVehicle->AddVehicleListener(Tz5Vehicle::E_GROUP_STATE, &states), 0);
  events.OnManage(0.0f);
  seen.m_aSeen.clear();

  car.pVehicle->SetState(6, true);
  car.pVehicle->SetState(6, false);
  events.OnManage(0.0f);
  ASSERT_EQ(seen.m_aSeen.size(), 2u);
  EXPECT_EQ(seen.m_aSeen[0].iIndex, 6);
  EXPECT_TRUE(seen.m_aSeen[0].bValue);
  EXPECT_EQ(seen.m_aSeen[0].pActor, car.pActor);
  EXPECT_FALSE(seen.m_aSeen[1].bValue);
  EXPECT_EQ(states.m_aEvents, (std::vector<std::string>{"1:6:1", "1:6:0"}));
  EXPECT_STREQ(Tz5Vehicle::GetStateChangedEvent().GetSignature(), "ibp");

  // Outside 0-6: refused and logged; nothing sent, nobody told.
  LogCapture log;
  car.pVehicle->SetState(7, true);
  car.pVehicle->SetState(-1, true);
  events.OnManage(0.0f);
  EXPECT_EQ(seen.m_aSeen.size(), 2u);
  EXPECT_EQ(states.m_aEvents.size(), 2u);
  EXPECT_EQ(log.Errors().size(), 2u);
  EXPECT_FALSE(car.pVehicle->GetState(7));
  events.UnregisterListener(&seen);
  events.Destroy();
}

TEST_F(VehicleTest, StartEntersStateFourAndTakesTheMotorLife) {
  Actor* actor = MakeActor("car", Vector3(1.0f, 2.0f, 3.0f));
  Add<RigidBody>(actor)->SetType(TypeOf(RigidBody::E_TYPE_DYNAMIC));
  Add<GameServices::BoxCollider>(actor);
  Tz5Vehicle* vehicle = Add<Tz5Vehicle>(actor);
  const float life = 42.0f;
  vehicle->FindMember(StringId("Motor Life"))->SetValue(vehicle, &life, true);
  Initialise(actor);
  LogCapture log;
  ASSERT_EQ(actor->Start(), 0);
  EXPECT_TRUE(vehicle->GetState(Tz5Vehicle::E_STATE_ON_TRACK));
  EXPECT_EQ(vehicle->GetExclusiveState(), Tz5Vehicle::E_STATE_ON_TRACK);
  EXPECT_EQ(vehicle->GetMotorLife(), 42.0f);
  EXPECT_EQ(vehicle->GetLastWorldPosition().z, 3.0f);
  // No mesh component in this build: one line says so.
  EXPECT_NE(log.Take().find("starts without a mesh"), std::string::npos);
}

TEST_F(VehicleTest, ResetNotifiesGroupNineAndKeepsStateOne) {
  Car car = MakeCar("car", Vector3(0.0f, 0.0f, 1.0f), true);
  Tz5Vehicle& v = *car.pVehicle;
  RecordingListener reset;
  v.AddVehicleListener(Tz5Vehicle::E_GROUP_RESET, &reset);
  for (const bool controls : {true, false}) {
    v.SetControlsEnabled(controls);
    for (int i : {0, 2, 3, 5, 6}) v.SetState(i, true);
    v.SetGameplayMultipliers(2.0f, 3.0f, 4.0f, 5.0f);
    v.SetSteeringInput(0.5f);
    v.SetPhysicsDisabled(true, false);
    v.Reset();
    EXPECT_EQ(v.GetState(Tz5Vehicle::E_STATE_CONTROLS_ENABLED), controls);
    for (int i : {0, 2, 3, 5, 6}) EXPECT_FALSE(v.GetState(i)) << i;
    EXPECT_TRUE(v.GetState(Tz5Vehicle::E_STATE_ON_TRACK));
    EXPECT_EQ(v.GetExclusiveState(), Tz5Vehicle::E_STATE_ON_TRACK);
    EXPECT_EQ(v.GetRecoveryTimer(), 0.0f);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(v.GetGameplayMultipliers()[i], 1.0f);
    EXPECT_EQ(v.GetSteeringInput(), 0.0f);
    EXPECT_EQ(v.GetSteeringAngle(), 0.0f);
    EXPECT_FALSE(v.IsPhysicsDisabled());
  }
  EXPECT_EQ(reset.m_aEvents, (std::vector<std::string>{"9:0:0", "9:0:0"}));
}

TEST_F(VehicleTest, EnabledPhysicsKeepsTheDrivenBodysGravityOff) {
  Car car = MakeCar("car", Vector3(0.0f, 0.0f, 1.0f), true);
  Tz5Vehicle& v = *car.pVehicle;
  v.SetPhysicsDisabled(true, false);
  EXPECT_TRUE(car.pBody->GetDisableCollision());
  EXPECT_TRUE(car.pBody->GetDisableGravity());
  EXPECT_TRUE(car.pBody->GetDisableSimulation());
  EXPECT_EQ(v.GetViewMask(), 0xFC);
  v.SetPhysicsDisabled(false, false);
  EXPECT_FALSE(car.pBody->GetDisableCollision());
  EXPECT_FALSE(car.pBody->GetDisableSimulation());
  // The drive applies gravity itself: the body's own stays off.
  EXPECT_TRUE(car.pBody->GetDisableGravity());
  EXPECT_TRUE(car.pBody->GetPhysicActor(0)->GetBodyFlag(Physics::Body::E_DISABLE_GRAVITY));
  EXPECT_EQ(v.GetViewMask(), 0xFF);
  // Unchanged and not forced: nothing is touched.
  car.pBody->SetDisableCollision(true);
  v.SetPhysicsDisabled(false, false);
  EXPECT_TRUE(car.pBody->GetDisableCollision());
  v.SetPhysicsDisabled(false, true);
  EXPECT_FALSE(car.pBody->GetDisableCollision());
}

TEST_F(VehicleTest, EnteringStateFourDuringARecoveryRespawnsAtOnce) {
  Car car = MakeCar("car", Vector3(0.0f, 0.0f, 1.0f), false);
  Tz5Vehicle& v = *car.pVehicle;
  v.Reset();
  RecordingListener teleports;
  v.AddVehicleListener(Tz5Vehicle::E_GROUP_TELEPORT, &teleports);
  v.SetState(Tz5Vehicle::E_STATE_RECOVERY, true);
  EXPECT_EQ(v.GetExclusiveState(), Tz5Vehicle::E_STATE_RECOVERY);
  EXPECT_FALSE(v.GetState(Tz5Vehicle::E_STATE_ON_TRACK));  // ended by the recovery
  EXPECT_EQ(v.GetRecoveryTimer(), 1500.0f);
  EXPECT_TRUE(teleports.m_aEvents.empty());
  v.SetState(Tz5Vehicle::E_STATE_ON_TRACK, true);
  EXPECT_EQ(teleports.m_aEvents.size(), 1u);
  EXPECT_FALSE(v.GetState(Tz5Vehicle::E_STATE_RECOVERY));
  EXPECT_EQ(v.GetExclusiveState(), Tz5Vehicle::E_STATE_ON_TRACK);
  EXPECT_EQ(v.GetRecoveryTimer(), 0.0f);
  EXPECT_TRUE(v.GetTeleportedFlag());
}

TEST_F(VehicleTest, RecoveryTimerRunsOutIntoARespawn) {
  Car car = MakeCar("car", Vector3(0.0f, 0.0f, 1.0f), false);
  Tz5Vehicle& v = *car.pVehicle;
  v.Reset();
  RecordingListener teleports;
  v.AddVehicleListener(Tz5Vehicle::E_GROUP_TELEPORT, &teleports);
  v.RequestRecovery();  // respawns at once
  EXPECT_EQ(teleports.m_aEvents.size(), 1u);
  v.SetState(Tz5Vehicle::E_STATE_RECOVERY, true);
  v.UpdateRecoveryTimer(1.0f);
  EXPECT_FLOAT_EQ(v.GetRecoveryTimer(), 500.0f);
  EXPECT_EQ(teleports.m_aEvents.size(), 1u);
  v.UpdateRecoveryTimer(0.6f);
  EXPECT_EQ(v.GetRecoveryTimer(), 0.0f);
  EXPECT_EQ(teleports.m_aEvents.size(), 2u);
  EXPECT_EQ(v.GetExclusiveState(), Tz5Vehicle::E_STATE_ON_TRACK);

  // Blocked while recovering or while state 0 is set.
  v.SetState(Tz5Vehicle::E_STATE_RECOVERY, true);
  v.RequestRecovery();
  EXPECT_EQ(v.GetExclusiveState(), Tz5Vehicle::E_STATE_RECOVERY);
  v.Reset();
  v.SetState(Tz5Vehicle::E_STATE_STEERING_BLOCKED, true);
  v.RequestRecovery();
  EXPECT_EQ(v.GetExclusiveState(), Tz5Vehicle::E_STATE_ON_TRACK);
  EXPECT_EQ(teleports.m_aEvents.size(), 2u);
}

TEST_F(VehicleTest, ManageCountsTheRecoveryDownAndClearsTheTeleport) {
  Car car = MakeCar("car", Vector3(0.0f, 0.0f, 1.0f), false);
  Tz5Vehicle& v = *car.pVehicle;
  v.Reset();
  v.SetState(Tz5Vehicle::E_STATE_RECOVERY, true);
  v.SetState(Tz5Vehicle::E_STATE_TELEPORTED, true);
  m_pClock->Frame(100);
  ASSERT_EQ(v.Manage(*m_pContext), 0);
  EXPECT_FLOAT_EQ(v.GetRecoveryTimer(), 1400.0f);
  EXPECT_FALSE(v.GetState(Tz5Vehicle::E_STATE_TELEPORTED));
  // State 5 holds the timers.
  v.SetState(Tz5Vehicle::E_STATE_TIMERS_SUSPENDED, true);
  ASSERT_EQ(v.Manage(*m_pContext), 0);
  EXPECT_FLOAT_EQ(v.GetRecoveryTimer(), 1400.0f);
}

TEST_F(VehicleTest, NoStaticGroundBelowLeavesThePoseThreeMetresUp) {
  Car car = MakeCar("car", Vector3(0.0f, 0.0f, 50.0f), false);
  // Ground 28 m below the pose: out of the probes' reach (3 m up, 30 m down).
  Ground(Vector3(0.0f, 0.0f, -28.5f), Vector3(100.0f, 100.0f, 1.0f));
  const Quaternion tilt(Vector3(1.0f, 0.0f, 0.0f), 0.3f);
  Vector3 out, ground;
  Quaternion rotation;
  EXPECT_FALSE(car.pVehicle->FindGroundPose(Vector3(0.0f), tilt, out, rotation, ground));
  const Vector3 expected = Math::VectorTransform(tilt, Vector3(0.0f, 0.0f, 3.0f));
  EXPECT_NEAR((out - expected).Length(), 0.0f, 1e-5f);
  EXPECT_EQ(rotation, tilt);

  // Respawn places the car there, unrotated.
  car.pVehicle->SetRespawnPose(Vector3(0.0f), tilt);
  car.pVehicle->Respawn();
  EXPECT_NEAR((car.pVehicle->GetLastWorldPosition() - expected).Length(), 0.0f, 1e-5f);
}

TEST_F(VehicleTest, GroundToAvoidIsProbedAgainFurtherBack) {
  Car car = MakeCar("car", Vector3(0.0f, 0.0f, 50.0f), false);
  struct Case {
    float avoidedLength;  // y extent of the mask-32 slab around the pose
    bool avoidedEverywhere;
    Vector3 ground;
  };
  // Identity pose: forward is -y, the side is +x, so the probes move to +y
  // and start from (1, back - 1).
  const Case cases[] = {
      {0.0f, false, Vector3(0.0f, 0.0f, 0.0f)},
      {4.0f, false, Vector3(1.0f, 6.0f, 0.0f)},
      {14.0f, false, Vector3(1.0f, 13.0f, 0.0f)},
      {0.0f, true, Vector3(1.0f, 13.0f, 0.0f)},  // the last primary hit all the same
  };
  float x = 0.0f;
  for (const Case& c : cases) {
    // Each case on ground of its own, 200 m apart.
    x += 200.0f;
    Ground(Vector3(x, 0.0f, -0.5f), Vector3(100.0f, 100.0f, 1.0f), c.avoidedEverywhere ? 32u : 1u);
    if (c.avoidedLength > 0.0f)  // a thin layer on top, under the pose only
      Ground(Vector3(x, 0.0f, 0.005f), Vector3(10.0f, c.avoidedLength, 0.01f), 32u);
    Vector3 out, ground;
    Quaternion rotation;
    EXPECT_TRUE(
        car.pVehicle->FindGroundPose(Vector3(x, 0.0f, 0.0f), Quaternion(0.0f, 0.0f, 0.0f, 1.0f), out, rotation, ground))
        << c.avoidedLength;
    const Vector3 expected = c.ground + Vector3(x, 0.0f, c.avoidedLength > 0.0f && c.ground.y == 0.0f ? 0.01f : 0.0f);
    EXPECT_NEAR((ground - expected).Length(), 0.0f, 1e-3f) << c.avoidedLength << " " << c.avoidedEverywhere;
    // No wheels: the car's origin goes on the ground point.
    EXPECT_NEAR((out - ground).Length(), 0.0f, 1e-3f);
  }
}

TEST_F(VehicleTest, GroundPoseStandsTheCarOnTheGroundNormal) {
  Car car = MakeCar("car", Vector3(0.0f, 0.0f, 50.0f), false);
  // A slab tilted by 0.2 rad about x.
  Actor* slope = MakeActor("slope", Vector3(0.0f, 0.0f, -0.5f));
  slope->SetQuaternion(Quaternion(Vector3(1.0f, 0.0f, 0.0f), 0.2f));
  RigidBody* body = Add<RigidBody>(slope);
  Add<GameServices::BoxCollider>(slope)->SetSize(Vector3(100.0f, 100.0f, 1.0f));
  body->SetType(TypeOf(RigidBody::E_TYPE_STATIC));
  body->SetCollisionGroup(c_iGroundGroup);
  Initialise(slope);
  ASSERT_EQ(slope->Start(), 0);
  const Quaternion heading(Vector3(0.0f, 0.0f, 1.0f), 0.7f);
  Vector3 out, ground;
  Quaternion rotation;
  ASSERT_TRUE(car.pVehicle->FindGroundPose(Vector3(0.0f, 0.0f, 1.0f), heading, out, rotation, ground));
  const Vector3 normal = Math::VectorTransform(Quaternion(Vector3(1.0f, 0.0f, 0.0f), 0.2f), Vector3(0.0f, 0.0f, 1.0f));
  const Vector3 up = Math::VectorTransform(rotation, Vector3(0.0f, 0.0f, 1.0f));
  EXPECT_NEAR((up - normal).Length(), 0.0f, 1e-4f);
  // The car is tipped the shortest way: about the axis between the old up
  // and the normal, along which its forward axis keeps its component.
  Vector3 axis = Vector3(0.0f, 0.0f, 1.0f).Cross(normal);
  axis.Normalize();
  const Vector3 oldForward = Math::VectorTransform(heading, Vector3(0.0f, -1.0f, 0.0f));
  const Vector3 newForward = Math::VectorTransform(rotation, Vector3(0.0f, -1.0f, 0.0f));
  EXPECT_NEAR(newForward.Dot(axis), oldForward.Dot(axis), 1e-4f);
  EXPECT_NEAR(newForward.Dot(normal), 0.0f, 1e-4f);
}

TEST_F(VehicleTest, RespawnGhostsTheCarUntilClear) {
  Tz5Vehicle::SetGhostCollisionGroup(9);
  Car car = MakeCar("car", Vector3(0.0f, 0.0f, 1.0f), false, 2);
  Tz5Vehicle& v = *car.pVehicle;
  v.Respawn();
  EXPECT_EQ(car.pBody->GetCollisionGroup(), 9);
  EXPECT_EQ(v.GetOwnCollisionGroup(), 2);
  // No race in this build: no other car holds it back.
  v.UpdateGhostCollision();
  EXPECT_EQ(car.pBody->GetCollisionGroup(), 2);

  // Kept while the keep flag is set.
  v.SetKeepCollisionGroup(true);
  v.Respawn();
  EXPECT_EQ(car.pBody->GetCollisionGroup(), 2);
  v.SetKeepCollisionGroup(false);

  // Ghost group 0 frees no one.
  Tz5Vehicle::SetGhostCollisionGroup(0);
  v.Respawn();
  EXPECT_EQ(car.pBody->GetCollisionGroup(), 0);
  v.UpdateGhostCollision();
  EXPECT_EQ(car.pBody->GetCollisionGroup(), 0);
}


TEST_F(VehicleTest, GhostEndsOnceEveryUnfrozenCarIsOutOfReachOnSomeAxis) {
  Factory().RegisterComponent<RaceCar>(StringId("Test"));
  Tz5Vehicle::SetGhostCollisionGroup(9);
  Actor* actor = MakeActor("racer", Vector3(0.0f, 0.0f, 1.0f));
  RigidBody* body = Add<RigidBody>(actor);
  Add<GameServices::BoxCollider>(actor);
  body->SetType(TypeOf(RigidBody::E_TYPE_DYNAMIC));
  body->SetCollisionGroup(2);
  auto* racer = static_cast<RaceCar*>(Factory().CreateComponent(
      Core::TypeInfoTraits<RaceCar>::GetTypeInfo()->GetTypeName(), actor, false));
  ASSERT_NE(racer, nullptr);
  Initialise(actor);
  Car other = MakeCar("other", Vector3(0.0f), false, 2);
  racer->m_aOthers.push_back(other.pVehicle);
  actor->GetNode()->Update();
  racer->Respawn();  // takes the ghost group, keeping its own (2)
  ASSERT_EQ(racer->GetOwnCollisionGroup(), 2);

  struct Case {
    float radius;
    Vector3 otherAt;  // relative to the racer
    bool frozen;
    int group;        // after the scan
  };
  const Case cases[] = {
      {1.0f, Vector3(1.9f, -1.9f, 1.9f), false, 9},   // within 2 r on every axis
      {1.0f, Vector3(0.0f, 2.1f, 0.0f), false, 2},    // beyond on one axis
      {1.0f, Vector3(0.0f, 0.0f, 0.0f), true, 2},     // a frozen car does not count
      {0.0f, Vector3(0.0f, 0.0f, 0.0f), false, 9},    // radius 0: touching keeps it
      {0.0f, Vector3(0.0f, 0.0f, 0.01f), false, 2},   // radius 0: any separation frees it
  };
  for (const Case& c : cases) {
    racer->FindMember(StringId("Radius Sphere Respawn"))->SetValue(racer, &c.radius, true);
    other.pActor->SetPos(actor->GetPos() + c.otherAt);
    other.pActor->GetNode()->Update();  // as the frame's scene-graph pass does
    other.pActor->SetFrozen(c.frozen);
    body->SetCollisionGroup(9);
    racer->UpdateGhostCollision();
    EXPECT_EQ(body->GetCollisionGroup(), c.group) << c.radius << " " << c.otherAt.x << "," << c.otherAt.y;
    other.pActor->SetFrozen(false);
  }
}

TEST_F(VehicleTest, PhysicBoxFollowsTheBodyAndNeverPushesIt) {
  Ground(Vector3(0.0f, 0.0f, -0.5f), Vector3(20.0f, 20.0f, 1.0f));
  Car car = MakeCar("car", Vector3(0.0f, 0.0f, 0.5f), false, c_iGroundGroup);
  Physics::Actor* box = car.pVehicle->GetPhysicBoxActor();
  ASSERT_NE(box, nullptr);
  EXPECT_STREQ(car.pVehicle->GetPhysicBoxNode()->GetName(), "xTz5VehiclePhysicBox_");
  EXPECT_NE(box->GetActorFlags() & Physics::Actor::E_ACTOR_FLAG_COLLISION_DISABLED, 0);
  EXPECT_TRUE(box->GetBodyFlag(Physics::Body::E_DISABLE_GRAVITY));
  EXPECT_EQ(box->GetMass(), 200.0f);

  Physics::Actor* body = car.pBody->GetPhysicActor(0);
  ASSERT_NE(body, nullptr);
  body->SetLinearVelocity(Vector3(0.0f, 0.0f, 0.0f));
  for (int frame = 0; frame < 60; ++frame) {
    ASSERT_EQ(car.pVehicle->BeforePhysicsStep(*m_pContext), 0);
    ASSERT_EQ(Frame(16), 0);
  }
  // Resting where it was put: the box inside it pushed nothing.
  EXPECT_NEAR(body->GetWorldPositionDirectly().z, 0.5f, 2e-3f);
  EXPECT_NEAR(body->GetWorldPositionDirectly().x, 0.0f, 1e-3f);
  EXPECT_NEAR(body->GetLinearVelocity().Length(), 0.0f, 1e-2f);

  // Mirroring: pose and velocities of the body.
  body->SetLinearVelocity(Vector3(1.0f, 2.0f, 0.0f));
  body->SetAngularVelocity(Vector3(0.0f, 0.0f, 0.5f));
  ASSERT_EQ(car.pVehicle->BeforePhysicsStep(*m_pContext), 0);
  EXPECT_NEAR((box->GetLinearVelocity() - Vector3(1.0f, 2.0f, 0.0f)).Length(), 0.0f, 1e-5f);
  EXPECT_NEAR((box->GetAngularVelocity() - Vector3(0.0f, 0.0f, 0.5f)).Length(), 0.0f, 1e-5f);
  EXPECT_NEAR((box->GetWorldPositionDirectly() - body->GetWorldPositionDirectly()).Length(), 0.0f, 1e-5f);

  // Stop takes the box out of the scene.
  ASSERT_EQ(car.pVehicle->ComponentStop(*m_pContext), 0);
  EXPECT_EQ(car.pVehicle->GetPhysicBoxActor(), nullptr);
}

TEST_F(VehicleTest, PositionsFollowTheWorldAndItsShift) {
  Car car = MakeCar("car", Vector3(0.0f, 0.0f, 1.0f), false);
  Tz5Vehicle& v = *car.pVehicle;
  v.SetRespawnPose(Vector3(10.0f, 20.0f, 30.0f), Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
  car.pActor->SetPos(Vector3(4.0f, 5.0f, 6.0f));
  car.pActor->GetNode()->Update();
  ASSERT_EQ(v.PostUpdate(*m_pContext), 0);
  EXPECT_EQ(v.GetLastWorldPosition(), Vector3(4.0f, 5.0f, 6.0f));
  ASSERT_EQ(v.OnShift(*m_pContext, Vector3(1.0f, 2.0f, 3.0f)), 0);
  EXPECT_EQ(v.GetLastWorldPosition(), Vector3(3.0f, 3.0f, 3.0f));
  EXPECT_EQ(v.GetRespawnPosition(), Vector3(9.0f, 18.0f, 27.0f));
}

TEST_F(VehicleTest, AxesComeFromTheBodysOrientation) {
  Car car = MakeCar("car", Vector3(0.0f, 0.0f, 1.0f), false);
  const Quaternion turn(Vector3(0.0f, 0.0f, 1.0f), 0.5f * 3.14159265f);  // a quarter turn left
  car.pBody->GetPhysicActor(0)->SetWorldMatrixDirectly(Math::Matrix34(turn, 0.0f, 0.0f, 1.0f), true);
  EXPECT_NEAR((car.pVehicle->GetForwardAxis() - Vector3(1.0f, 0.0f, 0.0f)).Length(), 0.0f, 1e-5f);
  EXPECT_NEAR((car.pVehicle->GetUpAxis() - Vector3(0.0f, 0.0f, 1.0f)).Length(), 0.0f, 1e-5f);
}

TEST_F(VehicleTest, ExtendedDriveFlagWritesTheDrivesExtendedWord) {
  Car car = MakeCar("car", Vector3(0.0f, 0.0f, 1.0f), true);
  for (const bool flag : {true, false, true}) {
    car.pVehicle->SetExtendedDriveFlag(flag);
    EXPECT_EQ(car.pSDK->GetExtendedBlock().m_uiWord68, flag ? 0u : 1u);
  }
}

TEST_F(VehicleTest, PropertiesInTheirOrderWithTheirDefaults) {
  Car car = MakeCar("car", Vector3(0.0f), false);
  Tz5Vehicle& v = *car.pVehicle;
  const char* keys[] = {"Usual handicap",      "Control",          "Drift Style",
                        "Motor Life",          "PhysicBox Offset", "PhysicBox Dimemsion",
                        "Radius Sphere Respawn", "Pad steering ref", "Steering ref"};
  for (const char* key : keys) EXPECT_NE(v.FindMember(StringId(key)), nullptr) << key;
  EXPECT_EQ(v.GetControl(), Tz5Vehicle::E_CONTROL_HUMAN);
  EXPECT_EQ(v.GetDriftStyle(), Tz5Vehicle::E_DRIFT_NONE);
  EXPECT_EQ(v.GetInitialMotorLife(), 100.0f);
  const Core::GenericStringEnum brake(Tz5DriftStyle::GetStart(), Tz5DriftStyle::GetCount(), 2);
  v.FindMember(StringId("Drift Style"))->SetValue(&v, &brake, true);
  EXPECT_EQ(v.GetDriftStyle(), Tz5Vehicle::E_DRIFT_BRAKE);
  EXPECT_EQ(v.GetLocalPlayerIndex(), Tz5Vehicle::c_uiNoLocalPlayer);
  EXPECT_FALSE(v.IsRaceClockElapsed());
}

TEST_F(VehicleTest, ControlSwitchRules) {
  Car car = MakeCar("car", Vector3(0.0f), false);
  Tz5Vehicle& v = *car.pVehicle;
  RecordingListener controls;
  v.AddVehicleListener(Tz5Vehicle::E_GROUP_CONTROLS, &controls);
  v.SetControlsEnabled(true);
  EXPECT_EQ(controls.m_aEvents, (std::vector<std::string>{"2:0:0"}));

  v.SetControl(Tz5Vehicle::E_CONTROL_NETWORK);
  EXPECT_EQ(v.GetControl(), Tz5Vehicle::E_CONTROL_NETWORK);
  EXPECT_FALSE(car.pActor->GetNetworkOwnership());
  EXPECT_TRUE(v.AreControlsEnabled());
  EXPECT_FALSE(v.IsDriverPresent());
  // To Human: controls off, group 2 told.
  v.SetControl(Tz5Vehicle::E_CONTROL_HUMAN);
  EXPECT_TRUE(car.pActor->GetNetworkOwnership());
  EXPECT_FALSE(v.AreControlsEnabled());
  EXPECT_EQ(controls.m_aEvents.size(), 2u);
  EXPECT_TRUE(v.IsDriverPresent());
  // The lock refuses Human only.
  v.SetHumanControlLock(true);
  v.SwitchToAI();
  EXPECT_EQ(v.GetControl(), Tz5Vehicle::E_CONTROL_AI);
  v.SetControl(Tz5Vehicle::E_CONTROL_HUMAN);
  EXPECT_EQ(v.GetControl(), Tz5Vehicle::E_CONTROL_AI);
  // Through the property, as a level sets it.
  v.SetHumanControlLock(false);
  Core::GenericStringEnum human(Tz5ControlType::GetStart(), Tz5ControlType::GetCount(), 0);
  v.FindMember(StringId("Control"))->SetValue(&v, &human, true);
  EXPECT_EQ(v.GetControl(), Tz5Vehicle::E_CONTROL_HUMAN);
}

}  // namespace
}  // namespace Arvenne::Racing


namespace Arvenne::Racing {
namespace {

// A driven car with characteristics: a drive whose axles are 2.5 m apart,
// and a turning radius that allows 0.5 rad at every speed.
class VehicleSteeringTest : public VehicleTest {
 protected:
  static constexpr float c_fWheelbase = 2.5f;

  void SetUp() override {
    VehicleTest::SetUp();
    m_pActor = MakeActor("car", Vector3(0.0f, 0.0f, 1.0f));
    m_pBody = Add<RigidBody>(m_pActor);
    Add<GameServices::BoxCollider>(m_pActor);
    m_pBody->SetType(TypeOf(RigidBody::E_TYPE_DYNAMIC));
    m_pVehicle = Add<Tz5Vehicle>(m_pActor);
    m_pSDK = Add<TZ5VehicleSDK>(m_pActor);
    m_pCarac = Add<Tz5VehicleCarac>(m_pActor);
    Initialise(m_pActor);
    ASSERT_EQ(m_pBody->ComponentStart(*m_pContext), 0);
    ASSERT_EQ(m_pVehicle->GetCarac(), m_pCarac);
    m_pDrive = createDrive4W(4);
    ASSERT_NE(m_pDrive, nullptr);
    for (uint32_t i = 0; i < 4; ++i)
      m_pDrive->m_wheelsSimData.setWheelCentreOffset(
          i, Vector3(i % 2 == 0 ? 0.8f : -0.8f, i < 2 ? -c_fWheelbase / 2 : c_fWheelbase / 2, -0.3f));
    m_pDrive->m_driveDynData.m_fForwardSpeed = 0.0f;
    m_pSDK->SetDrive(m_pDrive);
    Radii({0.0f}, {c_fWheelbase / std::tan(0.5f)});
  }
  void TearDown() override {
    m_pSDK->SetDrive(nullptr);
    releaseDrive(m_pDrive);
    VehicleTest::TearDown();
  }
  void Radii(std::initializer_list<float> kmh, std::initializer_list<float> radii) {
    Array<float> speeds, turning;
    for (float v : kmh) speeds.push_back(v);
    for (float r : radii) turning.push_back(r);
    m_pCarac->SetSpeedRefs(speeds);
    m_pCarac->SetTurningRadii(turning);
  }
  // One control update after a frame of `ms` milliseconds.
  float Update(uint32_t ms = 10) {
    m_pClock->Frame(ms);
    m_pVehicle->UpdateSteeringAngle();
    return m_pVehicle->GetSteeringAngle();
  }

  Actor* m_pActor = nullptr;
  RigidBody* m_pBody = nullptr;
  Tz5Vehicle* m_pVehicle = nullptr;
  TZ5VehicleSDK* m_pSDK = nullptr;
  Tz5VehicleCarac* m_pCarac = nullptr;
  PxVehicleDrive4W* m_pDrive = nullptr;
};

TEST_F(VehicleSteeringTest, FullInputReachesTheFullAngleAfterTheTimeToMaxSteering) {
  ASSERT_FLOAT_EQ(m_pVehicle->GetWheelbase(), c_fWheelbase);
  m_pCarac->SetTimeToMaxSteering(0.5f);
  m_pCarac->SetTimeToResetSteering(0.25f);
  m_pVehicle->SetSteeringInput(1.0f);
  for (int frame = 1; frame < 50; ++frame) Update();
  EXPECT_NEAR(m_pVehicle->GetSteeringAngle(), 0.49f, 1e-5f);
  EXPECT_NEAR(Update(), 0.5f, 1e-5f);
  EXPECT_FLOAT_EQ(Update(), 0.5f);  // held at the target
  // Back to the centre at the reset rate: twice as fast.
  m_pVehicle->SetSteeringInput(0.0f);
  m_pVehicle->SetSteeringReset(true);
  for (int frame = 0; frame < 24; ++frame) Update();
  EXPECT_NEAR(m_pVehicle->GetSteeringAngle(), 0.02f, 1e-5f);
  EXPECT_EQ(Update(), 0.0f);
  // State 0 holds the wheels straight.
  m_pVehicle->SetSteeringInput(1.0f);
  m_pVehicle->SetState(Tz5Vehicle::E_STATE_STEERING_BLOCKED, true);
  EXPECT_EQ(Update(), 0.0f);
}

TEST_F(VehicleSteeringTest, TargetAngleFromInputRadiusAndHandicap) {
  struct Case {
    float input;
    std::initializer_list<float> kmh, radii;
    float forwardSpeed, handicap;
    float angle;
  };
  const float half = 0.5f;
  const Case cases[] = {
      // An empty pad table maps the input straight.
      {0.3f, {0.0f}, {c_fWheelbase / std::tan(half)}, 0.0f, 0.0f, 0.3f * half},
      {-1.0f, {0.0f}, {c_fWheelbase / std::tan(half)}, 0.0f, 0.0f, -half},
      // No radius (0 or below): the tightest turn there is.
      {0.5f, {0.0f}, {0.0f}, 0.0f, 0.0f, 0.25f * 3.14159265f},
      {1.0f, {}, {}, 0.0f, 0.0f, 0.5f * 3.14159265f},
      // The radius at the handicapped speed: 100 km/h less half is 50 km/h.
      {1.0f, {0.0f, 100.0f}, {5.0f, 20.0f}, 100.0f / 3.6f, 0.5f, std::atan(c_fWheelbase / 12.5f)},
      {1.0f, {0.0f, 100.0f}, {5.0f, 20.0f}, -100.0f / 3.6f, 0.0f, std::atan(c_fWheelbase / 20.0f)},
      // The handicap is capped at 0.99.
      {1.0f, {0.0f, 100.0f}, {5.0f, 20.0f}, 100.0f / 3.6f, 3.0f, std::atan(c_fWheelbase / 5.15f)},
  };
  // No time to reach the angle: no rate limit.
  m_pCarac->SetTimeToMaxSteering(0.0f);
  for (const Case& c : cases) {
    Radii(c.kmh, c.radii);
    m_pDrive->m_driveDynData.m_fForwardSpeed = c.forwardSpeed;
    m_pVehicle->FindMember(StringId("Usual handicap"))->SetValue(m_pVehicle, &c.handicap, true);
    m_pVehicle->SetSteeringInput(c.input);
    EXPECT_NEAR(Update(), c.angle, 1e-5f) << c.input << " " << c.forwardSpeed << " " << c.handicap;
  }
}

TEST_F(VehicleSteeringTest, PadCurveMapsTheInputMagnitude) {
  Array<float> pad, steer;
  for (float v : {0.2f, 0.6f, 1.0f}) pad.push_back(v);
  for (float v : {0.1f, 0.5f, 1.0f}) steer.push_back(v);
  m_pVehicle->FindMember(StringId("Pad steering ref"))->SetValue(m_pVehicle, &pad, true);
  m_pVehicle->FindMember(StringId("Steering ref"))->SetValue(m_pVehicle, &steer, true);
  const float cases[][2] = {{0.1f, 0.1f}, {0.2f, 0.1f}, {0.4f, 0.3f}, {-0.4f, -0.3f},
                            {0.8f, 0.75f}, {1.0f, 1.0f}, {1.5f, 1.0f}, {0.0f, 0.0f}};
  for (const auto& c : cases) EXPECT_NEAR(m_pVehicle->MapSteeringInput(c[0]), c[1], 1e-6f) << c[0];
}

TEST_F(VehicleSteeringTest, DriftWidensTheAngleOnlyForAPositiveInput) {
  m_pCarac->SetTimeToMaxSteering(0.0f);
  for (int i = 0; i < 4; ++i) {
    m_pSDK->EditWheelQueryResult(i).m_bIsInAir = 0;
    m_pSDK->EditWheelQueryResult(i).m_fLateralSlip = 0.3f;
  }
  // Sliding 0.6 rad off the car's forward axis (-y).
  Physics::Actor* body = m_pBody->GetPhysicActor(0);
  ASSERT_NE(body, nullptr);
  body->SetLinearVelocity(Vector3(10.0f * std::sin(0.6f), -10.0f * std::cos(0.6f), 3.0f));
  struct Case {
    float input, angle;
  };
  const Case cases[] = {{1.0f, 0.6f}, {0.5f, 0.3f}, {-1.0f, -0.5f}};
  for (const Case& c : cases) {
    m_pVehicle->SetSteeringInput(c.input);
    EXPECT_NEAR(Update(), c.angle, 1e-4f) << c.input;
  }
  // Capped at a quarter turn.
  body->SetLinearVelocity(Vector3(10.0f, 0.0f, 0.0f));
  m_pVehicle->SetSteeringInput(1.0f);
  EXPECT_NEAR(Update(), 0.25f * 3.14159265f, 1e-4f);
}

TEST_F(VehicleSteeringTest, SmoothingMovesOneUnitPerSecondTowardsFourFifthsOfTheTarget) {
  m_pVehicle->SetSteeringTarget(1.0f);
  const float expected[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.8f};
  for (const float value : expected) {
    m_pClock->Frame(100);
    m_pVehicle->UpdateSteeringSmoothing();
    EXPECT_NEAR(m_pVehicle->GetSmoothedSteering(), value, 1e-5f);
  }
  m_pVehicle->SetSteeringTarget(0.5f);  // 0.4: snapped to on the way down
  m_pClock->Frame(500);
  m_pVehicle->UpdateSteeringSmoothing();
  EXPECT_FLOAT_EQ(m_pVehicle->GetSmoothedSteering(), 0.4f);
  m_pVehicle->SetState(Tz5Vehicle::E_STATE_STEERING_BLOCKED, true);
  m_pVehicle->UpdateSteeringSmoothing();
  EXPECT_EQ(m_pVehicle->GetSmoothedSteering(), 0.0f);
}

TEST(VehicleSteeringTorque, WindowRisesHoldsAndFades) {
  Tz5Vehicle::SteeringTorqueSpeeds w;
  w.m_fFactor = 2.0f;  // speeds 0.5, 2, 20, 30
  const float cases[][2] = {{0.0f, 0.0f},  {0.5f, 0.0f},  {1.25f, 1.0f}, {2.0f, 2.0f}, {10.0f, 2.0f},
                            {20.0f, 2.0f}, {25.0f, 1.0f}, {30.0f, 0.0f}, {45.0f, 0.0f}, {-10.0f, 2.0f}};
  for (const auto& c : cases) EXPECT_NEAR(Tz5Vehicle::SteeringTorqueWindow(c[0], w), c[1], 1e-6f) << c[0];

  struct Case {
    float steering, speed;
    int gear;
    float load, torque;
  };
  const Case torques[] = {
      {0.5f, 10.0f, 3, 50.0f, -0.5f},
      {0.5f, -10.0f, 3, 50.0f, 0.5f},  // rolling backwards
      {0.5f, 10.0f, 0, 50.0f, 0.5f},   // reverse gear
      {-1.0f, 25.0f, 4, 100.0f, 1.0f},
      {1.0f, 40.0f, 4, 100.0f, 0.0f},
  };
  for (const Case& c : torques)
    EXPECT_NEAR(Tz5Vehicle::SteeringTorque(c.steering, c.speed, c.gear, c.load, w), c.torque, 1e-6f) << c.speed;
}

TEST_F(VehicleSteeringTest, NoControllerGivesNoSteeringTorque) {
  m_pDrive->m_driveDynData.m_fForwardSpeed = 10.0f;
  EXPECT_EQ(m_pVehicle->ComputeSteeringTorque(nullptr), 0.0f);
}

}  // namespace
}  // namespace Arvenne::Racing
