// A unit quaternion packed into 32 bits: the index of its largest component
// (bits 30-31), which is dropped and rebuilt from the other three, and those
// three as 10-bit codes (bits 20-29, 10-19, 0-9, in x, y, z, w order). The
// quaternion is negated first so that the dropped component is not negative.
//
// A 10-bit code holds a sign (bit 9), k in bits 6-8 and m in bits 0-5:
// magnitude 2^-k·(1 + m/64) for k = 1..7 (truncated, six mantissa bits); k = 0
// means 0 (m = 0) or 1 (m != 0). w is coded as its distance from ±1, which
// gives it the finest steps near a full turn.
#pragma once

#include <cstdint>

#include "engine/math/quaternion.h"

namespace Arvenne::Math {

struct Quat32Normalized {
  uint32_t m_uiPacked = 0;

  Quat32Normalized() = default;
  explicit Quat32Normalized(const Quaternion& q) { *this = q; }
  Quat32Normalized& operator=(const Quaternion& q);

  static uint32_t Encode10bitXYZComponent(float f);
  static float Decode10bitXYZComponent(uint32_t uiCode);
  static uint32_t Encode10bitWComponent(float w);
  static float Decode10bitWComponent(uint32_t uiCode);
};

}  // namespace Arvenne::Math
