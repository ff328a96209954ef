#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/matrix.h"
#include "engine/math/transform.h"
#include "tests/engine/math/math_expect.h"

using namespace Arvenne::Math;
using Arvenne::Math::Test::Near;

namespace {

Vector3 Apply(const Matrix44& m, const Vector3& p) {
  Vector3 r;
  PointTransform(&r, &m, &p);
  return r;
}

float Depth(const Matrix44& proj, const Vector3& p) {
  const Vector4 c = VectorTransform(proj, Vector4(p, 1.0f));
  return c.z / c.w;
}

Matrix34 Trs(const Vector3& t, const Quaternion& q, const Vector3& s) {
  Matrix34 r;
  MatrixRotationQuaternion(&r, &q);
  for (int i = 0; i < 3; ++i) r.SetColumn(i, r.GetColumn(i) * s[i]);
  r.SetTranslation(t);
  return r;
}

}  // namespace

TEST(Matrix44, ProductAppliesRightOperandFirst) {
  const float a[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
  const float b[16] = {2, 0, 1, 0, 0, 1, 0, 3, 1, 0, 0, 1, 0, 2, 1, 0};
  const float ab[16] = {5, 10, 5, 9, 17, 22, 13, 25, 29, 34, 21, 41, 41, 46, 29, 57};
  EXPECT_TRUE(Near(Matrix44(a) * Matrix44(b), Matrix44(ab), 0.0f));

  // Column vectors: the translation is the fourth column and B acts first.
  Matrix44 rz, tr = M_MATRIX_IDENTITY;
  MatrixRotationZ(&rz, c_fPi / 2);
  tr.SetTranslation(Vector3(10, 0, 0));
  EXPECT_TRUE(Near(Apply(tr * rz, Vector3(1, 0, 0)), Vector3(10, 1, 0)));
  EXPECT_TRUE(Near(Apply(rz * tr, Vector3(1, 0, 0)), Vector3(0, 11, 0)));
}

TEST(Matrix44, ColumnConstructorsAndElementwiseArithmetic) {
  const Matrix44 m(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9), Vector3(10, 11, 12));
  const float expected[16] = {1, 4, 7, 10, 2, 5, 8, 11, 3, 6, 9, 12, 0, 0, 0, 1};
  EXPECT_TRUE(Near(m, Matrix44(expected), 0.0f));
  const Matrix44 m4(Vector4(1, 2, 3, 4), Vector4(0, 1, 0, 5), Vector4(0, 0, 1, 6), Vector4(0, 0, 0, 7));
  EXPECT_EQ(m4.GetRow(3), Vector4(4, 5, 6, 7));

  Matrix44 s = m;
  s += s;  // aliasing operand
  EXPECT_TRUE(Near(s, m + m, 0.0f));
  s -= s;
  EXPECT_TRUE(Near(s, M_MATRIX_0, 0.0f));
}

TEST(Matrix44, IsValidRejectsNonFiniteEntries) {
  Matrix44 m = M_MATRIX_IDENTITY;
  EXPECT_TRUE(m.IsValid());
  for (float bad : {-F_INFINITY, F_INFINITY, F_MATH_NAN}) {
    for (int i : {0, 7, 15}) {
      Matrix44 c = m;
      c.m[i] = bad;
      EXPECT_FALSE(c.IsValid()) << i << " " << bad;
    }
  }
}

TEST(Matrix44, SettersChangeOnlyTheRotationPart) {
  Matrix44 m(Vector4(0, 0, 0, 0.5f), Vector4(0, 0, 0, 0.25f), Vector4(0, 0, 0, 2), Vector4(7, 8, 9, 3));
  const Vector4 col3 = m.GetColumn4(3);
  const Vector4 row3 = m.GetRow(3);
  Quaternion q;
  const Vector3 axis(0, 0, 1);
  QuaternionRotationAngleAxis(&q, &axis, 0.3f);
  Matrix44 fromQ;
  MatrixRotationQuaternion(&fromQ, &q);
  Matrix44 fromAa;
  const AngleAxis aa(axis, 0.3f);
  MatrixRotationAngleAxis(&fromAa, &aa);

  const auto check = [&](Matrix44& r, const char* what) {
    EXPECT_EQ(r.GetColumn4(3), col3) << what;
    EXPECT_EQ(r.GetRow(3), row3) << what;
  };
  m.SetRotation(q);
  check(m, "quaternion");
  EXPECT_TRUE(Near(m.GetColumn(0), fromQ.GetColumn(0)));
  m.SetRotation(aa);
  check(m, "angle-axis");
  EXPECT_TRUE(Near(m.GetColumn(1), fromAa.GetColumn(1)));
  m.SetRotationY(0.2f);
  check(m, "y");
  m.SetScale(2, 3, 4);
  check(m, "scale");
  EXPECT_EQ(m.GetColumn(1), Vector3(0, 3, 0));
}

TEST(RotationMatrices, FollowTheRightHandRule) {
  struct Case {
    Matrix44* (*build)(Matrix44*, float);
    Vector3 in, out;  // image of `in` under a quarter turn
  };
  const Case cases[] = {{MatrixRotationX, {0, 1, 0}, {0, 0, 1}},
                        {MatrixRotationY, {0, 0, 1}, {1, 0, 0}},
                        {MatrixRotationZ, {1, 0, 0}, {0, 1, 0}}};
  for (const Case& c : cases) {
    Matrix44 m;
    c.build(&m, c_fPi / 2);
    EXPECT_TRUE(Near(Apply(m, c.in), c.out));
    EXPECT_EQ(m.GetTranslation(), V_VECTOR3_0);
    EXPECT_EQ(m.GetRow(3), V_VECTOR4_W);
  }
}

TEST(RotationMatrices, CompositeOrders) {
  const float ax = 0.3f, ay = -0.7f, az = 1.1f;
  Matrix44 rx, ry, rz, m;
  MatrixRotationX(&rx, ax);
  MatrixRotationY(&ry, ay);
  MatrixRotationZ(&rz, az);
  const Vector3 v(0.2f, -1.5f, 0.8f);

  MatrixRotationXYZ(&m, ax, ay, az);
  EXPECT_TRUE(Near(Apply(m, v), Apply(rz, Apply(ry, Apply(rx, v)))));
  MatrixRotationXZY(&m, ax, az, ay);
  EXPECT_TRUE(Near(Apply(m, v), Apply(ry, Apply(rz, Apply(rx, v)))));
  const Matrix34 euler = MatrixRotationEuler(Vector3(ax, ay, az));
  EXPECT_TRUE(Near(euler * v, Apply(ry, Apply(rx, Apply(rz, v)))));

  // QuaternionFromEuler and MatrixGetRotationEuler share the order Rz·Rx·Ry.
  const Quaternion q = QuaternionFromEuler(Vector3(ax, ay, az));
  EXPECT_TRUE(Near(VectorTransform(q, v), Apply(rz, Apply(rx, Apply(ry, v)))));
  Matrix34 fromQ;
  MatrixRotationQuaternion(&fromQ, &q);
  EXPECT_TRUE(Near(MatrixGetRotationEuler(fromQ), Vector3(ax, ay, az), 1e-5f));
}

TEST(RotationMatrices, EulerExtractionClampsIntoGimbalBranch) {
  Matrix34 m = M_MATRIX34_IDENTITY;
  m.m[9] = 1.2f;  // not a rotation
  m.m[4] = 0.5f;
  const Vector3 e = MatrixGetRotationEuler(m);
  EXPECT_FLOAT_EQ(e.x, c_fPi / 2);
  EXPECT_EQ(e.y, 0.0f);
  EXPECT_FLOAT_EQ(e.z, std::atan2(0.5f, 1.0f));
}

TEST(RotationMatrices, AngleAxisMatchesRodrigues) {
  const Vector3 n = Vector3(1, 2, -2) / 3.0f;
  const AngleAxis r(n, 0.9f);
  Matrix34 m;
  MatrixRotationAngleAxis(&m, &r);
  const float c = std::cos(0.9f), s = std::sin(0.9f);
  EXPECT_FLOAT_EQ(m.m[1], (1 - c) * n.x * n.y - s * n.z);
  EXPECT_FLOAT_EQ(m.m[2], (1 - c) * n.x * n.z + s * n.y);
  const Vector3 v(3, -1, 0.5f);
  Vector3 rotated;
  VectorTransform(&rotated, &r, &v);
  EXPECT_TRUE(Near(m * v, rotated));
  Quaternion q;
  QuaternionRotationAngleAxis(&q, &r);
  EXPECT_TRUE(Near(VectorTransform(q, v), rotated));
}

TEST(Projections, MapNearToDepthOneAndFarToZero) {
  struct Case {
    const char* name;
    Matrix44 m;
    float fNearZ, fFarZ;  // view-space z of the near and far planes
  };
  const float zn = 0.5f, zf = 300.0f;
  Matrix44 m[8];
  MatrixPerspectiveFovLH(&m[0], 1.2f, zn, zf, 16.0f / 9.0f);
  MatrixPerspectiveFovRH(&m[1], 1.2f, zn, zf, 16.0f / 9.0f);
  MatrixPerspectiveOffCenterLH(&m[2], -0.3f, 0.5f, -0.2f, 0.4f, zn, zf);
  MatrixPerspectiveOffCenterRH(&m[3], -0.3f, 0.5f, -0.2f, 0.4f, zn, zf);
  MatrixOrthoLH(&m[4], 20, 10, zn, zf);
  MatrixOrthoRH(&m[5], 20, 10, zn, zf);
  MatrixOrthoOffCenterLH(&m[6], -3, 5, -2, 4, zn, zf);
  MatrixOrthoOffCenterRH(&m[7], -3, 5, -2, 4, zn, zf);
  const Case cases[] = {{"FovLH", m[0], zn, zf},         {"FovRH", m[1], -zn, -zf},
                        {"OffCenterLH", m[2], zn, zf},   {"OffCenterRH", m[3], -zn, -zf},
                        {"OrthoLH", m[4], zn, zf},       {"OrthoRH", m[5], -zn, -zf},
                        {"OrthoOffLH", m[6], zn, zf},    {"OrthoOffRH", m[7], -zn, -zf}};
  for (const Case& c : cases) {
    EXPECT_NEAR(Depth(c.m, Vector3(0.1f, 0.1f, c.fNearZ)), 1.0f, 1e-5f) << c.name;
    EXPECT_NEAR(Depth(c.m, Vector3(0.1f, 0.1f, c.fFarZ)), 0.0f, 1e-5f) << c.name;
  }
  // Off-centre frusta map their window edges to the clip edges.
  const Vector4 corner = VectorTransform(m[3], Vector4(0.5f, 0.4f, -zn, 1.0f));
  EXPECT_NEAR(corner.x / corner.w, 1.0f, 1e-5f);
  EXPECT_NEAR(corner.y / corner.w, 1.0f, 1e-5f);
  const Vector4 left = VectorTransform(m[6], Vector4(-3, -2, zn, 1));
  EXPECT_NEAR(left.x, -1.0f, 1e-6f);
  EXPECT_NEAR(left.y, -1.0f, 1e-6f);

  Matrix44 a, b;
  for (float zNear : {0.01f, 1.0f, 50.0f}) {
    MatrixOrthoRH(&a, 6, 4, zNear, 100);
    MatrixOrthoOffCenterRH(&b, -3, 3, -2, 2, zNear, 100);
    EXPECT_TRUE(Near(a, b, 0.0f)) << zNear;
  }
}

TEST(Projections, HorizontalFieldOfViewAndAspect) {
  Matrix44 p;
  MatrixPerspectiveFovLH(&p, c_fPi / 2, 1, 100, 2.0f);
  const Vector4 edge = VectorTransform(p, Vector4(10, 5, 10, 1));  // 45° right, half as far up
  EXPECT_NEAR(edge.x / edge.w, 1.0f, 1e-6f);
  EXPECT_NEAR(edge.y / edge.w, 1.0f, 1e-6f);
}

TEST(LookAt, BuildsCameraToWorld) {
  const Vector3 eye(1, 2, 3), at(4, 2, -1), up(0, 1, 0);
  Matrix44 lh, rh;
  MatrixLookAtLH(&lh, eye, at, up);
  MatrixLookAtRH(&rh, eye, at, up);
  const Vector3 dir = (at - eye).GetNormalized();
  EXPECT_TRUE(Near(VectorTransform(lh, V_VECTOR3_Z), dir));
  EXPECT_TRUE(Near(VectorTransform(rh, -V_VECTOR3_Z), dir));
  for (const Matrix44* m : {&lh, &rh}) {
    EXPECT_EQ(m->GetTranslation(), eye);
    EXPECT_EQ(m->GetRow(3), V_VECTOR4_W);
    EXPECT_NEAR(m->GetColumn(0).Dot(m->GetColumn(1)), 0.0f, 1e-6f);
    EXPECT_TRUE(Near(m->GetColumn(1), up));  // a level view keeps the world's up
    EXPECT_NEAR(m->GetColumn(0).Cross(m->GetColumn(1)).Dot(m->GetColumn(2)), 1.0f, 1e-5f);
  }
}

TEST(Matrix34, InverseOfGeneralAffine) {
  const float a[12] = {2, 1, 0, 5, 0, 3, 1, -2, 1, 0, 4, 7};
  const Matrix34 m(a);
  Matrix34 inv = M_MATRIX34_0;
  float det = 0;
  ASSERT_EQ(inv.InverseOf(&det, m), &inv);
  EXPECT_FLOAT_EQ(det, 25.0f);
  EXPECT_TRUE(Near(m * inv, M_MATRIX34_IDENTITY));
  EXPECT_TRUE(Near(inv * m, M_MATRIX34_IDENTITY));

  Matrix34 self = m;  // in place
  ASSERT_NE(self.InverseOf(nullptr, self), nullptr);
  EXPECT_TRUE(Near(self, inv));
}

TEST(Matrix34, InverseOfSingularReportsDeterminantAndWritesNothing) {
  const float a[12] = {1, 1, 0, 5, 2, 2, 1, -2, 3, 3, 4, 7};  // first two columns equal
  Matrix34 out = M_MATRIX34_IDENTITY;
  float det = 99;
  EXPECT_EQ(out.InverseOf(&det, Matrix34(a)), nullptr);
  EXPECT_EQ(det, 0.0f);
  EXPECT_TRUE(Near(out, M_MATRIX34_IDENTITY, 0.0f));
}

TEST(Matrix34, TrsInverseAndDecomposition) {
  const Quaternion q = QuaternionFromEuler(Vector3(0.4f, -1.2f, 2.0f));
  const Vector3 t(3, -4, 5), s(2, 0.5f, 4);
  const Matrix34 m = Trs(t, q, s);

  Matrix34 inv;
  Matrix34InverseTRS(&inv, &m);
  EXPECT_TRUE(Near(inv * m, M_MATRIX34_IDENTITY));
  Matrix34 inPlace = m;
  inPlace.InverseTRS();
  EXPECT_TRUE(Near(inPlace, inv, 0.0f));

  Vector3 t2, s2;
  Quaternion q2;
  m.GetTRS(t2, q2, s2);
  EXPECT_EQ(t2, t);
  EXPECT_TRUE(Near(s2, s));
  EXPECT_TRUE(Arvenne::Math::Test::SameRotation(q2, q));

  EXPECT_TRUE(m.Equals(m, 0.0f));
  Matrix34 off = m;
  off.m[11] += 0.5f;
  EXPECT_TRUE(m.Equals(off, 0.5f));  // inclusive
  EXPECT_FALSE(m.Equals(off, 0.49f));
}

TEST(Matrix34, MultiplyComposesAffineTransforms) {
  const Matrix34 a = Trs(Vector3(1, 2, 3), QuaternionFromEuler(Vector3(0.3f, 0.2f, 0.1f)), Vector3(1, 2, 3));
  const Matrix34 b = Trs(Vector3(-5, 0, 2), QuaternionFromEuler(Vector3(-1.0f, 0.5f, 2.5f)), Vector3(0.5f, 1, 1));
  Matrix34 ab;
  Matrix34Multiply(&ab, &a, &b);
  for (const Vector3& p : {Vector3(0, 0, 0), Vector3(1, -2, 3), Vector3(10, 5, -7)}) {
    EXPECT_TRUE(Near(ab * p, a * (b * p), 1e-4f));
  }
  EXPECT_TRUE(Near(Matrix44(ab), Matrix44(a) * Matrix44(b), 1e-5f));
  Matrix34 alias = a;
  Matrix34Multiply(&alias, &alias, &b);
  EXPECT_TRUE(Near(alias, ab, 0.0f));
}

TEST(Matrix44, InverseOfProjection) {
  Matrix44 view, proj, inv;
  MatrixLookAtRH(&view, Vector3(1, 5, 10), Vector3(0, 0, 0), Vector3(0, 1, 0));
  MatrixPerspectiveFovRH(&proj, 1.0f, 0.1f, 1000.0f, 1.5f);
  Matrix44 viewInv;
  ASSERT_TRUE(view.Inverse(viewInv));
  const Matrix44 vp = proj * viewInv;
  ASSERT_TRUE(vp.Inverse(inv));
  EXPECT_TRUE(Near(vp * inv, M_MATRIX_IDENTITY, 1e-4f));
  EXPECT_FALSE(M_MATRIX_0.Inverse(inv));
}

TEST(MatrixLerp, BlendsRotationScaleAndTranslation) {
  const Quaternion qa = QuaternionFromEuler(Vector3(0, 0, 0));
  const Vector3 zAxis(0, 0, 1);
  Quaternion qb;
  QuaternionRotationAngleAxis(&qb, &zAxis, c_fPi / 2);
  const Matrix34 a = Trs(Vector3(0, 0, 0), qa, Vector3(1, 2, 3));
  const Matrix34 b = Trs(Vector3(10, 20, 30), qb, Vector3(3, 2, 1));

  EXPECT_TRUE(Near(MatrixLerp(a, b, 0.0f), a, 1e-5f));
  EXPECT_TRUE(Near(MatrixLerp(a, b, 1.0f), b, 1e-5f));
  Quaternion qh;
  QuaternionRotationAngleAxis(&qh, &zAxis, c_fPi / 4);
  EXPECT_TRUE(Near(MatrixLerp(a, b, 0.5f), Trs(Vector3(5, 10, 15), qh, Vector3(2, 2, 2)), 1e-5f));

  Matrix44 out, a44(a), b44(b);
  MatrixLerp(&out, &a44, &b44, 1.0f);
  EXPECT_TRUE(Near(out, b44, 1e-5f));
}

TEST(Transforms, PointAndVectorForms) {
  const float a[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 2, 1};
  const Matrix44 m(a);
  const Vector3 p(1, 1, 1);
  Vector3 r;
  PointTransform(&r, &m, &p);  // bottom row ignored
  EXPECT_EQ(r, Vector3(10, 26, 42));
  PointTransformCoord(&r, &m, &p);  // w = 3
  EXPECT_TRUE(Near(r, Vector3(10, 26, 42) / 3.0f));
  EXPECT_EQ(VectorTransform(m, p), Vector3(6, 18, 30));
  EXPECT_EQ(VectorTransform(Matrix34(m), Vector4(1, 1, 1, 2)), Vector4(14, 34, 54, 2));
  EXPECT_EQ(VectorTransform(Matrix33(m.m), Vector4(1, 1, 1, 2)), Vector4(6, 18, 30, 2));
  EXPECT_EQ(VectorTransform(m, Vector4(1, 1, 1, 2)), Vector4(14, 34, 54, 4));
}
