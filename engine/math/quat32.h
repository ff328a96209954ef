// Packed forms of unit quaternions. Each stores three components and
// rebuilds the fourth as √(1 − sum of squares), since q and −q are the same
// rotation.
//
// Quat32Normalized, a unit quaternion packed into 32 bits: the index of its largest component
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

// x, y and z as floats; w is rebuilt non-negative.
struct Quat3Normalized {
  float x, y, z;

  Quat3Normalized() = default;
  explicit Quat3Normalized(const Quaternion& q) { *this = q; }
  // Stores the one of q and −q whose w is not negative.
  Quat3Normalized& operator=(const Quaternion& q);
};

// x, y and z times 32767 as 16-bit integers; bit 0 of z carries the sign of w
// (1: negative), so z loses its lowest bit.
struct Quat3s16Normalized {
  int16_t x, y, z;

  Quat3s16Normalized() = default;
  explicit Quat3s16Normalized(const Quaternion& q) { *this = q; }
  Quat3s16Normalized& operator=(const Quaternion& q);
};

}  // namespace Arvenne::Math
