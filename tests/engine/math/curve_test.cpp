#include "engine/math/curve.h"

#include <gtest/gtest.h>

#include "engine/math/tangent.h"

using Arvenne::String;
using namespace Arvenne::Math;

namespace {

CurvePoint<1> Point1(float value, int kind = CURVE_SMOOTH, int mode = TANGENT_AUTO, float in = 0, float out = 0) {
  CurvePoint<1> point;
  point.m_axData[0] = {kind, mode, value, in, out};
  return point;
}

String Text(const CurveFloat& curve) {
  String text;
  EXPECT_TRUE(SerializeCurveFloat(curve, text));
  return text;
}

}  // namespace

TEST(Curve, EmptyAndSingleKey) {
  CurveVector3 curve;
  EXPECT_EQ(curve.Evaluate(1.0f), Vector3(0.0f));
  curve.InsertKeyAtTime(2.0f, Vector3(1, 2, 3));
  for (float t : {-5.0f, 2.0f, 7.0f}) EXPECT_EQ(curve.Evaluate(t), Vector3(1, 2, 3));
}

TEST(Curve, InterpolationKinds) {
  CurveFloat curve;
  curve.InsertKeyAtTime(0.0f, Point1(0.0f, CURVE_CONSTANT), true);
  curve.InsertKeyAtTime(1.0f, Point1(4.0f, CURVE_LINEAR), true);
  curve.InsertKeyAtTime(3.0f, Point1(8.0f, CURVE_SMOOTH, TANGENT_FREE, 0.0f, 3.0f), true);
  curve.InsertKeyAtTime(5.0f, Point1(8.0f, CURVE_SMOOTH, TANGENT_FREE, -3.0f, 0.0f), true);
  EXPECT_EQ(curve.Evaluate(0.999f), 0.0f);  // constant holds to the next key
  EXPECT_EQ(curve.Evaluate(1.0f), 4.0f);
  EXPECT_FLOAT_EQ(curve.Evaluate(1.5f), 5.0f);  // linear
  // Bézier 8, 10, 10, 8 at a quarter: 8 (27/64) + 10 (27/64 + 9/64) + 8 (1/64).
  EXPECT_FLOAT_EQ(curve.Evaluate(3.5f), (8 * 27 + 10 * 36 + 8) / 64.0f);
  EXPECT_FLOAT_EQ(curve.Evaluate(4.0f), 9.5f);
  EXPECT_EQ(curve.Evaluate(-1.0f), 0.0f);
  EXPECT_EQ(curve.Evaluate(9.0f), 8.0f);
}

TEST(Curve, AutomaticTangents) {
  CurveVector2 curve;
  curve.InsertKeyAtTime(0.0f, Vector2(0, 5));
  curve.InsertKeyAtTime(1.0f, Vector2(0.1f, 5));
  curve.InsertKeyAtTime(2.0f, Vector2(1, 5));
  const auto& keys = curve.GetKeys();
  const CurvePointData& inner = keys[1].m_xValue.m_axData[0];
  const float expected = CalculateClampedTangent(0, 0, 0.1f, 1, 1, 2);
  EXPECT_NE(expected, 0.0f);
  EXPECT_EQ(inner.m_fTangentIn, expected);
  EXPECT_EQ(inner.m_fTangentOut, expected);
  EXPECT_EQ(keys[0].m_xValue.m_axData[0].m_fTangentOut, 0.0f);
  EXPECT_EQ(keys[2].m_xValue.m_axData[0].m_fTangentIn, 0.0f);
  // Smooth segment with flat ends: the smoothstep 3p² - 2p³.
  EXPECT_EQ(curve.Evaluate(0.0f).y, 5.0f);

  // Hand-set keys keep their tangents.
  CurveFloat hand;
  hand.InsertKeyAtTime(0.0f, Point1(0.0f), true);
  hand.InsertKeyAtTime(1.0f, Point1(0.5f, CURVE_SMOOTH, TANGENT_FREE, 7.0f, 9.0f), true);
  hand.InsertKeyAtTime(2.0f, Point1(1.0f), true);
  EXPECT_EQ(hand.GetKeys()[1].m_xValue.m_axData[0].m_fTangentIn, 7.0f);
  EXPECT_EQ(hand.GetKeys()[1].m_xValue.m_axData[0].m_fTangentOut, 9.0f);

  CurveFloat ends;
  ends.InsertKeyAtTime(0.0f, 0.0f);
  ends.InsertKeyAtTime(2.0f, 1.0f);
  EXPECT_FLOAT_EQ(ends.Evaluate(0.5f), 3 * 0.0625f - 2 * 0.015625f);
}

TEST(Curve, InterfaceInsertionLiesOnTheCurve) {
  CurveFloat curve;
  curve.InsertKeyAtTime(0.0f, Point1(0.0f, CURVE_LINEAR), true);
  curve.InsertKeyAtTime(2.0f, Point1(4.0f, CURVE_LINEAR), true);
  static_cast<ITimedValue&>(curve).InsertKeyAtTime(1.5f);
  ASSERT_EQ(curve.GetKeyCount(), 3);
  EXPECT_EQ(curve.GetKeys()[1].m_xValue.m_axData[0].m_fValue, 3.0f);
  static_cast<ITimedValue&>(curve).RemoveKeyAtIndex(1);
  EXPECT_EQ(curve.GetKeyCount(), 2);
}

TEST(KeyedCurve, SetKeyValueAndInsertionControlTangents) {
  CurveFloat curve;
  curve.InsertKeyAtTime(0.0f, Point1(0.0f), false);
  curve.InsertKeyAtTime(1.0f, Point1(0.1f, CURVE_SMOOTH, TANGENT_AUTO, 5.0f, 5.0f), false);
  curve.InsertKeyAtTime(2.0f, Point1(1.0f), false);
  EXPECT_EQ(curve.GetKeys()[1].m_xValue.m_axData[0].m_fTangentIn, 5.0f);  // not regenerated
  EXPECT_FALSE(curve.SetKeyValue(3, Point1(2.0f)));
  EXPECT_FALSE(curve.SetKeyValue(-1, Point1(2.0f)));
  EXPECT_EQ(curve.GetKeys()[1].m_xValue.m_axData[0].m_fTangentIn, 5.0f);
  EXPECT_TRUE(curve.SetKeyValue(2, Point1(2.0f)));
  EXPECT_EQ(curve.GetKeyTime(2), 2.0f);
  EXPECT_EQ(curve.GetKeys()[1].m_xValue.m_axData[0].m_fTangentIn, CalculateClampedTangent(0, 0, 0.1f, 1, 2, 2));
}

TEST(KeyedCurve, MinMaxOverSelectedChannels) {
  CurveVector3 curve;
  float min = 0, max = 0;
  curve.CalculateCurveMinMax(&min, &max, 7);
  EXPECT_EQ(min, 3.4028235e38f);
  EXPECT_EQ(max, -3.4028235e38f);
  curve.InsertKeyAtTime(0.0f, Vector3(1, -8, 50));
  curve.InsertKeyAtTime(1.0f, Vector3(3, 2, -50));
  curve.CalculateCurveMinMax(&min, &max, 0);
  EXPECT_EQ(min, 3.4028235e38f);
  EXPECT_EQ(max, -3.4028235e38f);
  curve.CalculateCurveMinMax(&min, &max, 1);
  EXPECT_EQ(min, 1.0f);
  EXPECT_EQ(max, 3.0f);
  curve.CalculateCurveMinMax(&min, &max, 3);
  EXPECT_EQ(min, -8.0f);
  EXPECT_EQ(max, 3.0f);
}

TEST(KeyedCurve, WritesItsText) {
  CurveFloat curve;
  EXPECT_STREQ(Text(curve).c_str(), "[]");
  curve.InsertKeyAtTime(0.5f, 1.5f);
  EXPECT_STREQ(Text(curve).c_str(), "[0.5=[[SA;[0;0];1.5]]]");
  curve.InsertKeyAtTime(1000000.0f, Point1(-2.0f, CURVE_CONSTANT, TANGENT_FREE_BREAK, 0.25f, -1.0f), true);
  EXPECT_STREQ(Text(curve).c_str(), "[0.5=[[SA;[0;0];1.5]];1e+06=[[CB;[0.25;-1];-2]]]");

  CurveVector2 two;
  two.InsertKeyAtTime(0.0f, Vector2(1, 2));
  String text;
  SerializeCurveVector2(two, text);
  EXPECT_STREQ(text.c_str(), "[0=[[SA;[0;0];1];[SA;[0;0];2]]]");
}

TEST(KeyedCurve, TextRoundTrips) {
  CurveVector4 curve;
  CurvePoint<4> point;
  for (int c = 0; c < 4; ++c) point.m_axData[c] = {c % 3, (c + 1) % 3, 1.25f * float(c), 0.5f, -0.75f};
  curve.InsertKeyAtTime(-1.0f, point, false);
  curve.InsertKeyAtTime(2.0f, Vector4(1, 2, 3, 4));
  curve.InsertKeyAtTime(3.0f, Vector4(-1, 0, 1, 0.125f));
  String text;
  ASSERT_TRUE(SerializeCurveVector4(curve, text));
  CurveVector4 read;
  ASSERT_TRUE(DeserializeCurveVector4(read, text)) << text.c_str();
  ASSERT_EQ(read.GetKeyCount(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(read.GetKeyTime(i), curve.GetKeyTime(i));
    for (int c = 0; c < 4; ++c) {
      const CurvePointData& a = curve.GetKeys()[i].m_xValue.m_axData[c];
      const CurvePointData& b = read.GetKeys()[i].m_xValue.m_axData[c];
      EXPECT_EQ(a.m_eInterpolation, b.m_eInterpolation);
      EXPECT_EQ(a.m_eTangentMode, b.m_eTangentMode);
      EXPECT_EQ(a.m_fValue, b.m_fValue);
      EXPECT_EQ(a.m_fTangentIn, b.m_fTangentIn);
      EXPECT_EQ(a.m_fTangentOut, b.m_fTangentOut);
    }
  }
  String again;
  SerializeCurveVector4(read, again);
  EXPECT_STREQ(again.c_str(), text.c_str());
}

TEST(KeyedCurve, ReaderGrammar) {
  struct Case {
    const char* text;
    bool ok;
    int keys;
  } const cases[] = {
      {"  [ 1=[[LA;[0;0];2]] ; 0=[[SA;[0;0];1]] ]", true, 2},
      {"[0=[[SA;[0;0];1]];0=[[SA;[0;0];5]]]", true, 1},
      {"[0 = [ [ C ; [ 1 ; 2 ] ; 3 ] ] ]", true, 1},
      {"[0=[[F;[1;2];3]]]", true, 1},
      {"[]", true, 0},
      {"[0=[[SA;[0;0];1]]] ", false, 0},
      {"[0=[[SA;[0;0];1]],1=[[SA;[0;0];1]]]", false, 0},
      {"[0=[[XA;[0;0];1]]]", false, 0},
      {"[0=[[SA;[0;0];1]]", false, 0},
      {"[0=[[SA;[0;0]1]]]", false, 0},
      {"[0=[[SA;[0;0];]]]", false, 0},
      {"[0=[SA;[0;0];1]]", false, 0},
      {"[x=[[SA;[0;0];1]]]", false, 0},
  };
  for (const Case& c : cases) {
    CurveFloat curve;
    curve.InsertKeyAtTime(7.0f, 7.0f);
    EXPECT_EQ(DeserializeCurveFloat(curve, String(c.text)), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(curve.GetKeyCount(), c.keys) << c.text;
    } else {
      ASSERT_EQ(curve.GetKeyCount(), 1) << c.text;
      EXPECT_EQ(curve.GetKeyTime(0), 7.0f);
    }
  }
  CurveFloat curve;
  ASSERT_TRUE(DeserializeCurveFloat(curve, String("[0=[[SA;[0;0];5]];0=[[LF;[0;0];6]]]")));
  EXPECT_EQ(curve.GetKeys()[0].m_xValue.m_axData[0].m_fValue, 6.0f);  // the last entry wins
  EXPECT_EQ(curve.GetKeys()[0].m_xValue.m_axData[0].m_eInterpolation, CURVE_LINEAR);
  EXPECT_EQ(curve.GetKeys()[0].m_xValue.m_axData[0].m_eTangentMode, TANGENT_FREE);
}

TEST(KeyedCurve, ReadingRegeneratesAutomaticTangents) {
  CurveFloat curve;
  ASSERT_TRUE(DeserializeCurveFloat(curve, String("[0=[[SA;[9;9];0]];1=[[SA;[9;9];0.1]];2=[[SF;[9;9];1]]]")));
  const auto& keys = curve.GetKeys();
  EXPECT_EQ(keys[0].m_xValue.m_axData[0].m_fTangentOut, 0.0f);
  EXPECT_EQ(keys[1].m_xValue.m_axData[0].m_fTangentIn, CalculateClampedTangent(0, 0, 0.1f, 1, 1, 2));
  EXPECT_EQ(keys[2].m_xValue.m_axData[0].m_fTangentIn, 9.0f);  // free: kept
}
