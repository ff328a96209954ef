// The same 40 s drive on the vehicle test level in two processes: every
// frame's chassis pose and drive state are the same bytes. The drive runs
// the drive test's five parts one after the other, its pad played from
// COMMON:/INPUT/VEHICLETEST.TXT: full throttle, a locked stop from 100 km/h,
// a turn at about 5 m/s, the ramp jump and a recovery on the ramp.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/racing/vehicle/vehicle_level_fixture.h"
#include "tests/support/second_process.h"

namespace Arvenne::Racing::Testing {
namespace {

constexpr const char* c_pMarker = "VEHICLE-LEVEL-HASH:";

class VehicleLevelDeterminism : public VehicleLevelFixture {
 protected:
  void SetUp() override {
    VehicleLevelFixture::SetUp();
    if (!HasFatalFailure()) LoadLevel();
  }

  void Fold(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
      m_uiHash ^= bytes[i];
      m_uiHash *= 0x100000001B3ull;
    }
  }

  // The chassis pose and velocities and the drive's state (everything but
  // its handles, whose addresses belong to the process).
  void FoldFrame() {
    const Physics::Actor* chassis = Chassis();
    const Math::Vector3 position = chassis->GetWorldPositionDirectly();
    const Math::Quaternion rotation = chassis->GetWorldOrientationDirectly();
    const Math::Vector3 linear = chassis->GetLinearVelocity();
    const Math::Vector3 angular = chassis->GetAngularVelocity();
    Fold(&position, sizeof(position));
    Fold(&rotation, sizeof(rotation));
    Fold(&linear, sizeof(linear));
    Fold(&angular, sizeof(angular));
    const PxVehicleDrive4W* drive = m_pSdk->GetDrive();
    Fold(&drive->m_driveDynData, sizeof(drive->m_driveDynData));
    Fold(&drive->m_wheelsDynData.getBlock(0), offsetof(PxVehicleWheels4DynData, m_pVehicleConstraints));
    Fold(&drive->m_postStep, sizeof(drive->m_postStep));
  }

  // The drive: the pad plays the drive's input script; the test does the
  // rest at fixed frames. The hash of all its frames.
  uint64_t Drive() {
    m_uiHash = 0xCBF29CE484222325ull;
    EXPECT_EQ(m_pContext->GetFixedStepMilliseconds(), 5u) << "the script counts 5 ms frames";
    EXPECT_EQ(m_pDriver->LoadScript(Core::VirtualPath("COMMON:/INPUT/VEHICLETEST.TXT")), 0);
    const int frames = FramesFor(40.0f);
    for (int i = 0; i < frames && !HasFatalFailure(); ++i) {
      if (i == FramesFor(11.0f)) m_pSdk->SetVehicleSpeed(100.0f / 3.6f);
      if (i == FramesFor(16.0f)) m_pSdk->SetVehicleSpeed(5.0f);
      if (i == FramesFor(26.0f)) PlaceCar(Math::Vector3(12.0f, 1840.0f, 0.1f));
      if (i == FramesFor(26.5f)) m_pSdk->SetVehicleSpeed(20.0f);
      if (i == FramesFor(33.0f)) {
        m_pVehicle->SetRespawnPose(Math::Vector3(12.0f, 1796.0f, 2.0f), Math::Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
        m_pVehicle->SetRespawnSettleTime(0.5f);
        m_pVehicle->RequestRecovery();
      }
      Frame();
      FoldFrame();
      m_bJumped = m_bJumped || m_pSdk->IsInAir();
    }
    EXPECT_TRUE(m_pDriver->IsScriptFinished());
    // The drive went where the script sends it: over the ramp, then back on
    // it by the recovery.
    EXPECT_TRUE(m_bJumped);
    EXPECT_NEAR(Position().y, 1796.0f, 0.5f);
    EXPECT_EQ(WheelsOnGround(), 4);
    return m_uiHash;
  }

  uint64_t m_uiHash = 0;
  bool m_bJumped = false;
};

// Run by the test below in a second process.
TEST_F(VehicleLevelDeterminism, DISABLED_PrintHash) {
  std::printf("%s%016" PRIx64 "\n", c_pMarker, Drive());
}

// The second process drives at the same time as this one.
TEST_F(VehicleLevelDeterminism, TwoProcessesDriveTheSameFrames) {
  Arvenne::Test::SecondProcess second;
  ASSERT_TRUE(second.Start("VehicleLevelDeterminism.DISABLED_PrintHash")) << second.GetCommand();

  const uint64_t here = Drive();
  char text[32];
  std::snprintf(text, sizeof(text), "%016" PRIx64, here);
  std::printf("%s%s\n", c_pMarker, text);

  bool succeeded = false;
  const std::string log = second.Finish(succeeded);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(IsStateFinite());
  ASSERT_TRUE(succeeded) << log;
  EXPECT_EQ(Arvenne::Test::SecondProcess::After(log, c_pMarker), std::string(text)) << log;
}

}  // namespace
}  // namespace Arvenne::Racing::Testing
