// The track components' reflected properties: the AI node marker's values and
// its two flags each on its own member, and a spline part's channels handed
// out and taken in as copies.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/bitfield.h"
#include "racing/track/spline_track_part.h"
#include "racing/track/track_control_points.h"
#include "tests/racing/track/track_part_fixture.h"

namespace Arvenne::Racing::Test {
namespace {

template <class T>
T Read(const Core::MemberRegistry& object, const char* name) {
  T value{};
  if (Core::MemberTraitsInterface* member = object.FindMember(StringId(name))) member->GetValue(&value, &object);
  return value;
}

template <class T>
void Write(Core::MemberRegistry& object, const char* name, const T& value) {
  Core::MemberTraitsInterface* member = object.FindMember(StringId(name));
  ASSERT_NE(member, nullptr) << name;
  member->SetValue(&object, &value, true);
}

class TrackPropertyAccessors : public TrackPartFixture {};

TEST_F(TrackPropertyAccessors, TheAINodeMarkerStoresItsValuesUnchangedAndEachFlagOnItsOwn) {
  auto* marker = Add<Tz5TrackAINodeMarker>(MakeActor("Node"));
  ASSERT_NE(marker, nullptr);
  using D = Tz5TrackAINodeData;
  const struct {
    const char* name;
    float written;
    std::function<float(const D&)> held;
  } rows[] = {
      {"Ratio Curve Sensitivity", -0.5f, [](const D& d) { return d.m_fRatioCurveSensitivity; }},
      {"Ratio Target Distance", 40.0f, [](const D& d) { return d.m_fRatioTargetDistance; }},
      {"Max Ratio Offset", 2.5f, [](const D& d) { return d.m_fMaxRatioOffset; }},
      {"Probability To Use OffsetRatio", 1.5f, [](const D& d) { return d.m_fProbabilityToUseOffsetRatio; }},
      {"Max Distance Jumps", 12.0f, [](const D& d) { return d.m_fMaxDistanceJumps; }},
      {"Max Speed", -3.0f, [](const D& d) { return d.m_fMaxSpeed; }},
      {"Max Target Distance", 80.0f, [](const D& d) { return d.m_fMaxTargetDistance; }},
      {"Angle", 370.0f, [](const D& d) { return d.m_fAngle; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Write(*marker, row.name, row.written);
    EXPECT_EQ(Read<float>(*marker, row.name), row.written);
    EXPECT_EQ(row.held(marker->GetData()), row.written);
  }
  Write(*marker, "AI Use Wall Avoidance", true);
  Write(*marker, "AI Can Overtake", false);
  EXPECT_TRUE(Read<bool>(*marker, "AI Use Wall Avoidance"));
  EXPECT_FALSE(Read<bool>(*marker, "AI Can Overtake"));
  EXPECT_TRUE(marker->GetData().m_bAIUseWallAvoidance);
  EXPECT_FALSE(marker->GetData().m_bAICanOvertake);
  Write(*marker, "AI Can Overtake", true);
  Write(*marker, "AI Use Wall Avoidance", false);
  EXPECT_TRUE(Read<bool>(*marker, "AI Can Overtake"));
  EXPECT_FALSE(Read<bool>(*marker, "AI Use Wall Avoidance"));
}

TEST_F(TrackPropertyAccessors, ASplinePartsChannelsAreCopiesBothWays) {
  auto* part = Add<Tz5SplineTrackPart>(MakeActor("Part"));
  ASSERT_NE(part, nullptr);
  Core::Bitfield written(0x5u);
  Write(*part, "Channels", written);
  // The caller's set is the caller's: changing it afterwards changes nothing.
  written = Core::Bitfield(0x2u);
  EXPECT_EQ(part->GetChannels().GetValue(), 0x5u);
  Core::Bitfield read = Read<Core::Bitfield>(*part, "Channels");
  EXPECT_EQ(read.GetValue(), 0x5u);
  read = Core::Bitfield(0x8u);
  EXPECT_EQ(part->GetChannels().GetValue(), 0x5u);
}

}  // namespace
}  // namespace Arvenne::Racing::Test
