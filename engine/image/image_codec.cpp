// Adapter over stb_image, stb_image_write and tinyexr, the Debian builds of
// which are linked as shared libraries.
#include "engine/image/image_codec.h"

#include <stb_image.h>
#include <stb_image_write.h>
#include <tinyexr.h>

#include <cstring>

#include "engine/core/log.h"

namespace Arvenne::Graphics::Codec {

namespace {

bool FitsInt(uint32_t value) { return value <= 0x7FFFFFFFu; }

void AppendToArray(void* context, void* data, int size) {
  if (size > 0) static_cast<ByteArray*>(context)->Append(static_cast<const uint8_t*>(data), size);
}

}  // namespace

uint8_t* DecodeRgba(const uint8_t* data, uint32_t length, uint32_t maxDimension, uint32_t* width,
                    uint32_t* height) {
  if (data == nullptr || length == 0 || !FitsInt(length)) return nullptr;
  int w = 0, h = 0, components = 0;
  // The size is known from the header alone: refuse giant pictures before
  // anything is allocated for them.
  if (!stbi_info_from_memory(data, int(length), &w, &h, &components)) return nullptr;
  if (w <= 0 || h <= 0 || uint32_t(w) > maxDimension || uint32_t(h) > maxDimension) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Codec::DecodeRgba", "Image of %d by %d pixels refused", w, h);
    return nullptr;
  }
  uint8_t* pixels = stbi_load_from_memory(data, int(length), &w, &h, &components, 4);
  if (pixels == nullptr) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Codec::DecodeRgba", "Undecodable image: %s", stbi_failure_reason());
    return nullptr;
  }
  *width = uint32_t(w);
  *height = uint32_t(h);
  return pixels;
}

void FreePixels(uint8_t* pixels) { stbi_image_free(pixels); }

bool IsExr(const uint8_t* data, uint32_t length) {
  // Magic 20000630, version 2, and none of the tiled (bit 1), deep (bit 3) or
  // multi-part (bit 4) flags.
  return data != nullptr && length >= 8 && data[0] == 0x76 && data[1] == 0x2F && data[2] == 0x31 &&
         data[3] == 0x01 && data[4] == 2 && (data[5] & 0x1A) == 0;
}

bool DecodeExr(const uint8_t* data, uint32_t length, uint32_t maxDimension, ExrPixels& out) {
  if (!IsExr(data, length) || !FitsInt(length)) return false;
  EXRVersion version;
  if (ParseEXRVersionFromMemory(&version, data, length) != TINYEXR_SUCCESS) return false;
  EXRHeader header;
  InitEXRHeader(&header);
  const char* error = nullptr;
  if (ParseEXRHeaderFromMemory(&header, &version, data, length, &error) != TINYEXR_SUCCESS) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Codec::DecodeExr", "Bad EXR header: %s", error ? error : "");
    FreeEXRErrorMessage(error);
    FreeEXRHeader(&header);  // what was read before the error
    return false;
  }
  bool ok = header.num_channels == 3 || header.num_channels == 4;
  int red = -1, green = -1, blue = -1, alpha = -1;
  for (int c = 0; ok && c < header.num_channels; ++c) {
    const int type = header.channels[c].pixel_type;
    ok = (type == TINYEXR_PIXELTYPE_HALF || type == TINYEXR_PIXELTYPE_FLOAT) &&
         type == header.channels[0].pixel_type && header.channels[c].x_sampling == 1 &&
         header.channels[c].y_sampling == 1;
    const char* name = header.channels[c].name;
    if (std::strcmp(name, "R") == 0) red = c;
    else if (std::strcmp(name, "G") == 0) green = c;
    else if (std::strcmp(name, "B") == 0) blue = c;
    else if (std::strcmp(name, "A") == 0) alpha = c;
    else ok = false;
  }
  ok = ok && red >= 0 && green >= 0 && blue >= 0 && (header.num_channels == 3 || alpha >= 0);
  const int64_t w = int64_t(header.data_window.max_x) - header.data_window.min_x + 1;
  const int64_t h = int64_t(header.data_window.max_y) - header.data_window.min_y + 1;
  // The interleaved result is indexed by int.
  if (ok && (w <= 0 || h <= 0 || w > maxDimension || h > maxDimension || w * h * 16 > 0x7FFFFFFF)) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Codec::DecodeExr", "EXR image of %lld by %lld pixels refused", (long long)w,
                 (long long)h);
    ok = false;
  }
  if (!ok) {
    FreeEXRHeader(&header);
    return false;
  }
  EXRImage image;
  InitEXRImage(&image);
  // The library frees a failed load's channel buffers by the image's channel
  // count, which it only sets on success: set it first so none leak.
  image.num_channels = header.num_channels;
  if (LoadEXRImageFromMemory(&image, &header, data, length, &error) != TINYEXR_SUCCESS) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Codec::DecodeExr", "Undecodable EXR: %s", error ? error : "");
    FreeEXRErrorMessage(error);
    FreeEXRHeader(&header);  // the library has released the image itself
    return false;
  }
  if (image.images == nullptr || int64_t(image.width) != w || int64_t(image.height) != h) {
    FreeEXRImage(&image);
    FreeEXRHeader(&header);
    return false;
  }
  const bool half = header.channels[0].pixel_type == TINYEXR_PIXELTYPE_HALF;
  const uint32_t valueSize = half ? 2 : 4;
  const uint64_t pixels = uint64_t(image.width) * uint64_t(image.height);
  out.bHalf = half;
  out.uiWidth = uint32_t(image.width);
  out.uiHeight = uint32_t(image.height);
  out.aData.resize(int(pixels * 4 * valueSize));
  const int sources[4] = {red, green, blue, alpha};
  const uint16_t halfOne = 0x3C00;
  const float floatOne = 1.0f;
  for (uint64_t p = 0; p < pixels; ++p) {
    uint8_t* target = out.aData.data() + p * 4 * valueSize;
    for (int c = 0; c < 4; ++c) {
      const void* value = sources[c] >= 0 ? image.images[sources[c]] + p * valueSize
                                          : (half ? static_cast<const void*>(&halfOne) : &floatOne);
      std::memcpy(target + c * valueSize, value, valueSize);
    }
  }
  FreeEXRImage(&image);
  FreeEXRHeader(&header);
  return true;
}

bool EncodePng(ByteArray& out, const uint8_t* pixels, uint32_t width, uint32_t height, int components) {
  out.clear();
  if (!FitsInt(width) || !FitsInt(height) || uint64_t(width) * components > 0x7FFFFFFFu) return false;
  return stbi_write_png_to_func(&AppendToArray, &out, int(width), int(height), components, pixels,
                                int(width) * components) != 0;
}

bool EncodeJpeg(ByteArray& out, const uint8_t* pixels, uint32_t width, uint32_t height, int components,
                int quality) {
  out.clear();
  if (!FitsInt(width) || !FitsInt(height)) return false;
  return stbi_write_jpg_to_func(&AppendToArray, &out, int(width), int(height), components, pixels, quality) != 0;
}

bool EncodeHdr(ByteArray& out, const float* pixels, uint32_t width, uint32_t height, int components) {
  out.clear();
  if (!FitsInt(width) || !FitsInt(height)) return false;
  return stbi_write_hdr_to_func(&AppendToArray, &out, int(width), int(height), components, pixels) != 0;
}

}  // namespace Arvenne::Graphics::Codec
