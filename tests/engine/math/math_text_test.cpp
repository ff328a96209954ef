#include "engine/math/math_text.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/matrix.h"

using Arvenne::Array;
using Arvenne::String;
using namespace Arvenne::Math;

TEST(MathText, VectorsWriteFourDecimals) {
  String text;
  ASSERT_TRUE(Vector3ToString(Vector3(0.000004f, -0.000004f, 2.0f), text));
  EXPECT_STREQ(text.c_str(), "0.0000;0.0000;2.0000");
  Vector2ToString(Vector2(-1.5f, 0.00001f), text);
  EXPECT_STREQ(text.c_str(), "-1.5000;0.0000");
  Vector4ToString(Vector4(1, -0.00002f, 3.14159f, 1e6f), text);
  EXPECT_STREQ(text.c_str(), "1.0000;-0.0000;3.1416;1000000.0000");
}

TEST(MathText, VectorReader) {
  struct Case {
    const char* text;
    bool ok;
    Vector3 value;
  } const cases[] = {
      {"1; 2 ;3", true, {1, 2, 3}},
      {"", true, {0, 0, 0}},
      {"1,2,3", false, {1, 9, 9}},
      {"-1.5;2e2;0.25 trailing", true, {-1.5f, 200, 0.25f}},
      {"1;2", false, {1, 2, 9}},
      {"x", false, {9, 9, 9}},
  };
  for (const Case& c : cases) {
    Vector3 v(9.0f);
    EXPECT_EQ(StringToVector3(String(c.text), v), c.ok) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  Vector2 v2;
  EXPECT_TRUE(DeserializeVector2(v2, String("4;5")));
  EXPECT_EQ(v2, Vector2(4, 5));
  Vector4 v4;
  EXPECT_TRUE(DeserializeVector4(v4, String("4;5;6;7")));
  EXPECT_EQ(v4, Vector4(4, 5, 6, 7));
}

TEST(MathText, MatrixRoundTripsColumnByColumn) {
  Matrix44 m;
  for (int i = 0; i < 16; ++i) m.m[i] = float(i) * 1.25f - 3.0f + 0.00003f;
  String text;
  ASSERT_TRUE(MatrixToString(m, text));
  EXPECT_EQ(std::strncmp(text.c_str(), "-3.0000;2.0000;7.0000;12.0000;-1.7500", 37), 0) << text.c_str();
  Matrix44 read;
  ASSERT_TRUE(StringToMatrix(text, read));
  EXPECT_TRUE(read.Equals(m, 0.0001f));
  ASSERT_TRUE(StringToMatrix(String(""), read));
  EXPECT_EQ(read, M_MATRIX_IDENTITY);
  EXPECT_FALSE(StringToMatrix(String("1;2;3"), read));
  Matrix44 huge;
  for (float& e : huge.m) e = -3e38f;
  EXPECT_FALSE(MatrixToString(huge, text));  // longer than the formatting buffer
}

TEST(MathText, Rotations) {
  String text;
  ASSERT_TRUE(SerializeXYZRotation(XYZRotation(0, 0, 190), text));
  EXPECT_STREQ(text.c_str(), "-170.0000;0.0000;0.0000");
  SerializeXYZRotation(XYZRotation(-180, 540.0f, 12.34567f), text);
  EXPECT_STREQ(text.c_str(), "12.3457;180.0000;180.0000");
  SerializeXYZRotation(XYZRotation(1e30f, 0, 0), text);  // far-off angles stay finite work
  SerializeXYZRotation(XYZRotation(INFINITY, 0, 0), text);

  XYZRotation r(5, 5, 5);
  ASSERT_TRUE(DeserializeXYZRotation(r, String("90;0;0")));
  EXPECT_FLOAT_EQ(r.z, 1.5707964f);
  EXPECT_EQ(r.x, 0.0f);
  EXPECT_EQ(r.y, 0.0f);
  ASSERT_TRUE(DeserializeXYZRotation(r, String("0;180;-90")));
  EXPECT_FLOAT_EQ(r.x, 180 * 0.0174532924f);
  EXPECT_FLOAT_EQ(r.y, -90 * 0.0174532924f);
  EXPECT_FALSE(DeserializeXYZRotation(r, String("1,2")));
}

namespace {

template <typename T>
struct FakeMember {
  using value_type = T;
  T* pValue;
  int iWrites = 0;
  void Read(T& out) const { out = *pValue; }
  void Write(const T& in) {
    *pValue = in;
    ++iWrites;
  }
};

}  // namespace

TEST(MathText, PropertiesWriteBackOnlyOnSuccess) {
  Vector3 v(1, 2, 3);
  FakeMember<Vector3> member{&v};
  String text;
  ASSERT_TRUE(SerializeVector3Property(member, text));
  EXPECT_STREQ(text.c_str(), "1.0000;2.0000;3.0000");
  EXPECT_FALSE(DeserializeVector3Property(member, String("4;5")));
  EXPECT_EQ(member.iWrites, 0);
  EXPECT_EQ(v, Vector3(1, 2, 3));
  EXPECT_TRUE(DeserializeVector3Property(member, String("4;5;6")));
  EXPECT_EQ(v, Vector3(4, 5, 6));

  XYZRotation r(0, 0, 0);
  FakeMember<XYZRotation> rotation{&r};
  ASSERT_TRUE(DeserializeXYZRotationProperty(rotation, String("10;20;30")));
  EXPECT_EQ(r.x, 20.0f);  // text order (a, b, c) given as (b, c, a), no unit change
  EXPECT_EQ(r.y, 30.0f);
  EXPECT_EQ(r.z, 10.0f);
  SerializeXYZRotationProperty(rotation, text);
  EXPECT_STREQ(text.c_str(), "10.0000;20.0000;30.0000");
}

TEST(MathText, CLibraryForms) {
  char buffer[128];
  EXPECT_STREQ(Vector3(1, 2.5f, -3).ToString(buffer), "1.000000; 2.500000; -3.000000");
  EXPECT_STREQ(Vector2(1, 2).ToString(buffer), "1.000000; 2.000000");
  EXPECT_STREQ(Vector4(1, 2, 3, 4).ToString(buffer), "1.000000; 2.000000; 3.000000; 4.000000");

  const char* first = Vector3(1, 2, 3).ToString();
  const char* previous = first;
  for (int i = 0; i < 7; ++i) {
    const char* text = (i % 2 ? Vector2(0, 0).ToString() : Vector4(0, 0, 0, 0).ToString());
    EXPECT_NE(text, previous);
    previous = text;
  }
  EXPECT_EQ(Vector3(4, 5, 6).ToString(), first);  // the ninth call reuses the first buffer

  Vector3 v;
  EXPECT_TRUE(v.FromString("1; 2; 3"));
  EXPECT_EQ(v, Vector3(1, 2, 3));
  EXPECT_FALSE(v.FromString("1; 2"));
  Vector2 v2;
  EXPECT_TRUE(v2.FromString("1.5;-2"));
  EXPECT_EQ(v2, Vector2(1.5f, -2));
  Vector4 v4;
  EXPECT_FALSE(v4.FromString("a"));
}

TEST(MathText, VectorArrays) {
  Array<Vector2> values;
  values.push_back(Vector2(1, 2));
  values.push_back(Vector2(3, 4));
  values.push_back(Vector2(-5, 0));
  String text;
  ASSERT_TRUE(SerializeVectorArray(values, text));
  EXPECT_STREQ(text.c_str(), "3,1.0000;2.0000,3.0000;4.0000,-5.0000;0.0000");
  Array<Vector2> read;
  ASSERT_TRUE(DeserializeVectorArray(read, text));
  ASSERT_EQ(read.size(), 3);
  EXPECT_EQ(read[2], Vector2(-5, 0));

  ASSERT_TRUE(DeserializeVectorArray(read, String("2,1;2,3")));
  ASSERT_EQ(read.size(), 2);
  EXPECT_EQ(read[0], Vector2(1, 2));
  EXPECT_EQ(read[1], Vector2(3, 2));  // y kept from the previous element

  ASSERT_TRUE(DeserializeVectorArray(read, String("7")));
  EXPECT_EQ(read.size(), 0);

  Array<Vector3> three;
  ASSERT_TRUE(DeserializeVectorArray(three, String("4000000000,1;2;3,,5")));
  ASSERT_EQ(three.size(), 3);  // the count does not size anything past the tokens
  EXPECT_LT(three.capacity(), 100);
  EXPECT_EQ(three[0], Vector3(1, 2, 3));
  EXPECT_EQ(three[1], Vector3(0, 0, 0));
  EXPECT_EQ(three[2], Vector3(5, 0, 0));

  Array<Vector4> four;
  ASSERT_TRUE(DeserializeVectorArray(four, String("2,1;2;3;4,9")));
  ASSERT_EQ(four.size(), 2);
  EXPECT_EQ(four[1], Vector4(9, 2, 3, 4));
  String out;
  SerializeVectorArray(four, out);
  EXPECT_STREQ(out.c_str(), "2,1.0000;2.0000;3.0000;4.0000,9.0000;2.0000;3.0000;4.0000");
}
