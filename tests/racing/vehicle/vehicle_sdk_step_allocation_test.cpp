// A warm car's physics sub-step takes no heap memory: the wheel rays, the
// component's passes, the drive update, the body commands and the scene step.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/physics_scene.h"
#include "tests/racing/vehicle/sdk_car_fixture.h"
#include "tests/support/allocation_counter.h"

namespace Arvenne::Racing::Testing {
namespace {

using Dyn = PxVehicleDriveDynData;

class VehicleSdkStepAllocationTest : public SdkCarFixture {
 protected:
  // The sub-step with the steering of step `step`; the scene's list of moved
  // bodies is emptied as the physics manager does once it has placed them.
  void DrivenSubStep(int step) {
    const float steer = 0.3f * std::sin(0.02f * static_cast<float>(step));
    Dyn().setAnalogInput(Dyn::eANALOG_INPUT_STEER_RIGHT, steer > 0.0f ? steer : 0.0f);
    Dyn().setAnalogInput(Dyn::eANALOG_INPUT_STEER_LEFT, steer < 0.0f ? -steer : 0.0f);
    SubStep();
    Manager().GetScene()->ClearModifiedActors();
  }
};

TEST_F(VehicleSdkStepAllocationTest, AWarmCarsSubStepsAllocateNothing) {
  if (!Arvenne::Test::AllocationCounter::IsAvailable()) GTEST_SKIP() << "needs the sanitizer's allocation hooks";
  MakeGround();
  MakeCar();
  ASSERT_EQ(m_iStartResult, 0);
  Dyn().setAnalogInput(Dyn::eANALOG_INPUT_ACCEL, 0.6f);
  int step = 0;
  // Past the first once-a-second passes (fuel mass, punctures) and gear changes.
  for (; step < 240; ++step) DrivenSubStep(step);
  Arvenne::Test::AllocationCounter counter;
  for (; step < 480; ++step) DrivenSubStep(step);
  EXPECT_EQ(counter.Get(), 0);
  EXPECT_GT(Dyn().m_uiCurrentGear, PxVehicleGearsData::eNEUTRAL);
}

}  // namespace
}  // namespace Arvenne::Racing::Testing
