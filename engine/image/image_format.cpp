#include "engine/image/image_format.h"

namespace Arvenne::Graphics {

ImageFormatInfo GetImageFormatInfo(ImageFormat format) {
  switch (format) {
    case IMAGE_FORMAT_I8: case IMAGE_FORMAT_R8:
      return {8, 0};
    case IMAGE_FORMAT_FL16: case IMAGE_FORMAT_555: case IMAGE_FORMAT_565: case IMAGE_FORMAT_4444:
    case IMAGE_FORMAT_1555: case IMAGE_FORMAT_ZB16: case IMAGE_FORMAT_UN16: case IMAGE_FORMAT_R8G8:
      return {16, 0};
    case IMAGE_FORMAT_RGB: case IMAGE_FORMAT_RGBA: case IMAGE_FORMAT_RGBU: case IMAGE_FORMAT_RGBP:
    case IMAGE_FORMAT_RGBR: case IMAGE_FORMAT_RG16: case IMAGE_FORMAT_10FL: case IMAGE_FORMAT_16GR:
    case IMAGE_FORMAT_FL32: case IMAGE_FORMAT_24S8:
      return {32, 0};
    case IMAGE_FORMAT_RG32: case IMAGE_FORMAT_32S8: case IMAGE_FORMAT_4HLF:
      return {64, 0};
    case IMAGE_FORMAT_INT: case IMAGE_FORMAT_INTP: case IMAGE_FORMAT_UIFA: case IMAGE_FORMAT_INTA:
      return {128, 0};
    case IMAGE_FORMAT_DXT1: case IMAGE_FORMAT_CTX1: case IMAGE_FORMAT_BC4:
      return {4, 8};
    case IMAGE_FORMAT_DXT3: case IMAGE_FORMAT_DXT5: case IMAGE_FORMAT_BC5S: case IMAGE_FORMAT_BC5U:
    case IMAGE_FORMAT_BC6H: case IMAGE_FORMAT_BC7:
      return {8, 16};
    default:
      return {};
  }
}

ImageFormatInfo GetTextureFormatInfo(ImageFormat format) {
  return format == IMAGE_FORMAT_4FLT ? ImageFormatInfo{128, 0} : GetImageFormatInfo(format);
}

uint64_t LayoutMips(const ImageFormatInfo& info, uint32_t width, uint32_t height, uint32_t mipCount,
                    MipTable& table) {
  table.clear();
  uint64_t offset = 0;
  uint64_t w = width, h = height;
  for (;;) {
    const uint64_t w1 = w ? w : 1, h1 = h ? h : 1;
    uint64_t pitch, size;
    if (info.uiBlockBytes) {
      // Whole blocks in both directions: a 6-by-6 level takes 2 by 2 blocks.
      pitch = info.uiBlockBytes * ((w1 + 3) / 4);
      size = pitch * ((h1 + 3) / 4);
    } else {
      pitch = info.uiBitsPerPixel * w1 / 8;
      size = info.uiBitsPerPixel * w1 * h1 / 8;
    }
    if (size < pitch) size = pitch;
    if (offset + size > 0xFFFFFFFFull || pitch > 0xFFFFFFFFull) {
      table.clear();
      return 0;
    }
    table.push_back(offset << 32 | pitch);
    offset += size;
    if ((w <= 1 && h <= 1) || uint32_t(table.size()) == mipCount) break;
    w >>= 1;
    h >>= 1;
  }
  return offset;
}

uint64_t GetFileMipByteSize(ImageFormat format, uint32_t width, uint32_t height) {
  const uint64_t w = width, h = height;
  switch (format) {
    case IMAGE_FORMAT_DXT3: case IMAGE_FORMAT_DXT5:
      return 16 * ((w + 3) / 4) * ((h + 3) / 4);
    case IMAGE_FORMAT_DXT1: case IMAGE_FORMAT_CTX1:
      return 8 * ((w + 3) / 4) * ((h + 3) / 4);
    case IMAGE_FORMAT_RGBA: case IMAGE_FORMAT_FL32:
      return 4 * w * h;
    case IMAGE_FORMAT_RGB:
      return 3 * w * h;
    default:
      return 0;
  }
}

}  // namespace Arvenne::Graphics
