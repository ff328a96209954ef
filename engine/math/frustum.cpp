#include "engine/math/frustum.h"

#include <cmath>
#include <initializer_list>

#include "engine/math/transform.h"

namespace Arvenne::Math {

namespace {

// Distances of one point to the three planes of a group, lane-wise.
inline __m128 GroupDistance(const __m128* g, __m128 x, __m128 y, __m128 z) {
  return _mm_add_ps(_mm_add_ps(_mm_mul_ps(g[0], x), _mm_mul_ps(g[1], y)), _mm_add_ps(_mm_mul_ps(g[2], z), g[3]));
}

inline __m128 Abs(__m128 v) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), v); }

// Half width of the box along the normals of the three planes of a group.
inline __m128 GroupEffectiveRadius(const __m128* g, const OrientedBox& box) {
  __m128 r = _mm_setzero_ps();
  for (int i = 0; i < 3; ++i) {
    const Vector3& a = box.axis[i];
    const __m128 dot = _mm_add_ps(_mm_add_ps(_mm_mul_ps(g[0], _mm_set1_ps(a.x)), _mm_mul_ps(g[1], _mm_set1_ps(a.y))),
                                  _mm_mul_ps(g[2], _mm_set1_ps(a.z)));
    r = _mm_add_ps(r, _mm_mul_ps(Abs(dot), _mm_set1_ps(box.extents[i])));
  }
  return r;
}

inline int OutsideMask(const SIMDPlane& p, __m128 x, __m128 y, __m128 z, __m128 r0, __m128 r1) {
  const __m128 minusOne = _mm_set1_ps(-1.0f);
  const __m128 out0 = _mm_cmplt_ps(GroupDistance(p.v, x, y, z), _mm_mul_ps(r0, minusOne));
  const __m128 out1 = _mm_cmplt_ps(GroupDistance(p.v + 4, x, y, z), _mm_mul_ps(r1, minusOne));
  return _mm_movemask_ps(_mm_or_ps(out0, out1));
}

}  // namespace

Frustum::Frustum() {
  for (Plane& p : m_aPlanes) p = Plane(c_fFloatMax, c_fFloatMax, c_fFloatMax, c_fFloatMax);
  UpdateSIMD();
}

void Frustum::UpdateSIMD() {
  for (int g = 0; g < 2; ++g) {
    const Plane* p = m_aPlanes + 3 * g;
    m_xSIMD.v[4 * g + 0] = _mm_setr_ps(p[0].a, p[1].a, p[2].a, 0.0f);
    m_xSIMD.v[4 * g + 1] = _mm_setr_ps(p[0].b, p[1].b, p[2].b, 0.0f);
    m_xSIMD.v[4 * g + 2] = _mm_setr_ps(p[0].c, p[1].c, p[2].c, 0.0f);
    m_xSIMD.v[4 * g + 3] = _mm_setr_ps(p[0].d, p[1].d, p[2].d, 0.0f);
  }
}

void Frustum::BuildFromViewProj(const Matrix44& m) {
  const Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
  const Vector4 planes[6] = {r2, r3 - r2, r3 + r0, r3 - r0, r3 - r1, r3 + r1};
  for (int i = 0; i < 6; ++i) {
    const Plane p(planes[i].x, planes[i].y, planes[i].z, planes[i].w);
    PlaneNormalize(&m_aPlanes[i], &p);
  }
  UpdateSIMD();
}

void Frustum::SetFromClipPlane(int i, const Matrix44& transposed, const Plane& clip) {
  Plane world;
  PlaneTransformRaw(&world, &transposed, &clip);
  PlaneNormalize(&m_aPlanes[i], &world);
}

void Frustum::BuildFromViewProj(const Matrix44& m, const Vector3& lo, const Vector3& hi) {
  const Matrix44 t = m.GetTransposed();
  const Plane clip[6] = {{0, 0, -1, lo.z}, {0, 0, 1, -hi.z},  {1, 0, 0, -lo.x},
                         {-1, 0, 0, hi.x}, {0, -1, 0, hi.y}, {0, 1, 0, -lo.y}};
  for (int i = 0; i < 6; ++i) SetFromClipPlane(i, t, clip[i]);
  UpdateSIMD();
}

void Frustum::OverideSidePlanes(const Matrix44& m, const Vector2 aCorners[4], bool bFlip) {
  static constexpr int c_aiTarget[4] = {FRUSTUM_PLANE_LEFT, FRUSTUM_PLANE_TOP, FRUSTUM_PLANE_RIGHT,
                                        FRUSTUM_PLANE_BOTTOM};
  const Matrix44 t = m.GetTransposed();
  for (int i = 0; i < 4; ++i) {
    const Vector2& a = aCorners[i];
    const Vector2 delta = aCorners[(i + 1) % 4] - a;
    if (delta.LengthSquared() <= 1e-16f) {
      m_aPlanes[c_aiTarget[i]] = Plane(0.0f, 0.0f, 0.0f, 0.0f);
      continue;
    }
    const Plane clip = bFlip ? Plane(-delta.y, delta.x, 0.0f, a.x * delta.y - a.y * delta.x)
                             : Plane(delta.y, -delta.x, 0.0f, a.y * delta.x - a.x * delta.y);
    SetFromClipPlane(c_aiTarget[i], t, clip);
  }
  UpdateSIMD();
}

void Frustum::DisablePlane(FrustumPlane ePlane) {
  m_aPlanes[ePlane] = Plane(0.0f, 0.0f, 0.0f, 0.0f);
  UpdateSIMD();
}

bool Frustum::IsValid() const {
  for (const Plane& p : m_aPlanes) {
    for (float f : {p.a, p.b, p.c, p.d}) {
      if (std::isnan(f) || f == c_fFloatMax) return false;
    }
  }
  return true;
}

int Frustum::IsCulled(const Sphere& s) const {
  const __m128 r = _mm_set1_ps(s.radius);
  return OutsideMask(m_xSIMD, _mm_set1_ps(s.center.x), _mm_set1_ps(s.center.y), _mm_set1_ps(s.center.z), r, r);
}

template <int K>
inline __m128 Splat(__m128 v) {
  return _mm_shuffle_ps(v, v, _MM_SHUFFLE(K, K, K, K));
}

template <int K>
inline __m128 PlaneOutside(const __m128* g, __m128 x, __m128 y, __m128 z, __m128 limit) {
  const __m128 d = _mm_add_ps(_mm_add_ps(_mm_mul_ps(Splat<K>(g[0]), x), _mm_mul_ps(Splat<K>(g[1]), y)),
                              _mm_add_ps(_mm_mul_ps(Splat<K>(g[2]), z), Splat<K>(g[3])));
  return _mm_cmplt_ps(d, limit);
}

__m128i Frustum::IsCulled4A(__m128 x, __m128 y, __m128 z, __m128 radius) const {
  const __m128 limit = _mm_mul_ps(radius, _mm_set1_ps(-1.0f));
  const __m128* g0 = m_xSIMD.v;
  const __m128* g1 = m_xSIMD.v + 4;
  const __m128 a = _mm_or_ps(_mm_or_ps(PlaneOutside<0>(g0, x, y, z, limit), PlaneOutside<1>(g0, x, y, z, limit)),
                             PlaneOutside<2>(g0, x, y, z, limit));
  const __m128 b = _mm_or_ps(_mm_or_ps(PlaneOutside<0>(g1, x, y, z, limit), PlaneOutside<1>(g1, x, y, z, limit)),
                             PlaneOutside<2>(g1, x, y, z, limit));
  return _mm_castps_si128(_mm_or_ps(a, b));
}

int Frustum::IsCulled(const OrientedBox& box, const SIMDPlane& planes) {
  const Vector3& c = box.center;
  return OutsideMask(planes, _mm_set1_ps(c.x), _mm_set1_ps(c.y), _mm_set1_ps(c.z),
                     GroupEffectiveRadius(planes.v, box), GroupEffectiveRadius(planes.v + 4, box));
}

void Frustum::ComputeFrustumEdge(Vector3 aOut[8], const Matrix44& m) {
  ComputeFrustumEdge(aOut, m, Vector3(-1.0f, -1.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f));
}

void Frustum::ComputeFrustumEdge(Vector3 aOut[8], const Matrix44& m, const Vector3& lo, const Vector3& hi) {
  for (int i = 0; i < 8; ++i) {
    const Vector3 p((i & 4) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 1) ? hi.z : lo.z);
    PointTransformCoord(&aOut[i], &m, &p);
  }
}

void GetFrustumCornerRays(Vector3 aOut[4], const Matrix44& cameraWorld, const Matrix44& invViewProj) {
  static constexpr float c_aCorners[4][2] = {{-1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}, {-1.0f, -1.0f}};
  const Vector3 eye = cameraWorld.GetTranslation();
  const Vector3 viewAxis = cameraWorld.GetColumn(2);
  Vector3 centre;
  const Vector3 origin(0.0f, 0.0f, 0.0f);
  PointTransformCoord(&centre, &invViewProj, &origin);
  const float fDepth = -viewAxis.Dot(centre - eye);
  const float fInvScale = 1.0f / (viewAxis.Length() * fDepth);
  for (int i = 0; i < 4; ++i) {
    const Vector3 p(c_aCorners[i][0], c_aCorners[i][1], 0.0f);
    Vector3 world;
    PointTransformCoord(&world, &invViewProj, &p);
    aOut[i] = (world - eye) * fInvScale;
  }
}

}  // namespace Arvenne::Math
