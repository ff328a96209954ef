// The control-point components: made by type name, their defaults, their
// properties in declaration order, the width and symmetry rules, and the
// interpolation of the records they carry.
#include "racing/track/track_control_points.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <string>
#include <vector>

#include "engine/gameservices/actor_desc.h"
#include "engine/gameservices/component.h"
#include "engine/reflection/member_registry.h"
#include "tests/racing/track/track_fixture.h"

namespace Arvenne::Racing::Test {
namespace {

template <class V>
void Write(Core::MemberRegistry* object, const char* name, const V& value) {
  Core::MemberTraitsInterface* member = object->FindMember(StringId(name));
  ASSERT_NE(member, nullptr) << name;
  member->SetValue(object, &value, true);
}

template <class V>
V Read(const Core::MemberRegistry* object, const char* name) {
  V value{};
  Core::MemberTraitsInterface* member = object->FindMember(StringId(name));
  EXPECT_NE(member, nullptr) << name;
  if (member != nullptr) member->GetValue(&value, object);
  return value;
}

std::vector<std::string> PropertyNames(const Core::MemberRegistry* object) {
  std::vector<std::string> names;
  for (Core::MemberIterator it = object->GetIterator(); it.IsValid(); ++it) names.push_back((*it)->name.c_str());
  return names;
}

class TrackControlPoints : public TrackFixture {};

TEST_F(TrackControlPoints, MadeByTypeNameWithTheirDefaultsAndProperties) {
  GameServices::Actor* actor = MakeActor("CP00", {0.0f, 0.0f, 0.0f});
  const std::vector<std::string> borderNames = {"Symmetrical Borders", "Interpolated Borders", "Left Border Width",
                                                "Right Border Width"};
  struct Case {
    const char* typeName;
    float width;
    std::vector<std::string> extra;
  };
  const Case cases[] = {
      {"Tz5TrackBorders", 15.0f, {}},
      {"Tz5TrackOuterBorders", 15.0f, {}},
      {"Tz5TrackAINodeMarker",
       10.0f,
       {"AI Can Overtake", "AI Use Wall Avoidance", "Ratio Curve Sensitivity", "Ratio Target Distance",
        "Max Ratio Offset", "Probability To Use OffsetRatio", "Max Distance Jumps", "Max Speed", "Max Target Distance",
        "Angle"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typeName);
    GameServices::Component* component = Factory().CreateComponent(StringId(c.typeName), actor, true);
    ASSERT_NE(component, nullptr);
    EXPECT_STREQ(component->GetTypeInfo()->GetTypeName().c_str(), c.typeName);
    const auto* borders = static_cast<const Tz5TrackBorders*>(component);
    EXPECT_TRUE(borders->GetSymmetricalBorders());
    EXPECT_TRUE(borders->GetInterpolatedBorders());
    EXPECT_EQ(borders->GetLeftBorderWidth(), c.width);
    EXPECT_EQ(borders->GetRightBorderWidth(), c.width);
    std::vector<std::string> expected = borderNames;
    expected.insert(expected.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(PropertyNames(component), expected);
  }
  const Tz5TrackAINodeData& data = actor->GetComponent<Tz5TrackAINodeMarker>()->GetData();
  EXPECT_EQ(Read<float>(actor->GetComponent<Tz5TrackAINodeMarker>(), "Max Speed"), 1000.0f);
  EXPECT_TRUE(data.m_bAICanOvertake);
  EXPECT_TRUE(data.m_bAIUseWallAvoidance);
  EXPECT_EQ(data.m_fRatioCurveSensitivity, 1.0f);
  EXPECT_EQ(data.m_fRatioTargetDistance, 1.0f);
  EXPECT_EQ(data.m_fMaxRatioOffset, 0.25f);
  EXPECT_EQ(data.m_fProbabilityToUseOffsetRatio, 0.5f);
  EXPECT_EQ(data.m_fMaxTargetDistance, -1.0f);
  EXPECT_EQ(data.m_fMaxDistanceJumps, -1.0f);
  EXPECT_EQ(data.m_fAngle, 0.0f);
  EXPECT_TRUE(data.m_oAIBorders.m_bEnabled);
  EXPECT_EQ(data.m_oAIBorders.m_fLeft, 0.0f);
}

TEST_F(TrackControlPoints, WidthsThatAreNotAboveZeroAreStoredAsZero) {
  GameServices::Actor* actor = MakeActor("CP00", {0.0f, 0.0f, 0.0f});
  Tz5TrackBorders* borders = Add<Tz5TrackBorders>(actor);
  borders->SetSymmetricalBorders(false);
  struct Case {
    float value, stored;
  };
  const Case cases[] = {{-3.0f, 0.0f}, {0.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {4.5f, 4.5f}};
  for (const Case& c : cases) {
    Write(borders, "Left Border Width", c.value);
    Write(borders, "Right Border Width", c.value);
    EXPECT_EQ(borders->GetLeftBorderWidth(), c.stored) << c.value;
    EXPECT_EQ(borders->GetRightBorderWidth(), c.stored) << c.value;
  }
}

TEST_F(TrackControlPoints, SymmetricalBordersCopyTheLeftWidthOnInitialisedActors) {
  struct Case {
    bool symmetrical;
    float right;
  };
  const Case cases[] = {{true, 7.0f}, {false, 3.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symmetrical);
    GameServices::Actor* actor = MakeActor("CP", {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(actor->IsInitialized());
    Tz5TrackOuterBorders* borders = Add<Tz5TrackOuterBorders>(actor);
    Write(borders, "Symmetrical Borders", false);
    Write(borders, "Left Border Width", 7.0f);
    Write(borders, "Right Border Width", 3.0f);
    Write(borders, "Symmetrical Borders", c.symmetrical);
    // Any property edit applies the rule, not only the widths.
    Write(borders, "Interpolated Borders", true);
    EXPECT_EQ(borders->GetRightBorderWidth(), c.right);
    EXPECT_EQ(borders->GetLeftBorderWidth(), 7.0f);
  }
}

TEST_F(TrackControlPoints, StoredWidthsSurviveLoadingSymmetricalBorders) {
  // A level stores both widths of symmetrical borders; while it loads, the
  // actor is not initialised and the right width stays as stored.
  GameServices::ActorDesc* desc = Factory().AllocateActorDesc();
  desc->m_sName = "CP00";
  desc->m_uiUID = 4321;
  GameServices::ComponentDesc* component = Factory().AllocateComponentDesc();
  component->m_TypeName = StringId("Tz5TrackBorders");
  for (const auto& [name, value] : {std::pair{"Left Border Width", "7"}, std::pair{"Right Border Width", "3"}}) {
    Core::MemberRegistryDesc::GenericProperty property{StringId(name)};
    property.value = value;
    component->AddOrReplaceProperty(property);
  }
  desc->m_oComponents.push_back(component);
  GameServices::Actor* actor = Factory().Produce(desc, nullptr, nullptr);
  ASSERT_NE(actor, nullptr);
  Tz5TrackBorders* borders = actor->GetComponent<Tz5TrackBorders>();
  ASSERT_NE(borders, nullptr);
  EXPECT_TRUE(borders->GetSymmetricalBorders());
  EXPECT_EQ(borders->GetLeftBorderWidth(), 7.0f);
  EXPECT_EQ(borders->GetRightBorderWidth(), 3.0f);
  // Edited once loaded, they become symmetrical.
  Write(borders, "Left Border Width", 5.0f);
  EXPECT_EQ(borders->GetRightBorderWidth(), 5.0f);
  GameServices::ActorDesc::Release(desc);
}

TEST(TrackBorderOffset, LerpFollowsTheFirstRecordsSwitch) {
  const Tz5BorderOffset b{true, 20.0f, 40.0f};
  struct Case {
    bool enabled;
    float t, left, right;
  };
  const Case cases[] = {{true, 0.0f, 10.0f, 20.0f}, {true, 0.5f, 15.0f, 30.0f},  {true, 1.0f, 20.0f, 40.0f},
                        {false, 0.0f, 10.0f, 20.0f}, {false, 0.5f, 10.0f, 20.0f}, {false, 1.0f, 10.0f, 20.0f}};
  for (const Case& c : cases) {
    const Tz5BorderOffset a{c.enabled, 10.0f, 20.0f};
    Tz5BorderOffset out{false, -1.0f, -1.0f};
    Tz5BorderOffset::Lerp(out, a, b, c.t);
    EXPECT_EQ(out.m_fLeft, c.left) << c.enabled << " " << c.t;
    EXPECT_EQ(out.m_fRight, c.right) << c.enabled << " " << c.t;
    EXPECT_FALSE(out.m_bEnabled);  // never written
  }
  Tz5BorderOffset init{false, 3.0f, 4.0f};
  init.Init();
  EXPECT_TRUE(init.m_bEnabled);
  EXPECT_EQ(init.m_fLeft + init.m_fRight, 0.0f);
}

TEST(TrackAINodeData, LerpInterpolatesBordersAndAngleOnly) {
  Tz5TrackAINodeData a;
  a.m_oAIBorders.Set(2.0f, 4.0f);
  a.m_fAngle = 0.2f;
  a.m_fMaxSpeed = 80.0f;
  a.m_bAICanOvertake = false;
  Tz5TrackAINodeData b;
  b.m_oAIBorders.Set(6.0f, 8.0f);
  b.m_fAngle = 0.4f;
  b.m_fMaxSpeed = 120.0f;
  b.m_fRatioCurveSensitivity = 3.0f;
  b.m_fMaxDistanceJumps = 9.0f;
  Tz5TrackAINodeData out;
  Tz5TrackAINodeData::Lerp(out, a, b, 0.5f);
  EXPECT_FLOAT_EQ(out.m_oAIBorders.m_fLeft, 4.0f);
  EXPECT_FLOAT_EQ(out.m_oAIBorders.m_fRight, 6.0f);
  EXPECT_FLOAT_EQ(out.m_fAngle, 0.3f);
  EXPECT_EQ(out.m_fMaxSpeed, 80.0f);
  EXPECT_FALSE(out.m_bAICanOvertake);
  EXPECT_EQ(out.m_fRatioCurveSensitivity, 1.0f);
  EXPECT_EQ(out.m_fMaxDistanceJumps, -1.0f);
  // With a's AI borders switched off, nothing moves.
  a.m_oAIBorders.m_bEnabled = false;
  Tz5TrackAINodeData::Lerp(out, a, b, 0.5f);
  EXPECT_EQ(out.m_fAngle, 0.2f);
  EXPECT_EQ(out.m_oAIBorders.m_fLeft, 2.0f);
}

}  // namespace
}  // namespace Arvenne::Racing::Test
