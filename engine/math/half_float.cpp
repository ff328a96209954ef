#include "engine/math/half_float.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "engine/math/vector.h"

namespace Arvenne::Math {

float HalfToFloat(uint16_t uiHalf) {
  const uint32_t uiSign = static_cast<uint32_t>(uiHalf & 0x8000u) << 16;
  const uint32_t uiExponent = (uiHalf >> 10) & 0x1Fu;
  uint32_t uiMantissa = uiHalf & 0x3FFu;
  if (uiExponent == 0x1Fu) return std::bit_cast<float>(uiSign | 0x7F800000u | (uiMantissa << 13));
  if (uiExponent != 0) return std::bit_cast<float>(uiSign | ((uiExponent + 112u) << 23) | (uiMantissa << 13));
  if (uiMantissa == 0) return std::bit_cast<float>(uiSign);
  // Subnormal: shift the leading one up to the implicit bit.
  uint32_t uiFloatExponent = 113;
  while (!(uiMantissa & 0x400u)) {
    uiMantissa <<= 1;
    --uiFloatExponent;
  }
  return std::bit_cast<float>(uiSign | (uiFloatExponent << 23) | ((uiMantissa & 0x3FFu) << 13));
}

uint16_t FloatToHalf(float f) {
  const uint32_t uiBits = std::bit_cast<uint32_t>(f);
  const uint32_t uiSign = (uiBits >> 16) & 0x8000u;
  const uint32_t uiAbs = uiBits & 0x7FFFFFFFu;
  if (uiAbs > 0x7F800000u) return static_cast<uint16_t>(uiSign | 0x7E00u | ((uiAbs >> 13) & 0x3FFu));  // NaN stays NaN
  if (uiAbs >= 0x477FF000u) return static_cast<uint16_t>(uiSign | 0x7C00u);  // 65520 and above round to infinity
  uint32_t uiHalf, uiRest, uiHalfway;
  if (uiAbs >= 0x38800000u) {
    // Normal half: rebias the exponent and drop 13 mantissa bits.
    uiHalf = (uiAbs - 0x38000000u) >> 13;
    uiRest = uiAbs & 0x1FFFu;
    uiHalfway = 0x1000u;
  } else {
    // Subnormal half (or zero): units of 2^-24.
    const uint32_t uiExponent = uiAbs >> 23;
    if (uiExponent < 102) return static_cast<uint16_t>(uiSign);
    const uint32_t uiMantissa = (uiAbs & 0x7FFFFFu) | 0x800000u;
    const uint32_t uiShift = 126 - uiExponent;
    uiHalf = uiMantissa >> uiShift;
    uiRest = uiMantissa & ((1u << uiShift) - 1);
    uiHalfway = 1u << (uiShift - 1);
  }
  if (uiRest > uiHalfway || (uiRest == uiHalfway && (uiHalf & 1u))) ++uiHalf;
  return static_cast<uint16_t>(uiSign | uiHalf);
}

Vector3::Vector3(const Vector3F16& h) : x(HalfToFloat(h.x)), y(HalfToFloat(h.y)), z(HalfToFloat(h.z)) {}

Vector3::Vector3(const Vector3F16Normalize& h) : x(HalfToFloat(h.x)), y(HalfToFloat(h.y)) {
  z = std::sqrt(std::max(0.0f, 1.0f - x * x - y * y));
}

Vector3::Vector3F16& Vector3::Vector3F16::operator=(const Vector3& v) {
  x = FloatToHalf(v.x);
  y = FloatToHalf(v.y);
  z = FloatToHalf(v.z);
  return *this;
}

Vector3::Vector3F16Normalize& Vector3::Vector3F16Normalize::operator=(const Vector3& v) {
  x = FloatToHalf(v.x);
  y = FloatToHalf(v.y);
  return *this;
}

}  // namespace Arvenne::Math
