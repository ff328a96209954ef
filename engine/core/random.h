// The engine's small seeded generator: a multiply-with-carry style step over a
// 64-bit state, cheap enough for per-object streams (each seeded on its own)
// and shared through s_oInstance for everything that only needs variety.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/string.h"

namespace Arvenne::Core {

// Length of a unique identifier's text: "0x" and 16 hexadecimal digits.
constexpr size_t c_uiUniqueIdLength = 18;

class Random {
 public:
  static constexpr uint64_t c_uiDefaultState = 362436069u;
  static constexpr uint64_t c_uiDefaultMultiplier = 2083801278u;
  static constexpr uint32_t c_uiDefaultIncrement = 36931u;

  constexpr Random(uint64_t state = c_uiDefaultState, uint64_t multiplier = c_uiDefaultMultiplier,
                   uint32_t increment = c_uiDefaultIncrement)
      : m_uiState(state), m_uiMultiplier(multiplier), m_uiIncrement(increment) {}

  // One step; returns the new state.
  uint64_t Next() {
    m_uiState = m_uiMultiplier * m_uiState + m_uiIncrement + (m_uiState >> 32);
    return m_uiState;
  }
  // One step as a float in [0, 1] from bits 8 to 31 of the new state.
  float NextFloat() { return ToUnitFloat(Next()); }
  static float ToUnitFloat(uint64_t state);

  uint64_t GetState() const { return m_uiState; }
  void SetState(uint64_t state) { m_uiState = state; }

  // Writes a 64-bit identifier made from the clock and three steps of the
  // shared generator as "0x" and 16 upper-case hexadecimal digits. False when
  // `size` cannot hold the text and its terminator.
  static bool UniqueId(char* text, size_t size);
  static void UniqueId(Basic_string<char>& text);
  // The identifier for a given time (seconds since 1970) and generator:
  // random bytes in bits 56-63, 48-55 and 0-7, the time's low 48 bits in
  // bits 8-55 (its top byte mixed with the second random byte).
  static uint64_t MakeUniqueId(uint64_t seconds, Random& generator);

  // Seeded with the time at start-up.
  static Random s_oInstance;

 private:
  uint64_t m_uiState;
  uint64_t m_uiMultiplier;
  uint32_t m_uiIncrement;
};

}  // namespace Arvenne::Core
