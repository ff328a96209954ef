// The sample car on flat ground, checked against closed-form expectations.
#include <gtest/gtest.h>

#include <cmath>

#include "racing/vehicledrive/vehicle_drive_internal.h"
#include "tests/racing/vehicledrive/drive_fixtures.h"

namespace Arvenne::Racing::Testing {
namespace {

TEST(VehicleFlatGround, FullThrottleInSecondSettlesAtTheLimiterSpeed) {
  SampleDrive car;
  car.build();
  car.run(0.5f);
  car.startInGear(PxVehicleGearsData::eSECOND);
  car.dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, 1.0f);
  car.run(6.0f);

  const float G = car.m_car.m_forwardRatios[1] * car.m_car.m_fFinalRatio;
  const float expected = car.m_car.m_fMaxOmega / G * car.m_car.m_fWheelRadius;
  float sum = 0.0f;
  int limiterSteps = 0;
  const int steps = 240;
  for (int i = 0; i < steps; ++i) {
    car.step();
    sum += car.forwardSpeed();
    if (car.dyn().m_uiRevLimiterHits > 0) ++limiterSteps;
  }
  EXPECT_NEAR(sum / steps, expected, 0.02f * expected);
  EXPECT_GT(limiterSteps, 0);
}

TEST(VehicleFlatGround, LockedBrakesStopOverTheFrictionDistance) {
  SampleDrive car;
  car.m_car.m_fDragForce = 0.0f;
  car.build();
  PxVehicleTireLoadFilterData identity;
  identity.m_fMinNormalisedLoad = 0.0f;
  identity.m_fMinFilteredNormalisedLoad = 0.0f;
  identity.m_fMaxNormalisedLoad = 10.0f;
  identity.m_fMaxFilteredNormalisedLoad = 10.0f;
  ASSERT_EQ(car.m_pDrive->m_wheelsSimData.setTireLoadFilterData(identity), 0);
  car.run(0.5f);

  const float v0 = 100.0f / 3.6f;
  car.setRolling(v0);
  car.dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_BRAKE, 1.0f);
  const Vector3 start = car.m_chassis.centre();
  // Below 0.5 m/s the sticky rows take over (here computed, not applied);
  // the last centimetre they hold is left out.
  int steps = 0;
  while (car.forwardSpeed() > 0.5f && steps < 2000) {
    car.step();
    ++steps;
  }
  ASSERT_LT(steps, 2000);
  // Locked wheels slide at the friction graph's value for full slip.
  const float mu = car.m_car.m_aafGripCurve[4][1];
  const float expected = v0 * v0 / (2.0f * mu * car.gravityLength());
  const Vector3 travel = car.m_chassis.centre() - start;
  EXPECT_NEAR(std::sqrt(travel.x * travel.x + travel.y * travel.y), expected, 0.05f * expected);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(car.m_aWheelResults[i].m_fTireFriction, mu) << "wheel " << i << " is not locked";
  }
}

TEST(VehicleFlatGround, TopSpeedBalancesFlatTorqueAgainstDrag) {
  SampleDrive car;
  // A flat curve, no engine or wheel damping: the drive force is T G / r.
  car.m_car.m_torqueCurve = {{0.0f, 1.0f}, {1.0f, 1.0f}};
  car.m_car.m_fDampingFullThrottle = car.m_car.m_fDampingZeroThrottleEngaged = 0.0f;
  car.m_car.m_fDampingZeroThrottleDisengaged = 0.0f;
  car.m_car.m_fWheelDampingRate = 0.0f;
  const float T = car.m_car.m_fPeakTorque, r = car.m_car.m_fWheelRadius;
  const float G = car.m_car.m_forwardRatios[4] * car.m_car.m_fFinalRatio;
  const float S = car.m_car.m_fDragSaturationSpeedKmh / 3.6f;
  const float target = 40.0f;
  // The drag at S that balances the drive force at the target speed.
  const float D = T * G / r * (S / target) * (S / target);
  car.m_car.m_fDragForce = D;
  car.build();
  car.run(0.5f);
  car.startInGear(PxVehicleGearsData::eFIFTH);
  car.setRolling(0.9f * target);
  car.dyn().m_fEnginespeed = 0.9f * target / r * G;
  car.dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, 1.0f);
  car.run(12.0f);

  const float expected = S * std::sqrt(T * G / (r * D));
  ASSERT_LT(expected, S);
  ASSERT_LT(expected, car.m_car.m_fMaxOmega / G * r);
  EXPECT_NEAR(car.forwardSpeed(), expected, 0.02f * expected);
}

TEST(VehicleFlatGround, AutomaticBoxShiftsUpOnceTheEngineIsPastTheUpRatio) {
  SampleDrive car;
  car.m_car.m_fAutoLatency = 0.1f;
  car.m_car.m_autoSlipAllowedPct = {100.0f};
  car.build();
  car.run(0.5f);
  car.startInGear(PxVehicleGearsData::eFIRST);
  car.dyn().m_uiUseAutoGears = 1;
  car.dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, 1.0f);

  const PxVehicleDriveSimData4W& sim = car.m_pDrive->m_driveSimData;
  const PxVehicleAutoBoxData& box = sim.getAutoBoxData();
  const float up = box.m_afUpRatios[PxVehicleGearsData::eFIRST] * std::fmax(box.m_fThrottleScaleBias, 1.0f);
  bool shifted = false;
  for (int i = 0; i < 600 && !shifted; ++i) {
    const bool evaluates = car.dyn().m_fAutoBoxTimer > box.getLatency() && !car.dyn().m_uiAutoBoxChange;
    const float e = car.dyn().m_fEnginespeed * sim.getEngineData().m_fRecipMaxOmega;
    car.step();
    shifted = car.dyn().m_uiTargetGear == PxVehicleGearsData::eSECOND;
    if (evaluates) {
      EXPECT_EQ(shifted, e > up) << "step " << i << ", e " << e;
    }
  }
  EXPECT_TRUE(shifted);
  EXPECT_EQ(car.dyn().m_uiAutoBoxChange, 1);
}

TEST(VehicleFlatGround, AtRestBothStickyRowsHoldWithTargetZero) {
  SampleDrive car;
  car.build();
  car.run(0.5f);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(car.m_pDrive->m_wheelsDynData.isStickyForwardActive(i)) << i;
    EXPECT_TRUE(car.m_pDrive->m_wheelsDynData.isStickySideActive(i)) << i;
    EXPECT_EQ(car.m_pDrive->m_wheelsDynData.getStickyForwardTargetSpeed(i), 0.0f);
    EXPECT_EQ(car.m_pDrive->m_wheelsDynData.getStickySideTargetSpeed(i), 0.0f);
  }
  // The rows are kept for the binding: four sticky-forward and four sticky-side rows.
  PxVehicleConstraintRow rows[PxVehicleConstraintShader::c_uiMaxRows];
  EXPECT_EQ(car.m_pDrive->m_wheelsDynData.getVehicleConstraint()->buildRows(car.m_chassis.m_pose, rows), 8u);
  EXPECT_EQ(rows[0].m_fVelocityTarget, 0.0f);
}

}  // namespace
}  // namespace Arvenne::Racing::Testing
