#include "engine/math/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/math/solve.h"
#include "engine/math/transform.h"

namespace Arvenne::Math {

namespace {

// The three columns of rows with stride four (any of the matrix types).
void AxesFromRows(Vector3 axis[3], const float* m) {
  for (int i = 0; i < 3; ++i) axis[i] = Vector3(m[i], m[4 + i], m[8 + i]);
}

void BuildFromRows(OrientedBox& box, const float* m) {
  AxesFromRows(box.axis, m);
  box.center = Vector3(m[3], m[7], m[11]);
  for (int i = 0; i < 3; ++i) {
    box.extents[i] = box.axis[i].Length();
    box.axis[i] /= box.extents[i];
  }
}

void SetUnitAxes(OrientedBox& box) {
  box.axis[0] = V_VECTOR3_X;
  box.axis[1] = V_VECTOR3_Y;
  box.axis[2] = V_VECTOR3_Z;
}

void TransformRows(OrientedBox* out, const float* m, const OrientedBox* in) {
  const Matrix34 mt(m);
  OrientedBox r;
  PointTransform(&r.center, &mt, &in->center);
  for (int i = 0; i < 3; ++i) r.axis[i] = VectorTransform(mt, in->axis[i]);
  r.extents = in->extents;
  *out = r;
}

float Clamp01(float f) { return std::clamp(f, 0.0f, 1.0f); }

}  // namespace

// Ray and boxes ------------------------------------------------------------------

Ray& Ray::BuildFromSegment(const Vector3& a, const Vector3& b, bool bBounded) {
  origin = a;
  const Vector3 d = b - a;
  const float fLength = d.Length();
  direction = d / fLength;
  length = bBounded ? fLength : c_fFloatMax;
  return *this;
}

AxisBox& AxisBox::BuildFromOrientedBox(const OrientedBox& box) {
  const Vector3 r(box.GetEffectiveRadius(V_VECTOR3_X), box.GetEffectiveRadius(V_VECTOR3_Y),
                  box.GetEffectiveRadius(V_VECTOR3_Z));
  min = box.center - r;
  max = box.center + r;
  return *this;
}

AxisBox& AxisBox::SetEnclosing(const Vector3& a, const Vector3& b) {
  min = Vector3(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
  max = Vector3(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
  return *this;
}

AxisBox& AxisBox::BuildFromPoints(const Vector3* points, unsigned count, unsigned stride) {
  min = V_VECTOR3_MAX;
  max = V_VECTOR3_MIN;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(points);
  for (unsigned i = 0; i < count; ++i, p += stride) {
    Vector3 v;
    std::memcpy(&v, p, sizeof v);  // a stride need not keep the floats aligned
    for (int k = 0; k < 3; ++k) {
      if (v[k] < min[k]) min[k] = v[k];
      if (v[k] > max[k]) max[k] = v[k];
    }
  }
  return *this;
}

AxisBox AxisBox::operator+(const AxisBox& other) const {
  AxisBox r;
  r.min = Vector3(std::min(min.x, other.min.x), std::min(min.y, other.min.y), std::min(min.z, other.min.z));
  r.max = Vector3(std::max(max.x, other.max.x), std::max(max.y, other.max.y), std::max(max.z, other.max.z));
  return r;
}

AxisBox AxisBox::operator+(const Vector3& point) const {
  AxisBox r;
  AxisBoxGrow(&r, this, point);
  return r;
}

bool AxisBox::Contains(const Vector3& p) const {
  return min.x <= p.x && p.x <= max.x && min.y <= p.y && p.y <= max.y && min.z <= p.z && p.z <= max.z;
}

float AxisBox::GetDistanceSquare(const Vector3& p) const {
  float fSum = 0.0f;
  for (int i = 0; i < 3; ++i) {
    // Clamped by hand: an inverted box must not reach std::clamp.
    const float d = p[i] < min[i] ? min[i] - p[i] : (p[i] > max[i] ? p[i] - max[i] : 0.0f);
    fSum += d * d;
  }
  return fSum;
}

bool AxisBox::Intersect(const AxisBox& o) const {
  return o.max.x > min.x && max.x > o.min.x && o.max.y > min.y && max.y > o.min.y && o.max.z > min.z &&
         max.z > o.min.z;
}

Plane::Side AxisBox::GetPlaneSide(const Plane& p) const {
  const Vector3 corner(p.a > 0.0f ? max.x : min.x, p.b > 0.0f ? max.y : min.y, p.c > 0.0f ? max.z : min.z);
  return VectorDistanceToPlane(corner, p) < 0.0f ? Plane::SIDE_BEHIND : Plane::SIDE_CROSSING;
}

bool AxisBox::Intersect(const Sphere& s) const {
  const Vector3& c = s.center;
  const float r = s.radius;
  return !(c.x < min.x - r || c.x > max.x + r || c.y < min.y - r || c.y > max.y + r || c.z < min.z - r ||
           c.z > max.z + r);
}

AxisBox* AxisBoxGrow(AxisBox* out, const AxisBox* in, const Vector3& point) {
  AxisBox box = *in;
  if (point.x < box.min.x) box.min.x = point.x;
  if (point.x > box.max.x) box.max.x = point.x;
  if (point.y < box.min.y) box.min.y = point.y;
  if (point.y > box.max.y) box.max.y = point.y;
  if (point.z < box.min.z) box.min.z = point.z;
  if (point.z > box.max.z) box.max.z = point.z;
  *out = box;
  return out;
}

OrientedBox& OrientedBox::BuildFromAxisBox(const AxisBox& box) {
  SetUnitAxes(*this);
  center = (box.min + box.max) * 0.5f;
  extents = (box.max - box.min) * 0.5f;
  return *this;
}

OrientedBox& OrientedBox::BuildFromMatrix(const Matrix34& m) {
  BuildFromRows(*this, m.m);
  return *this;
}

OrientedBox& OrientedBox::BuildFromMatrix(const Matrix44& m) {
  BuildFromRows(*this, m.m);
  return *this;
}

OrientedBox& OrientedBox::BuildFromSphere(const Sphere& s) {
  SetUnitAxes(*this);
  center = s.center;
  extents = Vector3(s.radius);
  return *this;
}

OrientedBox& OrientedBox::Clear() {
  SetUnitAxes(*this);
  center = V_VECTOR3_0;
  extents = Vector3(0.5f);
  return *this;
}

OrientedBox& OrientedBox::SetAxis(const Matrix33& m) {
  AxesFromRows(axis, m.m);
  return *this;
}

OrientedBox& OrientedBox::SetAxis(const Matrix34& m) {
  AxesFromRows(axis, m.m);
  return *this;
}

OrientedBox& OrientedBox::SetAxis(const Matrix44& m) {
  AxesFromRows(axis, m.m);
  return *this;
}

float OrientedBox::GetEffectiveRadius(const Vector3& n) const {
  return extents.x * std::fabs(axis[0].Dot(n)) + extents.y * std::fabs(axis[1].Dot(n)) +
         extents.z * std::fabs(axis[2].Dot(n));
}

void OrientedBox::GetPoints(Vector3 aCorners[8]) const {
  const Vector3 u = axis[0] * extents.x, v = axis[1] * extents.y, w = axis[2] * extents.z;
  for (int i = 0; i < 8; ++i) {
    aCorners[i] = center + ((i & 1) ? -u : u) + ((i & 2) ? -v : v) + ((i & 4) ? w : -w);
  }
}

void OrientedBox::GetTriangles(Vector3 aCorners[8], Triangle16 aTriangles[12]) const {
  static constexpr Triangle16 c_aFaces[12] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {4, 1, 5},
                                              {3, 2, 6}, {6, 7, 3}, {2, 0, 4}, {4, 6, 2}, {1, 3, 5}, {5, 3, 7}};
  GetPoints(aCorners);
  for (int i = 0; i < 12; ++i) aTriangles[i] = c_aFaces[i];
}

void OrientedBox::GetSphere(Sphere& out) const {
  out.center = center;
  out.radius = (axis[0] * extents.x + axis[1] * extents.y + axis[2] * extents.z).Length();
}

Plane::Side OrientedBox::GetPlaneSide(const Plane& p) const {
  const float d = p.Distance(center);
  const float r = GetEffectiveRadius(p.Normal());
  if (d > r) return Plane::SIDE_FRONT;
  if (d < -r) return Plane::SIDE_BEHIND;
  return Plane::SIDE_CROSSING;
}

bool OrientedBox::Intersect(const Sphere& s) const {
  const Vector3 d = s.center - center;
  Vector3 closest = center;
  for (int i = 0; i < 3; ++i) closest += axis[i] * std::clamp(d.Dot(axis[i]), -extents[i], extents[i]);
  return s.radius * s.radius > (closest - s.center).LengthSquared();
}

float OrientedBox::GetDistance(const Vector3& p) const {
  Matrix34 toLocal(axis[0], axis[1], axis[2], center);
  toLocal.InverseTRS();
  const Vector3 local = toLocal * p;
  Vector3 clamped;
  for (int i = 0; i < 3; ++i) clamped[i] = std::clamp(local[i], -extents[i], extents[i]);
  return (local - clamped).Length();
}

float OrientedBox::GetDistanceUnsafeNormalize(const Vector3& p) const {
  const Vector3 d = p - center;
  float fSq = 0.0f;
  for (int i = 0; i < 3; ++i) {
    const float f = d.Dot(axis[i]);
    const float fOut = f - std::clamp(f, -extents[i], extents[i]);
    fSq += fOut * fOut;
  }
  return std::sqrt(fSq);
}

OrientedBox* OrientedBoxTransform(OrientedBox* out, const Matrix34* m, const OrientedBox* in) {
  TransformRows(out, m->m, in);
  return out;
}

OrientedBox* OrientedBoxTransform(OrientedBox* out, const Matrix44* m, const OrientedBox* in) {
  TransformRows(out, m->m, in);
  return out;
}

OrientedBox* MergeOrientedBoxes(OrientedBox* out, const OrientedBox* a, const OrientedBox* b) {
  OrientedBox r;
  r.center = (a->center + b->center) * 0.5f;

  Quaternion q[2];
  const OrientedBox* boxes[2] = {a, b};
  for (int k = 0; k < 2; ++k) {
    const Matrix33 rot(boxes[k]->axis[0].GetNormalized(), boxes[k]->axis[1].GetNormalized(),
                       boxes[k]->axis[2].GetNormalized());
    QuaternionRotationMatrix(&q[k], &rot);
  }
  if (q[0].Dot(q[1]) < 0.0f) q[1] = -q[1];
  const Quaternion qm = (q[0] + q[1]).Normalize();
  Matrix33 rot;
  MatrixRotationQuaternion(&rot, &qm);
  for (int i = 0; i < 3; ++i) r.axis[i] = rot.GetColumn(i).GetNormalized();

  Vector3 lo(0.0f), hi(0.0f);
  Vector3 corners[8];
  for (const OrientedBox* box : boxes) {
    box->GetPoints(corners);
    for (const Vector3& c : corners) {
      const Vector3 d = c - r.center;
      for (int i = 0; i < 3; ++i) {
        const float f = d.Dot(r.axis[i]);
        lo[i] = std::min(lo[i], f);
        hi[i] = std::max(hi[i], f);
      }
    }
  }
  for (int i = 0; i < 3; ++i) {
    r.center += r.axis[i] * ((lo[i] + hi[i]) * 0.5f);
    r.extents[i] = (hi[i] - lo[i]) * 0.5f;
  }
  *out = r;
  return out;
}

// Planes -----------------------------------------------------------------------

Plane* PlaneNormalize(Plane* out, const Plane* in) {
  const float k = 1.0f / in->Normal().Length();
  *out = Plane(in->a * k, in->b * k, in->c * k, in->d * k);
  return out;
}

Plane* PlaneTransformRaw(Plane* out, const Matrix44* m, const Plane* in) {
  const Vector4 r = VectorTransform(*m, Vector4(in->a, in->b, in->c, in->d));
  *out = Plane(r.x, r.y, r.z, r.w);
  return out;
}

float VectorDistanceToPlane(const Vector3& p, const Plane& plane) { return plane.Distance(p); }

Vector3 PointProjectionOnPlane(const Vector3& p, const Plane& plane) {
  return p - plane.Normal() * plane.Distance(p);
}

Vector4 VectorProjectionOnPlane(const Vector4& v, const Plane& plane) {
  const Vector3 n = plane.Normal();
  return Vector4(v.XYZ() - n * (n.Dot(v.XYZ()) + plane.d * v.w), v.w);
}

// Intersections ------------------------------------------------------------------

bool IntersectRayPlane(const Vector3& origin, const Vector3& dir, const Plane& plane, float& t) {
  const float fDen = plane.Normal().Dot(dir);
  if (fDen == 0.0f) return false;
  t = -plane.Distance(origin) / fDen;
  return true;
}

bool IntersectRaySphere(const Vector3& origin, const Vector3& dir, const Sphere& s, float& t, Vector3& point) {
  const Vector3 m = origin - s.center;
  const float b = m.Dot(dir);
  const float c = m.Dot(m) - s.radius * s.radius;
  if (c > 0.0f && b > 0.0f) return false;
  const float fDisc = b * b - c;
  if (fDisc < 0.0f) return false;
  t = std::max(0.0f, -b - std::sqrt(fDisc));
  point = origin + dir * t;
  return true;
}

bool IntersectSegmentCylinder(const Vector3& sa, const Vector3& sb, const Vector3& p, const Vector3& q, float r,
                              float& t) {
  const Vector3 d = q - p, m = sa - p, n = sb - sa;
  const float md = m.Dot(d), nd = n.Dot(d), dd = d.Dot(d);
  if (md < 0.0f && md + nd < 0.0f) return false;
  if (md > dd && md + nd > dd) return false;
  const float nn = n.Dot(n), mn = m.Dot(n);
  const float a = dd * nn - nd * nd;
  const float k = m.Dot(m) - r * r;
  const float c = dd * k - md * md;
  if (std::fabs(a) < c_fMathEpsilon) {
    if (c > 0.0f) return false;
    if (md < 0.0f) {
      t = -mn / nn;
    } else if (md > dd) {
      t = (nd - mn) / nn;
    } else {
      t = 0.0f;
    }
    return true;
  }
  const float b = dd * mn - nd * md;
  const float fDisc = b * b - a * c;
  if (fDisc < 0.0f) return false;
  t = (-b - std::sqrt(fDisc)) / a;
  if (t < 0.0f || t > 1.0f) return false;
  if (md + t * nd < 0.0f) {
    if (nd <= 0.0f) return false;
    t = -md / nd;
    // |m + t·n|² ≤ r² on the cap plane.
    return k + t * (2.0f * mn + t * nn) <= 0.0f;
  }
  if (md + t * nd > dd) {
    if (nd >= 0.0f) return false;
    t = (dd - md) / nd;
    return k + dd - 2.0f * md + t * (2.0f * (mn - nd) + t * nn) <= 0.0f;
  }
  return true;
}

float ClosestPtSegmentSegment(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2, float& s,
                              float& t, Vector3& c1, Vector3& c2) {
  const Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const float a = d1.Dot(d1), e = d2.Dot(d2), f = d2.Dot(r);
  if (a <= c_fMathEpsilon && e <= c_fMathEpsilon) {
    s = t = 0.0f;
    c1 = p1;
    c2 = p2;
    return (c1 - c2).LengthSquared();
  }
  if (a <= c_fMathEpsilon) {
    s = 0.0f;
    t = Clamp01(f / e);
  } else {
    const float c = d1.Dot(r);
    if (e <= c_fMathEpsilon) {
      t = 0.0f;
      s = Clamp01(-c / a);
    } else {
      const float b = d1.Dot(d2);
      const float fDenom = a * e - b * b;
      s = fDenom != 0.0f ? Clamp01((b * f - c * e) / fDenom) : 0.0f;
      t = (b * s + f) / e;
      if (t < 0.0f) {
        t = 0.0f;
        s = Clamp01(-c / a);
      } else if (t > 1.0f) {
        t = 1.0f;
        s = Clamp01((b - c) / a);
      }
    }
  }
  c1 = p1 + d1 * s;
  c2 = p2 + d2 * t;
  return (c1 - c2).LengthSquared();
}

float RayIntersectRay(Vector3* out1, Vector3* out2, const Ray& ray1, const Ray& ray2, float* t1, float* t2) {
  const Vector3 delta = ray2.origin - ray1.origin;
  const Vector3 c = ray1.direction.Cross(ray2.direction);
  const float fInv = 1.0f / c.LengthSquared();
  const float s1 = delta.Dot(ray2.direction.Cross(c)) * fInv;
  const float s2 = delta.Dot(ray1.direction.Cross(c)) * fInv;
  *out1 = ray1.origin + ray1.direction * s1;
  *out2 = ray2.origin + ray2.direction * s2;
  if (t1) *t1 = s1;
  if (t2) *t2 = s2;
  return (*out2 - *out1).LengthSquared();
}

bool RayIntersectTorus(Vector3* pPoint, const Ray& ray, const Vector3& centre, const Vector3& axis, float fInner,
                       float fOuter) {
  const Vector3 m = ray.origin - centre;
  const Vector3& d = ray.direction;
  const double R = (double(fInner) + fOuter) * 0.5;
  const double rho = (double(fOuter) - fInner) * 0.5;
  const double md = m.Dot(d), mm = m.Dot(m), dn = d.Dot(axis), mn = m.Dot(axis);
  const double K = mm + R * R - rho * rho;
  const double R2 = R * R;
  double roots[4];
  const int iCount = SolveQuartic(roots, 1.0, 4.0 * md, 2.0 * K + 4.0 * md * md - 4.0 * R2 * (1.0 - dn * dn),
                                  4.0 * md * K - 8.0 * R2 * (md - mn * dn), K * K - 4.0 * R2 * (mm - mn * mn));
  // The nearest hit in front of the origin; hits behind it are not hits.
  double tBest = -1.0;
  for (int i = 0; i < iCount; ++i) {
    if (roots[i] > 0.0 && (tBest < 0.0 || roots[i] < tBest)) tBest = roots[i];
  }
  if (tBest < 0.0) return false;
  if (pPoint) *pPoint = ray.origin + d * float(tBest);
  return true;
}

}  // namespace Arvenne::Math
