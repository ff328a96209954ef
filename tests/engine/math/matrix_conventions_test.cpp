#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/matrix.h"
#include "engine/math/transform.h"
#include "tests/engine/math/math_expect.h"

using namespace Arvenne::Math;
using Arvenne::Math::Test::Near;

namespace {

const Quaternion c_xTurn = QuaternionFromEuler(Vector3(0.4f, -0.8f, 1.3f));

Matrix34 Rz45Scaled() {
  Matrix34 m = M_MATRIX34_IDENTITY;
  m.SetScale(2, 1, 1);
  m.Rotate(Quaternion(Vector3(0, 0, 1), c_fPi / 4));  // R_z(45°)·S(2, 1, 1)
  return m;
}

}  // namespace

TEST(MatrixLayout, ConstructorsFillRowsColumnsAndTheSpareColumn) {
  const Matrix33 a(1, 2, 3, 4, 5, 6, 7, 8, 9);
  const float rows33[12] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};
  EXPECT_TRUE(Near(a.m, rows33, 12, 0.0f));
  EXPECT_EQ(a(1, 2), 6.0f);
  const Matrix33 cols(Vector4(1, 4, 7, 99), Vector4(2, 5, 8, 99), Vector4(3, 6, 9, 99));
  EXPECT_TRUE(Near(cols.m, rows33, 12, 0.0f));

  const Matrix34 b(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
  EXPECT_EQ(b.GetO(), Vector3(4, 8, 12));
  EXPECT_EQ(b.GetI(), Vector3(1, 5, 9));
  EXPECT_EQ(b(2, 3), 12.0f);
  EXPECT_EQ(Matrix34(5, 6, 7), Matrix34(1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7));
  EXPECT_EQ(Matrix34(Vector3(5, 6, 7), Vector3(2, 3, 4)), Matrix34(2, 0, 0, 5, 0, 3, 0, 6, 0, 0, 4, 7));
  EXPECT_EQ(Matrix34(Matrix33(b)), Matrix34(1, 2, 3, 0, 5, 6, 7, 0, 9, 10, 11, 0));

  const Matrix44 c(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  EXPECT_EQ(Matrix34(c), b);  // the first three rows as they are
  Matrix34 assigned;
  assigned = c;
  EXPECT_EQ(assigned, b);
  EXPECT_EQ(Matrix44(Matrix33(c)), Matrix44(1, 2, 3, 0, 5, 6, 7, 0, 9, 10, 11, 0, 0, 0, 0, 1));
  EXPECT_EQ(Matrix44(5, 6, 7), Matrix44(1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 0, 0, 0, 1));
  EXPECT_EQ(c(3, 0), 13.0f);
}

TEST(MatrixLayout, GetVectorIsAColumnOf34AndARowOf44) {
  const Matrix34 b(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
  EXPECT_EQ(b.GetVector(1), b.GetJ());
  EXPECT_EQ(b.GetVector(1), Vector3(2, 6, 10));
  const Matrix44 c(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  EXPECT_EQ(c.GetVector(1), Vector4(5, 6, 7, 8));
  EXPECT_EQ(c.GetJ(), Vector4(2, 6, 10, 14));

  Matrix44 d = c;
  d.SetO(Vector3(0, 0, 0));  // leaves m33
  EXPECT_EQ(d.GetColumn4(3), Vector4(0, 0, 0, 16));
  d.SetO(Vector4(1, 1, 1, 1));
  EXPECT_EQ(d.GetColumn4(3), Vector4(1, 1, 1, 1));
  d.SetVector(0, Vector4(9, 9, 9, 9)).SetK(Vector4(0, 0, 0, 0));
  EXPECT_EQ(d.GetRow(0), Vector4(9, 9, 0, 9));
  Matrix34 e = b;
  e.SetJ(Vector3(0, 0, 0)).SetTranslation(7, 7, 7);
  EXPECT_EQ(e, Matrix34(1, 0, 3, 7, 5, 0, 7, 7, 9, 0, 11, 7));
}

TEST(MatrixRotation, SettersKeepOrClearTheTranslationAsDocumented) {
  const Matrix34 start(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
  Matrix34 m = start;
  m.SetRotation(c_xTurn);
  EXPECT_EQ(m.GetO(), start.GetO());
  EXPECT_TRUE(Near(Matrix33(m).GetI(), Matrix33(c_xTurn).GetI()));
  m.SetRotation(AngleAxis(Vector3(1, 0, 0), 0.5f));
  EXPECT_EQ(m.GetO(), start.GetO());
  for (int which = 0; which < 4; ++which) {
    Matrix34 s = start;
    if (which == 0) s.SetRotationX(0.3f);
    if (which == 1) s.SetRotationY(0.3f);
    if (which == 2) s.SetRotationZ(0.3f);
    if (which == 3) s.SetScale(2.0f);
    EXPECT_EQ(s.GetO(), start.GetO()) << which;
  }
  EXPECT_EQ(Matrix34(c_xTurn).GetO(), Vector3(0, 0, 0));
  m = c_xTurn;
  EXPECT_EQ(m.GetO(), Vector3(0, 0, 0));
  EXPECT_EQ(Matrix34(c_xTurn, 1, 2, 3).GetO(), Vector3(1, 2, 3));
  EXPECT_EQ(Matrix44(c_xTurn, 1, 2, 3).GetRow(3), Vector4(0, 0, 0, 1));
}

TEST(MatrixRotation, AxisRotationsAreCounterClockwise) {
  const float a = 0.5f, c = std::cos(a), s = std::sin(a);
  Matrix33 m = M_MATRIX33_IDENTITY;
  EXPECT_EQ(m.SetRotationX(a), Matrix33(1, 0, 0, 0, c, -s, 0, s, c));
  EXPECT_EQ(m.SetRotationY(a), Matrix33(c, 0, s, 0, 1, 0, -s, 0, c));
  EXPECT_EQ(m.SetRotationZ(a), Matrix33(c, -s, 0, s, c, 0, 0, 0, 1));
  // A quarter turn about z takes x to y.
  m.SetRotationZ(c_fPi / 2);
  EXPECT_TRUE(Near(m * Vector3(1, 0, 0), Vector3(0, 1, 0), 1e-6f));
}

TEST(MatrixTransforms, InPlaceTransformsApplyInTheParentSpace) {
  Matrix34 m(c_xTurn, 1, 2, 3);
  const Matrix34 rotated = m;
  m.Translate(Vector3(1, 2, 3));
  EXPECT_EQ(m.GetO(), Vector3(2, 4, 6));
  EXPECT_TRUE(Near(Matrix33(m).m, Matrix33(rotated).m, 12, 0.0f));

  // Scale multiplies rows, translation included.
  Matrix34 s = rotated;
  s.Scale(2, 3, 4);
  const Vector3 p(0.5f, -1, 2);
  EXPECT_TRUE(Near(s * p, (rotated * p) * Vector3(2, 3, 4), 1e-5f));
  // Rotate and RotateY act after the existing transform.
  const Quaternion q(Vector3(0, 1, 0), 0.7f);
  Matrix34 r = rotated;
  r.Rotate(q);
  EXPECT_TRUE(Near(r * p, VectorTransform(q, rotated * p), 1e-5f));
  Matrix34 ry = rotated;
  ry.RotateY(0.7f);
  EXPECT_TRUE(Near(ry, r, 1e-5f));

  Matrix44 n(c_xTurn, 1, 2, 3);
  const Matrix44 before = n;
  n.RotateX(0.2f).RotateZ(-0.4f).Scale(2.0f).Translate(1, 0, 0);
  Matrix44 rx, rz;
  MatrixRotationX(&rx, 0.2f);
  MatrixRotationZ(&rz, -0.4f);
  Matrix44 sc = M_MATRIX_IDENTITY;
  sc.SetScale(2.0f);
  EXPECT_TRUE(Near(n, Matrix44(1, 0, 0) * sc * rz * rx * before, 1e-5f));
}

TEST(MatrixTransforms, PositionRotationScaleMapsTheUnitX) {
  const Vector3 position(10, -3, 2), scale(2, 3, 4);
  const Matrix34 m(position, c_xTurn, scale);
  EXPECT_TRUE(Near(m * Vector3(1, 0, 0), position + VectorTransform(c_xTurn, Vector3(scale.x, 0, 0)), 1e-5f));
  EXPECT_TRUE(Near(m * Vector3(0, 1, 1), position + VectorTransform(c_xTurn, Vector3(0, 3, 4)), 1e-5f));
}

TEST(MatrixScale, LargestAxisIsAColumnOf34AndARowOf44) {
  const Matrix34 m = Rz45Scaled();
  EXPECT_NEAR(m.MaxScale(), 2.0f, 1e-6f);
  EXPECT_NEAR(Matrix33(m).MaxScale(), 2.0f, 1e-6f);
  EXPECT_NEAR(Matrix44(m).MaxScale(), std::sqrt(2.5f), 1e-6f);
  EXPECT_NEAR(Matrix44(m).MaxScale(), 1.5811f, 1e-4f);
}

TEST(MatrixArithmetic, ElementWiseOperationsAndTheirReach) {
  const Matrix33 a(1, 2, 3, 4, 5, 6, 7, 8, 9);
  Matrix33 withSpare = a;
  withSpare.m[3] = 100;  // not part of the matrix
  EXPECT_EQ(withSpare, a);
  EXPECT_FALSE(withSpare != a);
  EXPECT_EQ((withSpare + a).m[3], 0.0f);
  EXPECT_EQ(withSpare + a, a * 2.0f);
  EXPECT_EQ((withSpare - a), M_MATRIX33_0);
  EXPECT_EQ(-a, a * -1.0f);
  EXPECT_EQ((a / 4.0f), a * 0.25f);
  Matrix33 acc = a;
  acc += a;
  acc -= Matrix33(1, 1, 1, 1, 1, 1, 1, 1, 1);
  EXPECT_EQ(acc, Matrix33(1, 3, 5, 7, 9, 11, 13, 15, 17));
  withSpare *= 2.0f;  // all twelve stored floats
  EXPECT_EQ(withSpare.m[3], 200.0f);

  const Matrix34 b(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
  EXPECT_EQ((-b).GetO(), Vector3(-4, -8, -12));
  EXPECT_EQ((b + b).GetO(), Vector3(8, 16, 24));
  EXPECT_EQ((b * 0.5f).GetO(), Vector3(2, 4, 6));
  Matrix34 bb = b;
  bb /= 2.0f;
  EXPECT_EQ(bb, b * 0.5f);
  bb -= b;
  bb += b;
  EXPECT_EQ(bb, b * 0.5f);

  Matrix44 c(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  EXPECT_EQ((-c).m[15], -16.0f);
  EXPECT_EQ((c / 2.0f).m[15], 8.0f);
  c *= 2.0f;
  c /= 4.0f;
  EXPECT_EQ(c.m[14], 7.5f);
  Matrix44 nudge = M_MATRIX_0;
  nudge.m[9] = 0.5f;
  EXPECT_TRUE(c.Equals(c + nudge, 0.5f));  // ≤ eps holds
  EXPECT_FALSE(c.Equals(c + nudge, 0.25f));
}

TEST(MatrixComparison, IdentityAndValidity) {
  EXPECT_TRUE(M_MATRIX33_IDENTITY.IsIdentity());
  EXPECT_TRUE(M_MATRIX34_IDENTITY.IsIdentity());
  EXPECT_TRUE(M_MATRIX_IDENTITY.IsIdentity());
  EXPECT_FALSE(Matrix34(0, 0, 1).IsIdentity());
  Matrix33 spare = M_MATRIX33_IDENTITY;
  spare.m[7] = 1;  // all twelve floats count
  EXPECT_FALSE(spare.IsIdentity());
  spare.SetIdentity();
  EXPECT_TRUE(spare.IsIdentity());
  Matrix44 n = M_MATRIX_0;
  EXPECT_TRUE(n.SetIdentity().IsIdentity());

  const float nan = std::numeric_limits<float>::quiet_NaN();
  Matrix33 a = M_MATRIX33_IDENTITY;
  a.m[3] = nan;  // the spare column is not checked
  EXPECT_TRUE(a.IsValid());
  a.m[10] = F_INFINITY;
  EXPECT_FALSE(a.IsValid());
  Matrix34 b = M_MATRIX34_IDENTITY;
  b.m[3] = nan;
  EXPECT_FALSE(b.IsValid());
  EXPECT_FALSE(b == b);  // exact comparison: NaN is never equal
}

TEST(MatrixAlgebra, TransposeAndDeterminant) {
  Matrix34 m(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
  m.Transpose();
  EXPECT_EQ(m, Matrix34(1, 5, 9, 4, 2, 6, 10, 8, 3, 7, 11, 12));  // translation stays
  Matrix44 n(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
  EXPECT_EQ(Matrix44(n).Transpose(), Matrix44(1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16));
  EXPECT_EQ(Matrix44(n).TransposeAffine(), Matrix44(1, 5, 9, 4, 2, 6, 10, 8, 3, 7, 11, 12, 13, 14, 15, 16));

  EXPECT_EQ(Matrix33(2, 0, 1, 1, 3, 2, 1, 1, 2).Determinant(), 6.0f);
  EXPECT_EQ(Matrix34(Vector3(9, 9, 9), Vector3(2, 3, 4)).Determinant(), 24.0f);
  EXPECT_EQ(n.Determinant(), 0.0f);
  const Matrix44 p(2, 0, 0, 1, 1, 3, 0, 0, 0, 1, 1, 0, 0, 0, 2, 5);
  float fDet = 0;
  Matrix44 inv;
  ASSERT_TRUE(p.Inverse(inv, &fDet));
  EXPECT_EQ(p.Determinant(), fDet);
  EXPECT_EQ(p.Determinant(), 28.0f);
  EXPECT_NEAR(Matrix44(c_xTurn, 1, 2, 3).Determinant(), 1.0f, 1e-5f);
}

TEST(MatrixInverse, RotationTranslationAndScale) {
  const Matrix34 tr(c_xTurn, 4, -2, 7);
  Matrix34 inv = tr;
  inv.InverseTR();
  EXPECT_TRUE(Near(inv * tr, M_MATRIX34_IDENTITY, 1e-5f));

  const Matrix34 trs(Vector3(4, -2, 7), c_xTurn, Vector3(2, 0.5f, 3));
  Matrix34 invS = trs;
  invS.InverseTRS();
  EXPECT_TRUE(Near(invS * trs, M_MATRIX34_IDENTITY, 1e-5f));

  Matrix44 t44(tr);
  t44.m[12] = 5;  // the inverses write the bottom row back
  t44.InverseTR();
  EXPECT_TRUE(Near(t44, Matrix44(inv), 1e-6f));
  Matrix44 s44(trs);
  s44.m[15] = 3;
  s44.InverseTRS();
  EXPECT_TRUE(Near(s44, Matrix44(invS), 1e-6f));
}

TEST(MatrixInverse, AffineInverseSkipsNearSingularAndKeepsTheBottomRow) {
  const Matrix44 general(2, 1, 0, 3, 0, 1, 4, -1, 1, 0, 1, 2, 0, 0, 0, 1);
  Matrix44 inv = general;
  inv.InverseAffine();
  EXPECT_TRUE(Near(inv * general, M_MATRIX_IDENTITY, 1e-5f));

  const Matrix44 flat(0.01f, 0, 0, 1, 0, 0.01f, 0, 2, 0, 0, 0.01f, 3, 0, 0, 0, 1);  // det 1e-6
  Matrix44 same = flat;
  EXPECT_EQ(same.InverseAffine(), flat);

  Matrix44 odd(2, 0, 0, 1, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2);
  odd.InverseAffine();
  EXPECT_EQ(odd, Matrix44(0.5f, 0, 0, -0.5f, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 2));
}

TEST(MatrixLerp, MemberFormMatchesTheBuilder) {
  const Matrix44 a(c_xTurn, 1, 2, 3), b(Q_QUATERNION_IDENTITY, -1, 0, 5);
  Matrix44 viaBuilder, viaMember;
  MatrixLerp(&viaBuilder, &a, &b, 0.25f);
  EXPECT_EQ(viaMember.Lerp(a, b, 0.25f), viaBuilder);
}

TEST(MatrixFrustum, MapsTheBoxLinearly) {
  Matrix44 m;
  EXPECT_EQ(MatrixFrustum(&m, -1, 1, -1, 1, 0, 1), &m);
  Vector3 p(1, 1, 1);
  EXPECT_TRUE(Near(p.TransformPointCoord(m), Vector3(1, 1, 1)));
  Vector3 q(-1, -1, 0);
  EXPECT_TRUE(Near(q.TransformPointCoord(m), Vector3(-1, -1, 0)));
  MatrixFrustum(&m, 2, 6, 10, 20, 1, 5);
  Vector3 lo(2, 10, 1), hi(6, 20, 5), mid(4, 15, 3);
  EXPECT_TRUE(Near(lo.TransformPointCoord(m), Vector3(-1, -1, 0)));
  EXPECT_TRUE(Near(hi.TransformPointCoord(m), Vector3(1, 1, 1)));
  EXPECT_TRUE(Near(mid.TransformPointCoord(m), Vector3(0, 0, 0.5f)));
  EXPECT_EQ(m.GetRow(3), Vector4(0, 0, 0, 1));
}
