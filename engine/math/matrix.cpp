#include "engine/math/matrix.h"

#include <algorithm>
#include <cmath>

#include "engine/math/transform.h"

namespace Arvenne::Math {

namespace {

bool EqualsWithin(const float* a, const float* b, int iCount, float fTolerance) {
  for (int i = 0; i < iCount; ++i) {
    if (!(std::fabs(a[i] - b[i]) <= fTolerance)) return false;
  }
  return true;
}

bool ExactlyEqual(const float* a, const float* b, int iCount) {
  for (int i = 0; i < iCount; ++i) {
    if (!(a[i] == b[i])) return false;
  }
  return true;
}

// Element i of the 3×3 part of rows with stride four.
constexpr int Part33(int i) { return (i / 3) * 4 + i % 3; }

// out = a op b element by element over iCount floats (or over the 3×3 part
// when bPart33, leaving the rest of out as it was).
template <class Op>
void Elementwise(float* out, const float* a, const float* b, int iCount, bool bPart33, Op op) {
  for (int i = 0; i < iCount; ++i) {
    const int k = bPart33 ? Part33(i) : i;
    out[k] = op(a[k], b[k]);
  }
}

// Writes the rotation part of x to the 3×3 part of m (the rest stays).
void CopyPart33(float* m, const float* x) {
  for (int i = 0; i < 9; ++i) m[Part33(i)] = x[Part33(i)];
}

// Overwrites the 3×3 part of m with the rotation r; the rest stays.
template <class Rotation>
void SetRotationPart(float* m, const Rotation& r) {
  const Matrix34 rot(r);
  CopyPart33(m, rot.m);
}

// The translation −A·t of the inverse whose 3×3 part A is already written
// over rows r, for the old translation t.
void WriteInverseTranslation(float* r, const Vector3& t) {
  for (int i = 0; i < 3; ++i) r[4 * i + 3] = -(r[4 * i] * t.x + r[4 * i + 1] * t.y + r[4 * i + 2] * t.z);
}

// Rotation and translation inverse over rows of stride four.
void InverseTRRows(float* m) {
  const Vector3 t(m[3], m[7], m[11]);
  RowOps::Transpose(m);
  WriteInverseTranslation(m, t);
}

// Rotation, scale and translation inverse over rows of stride four.
void InverseTRSRows(float* m) {
  const Vector3 t(m[3], m[7], m[11]);
  float r[12];
  for (int i = 0; i < 3; ++i) {
    const Vector3 c(m[i], m[4 + i], m[8 + i]);
    const float s = 1.0f / c.LengthSquare();
    r[4 * i] = c.x * s;
    r[4 * i + 1] = c.y * s;
    r[4 * i + 2] = c.z * s;
  }
  CopyPart33(m, r);
  WriteInverseTranslation(m, t);
}

void SetBottomRowAffine(float* m) {
  m[12] = 0.0f;
  m[13] = 0.0f;
  m[14] = 0.0f;
  m[15] = 1.0f;
}

}  // namespace

// Rows of four -------------------------------------------------------------------

namespace RowOps {

void AffineMultiply(float* out, const float* a, const float* b) {
  float r[12];
  for (int i = 0; i < 3; ++i) {
    const float a0 = a[4 * i], a1 = a[4 * i + 1], a2 = a[4 * i + 2];
    for (int j = 0; j < 4; ++j) r[4 * i + j] = a0 * b[j] + a1 * b[4 + j] + a2 * b[8 + j];
    r[4 * i + 3] += a[4 * i + 3];
  }
  std::copy(r, r + 12, out);
}

void Rotate(float* m, const Quaternion& q) {
  Matrix34 r;
  MatrixRotationQuaternion(&r, &q);
  AffineMultiply(m, r.m, m);
}

void RotateY(float* m, float fAngle) {
  Matrix34 r = M_MATRIX34_IDENTITY;
  r.SetRotationY(fAngle);
  AffineMultiply(m, r.m, m);
}

void SetRotationX(float* m, float fAngle) {
  const float c = std::cos(fAngle), s = std::sin(fAngle);
  m[0] = 1; m[1] = 0;  m[2] = 0;
  m[4] = 0; m[5] = c;  m[6] = -s;
  m[8] = 0; m[9] = s;  m[10] = c;
}

void SetRotationY(float* m, float fAngle) {
  const float c = std::cos(fAngle), s = std::sin(fAngle);
  m[0] = c;  m[1] = 0; m[2] = s;
  m[4] = 0;  m[5] = 1; m[6] = 0;
  m[8] = -s; m[9] = 0; m[10] = c;
}

void SetRotationZ(float* m, float fAngle) {
  const float c = std::cos(fAngle), s = std::sin(fAngle);
  m[0] = c; m[1] = -s; m[2] = 0;
  m[4] = s; m[5] = c;  m[6] = 0;
  m[8] = 0; m[9] = 0;  m[10] = 1;
}

void SetScale(float* m, float fX, float fY, float fZ) {
  m[0] = fX; m[1] = 0;  m[2] = 0;
  m[4] = 0;  m[5] = fY; m[6] = 0;
  m[8] = 0;  m[9] = 0;  m[10] = fZ;
}

void Transpose(float* m) {
  std::swap(m[1], m[4]);
  std::swap(m[2], m[8]);
  std::swap(m[6], m[9]);
}

float Determinant(const float* m) {
  return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[4] * (m[1] * m[10] - m[2] * m[9]) +
         m[8] * (m[1] * m[6] - m[2] * m[5]);
}

float MaxColumnScale(const float* m) {
  float fMax = 0.0f;
  for (int i = 0; i < 3; ++i) fMax = std::max(fMax, Vector3(m[i], m[4 + i], m[8 + i]).LengthSquare());
  return std::sqrt(fMax);
}

bool IsIdentity(const float* m) { return ExactlyEqual(m, M_MATRIX34_IDENTITY.m, 12); }

}  // namespace RowOps

// Matrix33 ---------------------------------------------------------------------

Matrix33::Matrix33(const Vector3& i, const Vector3& j, const Vector3& k) : m() {
  SetColumn(0, i);
  SetColumn(1, j);
  SetColumn(2, k);
}

Matrix33::Matrix33(const Matrix34& o) : m() { CopyPart33(m, o.m); }

Matrix33::Matrix33(const Matrix44& o) : m() { CopyPart33(m, o.m); }

Matrix33& Matrix33::SetRotation(const AngleAxis& r) {
  MatrixRotationAngleAxis(this, &r);
  return *this;
}

Matrix33& Matrix33::SetRotation(const Quaternion& q) {
  MatrixRotationQuaternion(this, &q);
  return *this;
}

Vector3 Matrix33::operator*(const Vector3& v) const { return VectorTransform(*this, v); }

Matrix33 Matrix33::operator+(const Matrix33& o) const {
  Matrix33 r = M_MATRIX33_0;
  Elementwise(r.m, m, o.m, 9, true, [](float a, float b) { return a + b; });
  return r;
}

Matrix33 Matrix33::operator-(const Matrix33& o) const {
  Matrix33 r = M_MATRIX33_0;
  Elementwise(r.m, m, o.m, 9, true, [](float a, float b) { return a - b; });
  return r;
}

Matrix33 Matrix33::operator-() const {
  Matrix33 r = M_MATRIX33_0;
  Elementwise(r.m, m, m, 9, true, [](float a, float) { return -a; });
  return r;
}

Matrix33 Matrix33::operator*(float f) const {
  Matrix33 r = M_MATRIX33_0;
  Elementwise(r.m, m, m, 9, true, [f](float a, float) { return a * f; });
  return r;
}

Matrix33& Matrix33::operator+=(const Matrix33& o) {
  Elementwise(m, m, o.m, 9, true, [](float a, float b) { return a + b; });
  return *this;
}

Matrix33& Matrix33::operator-=(const Matrix33& o) {
  Elementwise(m, m, o.m, 9, true, [](float a, float b) { return a - b; });
  return *this;
}

bool Matrix33::operator==(const Matrix33& o) const {
  for (int i = 0; i < 9; ++i) {
    if (!(m[Part33(i)] == o.m[Part33(i)])) return false;
  }
  return true;
}

Matrix33 Matrix33::GetTransposed() const {
  return Matrix33(Vector3(m[0], m[1], m[2]), Vector3(m[4], m[5], m[6]), Vector3(m[8], m[9], m[10]));
}

bool Matrix33::Equals(const Matrix33& o, float fTolerance) const {
  for (int i = 0; i < 3; ++i) {
    if (!EqualsWithin(m + 4 * i, o.m + 4 * i, 3, fTolerance)) return false;
  }
  return true;
}

bool Matrix33::IsValid() const {
  for (int i = 0; i < 9; ++i) {
    if (!std::isfinite(m[Part33(i)])) return false;
  }
  return true;
}

// Matrix34 ---------------------------------------------------------------------

Matrix34::Matrix34(const Vector3& i, const Vector3& j, const Vector3& k, const Vector3& o) : m() {
  SetColumn(0, i);
  SetColumn(1, j);
  SetColumn(2, k);
  SetColumn(3, o);
}

Matrix34::Matrix34(const Vector3& position, const Quaternion& rotation, const Vector3& scale)
    : Matrix34(V_VECTOR3_0, scale) {
  Rotate(rotation);
  Translate(position);
}

Matrix34::Matrix34(const Matrix33& o) : m() { CopyPart33(m, o.m); }

Matrix34::Matrix34(const Matrix44& o) : Matrix34(o.m) {}

Matrix34::Matrix34(const AngleAxis& r) { MatrixRotationAngleAxis(this, &r); }

Matrix34::Matrix34(const Quaternion& q) { MatrixRotationQuaternion(this, &q); }

Matrix34& Matrix34::SetRotation(const AngleAxis& r) {
  SetRotationPart(m, r);
  return *this;
}

Matrix34& Matrix34::SetRotation(const Quaternion& q) {
  SetRotationPart(m, q);
  return *this;
}

Vector3 Matrix34::operator*(const Vector3& p) const {
  Vector3 r;
  PointTransform(&r, this, &p);
  return r;
}

Matrix34 Matrix34::operator+(const Matrix34& o) const {
  Matrix34 r;
  Elementwise(r.m, m, o.m, 12, false, [](float a, float b) { return a + b; });
  return r;
}

Matrix34 Matrix34::operator-(const Matrix34& o) const {
  Matrix34 r;
  Elementwise(r.m, m, o.m, 12, false, [](float a, float b) { return a - b; });
  return r;
}

Matrix34 Matrix34::operator-() const {
  Matrix34 r;
  Elementwise(r.m, m, m, 12, false, [](float a, float) { return -a; });
  return r;
}

Matrix34 Matrix34::operator*(float f) const {
  Matrix34 r = *this;
  return r *= f;
}

Matrix34& Matrix34::operator+=(const Matrix34& o) { return *this = *this + o; }

Matrix34& Matrix34::operator-=(const Matrix34& o) { return *this = *this - o; }

bool Matrix34::operator==(const Matrix34& o) const { return ExactlyEqual(m, o.m, 12); }

bool Matrix34::Equals(const Matrix34& o, float fTolerance) const { return EqualsWithin(m, o.m, 12, fTolerance); }

bool Matrix34::IsValid() const {
  return std::all_of(m, m + 12, [](float f) { return std::isfinite(f); });
}

void Matrix34::GetTRS(Vector3& t, Quaternion& q, Vector3& s) const {
  t = GetTranslation();
  s = Vector3(GetColumn(0).Length(), GetColumn(1).Length(), GetColumn(2).Length());
  const Matrix33 r(GetColumn(0) / s.x, GetColumn(1) / s.y, GetColumn(2) / s.z);
  QuaternionRotationMatrix(&q, &r);
}

Matrix34& Matrix34::InverseTR() {
  InverseTRRows(m);
  return *this;
}

Matrix34& Matrix34::InverseTRS() {
  InverseTRSRows(m);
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
  WriteInverseTranslation(r, Vector3(a[3], a[7], a[11]));
  std::copy(r, r + 12, m);
  return this;
}

// Matrix44 ---------------------------------------------------------------------

Matrix44::Matrix44(const Vector3& x, const Vector3& y, const Vector3& z, const Vector3& t)
    : Matrix44(Vector4(x, 0.0f), Vector4(y, 0.0f), Vector4(z, 0.0f), Vector4(t, 1.0f)) {}

Matrix44::Matrix44(const Vector4& c0, const Vector4& c1, const Vector4& c2, const Vector4& c3)
    : m{c0.x, c1.x, c2.x, c3.x, c0.y, c1.y, c2.y, c3.y, c0.z, c1.z, c2.z, c3.z, c0.w, c1.w, c2.w, c3.w} {}

Matrix44::Matrix44(const Matrix34& o)
    : m{o.m[0], o.m[1], o.m[2], o.m[3], o.m[4], o.m[5], o.m[6], o.m[7], o.m[8], o.m[9], o.m[10], o.m[11], 0, 0, 0, 1} {}

Matrix44::Matrix44(const Matrix33& o) : Matrix44(M_MATRIX_IDENTITY) { CopyPart33(m, o.m); }

Matrix44::Matrix44(const Quaternion& q) { MatrixRotationQuaternion(this, &q); }

Matrix44::Matrix44(const AngleAxis& r) { MatrixRotationAngleAxis(this, &r); }

Matrix44& Matrix44::SetRotationX(float fAngle) {
  RowOps::SetRotationX(m, fAngle);
  return *this;
}

Matrix44& Matrix44::SetRotationY(float fAngle) {
  RowOps::SetRotationY(m, fAngle);
  return *this;
}

Matrix44& Matrix44::SetRotationZ(float fAngle) {
  RowOps::SetRotationZ(m, fAngle);
  return *this;
}

Matrix44& Matrix44::SetRotation(const AngleAxis& r) {
  SetRotationPart(m, r);
  return *this;
}

Matrix44& Matrix44::SetRotation(const Quaternion& q) {
  SetRotationPart(m, q);
  return *this;
}

Matrix44& Matrix44::SetScale(const Vector3& s) { return SetScale(s.x, s.y, s.z); }
Matrix44& Matrix44::SetScale(float f) { return SetScale(f, f, f); }

Matrix44& Matrix44::SetScale(float fX, float fY, float fZ) {
  RowOps::SetScale(m, fX, fY, fZ);
  return *this;
}

Matrix44& Matrix44::Rotate(const AngleAxis& r) { return *this = Matrix44(r) * *this; }

Matrix44& Matrix44::Rotate(const Quaternion& q) { return *this = Matrix44(q) * *this; }

Matrix44& Matrix44::RotateX(float fAngle) {
  Matrix44 r;
  return *this = *MatrixRotationX(&r, fAngle) * *this;
}

Matrix44& Matrix44::RotateY(float fAngle) {
  Matrix44 r;
  return *this = *MatrixRotationY(&r, fAngle) * *this;
}

Matrix44& Matrix44::RotateZ(float fAngle) {
  Matrix44 r;
  return *this = *MatrixRotationZ(&r, fAngle) * *this;
}

Matrix44& Matrix44::Scale(float fX, float fY, float fZ) {
  Matrix44 s = M_MATRIX_IDENTITY;
  return *this = s.SetScale(fX, fY, fZ) * *this;
}

Matrix44& Matrix44::Translate(float fX, float fY, float fZ) { return *this = Matrix44(fX, fY, fZ) * *this; }

bool Matrix44::IsValid() const {
  return std::all_of(m, m + 16, [](float f) { return std::isfinite(f); });
}

bool Matrix44::IsIdentity() const { return ExactlyEqual(m, M_MATRIX_IDENTITY.m, 16); }

Matrix44 Matrix44::operator+(const Matrix44& o) const {
  Matrix44 r = *this;
  return r += o;
}

Matrix44 Matrix44::operator-(const Matrix44& o) const {
  Matrix44 r = *this;
  return r -= o;
}

Matrix44 Matrix44::operator-() const {
  Matrix44 r;
  Elementwise(r.m, m, m, 16, false, [](float a, float) { return -a; });
  return r;
}

Matrix44 Matrix44::operator*(float f) const {
  Matrix44 r = *this;
  return r *= f;
}

Matrix44& Matrix44::operator+=(const Matrix44& o) {
  Elementwise(m, m, o.m, 16, false, [](float a, float b) { return a + b; });
  return *this;
}

Matrix44& Matrix44::operator-=(const Matrix44& o) {
  Elementwise(m, m, o.m, 16, false, [](float a, float b) { return a - b; });
  return *this;
}

Matrix44& Matrix44::operator*=(float f) {
  for (float& e : m) e *= f;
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

bool Matrix44::operator==(const Matrix44& o) const { return ExactlyEqual(m, o.m, 16); }

bool Matrix44::Equals(const Matrix44& o, float fTolerance) const { return EqualsWithin(m, o.m, 16, fTolerance); }

Matrix44 Matrix44::GetTransposed() const {
  return Matrix44(GetRow(0), GetRow(1), GetRow(2), GetRow(3));
}

float Matrix44::Determinant() const {
  // Minors of rows 1 to 3 by 2×2 sub-determinants of rows 2 and 3.
  const float* a = m;
  const float c01 = a[8] * a[13] - a[9] * a[12], c02 = a[8] * a[14] - a[10] * a[12];
  const float c03 = a[8] * a[15] - a[11] * a[12], c12 = a[9] * a[14] - a[10] * a[13];
  const float c13 = a[9] * a[15] - a[11] * a[13], c23 = a[10] * a[15] - a[11] * a[14];
  const float m0 = a[5] * c23 - a[6] * c13 + a[7] * c12;
  const float m1 = a[4] * c23 - a[6] * c03 + a[7] * c02;
  const float m2 = a[4] * c13 - a[5] * c03 + a[7] * c01;
  const float m3 = a[4] * c12 - a[5] * c02 + a[6] * c01;
  return a[0] * m0 - a[1] * m1 + a[2] * m2 - a[3] * m3;
}

float Matrix44::MaxScale() const {
  float fMax = 0.0f;
  for (int i = 0; i < 3; ++i) fMax = std::max(fMax, GetRow(i).XYZ().LengthSquare());
  return std::sqrt(fMax);
}

Matrix44& Matrix44::Lerp(const Matrix44& a, const Matrix44& b, float t) {
  MatrixLerp(this, &a, &b, t);
  return *this;
}

Matrix44& Matrix44::InverseTR() {
  InverseTRRows(m);
  SetBottomRowAffine(m);
  return *this;
}

Matrix44& Matrix44::InverseTRS() {
  InverseTRSRows(m);
  SetBottomRowAffine(m);
  return *this;
}

Matrix44& Matrix44::InverseAffine() {
  Matrix34 r;
  if (r.InverseOf(nullptr, Matrix34(*this))) std::copy(r.m, r.m + 12, m);
  return *this;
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
