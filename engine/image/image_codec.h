// The image code's only door to the third-party codecs (stb_image,
// stb_image_write and tinyexr): everything else in the engine sees these
// functions and never the libraries' headers.
#pragma once

#include <cstdint>

#include "engine/core/array.h"

namespace Arvenne::Graphics::Codec {

using ByteArray = Array<uint8_t, 0, Memory::OT_ImageLib>;

// Decodes any format stb_image reads into red, green, blue, alpha bytes,
// rows top first. Null (and a logged reason) when the data is not such an
// image or is larger than `maxDimension` on a side. Release with FreePixels.
uint8_t* DecodeRgba(const uint8_t* data, uint32_t length, uint32_t maxDimension, uint32_t* width,
                    uint32_t* height);
void FreePixels(uint8_t* pixels);

// A scanline OpenEXR image of 3 or 4 channels "R", "G", "B" (and "A"), all
// half or all float: interleaved R, G, B, A values of that type, alpha 1.0
// when the file has none.
struct ExrPixels {
  bool bHalf = false;
  uint32_t uiWidth = 0;
  uint32_t uiHeight = 0;
  ByteArray aData;
};
bool IsExr(const uint8_t* data, uint32_t length);
bool DecodeExr(const uint8_t* data, uint32_t length, uint32_t maxDimension, ExrPixels& out);

// Encoders over tightly packed rows; `components` 1 to 4. False when the
// encoder fails.
bool EncodePng(ByteArray& out, const uint8_t* pixels, uint32_t width, uint32_t height, int components);
bool EncodeJpeg(ByteArray& out, const uint8_t* pixels, uint32_t width, uint32_t height, int components,
                int quality);
bool EncodeHdr(ByteArray& out, const float* pixels, uint32_t width, uint32_t height, int components);

}  // namespace Arvenne::Graphics::Codec
