// The driving aids between a car's driver and its drive: where each control
// type's values come from, the automatic clutch, the gear commands and
// engagements, the standstill hold, reverse by the brake, the pull and the
// brake scaling.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/reflection/class_registry.h"
#include "racing/registration/racing_components.h"
#include "tests/racing/controls/driven_car_fixture.h"

namespace Arvenne::Racing::Testing {
namespace {

using Aids = TZ5VehicleDrivingAids;
constexpr int c_iCar = 0, c_iBike = 1;
constexpr float c_fPenalty = 0.3f, c_fLatency = 1.5f;

class DrivingAidsTest : public DrivenCarFixture {
 protected:
  // A "Human" car in third gear at 10 m/s, its clutch mode 0 (the driver's).
  void MakeHumanCar() {
    MakeDrivenCar(Tz5Vehicle::E_CONTROL_HUMAN);
    Set("Manual Gearbox clutched penalty time", c_fPenalty);
    Set("Semi AutoBox Gear Forced Latency", c_fLatency);
    Prepare(4, 10.0f);
  }
  int TopGear() const { return static_cast<int>(Drive()->m_driveSimData.getGearsData().m_uiNbRatios) - 1; }
};

// ---- where the values come from ------------------------------------------------------------

TEST_F(DrivingAidsTest, EachControlTypeReadsItsOwnSource) {
  struct Row {
    const char* pName;
    Tz5Vehicle::Control eControl;
    bool bHuman, bVirtual, bSource, bMotorDead;
    bool bWritten;
    float fSteerRight, fAccel, fHandbrake, fClutch;
  };
  // Filter: steer 0.4, accel 0.6, handbrake 0.2, clutch 0.3. Virtual
  // controller: steer 0.5, throttle-brake 0.7, handbrake 0.15, clutch 0.25.
  // Source: steer 0.25, throttle-brake 0.8, handbrake 0.05, clutch 0.35.
  const Row rows[] = {
      {"human", Tz5Vehicle::E_CONTROL_HUMAN, true, true, true, false, true, -0.4f, 0.6f, 0.2f, 0.3f},
      {"human without its controller", Tz5Vehicle::E_CONTROL_HUMAN, false, true, false, false, false, 0, 0, 0, 0},
      {"human, motor dead", Tz5Vehicle::E_CONTROL_HUMAN, true, true, false, true, true, 0.0f, 0.0f, 0.0f, 0.0f},
      {"AI, virtual controller", Tz5Vehicle::E_CONTROL_AI, true, true, false, false, true, 0.5f, 0.7f, 0.15f, 0.25f},
      {"AI, input source", Tz5Vehicle::E_CONTROL_AI, true, true, true, false, true, 0.25f, 0.8f, 0.05f, 0.35f},
      {"AI without its controller", Tz5Vehicle::E_CONTROL_AI, true, false, false, false, false, 0, 0, 0, 0},
      {"network", Tz5Vehicle::E_CONTROL_NETWORK, true, true, true, false, false, 0, 0, 0, 0},
  };
  m_oFilter.m_fSteer = 0.4f;
  m_oFilter.m_fAccel = 0.6f;
  m_oFilter.m_fHandbrake = 0.2f;
  m_oFilter.m_fClutch = 0.3f;
  ScriptedSource source;
  source.m_fSteer = 0.25f;
  source.m_fThrottleBrake = 0.8f;
  source.m_fHandbrake = 0.05f;
  source.m_fClutch = 0.35f;
  float x = 0.0f;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pName);
    const Car car = MakeDrivenCar(row.eControl, row.bHuman, row.bVirtual, x += 10.0f);
    car.pAids->SetClutchMode(Aids::c_iClutchManual);
    if (car.pVirtual != nullptr) {
      car.pVirtual->SetInputs(0.5f, 0.7f, false, 0.0f);
      car.pVirtual->SetHandbrake(0.15f);
      car.pVirtual->SetClutch(0.25f);
      if (row.bSource) car.pVirtual->SetInputSource(&source);
    }
    if (row.bMotorDead) car.pVehicle->SetMotorLife(-1.0f);
    Prepare(4, 10.0f);
    Step();
    if (!row.bWritten) {
      for (uint32_t i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(In(i), c_fUnwritten) << i;
      continue;
    }
    EXPECT_FLOAT_EQ(In(DynData::eANALOG_INPUT_STEER_RIGHT), row.fSteerRight);
    EXPECT_FLOAT_EQ(In(DynData::eANALOG_INPUT_STEER_LEFT), 0.0f);
    EXPECT_FLOAT_EQ(In(DynData::eANALOG_INPUT_ACCEL), row.fAccel);
    EXPECT_FLOAT_EQ(In(DynData::eANALOG_INPUT_BRAKE), 0.0f);
    EXPECT_FLOAT_EQ(In(DynData::eANALOG_INPUT_HANDBRAKE), row.fHandbrake);
    EXPECT_FLOAT_EQ(In(DynData::eANALOG_INPUT_CLUTCH), row.fClutch);
  }
}

TEST_F(DrivingAidsTest, TheVirtualAxisIsClampedAndSplitAndTheFilterIsAskedForTheCarsPlayer) {
  MakeDrivenCar(Tz5Vehicle::E_CONTROL_AI);
  m_oCar.pVirtual->SetInputs(-3.0f, -0.6f, false, 0.0f);  // steer beyond full lock
  Prepare(4, 10.0f);
  Step();
  EXPECT_FLOAT_EQ(In(DynData::eANALOG_INPUT_STEER_RIGHT), -0.99999f);
  EXPECT_FLOAT_EQ(In(DynData::eANALOG_INPUT_ACCEL), 0.0f);
  EXPECT_FLOAT_EQ(In(DynData::eANALOG_INPUT_BRAKE), 0.6f);

  MakeDrivenCar(Tz5Vehicle::E_CONTROL_HUMAN, true, true, 20.0f);
  Prepare(4, 10.0f);
  Step();
  EXPECT_EQ(m_oFilter.m_iLastPlayer, m_oCar.pVehicle->GetLocalPlayerIndex());
}

// ---- automatic clutch ----------------------------------------------------------------------

TEST_F(DrivingAidsTest, ClutchByModeGearboxAndVehicleClass) {
  struct Row {
    const char* pName;
    int iMode;
    bool bManual;
    int iClass, iGear;
    float fSpeed, fEngineRatio, fAccel, fBrake, fHandbrake;
    float fClutch;  // expected input; the driver's clutch is 0.3
  };
  const Row rows[] = {
      {"auto 0: the driver's", 0, false, c_iCar, 4, 10.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.3f},
      {"auto 1 car, first gear launching", 1, false, c_iCar, 2, 0.0f, 0.1f, 0.5f, 0.0f, 0.0f, 1.0f},
      {"auto 1 car, first gear spun up", 1, false, c_iCar, 2, 10.0f, 0.9f, 0.5f, 0.0f, 0.0f, 0.3f},
      {"auto 1 car, first gear standing on the brake", 1, false, c_iCar, 2, 3.0f, 0.9f, 0.0f, 0.8f, 0.0f, 0.8f},
      {"auto 1 car, other gear", 1, false, c_iCar, 4, 10.0f, 0.1f, 0.5f, 0.0f, 0.0f, 0.3f},
      {"auto 1 bike, stopping", 1, false, c_iBike, 4, 10.0f, 0.5f, 0.0f, 0.8f, 0.0f, 1.0f},
      {"auto 1 bike, driving", 1, false, c_iBike, 4, 10.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.3f},
      {"auto 2, no handbrake", 2, false, c_iCar, 4, 10.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.3f},
      {"auto 2, handbrake slow", 2, false, c_iCar, 4, 3.0f, 0.5f, 0.5f, 0.0f, 1.0f, 1.0f},
      {"auto 2, handbrake fast", 2, false, c_iCar, 4, 8.0f, 0.5f, 0.5f, 0.0f, 1.0f, 0.3f},
      {"auto 3 car, handbrake slow", 3, false, c_iCar, 4, 3.0f, 0.5f, 0.5f, 0.0f, 1.0f, 1.0f},
      {"manual 0, standing", 0, true, c_iCar, 4, 0.0f, 0.5f, 0.0f, 0.6f, 0.0f, 0.6f},
      {"manual 0, moving", 0, true, c_iCar, 4, 3.0f, 0.5f, 0.0f, 0.6f, 0.0f, 0.3f},
      {"manual 1, slow off the throttle", 1, true, c_iCar, 4, 3.0f, 0.5f, 0.0f, 0.0f, 0.0f, 1.0f},
      {"manual 1, slow on the throttle", 1, true, c_iCar, 4, 3.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.3f},
      {"manual 1, fast off the throttle", 1, true, c_iCar, 4, 10.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.3f},
      {"manual 1, standing on the handbrake", 1, true, c_iCar, 4, 0.0f, 0.5f, 0.0f, 0.0f, 0.7f, 0.7f},
      {"manual 2, moving", 2, true, c_iCar, 4, 10.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.3f},
      {"manual 3, handbrake slow", 3, true, c_iCar, 4, 3.0f, 0.5f, 0.5f, 0.0f, 1.0f, 1.0f},
  };
  MakeHumanCar();
  m_oFilter.m_fClutch = 0.3f;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pName);
    Aids& aids = *m_oCar.pAids;
    SetVehicleClass(row.iClass);
    aids.SetManualGearbox(row.bManual);
    aids.SetClutchMode(row.iMode);
    aids.SetReverseByBrake(false);
    m_oFilter.m_fAccel = row.fAccel;
    m_oFilter.m_fBrake = row.fBrake;
    m_oFilter.m_fHandbrake = row.fHandbrake;
    Prepare(row.iGear, row.fSpeed, row.fEngineRatio);
    Step();
    EXPECT_FLOAT_EQ(In(DynData::eANALOG_INPUT_CLUTCH), row.fClutch);
    // The launch latch and the handbrake hold carry over: clear both.
    Prepare(Aids::c_iGearFirst, 10.0f, 0.9f);
    m_oFilter.m_fAccel = 0.5f;
    m_oFilter.m_fBrake = m_oFilter.m_fHandbrake = 0.0f;
    aids.SetManualGearbox(false);
    SetVehicleClass(c_iCar);
    aids.SetClutchMode(1);
    Step();
    Step();
  }
}

TEST_F(DrivingAidsTest, TheLaunchClutchHoldsUntilTheEngineSpinsUp) {
  MakeHumanCar();
  Aids& aids = *m_oCar.pAids;
  const PxVehicleAutoBoxData& box = Drive()->m_driveSimData.getAutoBoxData();
  const float up = box.m_afUpRatios[Aids::c_iGearNeutral], down = box.m_afDownRatios[Aids::c_iGearFirst];
  ASSERT_LT(up, down);
  m_oFilter.m_fAccel = 1.0f;
  m_oFilter.m_fClutch = 0.0f;
  // Below first gear's down ratio the latch sets; below neutral's up ratio it
  // stays set, step after step.
  for (int step = 0; step < 3; ++step) {
    Prepare(Aids::c_iGearFirst, 0.5f, 0.5f * up);
    Step();
    EXPECT_TRUE(aids.IsLaunchClutchHeld()) << step;
    EXPECT_FLOAT_EQ(In(DynData::eANALOG_INPUT_CLUTCH), 1.0f) << step;
  }
  // Spun up past both ratios: released, and it stays released.
  for (int step = 0; step < 3; ++step) {
    Prepare(Aids::c_iGearFirst, 0.5f, 1.1f * down);
    Step();
    EXPECT_FALSE(aids.IsLaunchClutchHeld()) << step;
    EXPECT_FLOAT_EQ(In(DynData::eANALOG_INPUT_CLUTCH), 0.0f) << step;
  }
}

TEST_F(DrivingAidsTest, ClutchModeAndGearboxSwitchReachTheDrive) {
  MakeHumanCar();
  Aids& aids = *m_oCar.pAids;
  aids.SetClutchMode(0);
  EXPECT_EQ(Drive()->m_driveSimData.getGearsData().m_uiUseSwitchTime, 0u);
  aids.SetClutchMode(2);
  EXPECT_EQ(Drive()->m_driveSimData.getGearsData().m_uiUseSwitchTime, 1u);
  aids.SetManualGearbox(true);
  EXPECT_TRUE(aids.IsManualGearbox());
  EXPECT_EQ(Dyn().m_uiUseAutoGears, 0u);
  m_pSdk->SetAutomaticGearbox(true);
  EXPECT_FALSE(aids.IsManualGearbox());
  EXPECT_EQ(Dyn().m_uiUseAutoGears, 1u);
}

// ---- gear commands ----------------------------------------------------------------------------

struct GearFields {
  uint32_t uiTarget;
  float fExtraShiftTime;
  float fAutoBoxTimer;
  uint8_t uiAutoBoxChange;
};

GearFields Fields(const PxVehicleDriveDynData& dyn) {
  return {dyn.m_uiTargetGear, dyn.m_fExtraShiftTime, dyn.m_fAutoBoxTimer, dyn.m_uiAutoBoxChange};
}

TEST_F(DrivingAidsTest, EachGearCommandWritesItsFourFields) {
  MakeHumanCar();
  Aids& aids = *m_oCar.pAids;
  struct Row {
    const char* pName;
    int iFrom;
    void (*pfnCommand)(Aids&);
    GearFields oExpected;
  };
  const Row rows[] = {
      {"up", 4, [](Aids& a) { a.ShiftUp(); }, {5, c_fPenalty, -c_fLatency, 1}},
      {"down", 4, [](Aids& a) { a.ShiftDown(); }, {3, c_fPenalty, -c_fLatency, 1}},
      {"down to reverse", 1, [](Aids& a) { a.ShiftDown(); }, {0, c_fPenalty, -c_fLatency, 1}},
      {"to gear", 4, [](Aids& a) { a.ShiftToGear(6); }, {6, c_fPenalty, -2.0f, 1}},
      {"to reverse", 4, [](Aids& a) { a.ShiftToGear(0); }, {0, c_fPenalty, -2.0f, 1}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pName);
    Prepare(row.iFrom, 0.0f);
    row.pfnCommand(aids);
    const GearFields f = Fields(Dyn());
    EXPECT_EQ(f.uiTarget, row.oExpected.uiTarget);
    EXPECT_FLOAT_EQ(f.fExtraShiftTime, row.oExpected.fExtraShiftTime);
    EXPECT_FLOAT_EQ(f.fAutoBoxTimer, row.oExpected.fAutoBoxTimer);
    EXPECT_EQ(f.uiAutoBoxChange, row.oExpected.uiAutoBoxChange);
  }

  // The engagements of the step: first gear from neutral on the throttle,
  // reverse from the brake taps; no extra time, the timer at -0.0.
  aids.SetAutoFirstGear(true);
  m_oFilter.m_fAccel = 0.5f;
  Prepare(Aids::c_iGearNeutral, 0.0f);
  Step();
  GearFields f = Fields(Dyn());
  EXPECT_EQ(f.uiTarget, 2u);
  EXPECT_EQ(f.fExtraShiftTime, 0.0f);
  EXPECT_EQ(f.fAutoBoxTimer, 0.0f);
  EXPECT_TRUE(std::signbit(f.fAutoBoxTimer));
  EXPECT_EQ(f.uiAutoBoxChange, 1);
  aids.SetBrakeTapReverse(true);
  m_oFilter.m_fAccel = 0.0f;
  Prepare(4, 0.0f);
  for (const float brake : {1.0f, 0.0f, 1.0f}) {
    m_oFilter.m_fBrake = brake;
    Step();
  }
  f = Fields(Dyn());
  EXPECT_EQ(f.uiTarget, 0u);
  EXPECT_EQ(f.fExtraShiftTime, 0.0f);
  EXPECT_TRUE(std::signbit(f.fAutoBoxTimer));
  EXPECT_EQ(f.uiAutoBoxChange, 1);
}

TEST_F(DrivingAidsTest, AHeldShiftCommandsOnceUntilTheDriveEndsTheChange) {
  MakeHumanCar();
  Aids& aids = *m_oCar.pAids;
  Prepare(4, 0.0f);
  aids.ShiftUp();
  EXPECT_EQ(Dyn().m_uiGearUpPressed, 1);
  Dyn().m_uiTargetGear = 4;
  aids.ShiftUp();  // still held
  EXPECT_EQ(Dyn().m_uiTargetGear, 4u);
  Dyn().m_uiGearUpPressed = 0;  // the drive ended the change
  aids.ShiftUp();
  EXPECT_EQ(Dyn().m_uiTargetGear, 5u);
}

// Mended: no command targets a gear outside reverse .. top gear (the drive
// used to get reverse - 1 as an unsigned gear and a request that stuck).
TEST_F(DrivingAidsTest, NoGearCommandLeavesTheGearRange) {
  MakeHumanCar();
  Aids& aids = *m_oCar.pAids;
  enum Command { E_UP, E_DOWN, E_TO };
  struct Row {
    const char* pName;
    int iFrom;  // -1: the top gear
    Command eCommand;
    int iGear;  // for E_TO; -100: the gear after the top
  };
  const Row rows[] = {
      {"down in reverse", 0, E_DOWN, 0},
      {"up in top gear", -1, E_UP, 0},
      {"to the gear after the top", 4, E_TO, -100},
      {"to a gear far past the top", 4, E_TO, 50},
      {"to a negative gear", 4, E_TO, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.pName);
    const int from = row.iFrom < 0 ? TopGear() : row.iFrom;
    Prepare(from, 0.0f);
    if (row.eCommand == E_UP)
      aids.ShiftUp();
    else if (row.eCommand == E_DOWN)
      aids.ShiftDown();
    else
      aids.ShiftToGear(row.iGear == -100 ? TopGear() + 1 : row.iGear);
    EXPECT_EQ(Dyn().m_uiTargetGear, static_cast<uint32_t>(from));
    EXPECT_EQ(Dyn().m_fExtraShiftTime, 0.0f);
    EXPECT_EQ(Dyn().m_fAutoBoxTimer, 5.0f);
    EXPECT_EQ(Dyn().m_uiAutoBoxChange, 0);
    EXPECT_EQ(Dyn().m_uiGearUpPressed, 0);
    EXPECT_EQ(Dyn().m_uiGearDownPressed, 0);
  }
  // The top gear itself and reverse are commanded.
  Prepare(4, 0.0f);
  aids.ShiftToGear(TopGear());
  EXPECT_EQ(Dyn().m_uiTargetGear, static_cast<uint32_t>(TopGear()));
  // Without reverse allowed, neutral and reverse do not go down either.
  aids.SetReverseAllowed(false);
  Prepare(Aids::c_iGearNeutral, 0.0f);
  aids.ShiftDown();
  EXPECT_EQ(Dyn().m_uiTargetGear, 1u);
  EXPECT_EQ(Dyn().m_uiGearDownPressed, 0);
}

TEST_F(DrivingAidsTest, ShiftDownInReverseKeepsTheCarInReverseThroughTheDrive) {
  MakeHumanCar();
  Prepare(Aids::c_iGearReverse, 0.0f);
  m_oCar.pAids->ShiftDown();
  for (int i = 0; i < 10; ++i) SubStep();
  EXPECT_EQ(Dyn().m_uiCurrentGear, 0u);
  EXPECT_EQ(Dyn().m_uiTargetGear, 0u);
  // The next command down is not blocked by a request left over.
  Prepare(2, 0.0f);
  m_oCar.pAids->ShiftDown();
  EXPECT_EQ(Dyn().m_uiTargetGear, 1u);
}

// ---- standstill, reverse and forward --------------------------------------------------------

TEST_F(DrivingAidsTest, HoldingTheBrakeAtAStandstillHoldsTheCarThenEngagesReverse) {
  MakeHumanCar();
  Aids& aids = *m_oCar.pAids;
  aids.SetClutchMode(Aids::c_iClutchAuto);
  m_oFilter.m_fBrake = 1.0f;
  Prepare(Aids::c_iGearFirst, 0.0f);
  float held = 0.0f;
  int steps = 0;
  while (Dyn().m_uiTargetGear != 0u && steps < 200) {
    Step();
    ++steps;
    held += c_fStep;
    EXPECT_FLOAT_EQ(In(DynData::eANALOG_INPUT_HANDBRAKE), 1.0f) << steps;
    EXPECT_FLOAT_EQ(In(DynData::eANALOG_INPUT_BRAKE), 1.0f);
  }
  EXPECT_GT(held, Aids::c_fHoldToReverse - 0.5f * c_fStep);
  EXPECT_LT(held, Aids::c_fHoldToReverse + 1.5f * c_fStep);
  // In reverse the brake pedal drives and the accelerator stops.
  Dyn().m_uiCurrentGear = 0;
  Step();
  EXPECT_TRUE(aids.IsReversing());
  EXPECT_FLOAT_EQ(In(DynData::eANALOG_INPUT_ACCEL), 1.0f);
  EXPECT_FLOAT_EQ(In(DynData::eANALOG_INPUT_BRAKE), 0.0f);
}

TEST_F(DrivingAidsTest, OnTheGroundABrakeHeldAtRestBacksTheCarUp) {
  MakeHumanCar();
  m_oCar.pAids->SetClutchMode(Aids::c_iClutchAuto);
  Prepare(Aids::c_iGearFirst, 0.0f);
  Run(0.5f);  // settle on the springs
  m_oFilter.m_fBrake = 1.0f;
  Run(0.5f);
  EXPECT_NE(Dyn().m_uiCurrentGear, 0u);
  EXPECT_NEAR(Dyn().m_fForwardSpeed, 0.0f, 0.1f);
  Run(2.0f);
  EXPECT_EQ(Dyn().m_uiCurrentGear, 0u);
  EXPECT_LT(Dyn().m_fForwardSpeed, -0.5f);  // backing up on the brake pedal
}

TEST_F(DrivingAidsTest, BrakeTapsAtAStandstillEngageReverseAndMovingResetsThem) {
  MakeHumanCar();
  Aids& aids = *m_oCar.pAids;
  aids.SetBrakeTapReverse(true);
  Prepare(Aids::c_iGearFirst, 0.0f);
  m_oFilter.m_fBrake = 1.0f;
  Step();
  EXPECT_EQ(aids.GetBrakeTapState(), 1);
  Step();  // held: stays 1
  EXPECT_EQ(aids.GetBrakeTapState(), 1);
  m_oFilter.m_fBrake = 0.2f;
  Step();
  EXPECT_EQ(aids.GetBrakeTapState(), 2);
  EXPECT_EQ(Dyn().m_uiTargetGear, 2u);
  // Moving faster than 0.1 m/s starts over.
  Dyn().m_fForwardSpeed = 0.2f;
  Step();
  EXPECT_EQ(aids.GetBrakeTapState(), 0);
  Dyn().m_fForwardSpeed = 0.0f;
  for (const float brake : {0.0f, 0.0f, 0.3f}) {
    m_oFilter.m_fBrake = brake;
    Step();
  }
  EXPECT_EQ(Dyn().m_uiTargetGear, 0u);
  EXPECT_EQ(aids.GetBrakeTapState(), 0);
}

TEST_F(DrivingAidsTest, LeavingReverseOnTheAccelerator) {
  MakeHumanCar();
  Aids& aids = *m_oCar.pAids;
  m_oFilter.m_fAccel = 0.8f;
  aids.SetInstantForward(true);
  Prepare(Aids::c_iGearReverse, 0.0f);
  Step();
  EXPECT_EQ(Dyn().m_uiTargetGear, 2u);
  // Without instant forward the accelerator is held 0.6 s first.
  aids.SetInstantForward(false);
  Prepare(Aids::c_iGearReverse, 0.0f);
  Step();
  EXPECT_EQ(Dyn().m_uiTargetGear, 0u);
  EXPECT_TRUE(aids.IsHoldTimerRunning());
  int steps = 1;
  while (Dyn().m_uiTargetGear == 0u && steps < 200) {
    Step();
    ++steps;
  }
  EXPECT_NEAR(steps * c_fStep, Aids::c_fHoldToReverse, 1.5f * c_fStep);
  EXPECT_EQ(Dyn().m_uiTargetGear, 2u);
}

TEST_F(DrivingAidsTest, AutoFirstGearInAManualBoxCutsTheThrottle) {
  MakeHumanCar();
  Aids& aids = *m_oCar.pAids;
  aids.SetAutoFirstGear(true);
  aids.SetManualGearbox(true);
  m_oFilter.m_fAccel = 0.9f;
  Prepare(Aids::c_iGearNeutral, 0.0f);
  Step();
  EXPECT_FLOAT_EQ(In(DynData::eANALOG_INPUT_ACCEL), 0.0f);
  EXPECT_EQ(Dyn().m_uiTargetGear, 1u);
}

TEST_F(DrivingAidsTest, ACarInReverseWhereReverseIsNotAllowedStaysPut) {
  MakeHumanCar();
  Aids& aids = *m_oCar.pAids;
  aids.SetManualGearbox(true);
  aids.SetReverseAllowed(false);
  aids.SetClutchMode(Aids::c_iClutchManual);
  m_oFilter.m_fAccel = 1.0f;
  m_oFilter.m_fHandbrake = 0.0f;
  Prepare(Aids::c_iGearReverse, 0.0f);
  Step();
  EXPECT_FLOAT_EQ(In(DynData::eANALOG_INPUT_ACCEL), 0.0f);
  EXPECT_FLOAT_EQ(In(DynData::eANALOG_INPUT_CLUTCH), 1.0f);
  EXPECT_FLOAT_EQ(In(DynData::eANALOG_INPUT_HANDBRAKE), 1.0f);
}

TEST_F(DrivingAidsTest, TheHandbrakeHoldLastsWhileTheCarStandsOffThePedal) {
  MakeHumanCar();
  m_oFilter.m_fBrake = 1.0f;
  Prepare(Aids::c_iGearFirst, 0.0f);
  Step();
  EXPECT_TRUE(m_oCar.pAids->IsHandbrakeHeld());
  m_oFilter.m_fBrake = 0.0f;
  Step();
  EXPECT_FLOAT_EQ(In(DynData::eANALOG_INPUT_HANDBRAKE), 1.0f);
  m_oFilter.m_fAccel = 0.1f;  // driving off releases it
  Step();
  EXPECT_FLOAT_EQ(In(DynData::eANALOG_INPUT_HANDBRAKE), 0.0f);
  EXPECT_FALSE(m_oCar.pAids->IsHandbrakeHeld());
}

// ---- outputs ---------------------------------------------------------------------------------

TEST_F(DrivingAidsTest, WithoutFullBrakesAFullPedalWritesAQuarter) {
  MakeHumanCar();
  m_oCar.pAids->SetFullBrakes(false);
  m_oFilter.m_fBrake = 1.0f;
  m_oFilter.m_fHandbrake = 1.0f;
  Prepare(4, 10.0f);
  Step();
  EXPECT_FLOAT_EQ(In(DynData::eANALOG_INPUT_BRAKE), 0.25f);
  EXPECT_FLOAT_EQ(In(DynData::eANALOG_INPUT_HANDBRAKE), 0.25f);
}

TEST_F(DrivingAidsTest, AFullRightPullOffsetsTheSteering) {
  MakeHumanCar();
  m_oCar.pAids->SetPull(false, true, 1.0f);
  for (const auto& [steer, out] : {std::pair{0.0f, 0.0165f}, std::pair{-1.0f, -0.9335f}, std::pair{0.5f, 0.5415f}}) {
    m_oFilter.m_fSteer = steer;
    Prepare(4, 10.0f);
    Step();
    EXPECT_NEAR(-In(DynData::eANALOG_INPUT_STEER_RIGHT), out, 1e-6f) << steer;
  }
  m_oCar.pAids->SetPull(true, false, 1.0f);
  m_oFilter.m_fSteer = 0.0f;
  Prepare(4, 10.0f);
  Step();
  EXPECT_NEAR(-In(DynData::eANALOG_INPUT_STEER_RIGHT), -0.0165f, 1e-6f);
}

TEST_F(DrivingAidsTest, TheThrottleSwitchLeavesTheAcceleratorUnwritten) {
  MakeHumanCar();
  m_oCar.pAids->SetThrottleEnabled(false);
  m_oFilter.m_fAccel = 1.0f;
  Prepare(4, 10.0f);
  Step();
  EXPECT_FLOAT_EQ(In(DynData::eANALOG_INPUT_ACCEL), c_fUnwritten);
  EXPECT_FLOAT_EQ(m_oCar.pAids->GetElapsedTime(), c_fStep);
}

// The stability hooks: levels 1 and 2 reach their hook.
class HookedAids : public Aids {
 public:
  float StabilityHelpLevel1(float steer, int variant) override {
    m_aCalls.push_back(10 + variant);
    return steer * 0.5f;
  }
  float StabilityHelpLevel2(float steer, int variant) override {
    m_aCalls.push_back(20 + variant);
    return steer * 0.25f;
  }
  std::vector<int> m_aCalls;
};

TEST(DrivingAidsHooks, StabilityLevelsPickTheirHook) {
  HookedAids aids;
  aids.SetStabilityHelp(7, 0);
  EXPECT_EQ(aids.ApplyStabilityHelp(0.8f, 0, false), 0.8f);
  aids.SetStabilityHelp(0, 1);
  EXPECT_EQ(aids.ApplyStabilityHelp(0.8f, 0, false), 0.4f);
  aids.SetStabilityHelp(0, 2);
  EXPECT_EQ(aids.ApplyStabilityHelp(0.8f, 0, true), 0.2f);
  EXPECT_EQ(aids.m_aCalls, (std::vector<int>{10, 21}));
  EXPECT_EQ(aids.GetStabilityHelpMode(), 0);
  // No vehicle component: every command and step does nothing.
  aids.ShiftUp();
  aids.ShiftDown();
  aids.ShiftToGear(2);
  aids.Update(0.1f);
  EXPECT_EQ(aids.GetElapsedTime(), 0.0f);
}

// ---- creation through the class registry ----------------------------------------------------

class GameAids : public Aids {
 public:
  const TYPE_INFO* GetTypeInfo() const override;
};

}  // namespace
}  // namespace Arvenne::Racing::Testing

QV_DEFINE_TYPE_INFO(Arvenne::Racing::Testing::GameAids, "GameAidsForTest", Arvenne::Racing::TZ5VehicleDrivingAids)

namespace Arvenne::Racing::Testing {
namespace {

const TYPE_INFO* GameAids::GetTypeInfo() const { return Core::TypeInfoTraits<GameAids>::GetTypeInfo(); }

TEST_F(DrivingAidsTest, TheComponentMakesItsAidsThroughTheClassRegistry) {
  // Without a registry (or a class it knows) the component makes the framework's own.
  MakeDrivenCar(Tz5Vehicle::E_CONTROL_HUMAN);
  EXPECT_STREQ(m_oCar.pAids->GetTypeInfo()->GetTypeName().c_str(), "TZ5VehicleDrivingAids");
  EXPECT_EQ(m_oCar.pAids->GetOwner(), m_oCar.pSdk);

  ASSERT_EQ(Core::ClassRegistry::CreateInstance(), 0);
  EXPECT_EQ(RegisterRacingClasses(true), 0);
  EXPECT_EQ(RegisterRacingClasses(true), 0);  // known already: done
  Core::ClassRegistry* registry = Core::ClassRegistry::GetInstance();
  const uint32_t base = Core::TypeInfoTraits<Aids>::GetTypeInfo()->GetTypeId();
  EXPECT_NE(registry->FindClass(base), nullptr);
  MakeDrivenCar(Tz5Vehicle::E_CONTROL_HUMAN, true, true, 10.0f);
  EXPECT_STREQ(m_oCar.pAids->GetTypeInfo()->GetTypeName().c_str(), "TZ5VehicleDrivingAids");

  // A game class standing in for the framework's.
  ASSERT_EQ(Core::RegisterDriverClass<GameAids>(true), 0);
  MakeDrivenCar(Tz5Vehicle::E_CONTROL_HUMAN, true, true, 20.0f);
  EXPECT_NE(dynamic_cast<GameAids*>(m_oCar.pAids), nullptr);
  EXPECT_EQ(m_oCar.pAids->GetOwner(), m_oCar.pSdk);
  // Aids put in place later take the component as their owner; the old ones let go.
  Core::StrongPtr<Aids> old = m_oCar.pAids;
  Core::StrongPtr<Aids> replacement = new GameAids();
  m_oCar.pSdk->SetDrivingAids(replacement.Get());
  EXPECT_EQ(m_oCar.pSdk->GetDrivingAids(), replacement.Get());
  EXPECT_EQ(replacement->GetOwner(), m_oCar.pSdk);
  EXPECT_EQ(old->GetOwner(), nullptr);
  m_oCar.pSdk->SetDrivingAids(nullptr);
  EXPECT_EQ(m_oCar.pSdk->GetDrivingAids(), replacement.Get());
  Core::RegisterDriverClass<GameAids>(false);
  EXPECT_EQ(RegisterRacingClasses(false), 0);
  EXPECT_EQ(Core::ClassRegistry::DestroyInstance(), 0);
}

}  // namespace
}  // namespace Arvenne::Racing::Testing
