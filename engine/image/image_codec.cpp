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

bool IsSizeAllowed(uint64_t width, uint64_t height) {
  return width > 0 && height > 0 && width <= c_uiMaxSide && height <= c_uiMaxSide && width * height <= c_uiMaxPixels;
}

uint32_t IdentifyCodedFormat(const uint8_t* data, uint32_t length) {
  static constexpr uint8_t c_aPng[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (data == nullptr) return 0;
  if (length >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return CODED_JPEG;
  if (length >= sizeof(c_aPng) && std::memcmp(data, c_aPng, sizeof(c_aPng)) == 0) return CODED_PNG;
  if (length >= 2 && data[0] == 'B' && data[1] == 'M') return CODED_BMP;
  return 0;
}

namespace {


// Whether `length` bytes of the format can hold a picture of that size. The
// bounds are the formats' own: deflate expands a byte into at most 1032, a
// baseline or progressive JPEG spends at least a bit on each 8 by 8 block of
// its first scan (4096 pixels a byte leaves a wide margin), and the BMP
// formats the decoder reads store their pixels uncompressed.
bool DataCanHold(uint32_t format, const uint8_t* data, uint32_t length, uint64_t width, uint64_t height) {
  switch (format) {
    case CODED_PNG: {
      if (length < 33) return false;
      static constexpr uint8_t c_aChannels[] = {1, 0, 3, 1, 2, 0, 4};
      const uint32_t depth = data[24], type = data[25];
      const uint64_t channels = type < sizeof(c_aChannels) ? c_aChannels[type] : 0;
      if (channels == 0 || depth == 0) return false;
      const uint64_t rowBytes = 1 + (width * channels * depth + 7) / 8;
      return rowBytes * height <= uint64_t(length) * 1032;
    }
    case CODED_JPEG: return width * height <= uint64_t(length) * 4096;
    case CODED_BMP: {
      if (length < 30) return false;
      const uint64_t bits = uint64_t(data[28]) | uint64_t(data[29]) << 8;
      const uint64_t rowBytes = (width * bits + 31) / 32 * 4;
      return bits > 0 && rowBytes * height <= length;
    }
    default: return false;
  }
}

const char* FormatName(uint32_t format) {
  switch (format) {
    case CODED_JPEG: return "JPEG";
    case CODED_PNG: return "PNG";
    case CODED_BMP: return "BMP";
    default: return "unknown";
  }
}

}  // namespace

uint8_t* DecodeRgba(const uint8_t* data, uint32_t length, uint32_t formats, uint32_t* width, uint32_t* height) {
  if (data == nullptr || length == 0 || !FitsInt(length)) return nullptr;
  const uint32_t format = IdentifyCodedFormat(data, length);
  if ((format & formats) == 0) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Codec::DecodeRgba", "Image data of format %s refused here",
                 FormatName(format));
    return nullptr;
  }
  int w = 0, h = 0, components = 0;
  // The size is known from the header alone: refuse giant pictures, and
  // pictures larger than their data, before anything is allocated for them.
  if (!stbi_info_from_memory(data, int(length), &w, &h, &components)) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Codec::DecodeRgba", "Unreadable %s header: %s", FormatName(format),
                 stbi_failure_reason());
    return nullptr;
  }
  if (w <= 0 || h <= 0 || !IsSizeAllowed(uint64_t(w), uint64_t(h))) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Codec::DecodeRgba", "Image of %d by %d pixels refused", w, h);
    return nullptr;
  }
  if (!DataCanHold(format, data, length, uint64_t(w), uint64_t(h))) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Codec::DecodeRgba", "%s image of %d by %d pixels refused: %u bytes cannot hold it",
                 FormatName(format), w, h, length);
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

bool DecodeExr(const uint8_t* data, uint32_t length, ExrPixels& out) {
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
  if (ok && (w <= 0 || h <= 0 || !IsSizeAllowed(uint64_t(w), uint64_t(h)) || w * h * 16 > 0x7FFFFFFF)) {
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
