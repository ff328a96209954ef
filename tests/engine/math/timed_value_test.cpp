#include "engine/math/timed_value.h"

#include <gtest/gtest.h>

#include <cmath>

using Arvenne::String;
using Arvenne::Math::TimedValueArray;

namespace {

TimedValueArray<unsigned int> Track(std::initializer_list<float> times) {
  TimedValueArray<unsigned int> track;
  unsigned int value = 0;
  for (float t : times) track.InsertKeyAtTime(t, value++);
  return track;
}

}  // namespace

TEST(TimedValue, IndexForTime) {
  struct Case {
    std::initializer_list<float> keys;
    float t;
    int index;
    float frac;
  } const cases[] = {
      {{}, 1.0f, 0, -1.0f},
      {{2.0f}, 1.0f, 0, -1.0f},
      {{2.0f}, 2.0f, 0, 0.0f},
      {{2.0f}, 3.0f, 0, 1.0f},
      {{0, 1, 2, 3}, 1.0f, 1, 0.0f},
      {{0, 1, 2, 3}, 2.0f, 2, 0.0f},
      {{0, 1, 2, 3}, 2.5f, 2, 0.5f},
      {{0, 1, 2, 3}, 0.25f, 0, 0.25f},
      {{0, 1, 2, 3}, 3.0f, 3, 0.0f},
      {{0, 1, 2, 3}, 4.0f, 3, 1.0f},
      {{0, 4}, 1.0f, 0, 0.25f},
  };
  for (const Case& c : cases) {
    const auto track = Track(c.keys);
    float frac = 99.0f;
    EXPECT_EQ(track.GetIndexForTime(c.t, &frac), c.index) << c.t;
    EXPECT_FLOAT_EQ(frac, c.frac) << c.t;
  }
  EXPECT_EQ(Track({0, 1}).GetIndexForTime(0.5f, nullptr), 0);
}

TEST(TimedValue, NaNTimeEndsTheSearch) {
  const auto track = Track({0, 1, 2, 3, 4, 5});
  float frac = 0.0f;
  const int index = track.GetIndexForTime(std::nanf(""), &frac);
  EXPECT_GE(index, 0);
  EXPECT_LT(index, 6);
}

TEST(TimedValue, SortedInsertionReplacesEqualTimes) {
  TimedValueArray<unsigned int> track;
  track.InsertKeyAtTime(2.0f, 20u);
  track.InsertKeyAtTime(0.0f, 0u);   // before the first
  track.InsertKeyAtTime(3.0f, 30u);  // after the last
  track.InsertKeyAtTime(1.0f, 10u);  // between
  track.InsertKeyAtTime(2.0f, 21u);  // existing inner time
  track.InsertKeyAtTime(3.0f, 31u);  // existing last time
  ASSERT_EQ(track.GetKeyCount(), 4);
  const float times[] = {0, 1, 2, 3};
  const unsigned values[] = {0, 10, 21, 31};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(track.GetKeyTime(i), times[i]);
    EXPECT_EQ(track.GetKeyValue(i), values[i]);
  }
}

TEST(TimedValue, TimeRange) {
  TimedValueArray<bool> track;
  EXPECT_TRUE(std::isnan(track.GetTimeLength()));
  EXPECT_TRUE(std::isnan(track.GetTimeMin()));
  EXPECT_TRUE(std::isnan(track.GetTimeMax()));
  track.InsertKeyAtTime(1.5f, true);
  EXPECT_EQ(track.GetTimeLength(), 0.0f);
  track.InsertKeyAtTime(4.0f, false);
  EXPECT_EQ(track.GetTimeMin(), 1.5f);
  EXPECT_EQ(track.GetTimeMax(), 4.0f);
  EXPECT_EQ(track.GetTimeLength(), 2.5f);
}

TEST(TimedValue, InterfaceEditsKeepOrder) {
  TimedValueArray<bool> track;
  track.InsertKeyAtTime(1.0f);  // no key yet: false
  track.InsertKeyAtTime(0.0f, true);
  track.InsertKeyAtTime(2.0f, false);
  track.InsertKeyAtTime(0.5f);  // repeats the key in force (true at 0)
  ASSERT_EQ(track.GetKeyCount(), 4);
  EXPECT_TRUE(track.GetKeyValue(1));
  EXPECT_FALSE(track.GetKeyValue(2));

  track.SetKeyTime(0, 5.0f);  // the first key moves to the end
  EXPECT_EQ(track.GetKeyTime(3), 5.0f);
  EXPECT_TRUE(track.GetKeyValue(3));
  track.SetKeyTime(0, 2.0f);  // onto an existing time: the keys merge
  EXPECT_EQ(track.GetKeyCount(), 3);
  track.RemoveKeyAtIndex(7);
  track.RemoveKeyAtIndex(-1);
  track.SetKeyTime(9, 1.0f);
  EXPECT_EQ(track.GetKeyCount(), 3);
  track.RemoveKeyAtIndex(0);
  EXPECT_EQ(track.GetKeyCount(), 2);
  EXPECT_FALSE(track.SetKeyValue(2, true));
  EXPECT_TRUE(track.SetKeyValue(1, false));
  track.Clear();
  EXPECT_EQ(track.GetKeyCount(), 0);
}

TEST(TimedValueText, StepTracksRoundTrip) {
  TimedValueArray<bool> flags;
  String text;
  ASSERT_TRUE(SerializeTimedValueBool(flags, text));
  EXPECT_STREQ(text.c_str(), "[]");
  flags.InsertKeyAtTime(0.0f, true);
  flags.InsertKeyAtTime(2.5f, false);
  SerializeTimedValueBool(flags, text);
  EXPECT_STREQ(text.c_str(), "[0=1;2.5=0]");
  TimedValueArray<bool> read;
  ASSERT_TRUE(DeserializeTimedValueBool(read, text));
  ASSERT_EQ(read.GetKeyCount(), 2);
  EXPECT_TRUE(read.GetKeyValue(0));
  EXPECT_FALSE(read.GetKeyValue(1));

  TimedValueArray<unsigned int> bits;
  ASSERT_TRUE(DeserializeTimedValueUInt32(bits, String("[1=5;1=7]")));
  ASSERT_EQ(bits.GetKeyCount(), 1);
  EXPECT_EQ(bits.GetKeyValue(0), 7u);
  bits.InsertKeyAtTime(1000000.0f, 4000000000u);
  SerializeTimedValueUInt32(bits, text);
  EXPECT_STREQ(text.c_str(), "[1=7;1e+06=4000000000]");
}

TEST(TimedValueText, ReaderGrammar) {
  struct Case {
    const char* text;
    bool ok;
    int keys;
  } const cases[] = {
      {"[0=1;2=0]", true, 2},
      {"  [ 2 = 0 ;\t0=true ]", true, 2},
      {"[]", true, 0},
      {"[0=1;2=0] ", false, 0},
      {"[0=1]x", false, 0},
      {"[0=1,2=0]", false, 0},
      {"0=1]", false, 0},
      {"[0=1", false, 0},
      {"[0 1]", false, 0},
      {"[=1]", false, 0},
      {"[0=maybe]", false, 0},
      {"", false, 0},
  };
  for (const Case& c : cases) {
    TimedValueArray<bool> track;
    track.InsertKeyAtTime(9.0f, true);
    EXPECT_EQ(DeserializeTimedValueBool(track, String(c.text)), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(track.GetKeyCount(), c.keys) << c.text;
    } else {
      ASSERT_EQ(track.GetKeyCount(), 1) << c.text;  // unchanged
      EXPECT_EQ(track.GetKeyTime(0), 9.0f);
    }
  }
}
