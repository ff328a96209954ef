// The vehicle dynamics component simulating its car alone, outside the
// scene's step: whole steps of the factor times the step length, the rays of
// each step (or of the first only), everything restored afterwards, the
// car's gravity downwards when the body's own is on, a run cut at 10 s, and
// a teleported car settling on its four wheels.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/physics/physics_scene.h"
#include "racing/vehicle/vehicle_drive_binding.h"
#include "tests/racing/vehicle/sdk_car_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Racing::Testing {
namespace {

constexpr float c_fNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float c_fInf = std::numeric_limits<float>::infinity();

class VehicleSdkAloneTest : public SdkCarFixture {
 protected:
  void SetUp() override {
    SdkCarFixture::SetUp();
    MakeGround();
  }
  // The car started over the ground, then the step length of 0.01 s.
  void MakeStandingCar(const Math::Vector3& position = Math::Vector3(0.0f, 0.0f, 0.35f)) {
    MakeCar(position);
    ASSERT_EQ(m_iStartResult, 0);
    ASSERT_NE(Drive(), nullptr);
    m_pSdk->SetStepLength(0.01f);
  }
  uint32_t RayCount() const { return m_pSdk->GetRaySource()->GetRayCount(); }
  void SubSteps(float threshold, uint32_t& low, uint32_t& high) const {
    float t = 0.0f;
    Drive()->m_wheelsSimData.getSubStepCount(t, low, high);
    EXPECT_EQ(t, threshold);
  }
  bool OnFourWheels() const {
    for (int i = 0; i < 4; ++i)
      if (m_pSdk->GetWheelQueryResult(i).m_bIsInAir) return false;
    return true;
  }
};

TEST_F(VehicleSdkAloneTest, RunsTheWholeStepsThatFitAndAnswersTheTimeLeft) {
  MakeStandingCar();
  const float elapsed = m_pSdk->GetElapsedTime();
  const uint32_t rays = RayCount();
  EXPECT_NEAR(m_pSdk->SimulateAlone(0.1f, 4, false, true), 0.02f, 1e-6f);
  // Two steps of 0.04 s, each with its four rays.
  EXPECT_NEAR(m_pSdk->GetElapsedTime() - elapsed, 0.08f, 1e-6f);
  EXPECT_EQ(RayCount() - rays, 8u);
  EXPECT_EQ(m_pSdk->GetStepLength(), 0.01f);
  // The rows were prepared in the component's own blocks, all released
  // after every step and kept for the next run.
  ASSERT_FALSE(m_pSdk->GetConstraintAllocator().GetBlocks().empty());
  for (const Tz5ConstraintAllocator::Block& block : m_pSdk->GetConstraintAllocator().GetBlocks())
    EXPECT_TRUE(block.m_bFree);
}

// Nothing runs and nothing changes: shorter than one step, or a call the
// car cannot serve.
TEST_F(VehicleSdkAloneTest, ACallWithoutAWholeStepLeavesEverythingAsItWas) {
  MakeStandingCar();
  m_pSdk->SetSubStepping(3.0f, 7, 2, 6);
  struct Case {
    const char* what;
    float time;
    unsigned factor;
  };
  for (const Case& c : {Case{"shorter than a step", 0.03f, 4}, Case{"factor 0", 1.0f, 0}, Case{"zero time", 0.0f, 4},
                        Case{"negative time", -1.0f, 4}, Case{"time not a number", c_fNaN, 4}}) {
    const float elapsed = m_pSdk->GetElapsedTime();
    const uint32_t rays = RayCount();
    const Math::Vector3 position = Chassis()->GetWorldPositionDirectly();
    const float left = m_pSdk->SimulateAlone(c.time, c.factor, true, true);
    if (std::isnan(c.time))
      EXPECT_TRUE(std::isnan(left)) << c.what;
    else
      EXPECT_EQ(left, c.time) << c.what;
    EXPECT_EQ(m_pSdk->GetElapsedTime(), elapsed) << c.what;
    EXPECT_EQ(RayCount(), rays) << c.what;
    EXPECT_EQ(Chassis()->GetWorldPositionDirectly(), position) << c.what;
    uint32_t low = 0, high = 0;
    SubSteps(3.0f, low, high);
    EXPECT_EQ(low, 7u) << c.what;
    EXPECT_EQ(high, 2u) << c.what;
    EXPECT_EQ(m_pSdk->GetLowSpeedSubSteps(), 7u) << c.what;
    EXPECT_EQ(m_pSdk->GetClutchBlock().m_uiEstimateIterations, 6u) << c.what;
    EXPECT_EQ(m_pSdk->GetStepLength(), 0.01f) << c.what;
    EXPECT_FALSE(m_pSdk->IsStandAlone()) << c.what;
    EXPECT_TRUE(m_pSdk->GetDriverInputs()) << c.what;
    EXPECT_TRUE(m_pSdk->GetPerStepPose()) << c.what;
  }
  // A body that does not simulate is not stepped either.
  m_pBody->SetDisableSimulation(true);
  const float elapsed = m_pSdk->GetElapsedTime();
  EXPECT_EQ(m_pSdk->SimulateAlone(1.0f, 4, false, true), 1.0f);
  EXPECT_EQ(m_pSdk->GetElapsedTime(), elapsed);
}

TEST_F(VehicleSdkAloneTest, RaycastFirstStepOnlyCastsTheRaysOfTheFirstStep) {
  MakeStandingCar();
  Run(1.0f);
  const float rest = Chassis()->GetWorldPositionDirectly().z;
  m_pSdk->SetStepLength(0.01f);
  for (const bool firstOnly : {true, false}) {
    const uint32_t rays = RayCount();
    m_pSdk->SimulateAlone(0.2f, 4, firstOnly, true);
    EXPECT_EQ(RayCount() - rays, firstOnly ? 4u : 20u) << firstOnly;
    // The car stays on its wheels on the contacts the drive cached.
    EXPECT_TRUE(OnFourWheels()) << firstOnly;
    EXPECT_NEAR(Chassis()->GetWorldPositionDirectly().z, rest, 0.01f) << firstOnly;
  }
}

// During the run one clutch iteration and the factor's step; the car holds
// its handbrake without input. Afterwards all of it is back.
TEST_F(VehicleSdkAloneTest, TheSubSteppingClutchStepAndInputsComeBackAfterTheRun) {
  MakeStandingCar();
  m_pSdk->SetSubStepping(3.0f, 7, 2, 6);
  Dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, 1.0f);
  m_pSdk->SimulateAlone(0.1f, 4, false, true);
  EXPECT_EQ(Dyn().getAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL), 0.0f);
  EXPECT_EQ(Dyn().getAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_HANDBRAKE), 1.0f);
  uint32_t low = 0, high = 0;
  SubSteps(3.0f, low, high);
  EXPECT_EQ(low, 7u);
  EXPECT_EQ(high, 2u);
  EXPECT_EQ(m_pSdk->GetLowSpeedSubSteps(), 7u);
  EXPECT_EQ(m_pSdk->GetClutchBlock().m_uiEstimateIterations, 6u);
  EXPECT_EQ(Drive()->m_driveSimData.getClutchData().m_uiEstimateIterations, 6u);
  EXPECT_EQ(m_pSdk->GetStepLength(), 0.01f);
  EXPECT_FALSE(m_pSdk->IsStandAlone());
  EXPECT_TRUE(m_pSdk->GetDriverInputs());
  EXPECT_TRUE(m_pSdk->GetPerStepPose());

  // With the driver's inputs kept, the throttle stays.
  Dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_HANDBRAKE, 0.0f);
  Dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, 1.0f);
  m_pSdk->SimulateAlone(0.1f, 4, false, false);
  EXPECT_EQ(Dyn().getAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL), 1.0f);
  EXPECT_EQ(Dyn().getAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_HANDBRAKE), 0.0f);
}

TEST_F(VehicleSdkAloneTest, SetSubSteppingReachesTheDriveAndRefusesWhatTheDriveRefuses) {
  MakeStandingCar();
  m_pSdk->SetSubStepping(4.0f, 6, 3, 2);
  uint32_t low = 0, high = 0;
  SubSteps(4.0f, low, high);
  EXPECT_EQ(low, 6u);
  EXPECT_EQ(high, 3u);
  EXPECT_EQ(m_pSdk->GetLowSpeedSubSteps(), 6u);
  EXPECT_EQ(Drive()->m_driveSimData.getClutchData().m_uiEstimateIterations, 2u);
  ::LogCapture log;
  m_pSdk->SetSubStepping(4.0f, 0, -1, 0);
  EXPECT_EQ(log.Errors().size(), 2u);
  SubSteps(4.0f, low, high);
  EXPECT_EQ(low, 6u);
  EXPECT_EQ(high, 3u);
  EXPECT_EQ(m_pSdk->GetLowSpeedSubSteps(), 6u);
  EXPECT_EQ(m_pSdk->GetClutchBlock().m_uiEstimateIterations, 2u);
}

// With the rigid body's gravity on, the solver adds the car's gravity
// downwards: the car falls faster than on the drive's gravity alone, never
// slower.
TEST_F(VehicleSdkAloneTest, TheBodysGravityPullsTheCarDown) {
  float fall[2] = {};
  for (const bool bodyGravity : {false, true}) {
    MakeStandingCar(Math::Vector3(bodyGravity ? 50.0f : 0.0f, 0.0f, 40.0f));
    m_pBody->SetDisableGravity(!bodyGravity);
    const float before = Chassis()->GetLinearVelocity().z;
    m_pSdk->SimulateAlone(0.2f, 4, false, true);
    fall[bodyGravity ? 1 : 0] = Chassis()->GetLinearVelocity().z - before;
  }
  // 5 steps of 0.04 s under 9.8 + 10 m/s².
  EXPECT_LT(fall[0], 0.0f);
  EXPECT_NEAR(fall[1] - fall[0], -(9.8f + 10.0f) * 0.2f, 0.02f);
}

TEST_F(VehicleSdkAloneTest, ASettlingTimeOverTenSecondsRunsTenSecondsWithAWarning) {
  MakeStandingCar();
  for (const float time : {25.0f, c_fInf}) {
    const float elapsed = m_pSdk->GetElapsedTime();
    ::LogCapture log;
    const float left = m_pSdk->SimulateAlone(time, 4, true, true);
    EXPECT_NE(log.Take().find("is cut to 10 s"), std::string::npos) << time;
    EXPECT_NEAR(m_pSdk->GetElapsedTime() - elapsed + left, 10.0f, 1e-3f) << time;
    EXPECT_GE(left, 0.0f);
    EXPECT_LT(left, 0.04f);
  }
}

// Teleported to 0.3 m above the ground (its rest is near 0.14 m), tilted,
// the car stands still on its four wheels after half a second of settling.
TEST_F(VehicleSdkAloneTest, ATeleportedCarSettlesOnItsFourWheels) {
  MakeStandingCar();
  m_pSdk->SetStepLength(GameServices::PhysicsManager::c_f120HzStep);
  Run(1.0f);
  const float rest = Chassis()->GetWorldPositionDirectly().z;
  m_pSdk->Teleport(Math::Vector3(10.0f, 5.0f, 0.3f),
                   Math::Quaternion(Math::Vector3(0.0f, 1.0f, 0.0f), 0.05f) *
                       Math::Quaternion(Math::Vector3(0.0f, 0.0f, 1.0f), 1.0f));
  m_pSdk->SimulateAlone(0.5f, 4, false, true);
  EXPECT_TRUE(OnFourWheels());
  EXPECT_LT(Chassis()->GetLinearVelocity().Length(), 0.05f);
  EXPECT_NEAR(Chassis()->GetWorldPositionDirectly().z, rest, 0.01f);
}

// The racing vehicle's teleport with a settling time lets the car settle
// alone; without one the car stays where it was put.
TEST_F(VehicleSdkAloneTest, TheRacingVehiclesTeleportSettlesTheCar) {
  m_bWithRacingVehicle = true;
  MakeStandingCar();
  ASSERT_NE(m_pVehicle, nullptr);
  Run(1.0f);
  const float rest = Chassis()->GetWorldPositionDirectly().z;
  const Math::Quaternion facing(Math::Vector3(0.0f, 0.0f, 1.0f), 0.5f);
  m_pVehicle->Teleport(Math::Vector3(-10.0f, 4.0f, 0.3f), facing, 0.0f);
  EXPECT_EQ(Chassis()->GetWorldPositionDirectly().z, 0.3f);
  m_pVehicle->Teleport(Math::Vector3(-10.0f, 4.0f, 0.3f), facing, 0.5f);
  EXPECT_TRUE(OnFourWheels());
  EXPECT_LT(Chassis()->GetLinearVelocity().Length(), 0.05f);
  EXPECT_NEAR(Chassis()->GetWorldPositionDirectly().z, rest, 0.01f);
  // The car's actor follows its settled body.
  EXPECT_EQ(m_pCar->GetWorldMatrix().GetTranslation(), Chassis()->GetWorldPositionDirectly());
}

}  // namespace
}  // namespace Arvenne::Racing::Testing
