// The sample car driven on the vehicle test level, headless at the fixed
// step, through a pad of the null input driver: full throttle to top speed,
// a locked-wheel stop, a steady turn, a jump over the ramp and a recovery.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/physics/physics_query.h"
#include "engine/physics/physics_scene.h"
#include "racing/vehicle/vehicle_carac.h"
#include "racing/vehicledrive/vehicle_friction.h"
#include "tests/racing/vehicle/vehicle_level_fixture.h"

namespace Arvenne::Racing::Testing {
namespace {

using Math::Vector3;

class VehicleLevelTest : public VehicleLevelFixture {
 protected:
  void SetUp() override {
    VehicleLevelFixture::SetUp();
    if (!HasFatalFailure()) LoadLevel();
  }

  float SdkValue(const char* name) const {
    float value = 0.0f;
    if (Core::MemberTraitsInterface* member = m_pSdk->FindMember(StringId(name))) member->GetValue(&value, m_pSdk);
    return value;
  }

  // The friction coefficient of the car on its four locked wheels: each
  // tyre's grip at full slip on the surface under it, times the car's
  // multiplier (the mean of the four), scaled as the drive scales the tyres'
  // loads: a wheel carries its sprung mass and its own, and its load passes
  // through the car's tyre-load filter. The filter is affine, so however
  // the weight moves forward under braking the four filtered loads add up to
  // the filter's value at rest load times the rest loads.
  float LockedCarFriction() const {
    const PxVehicleDrive4W* drive = m_pSdk->GetDrive();
    float grip = 0.0f, restMass = 0.0f;
    for (uint32_t i = 0; i < 4; ++i) {
      const PxVehicleTireData& tyre = drive->m_wheelsSimData.getTireData(i);
      const PxVehicleWheelQueryResult& result = m_pSdk->GetWheelQueryResult(static_cast<int>(i));
      const float surface = m_pSdk->GetFrictionTable()->getFriction(result.m_uiTireSurfaceType, tyre.m_uiType);
      grip += tyre.getFrictionVsSlip(1.0f) * surface / 4.0f;
      restMass += drive->m_wheelsSimData.getWheelData(i).m_fMass +
                  drive->m_wheelsSimData.getSuspensionData(i).m_fSprungMass;
    }
    const float filter = drive->m_wheelsSimData.getTireLoadFilterData().filter(1.0f);
    return grip * m_pSdk->GetTireFrictionMultiplier() * filter * restMass / Chassis()->GetMass();
  }

  static Physics::Scene* Scene() { return GameServices::PhysicsManager::GetInstance()->GetScene(); }
};

// ---- the level and the car ----------------------------------------------------------------

// The XML level and its binary conversion.
class VehicleLevelFormsTest : public VehicleLevelFixture, public testing::WithParamInterface<const char*> {
 protected:
  void SetUp() override {
    VehicleLevelFixture::SetUp();
    if (!HasFatalFailure()) LoadLevel(GetParam());
  }
  static Physics::Scene* Scene() { return GameServices::PhysicsManager::GetInstance()->GetScene(); }
};

TEST_P(VehicleLevelFormsTest, TheLevelLoadsWithTheCarBuiltFromItsArchetype) {
  // The car: its archetype's components and wheels, its DYN's values.
  EXPECT_EQ(m_pBody->GetCollisionGroup(), 2);
  EXPECT_FLOAT_EQ(Chassis()->GetMass(), 1300.0f);
  EXPECT_STREQ(m_pSdk->GetPhysicSettingsPath().c_str(), "DATA:/VEHICLES/SAMPLE_RALLY/TARMAC.DYN");
  EXPECT_FLOAT_EQ(m_pSdk->GetEngineBlock().m_fPeakTorque, 420.0f);
  ASSERT_NE(m_pVehicle->GetCarac(), nullptr);
  EXPECT_EQ(m_pVehicle->GetCarac()->GetSpeedRefs().size(), 4);
  EXPECT_EQ(m_pVehicle->GetCarac()->GetTurningRadii().size(), 4);
  EXPECT_EQ(m_pVehicle->GetWheelCount(), 4);
  const Vector3 wheels[4] = {{0.78f, -1.3f, 0.3f}, {-0.78f, -1.3f, 0.3f}, {0.78f, 1.3f, 0.3f}, {-0.78f, 1.3f, 0.3f}};
  for (int i = 0; i < 4; ++i) {
    ASSERT_NE(m_pSdk->GetWheel(i), nullptr) << i;
    EXPECT_EQ(m_pSdk->GetWheel(i)->GetLocalPosition(), wheels[i]) << i;
  }
  EXPECT_GT(m_pSdk->GetMaxSpeed(), 20.0f);
  // The car's group is not ground for its own wheels; the level's is, and
  // the respawn casts find it.
  EXPECT_EQ(TZ5VehicleSDK::SuspensionQueryFilter(2, 0), Tz5SuspensionHit::E_IGNORE);
  EXPECT_EQ(TZ5VehicleSDK::SuspensionQueryFilter(6, 0), Tz5SuspensionHit::E_BLOCK);
  EXPECT_TRUE(Scene()->GetCollisionGroupPairFlag(2, 6));
  struct Probe {
    const char* label;
    Vector3 from;
    float top;  // expected height of the ground
  };
  const Probe probes[] = {
      {"ground at the start", {0.0f, 1900.0f, 10.0f}, 0.0f},
      {"ground at the far end", {0.0f, -1990.0f, 10.0f}, 0.0f},
      {"ramp foot", {12.0f, 1799.9f, 10.0f}, 0.015f},
      {"ramp middle", {12.0f, 1796.0f, 10.0f}, 0.6f},
      {"ramp top", {12.0f, 1792.1f, 10.0f}, 1.185f},
      {"beyond the ramp", {12.0f, 1791.0f, 10.0f}, 0.0f},
  };
  for (const Probe& probe : probes) {
    SCOPED_TRACE(probe.label);
    Physics::RaycastHit hit;
    ASSERT_TRUE(Scene()->RaycastNearest(hit, Math::Ray(probe.from, Vector3(0.0f, 0.0f, -1.0f), 30.0f),
                                        Physics::E_STATIC_SHAPES, 64, Physics::c_uiAnyMaterial));
    EXPECT_NEAR(hit.m_vPosition.z, probe.top, 0.02f);
  }

  // At the start, near +Y, facing -Y, settled on its four wheels.
  Run(1.0f);
  const Vector3 start = Position();
  EXPECT_NEAR(start.x, 0.0f, 0.01f);
  EXPECT_NEAR(start.y, 1900.0f, 0.01f);
  EXPECT_EQ(WheelsOnGround(), 4);
  EXPECT_LT(Velocity().Length(), 0.05f);
  const Vector3 forward = m_pVehicle->GetForwardAxis();
  EXPECT_NEAR(forward.y, -1.0f, 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(XmlAndBinary, VehicleLevelFormsTest,
                         testing::Values("DATA:/LEVELS/VEHICLETEST/VEHICLETEST.QLM",
                                         "DATA:/LEVELS/VEHICLETESTB/VEHICLETESTB.QLM"));

#ifdef ARVENNE_LEVELCONVERT_PATH
// The binary level is the converter's output: converting the XML level
// again gives the same bytes.
TEST(VehicleLevelFilesTest, TheBinaryLevelIsTheConvertersOutput) {
  namespace fs = std::filesystem;
  const fs::path data = fs::path(ARVENNE_DATA_DIR) / "COMMON";
  const fs::path out = fs::temp_directory_path() / ("arvenne_vehicletestb_" + std::to_string(getpid()));
  fs::create_directories(out);
  const std::string command = std::string("'") + ARVENNE_LEVELCONVERT_PATH + "' --drive DATA '" + data.string() +
                              "' --drive COMMON '" + data.string() + "' --drive ARCHETYPES '" +
                              (data / "ARCHETYPES").string() +
                              "' --rebase DATA:/LEVELS/VEHICLETEST DATA:/LEVELS/VEHICLETESTB '" +
                              (data / "LEVELS/VEHICLETEST/VEHICLETEST.QLM").string() + "' '" +
                              (out / "VEHICLETESTB.QLM").string() + "' > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(EngineFixture::ReadFile(out / "VEHICLETESTB.QLM"),
            EngineFixture::ReadFile(data / "LEVELS/VEHICLETESTB/VEHICLETESTB.QLM"));
  fs::remove_all(out);
}
#endif

// The pad's values reach the drive through the four actions in the frame
// that samples them.
TEST_F(VehicleLevelTest, ThePadDrivesTheSixAnalogInputs) {
  using Dyn = PxVehicleDriveDynData;
  const Dyn& dyn = m_pSdk->GetDrive()->m_driveDynData;
  struct Case {
    float accelerate, brake, steer;
  };
  for (const Case& c : {Case{0.3f, 0.2f, -0.4f}, Case{1.0f, 0.0f, 0.75f}, Case{0.0f, 1.0f, 0.0f}}) {
    SetPad(c.accelerate, c.brake, c.steer);
    Frame();
    EXPECT_FLOAT_EQ(dyn.getAnalogInput(Dyn::eANALOG_INPUT_ACCEL), c.accelerate);
    EXPECT_FLOAT_EQ(dyn.getAnalogInput(Dyn::eANALOG_INPUT_BRAKE), c.brake);
    EXPECT_FLOAT_EQ(dyn.getAnalogInput(Dyn::eANALOG_INPUT_STEER_RIGHT), -c.steer);
    EXPECT_EQ(dyn.getAnalogInput(Dyn::eANALOG_INPUT_STEER_LEFT), 0.0f);
    EXPECT_EQ(dyn.getAnalogInput(Dyn::eANALOG_INPUT_HANDBRAKE), 0.0f);
  }
}

// ---- the drive test --------------------------------------------------------------------------

// (a) Full throttle from rest: the gearbox only shifts up, and within a
// minute the car runs at its top speed.
TEST_F(VehicleLevelTest, FullThrottleReachesTopSpeedShiftingOnlyUp) {
  Run(0.5f);
  SetPad(1.0f, 0.0f, 0.0f);
  int gear = Gear();
  int shifts = 0;
  const int frames = FramesFor(60.0f);
  for (int i = 0; i < frames && !HasFatalFailure(); ++i) {
    Frame();
    const int now = Gear();
    ASSERT_GE(now, gear) << "a shift down at " << i * FrameTime() << " s";
    shifts += now > gear ? 1 : 0;
    gear = now;
  }
  EXPECT_GE(shifts, 4);
  const float top = m_pVehicle->GetMaxSpeed();
  EXPECT_NEAR(ForwardSpeed(), top, 0.05f * top);
  EXPECT_NEAR(Position().x, 0.0f, 1.0f);
}

// (b) From 100 km/h, full brake with the wheels locked: the car stops in
// v^2 / (2 mu (g + e)), then does not creep.
TEST_F(VehicleLevelTest, ALockedWheelStopTakesTheFrictionDistanceAndHolds) {
  EXPECT_EQ(m_pSdk->GetExtendedBlock().m_uiAbs, 0u);
  Run(0.5f);
  const float speed = 100.0f / 3.6f;
  m_pSdk->SetVehicleSpeed(speed);
  SetPad(0.0f, 1.0f, 0.0f);
  const Vector3 from = Position();
  const float gravity = SdkValue("Vehicle gravity (m/s2)") + SdkValue("Vehicle extra gravity (m/s2)");
  EXPECT_NEAR(gravity, 9.91f, 1e-4f);
  float mu = 0.0f;
  bool locked = false;
  int frame = 0;
  for (; frame < FramesFor(10.0f) && Velocity().Length() > 0.02f && !HasFatalFailure(); ++frame) {
    Frame();
    if (frame == FramesFor(0.5f)) {
      // Under way, every wheel has stopped turning (it rolls at 60 rad/s).
      locked = true;
      for (uint32_t i = 0; i < 4; ++i)
        locked = locked && std::fabs(m_pSdk->GetDrive()->m_wheelsDynData.getWheelRotationSpeed(i)) < 1.0f;
      mu = LockedCarFriction();
    }
  }
  EXPECT_TRUE(locked);
  ASSERT_GT(mu, 0.1f);
  const Vector3 stop = Position();
  const float distance = (stop - from).Length();
  const float expected = speed * speed / (2.0f * mu * gravity);
  EXPECT_NEAR(distance, expected, 0.1f * expected) << "mu " << mu;
  Run(5.0f);
  EXPECT_LT((Position() - stop).Length(), 0.01f);
}

// (c) At 5 m/s, held by the test, half right lock: the car circles on the
// radius its steering angle gives.
TEST_F(VehicleLevelTest, ASteadyTurnFollowsTheTurnRadius) {
  Run(0.5f);
  SpeedHold hold(5.0f);
  std::vector<Vector3> path;
  float radius = 0.0f;
  const int frames = FramesFor(14.0f);
  for (int i = 0; i < frames && !HasFatalFailure(); ++i) {
    const float t = static_cast<float>(i) * FrameTime();
    SetPad(hold.Throttle(ForwardSpeed(), FrameTime()), hold.Brake(ForwardSpeed()), t < 1.0f ? 0.0f : 0.5f);
    Frame();
    if (t >= 6.0f) {
      path.push_back(Position());
      radius = std::fabs(m_pSdk->GetTurnRadius());
    }
  }
  EXPECT_NEAR(ForwardSpeed(), 5.0f, 0.25f);
  const Circle circle = FitCircle(path);
  ASSERT_TRUE(std::isfinite(circle.m_fRadius));
  EXPECT_NEAR(circle.m_fRadius, radius, 0.1f * radius);
  // A right turn from the start (facing -Y): the centre is on the -X side.
  EXPECT_NEAR(circle.m_fCentreX, -radius, 0.2f * radius);
}

// (d) Over the ramp at 20 m/s: the car leaves the ground, lands on its four
// wheels and nothing goes wrong on the way.
TEST_F(VehicleLevelTest, TheCarJumpsTheRampAndLandsOnItsWheels) {
  PlaceCar(Vector3(12.0f, 1840.0f, 0.1f));
  Run(0.5f);
  m_pSdk->SetVehicleSpeed(20.0f);
  SpeedHold hold(20.0f);
  int airborne = 0;
  int landedFrames = 0;
  const int frames = FramesFor(6.0f);
  for (int i = 0; i < frames && !HasFatalFailure(); ++i) {
    const bool beforeRamp = Position().y > 1800.0f;
    SetPad(beforeRamp ? hold.Throttle(ForwardSpeed(), FrameTime()) : 0.0f, 0.0f, 0.0f);
    Frame();
    ASSERT_TRUE(IsStateFinite()) << "frame " << i;
    if (m_pSdk->IsInAir()) {
      ++airborne;
      landedFrames = 0;
    } else if (airborne > 0 && WheelsOnGround() == 4) {
      ++landedFrames;
    }
  }
  EXPECT_GE(airborne, FramesFor(0.2f));
  EXPECT_GE(landedFrames, FramesFor(1.0f));
  EXPECT_LT(Position().y, 1780.0f);
  EXPECT_GT(m_pVehicle->GetUpAxis().z, 0.95f);
}

// (e) A recovery asked for on the ramp puts the car on the ramp's surface
// under its respawn pose; without a race it leaves the ghost group at the
// next frame.
TEST_F(VehicleLevelTest, ARecoveryOnTheRampPutsTheCarOnTheGroundBelowItsPose) {
  const int ghost = 3;
  Tz5Vehicle::SetGhostCollisionGroup(ghost);
  PlaceCar(Vector3(12.0f, 1830.0f, 0.1f));
  Run(0.5f);
  const Vector3 pose(12.0f, 1796.0f, 2.0f);
  m_pVehicle->SetRespawnPose(pose, Math::Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
  m_pVehicle->SetRespawnSettleTime(0.5f);
  SetPad(0.0f, 1.0f, 0.0f);
  m_pVehicle->RequestRecovery();
  // The car settled alone during the teleport: it has sunk onto its springs
  // below the pose it was put at and stands still on its four wheels.
  EXPECT_LT(Position().z, m_pVehicle->GetLastWorldPosition().z - 0.05f);
  EXPECT_LT(Velocity().Length(), 0.1f);
  EXPECT_EQ(WheelsOnGround(), 4);
  EXPECT_EQ(m_pBody->GetCollisionGroup(), ghost);
  EXPECT_TRUE(m_pVehicle->GetState(Tz5Vehicle::E_STATE_TELEPORTED));
  Frame();
  EXPECT_EQ(m_pBody->GetCollisionGroup(), 2);
  Run(1.5f);
  Physics::RaycastHit ground;
  ASSERT_TRUE(Scene()->RaycastNearest(ground, Math::Ray(pose, Vector3(0.0f, 0.0f, -1.0f), 30.0f),
                                      Physics::E_STATIC_SHAPES, 64, Physics::c_uiAnyMaterial));
  const Vector3 at = Position();
  EXPECT_EQ(WheelsOnGround(), 4);
  EXPECT_LT(Velocity().Length(), 0.05f);
  EXPECT_NEAR(at.x, pose.x, 0.1f);
  EXPECT_NEAR(at.y, pose.y, 0.3f);
  // The origin sits near the ramp's surface, the body on its springs.
  EXPECT_NEAR(at.z, ground.m_vPosition.z, 0.15f);
  EXPECT_GT(m_pVehicle->GetUpAxis().Dot(ground.m_vNormal), 0.99f);
  Tz5Vehicle::SetGhostCollisionGroup(0);
}

}  // namespace
}  // namespace Arvenne::Racing::Testing
