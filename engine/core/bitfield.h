// A set of up to 32 flags in one word (bit k = flag k), and the bit scan used
// to walk such sets from the lowest flag up.
#pragma once

#include <cstdint>

namespace Arvenne::Core {

class Bitfield {
 public:
  constexpr Bitfield() noexcept = default;
  constexpr explicit Bitfield(uint32_t value) noexcept : m_uiValue(value) {}

  constexpr uint32_t GetValue() const noexcept { return m_uiValue; }
  constexpr bool IsSet(int bit) const noexcept { return (m_uiValue >> bit) & 1u; }
  constexpr void Set(int bit) noexcept { m_uiValue |= 1u << bit; }
  constexpr void Clear(int bit) noexcept { m_uiValue &= ~(1u << bit); }

  constexpr bool operator==(const Bitfield&) const noexcept = default;

 private:
  uint32_t m_uiValue = 0;
};

// Index of the lowest set bit of the 32-bit value; 32 when no bit is set.
constexpr int CountTrailingZeros(int value) noexcept {
  return value == 0 ? 32 : __builtin_ctz(static_cast<uint32_t>(value));
}

}  // namespace Arvenne::Core
