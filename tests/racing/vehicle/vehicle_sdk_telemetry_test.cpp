// The vehicle's telemetry: which channels the value tracker gets, in which
// order, and that none outlives the drive it points into.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/value_tracker.h"
#include "racing/vehicle/vehicle_physic_editor.h"
#include "tests/racing/vehicle/sdk_car_fixture.h"

namespace Arvenne::Core {
// Tracking is off in this build; these tests switch it on.
struct ValueTrackerTestAccess {
  static void Enable(bool on) { ValueTracker::s_bTrackingEnabled = on; }
};
}  // namespace Arvenne::Core

namespace Arvenne::Racing::Testing {
namespace {

using Core::ValueTracker;
using Core::ValueTrackerTestAccess;
using Names = std::vector<std::string>;
constexpr ValueTracker::E_TRACKED_FREQUENCY c_eStep = ValueTracker::E_TRACKED_PHYSIC_STEP;

class VehicleSdkTelemetryTest : public SdkCarFixture {
 protected:
  void SetUp() override {
    SdkCarFixture::SetUp();
    ASSERT_EQ(ValueTracker::CreateInstance(), 0);
    ValueTrackerTestAccess::Enable(true);
  }
  void TearDown() override {
    SdkCarFixture::TearDown();
    ValueTrackerTestAccess::Enable(false);
    ValueTracker::DestroyInstance();
  }

  ValueTracker& Tracker() { return *ValueTracker::GetInstance(); }

  Names GroupNames() {
    Names names;
    for (const Core::TrackedGroup& group : Tracker().GetGroups(c_eStep)) names.emplace_back(group.m_sName.c_str());
    return names;
  }
  // Each group of the step rate with its channels, in their order.
  std::vector<std::pair<std::string, Names>> Channels() {
    std::vector<std::pair<std::string, Names>> out;
    for (const Core::TrackedGroup& group : Tracker().GetGroups(c_eStep)) {
      Names channels;
      for (const Core::TrackedVar* var : group.m_aVars) channels.emplace_back(var->m_sName.c_str());
      out.emplace_back(group.m_sName.c_str(), channels);
    }
    return out;
  }
  const Core::TrackedVar* Var(const char* group, const char* channel) {
    return Tracker().GetTrackerVar(String(group), String(channel));
  }
  size_t ChannelCount() {
    size_t count = 0;
    for (int f = 0; f < ValueTracker::E_TRACKED_FREQUENCY_COUNT; ++f)
      for (const Core::TrackedGroup& group : Tracker().GetGroups(ValueTracker::E_TRACKED_FREQUENCY(f)))
        count += static_cast<size_t>(group.m_aVars.size());
    return count;
  }

  void MakeStartedCar() {
    MakeGround();
    MakeCar();
    ASSERT_EQ(m_iStartResult, 0);
    ASSERT_NE(Drive(), nullptr);
  }
};

const Names c_aWheelChannels = {"SuspJounce",     "SuspJounceSpeed", "SuspForce",          "Longitudinal Slip",
                                "Lateral Slip",   "Rotation Speed",  "Tire friction",      "Normalized Tire Load",
                                "Lateral Stiffness"};

TEST_F(VehicleSdkTelemetryTest, WithTrackingDisabledTheModeStaysAndNothingIsRegistered) {
  MakeStartedCar();
  ValueTrackerTestAccess::Enable(false);
  m_pSdk->SetTelemetryMode(2);
  EXPECT_EQ(m_pSdk->GetTelemetryMode(), 0);
  m_pSdk->ShowTelemetry(true);
  EXPECT_EQ(m_pSdk->GetTelemetryMode(), 0);
  m_pSdk->SetTelemetryMode(1);
  EXPECT_EQ(m_pSdk->GetTelemetryMode(), 0);
  ASSERT_EQ(m_pSdk->Manage(*m_pContext), 0);
  EXPECT_EQ(m_pSdk->GetTelemetryMode(), 0);
  ValueTrackerTestAccess::Enable(true);
  EXPECT_EQ(ChannelCount(), 0u);
}

TEST_F(VehicleSdkTelemetryTest, ModeTwoRegistersTheTableOnceInOrder) {
  MakeStartedCar();
  m_pSdk->SetTelemetryMode(2);
  m_pSdk->SetTelemetryMode(2);
  EXPECT_EQ(m_pSdk->GetTelemetryMode(), 2);

  const Names wheel = c_aWheelChannels;
  const std::vector<std::pair<std::string, Names>> expected = {
      {"Inputs", {"Steer", "Accel", "Brake", "Handbrake", "Clutch"}},
      {"Turbo", {"TurboRPM", "Dump valve flow rate"}},
      {"Engine", {"Engine Speed(Rad/s)", "Engine Torque(N/M)", "Gear", "Power BHP", "Drive Power BHP"}},
      {"Chassis Angular", {"Speed X", "Speed Y", "Speed Z", "Accel X", "Accel Y", "Accel Z"}},
      {"Chassis Linear", {"Speed X", "Speed Y", "Speed Z", "Accel X", "Accel Y", "Accel Z"}},
      {"Brake",
       {"Brake force Front Left", "Brake force Front Right", "Brake force Rear Left", "Brake force Rear Right"}},
      {"Suspension",
       {"Jounce Front Left", "Jounce Front Right", "Jounce Rear Left", "Jounce Rear Right", "Noise Front Left",
        "Noise Front Right", "Noise Rear Left", "Noise Rear Right", "Chassis Coll. FX Force"}},
      {"Tire",
       {"Jounce Front Left", "Jounce Front Right", "Jounce Rear Left", "Jounce Rear Right", "Rim Speed Front Left",
        "Rim Speed  Front Right", "Rim Speed  Rear Left", "Rim Speed  Rear Right"}},
      {"front_left_wheel", wheel},
      {"front_right_wheel", wheel},
      {"rear_left_wheel", wheel},
      {"rear_right_wheel", wheel},
  };
  EXPECT_EQ(Channels(), expected);
  // Only the physics-step rate is used.
  EXPECT_EQ(Tracker().GetGroups(ValueTracker::E_TRACKED_FRAME).size(), 0);
  EXPECT_EQ(Tracker().GetGroups(ValueTracker::E_TRACKED_INPUT).size(), 0);

  // The channels are the live values: the gear an int, the rest floats.
  PxVehicleDriveDynData& dyn = Dyn();
  const Core::TrackedVar* gear = Var("Engine", "Gear");
  ASSERT_NE(gear, nullptr);
  EXPECT_TRUE(gear->m_bIsInteger);
  EXPECT_EQ(static_cast<const void*>(gear->m_pValue), static_cast<const void*>(&dyn.m_uiCurrentGear));
  EXPECT_FALSE(Var("Engine", "Engine Speed(Rad/s)")->m_bIsInteger);
  EXPECT_EQ(Var("Engine", "Engine Speed(Rad/s)")->m_pValue, &dyn.m_fEnginespeed);
  EXPECT_EQ(Var("Inputs", "Accel")->m_pValue, &dyn.m_afControlAnalogVals[PxVehicleDriveDynData::eANALOG_INPUT_ACCEL]);
  EXPECT_EQ(Var("Tire", "Rim Speed  Front Right")->m_pValue,
            &Drive()->m_wheelsDynData.getBlock(0).m_afCorrectedWheelSpeeds[1]);

  dyn.setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, 0.75f);
  SubStep();
  Tracker().PhysicStepUpdate(c_fStep);
  const Core::TrackedVar* accel = Var("Inputs", "Accel");
  ASSERT_EQ(accel->m_uiValidCount, 1u);
  EXPECT_EQ(accel->GetSample(0).m_fValue, 0.75f);
  EXPECT_EQ(gear->GetSample(0).m_fValue, static_cast<float>(dyn.m_uiCurrentGear));
}

TEST_F(VehicleSdkTelemetryTest, OneThenZeroTakesTheGroupsDownOnce) {
  MakeStartedCar();
  m_pSdk->SetTelemetryMode(2);
  ASSERT_GT(ChannelCount(), 0u);
  m_pSdk->SetTelemetryMode(1);
  EXPECT_EQ(m_pSdk->GetTelemetryMode(), 1);
  EXPECT_EQ(GroupNames(), Names{});
  for (Tz5PhysicWheel* wheel : m_apWheels) EXPECT_FALSE(wheel->IsDrawingDebugCurves());

  // Someone else's group of the same name survives the change to 0.
  float other = 1.0f;
  Tracker().AddVar(&other, String("Inputs"), String("Other"), c_eStep);
  m_pSdk->SetTelemetryMode(0);
  EXPECT_EQ(m_pSdk->GetTelemetryMode(), 0);
  ASSERT_NE(Var("Inputs", "Other"), nullptr);
  EXPECT_EQ(ChannelCount(), 1u);
}

TEST_F(VehicleSdkTelemetryTest, ABikeSwitchesItsRightWheelsOnly) {
  struct Case {
    uint32_t uiClass;
    Names wheels;
  };
  const Case cases[] = {
      {0, {"front_left_wheel", "front_right_wheel", "rear_left_wheel", "rear_right_wheel"}},  // CLASS_CAR
      {1, {"front_right_wheel", "rear_right_wheel"}},                                         // CLASS_BIKE
      {2, {"front_left_wheel", "front_right_wheel", "rear_left_wheel", "rear_right_wheel"}},  // CLASS_SIDECAR
  };
  MakeStartedCar();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uiClass);
    Core::GenericStringEnum vehicleClass = Get<Core::GenericStringEnum>("Vehicle class");
    vehicleClass = c.uiClass;
    Set("Vehicle class", vehicleClass);
    m_pSdk->SetTelemetryMode(2);
    Names groups = GroupNames();
    ASSERT_EQ(groups.size(), 8u + c.wheels.size());
    EXPECT_EQ(Names(groups.begin() + 8, groups.end()), c.wheels);
    for (Tz5PhysicWheel* wheel : m_apWheels) {
      const bool right = wheel->GetSide() == Tz5PhysicWheel::E_RIGHT;
      EXPECT_EQ(wheel->IsDrawingDebugCurves(), c.uiClass != 1 || right) << wheel->GetWheelIndex();
    }
    m_pSdk->SetTelemetryMode(0);
    EXPECT_EQ(ChannelCount(), 0u);
  }
}

TEST_F(VehicleSdkTelemetryTest, StopAndRebuildLeaveTwoForOneBeforeTheDriveGoes) {
  MakeStartedCar();
  m_pSdk->SetTelemetryMode(2);
  m_pSdk->RebuildVehicle();
  EXPECT_EQ(m_pSdk->GetTelemetryMode(), 1);
  EXPECT_EQ(ChannelCount(), 0u);
  // Sampling now reads nothing of the released drive.
  Tracker().PhysicStepUpdate(c_fStep);

  // The next manage publishes the new drive.
  ASSERT_EQ(m_pSdk->Manage(*m_pContext), 0);
  EXPECT_EQ(m_pSdk->GetTelemetryMode(), 2);
  ASSERT_NE(Var("Engine", "Engine Speed(Rad/s)"), nullptr);
  EXPECT_EQ(Var("Engine", "Engine Speed(Rad/s)")->m_pValue, &Dyn().m_fEnginespeed);
  EXPECT_EQ(Var("front_left_wheel", "Tire friction")->m_pValue,
            &Drive()->m_wheelsDynData.m_pStepResults[0].m_fTireFriction);

  ASSERT_EQ(m_pCar->Stop(), 0);
  EXPECT_EQ(m_pSdk->GetDrive(), nullptr);
  EXPECT_EQ(m_pSdk->GetTelemetryMode(), 1);
  EXPECT_EQ(ChannelCount(), 0u);
  Tracker().PhysicStepUpdate(c_fStep);

  // Started again outside the editor, the asked-for telemetry comes back.
  ASSERT_EQ(m_pCar->Start(), 0);
  EXPECT_EQ(m_pSdk->GetTelemetryMode(), 2);
  EXPECT_EQ(Var("Engine", "Engine Speed(Rad/s)")->m_pValue, &Dyn().m_fEnginespeed);
}

TEST_F(VehicleSdkTelemetryTest, ShowTelemetryAsksInTheEditorAndHidesFromTwo) {
  MakeStartedCar();
  m_pContext->SetEditor(true);
  m_pSdk->ShowTelemetry(true);
  EXPECT_EQ(m_pSdk->GetTelemetryMode(), 1);
  EXPECT_EQ(ChannelCount(), 0u);
  // The editor's manage leaves the request waiting.
  ASSERT_EQ(m_pSdk->Manage(*m_pContext), 0);
  EXPECT_EQ(m_pSdk->GetTelemetryMode(), 1);

  m_pContext->SetEditor(false);
  m_pSdk->ShowTelemetry(true);
  EXPECT_EQ(m_pSdk->GetTelemetryMode(), 2);
  EXPECT_GT(ChannelCount(), 0u);
  m_pSdk->ShowTelemetry(false);
  EXPECT_EQ(m_pSdk->GetTelemetryMode(), 0);
  EXPECT_EQ(ChannelCount(), 0u);
}

TEST_F(VehicleSdkTelemetryTest, WithoutADriveTwoWaitsAsAskedFor) {
  MakeGround();
  MakeCar();
  ASSERT_EQ(m_iStartResult, 0);
  ASSERT_EQ(m_pCar->Stop(), 0);
  ASSERT_EQ(m_pSdk->GetDrive(), nullptr);
  m_pSdk->SetTelemetryMode(2);
  EXPECT_EQ(m_pSdk->GetTelemetryMode(), 1);
  EXPECT_EQ(ChannelCount(), 0u);
  m_pSdk->ShowTelemetry(true);
  EXPECT_EQ(m_pSdk->GetTelemetryMode(), 1);
}

TEST_F(VehicleSdkTelemetryTest, TheBrakeChannelsCarryTheHeatUpdatesTorque) {
  MakeStartedCar();
  m_pSdk->SetTelemetryMode(2);
  Dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_BRAKE, 0.5f);
  SubStep();
  Tracker().PhysicStepUpdate(c_fStep);
  const char* names[4] = {"Brake force Front Left", "Brake force Front Right", "Brake force Rear Left",
                          "Brake force Rear Right"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(m_pSdk->GetBrakeTorque(i), 0.0f);
    EXPECT_EQ(Var("Brake", names[i])->GetSample(0).m_fValue, m_pSdk->GetBrakeTorque(i));
  }
}

TEST_F(VehicleSdkTelemetryTest, ThePhysicsEditorShowsTheSelectedCarsTelemetry) {
  MakeGround();
  TZ5VehicleSDK* first = MakeCar(Math::Vector3(-3.0f, 0.0f, 0.35f));
  GameServices::Actor* firstCar = m_pCar;
  TZ5VehicleSDK* second = MakeCar(Math::Vector3(3.0f, 0.0f, 0.35f));
  GameServices::Actor* secondCar = m_pCar;
  ASSERT_NE(first->GetDrive(), nullptr);
  ASSERT_NE(second->GetDrive(), nullptr);

  Tz5VehiclePhysicEditor editor;
  editor.RegisterVehicle(firstCar);
  editor.RegisterVehicle(secondCar);
  EXPECT_EQ(first->GetTelemetryMode(), 2);
  EXPECT_EQ(second->GetTelemetryMode(), 0);
  // The selected car leaves the list: the next one in its place is shown.
  EXPECT_TRUE(editor.UnregisterVehicle(firstCar));
  EXPECT_EQ(second->GetTelemetryMode(), 2);
  // The car that left keeps its channels until it stops; the new one's follow.
  std::vector<const float*> engineSpeeds;
  for (const Core::TrackedGroup& group : Tracker().GetGroups(c_eStep))
    if (group.m_sName == "Engine")
      for (const Core::TrackedVar* var : group.m_aVars)
        if (var->m_sName == "Engine Speed(Rad/s)") engineSpeeds.push_back(var->m_pValue);
  EXPECT_EQ(engineSpeeds, (std::vector<const float*>{&first->GetDrive()->m_driveDynData.m_fEnginespeed,
                                                      &second->GetDrive()->m_driveDynData.m_fEnginespeed}));
}

}  // namespace
}  // namespace Arvenne::Racing::Testing
