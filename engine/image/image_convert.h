// Conversions between images, encoded image files in memory, raw pixel
// arrays and textures: decoding downloaded or stored pictures into textures,
// copying an image into a texture, box-filtered reduction, and encoding
// textures and images as JPEG, PNG, Radiance HDR or DDS files.
//
// Every operation returns 0 or the first error; buffers handed out are the
// caller's, allocated with the image tag and freed with Memory::FreeAlignedInfo.
#pragma once

#include <cstdint>

#include "engine/core/intrusive.h"
#include "engine/image/image.h"
#include "engine/image/image_codec.h"
#include "engine/image/texture.h"

namespace Arvenne::Graphics {

class ImageConvert {
 public:
  enum FileType : int { FILE_PNG = 0, FILE_JPEG = 1, FILE_HDR = 2, FILE_DDS = 3 };

  // Decodes any picture the decoder knows, or a scanline OpenEXR file (as a
  // 4HLF or 4FLT texture); 0x10000 when neither produced a texture.
  static int ImageFileDataToTexture(Core::StrongPtr<Texture2D>& texture, const char* name, const uint8_t* data,
                                    uint32_t length);
  // Red, green, blue, alpha bytes into a new RGBA texture (stored blue, green,
  // red, alpha).
  static int RawImageToTexture(Core::StrongPtr<Texture2D>& texture, const char* name, const uint8_t* pixels,
                               uint32_t width, uint32_t height);
  // A texture with the image's size, chain and format, usage `flag` + 1.
  static int ImageToTexture(Core::StrongPtr<Texture2D>& texture, const Core::StrongPtr<Image>& image, bool flag,
                            const char* name);
  // Box filter of a square 4-byte-per-pixel picture of `size` pixels a side
  // by 2^power: every output pixel averages a 2^power square.
  static int GenerateMip(uint8_t*& out, const uint8_t* pixels, uint32_t size, uint32_t power);
  // JPEG of the texture's level `level` (with `reduce`, level 0 reduced by
  // 2^level). The texture's memory is only read.
  static int TextureToJPEG(uint8_t*& buffer, uint32_t& length, const Core::StrongPtr<Texture2D>& texture,
                           uint32_t level, bool reduce);

  // The first level of an RGBA or "RGB " image as PNG or JPEG (alpha kept by
  // PNG only); of a 4HLF or FL32 image as Radiance HDR; the whole chain of an
  // RGBA, "RGB ", FL32, DXT1, DXT3 or DXT5 image as DDS. 0x10022 for a format
  // the file type cannot carry.
  static int ImageToFileData(Codec::ByteArray& out, const Core::StrongPtr<Image>& image, FileType type,
                             int quality = 100);
};

}  // namespace Arvenne::Graphics
