// The timeline editor's palette, packed as the debug interface packs colours:
// each component clamped to [0, 1], scaled to 255 with rounding, red in the
// low byte and alpha in the high byte.
#pragma once

#include <cstdint>

namespace Arvenne::Core {

constexpr uint32_t PackColorFloat4(float r, float g, float b, float a) {
  auto channel = [](float v) -> uint32_t {
    const float clamped = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    return static_cast<uint32_t>(clamped * 255.0f + 0.5f);
  };
  return channel(r) | (channel(g) << 8) | (channel(b) << 16) | (channel(a) << 24);
}

namespace TimelineColors {
constexpr uint32_t c_iColorText = PackColorFloat4(0.8f, 0.8f, 0.8f, 1.0f);
constexpr uint32_t c_iColorTextDisabled = PackColorFloat4(0.6f, 0.6f, 0.6f, 1.0f);
constexpr uint32_t c_iColorBackground = PackColorFloat4(0.15f, 0.15f, 0.15f, 1.0f);
constexpr uint32_t c_iColorBackgroundLight = PackColorFloat4(0.25f, 0.25f, 0.25f, 1.0f);
constexpr uint32_t c_iColorSeparator = PackColorFloat4(0.5f, 0.5f, 0.5f, 1.0f);
constexpr uint32_t c_iColorGrab = PackColorFloat4(0.85f, 0.25f, 0.25f, 0.65f);
constexpr uint32_t c_iColorLoop = PackColorFloat4(0.141176f, 0.380392f, 0.639216f, 0.5f);
constexpr uint32_t c_iColorLoopCorner = PackColorFloat4(0.0f, 0.501961f, 1.0f, 1.0f);
constexpr uint32_t c_iColorWhite = PackColorFloat4(0.862745f, 0.862745f, 0.862745f, 1.0f);
constexpr uint32_t c_iColorRed = PackColorFloat4(0.827451f, 0.27451f, 0.262745f, 1.0f);
constexpr uint32_t c_iColorGreen = PackColorFloat4(0.298039f, 0.647059f, 0.109804f, 1.0f);
constexpr uint32_t c_iColorBlue = PackColorFloat4(0.203922f, 0.352941f, 0.847059f, 1.0f);
constexpr uint32_t c_iColorYellow = PackColorFloat4(1.0f, 0.380392f, 0.117647f, 1.0f);
constexpr uint32_t c_iColorCyan = PackColorFloat4(0.168627f, 0.894118f, 0.745098f, 1.0f);
constexpr uint32_t c_iColorMagenta = PackColorFloat4(0.768627f, 0.0f, 0.886275f, 1.0f);
// Red above 1 is clamped.
constexpr uint32_t c_iColorSelected = PackColorFloat4(1.164384f, 0.815686f, 0.0f, 1.0f);
constexpr uint32_t c_iColorDarkWhite = PackColorFloat4(0.517647f, 0.517647f, 0.517647f, 1.0f);
constexpr uint32_t c_iColorDarkRed = PackColorFloat4(0.496471f, 0.164706f, 0.157647f, 1.0f);
constexpr uint32_t c_iColorDarkGreen = PackColorFloat4(0.178824f, 0.388235f, 0.065882f, 1.0f);
constexpr uint32_t c_iColorDarkBlue = PackColorFloat4(0.122353f, 0.211765f, 0.508235f, 1.0f);
constexpr uint32_t c_iColorDarkYellow = PackColorFloat4(0.6f, 0.228235f, 0.070588f, 1.0f);
constexpr uint32_t c_iColorDarkCyan = PackColorFloat4(0.101176f, 0.536471f, 0.447059f, 1.0f);
constexpr uint32_t c_iColorDarkMagenta = PackColorFloat4(0.461176f, 0.0f, 0.531765f, 1.0f);
constexpr uint32_t c_iColorDarkSelected = PackColorFloat4(0.6f, 0.489412f, 0.0f, 1.0f);
}  // namespace TimelineColors

}  // namespace Arvenne::Core
