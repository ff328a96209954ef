// The game car over the framework's: its defaults, getters, wheels, the
// driving-aid switches and their script table, the collision-off timer, the
// acceleration ring, ghost fading, the lights by time of day, and its
// start-up and shutdown.
#include "game/vehicle/hyl_vehicle.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/events/core_event_manager.h"
#include "engine/lua/lua_script.h"
#include "racing/controls/driving_aids.h"
#include "tests/game/vehicle/hyl_car_fixture.h"
#include "tests/support/log_capture.h"

namespace HylCarTesting {
namespace {

using Arvenne::Racing::Tz5PhysicWheel;

std::string Narrow(const Arvenne::WString& text) {
  std::string out;
  for (const char16_t c : text) out.push_back(static_cast<char>(c));
  return out;
}

class HylVehicleTest : public HylCarFixture {
 protected:
  bool Abs() const { return Get<bool>("ABS Enable"); }
};

TEST_F(HylVehicleTest, AFreshCarHasItsDefaultsAndFindsItsParts) {
  HylVehicle* car = MakeHylCar();
  ASSERT_EQ(m_iStartResult, 0);
  EXPECT_TRUE(car->IsStartedCar());
  EXPECT_EQ(car->GetGameVehicleSDK(), m_pHylSdk);
  EXPECT_EQ(m_pHylSdk->GetGameVehicle(), car);
  EXPECT_EQ(car->GetChildComponent(HylVehicle::E_CHILD_VEHICLE_SDK), m_pHylSdk);
  // Aids: brake help and traction control on, stability help off, automatic.
  EXPECT_TRUE(car->HasBrakeHelp());
  EXPECT_TRUE(car->HasTractionControl());
  EXPECT_FALSE(car->HasStabilityHelp());
  EXPECT_FALSE(car->IsSequentialShift());
  EXPECT_TRUE(Abs());
  EXPECT_TRUE(Get<bool>("Traction Control Enable"));
  EXPECT_TRUE(m_pSdk->GetAutomaticGearbox());
  ASSERT_NE(m_pSdk->GetDrivingAids(), nullptr);
  EXPECT_TRUE(m_pSdk->GetDrivingAids()->IsReverseByBrake());
  EXPECT_TRUE(m_pSdk->GetDrivingAids()->IsReverseAllowed());
  EXPECT_FLOAT_EQ(car->GetBodyMass(), c_fMass);
  EXPECT_EQ(car->IsListening(), Arvenne::Core::CoreEventManager::GetInstance() != nullptr);
  EXPECT_EQ(car->GetCurrentGearCopy(), 2);
  // Getters.
  EXPECT_EQ(car->GetWheelSkidMarks(4), nullptr);
  EXPECT_EQ(car->GetWheelSkidMarks(-1), nullptr);
  EXPECT_FALSE(car->IsWheelOnSurfaceFlag(4));
  EXPECT_FLOAT_EQ(car->GetSpeedKmh(), 0.0f);
  EXPECT_FLOAT_EQ(car->GetTyreHealth(0), 1.0f);
  EXPECT_FALSE(car->IsTyreLost(0));
  EXPECT_FLOAT_EQ(car->GetDamageRatio(), 0.0f);
  Tz5PhysicWheel* wheels[4] = {};
  EXPECT_EQ(car->GetWheels(wheels[0], wheels[1], wheels[2], wheels[3]), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(wheels[i], m_apWheels[i]) << i;
  float speeds[4] = {1, 1, 1, 1};
  car->GetWheelSpeeds(speeds[0], speeds[1], speeds[2], speeds[3]);
  for (float s : speeds) EXPECT_FLOAT_EQ(s, 0.0f);
  // Front axle ahead of the rear one along z: they stand level here.
  EXPECT_FLOAT_EQ(car->GetAxleDistance(), 0.0f);
  // Start values: the brakes' heat models.
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(m_pSdk->EditBrakeTemperature(i).m_fMaxTemperature, 150.0f);
    EXPECT_FLOAT_EQ(m_pSdk->EditBrakeTemperature(i).m_fLinearCooling, 0.003f);
    EXPECT_FLOAT_EQ(m_pSdk->EditBrakeTemperature(i).m_fQuadraticCooling, 0.005f);
  }
  // The property of the class.
  Arvenne::Core::MemberTraitsInterface* underbody = car->FindMember(StringId("Underbody offset"));
  ASSERT_NE(underbody, nullptr);
  const float offset = 0.25f;
  underbody->SetValue(car, &offset, true);
  EXPECT_FLOAT_EQ(car->GetUnderbodyOffset(), 0.25f);
}

TEST_F(HylVehicleTest, ACarWithoutItsSdkFindsItsWheelsByNameAndFailsOnAMissingOne) {
  HylVehicle* car = MakeHylCar(false, 2, false);
  Tz5PhysicWheel* wheels[4] = {};
  EXPECT_EQ(car->GetWheels(wheels[0], wheels[1], wheels[2], wheels[3]), HylVehicle::c_iResultRefused);
  EXPECT_EQ(wheels[0], m_apWheels[0]);
  EXPECT_EQ(wheels[1], m_apWheels[1]);
  EXPECT_EQ(wheels[2], nullptr);
  EXPECT_EQ(wheels[3], m_apWheels[3]);
  // No dynamics: neutral answers, no wheels on the ground.
  EXPECT_FLOAT_EQ(car->GetSpeedKmh(), 0.0f);
  EXPECT_FLOAT_EQ(car->GetEngineRpm(), 0.0f);
  EXPECT_EQ(car->GetWheelsOnGround(), 0);
  EXPECT_FALSE(car->IsBrakePressed());
}

TEST_F(HylVehicleTest, AStartWithoutAWheelFailsAndUndoesItselfAndStopUndoesStart) {
  HylVehicle* car = MakeHylCar(false, 3, false);
  EXPECT_EQ(car->Start(*m_pContext), HylVehicle::c_iResultRefused);
  EXPECT_FALSE(car->IsStartedCar());
  // A stop after the failed start is harmless.
  EXPECT_EQ(car->Stop(*m_pContext), 0);
  EXPECT_FALSE(car->IsStartedCar());

  HylVehicle* whole = MakeHylCar(true);
  ASSERT_EQ(m_iStartResult, 0);
  whole->SetNoCollisionTime(1.0f);
  EXPECT_TRUE(m_pBody->GetDisableCollision());
  EXPECT_EQ(m_pCar->Stop(), 0);
  EXPECT_FALSE(whole->IsStartedCar());
  EXPECT_FALSE(m_pBody->GetDisableCollision());
  EXPECT_FLOAT_EQ(whole->GetNoCollisionTime(), 0.0f);
  EXPECT_EQ(m_pSdk->GetDrive(), nullptr);
  EXPECT_EQ(whole->Stop(*m_pContext), 0);  // twice: nothing more to undo
}

TEST_F(HylVehicleTest, SwitchesToggleTheirByteTheSdkAndTheMessage) {
  HylVehicle* car = MakeHylCar();
  ASSERT_EQ(m_iStartResult, 0);
  car->SwitchBrakeHelp();
  EXPECT_FALSE(car->HasBrakeHelp());
  EXPECT_FALSE(Abs());
  EXPECT_EQ(Narrow(car->GetLastAidMessage()), "Brake Help Mode OFF");
  car->SwitchBrakeHelp();
  EXPECT_TRUE(car->HasBrakeHelp());
  EXPECT_TRUE(Abs());
  EXPECT_EQ(Narrow(car->GetLastAidMessage()), "Brake Help Mode ON");

  car->SwitchTractionControl();
  EXPECT_FALSE(car->HasTractionControl());
  EXPECT_FALSE(Get<bool>("Traction Control Enable"));

  car->SwitchStabilityHelp();
  EXPECT_TRUE(car->HasStabilityHelp());
  EXPECT_EQ(Narrow(car->GetLastAidMessage()), "Stability Help Mode ON");
  car->SwitchStabilityHelp();
  EXPECT_EQ(Narrow(car->GetLastAidMessage()), "Stability Help Mode OFF");

  car->SwitchShiftMode();
  EXPECT_TRUE(car->IsSequentialShift());
  EXPECT_FALSE(m_pSdk->GetAutomaticGearbox());
  EXPECT_EQ(Narrow(car->GetLastAidMessage()), "Shift Mode: Sequential");
  car->SwitchShiftMode();
  EXPECT_TRUE(m_pSdk->GetAutomaticGearbox());
  EXPECT_EQ(Narrow(car->GetLastAidMessage()), "Shift Mode: Auto");
}

TEST_F(HylVehicleTest, ASwitchOnACarWithoutSdkFlipsItsByteAndLogs) {
  HylVehicle* car = MakeHylCar(false, -1, false);
  LogCapture log;
  car->SwitchBrakeHelp();
  car->SwitchTractionControl();
  car->SwitchStabilityHelp();
  car->SwitchShiftMode();
  EXPECT_FALSE(car->HasBrakeHelp());
  EXPECT_FALSE(car->HasTractionControl());
  EXPECT_TRUE(car->HasStabilityHelp());
  EXPECT_TRUE(car->IsSequentialShift());
  EXPECT_NE(log.Take().find("has no vehicle dynamics"), std::string::npos);
  car->LockInNeutral(true);  // nothing to lock
}

TEST_F(HylVehicleTest, TheScriptTableActsOnTheCarInitialisedLast) {
  // The fixture's engine has its script host; a host made here goes after.
  const bool ownHost = Arvenne::Core::LuaScript::IsNull();
  if (ownHost) {
    ASSERT_EQ(Arvenne::Core::LuaScript::CreateGlobalInstance(), 0);
  }
  HylVehicle* first = MakeHylCar(true, -1, true, Arvenne::Math::Vector3(0.0f, 0.0f, 0.35f));
  HylVehicleSDK* firstSdk = m_pHylSdk;
  HylVehicle* second = MakeHylCar(true, -1, true, Arvenne::Math::Vector3(10.0f, 0.0f, 0.35f));
  EXPECT_EQ(HylVehicle::GetScriptVehicle(), second);
  ASSERT_EQ(Arvenne::Core::LuaScript::GetInstance()->DoString("HylVehicle.SwitchBrakeHelp()"), 0);
  EXPECT_TRUE(first->HasBrakeHelp());
  EXPECT_FALSE(second->HasBrakeHelp());
  EXPECT_FALSE(Get<bool>("ABS Enable"));  // the last car's dynamics
  bool firstAbs = false;
  firstSdk->FindMember(StringId("ABS Enable"))->GetValue(&firstAbs, firstSdk);
  EXPECT_TRUE(firstAbs);
  ASSERT_EQ(Arvenne::Core::LuaScript::GetInstance()->DoString("HylVehicle.SwitchStabilityHelp()"), 0);
  ASSERT_EQ(Arvenne::Core::LuaScript::GetInstance()->DoString("HylVehicle.SwitchShiftMode()"), 0);
  EXPECT_TRUE(second->HasStabilityHelp());
  EXPECT_TRUE(second->IsSequentialShift());
  if (ownHost) Arvenne::Core::LuaScript::DestroyGlobalInstance();
}

TEST_F(HylVehicleTest, CollisionsComeBackAfterExactlyTheTimeCountedInFrames) {
  HylVehicle* car = MakeHylCar();
  ASSERT_EQ(m_iStartResult, 0);
  car->SetControl(HylVehicle::E_CONTROL_HUMAN);
  car->SetNoCollisionTime(0.0f);
  EXPECT_FALSE(m_pBody->GetDisableCollision());
  car->SetNoCollisionTime(-1.0f);
  EXPECT_FALSE(m_pBody->GetDisableCollision());
  car->SetNoCollisionTime(2.0f);
  EXPECT_TRUE(m_pBody->GetDisableCollision());
  for (int frame = 1; frame < 400; ++frame) car->UpdateNoCollisionTimer(0.005f);
  EXPECT_TRUE(m_pBody->GetDisableCollision()) << "after 399 frames";
  EXPECT_NEAR(car->GetNoCollisionTime(), 0.005f, 1e-6f);
  car->UpdateNoCollisionTimer(0.005f);
  EXPECT_FALSE(m_pBody->GetDisableCollision()) << "after 400 frames";
  // An AI car's timer does not run.
  car->SetControl(HylVehicle::E_CONTROL_AI);
  car->SetNoCollisionTime(0.01f);
  for (int frame = 0; frame < 10; ++frame) car->UpdateNoCollisionTimer(0.005f);
  EXPECT_TRUE(m_pBody->GetDisableCollision());
}

TEST_F(HylVehicleTest, TheAccelerationRingWrapsAndSkipsStepsWithoutLength) {
  HylVehicle* car = MakeHylCar();
  for (int i = 0; i < 15; ++i) car->AddAccelerationSample(0.1f * static_cast<float>(i + 1), 0.1f);
  EXPECT_EQ(car->GetAccelIndex(), 0);
  float step = 0.0f;
  EXPECT_NEAR(car->GetAccelSample(14, &step), 1.0f, 1e-4f);
  EXPECT_FLOAT_EQ(step, 0.1f);
  car->AddAccelerationSample(5.0f, 0.0f);
  car->AddAccelerationSample(5.0f, -0.01f);
  EXPECT_EQ(car->GetAccelIndex(), 0);
  car->AddAccelerationSample(2.5f, 0.5f);
  EXPECT_EQ(car->GetAccelIndex(), 1);
  EXPECT_NEAR(car->GetAccelSample(0), (2.5f - 1.5f) / 0.5f, 1e-4f);
}

TEST(HylVehicleFade, TheDistanceFadeOfAGhost) {
  struct Case {
    float fDistance, fFade;
  };
  for (const Case& c : {Case{0.0f, 0.0f}, Case{4.0f, 0.0f}, Case{52.0f, 0.5f}, Case{99.9f, 0.9990f},
                        Case{100.0f, 1.0f}, Case{250.0f, 1.0f}})
    EXPECT_NEAR(HylVehicle::DistanceFade(c.fDistance), c.fFade, 1e-3f) << c.fDistance;
}

TEST_F(HylVehicleTest, AGhostFadesTowardsTheCameraCarAndHidesWhenClose) {
  HylVehicle* camera = MakeHylCar(true, -1, true, Arvenne::Math::Vector3(0.0f, 0.0f, 0.35f));
  HylVehicle* ghost = MakeHylCar(true, -1, true, Arvenne::Math::Vector3(52.0f, 0.0f, 0.35f));
  EXPECT_NEAR(ghost->UpdateGhost(camera), 0.5f, 1e-3f);
  EXPECT_NEAR(ghost->GetGhostAlpha(), 0.5f, 1e-3f);
  ghost->SetForcedGhostAlpha(0.0f);
  EXPECT_NEAR(ghost->UpdateGhost(camera), 0.5f, 1e-3f);
  EXPECT_FLOAT_EQ(ghost->GetGhostAlpha(), 0.0f);
  EXPECT_FLOAT_EQ(ghost->UpdateGhost(nullptr), 1.0f);
  EXPECT_FLOAT_EQ(ghost->UpdateGhost(ghost), 1.0f);
}

TEST_F(HylVehicleTest, TheEditorFlagStopsTheFrame) {
  HylVehicle* car = MakeHylCar();
  ASSERT_EQ(m_iStartResult, 0);
  car->SetControl(HylVehicle::E_CONTROL_HUMAN);
  car->SetNoCollisionTime(0.001f);
  m_pClock->Frame(100);
  m_pContext->SetEditor(true);
  EXPECT_EQ(car->Manage(*m_pContext), 0);
  EXPECT_TRUE(m_pBody->GetDisableCollision());
  EXPECT_GT(car->GetNoCollisionTime(), 0.0f);
  m_pContext->SetEditor(false);
}

TEST_F(HylVehicleTest, TheLightsFollowTheTimeOfDay) {
  struct Case {
    unsigned uiHour, uiMinute;
    int iMode;
    bool bNight;
    int iOnMode;
  };
  const Case cases[] = {{21, 10, 0, false, 3}, {21, 20, 3, false, 3}, {22, 0, 4, true, 4},
                        {8, 10, 0, false, 3},  {8, 20, 3, false, 3},  {23, 30, 4, true, 4}};
  for (const Case& c : cases) {
    bool night = false;
    EXPECT_EQ(HylVehicle::DayTimeLightsMode(c.uiHour, c.uiMinute, 0, night), c.iMode) << c.uiHour << ":" << c.uiMinute;
    EXPECT_EQ(night, c.bNight);
  }
  // Through the car's start, with the level's time of day.
  static unsigned s_uiHour = 0, s_uiMinute = 0;
  HylVehicle::SetDayTimeQuery([](unsigned& hour, unsigned& minute) {
    hour = s_uiHour;
    minute = s_uiMinute;
    return true;
  });
  for (const Case& c : cases) {
    s_uiHour = c.uiHour;
    s_uiMinute = c.uiMinute;
    HylVehicle* car = MakeHylCar(true, -1, true, Arvenne::Math::Vector3(5.0f * static_cast<float>(c.uiHour), 0.0f, 0.35f));
    ASSERT_EQ(m_iStartResult, 0);
    EXPECT_EQ(car->GetLightsMode(), c.iMode) << c.uiHour << ":" << c.uiMinute;
    EXPECT_EQ(car->GetLightsOnMode(), c.iOnMode);
    EXPECT_EQ(car->GetLightsOffMode(), 0);
    EXPECT_EQ(car->IsNight(), c.bNight);
    // Switching twice comes back.
    const int before = car->GetLightsMode();
    car->SwitchLights();
    EXPECT_NE(car->GetLightsMode(), before);
    car->SwitchLights();
    EXPECT_EQ(car->GetLightsMode(), before);
  }
}

TEST_F(HylVehicleTest, TheControlGateMakesARaceCarAnAICar) {
  HylVehicle* car = MakeHylCar();
  car->SetControl(HylVehicle::E_CONTROL_HUMAN);
  EXPECT_EQ(car->GetControl(), HylVehicle::E_CONTROL_HUMAN);
  HylVehicle::SetControlGate([](const HylVehicle&) { return false; });
  car->SetControl(HylVehicle::E_CONTROL_HUMAN);
  EXPECT_EQ(car->GetControl(), HylVehicle::E_CONTROL_AI);
}

}  // namespace
}  // namespace HylCarTesting
