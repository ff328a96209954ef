// Engine torque, turbo, engine damping, limited-slip differentials, the
// drivetrain solver and the simplified drive.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "racing/vehicledrive/vehicle_drive_internal.h"
#include "tests/racing/vehicledrive/drive_fixtures.h"

namespace Arvenne::Racing::VehicleDriveDetail {
namespace {

// A running engine in first with four unit wheels and no damping anywhere.
struct Drivetrain {
  PxVehicleEngineData engine;
  PxVehicleDifferential4WData diff;
  PxVehicleWheelData wheels[4];
  PxVehicleDriveDynData dyn;
  DrivetrainSolverInput in;
  float speeds[4] = {};

  Drivetrain() {
    engine.m_fRecipMOI = 1.0f / engine.m_fMOI;
    engine.m_fRecipMaxOmega = 1.0f / engine.m_fMaxOmega;
    for (PxVehicleWheelData& w : wheels) {
      w.m_fRadius = 0.3f;
      w.m_fRecipRadius = 1.0f / 0.3f;
      w.m_fMOI = 1.0f;
      w.m_fRecipMOI = 1.0f;
      w.m_fDampingRate = 0.0f;
    }
    dyn.m_uiIgnitionState = PxVehicleDriveDynData::eIGNITION_RUNNING;
    dyn.m_uiCurrentGear = dyn.m_uiTargetGear = PxVehicleGearsData::eFIRST;
    in.m_fH = 0.01f;
    in.m_uiIterations = 5;
    in.m_pWheels = wheels;
    in.m_pEngine = &engine;
    in.m_pDiff = &diff;
  }
  void solve() { SolveDrivetrain(in, dyn, speeds); }
};

TEST(VehicleDrivetrain, EdgeCases) {
  struct Case {
    const char* what;
    std::function<void()> check;
  } cases[] = {
      {"below idle the governor's torque grows by one increment per iteration",
       [] {
         Drivetrain d;
         d.in.m_fH = 1e-4f;
         d.dyn.m_fEnginespeed = 0.5f;
         d.solve();
         const float hi = 1e-4f / 5.0f;
         const float increment = (d.engine.m_fIdleOmega - 0.5f) * 2.0f * hi * 1000.0f;
         // 1 + 2 + 3 + 4 + 5 increments of torque over the five iterations.
         EXPECT_NEAR(d.dyn.m_fEnginespeed - 0.5f, increment * hi * 15.0f, 1e-6f);
       }},
      {"an engine-brake limit of 0 cuts negative clutch torque, not positive",
       [] {
         Drivetrain d;
         d.engine.m_fEngineBrakeTorqueLimit = 0.0f;
         d.in.m_fClutchStrength = 10.0f;
         d.in.m_fGearRatio = 10.0f;
         d.in.m_uiIterations = 1;
         d.in.m_afContributions[0] = 1.0f;
         d.dyn.m_fEnginespeed = 400.0f;
         d.speeds[0] = 10.0f;  // wheel side 100 < 400: engine braking
         d.solve();
         EXPECT_EQ(d.dyn.m_fClutchTorque, 0.0f);
         Drivetrain p = Drivetrain();
         p.in.m_fH = 0.001f;  // a clutch limit of 3000 N m
         p.engine.m_fEngineBrakeTorqueLimit = 0.0f;
         p.in.m_fClutchStrength = 10.0f;
         p.in.m_fGearRatio = 10.0f;
         p.in.m_uiIterations = 1;
         p.in.m_afContributions[0] = 1.0f;
         p.dyn.m_fEnginespeed = 100.0f;
         p.speeds[0] = 20.0f;  // wheel side 200 > 100: the wheels drive the engine
         p.solve();
         EXPECT_FLOAT_EQ(p.dyn.m_fClutchTorque, -1000.0f);
         EXPECT_FLOAT_EQ(p.dyn.m_fClutchSlipRatio, 50.0f);
       }},
      {"a wheel whose speed would cross zero stops at exactly 0",
       [] {
         Drivetrain d;
         d.dyn.m_uiCurrentGear = d.dyn.m_uiTargetGear = PxVehicleGearsData::eNEUTRAL;
         d.speeds[1] = 0.5f;
         d.in.m_afBrakeTorques[1] = -1000.0f;
         d.speeds[2] = -0.5f;
         d.in.m_afBrakeTorques[2] = -1000.0f;  // opposes the spin whatever its sign
         d.solve();
         EXPECT_EQ(d.speeds[1], 0.0f);
         EXPECT_EQ(d.speeds[2], 0.0f);
       }},
      {"two-wheel mode: no differential torque whatever the type",
       [] {
         Drivetrain d;
         d.in.m_bTwoWheeled = true;
         d.in.m_fAccel = 1.0f;
         d.speeds[0] = 10.0f;
         d.speeds[3] = -10.0f;
         d.solve();
         for (float t : d.dyn.m_afDiffTorques) EXPECT_EQ(t, 0.0f);
         Drivetrain locked;
         locked.in.m_fAccel = 1.0f;
         locked.speeds[0] = 10.0f;
         locked.solve();
         EXPECT_LT(locked.dyn.m_afDiffTorques[0], 0.0f);  // wheel 0 faster: locking slows it
         EXPECT_GT(locked.dyn.m_afDiffTorques[1], 0.0f);
       }},
      {"the rev limiter: at max omega no torque and one hit",
       [] {
         Drivetrain d;
         PxVehicleTurboData turbo;
         d.dyn.setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, 1.0f);
         d.dyn.m_fEnginespeed = d.engine.m_fMaxOmega;
         ComputeEngineDriveTorque(0.001f, d.dyn.getAnalogInput(0), d.engine, turbo, d.dyn);
         EXPECT_EQ(d.dyn.m_fEngineDriveTorque, 0.0f);
         EXPECT_EQ(d.dyn.m_uiRevLimiterHits, 1u);
         EXPECT_FLOAT_EQ(d.dyn.m_fEngineTorqueBeforeLimiter, d.engine.m_fPeakTorque);
         d.dyn.m_fEnginespeed = 0.5f * d.engine.m_fMaxOmega;
         ComputeEngineDriveTorque(0.001f, d.dyn.getAnalogInput(0), d.engine, turbo, d.dyn);
         EXPECT_EQ(d.dyn.m_uiRevLimiterHits, 1u);
         EXPECT_FLOAT_EQ(d.dyn.m_fEngineDriveTorque,
                         d.engine.m_torqueCurve.getYVal(0.5f) * d.engine.m_fPeakTorque);
       }},
      {"turbo off: no turbo speed, the boost decays by 0.995 per sub-step",
       [] {
         Drivetrain d;
         PxVehicleTurboData turbo;
         d.dyn.m_fBoost = 2.0f;
         d.dyn.setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, 1.0f);
         d.dyn.m_fEnginespeed = 300.0f;
         ComputeEngineDriveTorque(0.001f, d.dyn.getAnalogInput(0), d.engine, turbo, d.dyn);
         EXPECT_EQ(d.dyn.m_fTurboSpeed, 0.0f);
         EXPECT_FLOAT_EQ(d.dyn.m_fBoost, 2.0f * 0.995f);
         ComputeEngineDriveTorque(0.001f, d.dyn.getAnalogInput(0), d.engine, turbo, d.dyn);
         EXPECT_FLOAT_EQ(d.dyn.m_fBoost, 2.0f * 0.995f * 0.995f);
         EXPECT_EQ(d.dyn.m_fBoostTorque, 0.0f);
       }},
      {"turbo on: spools up under load, boosts torque beyond 1",
       [] {
         Drivetrain d;
         PxVehicleTurboData turbo;
         turbo.m_uiActivated = 1;
         d.dyn.setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, 1.0f);
         d.dyn.m_fEnginespeed = 500.0f;
         for (int i = 0; i < 20000 && d.dyn.m_fBoost <= 1.0f; ++i)
           ComputeEngineDriveTorque(0.001f, d.dyn.getAnalogInput(0), d.engine, turbo, d.dyn);
         EXPECT_GT(d.dyn.m_fTurboSpeed, 0.0f);
         EXPECT_LE(d.dyn.m_fTurboSpeed, turbo.m_fMaxTurboSpeed);
         ComputeEngineDriveTorque(0.001f, d.dyn.getAnalogInput(0), d.engine, turbo, d.dyn);
         EXPECT_GT(d.dyn.m_fBoostTorque, 0.0f);
         EXPECT_NEAR(d.dyn.m_fEngineDriveTorque - d.dyn.m_fBoostTorque,
                     d.engine.m_torqueCurve.getYVal(500.0f / 600.0f) * d.engine.m_fPeakTorque, 1e-2f);
         // Lifting opens the dump valve above its speed.
         d.dyn.setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, 0.0f);
         d.dyn.m_fTurboSpeed = 150000.0f;
         UpdateTurbo(0.001f, 0.0f, 0.0f, d.engine, turbo, d.dyn);
         EXPECT_GT(d.dyn.m_fDumpValveOpening, 0.0f);
       }},
      {"the engine off gives no torque and no boost",
       [] {
         Drivetrain d;
         PxVehicleTurboData turbo;
         d.dyn.m_uiIgnitionState = PxVehicleDriveDynData::eIGNITION_CRANKING;
         d.dyn.m_fBoost = 1.5f;
         d.dyn.setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, 1.0f);
         ComputeEngineDriveTorque(0.001f, d.dyn.getAnalogInput(0), d.engine, turbo, d.dyn);
         EXPECT_EQ(d.dyn.m_fEngineDriveTorque, 0.0f);
         EXPECT_EQ(d.dyn.m_fBoost, 0.0f);
         // Nor does the clutch couple it to the wheels.
         d.in.m_fClutchStrength = 10.0f;
         d.in.m_fGearRatio = 10.0f;
         d.in.m_afContributions[0] = 1.0f;
         d.speeds[0] = 10.0f;
         d.solve();
         EXPECT_EQ(d.dyn.m_fClutchTorque, 0.0f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.check();
  }
}

TEST(VehicleDrivetrain, EngineDampingRate) {
  PxVehicleEngineData e;
  const float zero = e.m_fDampingRateZeroThrottleClutchEngaged;
  EXPECT_EQ(ComputeEngineDampingRate(e, PxVehicleGearsData::eNEUTRAL, 0.0f, 1.0f, 100.0f),
            e.m_fDampingRateZeroThrottleClutchDisengaged);
  EXPECT_FLOAT_EQ(ComputeEngineDampingRate(e, PxVehicleGearsData::eFIRST, 0.0f, 1.0f, 100.0f),
                  e.m_fDampingRateFullThrottle);
  EXPECT_FLOAT_EQ(ComputeEngineDampingRate(e, PxVehicleGearsData::eFIRST, 0.0f, 0.0f, 100.0f), zero);
  EXPECT_FLOAT_EQ(ComputeEngineDampingRate(e, PxVehicleGearsData::eFIRST, 1.0f, 1.0f, 100.0f),
                  e.m_fDampingRateZeroThrottleClutchDisengaged);
  // Over max omega the throttle no longer lowers the damping.
  EXPECT_FLOAT_EQ(ComputeEngineDampingRate(e, PxVehicleGearsData::eFIRST, 0.0f, 1.0f, 700.0f), zero);
}

TEST(VehicleDrivetrain, LimitedSlipCandidates) {
  PxVehicleDifferential4WData::LimitedSlip lsd;
  lsd.m_fSlipBias = 1.0f;
  lsd.m_fMaxTorqueAccel = 300.0f;
  lsd.m_fMaxTorqueBrake = 200.0f;
  lsd.m_fMaxTorqueRelease = 50.0f;
  struct Case {
    const char* what;
    float difference, accel, brake, torque;
  } cases[] = {
      {"within the slip bias", 0.9f, 1.0f, 0.0f, 0.0f},
      {"beyond the bias, under the accelerating limit", 1.1f, 1.0f, 0.0f, 100.0f},
      {"limited by accelerator times limit", 5.0f, 0.5f, 0.0f, 150.0f},
      {"negative difference", -5.0f, 1.0f, 0.0f, -300.0f},
      {"braking limit is larger", 5.0f, 0.1f, 1.0f, 200.0f},
      {"released: the releasing limit", 5.0f, 0.05f, 0.05f, 50.0f},
      {"released candidate only below 0.1 on both pedals", 5.0f, 0.1f, 0.0f, 30.0f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(LimitedSlipTorque(c.difference, lsd, 1000.0f, c.accel, c.brake), c.torque) << c.what;
}

TEST(VehicleDrivetrain, SimplifiedDriveAtRest) {
  Testing::SampleDrive car;
  car.build();
  PxVehicleDrive4W& drive = *car.m_pDrive;
  const PxVehicleDriveSimData4W sim = drive.m_driveSimData;
  const float G = sim.getGearsData().m_afRatios[2] * sim.getGearsData().m_fFinalRatio;
  drive.m_driveDynData.setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_BRAKE, 1.0f);
  Math::Vector3 velocity(0.0f);
  RunSimplifiedDrive(1.0f / 120.0f, drive, sim, sim.getTurboData(), getDefaultDriveHooks(), G, 1300.0f, velocity);
  EXPECT_EQ(drive.m_driveDynData.m_fEnginespeed, sim.getEngineData().m_fIdleOmega);
  EXPECT_EQ(velocity.y, 0.0f);  // the brakes do not push a car at rest
  for (uint32_t j = 0; j < 4; ++j) {
    EXPECT_EQ(drive.m_wheelsDynData.m_pStepResults[j].m_bIsInAir, 0);
    EXPECT_EQ(drive.m_wheelsDynData.m_pStepResults[j].m_fSuspJounce,
              drive.m_wheelsSimData.getSuspensionData(j).m_fRestCompression);
  }
  // Throttle overcomes the brakes from rest; going forward, the brakes slow but never reverse.
  drive.m_driveDynData.setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_BRAKE, 0.0f);
  drive.m_driveDynData.setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, 1.0f);
  RunSimplifiedDrive(1.0f / 120.0f, drive, sim, sim.getTurboData(), getDefaultDriveHooks(), G, 1300.0f, velocity);
  EXPECT_LT(velocity.y, 0.0f);
  drive.m_driveDynData.setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, 0.0f);
  drive.m_driveDynData.setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_BRAKE, 1.0f);
  RunSimplifiedDrive(1.0f / 120.0f, drive, sim, sim.getTurboData(), getDefaultDriveHooks(), G, 1300.0f, velocity);
  EXPECT_EQ(velocity.y, 0.0f);
}

}  // namespace
}  // namespace Arvenne::Racing::VehicleDriveDetail
