#include "engine/game/raw_index_coef.h"

#include "engine/image/raw_texture_impl.h"

namespace Arvenne::Graphics {
template class RawTexture<Game::IndexCoefPixel>;
}  // namespace Arvenne::Graphics

namespace Arvenne::Game {

void RawIndexCoef::CopyPixelToColor(uint8_t* out, const IndexCoefPixel& pixel) {
  out[0] = pixel.m_aBytes[2];
  out[1] = pixel.m_aBytes[1] & 0x7F;
  out[2] = pixel.m_aBytes[0] & 0x7F;
  out[3] = 0xFF;
}

void RawIndexCoef::CopyPixelToColor(uint8_t* out, const IndexCoefPixel& pixel, unsigned char alpha) {
  out[0] = pixel.m_aBytes[2];
  out[1] = pixel.m_aBytes[1] & 0x7F;
  out[2] = pixel.m_aBytes[0] & 0x7F;
  out[3] = (pixel.m_aBytes[0] & 0x80) != 0 ? uint8_t(alpha | 0x80) : alpha;
}

int RawIndexCoefOld::GetLayerCount(const Core::Color32& pixel) {
  if (pixel.m_uiRed == 255) return 1;
  if (int(pixel.m_uiRed) + int(pixel.m_uiGreen) == 255) return 2;
  return 3;
}

}  // namespace Arvenne::Game
