// The body of the spline fuzzer, shared with the seeded test that runs it in
// CI. Bytes become a spline (random, coincident, back-and-forth, huge or
// non-finite points, open or closed, anchors, corners, a sampling step), then
// every query runs at distances, indices and positions taken from the bytes.
// Every call must end; when the points lie within ±1e6 m (and the query's own
// arguments are finite) no output may be NaN.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/assertion.h"
#include "engine/gameservices/spline/catmull_spline.h"

namespace SplineFuzz {

using Arvenne::GameServices::CatmullSpline;
using Arvenne::Math::Matrix34;
using Arvenne::Math::Vector3;

// Hands out the input's bytes; zeros once they run out.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : m_pData(data), m_uiSize(size) {}

  uint8_t Byte() { return m_uiAt < m_uiSize ? m_pData[m_uiAt++] : 0; }
  uint32_t Word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = (w << 8) | Byte();
    return w;
  }
  // Any float bit pattern: NaN, infinities and subnormals included.
  float RawFloat() {
    const uint32_t w = Word();
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
  }
  // A value in [-range, range].
  float Ranged(float range) { return (static_cast<float>(Word() % 2000001u) / 1000000.0f - 1.0f) * range; }

 private:
  const uint8_t* m_pData;
  size_t m_uiSize;
  size_t m_uiAt = 0;
};

inline bool Finite(float f) { return !std::isnan(f); }
inline bool Finite(const Vector3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
inline bool Finite(const Matrix34& m) {
  for (float f : m.m)
    if (std::isnan(f)) return false;
  return true;
}
inline bool Finite(const CatmullSpline::CatmullIterator::CurvatureInfos& c) {
  return Finite(c.m_fDistance) && Finite(c.m_vPosition) && Finite(c.m_vTangent) && Finite(c.m_vUp) &&
         Finite(c.m_vAcceleration) && Finite(c.m_vNormal) && Finite(c.m_fNormalAcceleration) &&
         Finite(c.m_fRadius) && Finite(c.m_fBankAngle);
}
inline bool Finite(const CatmullSpline::CatmullIterator& it) {
  return Finite(it.GetLocalPos()) && Finite(it.GetDir()) && Finite(it.GetUp()) &&
         Finite(it.GetCurrentDistance()) && Finite(it.GetCurvatureInfos());
}

// Null when every rule held, otherwise the rule that broke.
inline const char* Run(const uint8_t* data, size_t size) {
  ByteReader in(data, size);
  const uint8_t flags = in.Byte();
  const bool closed = (flags & 1) != 0;
  // 0: a few metres, 1: a kilometre, 2: up to 1e6 m, 3: any bit pattern.
  const int scale = (flags >> 1) & 3;
  const float range = scale == 0 ? 10.0f : (scale == 1 ? 1000.0f : 1000000.0f);
  const int count = in.Byte() % 9;

  CatmullSpline spline;
  spline.SetClosed(closed);
  if (flags & 8) spline.SetWorldTransform({in.Ranged(range), in.Ranged(range), in.Ranged(range)});
  bool bounded = spline.GetWorldTransform().IsValid();
  Vector3 previous(0.0f, 0.0f, 0.0f), beforePrevious(0.0f, 0.0f, 0.0f);
  for (int i = 0; i < count; ++i) {
    Vector3 p;
    switch (in.Byte() % 5) {
      case 0: p = previous; break;        // coincident
      case 1: p = beforePrevious; break;  // back and forth
      case 2: p = previous + Vector3(in.Ranged(0.001f), 0.0f, 0.0f); break;
      default:
        if (scale == 3) {
          p = Vector3(in.RawFloat(), in.RawFloat(), in.RawFloat());
        } else {
          p = Vector3(in.Ranged(range), in.Ranged(range), in.Ranged(range));
        }
    }
    const float corner = (in.Byte() & 1) ? in.Ranged(1.0f) + 0.5f : 0.0f;
    spline.AddCp(p + spline.GetWorldTransform(), corner);
    const Vector3 local = spline.GetLocalCP(i);
    bounded = bounded && local.IsValid() && std::fabs(local.x) <= 1e6f && std::fabs(local.y) <= 1e6f &&
              std::fabs(local.z) <= 1e6f;
    beforePrevious = previous;
    previous = p;
  }
  if (flags & 16) {
    Matrix34 anchor(in.Ranged(1.0f), in.Ranged(1.0f), in.Ranged(1.0f), in.Ranged(range), in.Ranged(1.0f),
                    in.Ranged(1.0f), in.Ranged(1.0f), in.Ranged(range), in.Ranged(1.0f), in.Ranged(1.0f),
                    in.Ranged(1.0f), in.Ranged(range));
    spline.AddStartAnchor(anchor);
  }
  if (flags & 32) {
    Matrix34 anchor(0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0);  // Y along world Z: a vertical arrival
    anchor.SetTranslation(spline.GetEndCp());
    spline.AddEndAnchor(anchor);
  }
  float stepValue = 0.0f;
  const float* step = nullptr;
  switch (in.Byte() % 4) {
    case 0: break;
    case 1: stepValue = in.RawFloat(); step = &stepValue; break;
    case 2: stepValue = in.Ranged(2.0f); step = &stepValue; break;
    default: stepValue = range * 0.001f; step = &stepValue;
  }
  spline.Rebuild(-1, nullptr, false, step);
  if (bounded && !Finite(spline.GetDistance())) return "length";

  const int n = spline.GetCpCount();
  const float length = spline.GetDistance();
  for (int query = 0; query < 6; ++query) {
    const bool rawDistance = (in.Byte() & 7) == 0;
    const float d = rawDistance ? in.RawFloat() : in.Ranged(1.0f) * (std::isfinite(length) ? length * 1.5f : 1.0f);
    const bool check = bounded && !rawDistance;
    const int index = static_cast<int>(in.Byte() % 12) - 2;
    const uint8_t what = in.Byte();

    Vector3 pos(0, 0, 0), dir(0, 1, 0), up(0, 0, 1);
    CatmullSpline::CatmullIterator::CurvatureInfos infos;
    spline.GetPosDirAtDistance(index, d, &pos, &dir, &up, step, &infos);
    if (check && !(Finite(pos) && Finite(dir) && Finite(up) && Finite(infos))) return "position at distance";

    Matrix34 frame;
    CatmullSpline::FixedStepIterator cache;
    spline.GetLocalMatrixAtDistance(index, d, &frame, (what & 1) != 0, (what & 2) != 0, nullptr, &infos, &cache);
    spline.GetLocalMatrixAtDistance(index, d + 1.0f, &frame, (what & 1) != 0, (what & 2) != 0, nullptr, &infos,
                                    &cache);
    if (check && !(Finite(frame) && Finite(infos))) return "frame at distance";

    const int lower = spline.GetLowerBoundCPIndex(d) + spline.GetLowerBoundCPIndex(index, d);
    if (n > 0 && (lower < 0 || lower > 2 * (n - 1))) return "lower bound";

    const Vector3 p = scale == 3 ? Vector3(in.RawFloat(), in.RawFloat(), in.RawFloat())
                                 : Vector3(in.Ranged(range), in.Ranged(range), in.Ranged(range));
    const float budget = (what & 4) ? in.Ranged(range * range) : Arvenne::Math::c_fFloatMax;
    float distSq = 0.0f;
    const CatmullSpline::SplinePosition projection =
        spline.GetPositionOnSpline(p, budget, in.Byte() % 12, (what & 8) ? in.Byte() % 12 : 0xFFFFFFFFu, &distSq);
    if (projection.m_bValid && (projection.m_iIndex < 0 || (n > 0 && projection.m_iIndex >= n)))
      return "projection index";
    if (check && scale != 3 && !(Finite(projection.m_fDistance) && Finite(projection.m_fRatio) && Finite(distSq)))
      return "projection";

    const float cpDistance = spline.GetCPDistance(index);
    const Matrix34 cpFrame = spline.GetCPMatrix(index, (what & 16) != 0);
    if (bounded && !(Finite(cpDistance) && Finite(cpFrame))) return "control point";
    if (spline.GetCurvatureInfosCount() > 0 && bounded && !Finite(spline.GetCurvatureInfos(index)))
      return "curvature record";

    if (n > 0) {
      CatmullSpline::FixedStepIterator walk(&spline, step != nullptr ? *step : -1.0f, index < 0 ? 0 : index % n);
      walk.MoveForward(d, (what & 32) != 0);
      if (check && !Finite(walk)) return "fixed-step forward";
      walk.MoveBackward(d * 0.5f, true);
      if (check && !Finite(walk)) return "fixed-step backward";
      walk.MoveForward(d * 0.25f, true);
      CatmullSpline::FixedStepIterator coarse(walk, in.Ranged(2.0f));
      coarse.MoveBackward(d, true);
      if (check && !(Finite(walk) && Finite(coarse))) return "fixed-step return";

      CatmullSpline::Iterator byDistance(&spline, index < 0 ? 0 : index % n);
      if (what & 64) byDistance.SetSubStepDistance(in.RawFloat());
      byDistance.MoveForward(d, (what & 128) != 0, true);
      byDistance.MoveForward(d, (what & 128) != 0, true);
      if (check && !Finite(byDistance)) return "distance walk";

      CatmullSpline::CatmullIterator steps(&spline, 0);
      // A segment takes at most 10,000 sub-steps.
      for (int k = 0; k < 10001 * (n + 1) && !steps.IsEnded(); ++k) steps.Move(-1.0f, true);
      if (!steps.IsEnded()) return "sub-step walk does not end";
      if (bounded && !Finite(steps)) return "sub-step walk";
    }
  }
  return nullptr;
}

// Keeps the assertion reports of out-of-range indices quiet while it runs.
class QuietAsserts {
 public:
  QuietAsserts() : m_bPrevious(Arvenne::GetQvErrorSilent()) { Arvenne::QvErrorSilent(true); }
  ~QuietAsserts() { Arvenne::QvErrorSilent(m_bPrevious); }
  QuietAsserts(const QuietAsserts&) = delete;
  QuietAsserts& operator=(const QuietAsserts&) = delete;

 private:
  bool m_bPrevious;
};

}  // namespace SplineFuzz
