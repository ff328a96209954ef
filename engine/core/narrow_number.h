// The one rule for narrowing a number read from outside (a Lua value, a text
// field) to a smaller arithmetic type. A cast of a double that the target
// cannot hold is undefined, and a finite 1e300 would land as an infinity or
// as an arbitrary integer: every reader asks here first and refuses, with
// the file and key named, a value that does not fit.
#pragma once

#include <cmath>
#include <limits>
#include <type_traits>

namespace Arvenne::Core {

// Stores the value in out and returns true when it fits T: for a floating
// type, a finite value within the type's largest magnitude (rounded to the
// nearest value of T); for an integer type, a finite value whose truncation
// toward zero lies within the type's range. Otherwise false, out unchanged.
template <class T>
bool NarrowNumber(double value, T& out) {
  static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>, "a number type is expected");
  if (!std::isfinite(value)) return false;
  if constexpr (std::is_floating_point_v<T>) {
    if (std::fabs(value) > static_cast<double>(std::numeric_limits<T>::max())) return false;
    out = static_cast<T>(value);
  } else {
    const double whole = std::trunc(value);
    // 2^digits is the first value past the top, exactly representable.
    const double top = std::ldexp(1.0, std::numeric_limits<T>::digits);
    const double bottom = std::is_signed_v<T> ? -top : 0.0;
    if (!(whole >= bottom && whole < top)) return false;
    out = static_cast<T>(whole);
  }
  return true;
}

// A float of any double, defined for every input: a value past the float
// range gives the infinity of its sign (NaN stays NaN), which every reader's
// finiteness test then refuses.
inline float NarrowToFloat(double value) {
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  float out = 0.0f;
  if (NarrowNumber(value, out)) return out;
  return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
}

// The name of T in messages ("a float", "a 32-bit integer" ...).
template <class T>
constexpr const char* NumberTypeName() {
  if constexpr (std::is_floating_point_v<T>)
    return sizeof(T) == 4 ? "a float" : "a double";
  else if constexpr (std::is_signed_v<T>)
    return sizeof(T) == 8 ? "a 64-bit integer" : sizeof(T) == 4 ? "a 32-bit integer" : "a small integer";
  else
    return sizeof(T) == 8 ? "a 64-bit unsigned integer" : sizeof(T) == 4 ? "a 32-bit unsigned integer"
                                                                         : "a small unsigned integer";
}

}  // namespace Arvenne::Core
