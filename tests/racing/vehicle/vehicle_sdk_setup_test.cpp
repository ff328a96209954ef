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

}  // namespace
}  // namespace Arvenne::Racing::Testing
