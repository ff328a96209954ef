#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/transform.h"
#include "tests/engine/math/math_expect.h"

using namespace Arvenne::Math;
using Arvenne::Math::Test::Near;
using Arvenne::Math::Test::SameRotation;

namespace {

Quaternion FromAxis(Vector3 axis, float angle) {
  axis.Normalize();
  Quaternion q;
  QuaternionRotationAngleAxis(&q, &axis, angle);
  return q;
}

}  // namespace

TEST(QuaternionMatrix, RoundTripThroughEveryExtractionBranch) {
  // Small angles take the positive-trace branch; half turns about x, y and z
  // take the branches led by m0, m5 and m10.
  const Quaternion cases[] = {
      FromAxis({1, 2, 3}, 0.4f),     FromAxis({1, 0, 0}, 3.0f),    FromAxis({0, 1, 0}, 3.1f),
      FromAxis({0, 0, 1}, 3.14159f), FromAxis({1, 1, 0}, -2.9f),   FromAxis({0.2f, -1, 0.9f}, 2.5f),
      FromAxis({-1, 0.1f, 0.3f}, 3.0f), Q_QUATERNION_IDENTITY,
  };
  const Vector3 v(0.3f, -2.0f, 1.25f);
  for (const Quaternion& q : cases) {
    Matrix34 m34;
    Matrix44 m44;
    Matrix33 m33;
    MatrixRotationQuaternion(&m34, &q);
    MatrixRotationQuaternion(&m44, &q);
    MatrixRotationQuaternion(&m33, &q);
    EXPECT_TRUE(Near(m34 * v, VectorTransform(q, v), 1e-5f));
    EXPECT_EQ(m33.m[3], 0.0f);
    EXPECT_EQ(m44.GetRow(3), V_VECTOR4_W);
    Quaternion back;
    QuaternionRotationMatrix(&back, &m34);
    EXPECT_TRUE(SameRotation(back, q));
    EXPECT_NEAR(back.Length(), 1.0f, 1e-6f);
    QuaternionRotationMatrix(&back, &m44);
    EXPECT_TRUE(SameRotation(back, q));
    QuaternionRotationMatrix(&back, &m33);
    EXPECT_TRUE(SameRotation(back, q));
  }
}

TEST(QuaternionMatrix, ScaleOfTheQuaternionIsIgnored) {
  for (const Quaternion& q : {Quaternion(0, 0, 0, 0), Quaternion(0, 0, 0, 2)}) {
    Matrix34 m;
    MatrixRotationQuaternion(&m, &q);
    EXPECT_TRUE(Near(m, M_MATRIX34_IDENTITY, 0.0f));
  }
  const Quaternion unit = FromAxis({1, -1, 2}, 1.0f);
  Matrix34 a, b;
  const Quaternion scaled = unit * 3.0f;
  MatrixRotationQuaternion(&a, &unit);
  MatrixRotationQuaternion(&b, &scaled);
  EXPECT_TRUE(Near(a, b, 1e-6f));
}

TEST(QuaternionMultiply, ComposesRightOperandFirst) {
  const Quaternion a = FromAxis({0, 0, 1}, c_fPi / 2), b = FromAxis({1, 0, 0}, c_fPi / 2);
  const Vector3 v(0, 1, 0);
  const Quaternion ab = QuaternionMultiply(a, b);
  EXPECT_TRUE(Near(VectorTransform(ab, v), VectorTransform(a, VectorTransform(b, v))));
  EXPECT_TRUE(Near(VectorTransform(ab, v), Vector3(0, 0, 1)));
  EXPECT_TRUE(Near(a * b, ab, 0.0f));
}

TEST(QuaternionRotationVectors, TakesFromOntoTo) {
  struct Case {
    Vector3 from, to;
  };
  const Case cases[] = {{{1, 0, 0}, {0, 1, 0}}, {{0, 0, 1}, {0, 0, 1}}, {{0.6f, 0.8f, 0}, {0, -0.6f, 0.8f}}};
  for (const Case& c : cases) {
    const Quaternion q = QuaternionRotationVectors(c.from, c.to);
    EXPECT_TRUE(Near(VectorTransform(q, c.from), c.to));
    EXPECT_NEAR(q.Length(), 1.0f, 1e-6f);
  }
}

TEST(QuaternionRotationVectors, OppositeVectorsTurnHalfwayAroundAPerpendicular) {
  const Vector3 half = Vector3(0, 1, 1) / std::sqrt(2.0f);
  const Quaternion q = QuaternionRotationVectors(Vector3(1, 0, 0), Vector3(-1, 0, 0));
  EXPECT_TRUE(Near(q, Quaternion(half.x, half.y, half.z, 0.0f), 1e-6f));
  const Vector3 others[] = {{-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0.6f, 0, -0.8f}};
  for (const Vector3& from : others) {
    const Quaternion r = QuaternionRotationVectors(from, -from);
    EXPECT_TRUE(Near(VectorTransform(r, from), -from, 1e-5f));
  }
  const Quaternion f = QuaternionRotationVectors(Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(0, 0, 2));
  EXPECT_TRUE(Near(f, Quaternion(0, 0, 1, 0)));
}

TEST(QuaternionSlerp, InterpolatesAlongTheShortestArc) {
  const Quaternion q0 = Q_QUATERNION_IDENTITY;
  const Quaternion q1 = FromAxis({0, 0, 1}, c_fPi / 2);
  Quaternion out;
  QuaternionSlerp(&out, &q0, &q1, 0.0f);
  EXPECT_TRUE(Near(out, q0));
  QuaternionSlerp(&out, &q0, &q1, 1.0f);
  EXPECT_TRUE(Near(out, q1));
  QuaternionSlerp(&out, &q0, &q1, 0.5f);
  EXPECT_TRUE(Near(out, FromAxis({0, 0, 1}, c_fPi / 4)));
  QuaternionSlerp(&out, &q0, &q1, 0.25f);
  EXPECT_TRUE(Near(out, FromAxis({0, 0, 1}, c_fPi / 8)));

  // c = -0.5: the blend heads for -q1, the same rotation reached the short way.
  const Quaternion far(0, 0, std::sqrt(0.75f), -0.5f);
  ASSERT_NEAR(q0.Dot(far), -0.5f, 1e-7f);
  QuaternionSlerp(&out, &q0, &far, 1.0f);
  EXPECT_TRUE(Near(out, -far));
  QuaternionSlerp(&out, &q0, &far, 0.5f);
  EXPECT_TRUE(Near(out, Quaternion(0, 0, -0.5f, std::sqrt(0.75f))));  // half of the 60° short way

  // Nearly equal quaternions blend linearly and are normalised.
  const Quaternion nearQ(0, 0, std::sqrt(1.0f - 0.999995f * 0.999995f), 0.999995f);
  QuaternionSlerp(&out, &q0, &nearQ, 0.5f);
  EXPECT_TRUE(Near(out, (q0 * 0.5f + nearQ * 0.5f).Normalize(), 1e-7f));
  EXPECT_NEAR(out.Length(), 1.0f, 1e-6f);

  Quaternion alias = q0;
  QuaternionSlerp(&alias, &alias, &q1, 0.5f);
  EXPECT_TRUE(Near(alias, FromAxis({0, 0, 1}, c_fPi / 4)));
}

TEST(VectorSlerp, RotatesAndBlendsLengths) {
  const Vector3 r = VectorSlerp(0.5f, Vector3(2, 0, 0), Vector3(0, 4, 0));
  EXPECT_TRUE(Near(r, Vector3(3, 3, 0) / std::sqrt(2.0f)));
  // Opposite vectors: no rotation axis, the first vector is rescaled.
  EXPECT_TRUE(Near(VectorSlerp(0.25f, Vector3(2, 0, 0), Vector3(-6, 0, 0)), Vector3(3, 0, 0)));
  EXPECT_TRUE(Near(VectorSlerp(1.0f, Vector3(1, 0, 0), Vector3(0, 0, 5)), Vector3(0, 0, 5)));
}

TEST(VectorClampToCone, PullsOutsideVectorsOntoTheEdge) {
  const Vector3 axis(0, 0, 1);
  const float angle = c_fPi / 6;
  Vector3 inside = Vector3(0.1f, 0, 1).GetNormalized();
  const Vector3 before = inside;
  EXPECT_EQ(VectorClampToCone(inside, axis, angle), before);

  struct Case {
    Vector3 v, expected;
  };
  const float s = std::sin(angle), c = std::cos(angle);
  const Case cases[] = {{{1, 0, 0}, {s, 0, c}}, {{0, -0.6f, -0.8f}, {0, -s, c}}};
  for (const Case& k : cases) {
    Vector3 v = k.v;
    VectorClampToCone(v, axis, angle);
    EXPECT_TRUE(Near(v, k.expected, 1e-6f));
  }
  // Straight behind the axis: any edge point, never NaN.
  Vector3 back(0, 0, -1);
  VectorClampToCone(back, axis, angle);
  EXPECT_NEAR(back.Dot(axis), c, 1e-6f);
}

TEST(AngleAxis, FromQuaternionAndMatrix) {
  const float s = std::sin(0.78539816f), c = std::cos(0.78539816f);
  struct Case {
    Quaternion q;
    Vector3 axis;
    float angle;
  } const cases[] = {
      {Quaternion(0, 0, 0, 1), Vector3(0, 0, 0), 0.0f},
      {Quaternion(0, 0, s, c), Vector3(0, 0, 1), 1.5707963f},
      {Quaternion(0, 0, 2 * s, 2 * c), Vector3(0, 0, 1), 1.5707963f},  // normalised first
      {Quaternion(0, 0, 0, 1.0000001f), Vector3(0, 0, 0), 0.0f},
      {Quaternion(0, 0, 0, 0), Vector3(0, 0, 0), 0.0f},
  };
  for (const Case& t : cases) {
    const AngleAxis r(t.q);
    EXPECT_TRUE(Near(r.Axis(), t.axis));
    EXPECT_NEAR(t.angle, r.angle, 1e-5f);
  }
  Matrix44 m;
  MatrixRotationX(&m, 0.5f);
  const AngleAxis fromMatrix(m);
  EXPECT_TRUE(Near(fromMatrix.Axis(), Vector3(1, 0, 0), 1e-5f));
  EXPECT_NEAR(0.5f, fromMatrix.angle, 1e-5f);
}
