#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/math/geometry.h"
#include "engine/math/solve.h"
#include "engine/math/transform.h"
#include "tests/engine/math/math_expect.h"

using namespace Arvenne::Math;
using Arvenne::Math::Test::Near;

namespace {

OrientedBox RotatedBox(const Vector3& centre, const Vector3& extents, float angleZ) {
  Matrix44 r;
  MatrixRotationZ(&r, angleZ);
  OrientedBox box;
  box.SetAxis(r);
  box.center = centre;
  box.extents = extents;
  return box;
}

}  // namespace

TEST(Plane, DistancesAndProjections) {
  Plane p;
  const Plane raw(0, 3, 4, -10);
  PlaneNormalize(&p, &raw);
  EXPECT_TRUE(Near(p.Normal(), Vector3(0, 0.6f, 0.8f)));
  EXPECT_FLOAT_EQ(p.d, -2.0f);
  EXPECT_FLOAT_EQ(VectorDistanceToPlane(Vector3(0, 0, 5), p), 2.0f);
  EXPECT_TRUE(Near(PointProjectionOnPlane(Vector3(0, 0, 5), p), Vector3(0, -1.2f, 3.4f)));
  // Directions (w = 0) lose their normal part; points (w = 1) land on the plane.
  EXPECT_EQ(VectorProjectionOnPlane(Vector4(0, 0, 5, 0), p).w, 0.0f);
  EXPECT_NEAR(VectorProjectionOnPlane(Vector4(0, 0, 5, 0), p).XYZ().Dot(p.Normal()), 0.0f, 1e-6f);
  EXPECT_TRUE(Near(VectorProjectionOnPlane(Vector4(0, 0, 5, 1), p).XYZ(), Vector3(0, -1.2f, 3.4f)));
  EXPECT_EQ(VectorDistanceToPlane(Vector3(7, 8, 9), Plane(0, 0, 0, 0)), 0.0f);
}

TEST(Plane, TransformRawWithTransposedInverseMovesThePlane) {
  const Plane p(0, 1, 0, -2);  // y = 2
  const Matrix34 t = Matrix34(Vector3(0, 1, 0), Vector3(-1, 0, 0), Vector3(0, 0, 1), Vector3(5, 0, 0));
  Matrix44 inv;
  ASSERT_TRUE(Matrix44(t).Inverse(inv));
  const Matrix44 it = inv.GetTransposed();
  Plane moved;
  PlaneTransformRaw(&moved, &it, &p);
  for (const Vector3& onPlane : {Vector3(0, 2, 0), Vector3(3, 2, -1)}) {
    EXPECT_NEAR(moved.Distance(t * onPlane), 0.0f, 1e-5f);
  }
  EXPECT_GT(moved.Distance(t * Vector3(0, 3, 0)), 0.0f);
}

TEST(Ray, IntersectsPlane) {
  const Plane floor(0, 1, 0, 0);
  struct Case {
    Vector3 origin, dir;
    bool hit;
    float t;
  };
  const Case cases[] = {{{0, 5, 0}, {0, -1, 0}, true, 5.0f},
                        {{0, 5, 0}, {0, 1, 0}, true, -5.0f},  // plane behind the origin
                        {{0, 5, 0}, {1, 0, 0}, false, 0.0f},
                        {{0, 0, 0}, {0.6f, -0.8f, 0}, true, 0.0f}};
  for (const Case& c : cases) {
    float t = 123.0f;
    EXPECT_EQ(IntersectRayPlane(c.origin, c.dir, floor, t), c.hit);
    if (c.hit) {
      EXPECT_FLOAT_EQ(t, c.t);
    }
  }
  Ray r;
  r.BuildFromSegment(Vector3(1, 1, 1), Vector3(1, 4, 5), true);
  EXPECT_TRUE(Near(r.direction, Vector3(0, 0.6f, 0.8f)));
  EXPECT_FLOAT_EQ(r.length, 5.0f);
  EXPECT_EQ(r.BuildFromSegment(Vector3(1, 1, 1), Vector3(1, 4, 5), false).length, c_fFloatMax);
}

TEST(Ray, IntersectsSphere) {
  const Sphere s(Vector3(0, 0, 10), 2);
  struct Case {
    Vector3 origin, dir;
    bool hit;
    float t;
  };
  const Case cases[] = {{{0, 0, 0}, {0, 0, 1}, true, 8.0f},
                        {{0, 0, 0}, {0, 0, -1}, false, 0.0f},  // pointing away
                        {{0, 3, 0}, {0, 0, 1}, false, 0.0f},   // passes beside
                        {{0, 2, 0}, {0, 0, 1}, true, 10.0f},   // grazes
                        {{0, 1, 10}, {1, 0, 0}, true, 0.0f}};  // starts inside
  for (const Case& c : cases) {
    float t = -1;
    Vector3 point;
    EXPECT_EQ(IntersectRaySphere(c.origin, c.dir, s, t, point), c.hit) << c.origin.y;
    if (!c.hit) continue;
    EXPECT_FLOAT_EQ(t, c.t);
    EXPECT_TRUE(Near(point, c.origin + c.dir * c.t));
  }
}

TEST(Segments, ClosestPoints) {
  struct Case {
    Vector3 p1, q1, p2, q2;
    float s, t, distSq;
  };
  const Case cases[] = {
      {{-1, 0, 0}, {1, 0, 0}, {0, -1, 1}, {0, 1, 1}, 0.5f, 0.5f, 1.0f},  // crossing, one apart
      {{0, 0, 0}, {1, 0, 0}, {3, 1, 0}, {5, 1, 0}, 1.0f, 0.0f, 5.0f},    // parallel, apart
      {{0, 0, 0}, {0, 0, 0}, {1, 2, 2}, {1, 2, 2}, 0.0f, 0.0f, 9.0f},    // two points
      {{0, 0, 0}, {0, 0, 0}, {-1, 1, 0}, {1, 1, 0}, 0.0f, 0.5f, 1.0f},   // point and segment
      {{0, 0, 0}, {4, 0, 0}, {2, 1, 0}, {2, 1, 0}, 0.5f, 0.0f, 1.0f},    // segment and point
      {{0, 0, 0}, {1, 0, 0}, {2, -1, 0}, {2, 1, 0}, 1.0f, 0.5f, 1.0f},   // clamped end
  };
  for (const Case& c : cases) {
    float s = -1, t = -1;
    Vector3 c1, c2;
    const float d = ClosestPtSegmentSegment(c.p1, c.q1, c.p2, c.q2, s, t, c1, c2);
    EXPECT_FLOAT_EQ(s, c.s);
    EXPECT_FLOAT_EQ(t, c.t);
    EXPECT_FLOAT_EQ(d, c.distSq);
    EXPECT_TRUE(Near(c1, c.p1 + (c.q1 - c.p1) * s));
    EXPECT_TRUE(Near(c2, c.p2 + (c.q2 - c.p2) * t));
  }
}

TEST(Segments, AgainstCappedCylinder) {
  // Axis from (0,0,0) to (0,0,10), radius 1.
  const Vector3 p(0, 0, 0), q(0, 0, 10);
  struct Case {
    Vector3 sa, sb;
    bool hit;
    float t;
  };
  const Case cases[] = {
      {{-3, 0, 5}, {3, 0, 5}, true, 1.0f / 3},    // through the side
      {{-3, 2, 5}, {3, 2, 5}, false, 0},          // passes beside
      {{0, 0, -5}, {0, 0, 5}, true, 0.5f},        // along the axis through the p cap
      {{0.5f, 0, 15}, {0.5f, 0, 5}, true, 0.5f},  // along the axis through the q cap
      {{0, 0, 11}, {0, 0, 20}, false, 0},         // wholly beyond the q cap
      {{-3, 0, -1}, {3, 0, -1}, false, 0},        // wholly beyond the p cap
      {{-2, 0, -2}, {2, 0, 2}, true, 0.5f},       // slanted, entering through the middle of the p cap
      {{-1.5f, 0, -2}, {3, 0, 1}, false, 0},      // slanted, crossing the cap plane outside the rim
      {{0, 3, 2}, {0, 3, 8}, false, 0},           // parallel outside
      {{0.5f, 0, 2}, {0.5f, 0, 8}, true, 0.0f},   // parallel inside
  };
  for (const Case& c : cases) {
    float t = -1;
    EXPECT_EQ(IntersectSegmentCylinder(c.sa, c.sb, p, q, 1.0f, t), c.hit) << c.sa.x << " " << c.sa.z;
    if (c.hit) {
      EXPECT_NEAR(t, c.t, 1e-6f) << c.sa.x << " " << c.sa.z;
    }
  }
}

TEST(Rays, ClosestPointsOfSkewLines) {
  const Ray a(Vector3(0, 0, 0), Vector3(1, 0, 0));
  const Ray b(Vector3(3, -2, 4), Vector3(0, 1, 0));
  Vector3 o1, o2;
  float t1, t2;
  EXPECT_FLOAT_EQ(RayIntersectRay(&o1, &o2, a, b, &t1, &t2), 16.0f);
  EXPECT_FLOAT_EQ(t1, 3.0f);
  EXPECT_FLOAT_EQ(t2, 2.0f);
  EXPECT_TRUE(Near(o1, Vector3(3, 0, 0)));
  EXPECT_TRUE(Near(o2, Vector3(3, 0, 4)));
}

TEST(Quartic, RealRootsInPairs) {
  struct Case {
    double c[5];
    int count;
    double roots[4];
  };
  const Case cases[] = {
      {{1, -10, 35, -50, 24}, 4, {1, 2, 3, 4}},
      {{2, -20, 70, -100, 48}, 4, {1, 2, 3, 4}},  // leading coefficient divided out
      {{1, 0, 0, 0, -1}, 2, {-1, 1}},             // (x² − 1)(x² + 1)
      {{1, 0, 0, 0, 1}, 0, {}},
      {{1, 0, -5, 0, 4}, 4, {-2, -1, 1, 2}},     // biquadratic
      {{1, -2, 2, -2, 1}, 2, {1, 1}},            // (x − 1)²(x² + 1)
  };
  for (const Case& c : cases) {
    double roots[4];
    const int n = SolveQuartic(roots, c.c[0], c.c[1], c.c[2], c.c[3], c.c[4]);
    ASSERT_EQ(n, c.count) << c.c[1];
    std::sort(roots, roots + n);
    for (int i = 0; i < n; ++i) EXPECT_NEAR(roots[i], c.roots[i], 1e-6) << c.c[1];
  }
}

TEST(Torus, NearestHitInFrontOfTheRay) {
  // Ring around z through the origin: tube between radii 1.5 and 2.5.
  const Vector3 centre(0, 0, 0), axis(0, 0, 1);
  struct Case {
    Vector3 origin, dir;
    bool hit;
    Vector3 point;
  };
  const Case cases[] = {
      {{-10, 0, 0}, {1, 0, 0}, true, {-2.5f, 0, 0}},
      {{-2, 0, 0}, {1, 0, 0}, true, {-1.5f, 0, 0}},   // from inside the tube: the exit ahead, not the wall behind
      {{0, 0, 0}, {1, 0, 0}, true, {1.5f, 0, 0}},     // from the hole
      {{0, 0, 5}, {0, 0, 1}, false, {}},              // up the hole
      {{-10, 0, 1}, {1, 0, 0}, false, {}},            // above the tube
      {{10, 0, 0}, {1, 0, 0}, false, {}},             // torus behind
      {{2, 0, 10}, {0, 0, -1}, true, {2, 0, 0.5f}},   // down onto the tube
  };
  for (const Case& c : cases) {
    Vector3 point(99, 99, 99);
    EXPECT_EQ(RayIntersectTorus(&point, Ray(c.origin, c.dir), centre, axis, 1.5f, 2.5f), c.hit) << c.origin.x;
    if (c.hit) {
      EXPECT_TRUE(Near(point, c.point, 1e-4f)) << c.origin.x;
    }
  }
  EXPECT_TRUE(RayIntersectTorus(nullptr, Ray(Vector3(-10, 0, 0), Vector3(1, 0, 0)), centre, axis, 1.5f, 2.5f));
}

TEST(OrientedBox, BuildersAndCorners) {
  OrientedBox box;
  box.Clear();
  EXPECT_EQ(box.center, V_VECTOR3_0);
  EXPECT_EQ(box.extents, Vector3(0.5f));
  EXPECT_EQ(box.axis[2], V_VECTOR3_Z);

  box.BuildFromAxisBox(AxisBox(Vector3(1, 2, 3), Vector3(3, 6, 11)));
  EXPECT_EQ(box.center, Vector3(2, 4, 7));
  EXPECT_EQ(box.extents, Vector3(1, 2, 4));
  Vector3 corners[8];
  box.GetPoints(corners);
  EXPECT_EQ(corners[0], Vector3(3, 6, 3));   // +u +v −w
  EXPECT_EQ(corners[3], Vector3(1, 2, 3));   // −u −v −w
  EXPECT_EQ(corners[4], Vector3(3, 6, 11));  // +u +v +w
  EXPECT_EQ(corners[7], Vector3(1, 2, 11));

  Sphere s;
  box.GetSphere(s);
  EXPECT_FLOAT_EQ(s.radius, std::sqrt(21.0f));

  Matrix34 m(Vector3(0, 2, 0), Vector3(-3, 0, 0), Vector3(0, 0, 4), Vector3(1, 1, 1));
  box.BuildFromMatrix(m);
  EXPECT_EQ(box.extents, Vector3(2, 3, 4));
  EXPECT_EQ(box.axis[0], V_VECTOR3_Y);
  EXPECT_EQ(box.axis[1], -V_VECTOR3_X);
  EXPECT_EQ(box.center, Vector3(1, 1, 1));
  box.BuildFromMatrix(Matrix44(m));
  EXPECT_EQ(box.extents, Vector3(2, 3, 4));

  box.BuildFromSphere(Sphere(Vector3(1, 2, 3), 5));
  EXPECT_EQ(box.extents, Vector3(5));
  EXPECT_EQ(box.center, Vector3(1, 2, 3));
}

TEST(OrientedBox, TrianglesCoverEachFaceTwice) {
  const OrientedBox box = RotatedBox(Vector3(1, 2, 3), Vector3(1, 2, 3), 0.4f);
  Vector3 corners[8];
  Triangle16 tris[12];
  box.GetTriangles(corners, tris);
  Vector3 expected[8];
  box.GetPoints(expected);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(corners[i], expected[i]);

  // A face is the set of corners agreeing on one bit of their index: each
  // triangle must lie on exactly one face, and each face carry two triangles.
  int faceCount[3][2] = {};
  for (const Triangle16& t : tris) {
    const int idx[3] = {t.i0, t.i1, t.i2};
    int faces = 0;
    for (int bit = 0; bit < 3; ++bit) {
      const int v = (idx[0] >> bit) & 1;
      if (((idx[1] >> bit) & 1) == v && ((idx[2] >> bit) & 1) == v) {
        ++faceCount[bit][v];
        ++faces;
      }
    }
    EXPECT_EQ(faces, 1);
  }
  for (auto& f : faceCount) {
    EXPECT_EQ(f[0], 2);
    EXPECT_EQ(f[1], 2);
  }
}

TEST(OrientedBox, PlaneSideAndSphereTests) {
  const OrientedBox box = RotatedBox(Vector3(0, 0, 0), Vector3(2, 1, 1), c_fPi / 2);  // 1 wide in x, 2 in y
  struct Case {
    Plane plane;
    Plane::Side side;
  };
  const Case cases[] = {{{1, 0, 0, -1.5f}, Plane::SIDE_BEHIND},  {{1, 0, 0, 1.5f}, Plane::SIDE_FRONT},
                        {{1, 0, 0, -0.5f}, Plane::SIDE_CROSSING}, {{0, 1, 0, -1.5f}, Plane::SIDE_CROSSING},
                        {{0, 1, 0, -2.5f}, Plane::SIDE_BEHIND},   {{1, 0, 0, -1.0f}, Plane::SIDE_CROSSING}};
  for (const Case& c : cases) EXPECT_EQ(box.GetPlaneSide(c.plane), c.side) << c.plane.b << " " << c.plane.d;

  // Touching is not intersecting.
  EXPECT_FALSE(box.Intersect(Sphere(Vector3(3, 0, 0), 2.0f)));
  EXPECT_TRUE(box.Intersect(Sphere(Vector3(3, 0, 0), 2.001f)));
  EXPECT_TRUE(box.Intersect(Sphere(Vector3(0, 0, 0), 0.1f)));
  EXPECT_FALSE(box.Intersect(Sphere(Vector3(2, 3, 0), 1.4f)));  // corner (1, 2) is √2 away
  EXPECT_TRUE(box.Intersect(Sphere(Vector3(2, 3, 0), 1.42f)));
}

TEST(OrientedBox, Distance) {
  const OrientedBox box = RotatedBox(Vector3(5, 0, 0), Vector3(2, 1, 1), c_fPi / 4);
  const Vector3 ax = box.axis[0], ay = box.axis[1];
  struct Case {
    Vector3 p;
    float d;
  };
  const Case cases[] = {{box.center, 0.0f},
                        {box.center + ax * 1.9f, 0.0f},
                        {box.center + ax * 5.0f, 3.0f},
                        {box.center + ax * 5.0f + ay * 5.0f, 5.0f},
                        {box.center + Vector3(0, 0, -4), 3.0f}};
  for (const Case& c : cases) {
    EXPECT_NEAR(box.GetDistance(c.p), c.d, 1e-5f);
    EXPECT_NEAR(box.GetDistanceUnsafeNormalize(c.p), c.d, 1e-5f);
  }
}

TEST(OrientedBox, AxisBoxTransformAndMerge) {
  const OrientedBox box = RotatedBox(Vector3(1, 1, 1), Vector3(1, 1, 2), c_fPi / 4);
  AxisBox aabb;
  aabb.BuildFromOrientedBox(box);
  const float r = std::sqrt(2.0f);
  EXPECT_TRUE(Near(aabb.min, Vector3(1 - r, 1 - r, -1)));
  EXPECT_TRUE(Near(aabb.max, Vector3(1 + r, 1 + r, 3)));

  Matrix34 m(Vector3(0, 2, 0), Vector3(-2, 0, 0), Vector3(0, 0, 2), Vector3(10, 0, 0));
  OrientedBox moved;
  OrientedBoxTransform(&moved, &m, &box);
  EXPECT_TRUE(Near(moved.center, Vector3(8, 2, 2)));
  EXPECT_NEAR(moved.axis[0].Length(), 2.0f, 1e-6f);  // not renormalised
  EXPECT_EQ(moved.extents, box.extents);

  OrientedBox merged;
  MergeOrientedBoxes(&merged, &box, &box);
  EXPECT_TRUE(Near(merged.center, box.center, 1e-5f));
  EXPECT_TRUE(Near(merged.extents, box.extents, 1e-5f));

  // Two boxes apart: the merge holds every corner of both.
  const OrientedBox other = RotatedBox(Vector3(6, -2, 0), Vector3(0.5f, 2, 1), 0.3f);
  MergeOrientedBoxes(&merged, &box, &other);
  for (const OrientedBox* b : {&box, &other}) {
    Vector3 corners[8];
    b->GetPoints(corners);
    for (const Vector3& c : corners) EXPECT_LT(merged.GetDistance(c), 1e-4f);
  }
}

TEST(AxisBox, GrowUnionAndSphereTest) {
  const AxisBox unit(Vector3(-1, -1, -1), Vector3(1, 1, 1));
  AxisBox grown;
  EXPECT_EQ(&grown, AxisBoxGrow(&grown, &unit, Vector3(3, 0, -2)));
  EXPECT_TRUE(Near(grown.min, Vector3(-1, -1, -2)));
  EXPECT_TRUE(Near(grown.max, Vector3(3, 1, 1)));
  AxisBoxGrow(&grown, &grown, Vector3(0, 0, 0));  // inside: unchanged
  EXPECT_TRUE(Near(grown.max, Vector3(3, 1, 1)));

  const AxisBox other(Vector3(0, -5, 0), Vector3(0.5f, 0, 4));
  const AxisBox both = unit + other;
  EXPECT_TRUE(Near(both.min, Vector3(-1, -5, -1)));
  EXPECT_TRUE(Near(both.max, Vector3(1, 1, 4)));
  AxisBox g = unit;
  g.Grow(other);
  EXPECT_TRUE(Near(g.min, both.min));
  EXPECT_TRUE(Near(g.max, both.max));

  struct Case {
    Vector3 centre;
    bool hit;
  } const cases[] = {
      {Vector3(2, 0, 0), true},      // touching
      {Vector3(2.5f, 0, 0), false},
      {Vector3(0, -2, 0), true},
      {Vector3(0, 0, -2.01f), false},
      {Vector3(1.9f, 1.9f, 1.9f), true},  // the bounding cube reaches the corner
      {Vector3(0, 0, 0), true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.hit, unit.Intersect(Sphere(c.centre, 1.0f))) << c.centre.x;
}
