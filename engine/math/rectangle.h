// An axis-aligned rectangle given by its corner and its size: it covers x to
// x + width − 1 and y to y + height − 1 (integers) or [x, x + width) (floats).
#pragma once

namespace Arvenne::Math {

template <typename T>
struct TRectangle {
  T x = T();
  T y = T();
  T width = T();
  T height = T();

  constexpr TRectangle() = default;
  constexpr TRectangle(T fX, T fY, T fWidth, T fHeight) : x(fX), y(fY), width(fWidth), height(fHeight) {}
  constexpr bool operator==(const TRectangle&) const = default;
  constexpr bool IsEmpty() const { return !(width > T()) || !(height > T()); }
};

using Rectangle = TRectangle<float>;

}  // namespace Arvenne::Math
