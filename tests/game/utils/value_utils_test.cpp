#include "game/utils/hyl_value_utils.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

namespace {

std::u16string U(const Arvenne::WString& text) { return std::u16string(text.c_str(), text.size()); }

TEST(HylValueUtils, FormatGroupedNumber) {
  struct Case {
    int value;
    const char16_t* prefix;
    const char16_t* separator;
    const char16_t* expected;
  };
  const Case cases[] = {
      {1234567, u"", u",", u"1,234,567"},
      {-5, u"$", u",", u"-$5"},
      {1000, u"", u".", u"1.000"},
      {0, u"", u",", u"0"},
      {999, u"", u",", u"999"},
      {1000005, u"", u" ", u"1 000 005"},
      {-1234, u"", u",", u"-1,234"},
      {INT_MAX, u"", u",", u"2,147,483,647"},
      // The lowest int formats from its 64-bit magnitude.
      {INT_MIN, u"#", u",", u"-#2,147,483,648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(U(HylUtils::FormatGroupedNumber(c.value, c.prefix, c.separator)), std::u16string(c.expected));
  }
}

TEST(HylValueUtils, FormatDateAndFloat) {
  std::tm t{};
  t.tm_year = 121;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 9;
  t.tm_min = 7;
  t.tm_sec = 2;
  EXPECT_EQ(U(HylUtils::FormatDate(t, false)), u"03/05/2021");
  EXPECT_EQ(U(HylUtils::FormatDate(t, true)), u"03/05/2021 09:07:02");

  struct Case {
    float value;
    int decimals;
    const char16_t* expected;
  };
  const Case cases[] = {
      {3.14159f, 1, u"3.1"}, {3.14159f, 2, u"3.14"},  {3.14159f, 3, u"3.142"}, {3.14159f, 4, u"3.1416"},
      {3.14159f, 5, u"3.14159"}, {3.6f, 0, u"4"}, {3.6f, 6, u"4"}, {-2.25f, -1, u"-2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decimals);
    EXPECT_EQ(U(HylUtils::FormatFloat(c.value, c.decimals)), std::u16string(c.expected));
  }
}

TEST(HylValueUtils, ByteQuantisation) {
  struct Case {
    float value;  // the value quantised, or the byte dequantised
    float min;
    float max;
    int quantised;
    float dequantised;
  };
  const Case cases[] = {
      {1.0f, -1.0f, 1.0f, 255, 1.0f},         // byte 1 dequantises to the step above -1
      {-1.0f, -1.0f, 1.0f, 0, -1.0f + 2.0f / 255.0f},
      {5.0f, -1.0f, 1.0f, 255, -1.0f + 10.0f / 255.0f},  // clamped to max
      {0.0f, -1.0f, 1.0f, 127, -1.0f},
      {300.0f, 0.0f, 1000.0f, 300, 300.0f},   // wide ranges step by 1
      {2.0f, 3.0f, 3.0f, 0, 3.0f},            // an empty range
      {2.0f, 5.0f, 1.0f, 0, 5.0f},            // a reversed range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " in " << c.min << ".." << c.max);
    EXPECT_EQ(HylUtils::QuantizeToByte(c.value, c.min, c.max), c.quantised);
  }
  EXPECT_FLOAT_EQ(HylUtils::DequantizeByte(255, -1.0f, 1.0f), 1.0f);
  EXPECT_FLOAT_EQ(HylUtils::DequantizeByte(0, -1.0f, 1.0f), -1.0f);
  EXPECT_FLOAT_EQ(HylUtils::DequantizeByte(200, 0.0f, 1000.0f), 200.0f);
  EXPECT_EQ(HylUtils::DequantizeByte(7, 3.0f, 3.0f), 3.0f);
  EXPECT_EQ(HylUtils::DequantizeByte(7, 5.0f, 1.0f), 5.0f);
  EXPECT_EQ(HylUtils::QuantizeToByte(NAN, 0.0f, 1.0f), 0);
  EXPECT_EQ(HylUtils::QuantizeToByte(1.0f, 0.0f, 1e30f), 1);
}

TEST(HylValueUtils, ComparisonsAndIndices) {
  const float a = 1.0f, b = 1.05f, small = 0.01f, large = 0.1f;
  EXPECT_FALSE(HylUtils::IsNearlyEqual(&a, &b, &small));
  EXPECT_TRUE(HylUtils::IsNearlyEqual(&a, &b, &large));
  EXPECT_TRUE(HylUtils::IsWithin110Percent(100, 110.0f));
  EXPECT_FALSE(HylUtils::IsWithin110Percent(100, 110.5f));

  Arvenne::Array<int> values{3, 5, 9};
  HylUtils::ToDeltas(values);
  EXPECT_EQ(values, (Arvenne::Array<int>{3, 2, 4}));
  Arvenne::Array<int> none;
  HylUtils::ToDeltas(none);
  EXPECT_TRUE(none.empty());

  struct Case {
    int index, first, count;
    bool forward;
    int expected;
  };
  const Case cases[] = {
      {0, 0, 5, false, 4}, {4, 0, 5, true, 0}, {2, 0, 5, true, 3}, {2, 0, 5, false, 1},
      {3, 5, 4, true, 3},   // count below first: unchanged
      {3, 0, 0, true, 3},   // no entries: unchanged, nothing divided by 0
      {3, -2, -1, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.index << "," << c.first << "," << c.count << "," << c.forward);
    EXPECT_EQ(HylUtils::CycleIndex(c.index, c.first, c.count, c.forward), c.expected);
  }
}

TEST(HylValueUtils, EnumerationMappings) {
  struct ClockCase {
    const char* name;
    int clock;
  };
  const ClockCase clocks[] = {{"Dawn", 800}, {"Noon", 1200}, {"Evening", 1800}, {"Night", 2200}};
  for (const ClockCase& c : clocks) EXPECT_EQ(HylUtils::TimeOfDayToClock(HylTimeOfDay::FromName(c.name)), c.clock) << c.name;
  EXPECT_EQ(HylUtils::TimeOfDayToClock(HylTimeOfDay::FromValue(99)), 1200);

  const int stageTypes[][2] = {{0, 3}, {1, 1}, {2, 0}, {3, 2}, {4, 3}, {-1, 3}};
  for (const auto& row : stageTypes)
    EXPECT_EQ(HylUtils::ToStageType(row[0]).GetIntValue(), row[1]) << row[0];
  EXPECT_STREQ(HylUtils::ToStageType(1).GetName(), "SS");
  EXPECT_STREQ(HylUtils::ToStageType(2).GetName(), "ES");
  EXPECT_STREQ(HylUtils::ToStageType(3).GetName(), "SSS");

  struct NameCase {
    const char* name;
    bool suspension;
  };
  const NameCase names[] = {
      {"Suspension", true},          {"SuspensionStiffness Front", true}, {"Brake Bias", true},
      {"brake bias", false},         {"Max Brake Torque", true},          {"Wheel Max Brake Torque", true},
      {"Wheel Max Handbrake Torque", true}, {"Wheel Max Steer angle", true}, {"CamberStiffnessPerUnitGravity", true},
      {"camber at max compression", true},  {"camber at max drop", true},    {"camber at rest", true},
      {"Camber at rest", false},     {"suspension", false},               {"", false},
      {"Engine Torque", false},
  };
  for (const NameCase& c : names) EXPECT_EQ(HylUtils::IsSuspensionProperty(c.name), c.suspension) << c.name;
}

}  // namespace
