// The image code's only door to the third-party codecs (stb_image,
// stb_image_write and tinyexr): everything else in the engine sees these
// functions and never the libraries' headers.
#pragma once

#include <cstdint>

#include "engine/core/array.h"

namespace Arvenne::Graphics::Codec {

using ByteArray = Array<uint8_t, 0, Memory::OT_ImageLib>;

// Pictures read from files or downloads are refused beyond this many pixels
// on a side and in all: a header of a few bytes can claim any size, and the
// decoder would allocate it before finding the data missing.
constexpr uint32_t c_uiMaxSide = 16384;
constexpr uint64_t c_uiMaxPixels = uint64_t(1) << 26;  // 256 MB as RGBA
// The one size rule of every reader of pictures.
bool IsSizeAllowed(uint64_t width, uint64_t height);

// The compressed formats the decoder is asked for, each known by its
// signature. A format without one (TGA) is never guessed from the bytes.
enum CodedFormat : uint32_t {
  CODED_JPEG = 1,
  CODED_PNG = 2,
  CODED_BMP = 4,
};
// The format whose signature the bytes start with, or 0.
uint32_t IdentifyCodedFormat(const uint8_t* data, uint32_t length);

// Decodes an image of one of the `formats` (CodedFormat bits) into red,
// green, blue, alpha bytes, rows top first. Null (and a logged reason) when
// the data is of another format, its size is not allowed, or its declared
// size is more than its data can hold. Release with FreePixels.
uint8_t* DecodeRgba(const uint8_t* data, uint32_t length, uint32_t formats, uint32_t* width, uint32_t* height);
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
// Sizes follow IsSizeAllowed.
bool DecodeExr(const uint8_t* data, uint32_t length, ExrPixels& out);

// Encoders over tightly packed rows; `components` 1 to 4. False when the
// encoder fails.
bool EncodePng(ByteArray& out, const uint8_t* pixels, uint32_t width, uint32_t height, int components);
bool EncodeJpeg(ByteArray& out, const uint8_t* pixels, uint32_t width, uint32_t height, int components,
                int quality);
bool EncodeHdr(ByteArray& out, const float* pixels, uint32_t width, uint32_t height, int components);

}  // namespace Arvenne::Graphics::Codec
