#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/frustum.h"
#include "engine/math/transform.h"
#include "tests/engine/math/math_expect.h"

using namespace Arvenne::Math;
using Arvenne::Math::Test::Near;

namespace {

// A right-handed camera at the origin looking down −z, 90° horizontal field of
// view, square aspect, near 1 and far 100.
Matrix44 PerspectiveViewProj() {
  Matrix44 proj;
  MatrixPerspectiveFovRH(&proj, c_fPi / 2, 1.0f, 100.0f, 1.0f);
  return proj;
}

// An orthographic box with exactly representable planes: x and y in [−2, 2],
// view depth 1 to 9 (z from −1 to −9).
Matrix44 OrthoViewProj() {
  Matrix44 proj;
  MatrixOrthoOffCenterRH(&proj, -2, 2, -2, 2, 1, 9);
  return proj;
}

__m128i Culled4(const Frustum& f, const Sphere (&s)[4]) {
  return f.IsCulled4A(_mm_setr_ps(s[0].center.x, s[1].center.x, s[2].center.x, s[3].center.x),
                      _mm_setr_ps(s[0].center.y, s[1].center.y, s[2].center.y, s[3].center.y),
                      _mm_setr_ps(s[0].center.z, s[1].center.z, s[2].center.z, s[3].center.z),
                      _mm_setr_ps(s[0].radius, s[1].radius, s[2].radius, s[3].radius));
}

}  // namespace

TEST(Frustum, ValidOnlyOnceBuilt) {
  Frustum f;
  EXPECT_FALSE(f.IsValid());
  f.BuildFromViewProj(PerspectiveViewProj());
  EXPECT_TRUE(f.IsValid());
  Frustum g;
  g.BuildFromViewProj(PerspectiveViewProj(), Vector3(-1, -1, 1), Vector3(1, 1, 0));
  EXPECT_TRUE(g.IsValid());
  Frustum copy = g;
  EXPECT_EQ(copy.IsCulled(Sphere(Vector3(0, 0, -10), 1)), 0);
  EXPECT_NE(copy.IsCulled(Sphere(Vector3(0, 0, -200), 1)), 0);
  g.SetPlane(3, Plane(F_MATH_NAN, 0, 0, 0));
  EXPECT_FALSE(g.IsValid());
}

TEST(Frustum, CullsSpheresOutsideEachPlane) {
  Frustum f;
  f.BuildFromViewProj(PerspectiveViewProj());
  struct Case {
    Vector3 centre;
    float radius;
    int mask;  // bit k: outside plane k or k + 3
  };
  // Unranged build of a reversed-depth projection: 0 far, 1 near, 2 left,
  // 3 right, 4 top, 5 bottom.
  const Case cases[] = {
      {{0, 0, -50}, 1, 0},       {{0, 0, -150}, 1, 1},  {{0, 0, -0.5f}, 0.2f, 2}, {{-60, 0, -50}, 1, 4},
      {{60, 0, -50}, 1, 1},      {{0, 60, -50}, 1, 2},  {{0, -60, -50}, 1, 4},   {{-59, 0, -50}, 10, 0},
      {{200, 200, -150}, 1, 1 | 2},
      {{0, 0, 5}, 0.0f, 1 | 2 | 4},  // behind the eye: outside the near plane and all four sides
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f.IsCulled(Sphere(c.centre, c.radius)), c.mask) << c.centre.x << " " << c.centre.y << " " << c.centre.z;
  }
}

TEST(Frustum, TangentSphereIsKeptAndJustOutsideIsCulled) {
  Frustum f;
  f.BuildFromViewProj(OrthoViewProj());
  // Each plane is met from outside at distance exactly −r, then −r − 0.001.
  struct Case {
    Vector3 tangent, outward;
  };
  const Case cases[] = {{{-3, 0, -5}, {-1, 0, 0}}, {{3, 0, -5}, {1, 0, 0}},  {{0, 3, -5}, {0, 1, 0}},
                        {{0, -3, -5}, {0, -1, 0}}, {{0, 0, 0}, {0, 0, 1}},   {{0, 0, -10}, {0, 0, -1}}};
  for (const Case& c : cases) {
    const Sphere tangent(c.tangent, 1.0f);
    const Sphere outside(c.tangent + c.outward * 0.001f, 1.0f);
    EXPECT_EQ(f.IsCulled(tangent), 0) << c.tangent.x << c.tangent.y << c.tangent.z;
    EXPECT_NE(f.IsCulled(outside), 0) << c.tangent.x << c.tangent.y << c.tangent.z;

    const Sphere four[4] = {tangent, outside, Sphere(Vector3(0, 0, -5), 1), outside};
    alignas(16) int32_t lanes[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), Culled4(f, four));
    EXPECT_EQ(lanes[0], 0);
    EXPECT_EQ(lanes[1], -1);
    EXPECT_EQ(lanes[2], 0);
    EXPECT_EQ(lanes[3], -1);

    OrientedBox box;
    box.BuildFromSphere(tangent);
    EXPECT_EQ(f.IsCulled(box), 0);
    box.BuildFromSphere(outside);
    EXPECT_NE(f.IsCulled(box), 0);
  }
}

TEST(Frustum, OrientedBoxUsesItsEffectiveRadius) {
  Frustum f;
  f.BuildFromViewProj(OrthoViewProj());
  // A thin box rotated 45° about z, centred 2.5 left of the left plane.
  OrientedBox box;
  Matrix44 r;
  MatrixRotationZ(&r, c_fPi / 4);
  box.SetAxis(r);
  box.center = Vector3(-4.5f, 0, -5);
  box.extents = Vector3(3.0f, 0.1f, 0.1f);  // reach along x: (3 + 0.1)·√½ ≈ 2.19
  EXPECT_EQ(f.IsCulled(box), 4);
  box.extents.x = 3.6f;  // reach ≈ 2.62
  EXPECT_EQ(f.IsCulled(box), 0);
  EXPECT_EQ(Frustum::IsCulled(box, f.GetSIMDPlanes()), 0);
}

TEST(Frustum, DisabledPlaneNeverCulls) {
  Frustum f;
  f.BuildFromViewProj(PerspectiveViewProj(), Vector3(-1, -1, 1), Vector3(1, 1, 0));
  const Sphere behindNear(Vector3(0, 0, -0.5f), 0.2f);
  const Sphere leftOfView(Vector3(-80, 0, -50), 1);
  EXPECT_EQ(f.IsCulled(behindNear), 1);  // ranged build: plane 0 is the near plane
  f.DisablePlane(Frustum::FRUSTUM_PLANE_NEAR);
  EXPECT_EQ(f.GetPlane(0).IsDisabled(), true);
  EXPECT_EQ(f.IsCulled(behindNear), 0);
  EXPECT_NE(f.IsCulled(leftOfView), 0);
  EXPECT_NE(f.IsCulled(Sphere(Vector3(0, 0, -150), 1)), 0);
  EXPECT_NE(f.IsCulled(Sphere(Vector3(0, 0, 5), 0.5f)), 0);  // behind the eye: the side planes still hold
}

TEST(Frustum, RangedBuildMatchesPlaneExtraction) {
  const Matrix44 vp = PerspectiveViewProj();
  Frustum a, b;
  a.BuildFromViewProj(vp);
  b.BuildFromViewProj(vp, Vector3(-1, -1, 1), Vector3(1, 1, 0));
  const int order[6] = {1, 0, 2, 3, 4, 5};  // near and far swap places
  for (int i = 0; i < 6; ++i) {
    const Plane& p = a.GetPlane(order[i]);
    const Plane& q = b.GetPlane(i);
    EXPECT_TRUE(Near(Vector3(p.a, p.b, p.c), Vector3(q.a, q.b, q.c), 1e-5f)) << i;
    EXPECT_NEAR(p.d, q.d, 1e-4f) << i;
  }
  // A narrower clip window culls what the full one keeps.
  Frustum narrow;
  narrow.BuildFromViewProj(vp, Vector3(0, 0, 1), Vector3(1, 1, 0));
  EXPECT_EQ(narrow.IsCulled(Sphere(Vector3(-10, 0, -50), 1)), 1 << 2);
  EXPECT_EQ(narrow.IsCulled(Sphere(Vector3(10, 10, -50), 1)), 0);
}

TEST(Frustum, SidePlanesFromAScreenQuad) {
  const Matrix44 vp = PerspectiveViewProj();
  Frustum f;
  f.BuildFromViewProj(vp, Vector3(-1, -1, 1), Vector3(1, 1, 0));
  const Plane nearPlane = f.GetPlane(0), farPlane = f.GetPlane(1);

  // Bottom left, top left, top right, bottom right: the right half of the screen.
  const Vector2 half[4] = {{0, -1}, {0, 1}, {1, 1}, {1, -1}};
  f.OverideSidePlanes(vp, half, false);
  EXPECT_EQ(f.IsCulled(Sphere(Vector3(-10, 0, -50), 1)), 1 << 2);
  EXPECT_EQ(f.IsCulled(Sphere(Vector3(10, 0, -50), 1)), 0);
  EXPECT_EQ(f.GetPlane(0).d, nearPlane.d);
  EXPECT_EQ(f.GetPlane(1).d, farPlane.d);

  // Flipped, the planes face out of the quad.
  Frustum flipped;
  flipped.BuildFromViewProj(vp, Vector3(-1, -1, 1), Vector3(1, 1, 0));
  flipped.OverideSidePlanes(vp, half, true);
  EXPECT_TRUE(Near(flipped.GetPlane(2).Normal(), -f.GetPlane(2).Normal()));

  // Two equal consecutive corners: that edge's plane (top) is disabled, the others stay.
  const Vector2 degenerate[4] = {{-1, -1}, {-1, 1}, {-1, 1}, {1, -1}};
  Frustum g;
  g.BuildFromViewProj(vp, Vector3(-1, -1, 1), Vector3(1, 1, 0));
  g.OverideSidePlanes(vp, degenerate, false);
  EXPECT_TRUE(g.GetPlane(Frustum::FRUSTUM_PLANE_TOP).IsDisabled());
  for (int i : {2, 3, 5}) EXPECT_FALSE(g.GetPlane(i).IsDisabled()) << i;
  // The third edge now runs along the diagonal x + y = 0 of the screen.
  EXPECT_EQ(g.IsCulled(Sphere(Vector3(-45, 40, -50), 1)), 0);
  EXPECT_NE(g.IsCulled(Sphere(Vector3(0, 45, -50), 1)), 0);
}

TEST(Frustum, CornersAndCornerRays) {
  Matrix44 view, viewInv, proj, inv;
  MatrixLookAtRH(&view, Vector3(5, 1, 2), Vector3(5, 1, -10), Vector3(0, 1, 0));
  ASSERT_TRUE(view.Inverse(viewInv));
  MatrixPerspectiveFovRH(&proj, c_fPi / 2, 1.0f, 100.0f, 2.0f);
  ASSERT_TRUE((proj * viewInv).Inverse(inv));

  Vector3 corners[8];
  Frustum::ComputeFrustumEdge(corners, inv);
  // Depth 0 is the far plane (view depth 100), depth 1 the near plane.
  EXPECT_TRUE(Near(corners[0], Vector3(5 - 100, 1 - 50, 2 - 100), 1e-2f));  // lo x, lo y, far
  EXPECT_TRUE(Near(corners[7], Vector3(5 + 1, 1 + 0.5f, 2 - 1), 1e-4f));    // hi x, hi y, near

  Vector3 rays[4];
  GetFrustumCornerRays(rays, view, inv);
  const Vector3 expected[4] = {{-1, 0.5f, -1}, {1, 0.5f, -1}, {1, -0.5f, -1}, {-1, -0.5f, -1}};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(rays[i], expected[i], 1e-4f)) << i;
}
