// The vehicle dynamics component building its drive when the car starts:
// the records it hands the drive, the friction table, the derived curves,
// rebuilding, tear-down and a record the drive refuses.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "racing/vehicle/vehicle_drive_binding.h"
#include "racing/vehicledrive/vehicle_friction.h"
#include "tests/racing/vehicle/sdk_car_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Racing::Testing {
namespace {

using Wheels = Tz5PhysicWheel* (&)[4];

// Three tyre types on two surfaces of frictions 0.8 and 0.5, surface 1's
// drag -2.
class TestWorld : public Tz5WorldPhysic {
 public:
  using Tz5WorldPhysic::Tz5WorldPhysic;
  using Tz5WorldPhysic::PostObjectInit;
  int GetSurfaceCount() const override { return 2; }
  int GetTyreTypeCount() const override { return 3; }
  float GetSurfaceFriction(int index) const override { return index == 0 ? 0.8f : 0.5f; }
  float GetSurfaceDrag(int index) const override { return index == 0 ? -0.5f : -2.0f; }
};

// Grip (tyre + 1) × (surface + 2) / 10 for the front, a tenth more at the rear.
class TestGrip : public Tz5TyreGrip {
 public:
  TestGrip(GameServices::Actor& owner, GameServices::CreationDesc& desc, float scale)
      : Tz5TyreGrip(owner, desc), m_fScale(scale) {}
  float GetSurfaceGrip(int tyre, int surface) const override {
    return m_fScale * static_cast<float>((tyre + 1) * (surface + 2)) / 10.0f;
  }
  float m_fScale;
};

class VehicleSdkSetupTest : public SdkCarFixture {};

TEST_F(VehicleSdkSetupTest, StartBuildsTheDriveOnTheBodyAndStopUndoesIt) {
  MakeGround();
  EXPECT_EQ(TZ5VehicleSDK::GetStartedVehicleCount(), 0);
  MakeCar();
  ASSERT_EQ(m_iStartResult, 0);
  ASSERT_NE(Drive(), nullptr);
  EXPECT_EQ(TZ5VehicleSDK::GetStartedVehicleCount(), 1);
  EXPECT_EQ(m_pSdk->GetChassisActor(), Chassis());
  // The drive applies gravity: the body's own is off, it never sleeps by itself.
  EXPECT_TRUE(Chassis()->GetBodyFlag(Physics::Body::E_DISABLE_GRAVITY));
  EXPECT_TRUE(m_pBody->GetDisableGravity());
  EXPECT_EQ(Chassis()->GetSleepThreshold(), 0.0f);
  // Inertia = the chassis tensor property × the mass.
  const Math::Vector3 tensor(1.51f, 0.39f, 1.55f);
  const Math::Vector3 inertia = Chassis()->GetInertiaTensor();
  EXPECT_NEAR(inertia.x, tensor.x * c_fMass, 1e-3f * tensor.x * c_fMass);
  EXPECT_NEAR(inertia.y, tensor.y * c_fMass, 1e-3f * tensor.y * c_fMass);
  EXPECT_NEAR(inertia.z, tensor.z * c_fMass, 1e-3f * tensor.z * c_fMass);
  EXPECT_TRUE(m_pSdk->HasCallback(GameServices::Component::E_CALLBACK_BEFORE_PHYSICS_STEP));
  EXPECT_TRUE(m_pSdk->HasCallback(GameServices::Component::E_CALLBACK_AFTER_PHYSICS_STEP));

  ASSERT_EQ(m_pCar->Stop(), 0);
  EXPECT_EQ(Drive(), nullptr);
  EXPECT_EQ(m_pSdk->GetChassisActor(), nullptr);
  EXPECT_EQ(TZ5VehicleSDK::GetStartedVehicleCount(), 0);
}

TEST_F(VehicleSdkSetupTest, WheelRecordsAreRepairedAndDerived) {
  MakeGround();
  LogCapture log;
  // Wheel 2 has its own moment of inertia; the others ask for the disc's.
  MakeCar(Math::Vector3(0.0f, 0.0f, 0.35f), [](TZ5VehicleSDK&, Wheels wheels) {
    for (int i = 0; i < 4; ++i) wheels[i]->EditWheelData().m_fMOI = i == 2 ? 3.0f : -1.0f;
    wheels[1]->EditSuspensionData().m_fMaxCompression = 0.2f;
  });
  ASSERT_EQ(m_iStartResult, 0);
  const std::string text = log.Take();
  EXPECT_NE(text.find("Use of deprecated setup, please replace pivot to chassis offset by correct value of "
                      "SuspMaxCompression"),
            std::string::npos);
  const PxVehicleWheelsSimData& data = Drive()->m_wheelsSimData;
  float sprungTotal = 0.0f;
  for (uint32_t i = 0; i < 4; ++i) {
    const PxVehicleWheelData& wheel = data.getWheelData(i);
    const PxVehicleSuspensionData& suspension = data.getSuspensionData(i);
    // Max compression -1 → radius + 0.1 - z (z = 0 here); a set one is kept.
    EXPECT_FLOAT_EQ(suspension.m_fMaxCompression, i == 1 ? 0.2f : 0.35f + 0.1f) << i;
    EXPECT_FLOAT_EQ(wheel.m_fMOI, i == 2 ? 3.0f : 0.5f * 40.0f * 0.35f * 0.35f) << i;
    // Static compression = g × sprung mass / spring, in the drive and the component.
    const float expected = 9.8f * suspension.m_fSprungMass / 35000.0f;
    EXPECT_NEAR(m_pSdk->GetStaticCompression(static_cast<int>(i)), expected, 1e-6f) << i;
    EXPECT_NEAR(suspension.m_fRestCompression, expected, 1e-6f) << i;
    EXPECT_EQ(data.getSuspTravelDirection(i), Math::Vector3(0.0f, 0.0f, -1.0f));
    EXPECT_EQ(data.getWheelShapeMapping(i), -1);
    sprungTotal += suspension.m_fSprungMass;
  }
  EXPECT_NEAR(sprungTotal, c_fMass, 0.01f);
  // Axle separation and the wheel rays' filter.
  EXPECT_NEAR(m_pSdk->GetAxleSeparation(), 2.5f, 1e-5f);
  EXPECT_NEAR(Drive()->m_driveSimData.getAckermannGeometryData().m_fFrontWidth, 1.56f, 1e-5f);
  EXPECT_EQ(Drive()->m_driveSimData.getAckermannGeometryData().m_fAccuracy, 1.0f);
}

TEST_F(VehicleSdkSetupTest, ABikeHasNarrowAxlesAndNoAckermann) {
  MakeGround();
  MakeCar(Math::Vector3(0.0f, 0.0f, 0.35f), [this](TZ5VehicleSDK&, Wheels) {
    Core::GenericStringEnum bike = Get<Core::GenericStringEnum>("Vehicle class");
    bike = 1;
    Set("Vehicle class", bike);
  });
  ASSERT_EQ(m_iStartResult, 0);
  const PxVehicleAckermannGeometryData& ackermann = Drive()->m_driveSimData.getAckermannGeometryData();
  EXPECT_EQ(ackermann.m_fAccuracy, 0.0f);
  EXPECT_FLOAT_EQ(ackermann.m_fFrontWidth, 0.01f);
  EXPECT_FLOAT_EQ(ackermann.m_fRearWidth, 0.01f);
}

TEST_F(VehicleSdkSetupTest, WithoutWorldPhysicTheFrictionTableIsTwoTyresOnOneSurfaceOfOne) {
  MakeGround();
  MakeCar();
  ASSERT_EQ(m_iStartResult, 0);
  const PxVehicleTireFrictionTable* table = m_pSdk->GetFrictionTable();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->getNbTireTypes(), 2u);
  EXPECT_EQ(table->getNbSurfaceTypes(), 1u);
  EXPECT_EQ(table->getMaterials()[0], nullptr);
  EXPECT_EQ(table->getSurfaceTypes()[0], 0u);
  EXPECT_EQ(table->getFriction(0, 0), 1.0f);
  EXPECT_EQ(table->getFriction(0, 1), 1.0f);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Drive()->m_wheelsSimData.getTireData(i).m_uiType, i < 2 ? 0u : 1u);
}

TEST_F(VehicleSdkSetupTest, WithAWorldPhysicFrictionsAreBaseTimesGripAndRearTyresTakeTheSecondHalf) {
  GameServices::Actor* level = MakeActor("level", Math::Vector3(0.0f));
  auto world = std::make_unique<TestWorld>(*level, Desc());
  ASSERT_EQ(world->PostObjectInit(Desc()), 0);
  MakeGround();
  MakeCar(Math::Vector3(0.0f, 0.0f, 0.35f), [](TZ5VehicleSDK&, Wheels wheels) {
    for (Tz5PhysicWheel* wheel : wheels) wheel->SetWheelType(1);
  });
  ASSERT_EQ(m_iStartResult, 0);
  // n = 3 tyre types: front 0-2, rear 3-5, by 2 surfaces.
  const PxVehicleTireFrictionTable* table = m_pSdk->GetFrictionTable();
  ASSERT_EQ(table->getNbTireTypes(), 6u);
  ASSERT_EQ(table->getNbSurfaceTypes(), 2u);
  EXPECT_EQ(m_pSdk->GetTyreTypeCount(), 3u);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Drive()->m_wheelsSimData.getTireData(i).m_uiType, i < 2 ? 1u : 4u) << i;
  // The framework's grips answer 1: the base frictions.
  for (uint32_t tyre = 0; tyre < 6; ++tyre) {
    EXPECT_FLOAT_EQ(table->getFriction(0, tyre), 0.8f);
    EXPECT_FLOAT_EQ(table->getFriction(1, tyre), 0.5f);
  }
  // A game's grips: wheel 0 answers for the front types, wheel 2 for the rear.
  TestGrip front(*m_apWheels[0]->GetOwner(), Desc(), 1.0f), rear(*m_apWheels[2]->GetOwner(), Desc(), 1.1f);
  m_pSdk->SetTyreGrip(0, &front);
  m_pSdk->SetTyreGrip(2, &rear);
  m_pSdk->RefreshTyreFrictionTable();
  for (uint32_t surface = 0; surface < 2; ++surface) {
    const float base = surface == 0 ? 0.8f : 0.5f;
    for (uint32_t tyre = 0; tyre < 6; ++tyre) {
      const int type = static_cast<int>(tyre % 3);
      const TestGrip& grip = tyre < 3 ? front : rear;
      EXPECT_FLOAT_EQ(table->getFriction(surface, tyre), base * grip.GetSurfaceGrip(type, static_cast<int>(surface)))
          << surface << " " << tyre;
    }
  }
  m_pSdk->SetTyreGrip(0, nullptr);
  m_pSdk->SetTyreGrip(2, nullptr);
  ASSERT_EQ(m_pCar->Stop(), 0);
}

TEST_F(VehicleSdkSetupTest, TheWheelRaysBlockTouchOrIgnoreByGroupAndMovingBodies) {
  struct Case {
    uint32_t word0, word3;
    Tz5SuspensionHit expected;
  };
  const Case cases[] = {
      {0, 0, Tz5SuspensionHit::E_BLOCK}, {0, 2, Tz5SuspensionHit::E_IGNORE}, {4, 0, Tz5SuspensionHit::E_TOUCH},
      {4, 2, Tz5SuspensionHit::E_IGNORE}, {6, 0, Tz5SuspensionHit::E_BLOCK},  {6, 2, Tz5SuspensionHit::E_BLOCK},
      {9, 0, Tz5SuspensionHit::E_IGNORE}, {9, 2, Tz5SuspensionHit::E_IGNORE},
  };
  // The wheels' query words the set-up gives the rays decide the same way.
  const PxVehicleQueryFilterData filter = Tz5WheelQueryFilter::Make();
  for (const Case& c : cases) {
    EXPECT_EQ(TZ5VehicleSDK::SuspensionQueryFilter(c.word0, c.word3), c.expected) << c.word0 << " " << c.word3;
    const uint32_t group = 1u << c.word0;
    const bool moving = (c.word3 & Tz5WheelQueryFilter::c_uiMovingBodyFlag) != 0;
    const bool seen = !(moving && (filter.m_auiWords[3] & group) != 0);
    const Tz5SuspensionHit rays = !seen                               ? Tz5SuspensionHit::E_IGNORE
                                  : (filter.m_auiWords[0] & group) != 0 ? Tz5SuspensionHit::E_BLOCK
                                  : (filter.m_auiWords[1] & group) != 0 ? Tz5SuspensionHit::E_TOUCH
                                                                        : Tz5SuspensionHit::E_IGNORE;
    EXPECT_EQ(rays, c.expected) << c.word0 << " " << c.word3;
  }
}

TEST_F(VehicleSdkSetupTest, ARefusedRecordLeavesNoDriveAndStopUndoesOnlyWhatStartDid) {
  MakeGround();
  MakeCar(Math::Vector3(5.0f, 0.0f, 0.35f));
  ASSERT_EQ(m_iStartResult, 0);
  TZ5VehicleSDK* first = m_pSdk;
  GameServices::Actor* firstCar = m_pCar;
  EXPECT_EQ(TZ5VehicleSDK::GetStartedVehicleCount(), 1);

  LogCapture log;
  MakeCar(Math::Vector3(-5.0f, 0.0f, 0.35f),
          [](TZ5VehicleSDK&, Wheels wheels) { wheels[1]->EditWheelData().m_fRadius = 0.0f; });
  EXPECT_EQ(m_iStartResult, 0x10000);
  EXPECT_EQ(Drive(), nullptr);
  EXPECT_EQ(m_pSdk->GetChassisActor(), nullptr);
  bool logged = false;
  for (const std::string& error : log.Errors())
    logged = logged || (error.find("car") != std::string::npos && error.find("wheel 1") != std::string::npos &&
                        error.find("radius 0") != std::string::npos);
  EXPECT_TRUE(logged) << log.Take();
  EXPECT_EQ(TZ5VehicleSDK::GetStartedVehicleCount(), 1);
  // Stopping the refused car leaves the other car's count and drive alone.
  ASSERT_EQ(m_pCar->Stop(), 0);
  EXPECT_EQ(TZ5VehicleSDK::GetStartedVehicleCount(), 1);
  EXPECT_NE(first->GetDrive(), nullptr);
  ASSERT_EQ(firstCar->Stop(), 0);
  EXPECT_EQ(TZ5VehicleSDK::GetStartedVehicleCount(), 0);
}

TEST_F(VehicleSdkSetupTest, GearboxListsFillTheBoxAndAMalformedGripCurveIsRepairedOnce) {
  MakeGround();
  LogCapture log;
  MakeCar(Math::Vector3(0.0f, 0.0f, 0.35f), [this](TZ5VehicleSDK&, Wheels wheels) {
    Array<float> ratios;
    for (float r : {3.5f, 2.2f, 1.6f, 1.2f, 0.9f}) ratios.push_back(r);
    Set("Gearbox ratios", ratios);
    Array<float> up;
    up.push_back(0.7f);
    up.push_back(0.8f);
    Set("Auto Gearbox Up ratios", up);
    Set("Auto Gearbox Slip Allowed Pct", Array<float>());
    Set("Auto Gearbox Max slip allowed up/down Pct", 35.0f);
    const float xs[5] = {0.0f, 0.1f, 0.1f, 0.9f, 1.0f};
    const float ys[5] = {1.0f, 0.9f, 0.5f, 0.7f, 0.6f};
    for (int k = 0; k < 5; ++k) {
      wheels[3]->EditTireData().m_aafFrictionVsSlipGraph[k][0] = xs[k];
      wheels[3]->EditTireData().m_aafFrictionVsSlipGraph[k][1] = ys[k];
    }
  });
  ASSERT_EQ(m_iStartResult, 0);
  const PxVehicleGearsData& gears = Drive()->m_driveSimData.getGearsData();
  EXPECT_EQ(gears.m_uiNbRatios, 7u);
  EXPECT_EQ(gears.m_afRatios[PxVehicleGearsData::eNEUTRAL], 0.0f);
  EXPECT_FLOAT_EQ(gears.m_afRatios[6], 0.9f);
  const PxVehicleAutoBoxData& box = Drive()->m_driveSimData.getAutoBoxData();
  const float expectedUp[6] = {0.7f, 0.8f, 0.8f, 0.8f, 0.8f, 0.8f};
  for (int g = 1; g <= 6; ++g) {
    EXPECT_FLOAT_EQ(box.m_afUpRatios[g], expectedUp[g - 1]) << g;
    EXPECT_FLOAT_EQ(box.m_afAllowedSlip[g], 35.0f) << g;
  }
  EXPECT_FLOAT_EQ(box.m_afAllowedSlip[0], 35.0f);
  EXPECT_EQ(Get<Array<float>>("Auto Gearbox Slip Allowed Pct").size(), 1);

  const PxVehicleTireData& tyre = Drive()->m_wheelsSimData.getTireData(3);
  const float expected[5][2] = {{0.0f, 1.0f}, {0.1f, 0.9f}, {0.11f, 0.9f}, {0.9f, 0.7f}, {1.0f, 0.6f}};
  for (int k = 0; k < 5; ++k) {
    EXPECT_FLOAT_EQ(tyre.m_aafFrictionVsSlipGraph[k][0], expected[k][0]) << k;
    EXPECT_FLOAT_EQ(tyre.m_aafFrictionVsSlipGraph[k][1], expected[k][1]) << k;
  }
  const std::string text = log.Take();
  const size_t first = text.find("malformed friction grip curve");
  EXPECT_NE(first, std::string::npos);
  EXPECT_EQ(text.find("malformed friction grip curve", first + 1), std::string::npos);
}

TEST_F(VehicleSdkSetupTest, PeakPowerOfAFlatCurveLiesAtTheLastSampleAndScalesWithTheTurbo) {
  MakeGround();
  MakeCar();
  ASSERT_EQ(m_iStartResult, 0);
  PxVehicleEngineData engine = Drive()->m_driveSimData.getEngineData();
  engine.m_torqueCurve.clear();
  engine.m_torqueCurve.addPair(0.5f, 0.9f);
  ASSERT_EQ(Drive()->m_driveSimData.setEngineData(engine), 0);
  m_pSdk->UpdatePowerCurve();
  EXPECT_FLOAT_EQ(m_pSdk->GetPeakPowerOmega(), 0.99f * engine.m_fMaxOmega);
  const float off = m_pSdk->GetPeakPower();
  EXPECT_FLOAT_EQ(off, 0.9f * engine.m_fPeakTorque * 0.99f * engine.m_fMaxOmega);
  EXPECT_FLOAT_EQ(m_pSdk->GetPeakPowerHp(), off / 745.7f);
  Set("Turbo max Pressure", 1.8f);
  Set("Turbo Activated", true);
  EXPECT_FLOAT_EQ(m_pSdk->GetPeakPower(), 1.8f * off);
}

// The top speed the bisection finds, against the balance of a flat torque
// and the drag: T G / r = D (ω r / G)² / S², capped at the rev limit.
TEST_F(VehicleSdkSetupTest, MaxSpeedBalancesFlatTorqueAgainstDragAndBoostSpeedSetsTheLimit) {
  MakeGround();
  MakeCar(Math::Vector3(0.0f, 0.0f, 0.35f), [](TZ5VehicleSDK&, Wheels wheels) {
    for (Tz5PhysicWheel* wheel : wheels) wheel->EditWheelData().m_fDampingRate = 0.0f;
  });
  ASSERT_EQ(m_iStartResult, 0);
  const double T = 500.0, r = 0.35, S = 100.0, D = 36857.0, maxOmega = 600.0;
  Set("Aero Drag force(N) at saturation speed", static_cast<float>(D));
  PxVehicleEngineData engine = Drive()->m_driveSimData.getEngineData();
  engine.m_torqueCurve.clear();
  engine.m_torqueCurve.addPair(0.0f, 1.0f);
  engine.m_fPeakTorque = static_cast<float>(T);
  engine.m_fMaxOmega = static_cast<float>(maxOmega);
  engine.m_fDampingRateFullThrottle = 0.0f;
  ASSERT_EQ(Drive()->m_driveSimData.setEngineData(engine), 0);
  m_pSdk->UpdateMaxSpeed();

  // Default box: 4, 2, 1.5, 1.1, 1.0 over a final 4.
  const double ratios[5] = {4.0, 2.0, 1.5, 1.1, 1.0};
  double expected = 0.0;
  for (int g = 4; g >= 0; --g) {
    const double G = ratios[g] * 4.0;
    const double omega = std::min(std::sqrt(T * G * G * G * S * S / (D * r * r * r)), maxOmega);
    const double speed = omega * r / G;
    if (!(speed > expected)) break;
    expected = speed;
  }
  // The bisection's resolution: 10 halvings of [1, max omega].
  const double tolerance = (maxOmega - 1.0) / 1024.0 * r / (1.1 * 4.0);
  EXPECT_NEAR(m_pSdk->GetMaxSpeed(), expected, tolerance);
  EXPECT_FLOAT_EQ(m_pSdk->GetTopGearSpeed(), static_cast<float>(maxOmega * r / 4.0));

  const PxVehicleWheels4SimData& block = Drive()->m_wheelsSimData.getBlock(0);
  Set("Boost max speed KMH", 180.0f);
  m_pSdk->UpdateMaxSpeed();
  EXPECT_FLOAT_EQ(block.m_fBoostMaxSpeed, 50.0f);
  Set("Boost max speed KMH", -1.0f);
  m_pSdk->UpdateMaxSpeed();
  EXPECT_FLOAT_EQ(block.m_fBoostMaxSpeed, m_pSdk->GetTopGearSpeed());
}

TEST_F(VehicleSdkSetupTest, RebuildingReadsTheRecordsAgainIntoANewDrive) {
  MakeGround();
  MakeCar();
  ASSERT_EQ(m_iStartResult, 0);
  m_apWheels[2]->EditSuspensionData().m_fSpringStrength = 42000.0f;
  Set("Front Anti-Roll bar strength ", 9000.0f);
  m_pSdk->RebuildVehicle();
  ASSERT_NE(Drive(), nullptr);
  EXPECT_EQ(Drive()->m_wheelsSimData.getSuspensionData(2).m_fSpringStrength, 42000.0f);
  EXPECT_EQ(Drive()->m_wheelsSimData.getSuspensionData(0).m_fAntiRollStiffness, 9000.0f);
  EXPECT_EQ(Drive()->m_wheelsSimData.getSuspensionData(3).m_fAntiRollStiffness, 0.0f);
  for (uint8_t reset : Dyn().m_auiResetSuspension) EXPECT_EQ(reset, 1);
  EXPECT_EQ(TZ5VehicleSDK::GetStartedVehicleCount(), 1);
}

TEST_F(VehicleSdkSetupTest, RunTimeSwitchesReachALiveDrive) {
  MakeGround();
  MakeCar();
  ASSERT_EQ(m_iStartResult, 0);
  const PxVehicleEngineData& engine = Drive()->m_driveSimData.getEngineData();
  // At engine speed 0 the default curve gives 0.8: half of it is the cap.
  Dyn().m_fEnginespeed = 0.0f;
  m_pSdk->ApplyTorqueLimitPercent(50.0f);
  EXPECT_FLOAT_EQ(engine.m_fEngineBrakeTorqueLimit, 0.4f * engine.m_fPeakTorque);
  m_pSdk->ApplyTorqueLimitPercent(-1.0f);
  EXPECT_EQ(engine.m_fEngineBrakeTorqueLimit, -1.0f);

  Dyn().m_uiCurrentGear = Dyn().m_uiTargetGear = PxVehicleGearsData::eTHIRD;
  m_pSdk->LockInNeutral(true);
  EXPECT_EQ(Dyn().m_uiCurrentGear, PxVehicleGearsData::eNEUTRAL);
  EXPECT_EQ(Dyn().m_uiTargetGear, PxVehicleGearsData::eNEUTRAL);
  EXPECT_EQ(Dyn().m_uiUseAutoGears, 0);
  m_pSdk->LockInNeutral(false);
  EXPECT_EQ(Dyn().m_uiUseAutoGears, 1);

  Set("Boost power", 12000.0f);
  m_pSdk->SetBoostActive(true);
  EXPECT_EQ(Drive()->m_wheelsSimData.getBlock(0).m_fBoostForce, 12000.0f);
  m_pSdk->SetBoostActive(false);
  EXPECT_EQ(Drive()->m_wheelsSimData.getBlock(0).m_fBoostForce, 0.0f);

  m_pSdk->SetEngineState(PxVehicleDriveDynData::eIGNITION_RUNNING);
  EXPECT_EQ(Dyn().m_uiIgnitionState, PxVehicleDriveDynData::eIGNITION_RUNNING);
  m_pSdk->SetEngineState(PxVehicleDriveDynData::eIGNITION_OFF);
  EXPECT_EQ(Dyn().m_uiIgnitionState, PxVehicleDriveDynData::eIGNITION_OFF);
}

}  // namespace
}  // namespace Arvenne::Racing::Testing
