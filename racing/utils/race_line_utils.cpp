#include "racing/utils/race_line_utils.h"

#include <cmath>

namespace Arvenne::Racing {

using Math::Vector3;

QV_DEFINE_NAME_TABLE(Tz5RaceLineOptimizationType,
                     QV_PLAIN_ROWS({E_CLASSIC, "E_CLASSIC"}, {E_SYMMETRIC, "E_SYMMETRIC"},
                                   {E_ASYMMETRIC, "E_ASYMMETRIC"}))
QV_DEFINE_NAME_TABLE(Tz5RaceLineSystem,
                     QV_PLAIN_ROWS({E_SPRING, "E_SPRING"}, {E_DENSITY_PROBABILITY, "E_DENSITY_PROBABILITY"}))

float PointSegmentDistanceSq(const Vector3& p, const Vector3& a, const Vector3& b, Vector3& nearest) {
  const Vector3 ab = b - a;
  const float lengthSq = ab.Dot(ab);
  // Ends that differ by less than a float can square to 0 (or a denormal):
  // dividing by that would give NaN or infinity, so such a segment is its
  // first end.
  if (!(lengthSq > 0.0f) || !std::isfinite(ab.Dot(p - a) / lengthSq)) {
    nearest = a;
  } else {
    const float e = ab.Dot(p - a) / lengthSq;
    if (e < 0.0f)
      nearest = a;
    else if (e > 1.0f)
      nearest = b;
    else
      nearest = a * (1.0f - e) + b * e;
  }
  const Vector3 d = nearest - p;
  return d.Dot(d);
}

float SegmentSegmentDistanceSq(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& d,
                               Vector3& nearestOnAB, Vector3& nearestOnCD) {
  float best = PointSegmentDistanceSq(c, a, b, nearestOnAB);
  float distance = PointSegmentDistanceSq(d, a, b, nearestOnAB);
  if (distance < best) best = distance;
  distance = PointSegmentDistanceSq(a, c, d, nearestOnCD);
  if (distance < best) best = distance;
  distance = PointSegmentDistanceSq(b, c, d, nearestOnCD);
  if (distance < best) best = distance;
  return best;
}

int IntersectLinePlane(const Vector3& p0, const Vector3& p1, const Vector3& n, float w, Vector3& out) {
  const Vector3 r = p1 - p0;
  const float c = -n.Dot(p0 + n * w);
  const float t = n.Dot(r);
  if (std::fabs(static_cast<double>(t)) < 0.00001) return c == 0.0f ? 2 : 0;
  out = p0 + r * (c / t);
  return 1;
}

}  // namespace Arvenne::Racing
