// The drive's deferred body commands reaching a body on the physics scene:
// unset (non-finite) and zero vectors skipped, the position request used once,
// waking only on request; the vehicle component's flush of its drive; and a
// drive in acceleration mode whose flush keeps the car's velocity.
#include "racing/vehicle/vehicle_body_commands.h"

#include <gtest/gtest.h>

#include <limits>

#include "racing/vehicle/vehicle_sdk.h"
#include "tests/racing/vehicle/racing_component_fixture.h"
#include "tests/racing/vehicle/scene_car_fixture.h"

namespace Arvenne::Racing::Testing {
namespace {

using PhysicsTest::World;

constexpr float c_fNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float c_fInf = std::numeric_limits<float>::infinity();

class BodyCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pBody = m_world.Box(Vector3(0.0f, 0.0f, 5.0f), Vector3(1.0f, 1.0f, 1.0f), 100.0f);
    ASSERT_NE(m_pBody, nullptr);
    m_pBody->SetBodyFlag(Physics::Body::E_DISABLE_GRAVITY, true);
    ResetBodyCommands(m_oCommands);
  }
  void Sleep() {
    m_pBody->RequestSleep(true);
    m_pBody->ApplySleepRequest();
    ASSERT_TRUE(m_pBody->IsSleeping());
  }

  World m_world{PhysicsTest::AllGroupsTuning(), Vector3(0.0f, 0.0f, 0.0f)};
  Physics::Actor* m_pBody = nullptr;
  PxVehicleDrivePostStepRequest m_oCommands;
};

TEST_F(BodyCommands, OnlyFiniteVelocitiesAreSet) {
  const Vector3 before(1.0f, 0.0f, 0.0f), spinBefore(0.0f, 0.0f, 1.0f);
  const struct {
    Vector3 linear, angular;
    Vector3 expectedLinear, expectedAngular;
  } cases[] = {
      {Vector3(0.0f, -3.0f, 0.5f), Vector3(0.0f, 0.2f, 0.0f), Vector3(0.0f, -3.0f, 0.5f), Vector3(0.0f, 0.2f, 0.0f)},
      {Vector3(c_fNaN, 0.0f, 0.0f), Vector3(0.0f, 0.2f, 0.0f), before, Vector3(0.0f, 0.2f, 0.0f)},
      {Vector3(0.0f, -3.0f, 0.0f), Vector3(0.0f, c_fInf, 0.0f), Vector3(0.0f, -3.0f, 0.0f), spinBefore},
      {UnsetBodyCommand(), UnsetBodyCommand(), before, spinBefore},
      {Vector3(0.0f), Vector3(0.0f), Vector3(0.0f), Vector3(0.0f)},  // zero velocities are velocities
  };
  for (const auto& c : cases) {
    m_pBody->SetLinearVelocity(before);
    m_pBody->SetAngularVelocity(spinBefore);
    m_oCommands.m_newLinearVelocity = c.linear;
    m_oCommands.m_newAngularVelocity = c.angular;
    EXPECT_EQ(FlushBodyCommands(m_oCommands, *m_pBody), 0);
    EXPECT_EQ(m_pBody->GetLinearVelocity(), c.expectedLinear);
    EXPECT_EQ(m_pBody->GetAngularVelocity(), c.expectedAngular);
    // The flush never clears the vectors: the drive decides when they are unset.
    EXPECT_EQ(m_oCommands.m_newLinearVelocity.IsValid(), c.linear.IsValid());
  }
}

TEST_F(BodyCommands, FiniteNonZeroAccelerationsAct) {
  m_oCommands.m_linearAcceleration = Vector3(0.0f, 0.0f, 10.0f);
  m_oCommands.m_angularAcceleration = Vector3(c_fNaN, 0.0f, 0.0f);
  EXPECT_EQ(FlushBodyCommands(m_oCommands, *m_pBody), 0);
  m_world->SimulateAConstantStep(0.05f);
  EXPECT_NEAR(m_pBody->GetLinearVelocity().z, 0.5f, 1e-3f);
  EXPECT_EQ(m_pBody->GetAngularVelocity(), Vector3(0.0f));

  // Zero and unset accelerations leave the motion alone.
  m_oCommands.m_linearAcceleration = Vector3(0.0f);
  m_oCommands.m_angularAcceleration = Vector3(0.0f, c_fInf, 0.0f);
  EXPECT_EQ(FlushBodyCommands(m_oCommands, *m_pBody), 0);
  m_world->SimulateAConstantStep(0.05f);
  EXPECT_NEAR(m_pBody->GetLinearVelocity().z, 0.5f, 1e-3f);
  EXPECT_EQ(m_pBody->GetAngularVelocity(), Vector3(0.0f));
}

TEST_F(BodyCommands, PositionRequestIsUsedOnceWithTheIdentityRotation) {
  m_pBody->SetWorldOrientationDirectly(Quaternion(Vector3(0.0f, 0.0f, 1.0f), 0.7f), false);
  m_oCommands.m_uiPositionRequest = 1;
  m_oCommands.m_requestedPosition = Vector3(3.0f, 4.0f, 5.0f);
  EXPECT_EQ(FlushBodyCommands(m_oCommands, *m_pBody), 0);
  EXPECT_EQ(m_pBody->GetWorldPositionDirectly(), Vector3(3.0f, 4.0f, 5.0f));
  EXPECT_NEAR(m_pBody->GetWorldOrientationDirectly().w, 1.0f, 1e-6f);
  EXPECT_EQ(m_oCommands.m_uiPositionRequest, 0);
  EXPECT_EQ(m_oCommands.m_requestedPosition, Vector3(3.0f, 4.0f, 5.0f));

  // A position that is not finite is dropped with its flag; the body stays.
  m_oCommands.m_uiPositionRequest = 1;
  m_oCommands.m_requestedPosition = Vector3(0.0f, c_fNaN, 0.0f);
  EXPECT_EQ(FlushBodyCommands(m_oCommands, *m_pBody), 0);
  EXPECT_EQ(m_pBody->GetWorldPositionDirectly(), Vector3(3.0f, 4.0f, 5.0f));
  EXPECT_EQ(m_oCommands.m_uiPositionRequest, 0);
}

TEST_F(BodyCommands, OnlyTheWakeRequestWakesTheBody) {
  Sleep();
  m_oCommands.m_newLinearVelocity = Vector3(0.0f, -2.0f, 0.0f);
  m_oCommands.m_linearAcceleration = Vector3(0.0f, 0.0f, 3.0f);
  m_oCommands.m_uiPositionRequest = 1;
  m_oCommands.m_requestedPosition = Vector3(1.0f, 1.0f, 1.0f);
  EXPECT_EQ(FlushBodyCommands(m_oCommands, *m_pBody), 0);
  EXPECT_TRUE(m_pBody->IsSleeping());
  EXPECT_EQ(m_pBody->GetLinearVelocity(), Vector3(0.0f));
  EXPECT_EQ(m_pBody->GetWorldPositionDirectly(), Vector3(1.0f, 1.0f, 1.0f));

  m_oCommands.m_uiWakeUp = 1;
  EXPECT_EQ(FlushBodyCommands(m_oCommands, *m_pBody), 0);
  EXPECT_FALSE(m_pBody->IsSleeping());
  EXPECT_EQ(m_pBody->GetLinearVelocity(), Vector3(0.0f, -2.0f, 0.0f));
}

class VehicleBodyCommands : public RacingComponentFixture {};

TEST_F(VehicleBodyCommands, VehicleFlushesItsDriveOntoTheChassis) {
  SceneCar car;
  car.FlatGround();
  car.build();
  TZ5VehicleSDK vehicle(*MakeActor("car"), Factory().GetCreationDesc());
  vehicle.FlushBodyCommands();  // no drive: nothing
  vehicle.SetDrive(car.m_pDrive);
  PxVehicleDrivePostStepRequest& post = car.m_pDrive->m_postStep;
  ResetBodyCommands(post);
  post.m_newLinearVelocity = Vector3(0.5f, -4.0f, 0.0f);
  vehicle.FlushBodyCommands();
  EXPECT_EQ(car.m_pChassis->GetLinearVelocity(), Vector3(0.5f, -4.0f, 0.0f));
  vehicle.SetDrive(nullptr);
}

TEST(DriveBodyCommands, AccelerationModeFlushKeepsTheCarMoving) {
  SceneCar car;
  car.FlatGround();
  car.build();
  car.run(0.3f);
  car.setRolling(8.0f);
  ASSERT_EQ(setUpdateMode(c_uiVehicleUpdateAcceleration), 0);
  PxVehicleDrive4W* vehicles[1] = {car.m_pDrive};
  for (int i = 0; i < 5; ++i) {
    Physics::PhysicsSceneLock lock(&car.scene(), Physics::Write);
    suspensionRaycasts(*car.m_pRays, 1, vehicles, 4, car.m_aRayResults, 0);
    ASSERT_EQ(updateVehicles(car.m_fTimestep, Vector3(0.0f, 0.0f, -car.m_sample.gravityLength()), *car.m_pFriction,
                             car.m_lookup, 1, vehicles),
              0);
    EXPECT_FALSE(car.m_pDrive->m_postStep.m_newLinearVelocity.IsValid());
    EXPECT_EQ(FlushBodyCommands(car.m_pDrive->m_postStep, *car.m_pChassis), 0);
    car.scene().SimulateAConstantStep(car.m_fTimestep);
  }
  setUpdateMode(c_uiVehicleUpdateVelocityChange);
  EXPECT_NEAR(car.forwardSpeed(), 8.0f, 0.5f);
}

}  // namespace
}  // namespace Arvenne::Racing::Testing
