// The drive model's records: defaults, derived fields, refusals, the drive
// state's rest state and inputs, and the name tables.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "racing/vehicledrive/vehicle_drive_data.h"
#include "racing/vehicledrive/vehicle_wheels_data.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Racing {
namespace {

constexpr float c_fNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float c_fInf = std::numeric_limits<float>::infinity();

// A field's value beside its default, whatever the field's type.
struct DefaultRow {
  template <class A, class E>
  DefaultRow(const char* n, A a, E e) : name(n), actual(static_cast<double>(a)), expected(static_cast<double>(e)) {}
  const char* name;
  double actual, expected;
};

TEST(VehicleDriveData, RecordDefaults) {
  const PxVehicleEngineData engine;
  const PxVehicleTurboData turbo;
  const PxVehicleGearsData gears;
  const PxVehicleClutchData clutch;
  const PxVehicleAutoBoxData box;
  const PxVehicleExtendedSettings ext;
  const PxVehicleDifferential4WData diff;
  const PxVehicleAckermannGeometryData ackermann;
  const PxVehicleDriveDynData dyn;
  const PxVehicleTireLoadFilterData filter;
  const PxVehicleSuspensionData susp;
  const PxVehicleWheelData wheel;
  const PxVehicleTireData tire;
  const PxVehicleWheels4SimData block;
  PxVehicleWheelsSimData* wheels = PxVehicleWheelsSimData::allocate(4);
  ASSERT_NE(wheels, nullptr);

  const DefaultRow rows[] = {
      {"torque curve pairs", engine.m_torqueCurve.getNbDataPairs(), 5},
      {"torque curve x1", engine.m_torqueCurve.getX(1), 0.33f},
      {"torque curve y0", engine.m_torqueCurve.getY(0), 0.8f},
      {"torque curve x3", engine.m_torqueCurve.getX(3), 0.995f},
      {"engine MOI", engine.m_fMOI, 1.0},
      {"peak torque", engine.m_fPeakTorque, 500},
      {"max omega", engine.m_fMaxOmega, 600},
      {"idle omega", engine.m_fIdleOmega, 60},
      {"damping full throttle", engine.m_fDampingRateFullThrottle, 0.15f},
      {"damping zero throttle engaged", engine.m_fDampingRateZeroThrottleClutchEngaged, 2.0},
      {"damping zero throttle disengaged", engine.m_fDampingRateZeroThrottleClutchDisengaged, 0.35f},
      {"torque multiplier", engine.m_fTorqueMultiplier, 1},
      {"ignition time", engine.m_fIgnitionTime, 0},
      {"engine-brake limit", engine.m_fEngineBrakeTorqueLimit, -1},
      {"recip MOI", engine.m_fRecipMOI, 1},
      {"recip max omega", engine.m_fRecipMaxOmega, 1.0f / 600.0f},
      {"max turbo speed", turbo.m_fMaxTurboSpeed, 190000},
      {"turbo inertia", turbo.m_fTurboInertia, 2},
      {"load damping", turbo.m_fLoadDamping, 0.5},
      {"unload damping", turbo.m_fUnloadDamping, 0.5},
      {"max pressure", turbo.m_fMaxPressure, 3},
      {"dump valve speed", turbo.m_fDumpValveOpenSpeed, 80000},
      {"anti-lag speed", turbo.m_fAntiLagSpeed, 60000},
      {"turbo activated", turbo.m_uiActivated, 0},
      {"reverse ratio", gears.m_afRatios[0], -4},
      {"neutral ratio", gears.m_afRatios[1], 0},
      {"first ratio", gears.m_afRatios[2], 4},
      {"fourth ratio", gears.m_afRatios[5], 1.1f},
      {"fifth ratio", gears.m_afRatios[6], 1},
      {"ratio 7", gears.m_afRatios[7], 0},
      {"final ratio", gears.m_fFinalRatio, 4},
      {"number of ratios", gears.m_uiNbRatios, 7},
      {"up-shift time", gears.m_fUpSwitchTime, 0.16f},
      {"down-shift time", gears.m_fDownSwitchTime, 0.16f},
      {"use shift time", gears.m_uiUseSwitchTime, 1},
      {"throttle curve at 0.3", gears.m_throttleShiftCurve.getYVal(0.3f), 0},
      {"throttle curve x3", gears.m_throttleShiftCurve.getX(3), 0.51f},
      {"clutch curve at 0.5", gears.m_clutchShiftCurve.getYVal(0.5f), 1},
      {"clutch curve y3", gears.m_clutchShiftCurve.getY(3), 0.5},
      {"engage fraction", gears.m_fEngageRatio, 0.5},
      {"clutch strength", clutch.m_fStrength, 10},
      {"clutch iterations", clutch.m_uiEstimateIterations, 5},
      {"up ratio reverse", box.m_afUpRatios[0], 0.65f},
      {"up ratio neutral", box.m_afUpRatios[1], 0.15f},
      {"up ratio 9", box.m_afUpRatios[9], 0.65f},
      {"latency", box.getLatency(), 2},
      {"down ratio 3", box.m_afDownRatios[3], 0.5},
      {"allowed slip 4", box.m_afAllowedSlip[4], 0},
      {"several down-shifts", box.m_uiAllowSeveralDownShifts, 0},
      {"min compression to shift", box.m_fMinCompressionToShift, 0.05f},
      {"neutral allowed", box.m_uiNeutralAllowed, 0},
      {"hold", box.m_uiHold, 0},
      {"throttle scale bias", box.m_fThrottleScaleBias, 1},
      {"word 2 axle distance", ext.m_fFrontAxleDistance, 2},
      {"word 4 aero saturation", ext.m_fAeroSaturationSpeed, 50},
      {"word 7 drag saturation", ext.m_fDragSaturationSpeed, 100},
      {"word 8 aero multiplier", ext.m_fAeroMultiplier, 1},
      {"word 9", ext.m_afAlternativeAero[0], 8},
      {"word 18", ext.m_afAlternativeAero[9], 1},
      {"word 20 extra gravity", ext.m_fExtraGravity, 10},
      {"word 21 gravity", ext.m_fGravity, 9.8f},
      {"word 22 apply gravity", ext.m_uiApplyExtraGravity, 1},
      {"word 27 stabilisation x", ext.m_afStabilisationStrength[0], 1},
      {"word 32 damping z", ext.m_afStabilisationDamping[2], -1},
      {"word 34 roll-rate limit", ext.m_fRollRateLimit, FLT_MAX},
      {"word 47 traction bias", ext.m_fTractionSlipBias, 0.5},
      {"word 52 anti-wheelie bias", ext.m_fAntiWheelieBias, 100},
      {"word 53 anti-wheelie sharpness", ext.m_fAntiWheelieSharpness, 0.01f},
      {"word 55 handbrake delay", ext.m_fHandbrakeDelay, 0.1f},
      {"word 58 ABS bias", ext.m_afAbsBias[1], 0.3f},
      {"word 64 ABS sharpness", ext.m_afAbsSharpness[3], 2},
      {"word 66 anti-stoppie bias", ext.m_fAntiStoppieBias, 100},
      {"word 69 limit by constraint", ext.m_uiSuspensionLimitByConstraint, 1},
      {"word 70 angular clamp", ext.m_uiClampAngularVelocityOnLimit, 1},
      {"word 72 limit stiffness", ext.m_fSuspensionLimitStiffness, 10000},
      {"word 74 simplified", ext.m_uiSimplifiedDrive, 0},
      {"front/rear split", diff.m_fFrontRearSplit, 0.45f},
      {"front left/right split", diff.m_fFrontLeftRightSplit, 0.5},
      {"rear left/right split", diff.m_fRearLeftRightSplit, 0.5},
      {"diff type", diff.m_uiType, 0},
      {"central accel limit", diff.m_central.m_fMaxTorqueAccel, 10000},
      {"rear release limit", diff.m_rear.m_fMaxTorqueRelease, 0},
      {"front brake limit", diff.m_front.m_fMaxTorqueBrake, 10000},
      {"sharpness", diff.m_fSharpness, 1000},
      {"Ackermann accuracy", ackermann.m_fAccuracy, 1},
      {"Ackermann axle separation", ackermann.m_fAxleSeparation, 0},
      {"current gear", dyn.m_uiCurrentGear, 1},
      {"target gear", dyn.m_uiTargetGear, 1},
      {"ignition timer", dyn.m_fIgnitionTimer, -1},
      {"traction factor", dyn.m_fTractionControlFactor, 1},
      {"smoothed traction factor", dyn.m_fTractionControlFactorSmoothed, 1},
      {"reset suspension", dyn.m_auiResetSuspension[2], 1},
      {"previous compression", dyn.m_afPrevSuspCompression[3], -0.1f},
      {"engine speed", dyn.m_fEnginespeed, 0},
      {"min filtered load", filter.m_fMinFilteredNormalisedLoad, 0.2308f},
      {"max normalised load", filter.m_fMaxNormalisedLoad, 3},
      {"filter denominator", filter.m_fDenominator, 1.0f / 3.0f},
      {"progressive spring", susp.m_uiProgressiveSpring, 1},
      {"progressive start", susp.m_fProgressiveStart, 0.25f},
      {"progressive target", susp.m_fProgressiveTarget, 10},
      {"max compression", susp.m_fMaxCompression, 0.3f},
      {"max droop", susp.m_fMaxDroop, 0.1f},
      {"tyre spring", susp.m_fTyreSpringStrength, 100000},
      {"tyre damping", susp.m_fTyreDamping, 500},
      {"tyre max compression", susp.m_fTyreMaxCompression, 0.15f},
      {"wheel mass", wheel.m_fMass, 20},
      {"wheel MOI", wheel.m_fMOI, 2.45f},
      {"wheel damping", wheel.m_fDampingRate, 0.25f},
      {"max brake torque", wheel.m_fMaxBrakeTorque, 1500},
      {"recip radius until set", wheel.m_fRecipRadius, 0},
      {"lat stiff X", tire.m_fLatStiffX, 2},
      {"lat stiff Y", tire.m_fLatStiffY, 17.90493f},
      {"long stiffness", tire.m_fLongitudinalStiffnessPerUnitGravity, 1000},
      {"camber stiffness", tire.m_fCamberStiffnessPerUnitGravity, 5.729578f},
      {"graph x2", tire.m_aafFrictionVsSlipGraph[2][0], 0.5},
      {"graph recip width 0", tire.m_afFrictionVsSlipGraphRecipWidths[0], 10},
      {"graph recip width 1", tire.m_afFrictionVsSlipGraphRecipWidths[1], 2.5},
      {"recip long stiffness", tire.m_fRecipLongitudinalStiffnessPerUnitGravity, 0.001f},
      {"tyre torque ratio z", tire.m_afTorqueRatios[2], 1},
      {"boost force", block.m_fBoostForce, 0},
      {"boost speed", block.m_fBoostMaxSpeed, FLT_MAX},
      {"sticky forward", block.m_uiStickyForwardFriction, 1},
      {"sticky side factor front", block.m_fStickySideFactorFront, 0.1f},
      {"speed smoothing", block.m_fSuspSpeedSmoothing, 0.05f},
      {"damping limit", block.m_fSuspDampingLimit, FLT_MAX},
      {"threshold speed", wheels->m_fThresholdLongitudinalSpeed, 5},
      {"sub-steps below", wheels->m_uiLowForwardSpeedSubStepCount, 3},
      {"sub-steps above", wheels->m_uiHighForwardSpeedSubStepCount, 1},
      {"min long slip denominator", wheels->m_fMinLongSlipDenominator, 4},
  };
  for (const DefaultRow& row : rows) EXPECT_FLOAT_EQ(static_cast<float>(row.actual), static_cast<float>(row.expected)) << row.name;
  wheels->free();
}

TEST(VehicleDriveData, DerivedFieldsAndCurveCopies) {
  PxVehicleDriveSimData sim;
  PxVehicleEngineData engine;
  engine.m_fMOI = 0.5f;
  engine.m_fMaxOmega = 800.0f;
  ASSERT_EQ(sim.setEngineData(engine), 0);
  EXPECT_FLOAT_EQ(sim.getEngineData().m_fRecipMOI, 2.0f);
  EXPECT_FLOAT_EQ(sim.getEngineData().m_fRecipMaxOmega, 1.0f / 800.0f);

  // A three-pair shift curve copies three pairs; the old pairs 4 and 5 stay, unread.
  PxVehicleGearsData gears;
  gears.m_throttleShiftCurve.clear();
  gears.m_throttleShiftCurve.addPair(0.0f, 0.2f);
  gears.m_throttleShiftCurve.addPair(0.5f, 0.4f);
  gears.m_throttleShiftCurve.addPair(1.0f, 0.6f);
  ASSERT_EQ(sim.setGearsData(gears), 0);
  const auto& curve = sim.getGearsData().m_throttleShiftCurve;
  EXPECT_EQ(curve.getNbDataPairs(), 3u);
  EXPECT_FLOAT_EQ(curve.getY(2), 0.6f);
  EXPECT_FLOAT_EQ(curve.m_afDataPairs[7], 1.0f);  // the default curve's fourth y
  EXPECT_FLOAT_EQ(curve.getYVal(2.0f), 0.6f);

  // Max compression and droop 0 give reciprocals of 1, not infinity.
  PxVehicleWheelsSimData* wheels = PxVehicleWheelsSimData::allocate(4);
  PxVehicleSuspensionData susp;
  susp.m_fMaxCompression = 0.0f;
  susp.m_fMaxDroop = 0.25f;
  susp.m_fSprungMass = 300.0f;
  ASSERT_EQ(wheels->setSuspensionData(1, susp), 0);
  EXPECT_FLOAT_EQ(wheels->getSuspensionData(1).m_fRecipMaxCompression, 1.0f);
  EXPECT_FLOAT_EQ(wheels->getSuspensionData(1).m_fRecipMaxDroop, 4.0f);
  EXPECT_FLOAT_EQ(wheels->getBlock(0).m_afTireRestLoads[1], 320.0f);
  PxVehicleWheelData wheel;
  wheel.m_fRadius = 0.5f;
  wheel.m_fMOI = 4.0f;
  wheel.m_fMass = 30.0f;
  ASSERT_EQ(wheels->setWheelData(1, wheel), 0);
  EXPECT_FLOAT_EQ(wheels->getWheelData(1).m_fRecipRadius, 2.0f);
  EXPECT_FLOAT_EQ(wheels->getWheelData(1).m_fRecipMOI, 0.25f);
  EXPECT_FLOAT_EQ(wheels->getBlock(0).m_afRecipTireRestLoads[1], 1.0f / 330.0f);
  // Points sharing an x give an infinite width, a segment never chosen.
  PxVehicleTireData tire;
  tire.m_aafFrictionVsSlipGraph[2][0] = 0.1f;
  tire.m_aafFrictionVsSlipGraph[1][1] = 2.0f;
  ASSERT_EQ(wheels->setTireData(1, tire), 0);
  EXPECT_TRUE(std::isinf(wheels->getTireData(1).m_afFrictionVsSlipGraphRecipWidths[1]));
  EXPECT_FLOAT_EQ(wheels->getTireData(1).getFrictionVsSlip(0.1f), 1.0f);
  EXPECT_FLOAT_EQ(wheels->getTireData(1).getFrictionVsSlip(0.05f), 1.5f);
  wheels->free();
}

TEST(VehicleDriveData, SettersRefuseAndKeepThePreviousRecord) {
  PxVehicleDriveSimData4W sim;
  PxVehicleWheelsSimData* wheels = PxVehicleWheelsSimData::allocate(4);
  PxVehicleEngineData goodEngine;
  goodEngine.m_fPeakTorque = 321.0f;
  ASSERT_EQ(sim.setEngineData(goodEngine), 0);
  PxVehicleWheelData goodWheel;
  goodWheel.m_fRadius = 0.3f;
  ASSERT_EQ(wheels->setWheelData(0, goodWheel), 0);

  struct Case {
    const char* what;
    int (*call)(PxVehicleDriveSimData4W&, PxVehicleWheelsSimData&);
  } cases[] = {
      {"33 ratios", [](PxVehicleDriveSimData4W& s, PxVehicleWheelsSimData&) {
         PxVehicleGearsData g;
         g.m_uiNbRatios = 33;
         return s.setGearsData(g);
       }},
      {"21 torque pairs", [](PxVehicleDriveSimData4W& s, PxVehicleWheelsSimData&) {
         PxVehicleEngineData e;
         e.m_torqueCurve.m_uiNbDataPairs = 21;
         return s.setEngineData(e);
       }},
      {"6 shift pairs", [](PxVehicleDriveSimData4W& s, PxVehicleWheelsSimData&) {
         PxVehicleGearsData g;
         g.m_clutchShiftCurve.m_uiNbDataPairs = 6;
         return s.setGearsData(g);
       }},
      {"engine inertia 0", [](PxVehicleDriveSimData4W& s, PxVehicleWheelsSimData&) {
         PxVehicleEngineData e;
         e.m_fMOI = 0.0f;
         return s.setEngineData(e);
       }},
      {"max omega -1", [](PxVehicleDriveSimData4W& s, PxVehicleWheelsSimData&) {
         PxVehicleEngineData e;
         e.m_fMaxOmega = -1.0f;
         return s.setEngineData(e);
       }},
      {"peak torque NaN", [](PxVehicleDriveSimData4W& s, PxVehicleWheelsSimData&) {
         PxVehicleEngineData e;
         e.m_fPeakTorque = c_fNaN;
         return s.setEngineData(e);
       }},
      {"clutch iterations 0", [](PxVehicleDriveSimData4W& s, PxVehicleWheelsSimData&) {
         PxVehicleClutchData c;
         c.m_uiEstimateIterations = 0;
         return s.setClutchData(c);
       }},
      {"turbo inertia 0 with the turbo on", [](PxVehicleDriveSimData4W& s, PxVehicleWheelsSimData&) {
         PxVehicleTurboData t;
         t.m_uiActivated = 1;
         t.m_fTurboInertia = 0.0f;
         return s.setTurboData(t);
       }},
      {"max turbo speed 0 with the turbo on", [](PxVehicleDriveSimData4W& s, PxVehicleWheelsSimData&) {
         PxVehicleTurboData t;
         t.m_uiActivated = 1;
         t.m_fMaxTurboSpeed = 0.0f;
         return s.setTurboData(t);
       }},
      {"infinite drag", [](PxVehicleDriveSimData4W& s, PxVehicleWheelsSimData&) {
         PxVehicleExtendedSettings x;
         x.m_fDragForce = c_fInf;
         return s.setExtendedSettings(x);
       }},
      {"NaN split", [](PxVehicleDriveSimData4W& s, PxVehicleWheelsSimData&) {
         PxVehicleDifferential4WData d;
         d.m_fFrontRearSplit = c_fNaN;
         return s.setDiffData(d);
       }},
      {"wheel radius 0", [](PxVehicleDriveSimData4W&, PxVehicleWheelsSimData& w) {
         PxVehicleWheelData d;
         d.m_fRadius = 0.0f;
         return w.setWheelData(0, d);
       }},
      {"wheel inertia -2", [](PxVehicleDriveSimData4W&, PxVehicleWheelsSimData& w) {
         PxVehicleWheelData d;
         d.m_fRadius = 0.3f;
         d.m_fMOI = -2.0f;
         return w.setWheelData(0, d);
       }},
      {"wheel index 4 of 4", [](PxVehicleDriveSimData4W&, PxVehicleWheelsSimData& w) {
         PxVehicleWheelData d;
         d.m_fRadius = 0.3f;
         return w.setWheelData(4, d);
       }},
      {"sub-step count 0", [](PxVehicleDriveSimData4W&, PxVehicleWheelsSimData& w) {
         return w.setSubStepCount(5.0f, 0, 3);
       }},
      {"lateral stiffness X 0", [](PxVehicleDriveSimData4W&, PxVehicleWheelsSimData& w) {
         PxVehicleTireData t;
         t.m_fLatStiffX = 0.0f;
         return w.setTireData(0, t);
       }},
      {"NaN travel direction", [](PxVehicleDriveSimData4W&, PxVehicleWheelsSimData& w) {
         return w.setSuspTravelDirection(0, Math::Vector3(0.0f, c_fNaN, -1.0f));
       }},
      {"load filter with max below min", [](PxVehicleDriveSimData4W&, PxVehicleWheelsSimData& w) {
         PxVehicleTireLoadFilterData f;
         f.m_fMaxNormalisedLoad = -1.0f;
         return w.setTireLoadFilterData(f);
       }},
  };
  for (const Case& c : cases) {
    LogCapture log;
    EXPECT_NE(c.call(sim, *wheels), 0) << c.what;
    EXPECT_EQ(log.Errors().size(), 1u) << c.what;
  }
  EXPECT_FLOAT_EQ(sim.getEngineData().m_fPeakTorque, 321.0f);
  EXPECT_EQ(sim.getGearsData().m_uiNbRatios, 7u);
  EXPECT_EQ(sim.getClutchData().m_uiEstimateIterations, 5u);
  EXPECT_EQ(sim.getTurboData().m_uiActivated, 0u);
  EXPECT_FLOAT_EQ(wheels->getWheelData(0).m_fRadius, 0.3f);
  EXPECT_EQ(wheels->m_uiLowForwardSpeedSubStepCount, 3u);
  EXPECT_FLOAT_EQ(sim.getDiffData().m_fFrontRearSplit, 0.45f);

  // A whole record is refused when one part is.
  PxVehicleDriveSimData4W other;
  PxVehicleClutchData badClutch;
  badClutch.m_uiEstimateIterations = 0;
  PxVehicleDriveSimData4W source;
  PxVehicleEngineData engine;
  engine.m_fPeakTorque = 999.0f;
  source.setEngineData(engine);
  source.getTurboData().m_fTurboInertia = c_fNaN;
  LogCapture log;
  EXPECT_NE(other.setDriveSimData4W(source), 0);
  EXPECT_FLOAT_EQ(other.getEngineData().m_fPeakTorque, 500.0f);
  wheels->free();
}

TEST(VehicleDriveData, RestStateKeepsARunningIgnition) {
  PxVehicleDriveDynData dyn;
  dyn.m_uiIgnitionState = PxVehicleDriveDynData::eIGNITION_RUNNING;
  dyn.m_fIgnitionTimer = -0.4f;
  dyn.m_uiCurrentGear = dyn.m_uiTargetGear = 4;
  dyn.m_uiChangeInProgress = 1;
  dyn.m_fShiftDuration = 0.3f;
  dyn.m_fEnginespeed = 500.0f;
  dyn.m_fExtraShiftTime = 0.2f;
  dyn.m_afPrevSuspCompression[0] = 0.07f;
  dyn.m_fTractionControlFactor = 0.4f;
  dyn.m_afTyreCompression[2] = 0.01f;
  dyn.m_uiUseAutoGears = 1;
  dyn.setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, 1.0f);
  dyn.m_auiResetSuspension[1] = 0;
  dyn.setToRestState();
  EXPECT_EQ(dyn.m_uiIgnitionState, PxVehicleDriveDynData::eIGNITION_RUNNING);
  EXPECT_FLOAT_EQ(dyn.m_fIgnitionTimer, -0.4f);
  EXPECT_FLOAT_EQ(dyn.m_fShiftDuration, 0.16f);
  EXPECT_EQ(dyn.m_uiChangeInProgress, 0u);
  EXPECT_EQ(dyn.m_uiCurrentGear, PxVehicleGearsData::eNEUTRAL);
  EXPECT_EQ(dyn.m_uiTargetGear, PxVehicleGearsData::eNEUTRAL);
  EXPECT_EQ(dyn.m_fEnginespeed, 0.0f);
  EXPECT_FLOAT_EQ(dyn.m_fExtraShiftTime, 0.2f);
  EXPECT_FLOAT_EQ(dyn.m_afPrevSuspCompression[0], 0.07f);
  EXPECT_EQ(dyn.m_fTractionControlFactor, 1.0f);
  EXPECT_EQ(dyn.m_afTyreCompression[2], 0.0f);
  EXPECT_EQ(dyn.m_uiUseAutoGears, 1);
  EXPECT_EQ(dyn.getAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL), 0.0f);
  EXPECT_EQ(dyn.m_auiResetSuspension[1], 1);
}

TEST(VehicleDriveData, AnalogInputs) {
  PxVehicleDriveDynData dyn;
  dyn.setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_BRAKE, 0.7f);
  EXPECT_FLOAT_EQ(dyn.getAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_BRAKE), 0.7f);
  dyn.setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_BRAKE, c_fNaN);
  EXPECT_EQ(dyn.getAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_BRAKE), 0.0f);
  dyn.setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_CLUTCH, -c_fInf);
  EXPECT_EQ(dyn.getAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_CLUTCH), 0.0f);
  LogCapture log;
  dyn.setAnalogInput(16, 1.0f);
  EXPECT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(dyn.getAnalogInput(16), 0.0f);
}

TEST(VehicleDriveData, NameTables) {
  struct Row {
    const char* name;
    int value;
    const Core::StringEnumerator* entry;
  } rows[] = {
      {"LS_4WD", 0, Tz5DifferentialType::FindName("LS_4WD")},
      {"LS_FRONTWD", 1, Tz5DifferentialType::FindName("LS_FRONTWD")},
      {"LS_REARWD", 2, Tz5DifferentialType::FindName("LS_REARWD")},
      {"The end", 3, Tz5DifferentialType::FindName("The end")},
      {"CLASS_CAR", 0, Tz5VehicleClass::FindName("CLASS_CAR")},
      {"CLASS_BIKE", 1, Tz5VehicleClass::FindName("CLASS_BIKE")},
      {"CLASS_SIDECAR", 2, Tz5VehicleClass::FindName("CLASS_SIDECAR")},
      {"The end", 3, Tz5VehicleClass::FindName("The end")},
  };
  for (const Row& row : rows) {
    ASSERT_NE(row.entry, nullptr) << row.name;
    EXPECT_EQ(row.entry->m_iValue, row.value) << row.name;
  }
  EXPECT_EQ(Tz5DifferentialType::GetCount(), 4u);
  EXPECT_EQ(Tz5VehicleClass::GetCount(), 4u);
}

}  // namespace
}  // namespace Arvenne::Racing
