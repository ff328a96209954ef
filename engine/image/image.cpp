#include "engine/image/image.h"

#include <cstring>

#include "engine/core/log.h"
#include "engine/filesystem/virtual_file.h"
#include "engine/image/image_codec.h"
#include "engine/image/texture.h"

namespace Arvenne::Graphics {

namespace {

constexpr uint32_t c_uiDataAlignment = 128;

// The bytes between the file's position and its end, read whole; 0x10000
// when the read falls short.
int ReadRest(Core::VirtualFile* file, Codec::ByteArray& out) {
  const uint32_t size = file->GetSize(), position = file->Tell();
  const uint32_t rest = position < size ? size - position : 0;
  if (rest > 0x7FFFFFFFu) return c_iResultFail;
  out.resize(int(rest));
  uint32_t read = 0;
  const int result = file->Read(out.data(), rest, &read);
  if (result != 0) return result;
  return read == rest ? 0 : c_iResultFail;
}

int ReadExactly(Core::VirtualFile* file, void* data, uint32_t length) {
  uint32_t read = 0;
  const int result = file->Read(data, length, &read);
  if (result != 0) return result;
  return read == length ? 0 : c_iResultFail;
}

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

Image::~Image() { FreeData(); }

const TYPE_INFO* Image::GetTypeInfo() const { return Core::TypeInfoTraits<Image>::GetTypeInfo(); }

void Image::FreeData() {
  Memory::FreeAlignedInfo(m_pRawData);
  m_pRawData = nullptr;
  m_pData = nullptr;
}

int Image::Allocate(uint64_t size) {
  FreeData();
  // 127 bytes of headroom: the data starts at the first 128-byte boundary.
  m_pRawData = Memory::AllocAlignedInfo(size + c_uiDataAlignment - 1, 16, Memory::OT_ImageLib, __FILE__, __LINE__);
  if (m_pRawData == nullptr) {
    m_uiDataSize = 0;
    return c_iResultFail;
  }
  const uintptr_t address = reinterpret_cast<uintptr_t>(m_pRawData);
  m_pData = reinterpret_cast<uint8_t*>((address + c_uiDataAlignment - 1) & ~uintptr_t(c_uiDataAlignment - 1));
  Memory::Clear(m_pData, size);
  m_uiDataSize = uint32_t(size);
  return 0;
}

void Image::Clear() {
  m_xDesc.eFormat = IMAGE_FORMAT_NONE;
  m_xDesc.uiWidth = m_xDesc.uiHeight = m_xDesc.uiMipCount = 0;
  m_uiDataSize = m_uiSliceSize = 0;
  m_aMips.clear();
  FreeData();
}

int Image::Create(const ImageDesc& desc, bool allocate) {
  m_xDesc.eFormat = desc.eFormat;
  m_xDesc.uiWidth = desc.uiWidth;
  m_xDesc.uiHeight = desc.uiHeight;
  m_xDesc.uiSliceCount = desc.uiSliceCount;
  m_xDesc.uiMipCount = desc.uiMipCount;
  m_uiDataSize = 0;
  if (!allocate) return 0;
  m_aMips.clear();
  m_uiSliceSize = 0;
  FreeData();
  const ImageFormatInfo info = GetImageFormatInfo(desc.eFormat);
  if (info.uiBitsPerPixel == 0) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Image::Create", "Unsupported image format 0x%08X", unsigned(desc.eFormat));
    return c_iResultImageFormat;
  }
  const uint64_t sliceSize = LayoutMips(info, desc.uiWidth, desc.uiHeight, desc.uiMipCount, m_aMips);
  const uint64_t total = sliceSize * desc.uiSliceCount;
  if (m_aMips.empty() || total > 0xFFFFFFFFull - c_uiDataAlignment) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Image::Create", "Image of %u by %u by %u is too large", desc.uiWidth,
                 desc.uiHeight, desc.uiSliceCount);
    m_aMips.clear();
    return c_iResultFail;
  }
  m_xDesc.uiMipCount = uint32_t(m_aMips.size());
  m_uiSliceSize = uint32_t(sliceSize);
  return Allocate(total);
}

uint8_t* Image::Lock(uint32_t* pitch, uint32_t mip) {
  if (mip == 0xFFFFFFFFu) return m_pData;
  if (mip >= uint32_t(m_aMips.size()) || m_pData == nullptr) return nullptr;
  if (pitch) *pitch = MipPitch(m_aMips[int(mip)]);
  return m_pData + MipOffset(m_aMips[int(mip)]);
}

uint32_t Image::GetMipSize(uint32_t mip) const {
  if (mip >= uint32_t(m_aMips.size())) return 0;
  const uint32_t end = mip + 1 < uint32_t(m_aMips.size()) ? MipOffset(m_aMips[int(mip + 1)]) : m_uiSliceSize;
  return end - MipOffset(m_aMips[int(mip)]);
}

int Image::PrepareBuffer(uint32_t size) {
  m_aMips.clear();
  m_uiSliceSize = 0;
  return Allocate(size);
}

int Image::CopyFrom(const Core::StrongPtr<Image>& source) {
  if (!source || source->m_xDesc.eFormat != m_xDesc.eFormat || source->m_xDesc.uiWidth != m_xDesc.uiWidth ||
      source->m_xDesc.uiHeight != m_xDesc.uiHeight || source->m_xDesc.uiMipCount != m_xDesc.uiMipCount ||
      source->m_uiDataSize != m_uiDataSize || !source->m_pData || !m_pData) {
    return c_iResultUnsupported;
  }
  Memory::Copy(m_pData, source->m_pData, m_uiDataSize);
  return 0;
}

int Image::GetAlphaType() const {
  switch (m_xDesc.eFormat) {
    case IMAGE_FORMAT_RGBA: case IMAGE_FORMAT_RGBU: case IMAGE_FORMAT_4444: case IMAGE_FORMAT_DXT3:
    case IMAGE_FORMAT_DXT5:
      return ALPHA_FULL;
    case IMAGE_FORMAT_RGBP: case IMAGE_FORMAT_1555: case IMAGE_FORMAT_DXT1: case IMAGE_FORMAT_CTX1:
      return ALPHA_ONE_BIT;
    default:
      return ALPHA_NONE;
  }
}

uint32_t Image::GetPixelOffset(uint32_t x, uint32_t y, int mode) const {
  const uint32_t w = m_xDesc.uiWidth, h = m_xDesc.uiHeight;
  const ImageFormat f = m_xDesc.eFormat;
  if (w == 0 || h == 0 ||
      (f != IMAGE_FORMAT_RGB && f != IMAGE_FORMAT_RGBA && f != IMAGE_FORMAT_RGBP && f != IMAGE_FORMAT_RGBU)) {
    return 0;
  }
  if (mode == SAMPLE_CLAMP) {
    if (x >= w) x = w - 1;
    if (y >= h) y = h - 1;
  } else if (mode == SAMPLE_WRAP) {
    x %= w;
    y %= h;
  }
  return uint32_t((uint64_t(x) + uint64_t(w) * y) * 4);
}

Core::StrongPtr<Image> Image::CreateColorImage(const Core::Color32& color, bool rgbr, uint32_t width,
                                               uint32_t height) {
  Core::StrongPtr<Image> image(QV_NEW(Memory::OT_ImageLib) Image);
  ImageDesc desc;
  desc.eFormat = rgbr ? IMAGE_FORMAT_RGBR : IMAGE_FORMAT_RGBA;
  desc.uiWidth = width;
  desc.uiHeight = height;
  if (image->Create(desc, true) == 0) {
    uint8_t* pixels = image->GetData();
    for (uint64_t i = 0; i < uint64_t(width) * height; ++i) Memory::Copy(pixels + i * 4, &color, 4);
  }
  return image;
}

// ---- Loaders ----------------------------------------------------------------

int Image::Create(const Core::StrongPtr<Core::VirtualFile>& file) {
  if (!file) return c_iResultFail;
  String extension = Core::Path::GetExtension(file->GetFilePath().GetName());
  for (uint64_t i = 0; i < extension.size(); ++i) {
    const char c = extension.c_str()[i];
    if (c >= 'a' && c <= 'z') extension[i] = char(c - 'a' + 'A');
  }
  if (extension == ".QTX") return LoadQAT(file);
  if (extension == ".DDS") return LoadDds(file, 0);
  if (extension == ".TGA") return LoadTga(file);
  if (extension == ".JPG" || extension == ".JPEG") return LoadJpeg(file);
  QV_LOG_ERROR(Core::LOG_GRAPHICS, "Image::Create", "No image loader for %s", file->GetFilePath().c_str());
  return c_iResultFail;
}

int Image::LoadQAT(const Core::StrongPtr<Core::VirtualFile>& file) {
  Core::StrongPtr<Texture2D> texture;
  const int result = Texture2D::CreateTextureFromFile(texture, file.Get());
  if (result != 0) return result;
  if (!texture || texture->GetKind() != TEXTURE_KIND_2D) return c_iResultFail;
  const ImageDesc& desc = texture->GetDesc();
  if (const int created = Create(desc, true); created != 0) return created;
  for (uint32_t mip = 0; mip < m_xDesc.uiMipCount; ++mip) {
    BaseTexture::LockedRect rect;
    if (const int locked = texture->Lock(rect, mip, TEXTURE_LOCK_READ); locked != 0) return locked;
    const uint32_t w = desc.uiWidth >> mip, h = desc.uiHeight >> mip;
    uint64_t bytes = GetFileMipByteSize(desc.eFormat, w ? w : 1, h ? h : 1);
    if (bytes > GetMipSize(mip)) bytes = GetMipSize(mip);
    if (rect.pData) Memory::Copy(Lock(nullptr, mip), rect.pData, bytes);
    texture->Unlock(mip);
  }
  return 0;
}

int Image::LoadDds(const Core::StrongPtr<Core::VirtualFile>& file, int face) {
  Clear();
  if (!file) return c_iResultFail;
  uint8_t magic[4];
  if (const int result = ReadExactly(file.Get(), magic, 4); result != 0) return result;
  if (std::memcmp(magic, "DDS ", 4) != 0) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Image::LoadDds", "%s is not a DDS file", file->GetFilePath().c_str());
    return c_iResultImageFormat;
  }
  uint8_t header[124];
  if (const int result = ReadExactly(file.Get(), header, sizeof(header)); result != 0) return result;
  const uint32_t flags = Le32(header + 4), height = Le32(header + 8), width = Le32(header + 12);
  const uint32_t mipCount = Le32(header + 24);
  const uint32_t pixelFlags = Le32(header + 76), bitCount = Le32(header + 84);
  const bool cube = (Le32(header + 108) & 0x200) != 0;
  if (face < 0 || face >= (cube ? 6 : 1)) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Image::LoadDds", "%s has no face %d", file->GetFilePath().c_str(), face);
    return c_iResultFail;
  }
  ImageFormat format;
  if (pixelFlags & 4) {
    const uint8_t* code = header + 80;
    if (std::memcmp(code, "DX10", 4) == 0) {
      uint8_t extended[20];
      if (const int result = ReadExactly(file.Get(), extended, sizeof(extended)); result != 0) return result;
      format = Le32(extended) == 41 ? IMAGE_FORMAT_FL32 : IMAGE_FORMAT_RGBA;
    } else if (std::memcmp(code, "DXT1", 4) == 0) {
      format = IMAGE_FORMAT_DXT1;
    } else if (std::memcmp(code, "DXT3", 4) == 0) {
      format = IMAGE_FORMAT_DXT3;
    } else if (std::memcmp(code, "DXT5", 4) == 0) {
      format = IMAGE_FORMAT_DXT5;
    } else {
      return c_iResultImageFormat;
    }
  } else if (pixelFlags == 0x41 && bitCount == 32) {
    format = IMAGE_FORMAT_RGBA;
  } else if (pixelFlags == 0x40 && (bitCount == 32 || bitCount == 24)) {
    format = bitCount == 32 ? IMAGE_FORMAT_RGBA : IMAGE_FORMAT_RGB;
  } else {
    return c_iResultImageFormat;
  }
  if (!Codec::IsSizeAllowed(width, height)) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Image::LoadDds", "%s: %u by %u pixels refused", file->GetFilePath().c_str(),
                 width, height);
    return c_iResultFail;
  }
  // The levels the image lays out are the levels read: a count past 1 by 1
  // in a header changes nothing.
  MipTable layout;
  const uint32_t requested = (flags & 0x20000) ? mipCount : 1;
  LayoutMips(GetImageFormatInfo(format), width, height, requested, layout);
  const uint32_t levels = uint32_t(layout.size());
  uint64_t faceBytes = 0;
  for (uint32_t mip = 0; mip < levels; ++mip) {
    const uint32_t w = width >> mip, h = height >> mip;
    faceBytes += GetFileMipByteSize(format, w ? w : 1, h ? h : 1);
  }
  const uint32_t size = file->GetSize(), position = file->Tell();
  if (position > size || faceBytes * uint64_t(face + 1) > size - position) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Image::LoadDds", "%s is truncated", file->GetFilePath().c_str());
    return c_iResultFail;
  }
  ImageDesc desc;
  desc.eFormat = format;
  desc.uiWidth = width;
  desc.uiHeight = height;
  desc.uiMipCount = levels;
  if (const int result = Create(desc, true); result != 0) return result;
  if (face > 0) file->Seek(int(faceBytes * uint64_t(face)), Core::VirtualFile::FROM_CURRENT);

  Codec::ByteArray scratch;
  for (uint32_t mip = 0; mip < m_xDesc.uiMipCount; ++mip) {
    const uint32_t w = std::max(width >> mip, 1u), h = std::max(height >> mip, 1u);
    const uint64_t bytes = GetFileMipByteSize(format, w, h);
    uint32_t pitch = 0;
    uint8_t* level = Lock(&pitch, mip);
    if (format != IMAGE_FORMAT_RGB) {
      if (const int result = ReadExactly(file.Get(), level, uint32_t(std::min<uint64_t>(bytes, GetMipSize(mip))));
          result != 0) {
        return result;
      }
      continue;
    }
    scratch.resize(int(bytes));
    if (const int result = ReadExactly(file.Get(), scratch.data(), uint32_t(bytes)); result != 0) return result;
    for (uint32_t y = 0; y < h; ++y) {
      const uint8_t* from = scratch.data() + uint64_t(y) * w * 3;
      uint8_t* to = level + uint64_t(y) * pitch;
      for (uint32_t x = 0; x < w; ++x) Memory::Copy(to + x * 4, from + x * 3, 3);
    }
  }
  return 0;
}

int Image::LoadTga(const Core::StrongPtr<Core::VirtualFile>& file) {
  Clear();
  if (!file) return c_iResultFail;
  uint8_t header[18];
  if (const int result = ReadExactly(file.Get(), header, sizeof(header)); result != 0) return result;
  const uint8_t idLength = header[0], imageType = header[2];
  const uint32_t width = Le16(header + 12), height = Le16(header + 14);
  const uint8_t depth = header[16], descriptor = header[17];
  file->Seek(idLength, Core::VirtualFile::FROM_CURRENT);

  uint32_t pixelBytes;
  ImageFormat format = IMAGE_FORMAT_RGBA;
  switch (depth) {
    case 8: pixelBytes = 1; format = IMAGE_FORMAT_NONE; break;
    case 15: case 16: pixelBytes = 2; break;
    case 24: pixelBytes = 3; break;
    case 32: pixelBytes = 4; break;
    default:
      QV_LOG_ERROR(Core::LOG_GRAPHICS, "Image::LoadTga", "%s: %u-bit pixels unsupported", file->GetFilePath().c_str(),
                   unsigned(depth));
      return c_iResultImageFormat;
  }
  ImageDesc desc;
  desc.eFormat = format;
  desc.uiWidth = width;
  desc.uiHeight = height;
  if (format == IMAGE_FORMAT_NONE) return Create(desc, true);

  Codec::ByteArray data;
  if (const int result = ReadRest(file.Get(), data); result != 0) return result;
  const bool rle = (imageType & 8) != 0;
  const uint64_t pixels = uint64_t(width) * height;
  if (pixels > 0 && !Codec::IsSizeAllowed(width, height)) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Image::LoadTga", "%s: %u by %u pixels refused", file->GetFilePath().c_str(),
                 width, height);
    return c_iResultFail;
  }
  // A run packet of two bytes or more gives at most 128 pixels.
  const uint64_t most = rle ? uint64_t(data.size()) * 128 : uint64_t(data.size()) / pixelBytes;
  if (pixels > most) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Image::LoadTga", "%s is truncated", file->GetFilePath().c_str());
    return c_iResultFail;
  }
  if (const int result = Create(desc, true); result != 0) return result;
  if (pixels == 0) return 0;

  uint32_t pitch = 0;
  uint8_t* image = Lock(&pitch, 0);
  const bool bottomUp = (descriptor & 0x20) == 0;
  const uint8_t* in = data.data();
  const uint8_t* const end = in + data.size();
  uint32_t x = 0, row = 0;
  // Every pixel lands in the image: the position only advances up to the
  // last pixel, and reading stops there, whatever the packets announce.
  auto put = [&](const uint8_t* source) {
    uint8_t* to = image + uint64_t(bottomUp ? height - 1 - row : row) * pitch + uint64_t(x) * 4;
    if (pixelBytes == 2) {
      const uint32_t v = Le16(source);
      to[0] = uint8_t((v & 31) * 255 / 31);
      to[1] = uint8_t(((v >> 5) & 31) * 255 / 31);
      to[2] = uint8_t(((v >> 10) & 31) * 255 / 31);
      to[3] = 255;
    } else {
      to[0] = source[0];
      to[1] = source[1];
      to[2] = source[2];
      to[3] = pixelBytes == 4 ? source[3] : 255;
    }
    if (++x == width) {
      x = 0;
      ++row;
    }
  };
  uint64_t left = pixels;
  if (!rle) {
    for (; left > 0; --left, in += pixelBytes) put(in);
    return 0;
  }
  while (left > 0) {
    if (in >= end) break;
    const uint8_t packet = *in++;
    uint64_t count = (packet & 0x80) ? uint64_t(packet) - 127 : uint64_t(packet) + 1;
    if (count > left) count = left;
    if (packet & 0x80) {
      if (uint64_t(end - in) < pixelBytes) break;
      for (uint64_t i = 0; i < count; ++i) put(in);
      in += pixelBytes;
    } else {
      if (uint64_t(end - in) < count * pixelBytes) break;
      for (uint64_t i = 0; i < count; ++i, in += pixelBytes) put(in);
    }
    left -= count;
  }
  if (left > 0) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Image::LoadTga", "%s: run-length data ends early", file->GetFilePath().c_str());
    return c_iResultFail;
  }
  return 0;
}

int Image::LoadJpeg(const Core::StrongPtr<Core::VirtualFile>& file) {
  Clear();
  if (!file) return c_iResultFail;
  Codec::ByteArray data;
  if (const int result = ReadRest(file.Get(), data); result != 0) return result;
  uint32_t width = 0, height = 0;
  // JPEG, and PNG as the decoder reads it too; a format without a signature
  // is never guessed from the bytes of a ".JPG" file.
  uint8_t* pixels =
      Codec::DecodeRgba(data.data(), uint32_t(data.size()), Codec::CODED_JPEG | Codec::CODED_PNG, &width, &height);
  if (pixels == nullptr) {
    QV_LOG_ERROR(Core::LOG_GRAPHICS, "Image::LoadJpeg", "Cannot decode %s", file->GetFilePath().c_str());
    return c_iResultFail;
  }
  ImageDesc desc;
  desc.eFormat = IMAGE_FORMAT_RGB;
  desc.uiWidth = width;
  desc.uiHeight = height;
  int result = Create(desc, true);
  if (result == 0) {
    uint32_t pitch = 0;
    uint8_t* image = Lock(&pitch, 0);
    for (uint32_t y = 0; y < height; ++y)
      Memory::Copy(image + uint64_t(y) * pitch, pixels + uint64_t(y) * width * 4, uint64_t(width) * 4);
  }
  Codec::FreePixels(pixels);
  return result;
}

}  // namespace Arvenne::Graphics

namespace Arvenne::Core {
template <>
const TYPE_INFO* TypeInfoTraits<Graphics::Image>::GetTypeInfo() {
  static const TYPE_INFO s_oTypeInfo("Arvenne::Graphics::Image", TypeInfoTraits<Reference>::GetTypeInfo());
  return &s_oTypeInfo;
}
}  // namespace Arvenne::Core
