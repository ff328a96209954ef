// The race components' reflected properties that are not the catch-up's
// rows: the start positions' one class-wide drawing switch.
#include <gtest/gtest.h>

#include "racing/race/start_positions.h"
#include "tests/racing/track/track_part_fixture.h"

namespace Arvenne::Racing::Test {
namespace {

class RacePropertyAccessors : public TrackPartFixture {
 protected:
  void TearDown() override {
    // The switch belongs to the class: leave it as the next case finds it.
    bool off = false;
    if (m_pFirst != nullptr) m_pFirst->FindMember(StringId("Draw All Positions"))->SetValue(m_pFirst, &off, true);
    TrackPartFixture::TearDown();
  }
  static bool Draws(Tz5RaceStartPosition* position) {
    bool value = false;
    position->FindMember(StringId("Draw All Positions"))->GetValue(&value, position);
    return value;
  }
  static void SetDraws(Tz5RaceStartPosition* position, bool draw) {
    position->FindMember(StringId("Draw All Positions"))->SetValue(position, &draw, true);
  }
  Tz5RaceStartPosition* m_pFirst = nullptr;
};

TEST_F(RacePropertyAccessors, DrawingEveryStartPositionIsOneSwitchForAllOfThem) {
  m_pFirst = Add<Tz5RaceStartPosition>(MakeActor("Start1"));
  Tz5RaceStartPosition* second = Add<Tz5RaceStartPosition>(MakeActor("Start2"));
  ASSERT_NE(m_pFirst, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(Draws(m_pFirst));
  SetDraws(m_pFirst, true);
  EXPECT_TRUE(Draws(second));
  EXPECT_TRUE(Draws(m_pFirst));
  // A position made afterwards sees it too.
  Tz5RaceStartPosition* third = Add<Tz5RaceStartPosition>(MakeActor("Start3"));
  EXPECT_TRUE(Draws(third));
  SetDraws(third, false);
  EXPECT_FALSE(Draws(m_pFirst));
  EXPECT_FALSE(Draws(second));
}

}  // namespace
}  // namespace Arvenne::Racing::Test
