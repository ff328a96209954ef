// IEEE 754 binary16 ("half") conversions, used by the packed vector forms
// (Vector3::Vector3F16, Vector3::Vector3F16Normalize). Decoding is exact for
// every half, subnormals, infinities and NaNs included; encoding rounds to the
// nearest half, ties to even, and overflows to infinity.
#pragma once

#include <cstdint>

namespace Arvenne::Math {

float HalfToFloat(uint16_t uiHalf);
uint16_t FloatToHalf(float f);

}  // namespace Arvenne::Math
