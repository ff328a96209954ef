// The piecewise-linear (x, y) table of the drive model: the engine torque
// curve (20 pairs) and the two gear-shift curves (5 pairs). Capacity is
// fixed so that the records holding tables can be copied whole into a step
// without allocating.
#pragma once

#include <cmath>
#include <cstdint>

namespace Arvenne::Racing {

template <uint32_t N>
struct PxFixedSizeLookupTable {
  static constexpr uint32_t c_uiCapacity = N;

  float m_afDataPairs[2 * N] = {};
  uint32_t m_uiNbDataPairs = 0;

  PxFixedSizeLookupTable() = default;

  // Appends a pair; false (nothing stored) when the table is full.
  bool addPair(float x, float y) {
    if (m_uiNbDataPairs >= N) return false;
    m_afDataPairs[2 * m_uiNbDataPairs] = x;
    m_afDataPairs[2 * m_uiNbDataPairs + 1] = y;
    ++m_uiNbDataPairs;
    return true;
  }
  void clear() { m_uiNbDataPairs = 0; }
  uint32_t getNbDataPairs() const { return m_uiNbDataPairs; }
  float getX(uint32_t i) const { return m_afDataPairs[2 * i]; }
  float getY(uint32_t i) const { return m_afDataPairs[2 * i + 1]; }

  // A table whose count fits its capacity and whose pairs in use are finite.
  bool isValid() const {
    if (m_uiNbDataPairs > N) return false;
    for (uint32_t i = 0; i < 2 * m_uiNbDataPairs; ++i)
      if (!std::isfinite(m_afDataPairs[i])) return false;
    return true;
  }

  // No pair gives 0 and one pair its y. Below the first x the first y; the
  // first segment with x0 <= x < x1 interpolates (so an interior x takes the
  // segment that starts there); at or beyond the last x the last y.
  float getYVal(float x) const {
    const uint32_t n = m_uiNbDataPairs < N ? m_uiNbDataPairs : N;
    if (n == 0) return 0.0f;
    if (n == 1 || x < getX(0)) return getY(0);
    for (uint32_t i = 0; i + 1 < n; ++i) {
      const float x0 = getX(i), x1 = getX(i + 1);
      if (x0 <= x && x < x1) return getY(i) + (getY(i + 1) - getY(i)) * (x - x0) / (x1 - x0);
    }
    return getY(n - 1);
  }
};

}  // namespace Arvenne::Racing
