// The terrain's layer index maps as raw images: the current format (3-byte
// index/coefficient pixels) and the old one (a Color32 naming up to three
// layers), with the routines that read and write one pixel's fields and
// turn index pixels into colour texels.
#pragma once

#include <cstdint>

#include "engine/core/color32.h"
#include "engine/image/raw_texture.h"

namespace Arvenne::Game {

// Byte 0: first layer's index (bits 0-6) and a flag (bit 7); byte 1: second
// layer's index (bits 0-6); byte 2: the blend coefficient.
struct IndexCoefPixel {
  uint8_t m_aBytes[3] = {0, 0, 255};

  constexpr IndexCoefPixel() = default;
  constexpr IndexCoefPixel(uint8_t byte0, uint8_t byte1, uint8_t byte2) : m_aBytes{byte0, byte1, byte2} {}
  constexpr bool operator==(const IndexCoefPixel&) const = default;
};
static_assert(sizeof(IndexCoefPixel) == 3);

}  // namespace Arvenne::Game

namespace Arvenne::Graphics {
template <>
struct RawPixelTraits<Game::IndexCoefPixel> {
  static constexpr const char* c_szName = "class Arvenne::Game::IndexCoefPixel";
};
extern template class RawTexture<Game::IndexCoefPixel>;
}  // namespace Arvenne::Graphics

namespace Arvenne::Game {

class RawIndexCoef : public Graphics::RawTexture<IndexCoefPixel> {
 public:
  using RawTexture::RawTexture;

  // Writers into 4-byte colour texels: coefficient, second index, first
  // index, then 0xFF or the given alpha (its bit 7 set with the pixel's flag).
  static void CopyPixelToColor(uint8_t* out, const IndexCoefPixel& pixel);
  static void CopyPixelToColor(uint8_t* out, const IndexCoefPixel& pixel, unsigned char alpha);
};

// Old format, bytes in memory order: 0 layer 0's index; 1 layer 1's
// coefficient; 2 layer 0's coefficient; 3 layer 1's index (high nibble) and
// layer 2's (low nibble). Layer 2's coefficient is what the other two leave
// of 255.
class RawIndexCoefOld : public Graphics::RawTexture<Core::Color32> {
 public:
  using RawTexture::RawTexture;

  static unsigned char GetIndexLayer0(const Core::Color32& pixel) { return pixel.m_uiBlue; }
  static unsigned char GetIndexLayer1(const Core::Color32& pixel) { return pixel.m_uiAlpha >> 4; }
  static unsigned char GetIndexLayer2(const Core::Color32& pixel) { return pixel.m_uiAlpha & 0x0F; }
  static int GetCoefLayer0(const Core::Color32& pixel) { return pixel.m_uiRed; }
  static int GetCoefLayer1(const Core::Color32& pixel) { return pixel.m_uiGreen; }
  static int GetCoefLayer2(const Core::Color32& pixel) { return 255 - int(pixel.m_uiRed) - int(pixel.m_uiGreen); }
  static int GetLayerCount(const Core::Color32& pixel);

  static void SetIndexLayer0(Core::Color32& pixel, unsigned char value) { pixel.m_uiBlue = value; }
  static void SetIndexLayer1(Core::Color32& pixel, unsigned char value) {
    pixel.m_uiAlpha = uint8_t(uint8_t(value << 4) | (pixel.m_uiAlpha & 0x0F));
  }
  static void SetIndexLayer2(Core::Color32& pixel, unsigned char value) {
    pixel.m_uiAlpha = uint8_t((value & 0x0F) | (pixel.m_uiAlpha & 0xF0));
  }
  static void SetCoefLayer0(Core::Color32& pixel, unsigned char value) { pixel.m_uiRed = value; }
  static void SetCoefLayer1(Core::Color32& pixel, unsigned char value) { pixel.m_uiGreen = value; }
};

}  // namespace Arvenne::Game
