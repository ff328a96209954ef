// The same 20 s of scripted inputs in two processes give the same bytes of
// drive state and chassis.
#include <gtest/gtest.h>


#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>

#include "tests/racing/vehicledrive/drive_fixtures.h"
#include "tests/support/second_process.h"

namespace Arvenne::Racing::Testing {
namespace {

constexpr const char* c_pMarker = "DRIVE-STATE:";

void AppendBytes(std::string& hex, const void* data, size_t size) {
  static const char* const s_pDigits = "0123456789abcdef";
  const auto* bytes = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    hex += s_pDigits[bytes[i] >> 4];
    hex += s_pDigits[bytes[i] & 15];
  }
}

// Ignition, launch, automatic shifts, steering, braking with the handbrake,
// reversing: the inputs are a function of the step number only.
std::string RunScript(float* travelled = nullptr) {
  SampleDrive car;
  car.build();
  const Vector3 start = car.m_chassis.centre();
  PxVehicleDriveDynData& dyn = car.dyn();
  dyn.m_uiUseAutoGears = 1;
  const int steps = 20 * 120;
  for (int i = 0; i < steps; ++i) {
    const float t = static_cast<float>(i) / 120.0f;
    float accel = 0.0f, brake = 0.0f, handbrake = 0.0f, steer = 0.0f;
    if (t >= 1.0f && t < 8.0f) {
      accel = 1.0f;
      steer = 0.4f * std::sin(1.3f * t);
    } else if (t >= 8.0f && t < 10.0f) {
      brake = 0.8f;
      handbrake = t > 9.0f ? 1.0f : 0.0f;
      steer = -0.6f;
    } else if (t >= 10.0f && t < 16.0f) {
      accel = 0.6f + 0.4f * std::sin(2.0f * t);
      steer = 0.8f * std::sin(0.7f * t);
    } else if (t >= 16.0f && t < 17.0f) {
      brake = 1.0f;
    } else if (t >= 17.0f) {
      if (i == 17 * 120) {
        dyn.m_uiUseAutoGears = 0;
        dyn.m_uiTargetGear = PxVehicleGearsData::eREVERSE;
      }
      accel = 0.5f;
      steer = 0.3f;
    }
    dyn.setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, accel);
    dyn.setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_BRAKE, brake);
    dyn.setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_HANDBRAKE, handbrake);
    dyn.setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_STEER_LEFT, steer < 0.0f ? -steer : 0.0f);
    dyn.setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_STEER_RIGHT, steer > 0.0f ? steer : 0.0f);
    car.step();
  }
  // Everything but handles, whose addresses belong to the process.
  std::string hex;
  AppendBytes(hex, &dyn, sizeof(dyn));
  const PxVehicleWheels4DynData& block = car.m_pDrive->m_wheelsDynData.getBlock(0);
  AppendBytes(hex, &block, offsetof(PxVehicleWheels4DynData, m_pVehicleConstraints));
  const PxVehicleWheelsDynData& wheels = car.m_pDrive->m_wheelsDynData;
  AppendBytes(hex, wheels.m_auiBumpStopHits, sizeof(wheels.m_auiBumpStopHits));
  AppendBytes(hex, wheels.m_afTravelBeyondMaxCompression, sizeof(wheels.m_afTravelBeyondMaxCompression));
  AppendBytes(hex, wheels.m_afBrakeFactors, sizeof(wheels.m_afBrakeFactors));
  AppendBytes(hex, &car.m_pDrive->m_postStep, sizeof(car.m_pDrive->m_postStep));
  AppendBytes(hex, &car.m_chassis.m_pose, sizeof(car.m_chassis.m_pose));
  AppendBytes(hex, &car.m_chassis.m_linear, sizeof(car.m_chassis.m_linear));
  AppendBytes(hex, &car.m_chassis.m_angular, sizeof(car.m_chassis.m_angular));
  if (travelled) *travelled = (car.m_chassis.centre() - start).Length();
  return hex;
}

// Run by the test below in a second process.
TEST(VehicleDeterminism, DISABLED_PrintState) { std::printf("%s%s\n", c_pMarker, RunScript().c_str()); }

TEST(VehicleDeterminism, TwoProcessesGiveTheSameBytes) {
  float travelled = 0.0f;
  const std::string here = RunScript(&travelled);
  EXPECT_GT(travelled, 50.0f);

  Arvenne::Test::SecondProcess second;
  ASSERT_TRUE(second.Start("VehicleDeterminism.DISABLED_PrintState")) << second.GetCommand();
  bool succeeded = false;
  const std::string output = second.Finish(succeeded);
  ASSERT_TRUE(succeeded) << output;
  ASSERT_NE(output.find(c_pMarker), std::string::npos) << output;
  EXPECT_EQ(Arvenne::Test::SecondProcess::After(output, c_pMarker), here);
}

}  // namespace
}  // namespace Arvenne::Racing::Testing
