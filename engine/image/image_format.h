// Pixel formats of images and textures. A format is a 32-bit code whose four
// bytes, in memory order, spell its four characters ("RGBA" is 0x41424752),
// so codes read the same in files, logs and debuggers.
//
// Pixels of RGBA images and textures are stored blue, green, red, alpha;
// "RGB " images made by the file decoders hold red, green, blue, alpha.
#pragma once

#include <cstdint>

#include "engine/core/array.h"

namespace Arvenne::Graphics {

constexpr uint32_t MakeImageFormat(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 | uint32_t(uint8_t(d)) << 24;
}

enum ImageFormat : uint32_t {
  IMAGE_FORMAT_NONE = 0,
  IMAGE_FORMAT_I8 = MakeImageFormat('I', '8', ' ', ' '),
  IMAGE_FORMAT_R8 = MakeImageFormat('R', '8', ' ', ' '),
  IMAGE_FORMAT_FL16 = MakeImageFormat('F', 'L', '1', '6'),
  IMAGE_FORMAT_555 = MakeImageFormat('5', '5', '5', ' '),
  IMAGE_FORMAT_565 = MakeImageFormat('5', '6', '5', ' '),
  IMAGE_FORMAT_4444 = MakeImageFormat('4', '4', '4', '4'),
  IMAGE_FORMAT_1555 = MakeImageFormat('1', '5', '5', '5'),
  IMAGE_FORMAT_ZB16 = MakeImageFormat('Z', 'B', '1', '6'),
  IMAGE_FORMAT_UN16 = MakeImageFormat('U', 'N', '1', '6'),
  IMAGE_FORMAT_R8G8 = MakeImageFormat('R', '8', 'G', '8'),
  IMAGE_FORMAT_RGB = MakeImageFormat('R', 'G', 'B', ' '),
  IMAGE_FORMAT_RGBA = MakeImageFormat('R', 'G', 'B', 'A'),
  IMAGE_FORMAT_RGBU = MakeImageFormat('R', 'G', 'B', 'U'),
  IMAGE_FORMAT_RGBP = MakeImageFormat('R', 'G', 'B', 'P'),
  IMAGE_FORMAT_RGBR = MakeImageFormat('R', 'G', 'B', 'R'),
  IMAGE_FORMAT_RG16 = MakeImageFormat('R', 'G', '1', '6'),
  IMAGE_FORMAT_10FL = MakeImageFormat('1', '0', 'F', 'L'),
  IMAGE_FORMAT_16GR = MakeImageFormat('1', '6', 'G', 'R'),
  IMAGE_FORMAT_FL32 = MakeImageFormat('F', 'L', '3', '2'),
  IMAGE_FORMAT_24S8 = MakeImageFormat('2', '4', 'S', '8'),
  IMAGE_FORMAT_RG32 = MakeImageFormat('R', 'G', '3', '2'),
  IMAGE_FORMAT_32S8 = MakeImageFormat('3', '2', 'S', '8'),
  IMAGE_FORMAT_4HLF = MakeImageFormat('4', 'H', 'L', 'F'),
  IMAGE_FORMAT_INT = MakeImageFormat('I', 'N', 'T', ' '),
  IMAGE_FORMAT_INTP = MakeImageFormat('I', 'N', 'T', 'P'),
  IMAGE_FORMAT_UIFA = MakeImageFormat('U', 'I', 'F', 'A'),
  IMAGE_FORMAT_INTA = MakeImageFormat('I', 'N', 'T', 'A'),
  IMAGE_FORMAT_DXT1 = MakeImageFormat('D', 'X', 'T', '1'),
  IMAGE_FORMAT_CTX1 = MakeImageFormat('C', 'T', 'X', '1'),
  IMAGE_FORMAT_BC4 = MakeImageFormat('B', 'C', '4', ' '),
  IMAGE_FORMAT_DXT3 = MakeImageFormat('D', 'X', 'T', '3'),
  IMAGE_FORMAT_DXT5 = MakeImageFormat('D', 'X', 'T', '5'),
  IMAGE_FORMAT_BC5S = MakeImageFormat('B', 'C', '5', 'S'),
  IMAGE_FORMAT_BC5U = MakeImageFormat('B', 'C', '5', 'U'),
  IMAGE_FORMAT_BC6H = MakeImageFormat('B', 'C', '6', 'H'),
  IMAGE_FORMAT_BC7 = MakeImageFormat('B', 'C', '7', ' '),
  // Four 32-bit floats: made by the EXR decoder on textures only.
  IMAGE_FORMAT_4FLT = MakeImageFormat('4', 'F', 'L', 'T'),
};

struct ImageDesc {
  ImageFormat eFormat = IMAGE_FORMAT_RGBA;
  uint32_t uiWidth = 0;
  uint32_t uiHeight = 0;
  uint32_t uiSliceCount = 1;
  uint32_t uiMipCount = 1;
};

struct ImageFormatInfo {
  uint32_t uiBitsPerPixel = 0;  // 0: not a format an image can hold
  uint32_t uiBlockBytes = 0;    // bytes per 4-by-4 block; 0 for plain formats
};

// What an image stores per pixel; {0, 0} for unsupported codes.
ImageFormatInfo GetImageFormatInfo(ImageFormat format);
inline bool IsBlockFormat(ImageFormat format) { return GetImageFormatInfo(format).uiBlockBytes != 0; }

// The formats a texture holds: those of images, and 4FLT.
ImageFormatInfo GetTextureFormatInfo(ImageFormat format);

// Levels of a mip chain: the byte offset from the data start in the high 32
// bits, the row pitch in the low 32 bits.
using MipTable = Array<uint64_t, 0, Memory::OT_ImageLib>;
inline uint32_t MipOffset(uint64_t entry) { return uint32_t(entry >> 32); }
inline uint32_t MipPitch(uint64_t entry) { return uint32_t(entry); }

// Lays out the chain from width by height down to 1 by 1, or `mipCount`
// levels when that is not 0, into `table` (emptied first). Returns the bytes
// of one slice, or 0 when they do not fit 32 bits.
uint64_t LayoutMips(const ImageFormatInfo& info, uint32_t width, uint32_t height, uint32_t mipCount,
                    MipTable& table);

// Bytes of one level of a texture or DDS file; 0 for the formats files do
// not carry.
uint64_t GetFileMipByteSize(ImageFormat format, uint32_t width, uint32_t height);

}  // namespace Arvenne::Graphics
