// A packed 8-bit-per-channel colour. The bytes sit in memory as blue, green,
// red, alpha, the order of the graphics formats it is uploaded to, so a
// Color32 can be copied straight into vertex and texture data.
#pragma once

#include <cstdint>

namespace Arvenne::Core {

struct Color32 {
  uint8_t m_uiBlue = 0;
  uint8_t m_uiGreen = 0;
  uint8_t m_uiRed = 0;
  uint8_t m_uiAlpha = 0;

  constexpr Color32() = default;
  constexpr Color32(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha = 255)
      : m_uiBlue(blue), m_uiGreen(green), m_uiRed(red), m_uiAlpha(alpha) {}

  constexpr bool operator==(const Color32&) const = default;

  // A stable, opaque colour for a text (e.g. to tell graph series or tags
  // apart run after run).
  static Color32 GetHashColor(const char* text);
};

static_assert(sizeof(Color32) == 4);

inline constexpr Color32 O_WHITE(255, 255, 255, 255);
inline constexpr Color32 O_RED(255, 0, 0, 255);
inline constexpr Color32 O_GREEN(0, 255, 0, 255);
inline constexpr Color32 O_BLUE(0, 0, 255, 255);
inline constexpr Color32 O_YELLOW(255, 255, 0, 255);
inline constexpr Color32 O_MAGENTA(255, 0, 255, 255);

}  // namespace Arvenne::Core
