#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/frustum.h"
#include "engine/math/geometry.h"
#include "tests/engine/math/math_expect.h"

using namespace Arvenne::Math;

TEST(AxisBox, CornersInEitherOrderGiveTheSameBox) {
  const AxisBox a(Vector3(3, -1, 5), Vector3(-2, 4, 5));
  EXPECT_EQ(a.min, Vector3(-2, -1, 5));
  EXPECT_EQ(a.max, Vector3(3, 4, 5));
  AxisBox b;
  b.SetEnclosing(Vector3(-2, 4, 5), Vector3(3, -1, 5));
  EXPECT_EQ(b.min, a.min);
  EXPECT_EQ(b.max, a.max);
  EXPECT_EQ(a.GetCenter(), Vector3(0.5f, 1.5f, 5));
  b.Translate(Vector3(1, 1, -5));
  EXPECT_EQ(b.min, Vector3(-1, 0, 0));
  EXPECT_EQ(b.max, Vector3(4, 5, 0));
}

TEST(AxisBox, BuildFromPointsWalksTheStride) {
  struct Vertex {
    Vector3 position;
    float extra[2];  // the stride skips these
  };
  const Vertex vertices[3] = {{{1, 5, -2}, {-99, 99}}, {{-3, 0, 4}, {-99, 99}}, {{2, 2, 2}, {-99, 99}}};
  AxisBox box;
  EXPECT_EQ(&box.BuildFromPoints(&vertices[0].position, 3, sizeof(Vertex)), &box);
  EXPECT_EQ(box.min, Vector3(-3, 0, -2));
  EXPECT_EQ(box.max, Vector3(2, 5, 4));

  box.BuildFromPoints(&vertices[0].position, 0, 12);
  EXPECT_EQ(box.min, Vector3(3.4028235e38f, 3.4028235e38f, 3.4028235e38f));
  EXPECT_EQ(box.max, Vector3(-3.4028235e38f, -3.4028235e38f, -3.4028235e38f));
  // The inverted box is empty.
  EXPECT_FALSE(box.Contains(Vector3(0, 0, 0)));
  EXPECT_FALSE(box.Intersect(AxisBox(Vector3(-1e30f), Vector3(1e30f))));
  // Growing it by a point gives the box of that point.
  box += Vector3(1, 2, 3);
  EXPECT_EQ(box.min, Vector3(1, 2, 3));
  EXPECT_EQ(box.max, Vector3(1, 2, 3));
}

TEST(AxisBox, BoundsAreInsideButTouchingBoxesDoNotIntersect) {
  const AxisBox unit(Vector3(0, 0, 0), Vector3(1, 1, 1));
  EXPECT_TRUE(unit.Contains(Vector3(1, 0.5f, 0.5f)));  // on a face
  EXPECT_TRUE(unit.Contains(Vector3(0, 0, 0)));
  EXPECT_FALSE(unit.Contains(Vector3(1.0001f, 0.5f, 0.5f)));

  struct Case {
    AxisBox other;
    bool intersects;
  };
  const Case cases[] = {
      {AxisBox(Vector3(1, 0, 0), Vector3(2, 1, 1)), false},         // shares a face
      {AxisBox(Vector3(1, 1, 1), Vector3(2, 2, 2)), false},         // shares a corner
      {AxisBox(Vector3(0.99f, 0, 0), Vector3(2, 1, 1)), true},
      {AxisBox(Vector3(0.2f, 0.2f, 0.2f), Vector3(0.3f, 0.3f, 0.3f)), true},  // inside
      {AxisBox(Vector3(-5, -5, 2), Vector3(5, 5, 3)), false},       // apart on z only
  };
  for (const Case& c : cases) {
    EXPECT_EQ(unit.Intersect(c.other), c.intersects) << c.other.min.x << " " << c.other.max.x;
    EXPECT_EQ(c.other.Intersect(unit), c.intersects);
  }
}

TEST(AxisBox, UnionAndPointGrowth) {
  AxisBox a(Vector3(0, 0, 0), Vector3(1, 1, 1));
  const AxisBox b(Vector3(-1, 0.5f, 0.5f), Vector3(0.5f, 3, 0.75f));
  AxisBox u = a + b;
  EXPECT_EQ(u.min, Vector3(-1, 0, 0));
  EXPECT_EQ(u.max, Vector3(1, 3, 1));
  a += b;
  EXPECT_EQ(a.min, u.min);
  EXPECT_EQ(a.max, u.max);
  u.Grow(Vector3(0, 0, -7)).Grow(AxisBox(Vector3(5, 0, 0), Vector3(6, 0, 0)));
  EXPECT_EQ(u.min, Vector3(-1, 0, -7));
  EXPECT_EQ(u.max, Vector3(6, 3, 1));
  const AxisBox p = AxisBox(Vector3(0, 0, 0), Vector3(1, 1, 1)) + Vector3(2, -1, 0.5f);
  EXPECT_EQ(p.min, Vector3(0, -1, 0));
  EXPECT_EQ(p.max, Vector3(2, 1, 1));
}

TEST(AxisBox, DistanceToTheNearestPoint) {
  const AxisBox box(Vector3(0, 0, 0), Vector3(2, 2, 2));
  struct Case {
    Vector3 p;
    float squared;
  };
  const Case cases[] = {
      {Vector3(1, 1, 1), 0},  {Vector3(2, 0, 1), 0},   // inside and on the boundary
      {Vector3(5, 1, 1), 9},  {Vector3(-1, 4, 1), 5},  // a face, an edge
      {Vector3(3, 3, -2), 6},                           // a corner
  };
  for (const Case& c : cases) {
    EXPECT_EQ(box.GetDistanceSquare(c.p), c.squared) << c.p.x << " " << c.p.y << " " << c.p.z;
    EXPECT_EQ(box.GetDistance(c.p), std::sqrt(c.squared));
  }
}

TEST(AxisBox, PlaneSideUsesTheFarthestCorner) {
  const AxisBox box(Vector3(-1, -1, -1), Vector3(1, 1, 1));
  struct Case {
    Plane plane;
    Plane::Side side;
  };
  const Case cases[] = {
      {Plane(1, 0, 0, -2), Plane::SIDE_BEHIND},      // x = 2, box wholly behind
      {Plane(1, 0, 0, -1), Plane::SIDE_CROSSING},    // touching the far face counts as crossing
      {Plane(1, 0, 0, 0.5f), Plane::SIDE_CROSSING},
      {Plane(1, 0, 0, 5), Plane::SIDE_CROSSING},     // wholly in front: still 2, not 0
      {Plane(-1, 0, 0, -1.5f), Plane::SIDE_BEHIND},  // normal along −x picks the min corner
      {Plane(0, 0.6f, -0.8f, -1.5f), Plane::SIDE_BEHIND},
      {Plane(0, 0.6f, -0.8f, -1.3f), Plane::SIDE_CROSSING},
  };
  for (const Case& c : cases) EXPECT_EQ(box.GetPlaneSide(c.plane), c.side) << c.plane.d;
}

TEST(OrientedBox, EffectiveRadiusIsTheHalfWidthAlongTheDirection) {
  OrientedBox box;
  box.BuildFromAxisBox(AxisBox(Vector3(-1, -2, -3), Vector3(1, 2, 3)));
  EXPECT_EQ(box.GetEffectiveRadius(Vector3(0, 1, 0)), 2.0f);
  EXPECT_EQ(box.GetEffectiveRadius(Vector3(0, -2, 0)), 4.0f);  // d is not normalised
  EXPECT_EQ(box.GetEffectiveRadius(Vector3(1, 1, -1)), 6.0f);
}

TEST(Frustum, PointsOnAPlaneAreInside) {
  // The cube [−1, 1]³ with planes facing inwards.
  Frustum f;
  const Plane planes[6] = {Plane(0, 0, 1, 1),  Plane(0, 0, -1, 1), Plane(1, 0, 0, 1),
                           Plane(-1, 0, 0, 1), Plane(0, -1, 0, 1), Plane(0, 1, 0, 1)};
  for (int i = 0; i < 6; ++i) f.SetPlane(i, planes[i]);
  f.UpdateSIMD();
  EXPECT_TRUE(f.IsInside(Vector3(0, 0, 0)));
  EXPECT_TRUE(f.IsInside(Vector3(1, -1, 1)));  // a corner
  EXPECT_FALSE(f.IsInside(Vector3(0, 1.001f, 0)));
  EXPECT_FALSE(f.IsInside(Vector3(0, 1.001f, 0), 4));
  EXPECT_TRUE(f.IsInside(Vector3(0, 1.001f, 0), 5));
  EXPECT_TRUE(f.IsInside(Vector3(0, 0, -1), 0));

  OrientedBox box;
  box.BuildFromAxisBox(AxisBox(Vector3(1.5f, 0, 0), Vector3(2, 1, 1)));
  EXPECT_NE(Frustum::IsCulled(box, &f.GetSIMDPlanes()), 0);
  box.BuildFromAxisBox(AxisBox(Vector3(0.5f, 0, 0), Vector3(2, 1, 1)));
  EXPECT_EQ(Frustum::IsCulled(box, &f.GetSIMDPlanes()), 0);
  EXPECT_EQ(f.IsCulled(box), 0);
}
