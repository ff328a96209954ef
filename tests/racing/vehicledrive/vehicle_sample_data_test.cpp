// The sample car's vehicle physics files hold the values the drive fixtures
// use: TARMAC.DYN read with the engine's XML reader and property
// descriptions, key by key; GRAVEL.DYN inherits it with softer springs.
#include <gtest/gtest.h>

#include <tinyxml.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/core/xml_parser.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/host_path.h"
#include "engine/reflection/member_registry_desc.h"
#include "tests/racing/vehicledrive/drive_fixtures.h"

namespace Arvenne::Racing::Testing {
namespace {

using Core::MemberRegistryDesc;

const char* const c_apWheelNames[4] = {"front_left_wheel", "front_right_wheel", "rear_left_wheel", "rear_right_wheel"};
constexpr const char* c_pRigidBody = "Arvenne::GameServices::RigidBody";

// A property's expected value: numbers (a scalar, the components of a
// vector, or the elements of a list), or a name.
struct Expected {
  std::vector<float> numbers;
  bool list = false;
  std::string name;
};
Expected Num(float v) { return {{v}, false, {}}; }
Expected Vec(std::initializer_list<float> v) { return {v, false, {}}; }
Expected List(const std::vector<float>& v) { return {v, true, {}}; }
Expected Name(const char* n) { return {{}, false, n}; }

using Table = std::map<std::string, Expected>;

// The fixture's values under the keys the vehicle component and the physic
// wheels spell.
Table RigidBodyTable(const SampleCar& c) {
  return {{"Mass", Num(c.m_fMass)},
          {"CenterOfMassOffset",
           Vec({c.m_centreOfMassOffset.x, c.m_centreOfMassOffset.y, c.m_centreOfMassOffset.z})}};
}

Table VehicleTable(const SampleCar& c) {
  Table t = {
      {"Chassis inertia tensor",
       Vec({c.m_chassisInertiaTensor.x, c.m_chassisInertiaTensor.y, c.m_chassisInertiaTensor.z})},
      {"Engine Peak torque", Num(c.m_fPeakTorque)},
      {"Engine Max Omega (rad/s)", Num(c.m_fMaxOmega)},
      {"Engine idling Omega(rad/s) ", Num(c.m_fIdleOmega)},
      {"Engine Moment of inertia", Num(c.m_fEngineMOI)},
      {"EngineDampingRateFullThrottle", Num(c.m_fDampingFullThrottle)},
      {"EngineDampingRateZeroThrottleClutchEngaged ", Num(c.m_fDampingZeroThrottleEngaged)},
      {"EngineDampingRateZeroThrottleClutchDisengaged ", Num(c.m_fDampingZeroThrottleDisengaged)},
      {"Engine torque curve length", Num(static_cast<float>(c.m_torqueCurve.size()))},
      {"Gearbox ratios", List(c.m_forwardRatios)},
      {"Gearbox reverse ratio", Num(c.m_fReverseRatio)},
      {"Gearbox final ratio", Num(c.m_fFinalRatio)},
      {"Gearbox switch time", Num(c.m_fUpSwitchTime)},
      {"Gearbox down switch time", Num(c.m_fDownSwitchTime)},
      {"Gearbox gear change time ratio", Num(c.m_fGearChangeTimeRatio)},
      {"Auto Gearbox Up ratios", List(c.m_autoUpRatios)},
      {"Auto Gearbox Down ratios", List(c.m_autoDownRatios)},
      {"Auto Gearbox Slip Allowed Pct", List(c.m_autoSlipAllowedPct)},
      {"Auto Gearbox Latency Time", Num(c.m_fAutoLatency)},
      {"Clutch strength", Num(c.m_fClutchStrength)},
      {"Differential type", Name(c.m_pDifferentialType)},
      {"Differential FrontRearSplit", Num(c.m_fFrontRearSplit)},
      {"Differential FrontLeftRightSplit", Num(c.m_fFrontLeftRightSplit)},
      {"Differential RearLeftRightSplit", Num(c.m_fRearLeftRightSplit)},
      {"Front Max Torque Accel", Num(c.m_fFrontMaxTorqueAccel)},
      {"Central Max Torque Accel", Num(c.m_fCentralMaxTorqueAccel)},
      {"Rear Max Torque Accel", Num(c.m_fRearMaxTorqueAccel)},
      {"Front Max Torque Brake", Num(c.m_fFrontMaxTorqueBrake)},
      {"Central Max Torque Brake", Num(c.m_fCentralMaxTorqueBrake)},
      {"Rear Max Torque Brake", Num(c.m_fRearMaxTorqueBrake)},
      {"Sharpness", Num(c.m_fSharpness)},
      {"Front Anti-Roll bar strength ", Num(c.m_fFrontAntiRoll)},
      {"Rear Anti-Roll bar strength", Num(c.m_fRearAntiRoll)},
      {"Vehicle gravity (m/s2)", Num(c.m_fGravity)},
      {"Vehicle extra gravity (m/s2)", Num(c.m_fExtraGravity)},
      {"Aero Drag force(N) at saturation speed", Num(c.m_fDragForce)},
      {"Drag Aero saturation speed KMH", Num(c.m_fDragSaturationSpeedKmh)},
      {"ABS Front Bias", Num(c.m_afAbsBias[0])},
      {"ABS Rear Bias", Num(c.m_afAbsBias[1])},
      {"ABS Front Sharpness", Num(c.m_afAbsSharpness[0])},
      {"ABS Rear Sharpness", Num(c.m_afAbsSharpness[1])},
  };
  for (size_t i = 0; i < c.m_torqueCurve.size(); ++i)
    t["Engine torque curve P" + std::to_string(i + 1)] = Vec({c.m_torqueCurve[i].first, c.m_torqueCurve[i].second});
  return t;
}

Table WheelTable(const SampleCar& c, uint32_t wheel) {
  const uint32_t axle = wheel / 2;
  Table t = {
      {"Wheel Radius", Num(c.m_fWheelRadius)},
      {"Wheel Mass", Num(c.m_fWheelMass)},
      {"Wheel MOI", Num(c.m_fWheelMOI)},
      {"Damping rate", Num(c.m_fWheelDampingRate)},
      {"Wheel Max Steer angle", Num(c.m_afMaxSteer[axle])},
      {"Wheel Max Brake Torque", Num(c.m_afMaxBrakeTorque[axle])},
      {"Wheel Max Handbrake Torque", Num(c.m_afMaxHandbrakeTorque[axle])},
      {"Suspension Spring Strength", Num(c.m_fSpringStrength)},
      {"Suspension compression Damping", Num(c.m_fCompressionDamping)},
      {"Suspension extension Damping", Num(c.m_fExtensionDamping)},
      {"Suspension MaxCompression", Num(c.m_fMaxCompression)},
      {"Suspension MaxDroop", Num(c.m_fMaxDroop)},
      {"Suspension force application Offset", Num(c.m_fSuspensionForceOffset)},
      {"LatStiffX", Num(c.m_fLatStiffX)},
      {"LatStiffY", Num(c.m_fLatStiffY)},
      {"LongitudinalStiffnessPerUnitGravity", Num(c.m_fLongStiffness)},
      {"CamberStiffnessPerUnitGravity", Num(c.m_fCamberStiffness)},
  };
  for (int i = 0; i < 5; ++i)
    t["Wheel Grip Curve P" + std::to_string(i + 1)] = Vec({c.m_aafGripCurve[i][0], c.m_aafGripCurve[i][1]});
  return t;
}

// Numbers of a property text: "a;b;c" components, "a,b,c" a list (the
// engine's float-list text), or one number.
bool ParseNumbers(const std::string& text, bool list, std::vector<float>& out) {
  out.clear();
  const char separator = list ? ',' : ';';
  const char* p = text.c_str();
  for (;;) {
    char* end = nullptr;
    out.push_back(std::strtof(p, &end));
    if (end == p) return false;
    p = end;
    if (*p == '\0') break;
    if (*p != separator) return false;
    ++p;
  }
  return true;
}

class SampleCarFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Core::FileSystemController::CreateInstance(), 0);
    const Core::PhysicalPath folder = Core::HostPath::FromPosix(ARVENNE_DATA_DIR "/COMMON");
    ASSERT_EQ(Core::FileSystemController::GetInstance()->Mount(folder, Core::E_DEFAULT), 0);
    ASSERT_EQ(Core::FileSystemController::GetInstance()->AddAlias(Core::VirtualPath("DATA:/"), folder), 0);
  }
  void TearDown() override { EXPECT_EQ(Core::FileSystemController::DestroyInstance(), 0); }

  // The props of a component element (top level, or inside a wheel element).
  static void ReadProps(const TiXmlDocument& doc, const char* element, const char* component, MemberRegistryDesc& desc) {
    const TiXmlElement* node = doc.FirstChildElement(element);
    ASSERT_NE(node, nullptr) << element;
    if (component) {
      node = node->FirstChildElement(component);
      ASSERT_NE(node, nullptr) << element << "/" << component;
    }
    const TiXmlElement* props = node->FirstChildElement("props");
    ASSERT_NE(props, nullptr) << element;
    ASSERT_EQ(desc.DeserializeFromXml(props), 0);
    // Written sorted by name without regard to case.
    const auto& list = desc.GetProperties();
    for (int i = 1; i < list.size(); ++i)
      EXPECT_FALSE(MemberRegistryDesc::AbstractProperty::LessThanPredicate(list[i], list[i - 1]))
          << element << ": " << list[i]->name.c_str() << " after " << list[i - 1]->name.c_str();
  }

  static void Compare(const MemberRegistryDesc& desc, const Table& table, const std::string& where) {
    EXPECT_EQ(desc.GetProperties().size(), table.size()) << where;
    for (const MemberRegistryDesc::Property* property : desc.GetProperties()) {
      const std::string key = property->name.c_str();
      const auto found = table.find(key);
      if (found == table.end()) {
        ADD_FAILURE() << where << ": unexpected key \"" << key << "\"";
        continue;
      }
      ASSERT_EQ(property->type, MemberRegistryDesc::Property::PT_Generic);
      const std::string text = static_cast<const MemberRegistryDesc::GenericProperty*>(property)->value.c_str();
      const Expected& expected = found->second;
      if (!expected.name.empty()) {
        EXPECT_EQ(text, expected.name) << where << " " << key;
        continue;
      }
      std::vector<float> numbers;
      ASSERT_TRUE(ParseNumbers(text, expected.list, numbers)) << where << " " << key << " = " << text;
      ASSERT_EQ(numbers.size(), expected.numbers.size()) << where << " " << key;
      for (size_t i = 0; i < numbers.size(); ++i)
        EXPECT_NEAR(numbers[i], expected.numbers[i], 1e-4f * std::max(1.0f, std::fabs(expected.numbers[i])))
            << where << " " << key << " [" << i << "]";
    }
  }
};

TEST_F(SampleCarFiles, TarmacHoldsTheFixtureValues) {
  const SampleCar car;
  Core::XMLParser xml;
  ASSERT_EQ(xml.OpenFile(Core::VirtualPath("DATA:/VEHICLES/SAMPLE_RALLY/TARMAC.DYN")), 0);
  const TiXmlDocument& doc = xml.GetDocument();
  const TiXmlElement* instance = doc.FirstChildElement("InstanceOf");
  ASSERT_NE(instance, nullptr);
  EXPECT_STREQ(instance->Attribute("value"), "");

  MemberRegistryDesc rigid, vehicle;
  ReadProps(doc, c_pRigidBody, nullptr, rigid);
  Compare(rigid, RigidBodyTable(car), c_pRigidBody);
  ReadProps(doc, "TZ5VehicleSDK", nullptr, vehicle);
  Compare(vehicle, VehicleTable(car), "TZ5VehicleSDK");
  for (uint32_t i = 0; i < 4; ++i) {
    MemberRegistryDesc wheel, grip;
    ReadProps(doc, c_apWheelNames[i], "Tz5PhysicWheel", wheel);
    Compare(wheel, WheelTable(car, i), c_apWheelNames[i]);
    ReadProps(doc, c_apWheelNames[i], "Tz5TyreGrip", grip);
    EXPECT_TRUE(grip.GetProperties().empty());
  }
}

TEST_F(SampleCarFiles, GravelInheritsTarmacWithSofterSprings) {
  const SampleCar car;
  ASSERT_LT(car.m_fGravelSpringStrength, car.m_fSpringStrength);
  Core::XMLParser xml;
  ASSERT_EQ(xml.OpenFile(Core::VirtualPath("DATA:/VEHICLES/SAMPLE_RALLY/GRAVEL.DYN")), 0);
  const TiXmlDocument& doc = xml.GetDocument();
  ASSERT_NE(doc.FirstChildElement("InstanceOf"), nullptr);
  EXPECT_STREQ(doc.FirstChildElement("InstanceOf")->Attribute("value"), "DATA:/VEHICLES/SAMPLE_RALLY/TARMAC.DYN");
  MemberRegistryDesc rigid, vehicle;
  ReadProps(doc, c_pRigidBody, nullptr, rigid);
  ReadProps(doc, "TZ5VehicleSDK", nullptr, vehicle);
  EXPECT_TRUE(rigid.GetProperties().empty());
  EXPECT_TRUE(vehicle.GetProperties().empty());
  for (uint32_t i = 0; i < 4; ++i) {
    MemberRegistryDesc wheel;
    ReadProps(doc, c_apWheelNames[i], "Tz5PhysicWheel", wheel);
    Compare(wheel, {{"Suspension Spring Strength", Num(car.m_fGravelSpringStrength)}}, c_apWheelNames[i]);
  }

  // The softer car still rests inside its travel.
  SampleCar gravel;
  gravel.m_fSpringStrength = gravel.m_fGravelSpringStrength;
  SampleDrive drive(gravel);
  drive.build();
  drive.run(1.0f);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_FALSE(drive.m_aWheelResults[i].m_bIsInAir);
    EXPECT_LT(drive.m_aWheelResults[i].m_fSuspJounce, gravel.m_fMaxCompression);
    EXPECT_GT(drive.m_aWheelResults[i].m_fSuspJounce, 0.0f);
  }
}

}  // namespace
}  // namespace Arvenne::Racing::Testing
