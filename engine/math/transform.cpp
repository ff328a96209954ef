#include "engine/math/transform.h"

#include <algorithm>
#include <cmath>

namespace Arvenne::Math {

namespace {

// The three matrix types share the layout of their first three rows (stride
// four), so the rotation-part routines below work on that layout directly.

void WriteRotationQuaternion(float* m, const Quaternion& q) {
  const float n = q.LengthSquared();
  if (n == 0.0f) {
    const float id[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    for (int i = 0; i < 12; ++i) m[i] = id[i];
    return;
  }
  const float s = 2.0f / n;
  const float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
  const float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
  const float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
  m[0] = 1.0f - s * (yy + zz); m[1] = s * (xy - wz);        m[2] = s * (xz + wy);         m[3] = 0.0f;
  m[4] = s * (xy + wz);        m[5] = 1.0f - s * (xx + zz); m[6] = s * (yz - wx);         m[7] = 0.0f;
  m[8] = s * (xz - wy);        m[9] = s * (yz + wx);        m[10] = 1.0f - s * (xx + yy); m[11] = 0.0f;
}

Quaternion ReadRotationQuaternion(const float* m) {
  Quaternion q;
  const float tr = m[0] + m[5] + m[10];
  if (tr > 0.0f) {
    const float k = 0.5f / std::sqrt(tr + 1.0f);
    q = Quaternion((m[9] - m[6]) * k, (m[2] - m[8]) * k, (m[4] - m[1]) * k, k * (tr + 1.0f));
  } else if (m[0] > m[5] && m[0] > m[10]) {
    const float u = m[0] - m[5] - m[10] + 1.0f;
    const float k = 0.5f / std::sqrt(u);
    q = Quaternion(k * u, (m[4] + m[1]) * k, (m[8] + m[2]) * k, (m[9] - m[6]) * k);
  } else if (m[10] < m[5]) {
    const float u = m[5] - m[0] - m[10] + 1.0f;
    const float k = 0.5f / std::sqrt(u);
    q = Quaternion((m[4] + m[1]) * k, k * u, (m[6] + m[9]) * k, (m[2] - m[8]) * k);
  } else {
    const float u = m[10] - m[0] - m[5] + 1.0f;
    const float k = 0.5f / std::sqrt(u);
    q = Quaternion((m[8] + m[2]) * k, (m[6] + m[9]) * k, k * u, (m[4] - m[1]) * k);
  }
  return q.Normalize();
}

void WriteRotationAngleAxis(float* m, const AngleAxis& r) {
  const float c = std::cos(r.angle), s = std::sin(r.angle), t = 1.0f - c;
  const float x = r.x, y = r.y, z = r.z;
  m[0] = c + t * x * x;     m[1] = t * x * y - s * z; m[2] = t * x * z + s * y;  m[3] = 0.0f;
  m[4] = t * x * y + s * z; m[5] = c + t * y * y;     m[6] = t * y * z - s * x;  m[7] = 0.0f;
  m[8] = t * x * z - s * y; m[9] = t * y * z + s * x; m[10] = c + t * z * z;     m[11] = 0.0f;
}

Vector3 Rotate33(const float* m, const Vector3& v) {
  return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[4] * v.x + m[5] * v.y + m[6] * v.z,
          m[8] * v.x + m[9] * v.y + m[10] * v.z};
}

Vector3 TransformPoint34(const float* m, const Vector3& p) {
  return {m[0] * p.x + m[1] * p.y + m[2] * p.z + m[3], m[4] * p.x + m[5] * p.y + m[6] * p.z + m[7],
          m[8] * p.x + m[9] * p.y + m[10] * p.z + m[11]};
}

void SetBottomRowAffine(Matrix44* out) {
  out->m[12] = 0.0f;
  out->m[13] = 0.0f;
  out->m[14] = 0.0f;
  out->m[15] = 1.0f;
}

Matrix44* ClearTo(Matrix44* out) {
  *out = M_MATRIX_0;
  return out;
}

// Columns and translation of both matrices are interpolated as in MatrixLerp;
// a and b point at three rows of stride four.
void LerpRows(float* out, const float* a, const float* b, float t) {
  const Matrix34 ma(a), mb(b);
  Vector3 ta, sa, tb, sb;
  Quaternion qa, qb;
  ma.GetTRS(ta, qa, sa);
  mb.GetTRS(tb, qb, sb);
  Quaternion q;
  QuaternionSlerp(&q, &qa, &qb, t);
  q.Normalize();
  WriteRotationQuaternion(out, q);
  const Vector3 s = sa + (sb - sa) * t;
  const Vector3 tr = ta + (tb - ta) * t;
  // The blended scales apply to the columns, as in the sources (M = R·S), so
  // that blending a matrix with itself gives it back.
  for (int i = 0; i < 3; ++i) {
    out[4 * i] *= s.x;
    out[4 * i + 1] *= s.y;
    out[4 * i + 2] *= s.z;
  }
  out[3] = tr.x;
  out[7] = tr.y;
  out[11] = tr.z;
}

// The quaternion with vector part v and scalar part w.
Quaternion FromParts(const Vector3& v, float w) { return {v.x, v.y, v.z, w}; }

Vector3 AnyPerpendicular(const Vector3& v) {
  if (std::fabs(v.x) > std::fabs(v.y)) {
    return v.x > 0.0f ? Vector3(-v.z - v.y, v.x, v.x) : Vector3(v.z + v.y, -v.x, -v.x);
  }
  return v.y > 0.0f ? Vector3(v.y, -v.z - v.x, v.y) : Vector3(-v.y, v.z + v.x, -v.y);
}

}  // namespace

// Rotation matrices -----------------------------------------------------------

Matrix44* MatrixRotationX(Matrix44* out, float fAngle) {
  *out = M_MATRIX_IDENTITY;
  out->SetRotationX(fAngle);
  return out;
}

Matrix44* MatrixRotationY(Matrix44* out, float fAngle) {
  *out = M_MATRIX_IDENTITY;
  out->SetRotationY(fAngle);
  return out;
}

Matrix44* MatrixRotationZ(Matrix44* out, float fAngle) {
  *out = M_MATRIX_IDENTITY;
  out->SetRotationZ(fAngle);
  return out;
}

Matrix44* MatrixRotationXYZ(Matrix44* out, float fAx, float fAy, float fAz) {
  Matrix44 rx, ry, rz;
  MatrixRotationX(&rx, fAx);
  MatrixRotationY(&ry, fAy);
  MatrixRotationZ(&rz, fAz);
  *out = rz * (ry * rx);
  return out;
}

Matrix44* MatrixRotationXZY(Matrix44* out, float fA1, float fA2, float fA3) {
  Matrix44 rx, ry, rz;
  MatrixRotationX(&rx, fA1);
  MatrixRotationZ(&rz, fA2);
  MatrixRotationY(&ry, fA3);
  *out = ry * (rz * rx);
  return out;
}

Matrix34 MatrixRotationEuler(const Vector3& e) {
  Matrix44 rx, ry, rz;
  MatrixRotationX(&rx, e.x);
  MatrixRotationY(&ry, e.y);
  MatrixRotationZ(&rz, e.z);
  return Matrix34(ry * (rx * rz));
}

Vector3 MatrixGetRotationEuler(const Matrix34& m) {
  Vector3 e;
  e.x = std::asin(std::clamp(m.m[9], -1.0f, 1.0f));
  if (std::fabs(std::sin(e.x)) < 0.99999f) {
    e.y = std::atan2(-m.m[8], m.m[10]);
    e.z = std::atan2(-m.m[1], m.m[5]);
  } else {
    e.y = 0.0f;
    e.z = std::atan2(m.m[4], m.m[0]);
  }
  return e;
}

Matrix33* MatrixRotationAngleAxis(Matrix33* out, const AngleAxis* r) {
  WriteRotationAngleAxis(out->m, *r);
  return out;
}

Matrix34* MatrixRotationAngleAxis(Matrix34* out, const AngleAxis* r) {
  WriteRotationAngleAxis(out->m, *r);
  return out;
}

Matrix44* MatrixRotationAngleAxis(Matrix44* out, const AngleAxis* r) {
  WriteRotationAngleAxis(out->m, *r);
  SetBottomRowAffine(out);
  return out;
}

Matrix33* MatrixRotationQuaternion(Matrix33* out, const Quaternion* q) {
  WriteRotationQuaternion(out->m, *q);
  return out;
}

Matrix34* MatrixRotationQuaternion(Matrix34* out, const Quaternion* q) {
  WriteRotationQuaternion(out->m, *q);
  return out;
}

Matrix44* MatrixRotationQuaternion(Matrix44* out, const Quaternion* q) {
  WriteRotationQuaternion(out->m, *q);
  SetBottomRowAffine(out);
  return out;
}

// Cameras and projections -----------------------------------------------------

Matrix44* MatrixLookAtLH(Matrix44* out, const Vector3& eye, const Vector3& at, const Vector3& up) {
  const Vector3 f = (at - eye).GetNormalized();
  const Vector3 r = up.Cross(f).GetNormalized();
  *out = Matrix44(r, f.Cross(r), f, eye);
  return out;
}

Matrix44* MatrixLookAtRH(Matrix44* out, const Vector3& eye, const Vector3& at, const Vector3& up) {
  const Vector3 f = (eye - at).GetNormalized();
  const Vector3 r = up.Cross(f).GetNormalized();
  *out = Matrix44(r, f.Cross(r), f, eye);
  return out;
}

Matrix44* MatrixPerspectiveFovLH(Matrix44* out, float fFov, float fNear, float fFar, float fAspect) {
  ClearTo(out);
  out->m[0] = 1.0f / std::tan(fFov * 0.5f);
  out->m[5] = out->m[0] * fAspect;
  out->m[10] = 1.0f - fFar / (fFar - fNear);
  out->m[11] = fNear * fFar / (fFar - fNear);
  out->m[14] = 1.0f;
  return out;
}

Matrix44* MatrixPerspectiveFovRH(Matrix44* out, float fFov, float fNear, float fFar, float fAspect) {
  ClearTo(out);
  out->m[0] = 1.0f / std::tan(fFov * 0.5f);
  out->m[5] = out->m[0] * fAspect;
  out->m[10] = fNear / (fFar - fNear);
  out->m[11] = fNear * fFar / (fFar - fNear);
  out->m[14] = -1.0f;
  return out;
}

Matrix44* MatrixPerspectiveOffCenterLH(Matrix44* out, float l, float r, float b, float t, float fNear, float fFar) {
  ClearTo(out);
  out->m[0] = 2.0f * fNear / (r - l);
  out->m[5] = 2.0f * fNear / (t - b);
  out->m[2] = (l + r) / (l - r);
  out->m[6] = (b + t) / (b - t);
  out->m[10] = -fNear / (fFar - fNear);
  out->m[11] = fNear * fFar / (fFar - fNear);
  out->m[14] = 1.0f;
  return out;
}

Matrix44* MatrixPerspectiveOffCenterRH(Matrix44* out, float l, float r, float b, float t, float fNear, float fFar) {
  ClearTo(out);
  out->m[0] = 2.0f * fNear / (r - l);
  out->m[5] = 2.0f * fNear / (t - b);
  out->m[2] = (l + r) / (r - l);
  out->m[6] = (b + t) / (t - b);
  out->m[10] = fNear / (fFar - fNear);
  out->m[11] = fNear * fFar / (fFar - fNear);
  out->m[14] = -1.0f;
  return out;
}

Matrix44* MatrixOrthoLH(Matrix44* out, float w, float h, float fNear, float fFar) {
  ClearTo(out);
  out->m[0] = 2.0f / w;
  out->m[5] = 2.0f / h;
  out->m[10] = -1.0f / (fFar - fNear);
  out->m[11] = fFar / (fFar - fNear);
  out->m[15] = 1.0f;
  return out;
}

Matrix44* MatrixOrthoRH(Matrix44* out, float w, float h, float fNear, float fFar) {
  ClearTo(out);
  out->m[0] = 2.0f / w;
  out->m[5] = 2.0f / h;
  out->m[10] = 1.0f / (fFar - fNear);
  out->m[11] = fFar / (fFar - fNear);
  out->m[15] = 1.0f;
  return out;
}

Matrix44* MatrixOrthoOffCenterLH(Matrix44* out, float l, float r, float b, float t, float fNear, float fFar) {
  ClearTo(out);
  out->m[0] = 2.0f / (r - l);
  out->m[5] = 2.0f / (t - b);
  out->m[3] = (l + r) / (l - r);
  out->m[7] = (b + t) / (b - t);
  out->m[10] = -1.0f / (fFar - fNear);
  out->m[11] = fFar / (fFar - fNear);
  out->m[15] = 1.0f;
  return out;
}

Matrix44* MatrixOrthoOffCenterRH(Matrix44* out, float l, float r, float b, float t, float fNear, float fFar) {
  MatrixOrthoOffCenterLH(out, l, r, b, t, fNear, fFar);
  out->m[10] = 1.0f / (fFar - fNear);
  return out;
}

Matrix44* MatrixFrustum(Matrix44* out, float l, float r, float b, float t, float fNear, float fFar) {
  ClearTo(out);
  out->m[0] = 2.0f / (r - l);
  out->m[3] = -1.0f - 2.0f * l / (r - l);
  out->m[5] = 2.0f / (t - b);
  out->m[7] = -1.0f - 2.0f * b / (t - b);
  out->m[10] = 1.0f / (fFar - fNear);
  out->m[11] = -fNear / (fFar - fNear);
  out->m[15] = 1.0f;
  return out;
}

// Interpolation ---------------------------------------------------------------

Matrix34 MatrixLerp(const Matrix34& a, const Matrix34& b, float t) {
  Matrix34 out;
  LerpRows(out.m, a.m, b.m, t);
  return out;
}

Matrix44* MatrixLerp(Matrix44* out, const Matrix44* a, const Matrix44* b, float t) {
  float rows[12];
  LerpRows(rows, a->m, b->m, t);
  for (int i = 0; i < 12; ++i) out->m[i] = rows[i];
  SetBottomRowAffine(out);
  return out;
}

// Quaternions -----------------------------------------------------------------

Quaternion* QuaternionRotationAngleAxis(Quaternion* out, const AngleAxis* r) {
  const Vector3 axis = r->Axis();
  return QuaternionRotationAngleAxis(out, &axis, r->angle);
}

Quaternion* QuaternionRotationAngleAxis(Quaternion* out, const Vector3* axis, float fAngle) {
  const float s = std::sin(fAngle * 0.5f);
  *out = FromParts(*axis * s, std::cos(fAngle * 0.5f));
  return out;
}

Quaternion QuaternionFromEuler(const Vector3& e) {
  const float cx = std::cos(e.x * 0.5f), sx = std::sin(e.x * 0.5f);
  const float cy = std::cos(e.y * 0.5f), sy = std::sin(e.y * 0.5f);
  const float cz = std::cos(e.z * 0.5f), sz = std::sin(e.z * 0.5f);
  return {sx * cz * cy - sz * cx * sy, cx * cz * sy + sx * sz * cy, sx * cz * sy + sz * cx * cy,
          cx * cz * cy - sx * sz * sy};
}

Quaternion* QuaternionRotationMatrix(Quaternion* out, const Matrix33* m) {
  *out = ReadRotationQuaternion(m->m);
  return out;
}

Quaternion* QuaternionRotationMatrix(Quaternion* out, const Matrix34* m) {
  *out = ReadRotationQuaternion(m->m);
  return out;
}

Quaternion* QuaternionRotationMatrix(Quaternion* out, const Matrix44* m) {
  *out = ReadRotationQuaternion(m->m);
  return out;
}

Quaternion QuaternionRotationVectors(const Vector3& from, const Vector3& to) {
  const float h = 1.0f + from.Dot(to);
  if (std::fabs(h) >= c_fMathEpsilon) return FromParts(from.Cross(to), h).Normalize();
  const Vector3 axis = AnyPerpendicular(from).GetNormalized();
  const float fHalf = c_fPi * 0.5f;
  return FromParts(axis * std::sin(fHalf), std::cos(fHalf)).Normalize();
}

Quaternion QuaternionRotationVectors(const Vector3& from, const Vector3& to, const Vector3& fallback) {
  const float h = 1.0f + from.Dot(to);
  if (std::fabs(h) >= c_fMathEpsilon) return FromParts(from.Cross(to), h).Normalize();
  return FromParts(fallback, h).Normalize();
}

Quaternion QuaternionMultiply(const Quaternion& a, const Quaternion& b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

Quaternion Quaternion::operator*(const Quaternion& o) const { return QuaternionMultiply(*this, o); }

Quaternion::Quaternion(const Vector3& axis, float fAngle) { QuaternionRotationAngleAxis(this, &axis, fAngle); }
Quaternion::Quaternion(const AngleAxis& r) { QuaternionRotationAngleAxis(this, &r); }
Quaternion::Quaternion(const Matrix33& m) { QuaternionRotationMatrix(this, &m); }
Quaternion::Quaternion(const Matrix34& m) { QuaternionRotationMatrix(this, &m); }
Quaternion::Quaternion(const Matrix44& m) { QuaternionRotationMatrix(this, &m); }

Quaternion* QuaternionSlerp(Quaternion* out, const Quaternion* q0, const Quaternion* q1, float t) {
  const float c = q0->Dot(*q1);
  const float s = c < 0.0f ? -1.0f : 1.0f;
  const float ac = std::fabs(c);
  if (ac < 0.99999f) {
    const float theta = std::acos(ac);
    const float fInvSin = 1.0f / std::sin(theta);
    *out = *q0 * (std::sin((1.0f - t) * theta) * fInvSin) + *q1 * (s * std::sin(t * theta) * fInvSin);
  } else {
    *out = *q0 * (1.0f - t) + *q1 * (s * t);
    out->Normalize();
  }
  return out;
}

// Point and vector transforms -------------------------------------------------

Vector3* PointTransform(Vector3* out, const Matrix34* m, const Vector3* p) {
  *out = TransformPoint34(m->m, *p);
  return out;
}

Vector3* PointTransform(Vector3* out, const Matrix44* m, const Vector3* p) {
  *out = TransformPoint34(m->m, *p);
  return out;
}

Vector3* PointTransformCoord(Vector3* out, const Matrix44* m, const Vector3* p) {
  const Vector4 r = VectorTransform(*m, Vector4(*p, 1.0f));
  *out = r.XYZ() / r.w;
  return out;
}

Vector3& Vector3::TransformPointCoord(const Matrix44& m) {
  const Vector3 p = *this;
  PointTransformCoord(this, &m, &p);
  return *this;
}

Vector3 VectorTransform(const Matrix33& m, const Vector3& v) { return Rotate33(m.m, v); }
Vector3 VectorTransform(const Matrix34& m, const Vector3& v) { return Rotate33(m.m, v); }
Vector3 VectorTransform(const Matrix44& m, const Vector3& v) { return Rotate33(m.m, v); }

Vector4 VectorTransform(const Matrix33& m, const Vector4& v) { return Vector4(Rotate33(m.m, v.XYZ()), v.w); }

Vector4 VectorTransform(const Matrix34& m, const Vector4& v) {
  const float* a = m.m;
  return {a[0] * v.x + a[1] * v.y + a[2] * v.z + a[3] * v.w, a[4] * v.x + a[5] * v.y + a[6] * v.z + a[7] * v.w,
          a[8] * v.x + a[9] * v.y + a[10] * v.z + a[11] * v.w, v.w};
}

Vector4 VectorTransform(const Matrix44& m, const Vector4& v) {
  const float* a = m.m;
  return {a[0] * v.x + a[1] * v.y + a[2] * v.z + a[3] * v.w, a[4] * v.x + a[5] * v.y + a[6] * v.z + a[7] * v.w,
          a[8] * v.x + a[9] * v.y + a[10] * v.z + a[11] * v.w,
          a[12] * v.x + a[13] * v.y + a[14] * v.z + a[15] * v.w};
}

Vector3 VectorTransform(const Quaternion& q, const Vector3& v) {
  const Vector3 u = q.XYZ();
  const Vector3 t = u.Cross(v);
  return v + t * (2.0f * q.w) + u.Cross(t) * 2.0f;
}

Vector3* VectorTransform(Vector3* out, const AngleAxis* r, const Vector3* v) {
  const Vector3 n = r->Axis();
  const float c = std::cos(r->angle), s = std::sin(r->angle);
  *out = *v * c + n.Cross(*v) * s + n * (n.Dot(*v) * (1.0f - c));
  return out;
}

Vector3& VectorClampToCone(Vector3& v, const Vector3& axis, float fAngle) {
  if (std::cos(fAngle) > axis.Dot(v)) {
    Vector3 side = axis.Cross(v);
    // v exactly opposite the axis has no preferred side; any edge point is as near.
    if (side.LengthSquared() == 0.0f) side = AnyPerpendicular(axis);
    const AngleAxis r(side.GetNormalized(), fAngle);
    VectorTransform(&v, &r, &axis);
  }
  return v;
}

Vector3 VectorSlerp(float t, const Vector3& a, const Vector3& b) {
  const float la = a.Length(), lb = b.Length();
  const float d = (a / la).Dot(b / lb);
  const float theta = d >= 1.0f ? 0.0f : (d <= -1.0f ? c_fPi : std::acos(d));
  const Vector3 c = a.Cross(b);
  Vector3 r = a;
  if (!(c == V_VECTOR3_0)) {
    const Vector3 axis = c.GetNormalized();
    Quaternion q;
    QuaternionRotationAngleAxis(&q, &axis, theta * t);
    r = VectorTransform(q, a);
  }
  return r.GetNormalized() * (la + (lb - la) * t);
}

// Affine inverse and product --------------------------------------------------

Matrix34* Matrix34InverseTRS(Matrix34* out, const Matrix34* m) {
  *out = *m;
  out->InverseTRS();
  return out;
}

Matrix34* Matrix34Multiply(Matrix34* out, const Matrix34* a, const Matrix34* b) {
  RowOps::AffineMultiply(out->m, a->m, b->m);
  return out;
}

}  // namespace Arvenne::Math

namespace Arvenne::Math {

AngleAxis& AngleAxis::Set(const Quaternion& q) {
  const float n = q.Length();
  x = y = z = angle = 0.0f;
  if (!(n > 0.0f)) return *this;  // no rotation to speak of
  const float k = 1.0f / n;
  // Rounding can carry |w| / n just past 1, where arccos has no value.
  const float half = std::acos(std::clamp(q.w * k, -1.0f, 1.0f));
  const float s = std::sin(half);
  if (std::fabs(s) <= 0.00001f) return *this;
  x = q.x * k / s;
  y = q.y * k / s;
  z = q.z * k / s;
  angle = 2.0f * half;
  return *this;
}

AngleAxis& AngleAxis::Set(const Matrix33& m) { return Set(Quaternion(m)); }
AngleAxis& AngleAxis::Set(const Matrix34& m) { return Set(Quaternion(m)); }
AngleAxis& AngleAxis::Set(const Matrix44& m) { return Set(Quaternion(m)); }

AngleAxis& AngleAxis::Set(const Vector3& from, const Vector3& to) {
  const float d = std::clamp(from.Dot(to), -1.0f, 1.0f);
  Vector3 axis;
  if (std::fabs(d - 1.0f) < c_fMathEpsilon) {
    axis = V_VECTOR3_Z;
    angle = 0.0f;
  } else if (std::fabs(d + 1.0f) < c_fMathEpsilon) {
    axis = AnyPerpendicular(from);
    angle = c_fPi;
  } else {
    axis = from.Cross(to);
    angle = std::acos(d);
  }
  axis.Normalize();
  x = axis.x;
  y = axis.y;
  z = axis.z;
  return *this;
}

}  // namespace Arvenne::Math
