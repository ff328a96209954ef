// Gear changes, the automatic gearbox and the ignition, pass by pass.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "racing/vehicledrive/vehicle_drive_internal.h"

namespace Arvenne::Racing::VehicleDriveDetail {
namespace {

constexpr float c_fStep = 1.0f / 120.0f;

// A running engine in first, automatic gears on, evaluation due.
struct Box {
  PxVehicleGearsData gears;
  PxVehicleAutoBoxData box;
  PxVehicleEngineData engine;
  PxVehicleDriveDynData dyn;
  AutoBoxChassis chassis;

  Box() {
    engine.m_fRecipMaxOmega = 1.0f / engine.m_fMaxOmega;
    for (float& slip : box.m_afAllowedSlip) slip = 50.0f;
    dyn.m_uiUseAutoGears = 1;
    dyn.m_uiIgnitionState = PxVehicleDriveDynData::eIGNITION_RUNNING;
    dyn.m_uiCurrentGear = dyn.m_uiTargetGear = PxVehicleGearsData::eFIRST;
    dyn.m_fAutoBoxTimer = 10.0f;
    chassis.m_fNormalisedCompression = 0.5f;
    chassis.m_fWheelRadius = 0.3f;
  }
  // The road speed at which gear g turns the engine at fraction e of max omega.
  float roadSpeedFor(uint32_t g, float e) const {
    return e * engine.m_fMaxOmega * chassis.m_fWheelRadius / (gears.m_afRatios[g] * gears.m_fFinalRatio);
  }
  void setAccel(float a) { dyn.m_afControlAnalogVals[PxVehicleDriveDynData::eANALOG_INPUT_ACCEL] = a; }
  void setBrake(float b) { dyn.m_afControlAnalogVals[PxVehicleDriveDynData::eANALOG_INPUT_BRAKE] = b; }
  void autoBox() { ProcessAutoBox(c_fStep, gears, box, engine, chassis, dyn); }
};

TEST(VehicleGearbox, EdgeCases) {
  struct Case {
    const char* what;
    std::function<void()> check;
  } cases[] = {
      {"allowed slip 0: no up-shift from that gear",
       [] {
         Box b;
         b.box.m_afAllowedSlip[PxVehicleGearsData::eFIRST] = 0.0f;
         b.dyn.m_fEnginespeed = 0.9f * b.engine.m_fMaxOmega;
         b.chassis.m_fForwardSpeed = b.roadSpeedFor(PxVehicleGearsData::eFIRST, 0.9f);  // no slip at all
         b.setAccel(1.0f);
         b.autoBox();
         EXPECT_EQ(b.dyn.m_uiTargetGear, PxVehicleGearsData::eFIRST);
         b.box.m_afAllowedSlip[PxVehicleGearsData::eFIRST] = 1.0f;
         b.autoBox();
         EXPECT_EQ(b.dyn.m_uiTargetGear, PxVehicleGearsData::eSECOND);
         EXPECT_EQ(b.dyn.m_uiAutoBoxChange, 1);
         EXPECT_EQ(b.dyn.m_fAutoBoxTimer, 0.0f);
       }},
      {"from neutral the slip condition always holds",
       [] {
         Box b;
         b.dyn.m_uiCurrentGear = b.dyn.m_uiTargetGear = PxVehicleGearsData::eNEUTRAL;
         b.box.m_afAllowedSlip[PxVehicleGearsData::eNEUTRAL] = 0.001f;
         b.dyn.m_fEnginespeed = 0.5f * b.engine.m_fMaxOmega;  // far from any road speed
         b.setAccel(1.0f);
         b.autoBox();
         EXPECT_EQ(b.dyn.m_uiTargetGear, PxVehicleGearsData::eFIRST);
       }},
      {"the box waits for its latency and a settled suspension",
       [] {
         Box b;
         b.dyn.m_fEnginespeed = 0.9f * b.engine.m_fMaxOmega;
         b.chassis.m_fForwardSpeed = b.roadSpeedFor(PxVehicleGearsData::eFIRST, 0.9f);
         b.setAccel(1.0f);
         b.dyn.m_fAutoBoxTimer = b.box.getLatency();
         b.autoBox();
         EXPECT_EQ(b.dyn.m_uiTargetGear, PxVehicleGearsData::eFIRST);
         EXPECT_FLOAT_EQ(b.dyn.m_fAutoBoxTimer, b.box.getLatency() + c_fStep);
         b.chassis.m_fNormalisedCompression = 0.01f;
         b.autoBox();
         EXPECT_FLOAT_EQ(b.dyn.m_fAutoBoxTimer, -0.5f + c_fStep);
       }},
      {"a target of 40 with 7 ratios returns to the current gear",
       [] {
         Box b;
         b.dyn.m_uiTargetGear = 40;
         b.dyn.m_uiAutoBoxChange = 1;
         ProcessGearChange(c_fStep, b.gears, b.dyn);
         EXPECT_EQ(b.dyn.m_uiTargetGear, PxVehicleGearsData::eFIRST);
         EXPECT_EQ(b.dyn.m_uiChangeInProgress, 0u);
         EXPECT_EQ(b.dyn.m_uiAutoBoxChange, 0);
       }},
      {"a target of -1 in reverse is refused; the car stays in reverse",
       [] {
         Box b;
         b.dyn.m_uiCurrentGear = PxVehicleGearsData::eREVERSE;
         b.dyn.m_uiTargetGear = static_cast<uint32_t>(-1);
         ProcessGearChange(c_fStep, b.gears, b.dyn);
         EXPECT_EQ(b.dyn.m_uiTargetGear, PxVehicleGearsData::eREVERSE);
         EXPECT_EQ(b.dyn.m_uiCurrentGear, PxVehicleGearsData::eREVERSE);
       }},
      {"no shift time and no extra time: the change ends in the pass that starts it",
       [] {
         Box b;
         b.gears.m_uiUseSwitchTime = 0;
         b.dyn.m_uiTargetGear = PxVehicleGearsData::eSECOND;
         b.dyn.m_uiGearUpPressed = 1;
         b.setAccel(0.8f);
         ProcessGearChange(c_fStep, b.gears, b.dyn);
         EXPECT_EQ(b.dyn.m_uiCurrentGear, PxVehicleGearsData::eSECOND);
         EXPECT_EQ(b.dyn.m_uiChangeInProgress, 0u);
         EXPECT_EQ(b.dyn.m_uiGearUpPressed, 0);
         // t = 1: the throttle curve's last value (1); no clutch curve.
         EXPECT_FLOAT_EQ(b.dyn.getAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL), 0.8f);
         EXPECT_EQ(b.dyn.getAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_CLUTCH), 0.0f);
       }},
      {"a timed change shapes throttle and clutch and engages halfway",
       [] {
         Box b;
         b.gears.m_fUpSwitchTime = 0.125f;
         b.dyn.m_uiTargetGear = PxVehicleGearsData::eSECOND;
         b.dyn.m_fExtraShiftTime = 0.125f;
         const float step = 0.0625f;
         b.setAccel(1.0f);
         ProcessGearChange(step, b.gears, b.dyn);
         EXPECT_EQ(b.dyn.m_fShiftDuration, 0.25f);
         EXPECT_EQ(b.dyn.m_fExtraShiftTime, 0.0f);
         EXPECT_EQ(b.dyn.m_uiCurrentGear, PxVehicleGearsData::eFIRST);
         EXPECT_EQ(b.dyn.getAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL), 1.0f);  // curve(0) = 1
         b.setAccel(1.0f);
         ProcessGearChange(step, b.gears, b.dyn);
         EXPECT_EQ(b.dyn.m_uiCurrentGear, PxVehicleGearsData::eFIRST);
         EXPECT_EQ(b.dyn.getAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL), 0.0f);  // curve(0.25) = 0
         EXPECT_EQ(b.dyn.getAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_CLUTCH), 0.5f);
         b.setAccel(1.0f);
         ProcessGearChange(step, b.gears, b.dyn);
         // t = 0.5: the new gear engages; the clutch curve peaks.
         EXPECT_EQ(b.dyn.m_uiCurrentGear, PxVehicleGearsData::eSECOND);
         EXPECT_EQ(b.dyn.getAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_CLUTCH), 1.0f);
         ProcessGearChange(step, b.gears, b.dyn);
         ProcessGearChange(step, b.gears, b.dyn);
         EXPECT_EQ(b.dyn.m_uiChangeInProgress, 0u);
       }},
      {"cranking with the accelerator at 0.2 and ignition time 0.5",
       [] {
         Box b;
         const float step = 0.125f;
         b.engine.m_fIgnitionTime = 0.5f;
         b.dyn.m_uiIgnitionState = PxVehicleDriveDynData::eIGNITION_OFF;
         b.dyn.m_uiCurrentGear = PxVehicleGearsData::eTHIRD;
         b.setAccel(0.2f);
         ProcessIgnition(step, b.engine, b.dyn);
         EXPECT_EQ(b.dyn.m_uiIgnitionState, PxVehicleDriveDynData::eIGNITION_CRANKING);
         EXPECT_EQ(b.dyn.m_fIgnitionTimer, step);
         for (int i = 0; i < 3; ++i) {  // 0.25, 0.375, 0.5: not past 0.5 yet
           b.dyn.m_fEnginespeed = 99.0f;
           b.dyn.m_uiCurrentGear = PxVehicleGearsData::eTHIRD;
           ProcessIgnition(step, b.engine, b.dyn);
           EXPECT_EQ(b.dyn.m_fEnginespeed, 30.0f);
           EXPECT_EQ(b.dyn.m_uiCurrentGear, PxVehicleGearsData::eNEUTRAL);
           EXPECT_EQ(b.dyn.m_uiIgnitionState, PxVehicleDriveDynData::eIGNITION_CRANKING);
         }
         ProcessIgnition(step, b.engine, b.dyn);  // 0.625 > 0.5
         EXPECT_EQ(b.dyn.m_uiIgnitionState, PxVehicleDriveDynData::eIGNITION_RUNNING);
         EXPECT_EQ(b.dyn.m_fIgnitionTimer, -0.375f);
         ProcessIgnition(step, b.engine, b.dyn);
         EXPECT_EQ(b.dyn.m_uiIgnitionState, PxVehicleDriveDynData::eIGNITION_RUNNING);
       }},
      {"releasing the accelerator while cranking stops the cranking",
       [] {
         Box b;
         b.dyn.m_uiIgnitionState = PxVehicleDriveDynData::eIGNITION_CRANKING;
         b.dyn.m_fIgnitionTimer = 0.2f;
         b.dyn.m_fEnginespeed = 30.0f;
         b.setAccel(0.05f);
         ProcessIgnition(c_fStep, b.engine, b.dyn);
         EXPECT_EQ(b.dyn.m_uiIgnitionState, PxVehicleDriveDynData::eIGNITION_OFF);
         EXPECT_EQ(b.dyn.m_fIgnitionTimer, -1.0f);
         EXPECT_EQ(b.dyn.m_fEnginespeed, 30.0f);
       }},
      {"several down-shifts: from fifth straight to the lowest gear above the threshold",
       [] {
         Box b;
         b.box.m_uiAllowSeveralDownShifts = 1;
         b.dyn.m_uiCurrentGear = b.dyn.m_uiTargetGear = PxVehicleGearsData::eFIFTH;
         b.setBrake(1.0f);
         b.dyn.m_fEnginespeed = 0.2f * b.engine.m_fMaxOmega;
         // Slow enough that third turns the engine below the threshold (0.5) and second above it.
         b.chassis.m_fForwardSpeed = b.roadSpeedFor(PxVehicleGearsData::eSECOND, 0.6f);
         ASSERT_LT(RoadImpliedEngineSpeed(b.chassis.m_fForwardSpeed, 0.3f, b.gears, PxVehicleGearsData::eTHIRD,
                                          b.engine.m_fRecipMaxOmega),
                   0.5f);
         b.autoBox();
         EXPECT_EQ(b.dyn.m_uiTargetGear, PxVehicleGearsData::eSECOND);
         Box one = b;
         one.box.m_uiAllowSeveralDownShifts = 0;
         one.dyn.m_uiTargetGear = PxVehicleGearsData::eFIFTH;
         one.dyn.m_fAutoBoxTimer = 10.0f;
         one.dyn.m_uiAutoBoxChange = 0;
         one.autoBox();
         EXPECT_EQ(one.dyn.m_uiTargetGear, PxVehicleGearsData::eFOURTH);
       }},
      {"no drop to neutral while the car slides sideways",
       [] {
         Box b;
         b.box.m_uiNeutralAllowed = 1;
         b.dyn.m_fEnginespeed = 0.1f * b.engine.m_fMaxOmega;
         b.chassis.m_fForwardSpeed = 0.1f;
         b.chassis.m_fSidewaysSpeed = 0.6f;
         b.autoBox();
         EXPECT_EQ(b.dyn.m_uiTargetGear, PxVehicleGearsData::eFIRST);
         b.chassis.m_fSidewaysSpeed = 0.4f;
         b.autoBox();
         EXPECT_EQ(b.dyn.m_uiTargetGear, PxVehicleGearsData::eNEUTRAL);
       }},
      {"the box holds while told to, and does nothing with the engine off",
       [] {
         Box b;
         b.box.m_uiHold = 1;
         b.dyn.m_fEnginespeed = b.engine.m_fMaxOmega;
         b.setAccel(1.0f);
         b.autoBox();
         EXPECT_EQ(b.dyn.m_uiTargetGear, PxVehicleGearsData::eFIRST);
         b.box.m_uiHold = 0;
         b.dyn.m_uiIgnitionState = PxVehicleDriveDynData::eIGNITION_OFF;
         const float timer = b.dyn.m_fAutoBoxTimer;
         b.autoBox();
         EXPECT_EQ(b.dyn.m_uiTargetGear, PxVehicleGearsData::eFIRST);
         EXPECT_EQ(b.dyn.m_fAutoBoxTimer, timer);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.check();
  }
}

TEST(VehicleGearbox, NormalisedCompression) {
  const float prev[4] = {0.05f, 0.1f, 0.02f, 0.08f};
  const bool none[4] = {false, false, false, false};
  const bool frontUp[4] = {true, true, false, false};
  EXPECT_FLOAT_EQ(ComputeNormalisedCompression(prev, none, 0, 0.2f), 0.5f);
  EXPECT_FLOAT_EQ(ComputeNormalisedCompression(prev, frontUp, 0, 0.2f), 0.4f);
  EXPECT_FLOAT_EQ(ComputeNormalisedCompression(prev, none, 1, 0.2f), 0.4f);
  EXPECT_FLOAT_EQ(ComputeNormalisedCompression(prev, none, 2, 0.2f), 0.4f);
  EXPECT_FLOAT_EQ(ComputeNormalisedCompression(prev, none, 3, 0.2f), 2.5f);
}

}  // namespace
}  // namespace Arvenne::Racing::VehicleDriveDetail
