// Small numeric rules shared by the spline and its iterators. Each decides one
// thing once: how a parameter step follows from a chord, how a direction is
// normalised without producing NaN from a degenerate vector, how a ratio that
// may be undefined is clamped.
#pragma once

#include <cmath>

#include "engine/math/vector.h"

namespace Arvenne::GameServices::SplineMath {

// A segment is never cut into more sub-steps than this: beyond it a huge chord
// would make a walk practically endless, and float parameters stop advancing.
constexpr float c_fMinSubStepSize = 0.0001f;

// Parameter increment covering `distance` along a chord of `chord`: one step
// for a chord no longer than the distance (or of no finite length).
inline float SubStepSizeForChord(float chord, float distance) {
  if (!std::isfinite(chord)) return 1.0f;
  const float r = 1.0f / (chord / distance);
  if (!(r < 1.0f)) return 1.0f;
  return r < c_fMinSubStepSize ? c_fMinSubStepSize : r;
}

// A step length that a walk can use: above 0 and finite.
inline bool IsUsableStep(float step) { return step > 0.0f && std::isfinite(step); }

// v / |v|, or the fallback when v has no usable length.
inline Math::Vector3 Normalized(const Math::Vector3& v, const Math::Vector3& fallback) {
  const float length = v.Length();
  if (length > 0.0f && std::isfinite(length)) return v / length;
  return fallback;
}

// x clamped to [0, 1]; a value that is not above 0 (NaN included) gives 0.
inline float Clamp01(float x) {
  if (!(x > 0.0f)) return 0.0f;
  return x < 1.0f ? x : 1.0f;
}

inline Math::Vector4 ToVector4(const Math::Vector3& v) { return {v.x, v.y, v.z, 0.0f}; }

}  // namespace Arvenne::GameServices::SplineMath
