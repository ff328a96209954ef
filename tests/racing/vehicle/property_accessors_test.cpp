// The vehicle components' reflected properties as editors, levels and
// scripts see them: per class, the value written, the value read back, the
// value the component holds and, for the dynamics component, the value its
// drive receives.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "racing/vehicle/surface_noise.h"
#include "racing/vehicle/vehicle.h"
#include "racing/vehicle/vehicle_carac.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "racing/vehicledrive/vehicle_drive4w.h"
#include "tests/racing/vehicle/car_fixture.h"

namespace Arvenne::Racing {
namespace {

using Sdk = TZ5VehicleSDK;
using Drive = PxVehicleDrive4W;

struct SdkRow {
  const char* name;
  float written;
  float read;
  std::function<float(const Sdk&)> held;
  // What the drive holds afterwards (null: the value is not the drive's).
  std::function<float(const Drive&)> pushed;
};

class PropertyAccessors : public CarFixture {
 protected:
  void SetUp() override {
    CarFixture::SetUp();
    Factory().RegisterComponent<Tz5VehicleCarac>(StringId("Racing"));
    Factory().RegisterComponent<Tz5Vehicle>(StringId("Racing"));
    Factory().RegisterComponent<Tz5SurfaceNoiseControlPoint>(StringId("Racing"));
  }
};

TEST_F(PropertyAccessors, TheDynamicsComponentConvertsLimitsAndPushesIntoItsDrive) {
  Sdk* sdk = Add<Sdk>(MakeActor("car"));
  Drive* drive = createDrive4W(4);
  sdk->SetDrive(drive);
  const auto engine = [](const Drive& d) { return d.m_driveSimData.getEngineData(); };
  const auto gears = [](const Drive& d) { return d.m_driveSimData.getGearsData(); };
  const auto diff = [](const Drive& d) { return d.m_driveSimData.getDiffData(); };
  const auto turbo = [](const Drive& d) { return d.m_driveSimData.getTurboData(); };
  const SdkRow rows[] = {
      // Speeds held in m/s, shown in km/h.
      {"Traction Control Min Speed KMH", 100.0f, 100.0f,
       [](const Sdk& s) { return s.GetExtendedBlock().m_fTractionMinSpeed; }, nullptr},
      {"Traction Control Max interpolation Speed KMH", -10.0f, 0.0f,
       [](const Sdk& s) { return s.GetExtendedBlock().m_fTractionFullSpeed; }, nullptr},
      {"Drag Aero saturation speed KMH", 0.5f, 1.0f,
       [](const Sdk& s) { return s.GetExtendedBlock().m_fDragSaturationSpeed; }, nullptr},
      {"Aero saturation speed KMH", 100.0f, 100.0f, nullptr, nullptr},
      // The reverse ratio shows positive and is held negative.
      {"Gearbox reverse ratio", 3.5f, 3.5f,
       [](const Sdk& s) { return s.GetGearsBlock().m_afRatios[PxVehicleGearsData::eREVERSE]; },
       [&](const Drive& d) { return gears(d).m_afRatios[PxVehicleGearsData::eREVERSE]; }},
      {"Gearbox reverse ratio", -2.0f, 0.0f,
       [](const Sdk& s) { return s.GetGearsBlock().m_afRatios[PxVehicleGearsData::eREVERSE]; },
       [&](const Drive& d) { return gears(d).m_afRatios[PxVehicleGearsData::eREVERSE]; }},
      {"Gearbox final ratio", 4.5f, 4.5f, [](const Sdk& s) { return s.GetGearsBlock().m_fFinalRatio; },
       [&](const Drive& d) { return gears(d).m_fFinalRatio; }},
      {"Gearbox switch time", 0.3f, 0.3f, [](const Sdk& s) { return s.GetGearsBlock().m_fUpSwitchTime; },
       [&](const Drive& d) { return gears(d).m_fUpSwitchTime; }},
      {"Manual Gearbox clutched penalty time", -1.0f, 0.0f, nullptr, nullptr},
      // Engine.
      {"Engine Peak torque", -5.0f, -5.0f, [](const Sdk& s) { return s.GetEngineBlock().m_fPeakTorque; },
       [&](const Drive& d) { return engine(d).m_fPeakTorque; }},
      {"EngineDampingRateFullThrottle", 5.0f, 3.0f,
       [](const Sdk& s) { return s.GetEngineBlock().m_fDampingRateFullThrottle; },
       [&](const Drive& d) { return engine(d).m_fDampingRateFullThrottle; }},
      {"EngineDampingRateFullThrottle", 0.0f, 0.001f,
       [](const Sdk& s) { return s.GetEngineBlock().m_fDampingRateFullThrottle; },
       [&](const Drive& d) { return engine(d).m_fDampingRateFullThrottle; }},
      // The drive refuses an engine without a rev limit: the value is held,
      // and the engine pushes stay refused until the limit is set again.
      {"Engine Max Omega (rad/s)", -1.0f, 0.0f, [](const Sdk& s) { return s.GetEngineBlock().m_fMaxOmega; }, nullptr},
      {"Engine Max Omega (rad/s)", 650.0f, 650.0f, [](const Sdk& s) { return s.GetEngineBlock().m_fMaxOmega; },
       [&](const Drive& d) { return engine(d).m_fMaxOmega; }},
      // Differential.
      {"Sharpness", -1.0f, 0.0f, [](const Sdk& s) { return s.GetDifferentialBlock().m_fSharpness; },
       [&](const Drive& d) { return diff(d).m_fSharpness; }},
      {"Differential FrontRearSplit", 1.5f, 1.0f,
       [](const Sdk& s) { return s.GetDifferentialBlock().m_fFrontRearSplit; },
       [&](const Drive& d) { return diff(d).m_fFrontRearSplit; }},
      // Turbo, clutch, automatic gearbox.
      {"Turbo Max RPM", -1.0f, 0.0f, [](const Sdk& s) { return s.GetTurboBlock().m_fMaxTurboSpeed; },
       [&](const Drive& d) { return turbo(d).m_fMaxTurboSpeed; }},
      {"Clutch strength", -1.0f, 0.0f, [](const Sdk& s) { return s.GetClutchBlock().m_fStrength; },
       [](const Drive& d) { return d.m_driveSimData.getClutchData().m_fStrength; }},
      {"AutoBoxAccelRPMScaleBias", 2.0f, 1.0f, [](const Sdk& s) { return s.GetAutoBoxBlock().m_fThrottleScaleBias; },
       [](const Drive& d) { return d.m_driveSimData.getAutoBoxData().m_fThrottleScaleBias; }},
      // Grip and torque factors.
      {"Extra grip on brake", -1.0f, -0.99f, nullptr, nullptr},
      {"Extra grip on brake", -0.5f, -0.5f, nullptr, nullptr},
      {"Torque factor", -1.0f, 0.0f, nullptr, nullptr},
      {"TorqueFactor Speed Off", -3.0f, 0.0f, nullptr, nullptr},
      {"Boost power", -3.0f, -3.0f, nullptr, nullptr},
      // A new tank is a full tank.
      {"FuelTankCapacityInKG", 60.0f, 60.0f, [](const Sdk& s) { return s.GetFuel(); }, nullptr},
  };
  for (const SdkRow& row : rows) {
    SCOPED_TRACE(row.name);
    SCOPED_TRACE(row.written);
    Set(*sdk, row.name, row.written);
    EXPECT_NEAR(Get<float>(*sdk, row.name), row.read, 1e-4f * std::max(1.0f, std::fabs(row.read)));
    if (row.held) {
      // Speeds are held in m/s, the reverse ratio negated.
      const bool kmh = std::string(row.name).find("KMH") != std::string::npos;
      const bool reverse = std::string(row.name) == "Gearbox reverse ratio";
      const float expected = kmh ? row.read / 3.6f : reverse ? -row.read : row.read;
      EXPECT_NEAR(row.held(*sdk), expected, 1e-4f * std::max(1.0f, std::fabs(expected)));
      if (row.pushed) {
        EXPECT_EQ(row.pushed(*drive), row.held(*sdk));
      }
    }
  }
  EXPECT_NEAR(sdk->GetExtendedBlock().m_fTractionMinSpeed, 27.78f, 0.01f);

  // Flags: one member shown twice; the soft-tyre visual needs soft tyres.
  Set(*sdk, "Allow fuel consumption", true);
  EXPECT_TRUE(Get<bool>(*sdk, "FuelConsumptionEnabled"));
  Set(*sdk, "FuelConsumptionEnabled", false);
  EXPECT_FALSE(Get<bool>(*sdk, "Allow fuel consumption"));
  Set(*sdk, "Allow soft tires", false);
  Set(*sdk, "Allow soft tires visual", true);
  EXPECT_FALSE(Get<bool>(*sdk, "Allow soft tires visual"));
  Set(*sdk, "Allow soft tires", true);
  EXPECT_TRUE(Get<bool>(*sdk, "Allow soft tires visual"));
  EXPECT_EQ(sdk->GetExtendedBlock().m_uiSoftTyres, 1u);
  // A 32-bit flag stores 1 or 0 and reaches the drive.
  Set(*sdk, "Turbo Activated", true);
  EXPECT_TRUE(Get<bool>(*sdk, "Turbo Activated"));
  EXPECT_EQ(sdk->GetTurboBlock().m_uiActivated, 1u);
  EXPECT_EQ(turbo(*drive).m_uiActivated, 1u);
  Set(*sdk, "ABS Enable", true);
  EXPECT_EQ(sdk->GetExtendedBlock().m_uiAbs, 1u);
  Set(*sdk, "ABS Enable", false);
  EXPECT_EQ(sdk->GetExtendedBlock().m_uiAbs, 0u);
  // A vector from three consecutive floats, in member order.
  Set(*sdk, "Tires torque ratios", Math::Vector3(0.2f, 0.3f, 0.5f));
  EXPECT_EQ(Get<Math::Vector3>(*sdk, "Tires torque ratios"), Math::Vector3(0.2f, 0.3f, 0.5f));
  EXPECT_EQ(sdk->GetExtendedBlock().m_afTyreTorqueRatios[0], 0.2f);
  EXPECT_EQ(sdk->GetExtendedBlock().m_afTyreTorqueRatios[2], 0.5f);
  // An empty ratio list reads back empty.
  Set(*sdk, "Gearbox ratios", Array<float>());
  EXPECT_TRUE(Get<Array<float>>(*sdk, "Gearbox ratios").empty());
  sdk->SetDrive(nullptr);
  releaseDrive(drive);
}

TEST_F(PropertyAccessors, TheWheelHandsItsValuesToItsBlocksAndComputesItsMomentOfInertia) {
  MakeCar();
  Tz5PhysicWheel& wheel = *m_apWheels[0];
  const struct {
    const char* name;
    float written;
    std::function<float(const Tz5PhysicWheel&)> held;
  } rows[] = {
      {"Wheel Mass", 20.0f, [](const Tz5PhysicWheel& w) { return w.GetWheelData().m_fMass; }},
      {"Damping rate", 0.4f, [](const Tz5PhysicWheel& w) { return w.GetWheelData().m_fDampingRate; }},
      {"Wheel Max Steer angle", 0.6f, [](const Tz5PhysicWheel& w) { return w.GetWheelData().m_fMaxSteer; }},
      {"LatStiffX", 2.5f, [](const Tz5PhysicWheel& w) { return w.GetTireData().m_fLatStiffX; }},
      {"Suspension Spring Strength", 35000.0f,
       [](const Tz5PhysicWheel& w) { return w.GetSuspensionData().m_fSpringStrength; }},
      {"Tire Damping", 150.0f, [](const Tz5PhysicWheel& w) { return w.GetSuspensionData().m_fTyreDamping; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Set(wheel, row.name, row.written);
    EXPECT_EQ(Get<float>(wheel, row.name), row.written);
    EXPECT_EQ(row.held(wheel), row.written);
  }
  Set(wheel, "Suspension Progressive enabled", true);
  EXPECT_TRUE(Get<bool>(wheel, "Suspension Progressive enabled"));
  EXPECT_EQ(wheel.GetSuspensionData().m_uiProgressive, 1u);
  // Mass × 0.5 × radius², whatever the stored moment of inertia.
  Set(wheel, "Wheel Radius", 0.35f);
  Set(wheel, "Wheel MOI", 7.0f);
  EXPECT_FLOAT_EQ(Get<float>(wheel, "Physical computed MOI"), 20.0f * 0.5f * 0.35f * 0.35f);
  EXPECT_NEAR(Get<float>(wheel, "Physical computed MOI"), 1.225f, 1e-6f);
}

TEST_F(PropertyAccessors, CharacteristicsAndTheVehicleStoreTheirValuesUnchanged) {
  GameServices::Actor* car = MakeActor("car");
  Tz5VehicleCarac* carac = Add<Tz5VehicleCarac>(car);
  for (const char* name : {"Deceleration time from top speed", "TimeToMaxSteering", "TimeToResetSteering"}) {
    SCOPED_TRACE(name);
    Set(*carac, name, -2.5f);
    EXPECT_EQ(Get<float>(*carac, name), -2.5f);
  }
  EXPECT_EQ(carac->GetTimeToMaxSteering(), -2.5f);
  Set(*carac, "SpeedRef", Array<float>{50.0f, 100.0f});
  EXPECT_EQ(Get<Array<float>>(*carac, "SpeedRef").size(), 2);
  EXPECT_EQ(carac->GetSpeedRefs()[1], 100.0f);
  Set(*carac, "TurningRadius", Array<float>());
  EXPECT_TRUE(Get<Array<float>>(*carac, "TurningRadius").empty());

  Tz5Vehicle* vehicle = Add<Tz5Vehicle>(MakeActor("other"));
  Set(*vehicle, "Usual handicap", -0.25f);
  EXPECT_EQ(Get<float>(*vehicle, "Usual handicap"), -0.25f);
}

TEST_F(PropertyAccessors, ASurfaceNoiseControlPointStoresItsValuesUnchanged) {
  Tz5SurfaceNoiseControlPoint* point = Add<Tz5SurfaceNoiseControlPoint>(MakeActor("noise"));
  using P = Tz5SurfaceNoiseParams;
  const struct {
    const char* name;
    float written;
    std::function<float(const P&)> held;
  } rows[] = {
      {"Noise Amplitude", 0.04f, [](const P& p) { return p.m_fAmplitude; }},
      {"Noise Granularity", -2.0f, [](const P& p) { return p.m_fGranularity; }},
      {"Noise Up Ratio", 1.5f, [](const P& p) { return p.m_fUpRatio; }},
      {"Noise Wheel Susp Ratio", 0.7f, [](const P& p) { return p.m_fWheelSuspRatio; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Set(*point, row.name, row.written);
    EXPECT_EQ(Get<float>(*point, row.name), row.written);
    EXPECT_EQ(row.held(point->GetParams()), row.written);
  }
}

}  // namespace
}  // namespace Arvenne::Racing
