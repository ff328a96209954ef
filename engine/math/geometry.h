// Geometric value types (planes, spheres, rays, boxes) and the intersection
// and distance routines over them. Conventions are those of the matrices:
// column vectors, translation in the fourth column.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/math/matrix.h"
#include "engine/math/vector.h"

namespace Arvenne::Math {

// a·x + b·y + c·z + d: positive in front (inside). All four zero disables the
// plane: every point is then at distance 0.
struct Plane {
  enum Side : int { SIDE_FRONT = 0, SIDE_BEHIND = 1, SIDE_CROSSING = 2 };

  float a, b, c, d;

  Plane() = default;
  constexpr Plane(float fA, float fB, float fC, float fD) : a(fA), b(fB), c(fC), d(fD) {}
  constexpr Plane(const Vector3& n, float fD) : a(n.x), b(n.y), c(n.z), d(fD) {}
  constexpr Vector3 Normal() const { return {a, b, c}; }
  constexpr float Distance(const Vector3& p) const { return a * p.x + b * p.y + c * p.z + d; }
  constexpr bool IsDisabled() const { return a == 0.0f && b == 0.0f && c == 0.0f && d == 0.0f; }
};

struct Sphere {
  Vector3 center;
  float radius;

  Sphere() = default;
  constexpr Sphere(const Vector3& c, float r) : center(c), radius(r) {}
};

// The points within radius of the segment from point0 to point1.
struct Capsule {
  Vector3 point0;
  float radius;
  Vector3 point1;

  Capsule() = default;
  constexpr Capsule(const Vector3& p0, float r, const Vector3& p1) : point0(p0), radius(r), point1(p1) {}
};

struct Ray {
  Vector3 origin;
  Vector3 direction;  // unit length once built
  float length;       // c_fFloatMax when unbounded

  Ray() = default;
  constexpr Ray(const Vector3& o, const Vector3& dir, float fLength = c_fFloatMax)
      : origin(o), direction(dir), length(fLength) {}
  Ray& BuildFromSegment(const Vector3& a, const Vector3& b, bool bBounded);
};

struct Triangle16 {
  uint16_t i0, i1, i2;
};

struct OrientedBox;

// An empty box is inverted (min above max on some axis): it contains no
// point and intersects nothing.
struct AxisBox {
  Vector3 min;
  Vector3 max;

  AxisBox() = default;
  // The box spanned by two corners given in either order.
  AxisBox(const Vector3& a, const Vector3& b) { SetEnclosing(a, b); }
  AxisBox& SetEnclosing(const Vector3& a, const Vector3& b);
  AxisBox& BuildFromOrientedBox(const OrientedBox& box);
  // The box of count points found stride bytes apart; with no point it stays
  // inverted (min at the largest float, max at its negative).
  AxisBox& BuildFromPoints(const Vector3* points, unsigned count, unsigned stride);

  // The smallest box holding both.
  AxisBox operator+(const AxisBox& other) const;
  AxisBox& operator+=(const AxisBox& other) { return *this = *this + other; }
  AxisBox& Grow(const AxisBox& other) { return *this = *this + other; }
  // The box extended to hold the point.
  AxisBox operator+(const Vector3& point) const;
  AxisBox& operator+=(const Vector3& point) { return *this = *this + point; }
  AxisBox& Grow(const Vector3& point) { return *this = *this + point; }
  AxisBox& Translate(const Vector3& v) {
    min += v;
    max += v;
    return *this;
  }

  Vector3 GetCenter() const { return (min + max) * 0.5f; }
  // Bounds included.
  bool Contains(const Vector3& p) const;
  // From p to the nearest point of the box; 0 inside.
  float GetDistanceSquare(const Vector3& p) const;
  float GetDistance(const Vector3& p) const { return std::sqrt(GetDistanceSquare(p)); }
  // Strict overlap on every axis: boxes that only touch do not intersect.
  bool Intersect(const AxisBox& other) const;
  // Tests the sphere's bounding cube against the box, so it is generous at
  // the corners; touching counts.
  bool Intersect(const Sphere& s) const;
  // SIDE_BEHIND when the corner farthest along the normal is behind the
  // plane (the whole box is), SIDE_CROSSING otherwise.
  Plane::Side GetPlaneSide(const Plane& p) const;
};

// `in` grown to hold `point`; returns out.
AxisBox* AxisBoxGrow(AxisBox* out, const AxisBox* in, const Vector3& point);

struct OrientedBox {
  Vector3 axis[3];   // X, Y, Z; unit after the builders, unnormalised after SetAxis and transforms
  Vector3 center;
  Vector3 extents;   // half extents along the three axes

  OrientedBox& BuildFromAxisBox(const AxisBox& box);
  // The image of the cube [-1, 1]³ under m.
  OrientedBox& BuildFromMatrix(const Matrix34& m);
  OrientedBox& BuildFromMatrix(const Matrix44& m);
  OrientedBox& BuildFromSphere(const Sphere& s);
  // A unit cube at the origin.
  OrientedBox& Clear();
  // The three columns become the axes, unnormalised.
  OrientedBox& SetAxis(const Matrix33& m);
  OrientedBox& SetAxis(const Matrix34& m);
  OrientedBox& SetAxis(const Matrix44& m);

  // Σ e_i·|axis_i·n|: the half width of the box along n.
  float GetEffectiveRadius(const Vector3& n) const;
  // Corners 0-3 lie on the −Z face, 4-7 on the +Z face.
  void GetPoints(Vector3 aCorners[8]) const;
  // Corners and two triangles per face.
  void GetTriangles(Vector3 aCorners[8], Triangle16 aTriangles[12]) const;
  void GetSphere(Sphere& out) const;
  Plane::Side GetPlaneSide(const Plane& p) const;
  // True when the sphere reaches strictly inside the box.
  bool Intersect(const Sphere& s) const;
  // Distance from p to the box, 0 inside.
  float GetDistance(const Vector3& p) const;
  // The same, assuming unit axes.
  float GetDistanceUnsafeNormalize(const Vector3& p) const;
};

// Planes -----------------------------------------------------------------------
// Unguarded against a zero normal.
Plane* PlaneNormalize(Plane* out, const Plane* in);
// out = m·in, the plane taken as a four-vector. To move a plane by a point
// transform T, pass the transposed inverse of T.
Plane* PlaneTransformRaw(Plane* out, const Matrix44* m, const Plane* in);
float VectorDistanceToPlane(const Vector3& p, const Plane& plane);
Vector3 PointProjectionOnPlane(const Vector3& p, const Plane& plane);
Vector4 VectorProjectionOnPlane(const Vector4& v, const Plane& plane);

// Intersections ------------------------------------------------------------------
// t may be negative (plane behind the origin); false only for a parallel ray.
bool IntersectRayPlane(const Vector3& origin, const Vector3& dir, const Plane& plane, float& t);
// First hit of a unit-direction ray; an origin inside the sphere gives t = 0.
bool IntersectRaySphere(const Vector3& origin, const Vector3& dir, const Sphere& s, float& t, Vector3& point);
// Segment sa–sb against the capped cylinder of axis p–q and radius r; t is the
// entry parameter along the segment.
bool IntersectSegmentCylinder(const Vector3& sa, const Vector3& sb, const Vector3& p, const Vector3& q, float r,
                              float& t);
// Closest points c1 = p1 + s·(q1 − p1), c2 = p2 + t·(q2 − p2); returns |c1 − c2|².
float ClosestPtSegmentSegment(const Vector3& p1, const Vector3& q1, const Vector3& p2, const Vector3& q2, float& s,
                              float& t, Vector3& c1, Vector3& c2);
// Closest points of the two (non-parallel) lines carrying the rays, unclamped;
// returns their squared distance.
float RayIntersectRay(Vector3* out1, Vector3* out2, const Ray& ray1, const Ray& ray2, float* t1, float* t2);
// Nearest hit in front of the ray origin with the torus around unit axis n
// through centre (tube between the inner and outer radii); the hit point is
// written when pPoint is given.
bool RayIntersectTorus(Vector3* pPoint, const Ray& ray, const Vector3& centre, const Vector3& axis, float fInner,
                       float fOuter);

// Boxes ----------------------------------------------------------------------------
OrientedBox* OrientedBoxTransform(OrientedBox* out, const Matrix34* m, const OrientedBox* in);
OrientedBox* OrientedBoxTransform(OrientedBox* out, const Matrix44* m, const OrientedBox* in);
// A box holding both, oriented halfway between them.
OrientedBox* MergeOrientedBoxes(OrientedBox* out, const OrientedBox* a, const OrientedBox* b);

}  // namespace Arvenne::Math
