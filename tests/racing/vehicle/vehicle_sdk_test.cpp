// The vehicle dynamics component's tuning properties, their setters and
// follow-ups, its queries without a drive, its run-time switches and the
// steering override curves.
#include "racing/vehicle/vehicle_sdk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "racing/vehicledrive/vehicle_drive4w.h"
#include "tests/racing/vehicle/car_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Racing {
namespace {

constexpr float c_fNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float c_fMax = std::numeric_limits<float>::max();

struct FloatRule {
  const char* name;
  float defaultValue;
  int kind;  // 0 as is, 1 at least a, 2 within [a, b]
  float a, b;
};

// Every float property with its default and its rule, spelt as the files
// spell them (km/h properties read back in km/h).
const FloatRule c_aFloats[] = {
    {"Gearbox switch time", 0.16f, 0, 0, 0},
    {"Gearbox down switch time", 0.16f, 0, 0, 0},
    {"Manual Gearbox clutched penalty time", 0.0f, 1, 0, 0},
    {"Auto Gearbox Latency Time", 2.0f, 1, 0, 0},
    {"Semi AutoBox Gear Forced Latency", 2.0f, 0, 0, 0},
    {"Gearbox final ratio", 4.0f, 0, 0, 0},
    {"Gearbox reverse ratio", 4.0f, 1, 0, 0},
    {"Gearbox gear change time ratio", 0.5f, 0, 0, 0},
    {"Auto Gearbox Min compression ratio to Allow shift", 0.05f, 0, 0, 0},
    {"Auto Gearbox Max slip allowed up/down Pct", 20.0f, 2, 0, 100},
    {"AutoBoxAccelRPMScaleBias", 1.0f, 2, 0, 1},
    {"Clutch strength", 10.0f, 1, 0, 0},
    {"Sharpness", 1000.0f, 1, 0, 0},
    {"Differential FrontRearSplit", 0.5f, 2, 0, 1},
    {"Differential FrontLeftRightSplit", 0.5f, 2, 0, 1},
    {"Differential RearLeftRightSplit", 0.5f, 2, 0, 1},
    {"Front Max Torque Accel", 10000.0f, 1, 0, 0},
    {"Central Max Torque Accel", 10000.0f, 1, 0, 0},
    {"Rear Max Torque Accel", 10000.0f, 1, 0, 0},
    {"Front Max Torque Release", 0.0f, 1, 0, 0},
    {"Central Max Torque Release", 0.0f, 1, 0, 0},
    {"Rear Max Torque Release", 0.0f, 1, 0, 0},
    {"Front Max Torque Brake", 10000.0f, 1, 0, 0},
    {"Central Max Torque Brake", 10000.0f, 1, 0, 0},
    {"Rear Max Torque Brake", 10000.0f, 1, 0, 0},
    {"Front slip Bias", 0.0f, 1, 0, 0},
    {"Central slip Bias", 0.0f, 1, 0, 0},
    {"Rear slip Bias", 0.0f, 1, 0, 0},
    {"Engine ignition time", 0.0f, 1, 0, 0},
    {"Engine Moment of inertia", 1.0f, 1, 0, 0},
    {"Engine Peak torque", 500.0f, 0, 0, 0},
    {"Engine Max Omega (rad/s)", 600.0f, 1, 0, 0},
    {"Engine idling Omega(rad/s) ", 60.0f, 1, 0, 0},
    {"EngineDampingRateFullThrottle", 0.15f, 2, 0.001f, 3.0f},
    {"EngineDampingRateZeroThrottleClutchEngaged ", 2.0f, 2, 0.001f, 3.0f},
    {"EngineDampingRateZeroThrottleClutchDisengaged ", 0.35f, 2, 0.001f, 3.0f},
    {"FuelTankCapacityInKG", 100.0f, 0, 0, 0},
    {"EngineEfficiency", 1.0f, 0, 0, 0},
    {"Turbo Max RPM", 190000.0f, 1, 0, 0},
    {"Turbo Inertia", 2.0f, 1, 0, 0},
    {"Turbo Load Damping", 0.5f, 1, 0, 0},
    {"Turbo UnLoad Damping", 0.5f, 1, 0, 0},
    {"Turbo max Pressure", 3.0f, 1, 0, 0},
    {"Turbo dumpvalve open min turbo RPM", 80000.0f, 1, 0, 0},
    {"Turbo Antilag min turbo RPM", 60000.0f, 1, 0, 0},
    {"Chasssis Stabilisation Strength when flying", 0.0f, 1, 0, 0},
    {"Front Anti-Roll bar strength ", 0.0f, 1, 0, 0},
    {"Rear Anti-Roll bar strength", 0.0f, 1, 0, 0},
    {"ChassisToRoadFrictionCoef", 0.0f, 0, 0, 0},
    {"Aero saturation speed KMH", 200.0f, 1, 1, 0},
    {"Drag Aero saturation speed KMH", 360.0f, 1, 1, 0},
    {"Front Aero Downforce(kg) at saturation speed", 0.0f, 0, 0, 0},
    {"Rear Aero Downforce(kg) at saturation speed", 0.0f, 1, 0, 0},
    {"Aero Drag force(N) at saturation speed", 0.0f, 0, 0, 0},
    {"Additional Drag Force Throttle OFF", 0.0f, 0, 0, 0},
    {"AeroTopBottomSurface", 8.0f, 0, 0, 0},
    {"AeroSideSurface", 5.0f, 0, 0, 0},
    {"AeroFrontWingSurface", 1.0f, 0, 0, 0},
    {"AeroRearWingSurface", 1.0f, 0, 0, 0},
    {"AeroFrontWingRelativePosition", 1.0f, 0, 0, 0},
    {"AeroRearWingRelativePosition", 1.0f, 0, 0, 0},
    {"AeroFrontWingCx", 0.5f, 2, 0, 1},
    {"AeroRearWingCx", 0.5f, 2, 0, 1},
    {"AeroFrontWingCz", 0.5f, 2, 0, 3},
    {"AeroRearWingCz", 0.5f, 2, 0, 3},
    {"Torque factor", 0.0f, 1, 0, 0},
    {"Extra grip on brake", 0.0f, 1, -0.99f, 0},
    {"Tire friction multiplier", 1.0f, 1, 0, 0},
    {"TorqueFactor Speed Bias", 0.5f, 1, 0, 0},
    {"TorqueFactor Speed Full", 2.0f, 1, 0, 0},
    {"TorqueFactor Speed Decline", 20.0f, 1, 0, 0},
    {"TorqueFactor Speed Off", 30.0f, 1, 0, 0},
    {"Vehicle gravity (m/s2)", 9.8f, 1, 0.1f, 0},
    {"Vehicle extra gravity (m/s2)", 10.0f, 1, 0.1f, 0},
    {"Boost power", 10000.0f, 0, 0, 0},
    {"Boost max speed KMH", 250.0f, 0, 0, 0},
    {"Full aquaplaning speed KMH", 1000.0f, 0, 0, 0},
    {"SuspSpeedSmoothFactor", 0.05f, 2, 0, 1},
    {"SuspDampingMaxForce", c_fMax, 1, 0, 0},
    {"ShockAbsorberPxConstraintSpringStiffness", 10000.0f, 0, 0, 0},
    {"ShockAbsorberPxConstraintSpringDamping", 0.0f, 0, 0, 0},
    {"Max Speed Override for filtering KMH", -1.0f, 0, 0, 0},
    {"SteerSpeedLimitIncrease Override for filtering", -1.0f, 0, 0, 0},
    {"SteerSpeedLimitDecrease Override for filtering", -1.0f, 0, 0, 0},
    {"CounterSteerSpeedLimit  Override for filtering", -1.0f, 0, 0, 0},
    {"ABS Front Bias", 0.5f, 2, 0, 1},
    {"ABS Rear Bias", 0.8f, 2, 0, 1},
    {"ABS Front Sharpness", 4.0f, 1, 0, 0},
    {"ABS Rear Sharpness", 4.0f, 1, 0, 0},
    {"ABS AntiStoppie Bias", 100.0f, 1, 0, 0},
    {"ABS AntiStoppie Sharpness", 0.01f, 1, 0, 0},
    {"Traction Control Bias", 0.5f, 2, 0, 1},
    {"Traction Control Sharpness", 1.0f, 1, 0, 0},
    {"Traction Control Min Speed KMH", 0.0f, 1, 0, 0},
    {"Traction Control Max interpolation Speed KMH", 0.0f, 1, 0, 0},
    {"Traction Control AntiWheeling Bias", 100.0f, 1, 0, 0},
    {"Traction Control AntiWheeling Sharpness", 0.01f, 1, 0, 0},
    {"Handbrake Delay To Lock", 0.1f, 1, 0, 0},
};

class VehicleSdkTest : public CarFixture {
 protected:
  TZ5VehicleSDK* Lone() { return Add<TZ5VehicleSDK>(MakeActor("car")); }
};

TEST_F(VehicleSdkTest, FloatPropertiesDefaultsFlagsAndClamps) {
  TZ5VehicleSDK* sdk = Lone();
  for (const FloatRule& rule : c_aFloats) {
    Core::MemberTraitsInterface* member = sdk->FindMember(StringId(rule.name));
    ASSERT_NE(member, nullptr) << rule.name;
    EXPECT_EQ(member->GetTypeInfo(), Core::TypeInfoTraits<float>::GetTypeInfo()) << rule.name;
    EXPECT_EQ(member->flags, 0x200u) << rule.name;
    EXPECT_NEAR(Get<float>(*sdk, rule.name), rule.defaultValue, 1e-4f * std::fabs(rule.defaultValue)) << rule.name;
    const float low = rule.kind == 0 ? -5.0f : rule.a - 1.0f;
    const float inside = rule.kind == 2 ? 0.5f * (rule.a + rule.b) : rule.a + 2.0f;
    const float high = rule.kind == 2 ? rule.b + 1.0f : 1e6f;
    Set(*sdk, rule.name, inside);
    EXPECT_NEAR(Get<float>(*sdk, rule.name), inside, 1e-4f) << rule.name;
    Set(*sdk, rule.name, low);
    EXPECT_NEAR(Get<float>(*sdk, rule.name), rule.kind == 0 ? low : rule.a, 1e-4f) << rule.name;
    Set(*sdk, rule.name, high);
    EXPECT_NEAR(Get<float>(*sdk, rule.name), rule.kind == 2 ? rule.b : high, 0.1f) << rule.name;
    ::LogCapture log;
    Set(*sdk, rule.name, c_fNaN);
    const float afterNaN = Get<float>(*sdk, rule.name);
    EXPECT_NEAR(afterNaN, rule.kind == 0 ? high : rule.a, 0.1f) << rule.name;
  }
}

TEST_F(VehicleSdkTest, OtherPropertiesDefaultsAndFlags) {
  TZ5VehicleSDK* sdk = Lone();
  struct Case {
    const char* name;
    const char* text;
    uint32_t flags;
  };
  const Case cases[] = {
      {"Physic settings path", "", 0x200},
      {"AI Driving Setting Ref", "", 0x200},
      {"Vehicle class", "CLASS_CAR", 0x200},
      {"Differential type", "LS_4WD", 0x200},
      {"Gearbox ratios", "4,2,1.5,1.1,1", 0x200},
      {"Auto Gearbox Up ratios", "", 0x200},
      {"Engine torque curve length", "5", 0x200},
      {"Engine torque curve P2", "0.3300;1.0000", 0x200},
      {"Engine torque curve P6", "0.0000;0.0000", 0x200},
      {"Chassis inertia tensor", "1.5100;0.3900;1.5500", 0x200},
      {"Chasssis Stabilisation Strength by axes", "1.0000;0.0000;0.0000", 0x200},
      {"Chasssis Stabilisation Damping by axes", "-1.0000;-1.0000;-1.0000", 0x200},
      {"Tires torque ratios", "1.0000;1.0000;1.0000", 0x200},
      {"Auto box Allow Multiple ShiftDown", "1", 0x200},
      {"Allow progressive clutch", "0", 0x200},
      {"Progressive clutch only on first gear", "1", 0x200},
      {"FuelConsumptionEnabled", "0", 0x200},
      {"Turbo Activated", "0", 0x200},
      {"Chassis Stabilisation Always active", "0", 0x200},
      {"UseNewAero", "0", 0x200},
      {"Use new ExtraGripOnBrake", "0", 0x200},
      {"Allow soft tires", "0", 0x200},
      {"Allow soft tires visual", "0", 0x208},
      {"EnableShockAbsorberConstraint", "1", 0x200},
      {"EnableShockAbsorberPxConstraintPostHack", "1", 0x200},
      {"ShockAbsorberPxConstraintUseSpring", "0", 0x200},
      {"Allow brakes heating", "1", 0x200},
      {"Enable Flying  Test ", "0", 0x200},
      {"Override Steer curve for filtering", "0", 0x200},
      {"Override Steer speed curve for filtering", "0", 0x200},
      {"ABS Enable", "0", 0x200},
      {"Traction Control Enable", "0", 0x200},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Text(*sdk, c.name), c.text) << c.name;
    EXPECT_EQ(sdk->FindMember(StringId(c.name))->flags, c.flags) << c.name;
  }
  // The override curves are hidden tuning members.
  EXPECT_EQ(sdk->FindMember(StringId("Steer curve Override for filtering"))->flags, 0x208u);
  EXPECT_EQ(sdk->FindMember(StringId("Steer speed curve Override for filtering"))->flags, 0x208u);
  EXPECT_EQ(sdk->GetPriority(), 6);
}

TEST_F(VehicleSdkTest, SetterEdgeCases) {
  TZ5VehicleSDK* sdk = Lone();
  // The reverse ratio reads positive and is used negated.
  Set(*sdk, "Gearbox reverse ratio", 3.5f);
  EXPECT_FLOAT_EQ(Get<float>(*sdk, "Gearbox reverse ratio"), 3.5f);
  EXPECT_FLOAT_EQ(sdk->GetGearsBlock().m_afRatios[PxVehicleGearsData::eREVERSE], -3.5f);
  Set(*sdk, "Gearbox reverse ratio", -2.0f);
  EXPECT_FLOAT_EQ(Get<float>(*sdk, "Gearbox reverse ratio"), 0.0f);
  // Forward ratios: at least 0.1, the count follows.
  ASSERT_TRUE(SetText(*sdk, "Gearbox ratios", "0.05,1.8,1.2"));
  EXPECT_EQ(Text(*sdk, "Gearbox ratios"), "0.1,1.8,1.2");
  EXPECT_EQ(sdk->GetGearsBlock().m_uiNbRatios, 5u);
  EXPECT_FLOAT_EQ(sdk->GetGearsBlock().m_afRatios[2], 0.1f);
  EXPECT_FLOAT_EQ(sdk->GetGearsBlock().m_afRatios[PxVehicleGearsData::eNEUTRAL], 0.0f);
  // More than 30 forward ratios keep 30, with a warning.
  Array<float> many;
  for (int i = 0; i < 35; ++i) many.push_back(1.0f + static_cast<float>(i));
  {
    ::LogCapture log;
    Set(*sdk, "Gearbox ratios", many);
    EXPECT_FALSE(log.Take().empty());
  }
  EXPECT_EQ(sdk->GetGearRatios().size(), 30);
  EXPECT_EQ(sdk->GetGearsBlock().m_uiNbRatios, 32u);
  // Torque curve length: 3 to 20 points, resampled.
  Set(*sdk, "Engine torque curve length", 7);
  ASSERT_EQ(Get<int>(*sdk, "Engine torque curve length"), 7);
  EXPECT_NEAR(Get<Math::Vector2>(*sdk, "Engine torque curve P1").y, 0.8f, 1e-5f);
  EXPECT_NEAR(Get<Math::Vector2>(*sdk, "Engine torque curve P2").x, 1.0f / 6.0f, 1e-5f);
  EXPECT_NEAR(Get<Math::Vector2>(*sdk, "Engine torque curve P2").y, 0.8f + 0.2f * (1.0f / 6.0f) / 0.33f, 1e-4f);
  EXPECT_NEAR(Get<Math::Vector2>(*sdk, "Engine torque curve P7").y, 1.0f, 1e-5f);
  Set(*sdk, "Engine torque curve length", 2);
  EXPECT_EQ(Get<int>(*sdk, "Engine torque curve length"), 3);
  EXPECT_FLOAT_EQ(Get<Math::Vector2>(*sdk, "Engine torque curve P2").x, 0.5f);
  Set(*sdk, "Engine torque curve length", 25);
  EXPECT_EQ(Get<int>(*sdk, "Engine torque curve length"), 20);
  Set(*sdk, "Engine torque curve length", 5);
  // A point past the length changes nothing.
  const std::string before = Text(*sdk, "Engine torque curve");
  Set(*sdk, "Engine torque curve P7", Math::Vector2(0.5f, 0.5f));
  EXPECT_EQ(Get<int>(*sdk, "Engine torque curve length"), 5);
  EXPECT_EQ(Text(*sdk, "Engine torque curve P7"), "0.0000;0.0000");
  {
    ::LogCapture log;
    sdk->SetTorqueCurvePoint(9, Math::Vector2(0.5f, 0.5f));
    EXPECT_EQ(log.Errors().size(), 1u);
    sdk->SetWheelSurface(4, Tz5SurfaceNoiseParams());
    EXPECT_EQ(log.Errors().size(), 2u);
  }
  // km/h stored as m/s; soft tyres show and hide their visual switch.
  Set(*sdk, "Traction Control Min Speed KMH", 36.0f);
  EXPECT_FLOAT_EQ(sdk->GetExtendedBlock().m_fTractionMinSpeed, 10.0f);
  EXPECT_NEAR(Get<float>(*sdk, "Traction Control Min Speed KMH"), 36.0f, 1e-4f);
  Set(*sdk, "Allow soft tires", true);
  EXPECT_EQ(sdk->FindMember(StringId("Allow soft tires visual"))->flags & 8u, 0u);
  EXPECT_EQ(sdk->GetExtendedBlock().m_uiSoftTyres, 1u);
  Set(*sdk, "Allow soft tires", false);
  EXPECT_EQ(sdk->FindMember(StringId("Allow soft tires visual"))->flags & 8u, 8u);
  // One field, two names; a new tank is a full tank.
  Set(*sdk, "Allow fuel consumption", true);
  EXPECT_TRUE(Get<bool>(*sdk, "FuelConsumptionEnabled"));
  Set(*sdk, "FuelTankCapacityInKG", 60.0f);
  EXPECT_FLOAT_EQ(sdk->GetFuel(), 60.0f);
  // The ABS axle values go to both wheels of the axle.
  Set(*sdk, "ABS Rear Sharpness", 7.0f);
  EXPECT_FLOAT_EQ(sdk->GetExtendedBlock().m_afAbsSharpness[2], 7.0f);
  EXPECT_FLOAT_EQ(sdk->GetExtendedBlock().m_afAbsSharpness[3], 7.0f);
  EXPECT_FLOAT_EQ(sdk->GetExtendedBlock().m_afAbsSharpness[0], 2.0f);
  // Vectors: a NaN component becomes the lower bound.
  Set(*sdk, "Chassis inertia tensor", Math::Vector3(c_fNaN, -1.0f, 2.0f));
  EXPECT_EQ(Get<Math::Vector3>(*sdk, "Chassis inertia tensor"), Math::Vector3(0.0f, 0.0f, 2.0f));
}

TEST_F(VehicleSdkTest, WithoutADriveEveryQueryIsNeutral) {
  TZ5VehicleSDK* sdk = Lone();
  EXPECT_EQ(sdk->GetCurrentGear(), 1);
  EXPECT_EQ(sdk->GetWheelSpeed(), 0.0f);
  EXPECT_EQ(sdk->GetSpeedKmh(), 0.0f);
  EXPECT_EQ(sdk->GetForwardSpeed(), 0.0f);
  EXPECT_EQ(sdk->GetDriveEngineRotationSpeed(), 0.0f);
  EXPECT_FALSE(sdk->IsEngineOverRevving());
  EXPECT_EQ(sdk->GetEngineSpeedRatio(), 0.0f);
  EXPECT_TRUE(sdk->IsInAir());
  EXPECT_EQ(sdk->GetAverageLateralSlip(), 0.0f);
  EXPECT_EQ(sdk->GetWheelSpringStrength(0), 0.0f);
  EXPECT_FALSE(sdk->IsOutOfFuel());
  sdk->LockInNeutral(true);
  sdk->ApplyTorqueLimitPercent(50.0f);
  EXPECT_EQ(sdk->GetTorqueLimitPercent(), 100.0f);
  EXPECT_STREQ(TZ5VehicleSDK::GetWheelName(1), "front_right_wheel");
  EXPECT_EQ(TZ5VehicleSDK::GetWheelName(-1), nullptr);
}

TEST_F(VehicleSdkTest, PostObjectInitNeedsARigidBodyAndAVehicle) {
  TZ5VehicleSDK* sdk = Lone();
  GameServices::CreationDesc desc;
  ::LogCapture log;
  EXPECT_EQ(sdk->ComponentPostObjectInit(desc), 0x10000);
  EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(VehicleSdkTest, SwitchesAndFollowUpsWithADrive) {
  TZ5VehicleSDK* sdk = Lone();
  PxVehicleDrive4W* drive = createDrive4W(4);
  sdk->SetDrive(drive);
  // Downforce: a negative front value stays negative, a negative rear one is 0.
  Set(*sdk, "Front Aero Downforce(kg) at saturation speed", -20.0f);
  Set(*sdk, "Rear Aero Downforce(kg) at saturation speed", -20.0f);
  EXPECT_LT(drive->m_driveSimData.getExtendedSettings().m_fFrontDownforce, 0.0f);
  EXPECT_EQ(drive->m_driveSimData.getExtendedSettings().m_fRearDownforce, 0.0f);
  // A new gearbox reaches the drive.
  ASSERT_TRUE(SetText(*sdk, "Gearbox ratios", "3,2,1"));
  EXPECT_EQ(drive->m_driveSimData.getGearsData().m_uiNbRatios, 5u);
  // Neutral lock and release.
  drive->m_driveDynData.m_uiCurrentGear = drive->m_driveDynData.m_uiTargetGear = 3;
  drive->m_driveDynData.m_uiUseAutoGears = 1;
  sdk->LockInNeutral(true);
  EXPECT_EQ(drive->m_driveDynData.m_uiCurrentGear, 1u);
  EXPECT_EQ(drive->m_driveDynData.m_uiTargetGear, 1u);
  EXPECT_EQ(drive->m_driveDynData.m_uiUseAutoGears, 0);
  sdk->LockInNeutral(false);
  EXPECT_EQ(drive->m_driveDynData.m_uiUseAutoGears, 1);
  // Torque cap: 50 % where the curve gives 0.8 caps at 0.4 × peak torque.
  drive->m_driveDynData.m_fEnginespeed = 0.0f;
  sdk->ApplyTorqueLimitPercent(50.0f);
  EXPECT_NEAR(drive->m_driveSimData.getEngineData().m_fEngineBrakeTorqueLimit, 0.4f * 500.0f, 1e-3f);
  EXPECT_NEAR(sdk->GetEngineBlock().m_fEngineBrakeTorqueLimit, 0.4f * 500.0f, 1e-3f);
  sdk->ApplyTorqueLimitPercent(-1.0f);
  EXPECT_EQ(drive->m_driveSimData.getEngineData().m_fEngineBrakeTorqueLimit, -1.0f);
  // The wheel speed: the larger of the axles' slower wheels.
  for (uint32_t i = 0; i < 4; ++i) {
    PxVehicleWheelData wheel = drive->m_wheelsSimData.getWheelData(i);
    wheel.m_fRadius = 0.5f;
    drive->m_wheelsSimData.setWheelData(i, wheel);
    drive->m_wheelsDynData.setWheelRotationSpeed(i, i % 2 == 0 ? 20.0f : 0.0f);
  }
  EXPECT_EQ(sdk->GetWheelSpeed(), 0.0f);
  sdk->SetBoostActive(true);
  EXPECT_TRUE(sdk->IsBoostActive());
  sdk->SetDrive(nullptr);
  releaseDrive(drive);
}

TEST(SteerCurves, Normalising) {
  using V = Math::Vector2;
  struct Case {
    Array<V> in;
    Array<V> out;
  };
  Array<V> empty;
  Case cases[4];
  cases[0].out = {V(0.0f, 1.0f), V(1.0f, 0.0f)};
  cases[1].in = {V(0.4f, 0.7f)};
  cases[1].out = {V(0.0f, 0.7f), V(1.0f, 0.0f)};
  cases[2].in = {V(0.3f, 2.0f), V(0.1f, -1.0f)};
  cases[2].out = {V(0.0f, 0.0f), V(1.0f, 1.0f)};
  cases[3].in = {V(0.0f, 1.0f), V(0.5f, 0.5f), V(0.5f, 0.2f), V(1.0f, 0.0f)};
  cases[3].out = {V(0.0f, 1.0f), V(0.25f, 0.5f), V(0.5f, 0.2f), V(1.0f, 0.0f)};
  for (int c = 0; c < 4; ++c) {
    Array<V> curve = cases[c].in;
    TZ5VehicleSDK::NormalizeSteerCurve(curve);
    ASSERT_EQ(curve.size(), cases[c].out.size()) << c;
    for (int i = 0; i < curve.size(); ++i) {
      EXPECT_FLOAT_EQ(curve[i].x, cases[c].out[i].x) << c << " " << i;
      EXPECT_FLOAT_EQ(curve[i].y, cases[c].out[i].y) << c << " " << i;
    }
  }
}

TEST_F(VehicleSdkTest, DefaultSteerCurvesFillOnlyEmptyCurves) {
  TZ5VehicleSDK* sdk = Lone();
  sdk->EditSteerSpeedCurve() = {Math::Vector2(0.0f, 0.3f), Math::Vector2(1.0f, 0.3f)};
  sdk->FillDefaultSteerCurves();
  EXPECT_EQ(Text(*sdk, "Steer curve Override for filtering").substr(0, 13), "0.0000;1.0000");
  const Array<Math::Vector2>& steer = sdk->EditSteerCurve();
  ASSERT_EQ(steer.size(), 5);
  const float y[5] = {1.0f, 0.35f, 0.25f, 0.2f, 0.1f};
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(steer[i].x, 0.25f * static_cast<float>(i));
    EXPECT_FLOAT_EQ(steer[i].y, y[i]);
  }
  EXPECT_EQ(sdk->EditSteerSpeedCurve().size(), 2);
  // A reset of the steer curve leaves the other one.
  sdk->ResetSteerCurve();
  EXPECT_EQ(sdk->EditSteerSpeedCurve().size(), 2);
  Array<Math::Vector2> speed;
  TZ5VehicleSDK::GetDefaultSteerSpeedCurve(speed);
  EXPECT_FLOAT_EQ(speed[2].y, 0.4f);
}

}  // namespace
}  // namespace Arvenne::Racing
