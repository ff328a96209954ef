// The drive model's own hook operations: brakes with handbrake lock, ABS and
// anti-stoppie; traction control with anti-wheelie; basic aerodynamics.
#include <gtest/gtest.h>

#include <functional>

#include "racing/vehicledrive/vehicle_drive4w.h"
#include "racing/vehicledrive/vehicle_hooks.h"

namespace Arvenne::Racing {
namespace {

using Math::Vector3;

// A bare four-wheel drive whose wheels have a brake and a handbrake.
struct Brakes {
  PxVehicleDrive4W* drive = createDrive4W(4);
  PxVehicleWheelData wheels[4];
  float speeds[4] = {10.0f, 10.0f, 10.0f, 10.0f};
  float torques[4] = {};
  uint8_t applied[4] = {};

  Brakes() {
    for (PxVehicleWheelData& w : wheels) {
      w.m_fMaxBrakeTorque = 1000.0f;
      w.m_fMaxHandBrakeTorque = 1000.0f;
    }
  }
  ~Brakes() { releaseDrive(drive); }
  Brakes(const Brakes&) = delete;

  PxVehicleExtendedSettings& ext() { return const_cast<PxVehicleExtendedSettings&>(drive->m_driveSimData.getExtendedSettings()); }
  PxVehicleWheelQueryResult* results() { return drive->m_wheelsDynData.m_pStepResults; }
  void apply(float brake, float handbrake, float h) {
    PxVehicleComputeBrakeTorques(0, wheels, speeds, brake, handbrake, torques, applied, *drive, results(), h);
  }
};

TEST(VehicleHooks, BrakeEdgeCases) {
  struct Case {
    const char* what;
    std::function<void()> check;
  } cases[] = {
      {"handbrake 0.6: factor 1 while held under the delay, then 4 moving and 0.5 at rest",
       [] {
         Brakes b;
         b.drive->m_driveDynData.m_fForwardSpeed = -20.0f;
         b.apply(0.0f, 0.6f, 0.05f);
         EXPECT_FLOAT_EQ(b.torques[2], -600.0f);
         b.apply(0.0f, 0.6f, 0.05f);
         EXPECT_FLOAT_EQ(b.drive->m_driveDynData.m_fHandbrakeHoldTime, 0.1f);
         EXPECT_FLOAT_EQ(b.torques[2], -2400.0f);
         b.drive->m_driveDynData.m_fForwardSpeed = 0.0f;
         b.apply(0.0f, 0.6f, 0.05f);
         EXPECT_FLOAT_EQ(b.torques[2], -300.0f);
         b.apply(0.0f, 0.4f, 0.05f);
         EXPECT_EQ(b.drive->m_driveDynData.m_fHandbrakeHoldTime, 0.0f);
       }},
      {"ABS off: every factor 1 unless anti-stoppie applies",
       [] {
         Brakes b;
         b.drive->m_driveDynData.m_afSmoothedLongSlips[1] = -0.9f;
         b.apply(1.0f, 0.0f, 0.01f);
         for (int i = 0; i < 4; ++i) EXPECT_EQ(b.drive->m_wheelsDynData.m_afBrakeFactors[i], 1.0f) << i;
         EXPECT_FLOAT_EQ(b.torques[1], -1000.0f);
         EXPECT_FLOAT_EQ(b.drive->m_driveDynData.m_afBrakeTorques[1], -1000.0f);
         // Anti-stoppie: the rear suspension unloaded to 40 N of a bias of 100.
         b.ext().m_uiAntiStoppie = 1;
         b.results()[2].m_fSuspSpringForce = 40.0f;
         b.results()[3].m_fSuspSpringForce = 20.0f;
         b.apply(1.0f, 0.0f, 0.01f);
         EXPECT_FLOAT_EQ(b.drive->m_wheelsDynData.m_afBrakeFactors[0], 1.0f - 60.0f * 0.01f);
       }},
      {"ABS on: a locking wheel releases, more so at speed",
       [] {
         Brakes b;
         b.ext().m_uiAbs = 1;
         b.drive->m_driveDynData.m_fForwardSpeed = -5.0f;
         b.drive->m_driveDynData.m_afSmoothedLongSlips[0] = -0.5f;
         b.drive->m_driveDynData.m_afSmoothedLongSlips[1] = -0.1f;
         b.apply(1.0f, 0.0f, 0.01f);
         // (-0.5 + 0.3) × 2 × 0.5 + 1 = 0.8; wheel 1 is within its bias.
         EXPECT_FLOAT_EQ(b.drive->m_wheelsDynData.m_afBrakeFactors[0], 0.8f);
         EXPECT_FLOAT_EQ(b.drive->m_wheelsDynData.m_afBrakeFactors[1], 1.0f);
         EXPECT_FLOAT_EQ(b.torques[0], -800.0f);
       }},
      {"a still wheel gets no torque, but its flag follows the inputs",
       [] {
         Brakes b;
         b.speeds[3] = 0.0f;
         b.apply(0.5f, 0.5f, 0.01f);
         EXPECT_EQ(b.torques[3], 0.0f);
         EXPECT_EQ(b.applied[3], 1);
         b.apply(0.0f, 0.0f, 0.01f);
         EXPECT_EQ(b.applied[3], 0);
       }},
      {"an inactive wheel is skipped; without wheel 0 the handbrake takes the factor",
       [] {
         Brakes b;
         b.drive->m_wheelsSimData.setWheelActive(0, false);
         b.torques[0] = 123.0f;
         b.ext().m_uiAntiStoppie = 1;  // factor 0.4 from the rear loads below
         b.results()[2].m_fSuspSpringForce = 40.0f;
         b.apply(0.0f, 1.0f, 0.01f);
         EXPECT_EQ(b.torques[0], 123.0f);
         EXPECT_FLOAT_EQ(b.torques[1], -1000.0f * 0.4f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.check();
  }
}

TEST(VehicleHooks, TractionControlEdgeCases) {
  PxVehicleDrive4W* drive = createDrive4W(4);
  PxVehicleExtendedSettings ext;
  ext.m_uiTractionControl = 1;
  ext.m_fTractionMinSpeed = 5.0f;
  ext.m_fTractionFullSpeed = 15.0f;
  drive->m_driveSimData.setExtendedSettings(ext);
  PxVehicleWheelQueryResult* results = drive->m_wheelsDynData.m_pStepResults;
  PxVehicleDriveDynData& dyn = drive->m_driveDynData;
  results[2].m_fLongitudinalSlip = 1.0f;
  auto run = [&](float speed) {
    dyn.m_fForwardSpeed = speed;
    PxVehicleComputeTractionControl(results, drive->m_driveSimData, dyn, drive->m_wheelsSimData);
    return dyn.m_fTractionControlFactor;
  };
  EXPECT_EQ(run(4.0f), 1.0f);                   // below the minimum speed
  EXPECT_FLOAT_EQ(run(10.0f), 1.0f - 0.5f * 0.5f);  // half way: half the gain
  EXPECT_FLOAT_EQ(run(20.0f), 0.5f);            // full gain
  EXPECT_FLOAT_EQ(dyn.m_fTractionControlFactorSmoothed, 0.1f * 0.5f + 0.9f * (0.1f * 0.75f + 0.9f * (0.1f + 0.9f)));
  // Word 50 at or below word 49: the gain is never scaled.
  ext.m_fTractionFullSpeed = 5.0f;
  drive->m_driveSimData.setExtendedSettings(ext);
  EXPECT_FLOAT_EQ(run(6.0f), 0.5f);
  // A large slip bottoms out at 0.1.
  results[2].m_fLongitudinalSlip = 30.0f;
  EXPECT_FLOAT_EQ(run(6.0f), 0.1f);
  // Anti-wheelie: the front suspension unloaded.
  results[2].m_fLongitudinalSlip = 0.0f;
  ext.m_uiAntiWheelie = 1;
  drive->m_driveSimData.setExtendedSettings(ext);
  results[0].m_fSuspSpringForce = 30.0f;
  results[1].m_fSuspSpringForce = 50.0f;
  EXPECT_FLOAT_EQ(run(6.0f), 1.0f - 50.0f * 0.01f);
  releaseDrive(drive);
}

TEST(VehicleHooks, BasicAero) {
  PxVehicleExtendedSettings ext;
  ext.m_fFrontDownforce = 0.2f;
  ext.m_fRearDownforce = 0.3f;
  ext.m_fDragForce = 1000.0f;
  ext.m_fAdditionalDragThrottleOff = 500.0f;
  ext.m_fDragSaturationSpeed = 100.0f;
  ext.m_fAeroSaturationSpeed = 50.0f;
  struct Case {
    const char* what;
    float vy, accel;
    bool inAir;
    float fy, fz, tx;
  } cases[] = {
      // Downforce saturates at 50 m/s: 2500 × 0.2 and 2500 × 0.3.
      {"80 m/s forward, full throttle", -80.0f, 1.0f, false, 640.0f, -1250.0f, 2500.0f * 0.2f * 2.0f - 2500.0f * 0.3f * 2.0f},
      {"50 m/s forward, throttle off", -50.0f, 0.0f, false, 375.0f, -1250.0f, -500.0f},
      {"in the air: the extra drag whatever the throttle, no pitch torque", -50.0f, 1.0f, true, 375.0f, -1250.0f, 0.0f},
      {"reversing: drag opposes the travel", 20.0f, 1.0f, false, -40.0f, -200.0f, 400.0f * 0.2f * 2.0f - 400.0f * 0.3f * 2.0f},
      {"standing still", 0.0f, 0.0f, false, 0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    Vector3 force(1.0f, 2.0f, 3.0f), torque(1.0f, 0.0f, 0.0f);
    PxVehicleComputeBasicAero(ext, c.accel, c.inAir, Vector3(0.0f, c.vy, 0.0f), force, torque);
    EXPECT_FLOAT_EQ(force.y - 2.0f, c.fy) << c.what;
    EXPECT_FLOAT_EQ(force.z - 3.0f, c.fz) << c.what;
    EXPECT_FLOAT_EQ(force.x, 1.0f) << c.what;
    EXPECT_FLOAT_EQ(torque.x - 1.0f, c.tx) << c.what;
  }
  // A drag saturation speed of 0 means no drag (not a division by zero).
  ext.m_fDragSaturationSpeed = 0.0f;
  Vector3 force(0.0f), torque(0.0f);
  PxVehicleComputeBasicAero(ext, 0.0f, false, Vector3(0.0f, -30.0f, 0.0f), force, torque);
  EXPECT_EQ(force.y, 0.0f);
}

}  // namespace
}  // namespace Arvenne::Racing
