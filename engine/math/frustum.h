// The view frustum: six planes facing inwards, kept twice — as planes and as a
// transposed block of packed four-float vectors that the culling tests load
// directly (a, b, c, d of planes 0-2, then of planes 3-5, the fourth lane 0).
// The block is rebuilt by UpdateSIMD after any change of a plane.
#pragma once

#include <emmintrin.h>

#include "engine/math/geometry.h"
#include "engine/math/matrix.h"
#include "engine/math/vector.h"

namespace Arvenne::Math {

struct alignas(16) SIMDPlane {
  __m128 v[8];
};

class Frustum {
 public:
  using SIMDPlane = Math::SIMDPlane;

  // Plane order of the ranged build; the unranged build from a reversed-depth
  // projection yields the far plane at 0 and the near plane at 1.
  enum FrustumPlane : int {
    FRUSTUM_PLANE_NEAR = 0,
    FRUSTUM_PLANE_FAR = 1,
    FRUSTUM_PLANE_LEFT = 2,
    FRUSTUM_PLANE_RIGHT = 3,
    FRUSTUM_PLANE_TOP = 4,
    FRUSTUM_PLANE_BOTTOM = 5,
  };

  // All plane values set to the largest float: not valid until built.
  Frustum();

  // Planes from the rows of a view-projection matrix (clip-space box
  // −w ≤ x, y ≤ w, 0 ≤ z ≤ w).
  void BuildFromViewProj(const Matrix44& viewProj);
  // Planes of the clip-space box between lo and hi (depth ≤ lo.z, depth ≥ hi.z),
  // carried to world space.
  void BuildFromViewProj(const Matrix44& viewProj, const Vector3& lo, const Vector3& hi);
  // Replaces the left, top, right and bottom planes by the edges of a
  // quadrilateral in device coordinates (edge i from corner i to corner i + 1
  // replaces left, top, right, bottom in turn); a degenerate edge disables its
  // plane; bFlip turns the planes to face the other way.
  void OverideSidePlanes(const Matrix44& viewProj, const Vector2 aCorners[4], bool bFlip);
  // A disabled plane never culls.
  void DisablePlane(FrustumPlane ePlane);
  void UpdateSIMD();

  const Plane& GetPlane(int i) const { return m_aPlanes[i]; }
  void SetPlane(int i, const Plane& p) { m_aPlanes[i] = p; }  // call UpdateSIMD afterwards
  const SIMDPlane& GetSIMDPlanes() const { return m_xSIMD; }

  // False while any plane value is NaN or the unbuilt mark.
  bool IsValid() const;
  // 0 when the sphere is not wholly outside any plane; otherwise bit k is set
  // when it is outside plane k or k + 3 (distance strictly below −radius).
  int IsCulled(const Sphere& s) const;
  // On or in front of all six planes (a point on a plane is inside).
  bool IsInside(const Vector3& p) const {
    for (const Plane& plane : m_aPlanes) {
      if (plane.Distance(p) < 0.0f) return false;
    }
    return true;
  }
  // The same test against plane i only; no range check.
  bool IsInside(const Vector3& p, unsigned i) const { return m_aPlanes[i].Distance(p) >= 0.0f; }
  // Four spheres in packed lanes; lane j all ones when sphere j is culled.
  __m128i IsCulled4A(__m128 x, __m128 y, __m128 z, __m128 radius) const;
  // The sphere mask with the box's effective radius along each plane normal.
  static int IsCulled(const OrientedBox& box, const SIMDPlane& planes);
  static int IsCulled(const OrientedBox& box, const SIMDPlane* planes) { return IsCulled(box, *planes); }
  int IsCulled(const OrientedBox& box) const { return IsCulled(box, m_xSIMD); }

  // The eight corners of the device box lo–hi transformed by m (with the
  // inverse view-projection: the world corners). Corner i takes x from hi when
  // bit 2 is set, y when bit 1 is, z when bit 0 is.
  static void ComputeFrustumEdge(Vector3 aOut[8], const Matrix44& m);
  static void ComputeFrustumEdge(Vector3 aOut[8], const Matrix44& m, const Vector3& lo, const Vector3& hi);

 private:
  void SetFromClipPlane(int i, const Matrix44& transposed, const Plane& clip);

  Plane m_aPlanes[6];
  SIMDPlane m_xSIMD;
};

// Rays from the camera through the far corners (top left, top right, bottom
// right, bottom left), scaled so that the centre ray's component along the
// view axis is 1: a ray times a view depth is the offset from the camera.
void GetFrustumCornerRays(Vector3 aOut[4], const Matrix44& cameraWorld, const Matrix44& invViewProj);

}  // namespace Arvenne::Math
