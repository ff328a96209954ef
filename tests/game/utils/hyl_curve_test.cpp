// The game's normalised curve: loading from a Lua list of pairs and the
// evaluations over it, each over the curve's edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/lua/lua_script.h"
#include "game/utils/hyl_curve.h"
#include "game/utils/hyl_string_utils.h"

namespace {

class HylCurveTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(m_xHost.Create(), 0); }
  // Loads the curve from a Lua expression.
  bool Load(HylCurve& curve, const char* expression) {
    lua_State* L = m_xHost.GetLuaState();
    EXPECT_EQ(luaL_dostring(L, (std::string("return ") + expression).c_str()), 0);
    const bool result = curve.Load(L, -1);
    lua_pop(L, 1);
    return result;
  }
  Arvenne::Core::LuaScript m_xHost;
};

TEST_F(HylCurveTest, Loads) {
  struct Case {
    const char* list;
    bool result;
    int points;
  };
  const Case cases[] = {
      {"{ { 0, 0 }, { 1, 2 } }", true, 2},
      {"{ { 0, 0 }, { 0.5, 1 } }", false, 2},
      {"{}", false, 0},
      {"{ { 0, 0 }, { 3 }, { 1, 1 } }", true, 2},
      {"{ { 0, 'x' }, { 1, 1, 9 } }", true, 2},
  };
  for (const Case& c : cases) {
    HylCurve curve;
    EXPECT_EQ(Load(curve, c.list), c.result) << c.list;
    EXPECT_EQ(curve.GetPoints().size(), c.points) << c.list;
  }
  HylCurve kept({{0.0f, 1.0f}, {1.0f, 2.0f}});
  EXPECT_FALSE(Load(kept, "5"));
  EXPECT_EQ(kept.GetPoints().size(), 2);
}

TEST_F(HylCurveTest, Evaluates) {
  const HylCurve curve({{0.0f, 10.0f}, {1.0f, 20.0f}});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x;
    float value;
    float clamped;
  };
  const Case cases[] = {{0.5f, 15.0f, 15.0f}, {-3.0f, 10.0f, 10.0f}, {7.0f, 20.0f, 20.0f}, {-0.5f, 10.0f, 10.0f},
                        {2.0f, 20.0f, 20.0f}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(HylUtils::EvaluateCurve(curve.GetPoints(), c.x), c.value) << c.x;
    EXPECT_FLOAT_EQ(HylUtils::EvaluateClampedCurve(curve, c.x), c.clamped) << c.x;
  }
  EXPECT_TRUE(std::isnan(HylUtils::EvaluateCurve(curve.GetPoints(), nan)));
  EXPECT_FLOAT_EQ(HylUtils::EvaluateClampedCurve(curve, nan), 10.0f);
  const HylCurve single({{0.5f, 3.0f}});
  EXPECT_FLOAT_EQ(HylUtils::EvaluateCurve(single.GetPoints(), 0.7f), 0.7f);
  EXPECT_FLOAT_EQ(HylUtils::EvaluateClampedCurve(single, 2.0f), 1.0f);
  EXPECT_FLOAT_EQ(HylUtils::EvaluateCurveInverse(curve.GetPoints(), 15.0f), 0.5f);
  EXPECT_FLOAT_EQ(HylUtils::EvaluateCurveInverse(curve.GetPoints(), 5.0f), 0.0f);
  EXPECT_FLOAT_EQ(HylUtils::RemapClamped(5.0f, 1.0f, 1.0f, 7.0f, 9.0f), 7.0f);
  EXPECT_FLOAT_EQ(HylUtils::RemapClamped(nan, 0.0f, 1.0f, 7.0f, 9.0f), 7.0f);
}

TEST(HylStringUtils, TruncateAtChar) {
  struct Case {
    const char* text;
    bool fromStart;
    const char* result;
  };
  const Case cases[] = {{"A/B/C.DYN", false, "A/B"}, {"A/B/C.DYN", true, "A"}, {"PLAIN", false, "PLAIN"}, {"", true, ""}};
  for (const Case& c : cases)
    EXPECT_STREQ(HylUtils::TruncateAtChar(Arvenne::String(c.text), '/', c.fromStart).c_str(), c.result) << c.text;
}

}  // namespace
