// The drive update: its decisions one by one, its refusals, and the step as
// the vehicle component sees it (sleep, hooks, requests, results).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "racing/vehicledrive/vehicle_drive_internal.h"
#include "tests/racing/vehicledrive/drive_fixtures.h"
#include "tests/support/log_capture.h"

#if defined(__SANITIZE_ADDRESS__)
namespace {
bool g_bCountAllocations = false;
int g_iAllocations = 0;
}  // namespace
// The sanitizer runtime calls this for every allocation of the process.
extern "C" void __sanitizer_malloc_hook(const volatile void*, size_t) {
  if (g_bCountAllocations) ++g_iAllocations;
}
#endif

namespace Arvenne::Racing::Testing {
namespace {

using namespace VehicleDriveDetail;


TEST(VehicleUpdate, EdgeCases) {
  struct Case {
    const char* what;
    std::function<void()> check;
  } cases[] = {
      {"neutral: K is 0 whatever the clutch, and the engine runs free",
       [] {
         EXPECT_EQ(ComputeClutchStrength(PxVehicleGearsData::eNEUTRAL, 0.0f, 10.0f), 0.0f);
         SampleDrive car;
         car.build();
         car.run(0.2f);
         car.startInGear(PxVehicleGearsData::eNEUTRAL);
         car.dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, 1.0f);
         car.run(0.5f);
         EXPECT_GT(car.dyn().m_fEnginespeed, 500.0f);
         EXPECT_EQ(car.dyn().m_fClutchTorque, 0.0f);
         EXPECT_LT(std::fabs(car.forwardSpeed()), 0.01f);
       }},
      {"clutch 0.995: K is 0; clutch 0.99: 0.01 × strength",
       [] {
         EXPECT_EQ(ComputeClutchStrength(PxVehicleGearsData::eFIRST, 0.995f, 10.0f), 0.0f);
         EXPECT_NEAR(ComputeClutchStrength(PxVehicleGearsData::eFIRST, 0.99f, 10.0f), 0.1f, 1e-6f);
         EXPECT_FLOAT_EQ(ComputeClutchStrength(PxVehicleGearsData::eFIRST, 0.25f, 8.0f), 6.0f);
         EXPECT_EQ(ComputeClutchStrength(PxVehicleGearsData::eFIRST, 0.0f, 0.0f), 0.0f);
       }},
      {"the handbrake on a 4WD car drives the front axle alone",
       [] {
         PxVehicleDifferential4WData diff;
         float c[4];
         ComputeContributions(diff, 0.0f, c);
         EXPECT_FLOAT_EQ(c[0], 0.45f * 0.5f);
         EXPECT_FLOAT_EQ(c[3], 0.55f * 0.5f);
         ComputeContributions(diff, 0.3f, c);
         EXPECT_FLOAT_EQ(c[0], 0.5f);
         EXPECT_FLOAT_EQ(c[1], 0.5f);
         EXPECT_EQ(c[2], 0.0f);
         EXPECT_EQ(c[3], 0.0f);
         diff.m_uiType = PxVehicleDifferential4WData::eDIFF_TYPE_LS_FRONTWD;
         diff.m_fRearLeftRightSplit = 0.5f;
         ComputeContributions(diff, 0.0f, c);
         EXPECT_EQ(c[2] + c[3], 0.0f);
         diff.m_uiType = PxVehicleDifferential4WData::eDIFF_TYPE_LS_REARWD;
         diff.m_fRearLeftRightSplit = 0.4f;
         ComputeContributions(diff, 0.0f, c);
         EXPECT_EQ(c[0] + c[1], 0.0f);
         EXPECT_FLOAT_EQ(c[2], 0.4f);
       }},
      {"differential type 3: no wheel driven, the clutch sees no wheel speed",
       [] {
         PxVehicleDifferential4WData diff;
         diff.m_uiType = 3;
         float c[4] = {1.0f, 1.0f, 1.0f, 1.0f};
         ComputeContributions(diff, 0.0f, c);
         for (float v : c) EXPECT_EQ(v, 0.0f);
         SampleDrive car;
         car.build();
         car.m_pDrive->m_driveSimData.setDiffData(diff);
         car.run(0.2f);
         car.startInGear(PxVehicleGearsData::eFIRST);
         car.dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, 1.0f);
         car.run(0.3f);
         EXPECT_LT(std::fabs(car.forwardSpeed()), 0.01f);
       }},
      {"zero steer gives exactly zero angles, whatever the accuracy",
       [] {
         PxVehicleWheels4SimData block;
         for (PxVehicleWheelData& w : block.m_wheels) w.m_fMaxSteer = 0.6f;
         PxVehicleAckermannGeometryData ackermann;
         ackermann.m_fAccuracy = 0.7f;
         ackermann.m_fAxleSeparation = 2.5f;
         ackermann.m_fFrontWidth = ackermann.m_fRearWidth = 1.5f;
         float angles[4];
         ComputeSteerAngles(0.0f, block, ackermann, -1.0f, angles);
         for (float a : angles) EXPECT_EQ(a, 0.0f);
         // Steering: one front wheel takes the plain angle, the rear axle the opposite way.
         ComputeSteerAngles(0.5f, block, ackermann, -1.0f, angles);
         EXPECT_FLOAT_EQ(angles[1], 0.3f);
         const float corrected = std::atan(2.5f / (2.5f / std::tan(0.3f) + 1.5f));
         EXPECT_FLOAT_EQ(angles[0], (corrected - 0.3f) * 0.7f * -1.0f + 0.3f);
         EXPECT_FLOAT_EQ(angles[3], -0.3f);
         ComputeSteerAngles(-0.5f, block, ackermann, -1.0f, angles);
         EXPECT_FLOAT_EQ(angles[0], -0.3f);
         // No axle separation and no width: no correction (rather than 0 / 0).
         PxVehicleAckermannGeometryData flat;
         ComputeSteerAngles(0.5f, block, flat, -1.0f, angles);
         for (float a : angles) EXPECT_TRUE(std::isfinite(a));
         EXPECT_FLOAT_EQ(angles[0], 0.3f);
       }},
      {"upside down and airborne: no stabilisation torque",
       [] {
         PxVehicleExtendedSettings ext;
         ext.m_fAirborneStabilisation = 2.0f;
         const Math::Vector3 up(0.0f, 0.0f, 1.0f);
         EXPECT_EQ(StabilisationTorque(ext, Math::Vector3(0.0f, 0.0f, -1.0f), Math::Vector3(1.0f), up), Math::Vector3(0.0f));
         EXPECT_EQ(StabilisationTorque(ext, Math::Vector3(0.866f, 0.0f, 0.5f), Math::Vector3(1.0f), up), Math::Vector3(0.0f));
         // Upright and rolling: the torque works against the roll and the spin.
         const Math::Vector3 t = StabilisationTorque(ext, Math::Vector3(0.0f, 0.6f, 0.8f), Math::Vector3(0.5f, 0.0f, 0.3f), up);
         EXPECT_FLOAT_EQ(t.x, -2.0f * (0.6f * 1.0f + 0.5f * 1.0f));
         EXPECT_FLOAT_EQ(t.z, -2.0f * 0.3f * 0.0f);
       }},
      {"an angular velocity (-2, 0, 0) with limit 0.5 becomes (-0.5, 0, 0)",
       [] {
         const PxVehicleTransform upright;
         const Math::Vector3 w = ClampAngularVelocity(Math::Vector3(-2.0f, 0.0f, 0.0f), upright, Math::Vector3(0.0f, 0.0f, 1.0f));
         EXPECT_EQ(w, Math::Vector3(-0.5f, 0.0f, 0.0f));
         const Math::Vector3 y = ClampAngularVelocity(Math::Vector3(0.0f, 3.0f, 1.0f), upright, Math::Vector3(0.0f, 0.0f, 1.0f));
         EXPECT_EQ(y, Math::Vector3(0.0f, 0.5f, 1.0f));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.check();
  }
}

TEST(VehicleUpdate, AStepAllocatesNothing) {
#if defined(__SANITIZE_ADDRESS__)
  SampleDrive car;
  car.m_ground.m_bRecordRays = false;
  car.build();
  car.startInGear(PxVehicleGearsData::eSECOND);
  car.dyn().m_uiUseAutoGears = 1;
  car.dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, 1.0f);
  car.dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_STEER_LEFT, 0.3f);
  car.step();
  g_bCountAllocations = true;
  for (int i = 0; i < 240; ++i) car.step();
  g_bCountAllocations = false;
  EXPECT_EQ(g_iAllocations, 0);
  // The counter does count: the set-up of a second car allocates.
  g_bCountAllocations = true;
  { SampleDrive other; other.build(); }
  g_bCountAllocations = false;
  EXPECT_GT(g_iAllocations, 0);
#else
  GTEST_SKIP() << "allocations are counted through the address sanitizer's hooks";
#endif
}

TEST(VehicleUpdate, RefusedInputs) {
  SampleDrive car;
  car.build();
  PxVehicleDrive4W* vehicles[1] = {car.m_pDrive};
  const Math::Vector3 g(0.0f, 0.0f, -10.0f);
  struct Case {
    const char* what;
    std::function<int()> call;
  } cases[] = {
      {"timestep 0", [&] { return updateVehicles(0.0f, g, *car.m_pFriction, car.m_lookup, 1, vehicles); }},
      {"NaN timestep",
       [&] { return updateVehicles(std::numeric_limits<float>::quiet_NaN(), g, *car.m_pFriction, car.m_lookup, 1, vehicles); }},
      {"no gravity",
       [&] { return updateVehicles(0.01f, Math::Vector3(0.0f), *car.m_pFriction, car.m_lookup, 1, vehicles); }},
      {"infinite gravity",
       [&] {
         return updateVehicles(0.01f, Math::Vector3(0.0f, 0.0f, -std::numeric_limits<float>::infinity()),
                               *car.m_pFriction, car.m_lookup, 1, vehicles);
       }},
      {"model not initialised",
       [&] {
         closeVehicleModel();
         const int result = updateVehicles(0.01f, g, *car.m_pFriction, car.m_lookup, 1, vehicles);
         initVehicleModel(1.0f);
         return result;
       }},
      {"basis not axis-aligned",
       [&] {
         setBasisVectors(Math::Vector3(0.0f, 0.0f, 1.0f), Math::Vector3(0.6f, -0.8f, 0.0f));
         const int result = updateVehicles(0.01f, g, *car.m_pFriction, car.m_lookup, 1, vehicles);
         setBasisVectors(Math::Vector3(0.0f, 0.0f, 1.0f), Math::Vector3(0.0f, -1.0f, 0.0f));
         return result;
       }},
      {"chassis without mass",
       [&] {
         car.m_chassis.m_fMass = 0.0f;
         const int result = updateVehicles(0.01f, g, *car.m_pFriction, car.m_lookup, 1, vehicles);
         car.m_chassis.m_fMass = car.m_car.m_fMass;
         return result;
       }},
      {"chassis with a NaN velocity",
       [&] {
         car.m_chassis.m_linear.x = std::numeric_limits<float>::quiet_NaN();
         const int result = updateVehicles(0.01f, g, *car.m_pFriction, car.m_lookup, 1, vehicles);
         car.m_chassis.m_linear.x = 0.0f;
         return result;
       }},
      {"a drive that is not set up",
       [&] {
         PxVehicleDrive4W* bare = createDrive4W(4);
         PxVehicleDrive4W* list[1] = {bare};
         const int result = updateVehicles(0.01f, g, *car.m_pFriction, car.m_lookup, 1, list);
         releaseDrive(bare);
         return result;
       }},
  };
  for (const Case& c : cases) {
    const PxVehicleDriveDynData before = car.dyn();
    LogCapture log;
    EXPECT_NE(c.call(), 0) << c.what;
    EXPECT_EQ(log.Errors().size(), 1u) << c.what;
    EXPECT_EQ(car.dyn().m_uiPositionRingIndex, before.m_uiPositionRingIndex) << c.what;
  }
  EXPECT_EQ(car.step(), 0);
}

TEST(VehicleUpdate, AnAsleepCarWithoutInputEndsEarly) {
  SampleDrive car;
  car.build();
  car.run(0.2f);
  car.m_pDrive->m_wheelsDynData.setWheelRotationSpeed(1, 3.0f);
  car.dyn().m_fEnginespeed = 200.0f;
  car.dyn().m_uiTargetGear = PxVehicleGearsData::eFIRST;
  car.m_chassis.m_bSleeping = true;
  const uint32_t ring = car.dyn().m_uiPositionRingIndex;
  car.step();
  EXPECT_EQ(car.m_pDrive->m_wheelsDynData.getWheelRotationSpeed(1), 0.0f);
  EXPECT_EQ(car.dyn().m_fEnginespeed, 0.0f);
  EXPECT_EQ(car.dyn().m_uiTargetGear, PxVehicleGearsData::eFIRST);  // gears untouched
  EXPECT_EQ(car.dyn().m_uiChangeInProgress, 0u);
  EXPECT_EQ(car.dyn().m_uiPositionRingIndex, ring);
  EXPECT_EQ(car.m_pDrive->m_postStep.m_uiWakeUp, 0);
  // On a moving body, or with input, it steps and asks to be woken.
  car.m_ground.m_eKind = PxVehicleActorKind::eDYNAMIC;
  car.step();
  EXPECT_NE(car.dyn().m_uiPositionRingIndex, ring);
  EXPECT_FALSE(car.m_chassis.m_bSleeping);
  car.m_ground.m_eKind = PxVehicleActorKind::eSTATIC;
  car.m_chassis.m_bSleeping = true;
  car.dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_STEER_LEFT, 0.2f);
  car.step();
  EXPECT_FALSE(car.m_chassis.m_bSleeping);
}

// Records the hook calls and pushes the car sideways.
class RecordingHooks : public PxVehicleDefaultDriveHooks {
 public:
  void extraChassisForce(PxVehicleDrive4W&, void* user, Math::Vector3& force, Math::Vector3&) override {
    m_aCalls.push_back("force");
    EXPECT_EQ(user, this);
    force.x += 1300.0f;
  }
  void filterInputs(float, float*, float* accel, float*, float*, float*, PxVehicleDrive4W&, const Math::Vector3&,
                    void*) override {
    m_aCalls.push_back("input");
    *accel = 0.0f;
  }
  void aero(float accel, float brake, bool inAir, const Math::Vector3& v, Math::Vector3& force, Math::Vector3& torque,
            PxVehicleDrive4W& drive) override {
    m_aCalls.push_back("aero");
    PxVehicleDefaultDriveHooks::aero(accel, brake, inAir, v, force, torque, drive);
  }
  void brakeTorques(uint32_t block, const PxVehicleWheelData* wheels, const float* speeds, float brake, float handbrake,
                    float* torques, uint8_t* applied, PxVehicleDrive4W& drive, const PxVehicleWheelQueryResult* results,
                    float h) override {
    m_aCalls.push_back("brake");
    PxVehicleDefaultDriveHooks::brakeTorques(block, wheels, speeds, brake, handbrake, torques, applied, drive, results, h);
  }
  void tractionControl(const PxVehicleWheelQueryResult* results, const PxVehicleDriveSimData4W& sim,
                       PxVehicleDriveDynData& dyn, const PxVehicleWheelsSimData& wheels) override {
    m_aCalls.push_back("traction");
    PxVehicleDefaultDriveHooks::tractionControl(results, sim, dyn, wheels);
  }
  std::vector<std::string> m_aCalls;
};

TEST(VehicleUpdate, HooksInTheirOrder) {
  SampleDrive car;
  car.m_uiSubSteps = 2;
  car.build();
  car.run(0.3f);  // settled: the sticky rows, not the tyres, hold it sideways
  RecordingHooks hooks;
  car.m_pDrive->setHooks(&hooks, &hooks);
  car.startInGear(PxVehicleGearsData::eFIRST);
  car.dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, 1.0f);
  car.step();
  const std::vector<std::string> subStep = {"input", "brake", "traction", "aero", "force"};
  ASSERT_EQ(hooks.m_aCalls.size(), 2 * subStep.size());
  for (size_t i = 0; i < hooks.m_aCalls.size(); ++i) EXPECT_EQ(hooks.m_aCalls[i], subStep[i % subStep.size()]) << i;
  // The filter took the throttle away; the extra force pushed along x at 1 m/s².
  EXPECT_EQ(car.dyn().m_fEngineDriveTorque, 0.0f);
  EXPECT_NEAR(car.m_chassis.m_linear.x, car.m_fTimestep, 1e-3f);

  // Without hooks the drive model's own brakes still act.
  car.m_pDrive->setHooks(nullptr, nullptr);
  car.dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, 0.0f);
  car.setRolling(10.0f);
  car.dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_BRAKE, 1.0f);
  car.step();
  EXPECT_LT(car.dyn().m_afBrakeTorques[0], 0.0f);
}

TEST(VehicleUpdate, RequestsAndResults) {
  SampleDrive car;
  car.build();
  car.run(0.3f);
  // A position request travels once to the request block.
  car.dyn().m_uiPositionRequest = 1;
  car.dyn().m_requestedPosition = Math::Vector3(1.0f, 2.0f, 3.0f);
  PxVehicleDrive4W* vehicles[1] = {car.m_pDrive};
  const Math::Vector3 g(0.0f, 0.0f, -car.gravityLength());
  suspensionRaycasts(car.m_ground, 1, vehicles, 4, car.m_aRayResults, 0);
  updateVehicles(car.m_fTimestep, g, *car.m_pFriction, car.m_lookup, 1, vehicles);
  EXPECT_EQ(car.m_pDrive->m_postStep.m_uiPositionRequest, 1);
  EXPECT_EQ(car.m_pDrive->m_postStep.m_requestedPosition, Math::Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_EQ(car.dyn().m_uiPositionRequest, 0);
  car.m_pDrive->m_postStep.m_uiPositionRequest = 0;
  car.placeAtRest();

  // A velocity override replaces the velocity once; the accelerations see the step itself.
  car.dyn().m_uiLinearVelocityOverride = 1;
  car.dyn().m_linearVelocityOverride = Math::Vector3(0.0f, -5.0f, 0.0f);
  car.step();
  EXPECT_EQ(car.m_pDrive->m_postStep.m_newLinearVelocity, Math::Vector3(0.0f, -5.0f, 0.0f));
  EXPECT_EQ(car.dyn().m_uiLinearVelocityOverride, 0);
  EXPECT_EQ(car.dyn().m_prevLinearVelocity, Math::Vector3(0.0f, -5.0f, 0.0f));
  EXPECT_NEAR(car.dyn().m_chassisLinearVelocity.y, -5.0f, 1e-3f);

  // Acceleration mode: the change of velocity over the step instead.
  setUpdateMode(c_uiVehicleUpdateAcceleration);
  const Math::Vector3 before = car.m_chassis.m_linear;
  car.dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_BRAKE, 1.0f);
  car.step();
  const PxVehicleDrivePostStepRequest& post = car.m_pDrive->m_postStep;
  EXPECT_FALSE(post.m_newLinearVelocity.IsValid());  // unset: no velocity to set
  EXPECT_FALSE(post.m_newAngularVelocity.IsValid());
  EXPECT_GT(post.m_linearAcceleration.y, 5.0f);  // braking a car that goes along -y
  EXPECT_NEAR(car.m_chassis.m_linear.y, before.y + post.m_linearAcceleration.y * car.m_fTimestep, 1e-4f);
  setUpdateMode(c_uiVehicleUpdateVelocityChange);

  // The results buffer takes one record per active wheel, no more than it holds.
  PxVehicleWheelQueryResult two[2];
  PxVehicleWheelQueryResultBuffer buffer{two, 2};
  suspensionRaycasts(car.m_ground, 1, vehicles, 4, car.m_aRayResults, 0);
  updateVehicles(car.m_fTimestep, g, *car.m_pFriction, car.m_lookup, 1, vehicles, &buffer);
  EXPECT_EQ(two[1].m_fSuspSpringForce, car.m_pDrive->m_wheelsDynData.m_pStepResults[1].m_fSuspSpringForce);
  EXPECT_GT(two[1].m_fSuspSpringForce, 0.0f);
  // The ring's newest entry is where the step left the centre of mass.
  const Math::Vector3 newest = car.dyn().m_aPositionRing[(car.dyn().m_uiPositionRingIndex + 11) % 12];
  car.m_chassis.apply(*car.m_pDrive, car.m_fTimestep);
  EXPECT_TRUE(newest.Equals(car.m_chassis.centre(), 0.01f));
}

TEST(VehicleUpdate, AnUnusableTurboRecordIsSwitchedOffOnce) {
  SampleDrive car;
  car.build();
  PxVehicleTurboData& turbo = car.m_pDrive->m_driveSimData.getTurboData();
  turbo.m_uiActivated = 1;
  turbo.m_fTurboInertia = 0.0f;  // written directly, past the checks
  car.startInGear(PxVehicleGearsData::eFIRST);
  car.dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, 1.0f);
  LogCapture log;
  car.run(0.1f);
  EXPECT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(car.dyn().m_fTurboSpeed, 0.0f);
  EXPECT_TRUE(std::isfinite(car.dyn().m_fEngineDriveTorque));
  EXPECT_GT(car.dyn().m_fEngineDriveTorque, 0.0f);
}

TEST(VehicleUpdate, TheSimplifiedDriveStepsWithoutWheelsOrRows) {
  SampleDrive car;
  car.build();
  car.run(0.3f);
  PxVehicleExtendedSettings ext = car.m_pDrive->m_driveSimData.getExtendedSettings();
  ext.m_uiSimplifiedDrive = 1;
  car.m_pDrive->m_driveSimData.setExtendedSettings(ext);
  car.startInGear(PxVehicleGearsData::eSECOND);
  car.dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, 1.0f);
  car.run(1.0f);
  const float before = car.forwardSpeed();
  EXPECT_GT(before, 1.0f);
  car.step();
  EXPECT_GT(car.forwardSpeed(), before);
  // The wheels roll without slip at the speed the step started with.
  EXPECT_NEAR(car.m_pDrive->m_wheelsDynData.getWheelRotationSpeed(0), before / car.m_car.m_fWheelRadius, 1e-3f);
  EXPECT_FALSE(car.m_pDrive->m_wheelsDynData.isStickyForwardActive(0));
}

}  // namespace
}  // namespace Arvenne::Racing::Testing
