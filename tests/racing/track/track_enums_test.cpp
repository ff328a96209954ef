// The track's name tables, the bit a channel tests and the switches shared
// by every track part.
#include "racing/track/track_enums.h"

#include <gtest/gtest.h>

#include <string>

namespace Arvenne::Racing::Test {
namespace {

struct Row {
  const char* name;
  int value;
  uint64_t data;
};

template <class E>
void ExpectTable(const std::vector<Row>& rows, int endValue) {
  ASSERT_EQ(E::GetCount(), rows.size() + 1);
  for (size_t i = 0; i < rows.size(); ++i) {
    const Core::StringEnumerator& entry = E::GetStart()[i];
    EXPECT_STREQ(entry.m_Name.c_str(), rows[i].name);
    EXPECT_EQ(entry.m_iValue, rows[i].value) << rows[i].name;
    EXPECT_EQ(entry.m_uiData, rows[i].data) << rows[i].name;
  }
  const Core::StringEnumerator& end = E::GetStart()[rows.size()];
  EXPECT_STREQ(end.m_Name.c_str(), "The end");
  EXPECT_EQ(end.m_iValue, endValue);
}

TEST(TrackEnums, NameTables) {
  ExpectTable<Tz5TrackSplineKind>({{"Track Spline", 0, 1}, {"Path Spline 01", 1, 2}, {"Path Spline 02", 2, 3}}, 3);
  ExpectTable<Tz5TrackPointBehaviour>({{"E_TRACKPOINTBEHAVIOUR_SHORTEST", 0, 0},
                                       {"E_TRACKPOINTBEHAVIOUR_LONGEST", 1, 0},
                                       {"E_TRACKPOINTBEHAVIOUR_RANDOM", 2, 0}},
                                      3);
  ExpectTable<Tz5TrackChannel>({{"Channel01", 0, 1}, {"Channel01_FLAG", 1, 0}, {"Channel01_IMPL", 0, 0},
                                {"Channel02", 1, 2}, {"Channel02_FLAG", 2, 0}, {"Channel02_IMPL", 1, 0},
                                {"Channel03", 2, 4}, {"Channel03_FLAG", 4, 0}, {"Channel03_IMPL", 2, 0},
                                {"Channel04", 3, 8}, {"Channel04_FLAG", 8, 0}, {"Channel04_IMPL", 3, 0}},
                               4);
}

TEST(TrackEnums, AChannelTestsTheBitItsEntryHolds) {
  struct Case {
    uint32_t index;
    int bit;
  };
  // Index 3 is "Channel02": bit 1. The terminator and beyond test nothing.
  const Case cases[] = {{0, 0}, {1, 1}, {3, 1}, {5, 1}, {6, 2}, {7, 4}, {9, 3}, {10, 8}, {12, -1}, {40, -1}};
  for (const Case& c : cases) {
    Tz5TrackChannel channel;
    channel.SetIndex(c.index);
    EXPECT_EQ(GetTrackChannelBit(channel), c.bit) << c.index;
    const Core::Bitfield only = c.bit >= 0 ? Core::Bitfield(1u << c.bit) : Core::Bitfield(0xFFFFFFFFu);
    EXPECT_EQ(IsTrackChannelSet(only, channel), c.bit >= 0) << c.index;
    EXPECT_FALSE(IsTrackChannelSet(Core::Bitfield(c.bit >= 0 ? ~(1u << c.bit) : 0u), channel)) << c.index;
  }
  Tz5TrackChannel channel02;
  ASSERT_TRUE(channel02.SetValue("Channel02"));
  EXPECT_EQ(channel02.GetIndex(), 3u);
  EXPECT_TRUE(IsTrackChannelSet(Core::Bitfield(0b10u), channel02));
}

TEST(TrackEnums, SharedEnumerationAndDrawSwitches) {
  EXPECT_EQ(&GetTrackChannelEnumeration(), &GetTrackChannelEnumeration());
  EXPECT_EQ(GetTrackChannelEnumeration().GetElementCount(), 13u);
  EXPECT_EQ(Tz5TrackPartDrawSwitches::DrawAIBorders().GetValue(), 0u);
  EXPECT_EQ(Tz5TrackPartDrawSwitches::DrawRadiusCurvatures().GetValue(), 0u);
  EXPECT_EQ(Tz5TrackPartDrawSwitches::DrawSplines().GetValue(), 1u);
  const Core::StringEnumeration* names = Tz5TrackPartDrawSwitches::DrawSplines().GetAvailableFlagsEnumeration();
  ASSERT_NE(names, nullptr);
  EXPECT_STREQ(names->GetFirstElement()->m_Name.c_str(), "Track Spline");
  EXPECT_TRUE(Tz5TrackPartDrawSwitches::DrawSplines().IsSet(E_TRACK_SPLINE));
}

}  // namespace
}  // namespace Arvenne::Racing::Test
