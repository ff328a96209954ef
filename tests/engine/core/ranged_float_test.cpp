#include "engine/core/ranged_float.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/support/log_capture.h"

using namespace Arvenne::Core;

namespace {

struct Fields {
  float value, minimum, middle, maximum;
};

template <class T>
Fields Read(const T& x) {
  return {x.GetValue(), x.GetMin(), x.GetMid(), x.GetMax()};
}

template <class T>
struct Case {
  const char* what;
  Fields start;
  std::function<void(T&)> apply;
  Fields expected;
};

template <class T>
void RunCases(const std::initializer_list<Case<T>>& cases) {
  for (const Case<T>& c : cases) {
    T x(c.start.value, c.start.minimum, c.start.middle, c.start.maximum);
    c.apply(x);
    const Fields got = Read(x);
    EXPECT_FLOAT_EQ(got.value, c.expected.value) << c.what;
    EXPECT_FLOAT_EQ(got.minimum, c.expected.minimum) << c.what;
    EXPECT_FLOAT_EQ(got.middle, c.expected.middle) << c.what;
    EXPECT_FLOAT_EQ(got.maximum, c.expected.maximum) << c.what;
  }
}

}  // namespace

TEST(RangedFloat, EditsKeepTheValueAndMiddleInsideTheRange) {
  using R = RangedFloat;
  RunCases<R>({
      {"value clamped", {5, 0, 4, 10}, [](R& x) { x.SetValue(12); }, {10, 0, 4, 10}},
      {"empty range collapses", {1, 2, 2, 2}, [](R& x) { x.SetValue(3); }, {3, 3, 3, 3}},
      {"force below", {5, 0, 4, 10}, [](R& x) { x.ForceValue(-2); }, {-2, -2, 4, 10}},
      {"force above", {5, 0, 4, 10}, [](R& x) { x.ForceValue(15); }, {15, 0, 4, 15}},
      {"force with middle", {5, 0, 4, 10}, [](R& x) { x.ForceValueAndMid(15); }, {15, 0, 15, 15}},
      {"min above all", {5, 0, 4, 10}, [](R& x) { x.SetMin(12); }, {12, 12, 12, 12}},
      {"min above value", {5, 0, 4, 10}, [](R& x) { x.SetMin(6); }, {6, 6, 6, 10}},
      {"max below all", {5, 0, 4, 10}, [](R& x) { x.SetMax(-1); }, {-1, -1, -1, -1}},
      {"max below value", {5, 0, 4, 10}, [](R& x) { x.SetMax(4.5f); }, {4.5f, 0, 4, 4.5f}},
      {"mid above max", {5, 0, 4, 10}, [](R& x) { x.SetMid(11); }, {5, 0, 11, 11}},
      {"mid below min", {5, 0, 4, 10}, [](R& x) { x.SetMid(-3); }, {5, -3, -3, 10}},
      {"ratio", {5, 0, 4, 10}, [](R& x) { x.SetRatio(0.25f); }, {2.5f, 0, 4, 10}},
      // Ratios are not clamped: past either end the value leaves the range.
      {"ratio past the top", {5, 0, 4, 10}, [](R& x) { x.SetRatio(3); }, {30, 0, 4, 10}},
      {"ratio below the bottom", {5, 0, 4, 10}, [](R& x) { x.SetRatio(-0.5f); }, {-5, 0, 4, 10}},
      {"ratio about middle past the top", {5, 0, 4, 10}, [](R& x) { x.SetRatioUsingMid(1.5f); }, {16, 0, 4, 10}},
      {"ratio about middle below", {5, 0, 4, 10}, [](R& x) { x.SetRatioUsingMid(-0.5f); }, {-4, 0, 4, 10}},
      {"ratio 0 about middle", {5, 0, 4, 10}, [](R& x) { x.SetRatioUsingMid(0); }, {0, 0, 4, 10}},
      {"ratio 0.75 about middle", {5, 0, 4, 10}, [](R& x) { x.SetRatioUsingMid(0.75f); }, {7, 0, 4, 10}},
      {"ratio 0.25 about middle", {5, 0, 4, 10}, [](R& x) { x.SetRatioUsingMid(0.25f); }, {2, 0, 4, 10}},
      {"ratio near half", {5, 0, 4, 10}, [](R& x) { x.SetRatioUsingMid(0.500005f); }, {4, 0, 4, 10}},
      {"ratio ends", {5, 0, 4, 10}, [](R& x) { x.SetRatioUsingMid(1); }, {10, 0, 4, 10}},
  });
}

TEST(RelativeRangedFloat, EditsKeepTheValueInsideTheRangeAroundTheMiddle) {
  using R = RelativeRangedFloat;
  RunCases<R>({
      {"value clamped", {5, -1, 5, 2}, [](R& x) { x.SetValue(9); }, {7, -1, 5, 2}},
      {"value clamped below", {5, -1, 5, 2}, [](R& x) { x.SetValue(0); }, {4, -1, 5, 2}},
      {"empty range recentres", {5, 0, 5, 0}, [](R& x) { x.SetValue(9); }, {9, 0, 9, 0}},
      {"positive min offset", {5, -1, 5, 2}, [](R& x) { x.SetMin(1); }, {5, 0, 5, 2}},
      {"min raises value", {3, -3, 5, 2}, [](R& x) { x.SetMin(-1); }, {4, -1, 5, 2}},
      {"negative max offset", {6, -1, 5, 2}, [](R& x) { x.SetMax(-1); }, {5, -1, 5, 0}},
      {"mid drags value", {5, -1, 5, 2}, [](R& x) { x.SetMid(10); }, {9, -1, 10, 2}},
      // The range follows the forced value and holds it, even when the
      // offsets are lopsided.
      {"force above", {5, -3, 5, 1}, [](R& x) { x.ForceValue(9); }, {9, -3, 8, 1}},
      {"force below", {5, -3, 5, 1}, [](R& x) { x.ForceValue(0); }, {0, -3, 3, 1}},
      {"force inside", {5, -3, 5, 1}, [](R& x) { x.ForceValue(4); }, {4, -3, 5, 1}},
      {"force with middle", {5, -3, 5, 1}, [](R& x) { x.ForceValueAndMid(9); }, {9, -3, 9, 1}},
      {"ratio top", {5, -1, 5, 2}, [](R& x) { x.SetRatioUsingMid(1); }, {7, -1, 5, 2}},
      {"ratio bottom", {5, -1, 5, 2}, [](R& x) { x.SetRatioUsingMid(0); }, {4, -1, 5, 2}},
      {"ratio half", {6, -1, 5, 2}, [](R& x) { x.SetRatioUsingMid(0.5f); }, {5, -1, 5, 2}},
      {"ratio past the top", {5, -1, 5, 2}, [](R& x) { x.SetRatioUsingMid(1.5f); }, {9, -1, 5, 2}},
      {"ratio below the bottom", {5, -1, 5, 2}, [](R& x) { x.SetRatioUsingMid(-0.5f); }, {3, -1, 5, 2}},
  });
}

TEST(RangedFloat, TextFormRoundTripsAndRejectsBadText) {
  char text[c_uiRangedFloatTextSize];
  ASSERT_TRUE(RangedFloat::Serialize(RangedFloat(1, 0, 0.5f, 2), text, sizeof text));
  EXPECT_STREQ(text, "1.000000;0.000000;2.000000");
  RangedFloat read(9, 8, 9, 10);
  ASSERT_TRUE(RangedFloat::Deserialize(read, text));
  EXPECT_EQ(read, RangedFloat(1, 0, 1, 2));

  ASSERT_TRUE(RangedFloat::Serialize(RangedFloat(-3.4e38f, -3.4e38f, 0, 3.4e38f), text, sizeof text));
  char small[8];
  EXPECT_FALSE(RangedFloat::Serialize(RangedFloat(1), small, sizeof small));

  struct Bad {
    const char* text;
    Fields expected;  // numbers read before the failure are kept
  };
  const Bad bad[] = {
      {"", {9, 8, 9, 10}},
      {"3", {3, 8, 3, 10}},
      {"3;4", {3, 4, 3, 10}},
      {"3;4;x", {3, 4, 3, 10}},
      {"3;nan;5", {3, 8, 3, 10}},
      {"inf;0;1", {9, 8, 9, 10}},
      {nullptr, {9, 8, 9, 10}},
  };
  for (const Bad& b : bad) {
    RangedFloat x(9, 8, 9, 10);
    LogCapture capture;
    EXPECT_FALSE(RangedFloat::Deserialize(x, b.text)) << (b.text ? b.text : "null");
    const Fields got = Read(x);
    EXPECT_EQ(got.value, b.expected.value) << (b.text ? b.text : "null");
    EXPECT_EQ(got.minimum, b.expected.minimum) << (b.text ? b.text : "null");
    EXPECT_EQ(got.middle, b.expected.middle) << (b.text ? b.text : "null");
    EXPECT_FALSE(capture.Take().empty());
  }

  Arvenne::Basic_string<char> asString;
  ASSERT_TRUE(RangedFloat::Serialize(RangedFloat(1, 0, 0.5f, 2), asString));
  EXPECT_STREQ(asString.c_str(), "1.000000;0.000000;2.000000");

  RelativeRangedFloat relative;
  ASSERT_TRUE(RelativeRangedFloat::Deserialize(relative, Arvenne::Basic_string<char>("5;-1;2")));
  EXPECT_EQ(relative, RelativeRangedFloat(5, -1, 5, 2));
  ASSERT_TRUE(RelativeRangedFloat::Serialize(relative, text, sizeof text));
  EXPECT_STREQ(text, "5.000000;-1.000000;2.000000");
}

TEST(RangedFloat, ConstructorsPlaceTheMiddleOnTheValue) {
  // (value, minimum, maximum) and its three-float form put the middle on the
  // value; the relative form keeps its offsets as given; the call operator
  // makes a new one with no range.
  const float values[3] = {1, 0, 2};
  struct Built {
    const char* what;
    Fields got;
    Fields expected;
  };
  const Built cases[] = {
      {"three floats", Read(RangedFloat(values)), {1, 0, 1, 2}},
      {"no floats", Read(RangedFloat(static_cast<const float*>(nullptr))), {0, 0, 0, 0}},
      {"value and range", Read(RangedFloat(3, 0, 5)), {3, 0, 3, 5}},
      {"one float", Read(RangedFloat(3)), {3, 3, 3, 3}},
      {"call", Read(RangedFloat(1, 0, 2)(4)), {4, 4, 4, 4}},
      {"relative three floats", Read(RelativeRangedFloat(values)), {1, 0, 1, 2}},
      {"relative offsets as given", Read(RelativeRangedFloat(3, 1, -1)), {3, 1, 3, -1}},
      {"relative call", Read(RelativeRangedFloat(1, -1, 2)(4)), {4, 0, 4, 0}},
  };
  for (const Built& c : cases) {
    EXPECT_FLOAT_EQ(c.got.value, c.expected.value) << c.what;
    EXPECT_FLOAT_EQ(c.got.minimum, c.expected.minimum) << c.what;
    EXPECT_FLOAT_EQ(c.got.middle, c.expected.middle) << c.what;
    EXPECT_FLOAT_EQ(c.got.maximum, c.expected.maximum) << c.what;
  }
  EXPECT_EQ(RangedFloat::RegisterSubTypes(true), 0);
  EXPECT_EQ(RelativeRangedFloat::RegisterSubTypes(false), 0);
  RangedFloat x(5, 0, 10);
  x = 12.0f;
  EXPECT_EQ(static_cast<float>(x), 10.0f);
  EXPECT_STREQ(x.GetTypeInfo()->GetTypeName().c_str(), "Arvenne::Core::RangedFloat");
}

TEST(RangedFloat, WithoutARangeSetValueMovesAllFourAndComparisonReadsOnlyTheValue) {
  RangedFloat single(5.0f);
  single.SetValue(7.0f);
  EXPECT_EQ(single.GetValue(), 7.0f);
  EXPECT_EQ(single.GetMin(), 7.0f);
  EXPECT_EQ(single.GetMid(), 7.0f);
  EXPECT_EQ(single.GetMax(), 7.0f);

  const RangedFloat narrow(0.5f, 0.0f, 1.0f);
  const RangedFloat wide(0.5f, -10.0f, 0.0f, 10.0f);
  EXPECT_TRUE(narrow == wide);
  EXPECT_FALSE(narrow != wide);
  EXPECT_FALSE(narrow == RangedFloat(0.25f, 0.0f, 1.0f));
}
