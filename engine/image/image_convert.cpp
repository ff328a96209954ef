#include "engine/image/image_convert.h"

#include <cstring>

#include "engine/core/log.h"

namespace Arvenne::Graphics {

namespace {

constexpr uint32_t c_uiBufferTag = Memory::OT_ImageLib;

uint8_t* AllocateBuffer(uint64_t size) {
  return static_cast<uint8_t*>(Memory::AllocAlignedInfo(size, 16, c_uiBufferTag, __FILE__, __LINE__));
}

// Box filter of a 4-byte-per-pixel picture by 2^power in both directions,
// into tightly packed rows; null when nothing is left of it.
uint8_t* BoxReduce(const uint8_t* pixels, uint32_t width, uint32_t height, uint64_t pitch, uint32_t power,
                   uint32_t* outWidth, uint32_t* outHeight) {
  if (power >= 32) return nullptr;
  const uint32_t w = width >> power, h = height >> power, block = 1u << power;
  if (w == 0 || h == 0) return nullptr;
  uint8_t* out = AllocateBuffer(uint64_t(w) * h * 4);
  if (out == nullptr) return nullptr;
  const uint64_t count = uint64_t(block) * block;
  for (uint32_t y = 0; y < h; ++y) {
    for (uint32_t x = 0; x < w; ++x) {
      uint64_t sum[4] = {0, 0, 0, 0};
      for (uint32_t by = 0; by < block; ++by) {
        const uint8_t* row = pixels + (uint64_t(y) * block + by) * pitch + uint64_t(x) * block * 4;
        for (uint32_t bx = 0; bx < block; ++bx)
          for (int c = 0; c < 4; ++c) sum[c] += row[bx * 4 + c];
      }
      uint8_t* target = out + (uint64_t(y) * w + x) * 4;
      for (int c = 0; c < 4; ++c) target[c] = uint8_t(sum[c] / count);
    }
  }
  *outWidth = w;
  *outHeight = h;
  return out;
}

float HalfToFloat(uint16_t half) {
  const uint32_t sign = uint32_t(half & 0x8000) << 16;
  const uint32_t exponent = (half >> 10) & 31, mantissa = half & 0x3FF;
  uint32_t bits;
  if (exponent == 0) {
    if (mantissa == 0) {
      bits = sign;
    } else {  // subnormal: normalise
      int e = -1;
      uint32_t m = mantissa;
      do {
        ++e;
        m <<= 1;
      } while ((m & 0x400) == 0);
      bits = sign | uint32_t(127 - 15 - e) << 23 | (m & 0x3FF) << 13;
    }
  } else if (exponent == 31) {
    bits = sign | 0x7F800000u | mantissa << 13;
  } else {
    bits = sign | (exponent + 127 - 15) << 23 | mantissa << 13;
  }
  float value;
  std::memcpy(&value, &bits, 4);
  return value;
}

void Put32(Codec::ByteArray& out, uint32_t value) {
  const uint8_t bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
  out.Append(bytes, 4);
}

// The DDS form of an image's first slice; the DDS loader reads it back.
int WriteDds(Codec::ByteArray& out, Image& image) {
  const ImageDesc& desc = image.GetDesc();
  const ImageFormat format = desc.eFormat;
  const bool compressed =
      format == IMAGE_FORMAT_DXT1 || format == IMAGE_FORMAT_DXT3 || format == IMAGE_FORMAT_DXT5;
  if (!compressed && format != IMAGE_FORMAT_RGBA && format != IMAGE_FORMAT_RGB && format != IMAGE_FORMAT_FL32)
    return c_iResultImageFormat;
  const uint32_t mips = desc.uiMipCount;
  out.clear();
  out.Append(reinterpret_cast<const uint8_t*>("DDS "), 4);
  Put32(out, 124);
  Put32(out, 0x1 | 0x2 | 0x4 | 0x1000 | (mips > 1 ? 0x20000 : 0) | (compressed ? 0x80000 : 0x8));
  Put32(out, desc.uiHeight);
  Put32(out, desc.uiWidth);
  Put32(out, compressed ? uint32_t(GetFileMipByteSize(format, desc.uiWidth, desc.uiHeight))
                        : desc.uiWidth * (format == IMAGE_FORMAT_RGB ? 3 : 4));
  Put32(out, 0);     // depth
  Put32(out, mips);
  for (int i = 0; i < 11; ++i) Put32(out, 0);
  // Pixel format.
  Put32(out, 32);
  if (compressed || format == IMAGE_FORMAT_FL32) {
    Put32(out, 0x4);
    Put32(out, format == IMAGE_FORMAT_FL32 ? MakeImageFormat('D', 'X', '1', '0') : uint32_t(format));
    for (int i = 0; i < 5; ++i) Put32(out, 0);
  } else {
    const bool alpha = format == IMAGE_FORMAT_RGBA;
    Put32(out, alpha ? 0x41 : 0x40);
    Put32(out, 0);
    Put32(out, alpha ? 32 : 24);
    Put32(out, 0x00FF0000);
    Put32(out, 0x0000FF00);
    Put32(out, 0x000000FF);
    Put32(out, alpha ? 0xFF000000 : 0);
  }
  Put32(out, 0x1000 | (mips > 1 ? 0x400008 : 0));
  for (int i = 0; i < 4; ++i) Put32(out, 0);
  if (format == IMAGE_FORMAT_FL32) {
    Put32(out, 41);  // one 32-bit float channel
    Put32(out, 3);   // 2D texture
    Put32(out, 0);
    Put32(out, 1);
    Put32(out, 0);
  }
  for (uint32_t mip = 0; mip < mips; ++mip) {
    const uint32_t w = std::max(desc.uiWidth >> mip, 1u), h = std::max(desc.uiHeight >> mip, 1u);
    uint32_t pitch = 0;
    const uint8_t* level = image.Lock(&pitch, mip);
    if (format != IMAGE_FORMAT_RGB) {
      out.Append(level, int(GetFileMipByteSize(format, w, h)));
      continue;
    }
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) out.Append(level + uint64_t(y) * pitch + uint64_t(x) * 4, 3);
  }
  return 0;
}

}  // namespace

int ImageConvert::RawImageToTexture(Core::StrongPtr<Texture2D>& texture, const char* name, const uint8_t* pixels,
                                    uint32_t width, uint32_t height) {
  Core::StrongPtr<Texture2D> created = Texture2D::New();
  if (!created || pixels == nullptr) return c_iResultFail;
  created->SetName(name);
  if (const int result = created->Create(width, height, 1, IMAGE_FORMAT_RGBA, 2); result != 0) return result;
  BaseTexture::LockedRect rect;
  if (const int result = created->Lock(rect, 0, TEXTURE_LOCK_WRITE); result != 0) return result;
  if (rect.pData == nullptr) {
    created->Unlock(0);
    return c_iResultFail;
  }
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* from = pixels + uint64_t(y) * width * 4;
    uint8_t* to = static_cast<uint8_t*>(rect.pData) + uint64_t(y) * rect.uiPitch;
    for (uint32_t x = 0; x < width; ++x, from += 4, to += 4) {
      to[0] = from[2];
      to[1] = from[1];
      to[2] = from[0];
      to[3] = from[3];
    }
  }
  created->Unlock(0);
  texture = created;
  return 0;
}

int ImageConvert::ImageFileDataToTexture(Core::StrongPtr<Texture2D>& texture, const char* name, const uint8_t* data,
                                         uint32_t length) {
  // OpenEXR, or one of the common formats the decoder knows by signature.
  if (!Codec::IsExr(data, length)) {
    uint32_t width = 0, height = 0;
    uint8_t* pixels = Codec::DecodeRgba(data, length, Codec::CODED_JPEG | Codec::CODED_PNG | Codec::CODED_BMP,
                                        &width, &height);
    if (pixels == nullptr) {
      QV_LOG_ERROR(Core::LOG_GRAPHICS, "ImageConvert::ImageFileDataToTexture", "%s: not a decodable image",
                   name ? name : "");
      return c_iResultFail;
    }
    const int result = RawImageToTexture(texture, name, pixels, width, height);
    Codec::FreePixels(pixels);
    return result;
  }
  // Success means a texture was made by this call, not that the caller's
  // pointer already held one.
  Codec::ExrPixels exr;
  if (!Codec::DecodeExr(data, length, exr)) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "ImageConvert::ImageFileDataToTexture", "%s: not a decodable image",
                 name ? name : "");
    return c_iResultFail;
  }
  Core::StrongPtr<Texture2D> created = Texture2D::New();
  if (!created) return c_iResultFail;
  created->SetName(name);
  if (created->Create(exr.uiWidth, exr.uiHeight, 1, exr.bHalf ? IMAGE_FORMAT_4HLF : IMAGE_FORMAT_4FLT, 2) != 0)
    return c_iResultFail;
  BaseTexture::LockedRect rect;
  if (created->Lock(rect, 0, TEXTURE_LOCK_WRITE) != 0 || rect.pData == nullptr) return c_iResultFail;
  const uint64_t rowBytes = uint64_t(exr.uiWidth) * 4 * (exr.bHalf ? 2 : 4);
  for (uint32_t y = 0; y < exr.uiHeight; ++y)
    Memory::Copy(static_cast<uint8_t*>(rect.pData) + uint64_t(y) * rect.uiPitch, exr.aData.data() + y * rowBytes,
                 rowBytes);
  created->Unlock(0);
  texture = created;
  return 0;
}

int ImageConvert::ImageToTexture(Core::StrongPtr<Texture2D>& texture, const Core::StrongPtr<Image>& image, bool flag,
                                 const char* name) {
  if (!image) return c_iResultFail;
  const ImageDesc& desc = image->GetDesc();
  Core::StrongPtr<Texture2D> created = Texture2D::New();
  if (!created) return c_iResultFail;
  created->SetName(name);
  if (const int result = created->Create(desc.uiWidth, desc.uiHeight, desc.uiMipCount, desc.eFormat, flag + 1u);
      result != 0) {
    return result;
  }
  if (image->GetData() != nullptr) {
    const bool block = IsBlockFormat(desc.eFormat);
    for (uint32_t mip = 0; mip < desc.uiMipCount; ++mip) {
      BaseTexture::LockedRect rect;
      if (const int result = created->Lock(rect, mip, TEXTURE_LOCK_WRITE); result != 0) return result;
      uint32_t pitch = 0;
      const uint8_t* from = image->Lock(&pitch, mip);
      uint8_t* to = static_cast<uint8_t*>(rect.pData);
      if (from != nullptr && to != nullptr) {
        // Block formats copy rows of blocks; a partial block row counts.
        const uint32_t h = desc.uiHeight >> mip;
        uint32_t rows = block ? (h + 3) / 4 : h;
        if (rows == 0) rows = 1;
        const uint32_t bytes = std::min(pitch, rect.uiPitch);
        for (uint32_t row = 0; row < rows; ++row)
          Memory::Copy(to + uint64_t(row) * rect.uiPitch, from + uint64_t(row) * pitch, bytes);
      }
      image->Unlock();
      if (const int result = created->Unlock(mip); result != 0) return result;
    }
  }
  texture = created;
  return 0;
}

int ImageConvert::GenerateMip(uint8_t*& out, const uint8_t* pixels, uint32_t size, uint32_t power) {
  out = nullptr;
  if (pixels == nullptr) return c_iResultFail;
  uint32_t w = 0, h = 0;
  out = BoxReduce(pixels, size, size, uint64_t(size) * 4, power, &w, &h);
  return out ? 0 : c_iResultFail;
}

int ImageConvert::TextureToJPEG(uint8_t*& buffer, uint32_t& length, const Core::StrongPtr<Texture2D>& texture,
                                uint32_t level, bool reduce) {
  buffer = nullptr;
  length = 0;
  if (!texture) return c_iResultFail;
  const ImageDesc& desc = texture->GetDesc();
  const ImageFormatInfo info = GetTextureFormatInfo(desc.eFormat);
  if (info.uiBitsPerPixel != 32 || info.uiBlockBytes != 0) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "ImageConvert::TextureToJPEG", "%s: only 32-bit pixels are encoded",
                 texture->GetName().c_str());
    return c_iResultImageFormat;
  }
  const uint32_t lockLevel = reduce ? 0 : level;
  if (lockLevel >= desc.uiMipCount || level >= 32) return c_iResultFail;
  BaseTexture::LockedRect rect;
  if (const int result = texture->Lock(rect, lockLevel, TEXTURE_LOCK_READ); result != 0) return result;
  if (rect.pData == nullptr) {
    texture->Unlock(lockLevel);
    return c_iResultFail;
  }
  // The picture is taken into a buffer of our own, in red, green, blue,
  // alpha order, so the texture's memory is never written.
  uint32_t width = std::max(desc.uiWidth >> lockLevel, 1u), height = std::max(desc.uiHeight >> lockLevel, 1u);
  Codec::ByteArray picture;
  picture.resize(int(uint64_t(width) * height * 4));
  const bool swap = desc.eFormat == IMAGE_FORMAT_RGBA;
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* from = static_cast<const uint8_t*>(rect.pData) + uint64_t(y) * rect.uiPitch;
    uint8_t* to = picture.data() + uint64_t(y) * width * 4;
    Memory::Copy(to, from, uint64_t(width) * 4);
    if (swap)
      for (uint32_t x = 0; x < width; ++x) std::swap(to[x * 4], to[x * 4 + 2]);
  }
  texture->Unlock(lockLevel);

  uint8_t* reduced = nullptr;
  const uint8_t* source = picture.data();
  if (reduce) {
    reduced = BoxReduce(picture.data(), width, height, uint64_t(width) * 4, level, &width, &height);
    if (reduced == nullptr) return c_iResultFail;
    source = reduced;
  }
  Codec::ByteArray encoded;
  const bool ok = Codec::EncodeJpeg(encoded, source, width, height, 4, 100);
  Memory::FreeAlignedInfo(reduced);
  if (!ok || encoded.empty()) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "ImageConvert::TextureToJPEG", "%s: JPEG encoding failed",
                 texture->GetName().c_str());
    return c_iResultFail;
  }
  buffer = AllocateBuffer(uint64_t(encoded.size()));
  if (buffer == nullptr) return c_iResultFail;
  Memory::Copy(buffer, encoded.data(), uint64_t(encoded.size()));
  length = uint32_t(encoded.size());
  return 0;
}

int ImageConvert::ImageToFileData(Codec::ByteArray& out, const Core::StrongPtr<Image>& image, FileType type,
                                  int quality) {
  out.clear();
  if (!image || image->GetData() == nullptr) return c_iResultFail;
  const ImageDesc& desc = image->GetDesc();
  if (type == FILE_DDS) return WriteDds(out, *image);
  const uint32_t width = desc.uiWidth, height = desc.uiHeight;
  uint32_t pitch = 0;
  const uint8_t* level = image->Lock(&pitch, 0);
  bool ok = false;
  if (type == FILE_HDR) {
    const bool half = desc.eFormat == IMAGE_FORMAT_4HLF;
    if (!half && desc.eFormat != IMAGE_FORMAT_FL32) return c_iResultImageFormat;
    const int components = half ? 4 : 1;
    Array<float, 0, Memory::OT_ImageLib> values;
    values.resize(int(uint64_t(width) * height * components));
    for (uint32_t y = 0; y < height; ++y) {
      const uint8_t* row = level + uint64_t(y) * pitch;
      float* to = values.data() + uint64_t(y) * width * components;
      for (uint32_t i = 0; i < width * uint32_t(components); ++i) {
        if (half) {
          uint16_t h;
          std::memcpy(&h, row + i * 2, 2);
          to[i] = HalfToFloat(h);
        } else {
          std::memcpy(&to[i], row + i * 4, 4);
        }
      }
    }
    ok = Codec::EncodeHdr(out, values.data(), width, height, components);
  } else {
    if (desc.eFormat != IMAGE_FORMAT_RGBA && desc.eFormat != IMAGE_FORMAT_RGB) return c_iResultImageFormat;
    // RGBA images hold blue, green, red, alpha; "RGB " ones red, green, blue
    // and a byte that is not alpha.
    const bool rgba = desc.eFormat == IMAGE_FORMAT_RGBA;
    const int components = rgba ? 4 : 3;
    Codec::ByteArray packed;
    packed.resize(int(uint64_t(width) * height * components));
    for (uint32_t y = 0; y < height; ++y) {
      const uint8_t* from = level + uint64_t(y) * pitch;
      uint8_t* to = packed.data() + uint64_t(y) * width * components;
      for (uint32_t x = 0; x < width; ++x, from += 4, to += components) {
        to[0] = rgba ? from[2] : from[0];
        to[1] = from[1];
        to[2] = rgba ? from[0] : from[2];
        if (rgba) to[3] = from[3];
      }
    }
    ok = type == FILE_PNG ? Codec::EncodePng(out, packed.data(), width, height, components)
                          : Codec::EncodeJpeg(out, packed.data(), width, height, components, quality);
  }
  if (!ok) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "ImageConvert::ImageToFileData", "Encoding %s failed", image->GetName().c_str());
    return c_iResultFail;
  }
  return 0;
}

}  // namespace Arvenne::Graphics
