// Racing control points: the respawn distance record, its blend (unset or
// too small values count as 15), the property on the control point, the
// record's class registration and the display switch.
#include <gtest/gtest.h>

#include "engine/reflection/class_registry.h"
#include "racing/track/racing_control_point.h"
#include "tests/racing/track/track_fixture.h"

namespace Arvenne::Racing {
namespace {

Tz5RacingCPData Respawn(float value) {
  Tz5RacingCPData data;
  data.m_fRespawnDistance = value;
  return data;
}

TEST(RacingCPData, Blend) {
  EXPECT_EQ(Tz5RacingCPData().m_fRespawnDistance, -1.0f);
  struct Case {
    const char* name;
    float a, b, t, expected;
  } cases[] = {
      {"both unset, start", -1.0f, -1.0f, 0.0f, 15.0f},
      {"both unset, middle", -1.0f, -1.0f, 0.5f, 15.0f},
      {"both unset, end", -1.0f, -1.0f, 1.0f, 15.0f},
      {"10 to 30 at 0.25", 10.0f, 30.0f, 0.25f, 15.0f},
      {"0.5 counts as 15", 0.5f, 30.0f, 0.5f, 22.5f},
      {"1 is kept", 1.0f, 3.0f, 0.5f, 2.0f},
      {"unset towards 45", -1.0f, 45.0f, 0.5f, 30.0f},
  };
  const Tz5RacingCPData blender;
  for (const Case& c : cases) {
    Tz5RacingCPData out;
    const Tz5RacingCPData a = Respawn(c.a), b = Respawn(c.b);
    blender.Interpolate(out, a, b, c.t);
    EXPECT_FLOAT_EQ(out.m_fRespawnDistance, c.expected) << c.name;
    // The stored values stay as set.
    EXPECT_EQ(a.m_fRespawnDistance, c.a) << c.name;
  }
}

class RacingControlPointTest : public Test::TrackFixture {
 protected:
  void SetUp() override {
    ASSERT_EQ(Core::ClassRegistry::CreateInstance(), 0);
    TrackFixture::SetUp();
  }
  void TearDown() override {
    TrackFixture::TearDown();
    EXPECT_EQ(Core::ClassRegistry::DestroyInstance(), 0);
  }
};

TEST_F(RacingControlPointTest, PropertyReadsAndWritesTheRecord) {
  auto* point = Add<Tz5RacingControlPoint>(MakeActor("CP", {0, 0, 0}));
  ASSERT_NE(point, nullptr);
  EXPECT_EQ(point->GetRespawnDistance(), -1.0f);
  Core::MemberTraitsInterface* member = point->FindMember(StringId("Respawn Distance"));
  ASSERT_NE(member, nullptr);
  ASSERT_TRUE(member->FromString(Factory().GetSerializationContext(), point, String("30")));
  EXPECT_EQ(point->GetData().m_fRespawnDistance, 30.0f);
  String text;
  ASSERT_TRUE(member->ToString(Factory().GetSerializationContext(), point, &text));
  EXPECT_EQ(point->GetRespawnDistance(), 30.0f);
  // The interpolable data is the embedded record.
  EXPECT_EQ(point->GetNewInterpolableData(), &point->GetData());
  // The record's member map holds its float.
  Core::StrongPtr<Tz5RacingCPData> record(QV_NEW(Memory::OT_RacingLib) Tz5RacingCPData());
  EXPECT_NE(record->FindMember(StringId("Respawn Distance")), nullptr);
}

TEST_F(RacingControlPointTest, RegisteringTwiceSucceedsAndCreatesRecords) {
  const TYPE_INFO* type = Core::TypeInfoTraits<Tz5RacingCPData>::GetTypeInfo();
  EXPECT_STREQ(type->GetTypeName().c_str(), "Tz5RacingCPData");
  // The factory registration registered it once; again answers 0 (the
  // registry's 65571 counts as done).
  ASSERT_NE(Core::ClassRegistry::GetInstance()->FindClass(type->GetTypeId()), nullptr);
  EXPECT_EQ(Core::ClassRegistry::GetInstance()->Register(type), 65571);
  EXPECT_EQ(Tz5RacingControlPoint::RegisterSubTypes(true), 0);
  Core::StrongPtr<GameServices::BaseCPData> made(GameServices::BaseCPData::NewData(type));
  ASSERT_NE(made.Get(), nullptr);
  EXPECT_EQ(static_cast<Tz5RacingCPData*>(made.Get())->m_fRespawnDistance, -1.0f);
  EXPECT_EQ(Tz5RacingControlPoint::RegisterSubTypes(false), 0);
  EXPECT_EQ(Core::ClassRegistry::GetInstance()->FindClass(type->GetTypeId()), nullptr);
}

TEST_F(RacingControlPointTest, DisplaySwitchChangesNothing) {
  auto* point = Add<Tz5RacingControlPoint>(MakeActor("CP", {0, 0, 0}));
  point->SetRespawnDistance(12.0f);
  point->SetCorner(0.5f);
  point->SetDisplay(true);
  point->SetDisplay(false);
  EXPECT_EQ(point->GetRespawnDistance(), 12.0f);
  EXPECT_EQ(point->GetCorner(), 0.5f);
  EXPECT_FALSE(point->IsAnchor());
}

}  // namespace
}  // namespace Arvenne::Racing
