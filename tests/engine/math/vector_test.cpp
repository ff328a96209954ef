#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "engine/math/matrix.h"
#include "engine/math/transform.h"
#include "engine/math/vector.h"
#include "tests/engine/math/math_expect.h"

using namespace Arvenne::Math;
using Arvenne::Math::Test::Near;

namespace {
const float c_fNaN = std::numeric_limits<float>::quiet_NaN();
}

TEST(Vector2, ComponentWiseOperatorsAndCounterClockwiseRotation) {
  const Vector2 a(6, -4), b(2, 8);
  EXPECT_EQ(a * b, Vector2(12, -32));
  EXPECT_EQ(a / b, Vector2(3, -0.5f));
  EXPECT_EQ(a + 1.0f, Vector2(7, -3));
  EXPECT_EQ(a - 1.0f, Vector2(5, -5));
  Vector2 c = a;
  c /= 4.0f;
  EXPECT_EQ(c, Vector2(1.5f, -1));
  c -= Vector2(0.5f, 1);
  EXPECT_EQ(c, Vector2(1, -2));
  c[1] = 5;
  EXPECT_EQ(c.y, 5.0f);

  Vector2 r(1, 0);
  r.Rotate(c_fPi / 2);
  EXPECT_NEAR(r.x, 0.0f, 1e-6f);
  EXPECT_NEAR(r.y, 1.0f, 1e-6f);
  Vector2 n(3, 4);
  EXPECT_EQ(n.LengthSquare(), 25.0f);
  EXPECT_NEAR(n.Normalize().Length(), 1.0f, 1e-6f);
  EXPECT_FALSE(Vector2(0, 0).Normalize().IsValid());  // no guard: 0 · (1/0)
}

TEST(Vector3, ConversionsAndScalarOperators) {
  const float floats[4] = {1, 2, 3, 4};
  EXPECT_EQ(Vector3(floats), Vector3(1, 2, 3));
  EXPECT_EQ(Vector3(Vector4(5, 6, 7, 8)), Vector3(5, 6, 7));
  Vector3 v;
  v = Vector4(9, 8, 7, 6);
  EXPECT_EQ(v, Vector3(9, 8, 7));
  v = floats + 1;
  EXPECT_EQ(v, Vector3(2, 3, 4));
  EXPECT_EQ(v + 1.0f, Vector3(3, 4, 5));
  EXPECT_EQ(v - 1.0f, Vector3(1, 2, 3));
  EXPECT_EQ(+v, v);
  EXPECT_EQ(v * Vector3(2, 0, -1), Vector3(4, 0, -4));  // component-wise
  v += 0.5f;
  v -= 1.5f;
  EXPECT_EQ(v, Vector3(1, 2, 3));
  EXPECT_EQ(VectorDistanceSquare(Vector3(1, 2, 3), Vector3(4, 6, 3)), 25.0f);
}

TEST(Vector3, ExtendsRaisesOnlyWhereTheOtherIsLarger) {
  Vector3 v(1, 5, -2);
  v.Extends(Vector3(3, 4, c_fNaN));
  EXPECT_EQ(v, Vector3(3, 5, -2));  // a NaN component leaves this one
}

TEST(Vector3, ComparisonsAndTolerances) {
  EXPECT_TRUE(Vector3(-0.0f, 0, 0).IsZero());
  EXPECT_FALSE(Vector3(0, 1e-30f, 0).IsZero());
  EXPECT_FALSE(Vector3(0, 0, 0).IsNearlyZero(0.0f));  // strict: nothing is below 0
  EXPECT_TRUE(Vector3(0.25f, -0.25f, 0).IsNearlyZero(0.5f));
  EXPECT_FALSE(Vector3(0.5f, 0, 0).IsNearlyZero(0.5f));

  const Vector3 a(1, 2, 3), b(1.5f, 2, 3);
  EXPECT_TRUE(a.Equals(b, 0.5f));  // inclusive
  EXPECT_FALSE(a.Equals(b, 0.25f));
  EXPECT_FALSE(a.Equals(b));
  EXPECT_TRUE(a.Equals(Vector3(1, 2, 3)));
  EXPECT_FALSE(Vector3(c_fNaN, 0, 0) == Vector3(c_fNaN, 0, 0));
  EXPECT_TRUE(Vector3(c_fNaN, 0, 0) != Vector3(c_fNaN, 0, 0));

  EXPECT_TRUE(Vector3(0, 0.6f, 0.8f).IsNormalized());
  EXPECT_FALSE(Vector3(0, 0, 1.001f).IsNormalized());
  EXPECT_TRUE(a.IsValid());
  EXPECT_FALSE(Vector3(0, F_INFINITY, 0).IsValid());
  EXPECT_FALSE(Vector3(0, 0, c_fNaN).IsValid());
}

TEST(Vector3, TransformPointCoordDividesByW) {
  // Row 3 (0, 0, 1, 0) makes w the input's z.
  const Matrix44 m(2, 0, 0, 1, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0);
  Vector3 p(1, 2, 4);
  EXPECT_EQ(&p.TransformPointCoord(m), &p);
  EXPECT_TRUE(Near(p, Vector3(0.75f, 1.0f, 1.0f)));
}

TEST(Vector4, ScalarOperatorsAndNormalize) {
  Vector4 v(Vector2(1, 2), 3, 4);
  EXPECT_EQ(v, Vector4(1, 2, 3, 4));
  EXPECT_EQ(v + 1.0f, Vector4(2, 3, 4, 5));
  EXPECT_EQ(v - 1.0f, Vector4(0, 1, 2, 3));
  v -= Vector4(1, 1, 1, 1);
  v += 1.0f;
  v /= 2.0f;
  EXPECT_EQ(v, Vector4(0.5f, 1, 1.5f, 2));
  v[3] = 0;
  EXPECT_EQ(v.w, 0.0f);
  Vector4 n(1, 1, 1, 1);
  EXPECT_EQ(n.LengthSquare(), 4.0f);
  EXPECT_EQ(n.Normalize(), Vector4(0.5f, 0.5f, 0.5f, 0.5f));
  EXPECT_FALSE(Vector4(0, 0, 0, 0).Normalize().IsValid());
}

TEST(Quaternion, EqualsIsStrictWhereVectorsAreInclusive) {
  // Differences chosen exactly representable: 1.5 − 1 = 0.5.
  const Quaternion q(0, 0, 0, 1), q2(0, 0, 0, 1.5f);
  EXPECT_FALSE(q.Equals(q2, 0.5f));
  EXPECT_TRUE(q.Equals(q2, 0.50001f));
  const Vector4 v(0, 0, 0, 1), v2(0, 0, 0, 1.5f);
  EXPECT_TRUE(v.Equals(v2, 0.5f));
  EXPECT_FALSE(v.Equals(v2, 0.49999f));
  EXPECT_TRUE(q != q2);
  EXPECT_TRUE(Quaternion(c_fNaN, 0, 0, 1) != Quaternion(c_fNaN, 0, 0, 1));
}

TEST(Quaternion, InPlaceOperationsAndIdentity) {
  Quaternion q(0, 0, 0, 1);
  EXPECT_TRUE(q.IsIdentity());
  EXPECT_FALSE(Quaternion(0, 0, 0, -1).IsIdentity());
  q.Conjugate();
  // The sign bit flips even on zeros.
  EXPECT_TRUE(std::signbit(q.x) && std::signbit(q.y) && std::signbit(q.z));
  EXPECT_EQ(q.w, 1.0f);

  Quaternion a(1, 2, 3, 4);
  EXPECT_EQ(a.SquareNorm(), 30.0f);
  EXPECT_EQ(a.Norm(), std::sqrt(30.0f));
  a += Quaternion(1, 1, 1, 1);
  a -= Quaternion(0, 0, 0, 1);
  a *= 2.0f;
  a /= 4.0f;
  EXPECT_EQ(a, Quaternion(1, 1.5f, 2, 2));
  EXPECT_EQ(a[2], 2.0f);
  a.SetIdentity();
  EXPECT_TRUE(a.IsIdentity());
  const float raw[4] = {0.5f, -0.5f, 0.5f, -0.5f};
  a = raw;
  EXPECT_EQ(a, Quaternion(0.5f, -0.5f, 0.5f, -0.5f));
  EXPECT_FALSE(Quaternion(0, 0, 0, 0).Normalize().IsValid());
}

TEST(Quaternion, AxisAngleConstructorKeepsTheAxisAsGiven) {
  const Quaternion q(Vector3(0, 0, 2), c_fPi / 3);
  EXPECT_TRUE(Near(q, Quaternion(0, 0, 2 * std::sin(c_fPi / 6), std::cos(c_fPi / 6))));
  const Quaternion fromPair(AngleAxis(Vector3(1, 0, 0), c_fPi));
  EXPECT_TRUE(Near(fromPair, Quaternion(1, 0, 0, 0)));
  Matrix34 m = M_MATRIX34_IDENTITY;
  m.SetRotationZ(c_fPi / 2);
  EXPECT_TRUE(Arvenne::Math::Test::SameRotation(Quaternion(m), Quaternion(Vector3(0, 0, 1), c_fPi / 2)));
}

TEST(Products, RightOperandIsAppliedFirstForEveryType) {
  const Quaternion a = QuaternionFromEuler(Vector3(0.3f, -1.1f, 0.7f));
  const Quaternion b = QuaternionFromEuler(Vector3(-0.9f, 0.4f, 2.0f));
  const Vector3 p(0.2f, -1.5f, 3.0f);
  const Quaternion ab = a * b;
  EXPECT_TRUE(Near(VectorTransform(ab, p), VectorTransform(a, VectorTransform(b, p)), 1e-5f));

  const Matrix34 ma(a, 1, 2, 3), mb(b, -4, 5, 0.5f);
  EXPECT_TRUE(Near((ma * mb) * p, ma * (mb * p), 1e-5f));
  Matrix34 product;
  product.SetMultiply(ma, mb);
  EXPECT_EQ(product, ma * mb);
  Matrix34 inPlace = ma;
  inPlace *= mb;
  EXPECT_EQ(inPlace, ma * mb);

  const Matrix44 na(a, 1, 2, 3), nb(b, -4, 5, 0.5f);
  Vector3 viaProduct, viaSteps, step;
  const Matrix44 nab = na * nb;
  PointTransform(&viaProduct, &nab, &p);
  PointTransform(&step, &nb, &p);
  PointTransform(&viaSteps, &na, &step);
  EXPECT_TRUE(Near(viaProduct, viaSteps, 1e-5f));

  // R(a·b) = R(a)·R(b).
  EXPECT_TRUE(Near(Matrix34(ab), Matrix34(a) * Matrix34(b), 1e-5f));
  EXPECT_TRUE(Near(Matrix44(ab), Matrix44(a) * Matrix44(b), 1e-5f));
}

TEST(AngleAxis, FromQuaternionOfIdentityHasNoAxis) {
  const AngleAxis r(Q_QUATERNION_IDENTITY);
  EXPECT_EQ(r.Axis(), Vector3(0, 0, 0));
  EXPECT_EQ(r.angle, 0.0f);
  AngleAxis s;
  s = Vector4(0, 1, 0, 0.5f);
  EXPECT_EQ(s.Axis(), Vector3(0, 1, 0));
  EXPECT_EQ(s.angle, 0.5f);
  const float raw[4] = {1, 0, 0, 2};
  s = raw;
  EXPECT_EQ(s.angle, 2.0f);
  Matrix33 m = M_MATRIX33_IDENTITY;
  m.SetRotationY(0.75f);
  const AngleAxis fromMatrix(m);
  EXPECT_TRUE(Near(fromMatrix.Axis(), Vector3(0, 1, 0)));
  EXPECT_NEAR(fromMatrix.angle, 0.75f, 1e-5f);
}

TEST(AngleAxis, BetweenTwoUnitVectors) {
  const Vector3 v = Vector3(1, 2, -2) / 3.0f;
  const AngleAxis same(v, v);
  EXPECT_EQ(same.Axis(), Vector3(0, 0, 1));
  EXPECT_EQ(same.angle, 0.0f);

  const Vector3 froms[] = {v, Vector3(1, 0, 0), Vector3(-1, 0, 0), Vector3(0, 1, 0), Vector3(0, -1, 0),
                           Vector3(0, 0, 1), Vector3(0.6f, -0.8f, 0)};
  for (const Vector3& from : froms) {
    const AngleAxis opposite(from, -from);
    EXPECT_EQ(opposite.angle, 3.1415927f);
    EXPECT_NEAR(opposite.Axis().Dot(from), 0.0f, 1e-6f) << from.x << " " << from.y << " " << from.z;
    EXPECT_TRUE(opposite.Axis().IsNormalized());
  }

  const Vector3 to = Vector3(-2, 2, 1) / 3.0f;  // perpendicular to v
  const AngleAxis turn(v, to);
  EXPECT_NEAR(turn.angle, c_fPi / 2, 1e-6f);
  EXPECT_TRUE(turn.Axis().IsNormalized());
  Vector3 turned;
  VectorTransform(&turned, &turn, &v);
  EXPECT_TRUE(Near(turned, to, 1e-5f));
}

TEST(FreeFunctions, YawPitchDirectionAndSegmentProjection) {
  const Vector4 up = Vector4FromYawPitch(1.0f, 0.0f);
  EXPECT_EQ(up.z, 1.0f);  // pitch is measured from +z
  const Vector4 d = Vector4FromYawPitch(c_fPi / 2, c_fPi / 2);
  EXPECT_NEAR(d.x, 0.0f, 1e-6f);
  EXPECT_NEAR(d.y, 1.0f, 1e-6f);
  EXPECT_NEAR(d.z, 0.0f, 1e-6f);
  EXPECT_EQ(d.w, 0.0f);

  const Vector4 a(0, 0, 0, 0), b(4, 0, 0, 0);
  struct Case {
    Vector4 p, expected;
  };
  const Case cases[] = {
      {Vector4(1, 3, 0, 7), Vector4(1, 0, 0, 7)},    // inside: w is p's
      {Vector4(-2, 1, 0, 5), Vector4(0, 0, 0, 5)},   // before a
      {Vector4(9, -1, 2, 1), Vector4(4, 0, 0, 1)},   // past b
      {Vector4(0, 5, 0, 0), Vector4(0, 0, 0, 0)},    // t = 0 exactly
  };
  for (const Case& c : cases) EXPECT_EQ(VectorProjectionOnSegment(c.p, a, b), c.expected) << c.p.x;
}

TEST(ValueTypes, EmptyBracesStillClearBesideTheConvertingAssignments) {
  Vector3 v(1, 2, 3);
  v = {};
  EXPECT_EQ(v, Vector3(0, 0, 0));
  Quaternion q(1, 2, 3, 4);
  q = {};
  EXPECT_EQ(q, Quaternion(0, 0, 0, 0));
  Matrix34 m = M_MATRIX34_IDENTITY;
  m = {};
  EXPECT_EQ(m, M_MATRIX34_0);
}
