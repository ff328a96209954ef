// The same 40 s drive on the vehicle test level in two processes: every
// frame's chassis pose and drive state are the same bytes. The drive runs
// the drive test's five parts one after the other: full throttle, a locked
// stop from 100 km/h, a held-speed turn, the ramp jump and a recovery.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/core/process.h"
#include "tests/racing/vehicle/vehicle_level_fixture.h"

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

  // The drive; the hash of all its frames.
  uint64_t Drive() {
    m_uiHash = 0xCBF29CE484222325ull;
    const int frames = FramesFor(40.0f);
    SpeedHold hold(5.0f);
    for (int i = 0; i < frames && !HasFatalFailure(); ++i) {
      const float t = static_cast<float>(i) * FrameTime();
      const auto at = [&](float when) { return i == FramesFor(when); };
      const float speed = ForwardSpeed();
      if (t < 1.0f) {
        SetPad(0.0f, 0.0f, 0.0f);
      } else if (t < 11.0f) {  // full throttle
        SetPad(1.0f, 0.0f, 0.0f);
      } else if (t < 16.0f) {  // locked stop from 100 km/h
        if (at(11.0f)) m_pSdk->SetVehicleSpeed(100.0f / 3.6f);
        SetPad(0.0f, 1.0f, 0.0f);
      } else if (t < 26.0f) {  // turn at a held 5 m/s
        SetPad(hold.Throttle(speed, FrameTime()), hold.Brake(speed), 0.5f);
      } else if (t < 33.0f) {  // the ramp at 20 m/s
        if (at(26.0f)) PlaceCar(Math::Vector3(12.0f, 1840.0f, 0.1f));
        if (at(26.5f)) {
          m_pSdk->SetVehicleSpeed(20.0f);
          hold.SetTarget(20.0f);
        }
        const bool run = t >= 26.5f && Position().y > 1800.0f;
        SetPad(run ? hold.Throttle(speed, FrameTime()) : 0.0f, 0.0f, 0.0f);
      } else {  // a recovery on the ramp
        if (at(33.0f)) {
          m_pVehicle->SetRespawnPose(Math::Vector3(12.0f, 1796.0f, 2.0f), Math::Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
          m_pVehicle->RequestRecovery();
        }
        SetPad(0.0f, 1.0f, 0.0f);
      }
      Frame();
      FoldFrame();
    }
    return m_uiHash;
  }

  uint64_t m_uiHash = 0;
};

// Run by the test below in a second process.
TEST_F(VehicleLevelDeterminism, DISABLED_PrintHash) {
  std::printf("%s%016" PRIx64 "\n", c_pMarker, Drive());
}

TEST_F(VehicleLevelDeterminism, TwoProcessesDriveTheSameFrames) {
  const uint64_t here = Drive();
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(IsStateFinite());
  char text[32];
  std::snprintf(text, sizeof(text), "%016" PRIx64, here);
  std::printf("%s%s\n", c_pMarker, text);

  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof(self) - 1), 0);
  Arvenne::String output;
  const Core::CommandLineProcessReturn result = Core::CommandLineProcess(
      Arvenne::String(self),
      "--gtest_filter=VehicleLevelDeterminism.DISABLED_PrintHash --gtest_also_run_disabled_tests", Arvenne::String(),
      false, true, &output);
  ASSERT_EQ(result, Core::COMMAND_LINE_PROCESS_SUCCESS);
  const std::string log(output.c_str());
  const size_t marker = log.find(c_pMarker);
  ASSERT_NE(marker, std::string::npos) << log;
  const size_t begin = marker + std::char_traits<char>::length(c_pMarker);
  EXPECT_EQ(log.substr(begin, 16), std::string(text));
}

}  // namespace
}  // namespace Arvenne::Racing::Testing
