// A colour as four floats, red, green, blue and alpha, the form shaders,
// tuning files and scripts give colours in (each channel usually 0 to 1).
// Color32 is its packed 8-bit form.
#pragma once

namespace Arvenne::Graphics {

struct Color {
  float m_fRed = 0.0f;
  float m_fGreen = 0.0f;
  float m_fBlue = 0.0f;
  float m_fAlpha = 0.0f;

  constexpr Color() = default;
  constexpr Color(float red, float green, float blue, float alpha = 1.0f)
      : m_fRed(red), m_fGreen(green), m_fBlue(blue), m_fAlpha(alpha) {}

  constexpr bool operator==(const Color&) const = default;
};

static_assert(sizeof(Color) == 16);

}  // namespace Arvenne::Graphics
