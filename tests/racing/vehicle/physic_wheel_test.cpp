// The physic wheel's tuning properties, its place on the car, the brake
// distribution and the copies of an edit to the linked wheels.
#include "racing/vehicle/physic_wheel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/game/game_context.h"
#include "tests/racing/vehicle/car_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Racing {
namespace {

constexpr float c_fNaN = std::numeric_limits<float>::quiet_NaN();

// A float setter's rule: 0 as is, 1 at least a, 2 within [a, b].
struct FloatRule {
  const char* name;
  float defaultValue;
  int kind;
  float a, b;
};

// Every float property of the wheel with its default and its rule, spelt
// as the files spell them.
const FloatRule c_aWheelFloats[] = {
    {"Max Brake Torque", 3000.0f, 1, 0.0f, 0.0f},
    {"Brake Bias", 0.5f, 2, 0.0f, 1.0f},
    {"Wheel Radius", 0.35f, 1, 0.0f, 0.0f},
    {"Rim Radius", 0.3f, 0, 0.0f, 0.0f},
    {"Gum Deform Factor (visual)", 0.0f, 2, 0.0f, 1.0f},
    {"Wheel Mass", 40.0f, 0, 0.0f, 0.0f},
    {"Wheel Max Steer angle", 0.0f, 0, 0.0f, 0.0f},
    {"Wheel Max Handbrake Torque", 0.0f, 0, 0.0f, 0.0f},
    {"Wheel Max Brake Torque", 1500.0f, 0, 0.0f, 0.0f},
    {"LatStiffX", 2.0f, 0, 0.0f, 0.0f},
    {"LatStiffY", 17.904930f, 0, 0.0f, 0.0f},
    {"InitialLatStiffY", 0.0f, 0, 0.0f, 0.0f},
    {"LongitudinalStiffnessPerUnitGravity", 1000.0f, 0, 0.0f, 0.0f},
    {"CamberStiffnessPerUnitGravity", 5.7295775f, 0, 0.0f, 0.0f},
    {"camber at rest", 0.0f, 0, 0.0f, 0.0f},
    {"camber at max compression", 0.0f, 0, 0.0f, 0.0f},
    {"camber at max drop", 0.0f, 0, 0.0f, 0.0f},
    {"Damping rate", 0.25f, 0, 0.0f, 0.0f},
    {"Suspension Offset", 0.0f, 0, 0.0f, 0.0f},
    {"Suspension force application Offset", 0.0f, 0, 0.0f, 0.0f},
    {"Suspension Spring Strength", 35000.0f, 0, 0.0f, 0.0f},
    {"Suspension compression Damping", 4500.0f, 0, 0.0f, 0.0f},
    {"Suspension huge compression Damping", 0.0f, 0, 0.0f, 0.0f},
    {"Suspension extension Damping", 4500.0f, 0, 0.0f, 0.0f},
    {"Suspension MaxCompression", -1.0f, 0, 0.0f, 0.0f},
    {"Suspension MaxDroop", 0.1f, 0, 0.0f, 0.0f},
    {"Suspension Progressive Start Compression Bias", 0.25f, 0, 0.0f, 0.0f},
    {"Suspension Progressive End Compression Bias", 0.01f, 0, 0.0f, 0.0f},
    {"Suspension Progressive Target ratio", 10.0f, 0, 0.0f, 0.0f},
    {"Tire MaxCompression", 0.15f, 0, 0.0f, 0.0f},
    {"Tire Spring Strength", 100000.0f, 0, 0.0f, 0.0f},
    {"Tire Damping", 500.0f, 0, 0.0f, 0.0f},
};

class PhysicWheelTest : public CarFixture {};

TEST_F(PhysicWheelTest, FloatPropertiesDefaultsFlagsAndClamps) {
  MakeCar();
  // The first wheel stands alone: brake totals are not shared in this table.
  GameServices::Actor* lone = MakeActor("lone");
  Tz5PhysicWheel* wheel = Add<Tz5PhysicWheel>(lone);
  for (const FloatRule& rule : c_aWheelFloats) {
    Core::MemberTraitsInterface* member = wheel->FindMember(StringId(rule.name));
    ASSERT_NE(member, nullptr) << rule.name;
    EXPECT_EQ(member->GetTypeInfo(), Core::TypeInfoTraits<float>::GetTypeInfo()) << rule.name;
    EXPECT_EQ(member->flags, 0x200u) << rule.name;
    EXPECT_FLOAT_EQ(Get<float>(*wheel, rule.name), rule.defaultValue) << rule.name;
    const float low = rule.kind == 0 ? -5.0f : rule.a - 1.0f;
    const float inside = rule.kind == 2 ? 0.5f * (rule.a + rule.b) : rule.a + 2.0f;
    const float high = rule.kind == 2 ? rule.b + 1.0f : 1e6f;
    Set(*wheel, rule.name, inside);
    EXPECT_FLOAT_EQ(Get<float>(*wheel, rule.name), inside) << rule.name;
    Set(*wheel, rule.name, low);
    EXPECT_FLOAT_EQ(Get<float>(*wheel, rule.name), rule.kind == 0 ? low : rule.a) << rule.name;
    Set(*wheel, rule.name, high);
    EXPECT_FLOAT_EQ(Get<float>(*wheel, rule.name), rule.kind == 2 ? rule.b : high) << rule.name;
    ::LogCapture log;
    Set(*wheel, rule.name, c_fNaN);
    // At least / within give the lower bound; as is keeps the old value (warned).
    EXPECT_FLOAT_EQ(Get<float>(*wheel, rule.name), rule.kind == 0 ? high : rule.a) << rule.name;
  }
}

TEST_F(PhysicWheelTest, OtherPropertiesDefaultsAndFlags) {
  GameServices::Actor* lone = MakeActor("lone");
  Tz5PhysicWheel* wheel = Add<Tz5PhysicWheel>(lone);
  struct Case {
    const char* name;
    const char* text;
  };
  for (const Case& c : {Case{"Wheel Type ", ""}, Case{"Wheel Type", "0"}, Case{"Wheel MOI", "2.45"},
                        Case{"Wheel Grip Curve P1", "0.0000;1.0000"}, Case{"Wheel Grip Curve P2", "0.1000;1.0000"},
                        Case{"Wheel Grip Curve P3", "0.5000;1.0000"}, Case{"Wheel Grip Curve P4", "0.9000;1.0000"},
                        Case{"Wheel Grip Curve P5", "1.0000;1.0000"}, Case{"Tire torque ratio", "1.0000;1.0000;1.0000"},
                        Case{"Force vertical cast", "0"}, Case{"Suspension Progressive enabled", "0"},
                        Case{"Suspension Progressive Strength enabled", "1"},
                        Case{"Suspension Progressive Damping enabled", "1"}}) {
    EXPECT_EQ(Text(*wheel, c.name), c.text) << c.name;
    EXPECT_EQ(wheel->FindMember(StringId(c.name))->flags & 0x202u, 0x200u) << c.name;
  }
  EXPECT_FLOAT_EQ(Get<float>(*wheel, "Physical computed MOI"), 0.5f * 40.0f * 0.35f * 0.35f);
  // Without a world physic the tyre type does not change.
  Set(*wheel, "Wheel Type", 2);
  EXPECT_EQ(Get<int>(*wheel, "Wheel Type"), 0);
  // A moment of inertia of 0 or less is computed at set-up.
  Set(*wheel, "Wheel MOI", 0.0f);
  EXPECT_FLOAT_EQ(Get<float>(*wheel, "Wheel MOI"), -1.0f);
  // Grip points clamp x to [0, 1], y to [0, 5]; a y of 0 or less is an error.
  Set(*wheel, "Wheel Grip Curve P3", Math::Vector2(1.5f, 9.0f));
  EXPECT_EQ(Get<Math::Vector2>(*wheel, "Wheel Grip Curve P3"), Math::Vector2(1.0f, 5.0f));
  ::LogCapture log;
  wheel->SetFrictionArrayValue(1, 1, 0.0f);
  EXPECT_FLOAT_EQ(wheel->GetTireData().m_aafFrictionVsSlipGraph[1][1], Tz5PhysicWheel::c_fMinGripFriction);
  EXPECT_NE(log.Take().find("Friction value must be > 0"), std::string::npos);
}

TEST_F(PhysicWheelTest, PlaceOnTheCarAndGripCurveRepair) {
  MakeCar();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(m_apWheels[i]->GetWheelIndex(), i);
    EXPECT_EQ(m_apWheels[i]->GetSide(), i % 2);
    EXPECT_EQ(m_apWheels[i]->GetAxle(), i / 2);
  }
  // x = 0 counts as right, y = 0 as front; two grip points at 0.5 are spread.
  GameServices::Actor* centre = MakeActor("centre");
  Tz5PhysicWheel* wheel = Add<Tz5PhysicWheel>(centre);
  wheel->EditTireData().m_aafFrictionVsSlipGraph[1][0] = 0.5f;
  wheel->EditTireData().m_aafFrictionVsSlipGraph[1][1] = 2.0f;
  wheel->EditTireData().m_aafFrictionVsSlipGraph[2][0] = 0.5f;
  wheel->EditTireData().m_aafFrictionVsSlipGraph[2][1] = 3.0f;
  GameServices::CreationDesc desc;
  ASSERT_EQ(wheel->ComponentPostObjectInit(desc), 0);
  EXPECT_EQ(wheel->GetSide(), Tz5PhysicWheel::E_RIGHT);
  EXPECT_EQ(wheel->GetAxle(), Tz5PhysicWheel::E_FRONT);
  EXPECT_FLOAT_EQ(wheel->GetTireData().m_aafFrictionVsSlipGraph[2][0], 0.51f);
  EXPECT_FLOAT_EQ(wheel->GetTireData().m_aafFrictionVsSlipGraph[2][1], 2.0f);
}

TEST_F(PhysicWheelTest, BrakeTotalsAndBiasReachAllFourWheels) {
  MakeCar();
  Set(*m_apWheels[0], "Brake Bias", 0.6f);
  Set(*m_apWheels[0], "Max Brake Torque", 4000.0f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(m_apWheels[i]->GetWheelData().m_fMaxBrakeTorque, i < 2 ? 2400.0f : 1600.0f) << i;
    EXPECT_FLOAT_EQ(m_apWheels[i]->GetMaxBrakeTorqueTotal(), 4000.0f);
    EXPECT_FLOAT_EQ(m_apWheels[i]->GetBrakeBias(), 0.6f);
    EXPECT_FALSE(m_apWheels[i]->GetDeriveBrakes());
  }
}

TEST_F(PhysicWheelTest, BrakeTotalsDerivedFromTheWheelsAtStart) {
  MakeCar();
  for (int i = 0; i < 4; ++i) m_apWheels[i]->EditWheelData().m_fMaxBrakeTorque = i < 2 ? 2400.0f : 1600.0f;
  m_apWheels[2]->DeriveBrakeDistribution();
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(m_apWheels[i]->GetMaxBrakeTorqueTotal(), 4000.0f) << i;
    EXPECT_FLOAT_EQ(m_apWheels[i]->GetBrakeBias(), 0.6f) << i;
    EXPECT_FALSE(m_apWheels[i]->GetDeriveBrakes());
  }
}

TEST_F(PhysicWheelTest, CamberMirrorsToTheLinkedWheelsWhileTuning) {
  Tz5VehiclePhysicEditor editor;
  GameServices::Actor* car = MakeCar();
  MakeReady();
  editor.RegisterVehicle(car);
  editor.SetEditing(true);
  ASSERT_TRUE(editor.IsEditingVehicle(*m_apWheels[0]));
  // Link-all off: the other wheel of the axle gets the negation.
  Set(*m_apWheels[0], "camber at rest", 0.02f);
  const float expectedOff[4] = {0.02f, -0.02f, 0.0f, 0.0f};
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(m_apWheels[i]->GetSuspensionData().m_fCamberAtRest, expectedOff[i]) << i;
  // Link-all on: the same side equal, the other side negated.
  editor.SetLinkAllWheels(true);
  Set(*m_apWheels[3], "camber at max drop", 0.05f);
  const float expectedAll[4] = {-0.05f, 0.05f, -0.05f, 0.05f};
  for (int i = 0; i < 4; ++i)
    EXPECT_FLOAT_EQ(m_apWheels[i]->GetSuspensionData().m_fCamberAtMaxDroop, expectedAll[i]) << i;
  // An ordinary value reaches every wheel; without editing, none.
  Set(*m_apWheels[1], "Suspension Spring Strength", 41000.0f);
  for (Tz5PhysicWheel* w : m_apWheels) EXPECT_FLOAT_EQ(w->GetSuspensionData().m_fSpringStrength, 41000.0f);
  editor.SetEditing(false);
  Set(*m_apWheels[1], "Suspension Spring Strength", 30000.0f);
  EXPECT_FLOAT_EQ(m_apWheels[0]->GetSuspensionData().m_fSpringStrength, 41000.0f);
}

TEST_F(PhysicWheelTest, ContactFromTheRayAndTheWorldShift) {
  MakeCar();
  Tz5PhysicWheel& wheel = *m_apWheels[0];
  wheel.m_oRaycast.m_bHasBlock = 1;
  wheel.m_oRaycast.m_block.m_position = Math::Vector3(1.0f, 2.0f, 3.0f);
  wheel.m_oRaycast.m_block.m_normal = Math::Vector3(0.0f, 0.0f, 1.0f);
  wheel.m_oRaycast.m_block.m_fDistance = 0.4f;
  wheel.UpdateWheelContact();
  EXPECT_EQ(wheel.GetContactPosition(), Math::Vector3(1.0f, 2.0f, 3.0f));
  EXPECT_FLOAT_EQ(wheel.GetContactHeight(), 3.0f);
  Game::GameContext context;
  wheel.OnShift(context, Math::Vector3(1.0f, 1.0f, 1.0f));
  EXPECT_EQ(wheel.GetContactPosition(), Math::Vector3(0.0f, 1.0f, 2.0f));
  EXPECT_FLOAT_EQ(wheel.GetContactHeight(), 2.0f);
  // Tyre compression and the grip curve's summaries.
  EXPECT_FLOAT_EQ(wheel.GetTyreCompression(), 0.35f - 0.3f);
  EXPECT_FLOAT_EQ(wheel.GetGripCurvePeakX(), 1.0f);
  EXPECT_FLOAT_EQ(wheel.GetGripCurveLevel(), 1.0f);
  EXPECT_STREQ(Tz5PhysicWheel::GetWheelName(3), "rear_right_wheel");
  EXPECT_EQ(Tz5PhysicWheel::GetWheelName(4), nullptr);
}

}  // namespace
}  // namespace Arvenne::Racing
