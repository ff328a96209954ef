// The AI settings and the AI node track marker: made by type name, their
// properties in registration order with their exact names, defaults and
// member flags, the property setters as plain stores, and the engine-brake
// curve.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/reflection/member_registry.h"
#include "racing/ai/ai_node_track_marker.h"
#include "racing/ai/ai_settings.h"
#include "tests/racing/track/track_fixture.h"

namespace Arvenne::Racing::Test {
namespace {

enum Kind { E_FLOAT, E_BOOL, E_INT, E_FLOATS };

struct Property {
  const char* name;
  Kind kind;
  const char* value;  // the default as text; "empty" for an empty list
  uint32_t flags;
};

// Checks the members of `object` against the table, in order.
void ExpectProperties(const Core::MemberRegistry* object, const std::vector<Property>& table) {
  std::vector<const Core::MemberTraitsInterface*> members;
  for (Core::MemberIterator it = object->GetIterator(); it.IsValid(); ++it) members.push_back(*it);
  ASSERT_EQ(members.size(), table.size());
  for (size_t i = 0; i < table.size(); ++i) {
    const Property& p = table[i];
    const Core::MemberTraitsInterface* member = members[i];
    SCOPED_TRACE(p.name);
    EXPECT_STREQ(member->name.c_str(), p.name);
    EXPECT_EQ(member->flags, p.flags);
    switch (p.kind) {
      case E_FLOAT: {
        ASSERT_EQ(member->GetTypeInfo(), Core::TypeInfoTraits<float>::GetTypeInfo());
        float value = std::numeric_limits<float>::quiet_NaN();
        member->GetValue(&value, object);
        EXPECT_EQ(value, std::stof(p.value));
        break;
      }
      case E_BOOL: {
        ASSERT_EQ(member->GetTypeInfo(), Core::TypeInfoTraits<bool>::GetTypeInfo());
        bool value = std::string(p.value) != "true";
        member->GetValue(&value, object);
        EXPECT_EQ(value, std::string(p.value) == "true");
        break;
      }
      case E_INT: {
        ASSERT_EQ(member->GetTypeInfo(), Core::TypeInfoTraits<int32_t>::GetTypeInfo());
        int32_t value = -12345;
        member->GetValue(&value, object);
        EXPECT_EQ(value, std::stoi(p.value));
        break;
      }
      case E_FLOATS: {
        ASSERT_EQ(member->GetTypeInfo(), Core::TypeInfoTraits<Array<float>>::GetTypeInfo());
        Array<float> value;
        value.push_back(1.0f);
        member->GetValue(&value, object);
        EXPECT_EQ(value.size(), 0);
        break;
      }
    }
  }
}

template <class V>
void Write(Core::MemberRegistry* object, const char* name, const V& value) {
  Core::MemberTraitsInterface* member = object->FindMember(StringId(name));
  ASSERT_NE(member, nullptr) << name;
  member->SetValue(object, &value, true);
}

class AISettingsTest : public TrackFixture {};

TEST_F(AISettingsTest, EveryPropertyWithItsNameDefaultAndFlag) {
  GameServices::Actor* actor = MakeActor("AI", {0.0f, 0.0f, 0.0f});
  auto* settings = static_cast<Tz5AISettings*>(Factory().CreateComponent(StringId("Tz5AISettings"), actor, true));
  ASSERT_NE(settings, nullptr);
  EXPECT_STREQ(settings->GetTypeInfo()->GetTypeName().c_str(), "Tz5AISettings");
  EXPECT_EQ(settings->GetPriority(), 3);
  // The nine stabilisation gains get no value from their defaults table: they
  // start at 0 rather than whatever the memory held.
  const std::vector<Property> table = {
      {"Jammed speed", E_FLOAT, "3", 0},
      {"Collision check", E_FLOAT, "0.5", 0},
      {"Big Jam speed", E_FLOAT, "10", 0},
      {"Big Jam check", E_FLOAT, "3", 0},
      {"Anti jammed start", E_FLOAT, "0.5", 0},
      {"Anti big jam start", E_FLOAT, "15", 0},
      {"Anti big jam sliding start", E_FLOAT, "4", 0},
      {"Anti reverse start", E_FLOAT, "0.5", 0},
      {"Anti reverse duration", E_FLOAT, "1.5", 0},
      {"Anti reverse reload", E_FLOAT, "2.2", 0},
      {"Anti jammed duration", E_FLOAT, "1.5", 0},
      {"Anti big jam duration", E_FLOAT, "3", 0},
      {"Anti jammed reload", E_FLOAT, "2.2", 0},
      {"Anti big jam reload", E_FLOAT, "0", 0},
      {"Start mode delay", E_FLOAT, "1", 0},
      {"Start reverse mode angle", E_FLOAT, "85", 0},
      {"Stop reverse mode angle", E_FLOAT, "75", 0},
      {"Display debug infos", E_BOOL, "false", 0x200},
      {"Forecast time", E_FLOAT, "0.55", 0x200},
      {"Forecast time min", E_FLOAT, "0.1", 0x200},
      {"Forecast time max", E_FLOAT, "1", 0x200},
      {"Use speed forecast time", E_BOOL, "true", 0x200},
      {"Forecast farthest", E_BOOL, "true", 0x200},
      {"Min forecast dist", E_FLOAT, "15", 0x200},
      {"Max forecast dist", E_FLOAT, "100", 0x200},
      {"Steering PID Proportionnal", E_FLOAT, "1", 0x200},
      {"Steering PID Integral", E_FLOAT, "0.5", 0x200},
      {"Steering PID Derivate", E_FLOAT, "0.5", 0x200},
      {"PID Integral duration", E_FLOAT, "0.3", 0x200},
      {"Accel PID Proportionnal", E_FLOAT, "1", 0x200},
      {"Accel PID Integral", E_FLOAT, "0.5", 0x200},
      {"Accel PID Derivate", E_FLOAT, "0.5", 0x200},
      {"Brake PID Proportionnal", E_FLOAT, "1", 0x200},
      {"Brake PID Integral", E_FLOAT, "0.5", 0x200},
      {"Brake PID Derivate", E_FLOAT, "0.5", 0x200},
      {"Speed Limiter PID Proportionnal", E_FLOAT, "4", 0x200},
      {"Speed Limiter PID Integral", E_FLOAT, "10", 0x200},
      {"Speed Limiter PID Derivate", E_FLOAT, "0", 0x200},
      {"PredictBorder Steer PID Proportionnal", E_FLOAT, "4", 0x200},
      {"PredictBorder Steer PID Integral", E_FLOAT, "0.5", 0x200},
      {"PredictBorder Steer PID Derivate", E_FLOAT, "0.025", 0x200},
      {"PredictBorder Brake PID Proportionnal", E_FLOAT, "1.5", 0x200},
      {"PredictBorder Brake PID Integral", E_FLOAT, "0.4", 0x200},
      {"PredictBorder Brake PID Derivate", E_FLOAT, "0.02", 0x200},
      {"PredictBorder Forecast Time", E_FLOAT, "0.4", 0x200},
      {"PredictBorder Minimal Speed", E_FLOAT, "45", 0x200},
      {"PredictBorder Speed Factor Max", E_FLOAT, "2.5", 0x200},
      {"PredictBorder Speed Factor Min", E_FLOAT, "0.25", 0x200},
      {"PredictBorder TargetOffset Limit For Brake Adjust", E_FLOAT, "12", 0x200},
      {"PredictBorder Steer Limit For Brake Adjust", E_FLOAT, "0.95", 0x200},
      {"PredictBorder Lateral Prediction Offset", E_FLOAT, "1.6", 0x200},
      {"PredictBorder Lateral Prediction Coeff", E_FLOAT, "0.33", 0x200},
      {"PredictBorder Use Brake For Lateral", E_BOOL, "false", 0x200},
      {"PredictBorder Start", E_INT, "1", 0x200},
      {"PredictBorder End", E_INT, "4", 0x200},
      {"PredictCol PID Proportionnal", E_FLOAT, "1", 0x200},
      {"PredictCol PID Integral", E_FLOAT, "0.5", 0x200},
      {"PredictCol PID Derivate", E_FLOAT, "0.5", 0x200},
      {"PredictStaticCol PID Proportionnal Steer", E_FLOAT, "2.75", 0x200},
      {"PredictStaticCol PID Integral Steer", E_FLOAT, "1.5", 0x200},
      {"PredictStaticCol PID Derivate Steer", E_FLOAT, "0.5", 0x200},
      {"PredictStaticCol PID Proportionnal Brake", E_FLOAT, "1.2", 0x200},
      {"PredictStaticCol PID Integral Brake", E_FLOAT, "0.75", 0x200},
      {"PredictStaticCol PID Derivate Brake", E_FLOAT, "0.25", 0x200},
      {"PredictWallAvoidance PID Proportionnal Steer", E_FLOAT, "1", 0x200},
      {"PredictWallAvoidance PID Integral Steer", E_FLOAT, "0.5", 0x200},
      {"PredictWallAvoidance PID Derivate Steer", E_FLOAT, "0.5", 0x200},
      {"PredictWallAvoidance PID Proportionnal Brake", E_FLOAT, "1", 0x200},
      {"PredictWallAvoidance PID Integral Brake", E_FLOAT, "0.5", 0x200},
      {"PredictWallAvoidance PID Derivate Brake", E_FLOAT, "0.5", 0x200},
      {"StopDist Steer PID Proportionnal", E_FLOAT, "1", 0x200},
      {"StopDist Steer PID Integral", E_FLOAT, "0.5", 0x200},
      {"StopDist Steer PID Derivate", E_FLOAT, "0.5", 0x200},
      {"StopDist Speed PID Proportionnal", E_FLOAT, "1", 0x200},
      {"StopDist Speed PID Integral", E_FLOAT, "0.5", 0x200},
      {"StopDist Speed PID Derivate", E_FLOAT, "0.5", 0x200},
      {"Display path", E_BOOL, "false", 0x200},
      {"Display PID graph", E_BOOL, "false", 0x200},
      {"Display speed control graph", E_BOOL, "false", 0x200},
      {"Force a mode", E_BOOL, "false", 0},
      {"Forced mode", E_INT, "0", 0},
      {"Rail mode distance", E_INT, "0", 0},
      {"Speed control min error", E_FLOAT, "1", 0},
      {"Speed control max error", E_FLOAT, "20", 0},
      {"Speed control max reduction", E_FLOAT, "0.2", 0},
      {"Speed control min speed", E_FLOAT, "20", 0},
      {"UseHigherTurnAnticipation", E_BOOL, "true", 0},
      {"AddDistTurnAnticip", E_FLOAT, "15", 0},
      {"DisplayTighTurnDeceleration", E_BOOL, "false", 0},
      {"FactorSensitivityTurnCare", E_FLOAT, "0.5", 0x200},
      {"WeightPenetration", E_FLOAT, "2", 0},
      {"ForceNoBoostAtAll", E_BOOL, "false", 0},
      {"BrakeEngineSpeedRef", E_FLOATS, "empty", 0x200},
      {"BrakeEngineDecel", E_FLOATS, "empty", 0x200},
      {"Stabilization Steering P", E_FLOAT, "0", 0},
      {"Stabilization Steering I", E_FLOAT, "0", 0},
      {"Stabilization Steering D", E_FLOAT, "0", 0},
      {"Stabilization Accel P", E_FLOAT, "0", 0},
      {"Stabilization Accel I", E_FLOAT, "0", 0},
      {"Stabilization Accel D", E_FLOAT, "0", 0},
      {"Stabilization Brake P", E_FLOAT, "0", 0},
      {"Stabilization Brake I", E_FLOAT, "0", 0},
      {"Stabilization Brake D", E_FLOAT, "0", 0},
  };
  ExpectProperties(settings, table);
}

TEST_F(AISettingsTest, SettersAreStoresOfTheirOwnField) {
  GameServices::Actor* actor = MakeActor("AI", {0.0f, 0.0f, 0.0f});
  Tz5AISettings* settings = Add<Tz5AISettings>(actor);
  ASSERT_NE(settings, nullptr);
  Write(settings, "StopDist Steer PID Derivate", 7.5f);
  EXPECT_EQ(settings->m_fStopDistSteerD, 7.5f);
  EXPECT_EQ(settings->m_fStopDistSpeedD, 0.5f);
  Write(settings, "Steering PID Proportionnal", 2.0f);
  Write(settings, "Use speed forecast time", false);
  Write(settings, "PredictBorder End", int32_t{9});
  EXPECT_EQ(settings->m_fSteeringP, 2.0f);
  EXPECT_EQ(settings->m_fSteeringI, 0.5f);
  EXPECT_FALSE(settings->m_bUseSpeedForecastTime);
  EXPECT_EQ(settings->m_iPredictBorderEnd, 9);
  EXPECT_EQ(settings->m_iPredictBorderStart, 1);
}

TEST_F(AISettingsTest, EngineBrakeCurve) {
  GameServices::Actor* actor = MakeActor("AI", {0.0f, 0.0f, 0.0f});
  Tz5AISettings* settings = Add<Tz5AISettings>(actor);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->GetEngineBrakeDecel(15.0f), -1.0f);
  struct Case {
    std::vector<float> speeds, decels;
    float speed, expected;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {{10.0f, 20.0f}, {2.0f, 3.0f}, 5.0f, 2.0f},
      {{10.0f, 20.0f}, {2.0f, 3.0f}, 10.0f, 2.0f},
      {{10.0f, 20.0f}, {2.0f, 3.0f}, 15.0f, 2.5f},
      {{10.0f, 20.0f}, {2.0f, 3.0f}, 20.0f, 3.0f},
      {{10.0f, 20.0f}, {2.0f, 3.0f}, 30.0f, 3.0f},
      {{10.0f, 20.0f, 40.0f}, {2.0f, 3.0f, 1.0f}, 30.0f, 2.0f},
      // One list empty: no curve.
      {{10.0f, 20.0f}, {}, 15.0f, -1.0f},
      {{}, {2.0f}, 15.0f, -1.0f},
      // Lengths that differ: only the common points count.
      {{10.0f, 20.0f, 30.0f}, {2.0f, 3.0f}, 25.0f, 3.0f},
      {{10.0f}, {2.0f, 3.0f, 4.0f}, 25.0f, 2.0f},
      // A speed that is not a number reads a value of the curve, never NaN.
      {{10.0f, 20.0f}, {2.0f, 3.0f}, nan, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.speeds.size() << " speeds, " << c.decels.size() << " at " << c.speed);
    Array<float> speeds, decels;
    for (float v : c.speeds) speeds.push_back(v);
    for (float v : c.decels) decels.push_back(v);
    Write(settings, "BrakeEngineSpeedRef", speeds);
    Write(settings, "BrakeEngineDecel", decels);
    EXPECT_EQ(settings->GetEngineBrakeDecel(c.speed), c.expected);
  }
}

class AINodeTrackMarkerTest : public TrackFixture {};

TEST_F(AINodeTrackMarkerTest, DataOnlyWithTwelveProperties) {
  GameServices::Actor* actor = MakeActor("CP00", {0.0f, 0.0f, 0.0f});
  GameServices::Component* marker = Factory().CreateComponent(StringId("Tz5AINodeTrackMarker"), actor, true);
  ASSERT_NE(marker, nullptr);
  EXPECT_STREQ(marker->GetTypeInfo()->GetTypeName().c_str(), "Tz5AINodeTrackMarker");
  const std::vector<Property> table = {
      {"Symmetric Max Lateral Offset", E_BOOL, "true", 0},
      {"Interpolate Max Lateral Offset", E_BOOL, "false", 0},
      {"Max Lateral Offset", E_FLOAT, "-1", 0},
      {"Max Lateral Offset Left", E_FLOAT, "-1", 0},
      {"Max Lateral Offset Right", E_FLOAT, "-1", 0},
      {"AI Can Overtake", E_BOOL, "true", 0},
      {"AI use Wall avoidance", E_BOOL, "true", 0},
      {"Ratio CurveSensitivity", E_FLOAT, "1", 0},
      {"Ratio Target Distance", E_FLOAT, "1", 0},
      {"Max Ratio Offset", E_FLOAT, "0.25", 0},
      {"Probability To Use OffsetRatio", E_FLOAT, "0.5", 0},
      {" Remove all restrictions", E_BOOL, "false", 0},
  };
  ExpectProperties(marker, table);
  auto* typed = static_cast<GameServices::Tz5AINodeTrackMarker*>(marker);
  Write(marker, "Max Lateral Offset Left", 4.0f);
  Write(marker, " Remove all restrictions", true);
  EXPECT_EQ(typed->m_fMaxLateralOffsetLeft, 4.0f);
  EXPECT_EQ(typed->m_fMaxLateralOffsetRight, -1.0f);
  EXPECT_TRUE(typed->m_bRemoveAllRestrictions);
  EXPECT_EQ(actor->GetComponent<GameServices::Tz5AINodeTrackMarker>(), typed);
}

}  // namespace
}  // namespace Arvenne::Racing::Test
