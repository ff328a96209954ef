#include "engine/math/tangent.h"

#include <algorithm>

namespace Arvenne::Math {

float CalculateClampedTangent(float fValue0, float fTime0, float fValue1, float fTime1, float fValue2,
                              float fTime2) {
  constexpr float c_fEpsilon = 0.00001f;
  if (fValue2 == fValue0) return 0.0f;
  const float d10 = fValue1 - fValue0;
  const float d21 = fValue2 - fValue1;
  if (d10 == 0.0f || d21 == 0.0f || (d10 > 0.0f) != (d21 > 0.0f)) return 0.0f;

  // Keys at (nearly) the same time must not divide by zero.
  const auto gap = [](float g) { return g > c_fEpsilon ? g : c_fEpsilon; };
  const float s10 = d10 / gap(fTime1 - fTime0);
  const float s21 = d21 / gap(fTime2 - fTime1);
  const float s = (fValue2 - fValue0) / gap(fTime2 - fTime0);
  const float u = d10 / (fValue2 - fValue0);

  if (fValue2 > fValue0) {
    float r = s;
    if (u < 0.333f) r = std::min(s, (1.0f - u / 0.333f) * (s10 - s) + s);
    if (u > 0.667f) return std::min(r, (u - 0.667f) / 0.333f * (s21 - s) + s);
    return r;
  }
  float r = s;
  if (u < 0.333f) r = std::max(s, (1.0f - u / 0.333f) * (s10 - s) + s);
  if (u > 0.667f) return std::max(r, (u - 0.667f) / 0.333f * (s21 - s) + s);
  return r;
}

}  // namespace Arvenne::Math
