// The vehicle component placing its car without simulating it: teleports,
// speeds with their gear, engine speed and wheel spin, the driven wheels
// spun to the engine, and the per-wheel surface noise along the car's travel.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "racing/vehicle/vehicle_sdk.h"
#include "tests/racing/vehicle/car_fixture.h"
#include "tests/racing/vehicle/scene_car_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Racing {
namespace {

using Math::Quaternion;
using Math::Vector3;
using Testing::SceneCar;

constexpr float c_fNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float c_fInf = std::numeric_limits<float>::infinity();

// The sample car on a scene, driven by the component of a car made of actors.
class PlacedCar : public CarFixture {
 protected:
  void SetUp() override {
    CarFixture::SetUp();
    m_oScene.FlatGround();
    m_oScene.build();
    MakeCar();
    m_pVehicle->SetDrive(m_oScene.m_pDrive);
    for (int i = 0; i < 4; ++i) m_pVehicle->SetWheel(i, m_apWheels[i]);
    // Six ratios (reverse, neutral, four forward), every automatic band (0.5, 0.65).
    PxVehicleGearsData gears = m_oScene.m_pDrive->m_driveSimData.getGearsData();
    const float ratios[] = {-4.0f, 0.0f, 4.0f, 2.0f, 1.5f, 1.1f};
    for (int g = 0; g < 6; ++g) gears.m_afRatios[g] = ratios[g];
    gears.m_uiNbRatios = 6;
    gears.m_fFinalRatio = 4.0f;
    ASSERT_EQ(m_oScene.m_pDrive->m_driveSimData.setGearsData(gears), 0);
    PxVehicleAutoBoxData autoBox = m_oScene.m_pDrive->m_driveSimData.getAutoBoxData();
    for (int g = 1; g < 6; ++g) {
      autoBox.m_afUpRatios[g] = 0.65f;
      autoBox.m_afDownRatios[g] = 0.5f;
    }
    ASSERT_EQ(m_oScene.m_pDrive->m_driveSimData.setAutoBoxData(autoBox), 0);
  }
  void TearDown() override {
    m_pVehicle->SetDrive(nullptr);
    CarFixture::TearDown();
  }
  Physics::Actor& Chassis() { return *m_oScene.m_pChassis; }
  PxVehicleDriveDynData& Dyn() { return m_oScene.dyn(); }
  float WheelSpeed(int i) { return m_oScene.m_pDrive->m_wheelsDynData.getWheelRotationSpeed(i); }

  SceneCar m_oScene;
};

TEST_F(PlacedCar, TeleportNormalisesTheRotationAndStopsTheSpin) {
  Chassis().SetAngularVelocity(Vector3(0.3f, 0.0f, 1.0f));
  ::LogCapture log;
  m_pVehicle->Teleport(Vector3(5.0f, -7.0f, 2.0f), Quaternion(0.0f, 0.0f, 0.0f, 2.0f));
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_EQ(Chassis().GetWorldPositionDirectly(), Vector3(5.0f, -7.0f, 2.0f));
  EXPECT_NEAR(Chassis().GetWorldOrientationDirectly().w, 1.0f, 1e-6f);
  EXPECT_EQ(Chassis().GetAngularVelocity(), Vector3(0.0f));

  const Quaternion turn(Vector3(0.0f, 0.0f, 1.0f), 0.5f);
  Math::Matrix34 pose(turn);
  pose.SetTranslation(1.0f, 2.0f, 3.0f);
  m_pVehicle->TeleportToMatrix(pose);
  EXPECT_NEAR((Chassis().GetWorldPositionDirectly() - Vector3(1.0f, 2.0f, 3.0f)).Length(), 0.0f, 1e-5f);
  EXPECT_NEAR(std::fabs(Chassis().GetWorldOrientationDirectly().Dot(turn)), 1.0f, 1e-5f);
}

TEST_F(PlacedCar, InvalidTeleportIsRefusedAndTheCarStays) {
  const Vector3 before = Chassis().GetWorldPositionDirectly();
  const struct {
    Vector3 position;
    Quaternion rotation;
  } cases[] = {{Vector3(c_fNaN, 0.0f, 0.0f), Quaternion(0.0f, 0.0f, 0.0f, 1.0f)},
               {Vector3(0.0f, c_fInf, 0.0f), Quaternion(0.0f, 0.0f, 0.0f, 1.0f)},
               {Vector3(1.0f, 1.0f, 1.0f), Quaternion(0.0f, c_fNaN, 0.0f, 1.0f)},
               {Vector3(1.0f, 1.0f, 1.0f), Quaternion(0.0f, 0.0f, 0.0f, 0.0f)}};
  for (const auto& c : cases) {
    ::LogCapture log;
    m_pVehicle->Teleport(c.position, c.rotation);
    const std::vector<::LogCapture::Record> records = log.Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].iLevel, 2);
    EXPECT_EQ(records[0].iCategory, 0);
    EXPECT_NE(records[0].sText.find("TZ5VehicleSDK::Teleport : invalid teleport input"), std::string::npos);
    EXPECT_EQ(Chassis().GetWorldPositionDirectly(), before);
  }
}

TEST_F(PlacedCar, SpeedPicksTheGearWhoseBandHoldsTheEngineSpeed) {
  Dyn().m_uiGearUpPressed = 1;
  Dyn().m_uiChangeInProgress = 1;
  m_pVehicle->SetVehicleSpeed(20.0f);
  // 20 m/s on 0.32 m wheels with final ratio 4: the engine fraction of 600
  // rad/s is 1.67, 0.83 and 0.625 in gears 2, 3 and 4; only gear 4's band holds it.
  EXPECT_EQ(m_pVehicle->GetGearForSpeed(20.0f), 4);
  EXPECT_EQ(Dyn().m_uiCurrentGear, 4u);
  EXPECT_EQ(Dyn().m_uiTargetGear, 4u);
  EXPECT_EQ(Dyn().m_uiChangeInProgress, 0u);
  EXPECT_EQ(Dyn().m_uiGearUpPressed, 0);
  EXPECT_NEAR(Dyn().m_fEnginespeed, 20.0f / 0.32f * 1.5f * 4.0f, 1e-3f);
  EXPECT_NEAR((Chassis().GetLinearVelocity() - Vector3(0.0f, -20.0f, 0.0f)).Length(), 0.0f, 1e-4f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(WheelSpeed(i), 20.0f / 0.32f, 1e-3f) << i;
    EXPECT_EQ(Dyn().m_auiResetSuspension[i], 1);
  }
  // Faster than the top band: the top gear, the engine held at its maximum.
  m_pVehicle->SetVehicleSpeed(80.0f);
  EXPECT_EQ(Dyn().m_uiCurrentGear, 5u);
  EXPECT_EQ(Dyn().m_fEnginespeed, 600.0f);
}

TEST_F(PlacedCar, ZeroSpeedStopsInFirstGearAtIdle) {
  m_pVehicle->SetVehicleSpeed(20.0f);
  m_pVehicle->SetVehicleSpeed(0.0f);
  EXPECT_EQ(Dyn().m_uiCurrentGear, 2u);
  EXPECT_EQ(Dyn().m_uiTargetGear, 2u);
  EXPECT_EQ(Dyn().m_fEnginespeed, 60.0f);
  EXPECT_EQ(Dyn().m_fTurboSpeed, 190000.0f);
  EXPECT_EQ(Chassis().GetLinearVelocity(), Vector3(0.0f));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(WheelSpeed(i), 0.0f) << i;
}

TEST_F(PlacedCar, NonFiniteSpeedIsRefused) {
  m_pVehicle->SetVehicleSpeed(10.0f);
  const uint32_t gear = Dyn().m_uiCurrentGear;
  const Vector3 velocity = Chassis().GetLinearVelocity();
  for (float speed : {c_fNaN, c_fInf, -c_fInf}) {
    ::LogCapture log;
    m_pVehicle->SetVehicleSpeed(speed);
    EXPECT_EQ(log.Errors().size(), 1u) << speed;
    EXPECT_EQ(Dyn().m_uiCurrentGear, gear);
    EXPECT_EQ(Chassis().GetLinearVelocity(), velocity);
    EXPECT_NEAR(WheelSpeed(0), 10.0f / 0.32f, 1e-3f);
  }
}

TEST_F(PlacedCar, DrivenWheelsSpinWithTheEngine) {
  const struct {
    const char* type;
    bool front, rear;
  } cases[] = {{"LS_4WD", true, true}, {"LS_FRONTWD", true, false}, {"LS_REARWD", false, true}};
  for (const auto& c : cases) {
    PxVehicleDifferential4WData diff = m_oScene.m_pDrive->m_driveSimData.getDiffData();
    diff.m_uiType = std::string(c.type) == "LS_4WD"       ? PxVehicleDifferential4WData::eDIFF_TYPE_LS_4WD
                    : std::string(c.type) == "LS_FRONTWD" ? PxVehicleDifferential4WData::eDIFF_TYPE_LS_FRONTWD
                                                          : PxVehicleDifferential4WData::eDIFF_TYPE_LS_REARWD;
    ASSERT_EQ(m_oScene.m_pDrive->m_driveSimData.setDiffData(diff), 0);
    for (uint32_t i = 0; i < 4; ++i) m_oScene.m_pDrive->m_wheelsDynData.setWheelRotationSpeed(i, 1.0f);
    Dyn().m_uiCurrentGear = 4;
    Dyn().m_fEnginespeed = 300.0f;
    m_pVehicle->SyncWheelsToEngine();  // automatic box: back to first gear
    EXPECT_EQ(Dyn().m_uiCurrentGear, 2u);
    const float omega = 300.0f / (4.0f * 4.0f);
    for (int i = 0; i < 4; ++i) {
      const bool driven = i < 2 ? c.front : c.rear;
      EXPECT_NEAR(WheelSpeed(i), driven ? omega : 1.0f, 1e-4f) << c.type << " wheel " << i;
    }
  }
  // In neutral nothing turns the wheels.
  m_pVehicle->SetAutomaticGearbox(false);
  Dyn().m_uiCurrentGear = 1;
  for (uint32_t i = 0; i < 4; ++i) m_oScene.m_pDrive->m_wheelsDynData.setWheelRotationSpeed(i, 1.0f);
  m_pVehicle->SyncWheelsToEngine();
  for (int i = 0; i < 4; ++i) EXPECT_EQ(WheelSpeed(i), 1.0f);
}

TEST_F(PlacedCar, SurfaceNoiseFollowsTheTravelledDistance) {
  Tz5WorldPhysic::SetNoiseMaxSpeed(200.0f / 3.6f);
  Tz5SurfaceNoiseParams rough;
  rough.m_fAmplitude = 0.6f;
  rough.m_fGranularity = 0.4f;
  rough.m_fUpRatio = 0.7f;
  rough.m_fSteeringAmplitude = 0.3f;
  rough.m_fSteeringRatio = 0.8f;
  m_pVehicle->ResetSurfaceNoise();
  Tz5SurfaceNoiseState expected[4];
  for (int i = 0; i < 4; ++i) {
    m_pVehicle->SetWheelSurface(i, rough);
    m_pVehicle->EditNoiseState(i).m_bSteeringEnabled = 1;
    expected[i].m_bSteeringEnabled = 1;
  }
  Dyn().m_fForwardSpeed = 15.0f;
  float distance = 0.0f;
  for (int step = 0; step < 120; ++step) {
    m_pVehicle->UpdateSurfaceNoise();
    distance += 15.0f * 0.01f;  // the sub-step before the first step
    for (int i = 0; i < 4; ++i) {
      AdvanceSurfaceNoise(expected[i], rough, distance, 15.0f, i);
      EXPECT_FLOAT_EQ(m_pVehicle->GetSuspensionNoise(i), expected[i].m_oSuspension.m_fOutput);
    }
    EXPECT_FLOAT_EQ(m_pVehicle->GetSteeringNoise(),
                    0.5f * (expected[0].m_oSteering.m_fOutput + expected[1].m_oSteering.m_fOutput));
  }
  EXPECT_NE(m_pVehicle->GetSuspensionNoise(0), m_pVehicle->GetSuspensionNoise(1));
}

}  // namespace
}  // namespace Arvenne::Racing
