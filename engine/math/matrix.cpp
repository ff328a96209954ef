#include "engine/math/matrix.h"

#include <cmath>

#include "engine/math/transform.h"

namespace Arvenne::Math {

namespace {

// Writes the 3×3 part (rows of stride four) of a, times b, to out; out may alias either.
void Multiply33(float* out, const float* a, const float* b) {
  float r[12];
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r[4 * i + j] = a[4 * i] * b[j] + a[4 * i + 1] * b[4 + j] + a[4 * i + 2] * b[8 + j];
    }
  }
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) out[4 * i + j] = r[4 * i + j];
  }
}

bool EqualsWithin(const float* a, const float* b, int iCount, float fTolerance) {
  for (int i = 0; i < iCount; ++i) {
    if (!(std::fabs(a[i] - b[i]) <= fTolerance)) return false;
  }
  return true;
}

}  // namespace

// Matrix33 ---------------------------------------------------------------------

Matrix33::Matrix33(const Vector3& x, const Vector3& y, const Vector3& z) : m() {
  SetColumn(0, x);
  SetColumn(1, y);
  SetColumn(2, z);
}

Matrix33 Matrix33::operator*(const Matrix33& o) const {
  Matrix33 r = M_MATRIX33_0;
  Multiply33(r.m, m, o.m);
  return r;
}

Vector3 Matrix33::operator*(const Vector3& v) const { return VectorTransform(*this, v); }

Matrix33 Matrix33::GetTransposed() const {
  return Matrix33(Vector3(m[0], m[1], m[2]), Vector3(m[4], m[5], m[6]), Vector3(m[8], m[9], m[10]));
}

bool Matrix33::Equals(const Matrix33& o, float fTolerance) const {
  for (int i = 0; i < 3; ++i) {
    if (!EqualsWithin(m + 4 * i, o.m + 4 * i, 3, fTolerance)) return false;
  }
  return true;
}

// Matrix34 ---------------------------------------------------------------------

Matrix34::Matrix34(const Vector3& x, const Vector3& y, const Vector3& z, const Vector3& t) : m() {
  SetColumn(0, x);
  SetColumn(1, y);
  SetColumn(2, z);
  SetColumn(3, t);
}

Matrix34::Matrix34(const Matrix44& o) : Matrix34(o.m) {}

Matrix34 Matrix34::operator*(const Matrix34& o) const {
  Matrix34 r;
  Matrix34Multiply(&r, this, &o);
  return r;
}

Vector3 Matrix34::operator*(const Vector3& p) const {
  Vector3 r;
  PointTransform(&r, this, &p);
  return r;
}

bool Matrix34::operator==(const Matrix34& o) const { return EqualsWithin(m, o.m, 12, 0.0f); }

bool Matrix34::Equals(const Matrix34& o, float fTolerance) const { return EqualsWithin(m, o.m, 12, fTolerance); }

void Matrix34::GetTRS(Vector3& t, Quaternion& q, Vector3& s) const {
  t = GetTranslation();
  s = Vector3(GetColumn(0).Length(), GetColumn(1).Length(), GetColumn(2).Length());
  const Matrix33 r(GetColumn(0) / s.x, GetColumn(1) / s.y, GetColumn(2) / s.z);
  QuaternionRotationMatrix(&q, &r);
}

Matrix34& Matrix34::InverseTRS() {
  Matrix34InverseTRS(this, this);
  return *this;
}

Matrix34* Matrix34::InverseOf(float* pDet, const Matrix34& o) {
  const float* a = o.m;
  const float c0 = a[5] * a[10] - a[6] * a[9];
  const float c1 = a[6] * a[8] - a[4] * a[10];
  const float c2 = a[4] * a[9] - a[5] * a[8];
  const float fDet = a[0] * c0 + a[1] * c1 + a[2] * c2;
  if (pDet) *pDet = fDet;
  if (std::fabs(fDet) < c_fMathEpsilon) return nullptr;

  const float k = 1.0f / fDet;
  float r[12];
  r[0] = c0 * k;
  r[1] = (a[2] * a[9] - a[1] * a[10]) * k;
  r[2] = (a[1] * a[6] - a[2] * a[5]) * k;
  r[4] = c1 * k;
  r[5] = (a[0] * a[10] - a[2] * a[8]) * k;
  r[6] = (a[2] * a[4] - a[0] * a[6]) * k;
  r[8] = c2 * k;
  r[9] = (a[1] * a[8] - a[0] * a[9]) * k;
  r[10] = (a[0] * a[5] - a[1] * a[4]) * k;
  const float tx = a[3], ty = a[7], tz = a[11];
  for (int i = 0; i < 3; ++i) r[4 * i + 3] = -(r[4 * i] * tx + r[4 * i + 1] * ty + r[4 * i + 2] * tz);
  for (int i = 0; i < 12; ++i) m[i] = r[i];
  return this;
}

// Matrix44 ---------------------------------------------------------------------

Matrix44::Matrix44(const Vector3& x, const Vector3& y, const Vector3& z, const Vector3& t)
    : Matrix44(Vector4(x, 0.0f), Vector4(y, 0.0f), Vector4(z, 0.0f), Vector4(t, 1.0f)) {}

Matrix44::Matrix44(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3)
    : m{c0.x, c1.x, c2.x, c3.x, c0.y, c1.y, c2.y, c3.y, c0.z, c1.z, c2.z, c3.z, c0.w, c1.w, c2.w, c3.w} {}

Matrix44::Matrix44(const Matrix34& o)
    : m{o.m[0], o.m[1], o.m[2], o.m[3], o.m[4], o.m[5], o.m[6], o.m[7], o.m[8], o.m[9], o.m[10], o.m[11], 0, 0, 0, 1} {}

Matrix44& Matrix44::SetRotationX(float fAngle) {
  const float c = std::cos(fAngle), s = std::sin(fAngle);
  m[0] = 1; m[1] = 0;  m[2] = 0;
  m[4] = 0; m[5] = c;  m[6] = -s;
  m[8] = 0; m[9] = s;  m[10] = c;
  return *this;
}

Matrix44& Matrix44::SetRotationY(float fAngle) {
  const float c = std::cos(fAngle), s = std::sin(fAngle);
  m[0] = c;  m[1] = 0; m[2] = s;
  m[4] = 0;  m[5] = 1; m[6] = 0;
  m[8] = -s; m[9] = 0; m[10] = c;
  return *this;
}

Matrix44& Matrix44::SetRotationZ(float fAngle) {
  const float c = std::cos(fAngle), s = std::sin(fAngle);
  m[0] = c; m[1] = -s; m[2] = 0;
  m[4] = s; m[5] = c;  m[6] = 0;
  m[8] = 0; m[9] = 0;  m[10] = 1;
  return *this;
}

namespace {
// Copies the 3×3 part of src into dst, leaving translation and bottom row.
void CopyRotationPart(Matrix44& dst, const Matrix44& src) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) dst.m[4 * i + j] = src.m[4 * i + j];
  }
}
}  // namespace

Matrix44& Matrix44::SetRotation(const AngleAxis& r) {
  Matrix44 rot;
  MatrixRotationAngleAxis(&rot, &r);
  CopyRotationPart(*this, rot);
  return *this;
}

Matrix44& Matrix44::SetRotation(const Quaternion& q) {
  Matrix44 rot;
  MatrixRotationQuaternion(&rot, &q);
  CopyRotationPart(*this, rot);
  return *this;
}

Matrix44& Matrix44::SetScale(const Vector3& s) { return SetScale(s.x, s.y, s.z); }
Matrix44& Matrix44::SetScale(float f) { return SetScale(f, f, f); }

Matrix44& Matrix44::SetScale(float fX, float fY, float fZ) {
  m[0] = fX; m[1] = 0;  m[2] = 0;
  m[4] = 0;  m[5] = fY; m[6] = 0;
  m[8] = 0;  m[9] = 0;  m[10] = fZ;
  return *this;
}

bool Matrix44::IsValid() const {
  for (float f : m) {
    if (!std::isfinite(f)) return false;
  }
  return true;
}

Matrix44 Matrix44::operator+(const Matrix44& o) const {
  Matrix44 r = *this;
  return r += o;
}

Matrix44 Matrix44::operator-(const Matrix44& o) const {
  Matrix44 r = *this;
  return r -= o;
}

Matrix44& Matrix44::operator+=(const Matrix44& o) {
  for (int i = 0; i < 16; ++i) m[i] += o.m[i];
  return *this;
}

Matrix44& Matrix44::operator-=(const Matrix44& o) {
  for (int i = 0; i < 16; ++i) m[i] -= o.m[i];
  return *this;
}

Matrix44 Matrix44::operator*(const Matrix44& o) const {
  Matrix44 r;
  for (int i = 0; i < 4; ++i) {
    const float a0 = m[4 * i], a1 = m[4 * i + 1], a2 = m[4 * i + 2], a3 = m[4 * i + 3];
    for (int j = 0; j < 4; ++j) r.m[4 * i + j] = a0 * o.m[j] + a1 * o.m[4 + j] + a2 * o.m[8 + j] + a3 * o.m[12 + j];
  }
  return r;
}

Vector4 Matrix44::operator*(const Vector4& v) const { return VectorTransform(*this, v); }

bool Matrix44::operator==(const Matrix44& o) const { return EqualsWithin(m, o.m, 16, 0.0f); }

bool Matrix44::Equals(const Matrix44& o, float fTolerance) const { return EqualsWithin(m, o.m, 16, fTolerance); }

Matrix44 Matrix44::GetTransposed() const {
  return Matrix44(GetRow(0), GetRow(1), GetRow(2), GetRow(3));
}

bool Matrix44::Inverse(Matrix44& out, float* pDet) const {
  // Cofactor expansion by 2×2 sub-determinants of the upper and lower row pairs.
  const float* a = m;
  const float s0 = a[0] * a[5] - a[4] * a[1];
  const float s1 = a[0] * a[6] - a[4] * a[2];
  const float s2 = a[0] * a[7] - a[4] * a[3];
  const float s3 = a[1] * a[6] - a[5] * a[2];
  const float s4 = a[1] * a[7] - a[5] * a[3];
  const float s5 = a[2] * a[7] - a[6] * a[3];
  const float c5 = a[10] * a[15] - a[14] * a[11];
  const float c4 = a[9] * a[15] - a[13] * a[11];
  const float c3 = a[9] * a[14] - a[13] * a[10];
  const float c2 = a[8] * a[15] - a[12] * a[11];
  const float c1 = a[8] * a[14] - a[12] * a[10];
  const float c0 = a[8] * a[13] - a[12] * a[9];
  const float fDet = s0 * c5 - s1 * c4 + s2 * c3 + s3 * c2 - s4 * c1 + s5 * c0;
  if (pDet) *pDet = fDet;
  if (fDet == 0.0f || !std::isfinite(fDet)) return false;
  const float k = 1.0f / fDet;
  float r[16];
  r[0] = (a[5] * c5 - a[6] * c4 + a[7] * c3) * k;
  r[1] = (-a[1] * c5 + a[2] * c4 - a[3] * c3) * k;
  r[2] = (a[13] * s5 - a[14] * s4 + a[15] * s3) * k;
  r[3] = (-a[9] * s5 + a[10] * s4 - a[11] * s3) * k;
  r[4] = (-a[4] * c5 + a[6] * c2 - a[7] * c1) * k;
  r[5] = (a[0] * c5 - a[2] * c2 + a[3] * c1) * k;
  r[6] = (-a[12] * s5 + a[14] * s2 - a[15] * s1) * k;
  r[7] = (a[8] * s5 - a[10] * s2 + a[11] * s1) * k;
  r[8] = (a[4] * c4 - a[5] * c2 + a[7] * c0) * k;
  r[9] = (-a[0] * c4 + a[1] * c2 - a[3] * c0) * k;
  r[10] = (a[12] * s4 - a[13] * s2 + a[15] * s0) * k;
  r[11] = (-a[8] * s4 + a[9] * s2 - a[11] * s0) * k;
  r[12] = (-a[4] * c3 + a[5] * c1 - a[6] * c0) * k;
  r[13] = (a[0] * c3 - a[1] * c1 + a[2] * c0) * k;
  r[14] = (-a[12] * s3 + a[13] * s1 - a[14] * s0) * k;
  r[15] = (a[8] * s3 - a[9] * s1 + a[10] * s0) * k;
  for (int i = 0; i < 16; ++i) out.m[i] = r[i];
  return true;
}

}  // namespace Arvenne::Math
