// The checks the drive model's setters share, and the one way they refuse:
// an error naming the setter and the fault, a failure result, and the
// previous record kept by the caller.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/math/vector.h"

namespace Arvenne::Racing::VehicleValidate {

// Largest number of solver iterations or internal sub-steps a record may ask
// for: a count is work per step, and an absurd one would stall the physics.
constexpr uint32_t c_uiMaxIterationCount = 256;

inline bool Finite(float value) { return std::isfinite(value); }
inline bool Finite(const Math::Vector3& v) { return v.IsValid(); }

template <size_t N>
bool AllFinite(const float (&values)[N]) {
  for (float value : values)
    if (!std::isfinite(value)) return false;
  return true;
}

// Logs "<function>: <fault>; the previous value is kept" and returns the
// generic failure.
int Refuse(const char* function, const char* fault);

}  // namespace Arvenne::Racing::VehicleValidate
