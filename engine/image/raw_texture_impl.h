// The RawTexture template's bodies, included only by the sources that
// instantiate it for their pixel types.
#pragma once

#include <cmath>
#include <cstring>
#include <type_traits>
#include <utility>

#include "engine/core/array.h"
#include "engine/core/log.h"
#include "engine/core/string.h"
#include "engine/filesystem/deflate.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/path.h"
#include "engine/filesystem/physical_file_system.h"
#include "engine/filesystem/virtual_file.h"
#include "engine/image/raw_texture.h"
#include "engine/memory/memory.h"

namespace Arvenne::Graphics {

namespace RawTextureDetail {

// Streams through this much input or output at a time.
inline constexpr uint32_t c_uiStreamBuffer = 2u * 1024u * 1024u;

// A source position to a buffer column or row: ≤ 0 (and NaN) gives 0,
// otherwise at most size − 1.
inline int ClampTap(double value, int size) {
  if (!(value > 0.0)) return 0;
  if (value >= double(size - 1)) return size - 1;
  return int(value);
}

inline String FunctionName(const char* pixel, const char* operation) {
  String name("Arvenne::Graphics::RawTexture<");
  name += pixel;
  name += ">::";
  name += operation;
  return name;
}

// The scratch buffer of one load or save, released on every path.
struct StreamBuffer {
  uint8_t* pData = static_cast<uint8_t*>(QV_ALLOC(c_uiStreamBuffer, 16, Memory::OT_DevaZir));
  StreamBuffer() = default;
  StreamBuffer(const StreamBuffer&) = delete;
  StreamBuffer& operator=(const StreamBuffer&) = delete;
  ~StreamBuffer() {
    if (pData != nullptr) QV_FREE(pData);
  }
};

inline int OpenForRead(const Core::Path& path, Core::StrongPtr<Core::VirtualFile>& file) {
  if (path.IsVirtualPath()) {
    const Core::VirtualPath virtualPath(path.AsString());
    Core::FileSystemController* controller = Core::FileSystemController::GetInstance();
    if (controller == nullptr || !controller->Exists(virtualPath, true)) return 0x10000;
    return controller->OpenFile(virtualPath, file, Core::OpenFileDesc());
  }
  const Core::PhysicalPath physicalPath(path.AsString());
  if (!Core::FileSystemController::Exists(physicalPath)) return 0x10000;
  return Core::PhysicalFileSystem::OpenFile(physicalPath, file);
}

inline int OpenForWrite(const Core::Path& path, Core::StrongPtr<Core::VirtualFile>& file) {
  if (path.IsVirtualPath()) {
    Core::FileSystemController* controller = Core::FileSystemController::GetInstance();
    if (controller == nullptr) return 0x10000;
    return controller->NewFile(Core::VirtualPath(path.AsString()), file, false);
  }
  return Core::PhysicalFileSystem::NewFile(Core::PhysicalPath(path.AsString()), file, false);
}

}  // namespace RawTextureDetail

template <typename T>
RawTexture<T>& RawTexture<T>::operator=(const RawTexture& other) {
  if (this == &other) return *this;
  Release();
  m_pData = other.m_pData;
  m_iWidth = other.m_iWidth;
  m_iHeight = other.m_iHeight;
  m_uiFlags = other.m_uiFlags | c_uiExternalBuffer;
  return *this;
}

template <typename T>
RawTexture<T>& RawTexture<T>::operator=(RawTexture&& other) noexcept {
  if (this == &other) return *this;
  Release();
  m_pData = std::exchange(other.m_pData, nullptr);
  m_iWidth = other.m_iWidth;
  m_iHeight = other.m_iHeight;
  m_uiFlags = std::exchange(other.m_uiFlags, 0u);
  return *this;
}

template <typename T>
void RawTexture<T>::Release() {
  if (m_pData != nullptr && (m_uiFlags & c_uiExternalBuffer) == 0) QV_FREE(m_pData);
  m_pData = nullptr;
  m_uiFlags = 0;
}

template <typename T>
int RawTexture<T>::Create(const RawTextureDesc& desc) {
  if (desc.iWidth < 0 || desc.iHeight < 0) return 0x10000;
  const uint64_t bytes = uint64_t(desc.iWidth) * uint64_t(desc.iHeight) * sizeof(T);
  if (bytes > 0xFFFFFFFFull || uint64_t(desc.iWidth) * uint64_t(desc.iHeight) > 0x7FFFFFFFull) return 0x10000;
  Release();
  m_iWidth = desc.iWidth;
  m_iHeight = desc.iHeight;
  if (desc.pExternalData != nullptr) {
    m_pData = static_cast<T*>(desc.pExternalData);
    m_uiFlags = c_uiExternalBuffer;
    return 0;
  }
  if (bytes == 0) return 0;
  uint32_t alignment = desc.iAlignment > 0 ? uint32_t(desc.iAlignment) : 16u;
  if ((alignment & (alignment - 1)) != 0 || alignment < alignof(T)) alignment = 16u;
  m_pData = static_cast<T*>(QV_ALLOC(bytes, alignment, Memory::OT_DevaZir));
  if (m_pData == nullptr) return 0x10000;
  if constexpr (!std::is_trivially_default_constructible_v<T>) {
    for (uint64_t i = 0; i < bytes / sizeof(T); ++i) new (m_pData + i) T();
  }
  return 0;
}

template <typename T>
void RawTexture<T>::Swap(RawTexture& other) {
  std::swap(m_pData, other.m_pData);
  std::swap(m_iWidth, other.m_iWidth);
  std::swap(m_iHeight, other.m_iHeight);
  std::swap(m_uiFlags, other.m_uiFlags);
}

template <typename T>
int RawTexture<T>::CopyTo(RawTexture& target) const {
  if (m_iWidth == 0 || m_iHeight == 0 || m_pData == nullptr) return 0x10000;
  if (target.m_iWidth != m_iWidth || target.m_iHeight != m_iHeight || target.m_pData == nullptr) {
    target.Destroy();
    RawTextureDesc desc;
    desc.iWidth = m_iWidth;
    desc.iHeight = m_iHeight;
    desc.iAlignment = 4;
    if (const int result = target.Create(desc); result != 0) return result;
  }
  if (target.GetRawSize() != GetRawSize() || target.m_pData == nullptr) return 0x10000;
  std::memcpy(static_cast<void*>(target.m_pData), m_pData, GetRawSize());
  return 0;
}

template <typename T>
const T& RawTexture<T>::GetDataClamped(int x, int y) const {
  x = x < 0 ? 0 : (x >= m_iWidth ? m_iWidth - 1 : x);
  y = y < 0 ? 0 : (y >= m_iHeight ? m_iHeight - 1 : y);
  return GetData(x, y);
}

template <typename T>
void RawTexture<T>::Fill(const T& value) {
  const int count = GetPixelCount();
  if (m_pData == nullptr) return;
  if constexpr (sizeof(T) == 1) {
    std::memset(static_cast<void*>(m_pData), *reinterpret_cast<const unsigned char*>(&value), size_t(count));
  } else {
    for (int i = 0; i < count; ++i) m_pData[i] = value;
  }
}

template <typename T>
T RawTexture<T>::Lerp(const T& a, const T& b, float t) {
  if constexpr (std::is_floating_point_v<T>) {
    return a + (b - a) * t;
  } else if constexpr (std::is_integral_v<T>) {
    return T(float(a) + float(int(b) - int(a)) * t);
  } else {
    (void)b, (void)t;
    return a;
  }
}

template <typename T>
T RawTexture<T>::BilinearTap(float fx, float fy, LerpFunction lerp) const {
  const double floorX = std::floor(double(fx));
  const double floorY = std::floor(double(fy));
  const int x0 = RawTextureDetail::ClampTap(floorX, m_iWidth);
  const int x1 = RawTextureDetail::ClampTap(floorX + 1.0, m_iWidth);
  const int r0 = RawTextureDetail::ClampTap(floorY, m_iHeight);
  const int r1 = RawTextureDetail::ClampTap(floorY + 1.0, m_iHeight);
  const float tx = float(double(fx) - floorX);
  const float ty = float(double(fy) - floorY);
  const T a = lerp(m_pData[x0 + r0 * m_iWidth], m_pData[x1 + r0 * m_iWidth], tx);
  const T b = lerp(m_pData[x0 + r1 * m_iWidth], m_pData[x1 + r1 * m_iWidth], tx);
  return lerp(a, b, ty);
}

template <typename T>
T RawTexture<T>::Sample(float u, float v, LerpFunction lerp) const {
  if (m_pData == nullptr || m_iWidth <= 0 || m_iHeight <= 0 || lerp == nullptr) return T();
  const float w = float(m_iWidth);
  const float h = float(m_iHeight);
  return BilinearTap(u * w, h - v * h - 1.0f, lerp);
}

template <typename T>
void RawTexture<T>::CopyRect(const BaseTexture::LockedRect& destination, int bpp, const Math::TRectangle<int>& dstRect,
                             const Math::TRectangle<int>& srcRect, LerpFunction lerp, WriterFunction writer) const {
  if (m_pData == nullptr || m_iWidth <= 0 || m_iHeight <= 0 || destination.pData == nullptr || lerp == nullptr ||
      writer == nullptr || dstRect.width <= 0 || dstRect.height <= 0) {
    return;
  }
  uint8_t* base = static_cast<uint8_t*>(destination.pData);
  const float h = float(m_iHeight);
  for (int i = dstRect.y; i < dstRect.y + dstRect.height; ++i) {
    const float sy = float(i - dstRect.y) / float(dstRect.height) * float(srcRect.height) + float(srcRect.y);
    for (int j = dstRect.x; j < dstRect.x + dstRect.width; ++j) {
      const float sx = float(j - dstRect.x) / float(dstRect.width) * float(srcRect.width) + float(srcRect.x);
      writer(base + ptrdiff_t(j) * bpp + ptrdiff_t(i) * destination.uiPitch, BilinearTap(sx, h - sy - 1.0f, lerp));
    }
  }
}

template <typename T>
void RawTexture<T>::Export(const BaseTexture::LockedRect& destination, const ImageDesc& desc, int bpp,
                           const Math::TRectangle<int>& dstRect, const Math::TRectangle<int>& srcRect,
                           MeansFunction means, LerpFunction lerp, WriterFunction writer, bool flipY) const {
  if (m_pData == nullptr || m_iWidth <= 0 || m_iHeight <= 0 || destination.pData == nullptr || writer == nullptr ||
      desc.uiWidth == 0 || desc.uiHeight == 0 || dstRect.width <= 0 || dstRect.height <= 0) {
    return;
  }
  uint8_t* base = static_cast<uint8_t*>(destination.pData);
  const int w = m_iWidth;
  const int h = m_iHeight;
  if (desc.uiWidth > unsigned(srcRect.width)) {
    if (lerp == nullptr) return;
    for (int i = dstRect.y; i < dstRect.y + dstRect.height; ++i) {
      const float sy = float(i) / float(desc.uiHeight) * float(srcRect.height) + float(srcRect.y);
      for (int j = dstRect.x; j < dstRect.x + dstRect.width; ++j) {
        const float sx = float(j) / float(desc.uiWidth) * float(srcRect.width) + float(srcRect.x);
        writer(base + ptrdiff_t(j) * bpp + ptrdiff_t(i) * destination.uiPitch,
               BilinearTap(sx, float(h) - sy - 1.0f, lerp));
      }
    }
    return;
  }
  if (means == nullptr) return;
  const int64_t bw = (int64_t(unsigned(srcRect.width)) + desc.uiWidth - 1) / desc.uiWidth;
  const int64_t bh = (int64_t(unsigned(srcRect.height)) + desc.uiHeight - 1) / desc.uiHeight;
  // One block per destination pixel, kept inside the image: a block starting
  // before an edge is cut there, one passing the far edge moves back (never
  // before the first pixel, which a 1-pixel image would otherwise ask for).
  const auto place = [](int64_t start, int64_t block, int64_t size, int64_t& count) {
    count = block;
    if (start < 0) {
      count = std::max<int64_t>(start + block, 1);
      start = 0;
    } else if (start + block > size) {
      count = std::max<int64_t>(size - start, 1);
      start = std::max<int64_t>(size - count - 1, 0);
    }
    count = std::max<int64_t>(std::min(count, size - start), 1);
    return start;
  };
  for (int i = dstRect.y; i < dstRect.y + dstRect.height; ++i) {
    int64_t ch = 0;
    const int64_t r0 = place(int64_t(h) - int64_t(i) * bh - srcRect.y - 1, bh, h, ch);
    const int row = flipY ? 2 * dstRect.y + dstRect.height - 1 - i : i;
    for (int j = dstRect.x; j < dstRect.x + dstRect.width; ++j) {
      int64_t cw = 0;
      const int64_t x0 = place(int64_t(srcRect.x) + int64_t(j) * bw, bw, w, cw);
      writer(base + ptrdiff_t(j) * bpp + ptrdiff_t(row) * destination.uiPitch,
             means(m_pData + x0 + r0 * w, unsigned(w), unsigned(cw), unsigned(ch)));
    }
  }
}

template <typename T>
void RawTexture<T>::InverseY() {
  if (m_pData == nullptr || m_iWidth <= 0 || m_iHeight <= 1) return;
  Array<T> row(m_iWidth);
  const size_t pitch = size_t(m_iWidth) * sizeof(T);
  for (int i = 0; i < m_iHeight / 2; ++i) {
    T* top = m_pData + ptrdiff_t(i) * m_iWidth;
    T* bottom = m_pData + ptrdiff_t(m_iHeight - 1 - i) * m_iWidth;
    std::memcpy(static_cast<void*>(row.data()), top, pitch);
    std::memcpy(static_cast<void*>(top), bottom, pitch);
    std::memcpy(static_cast<void*>(bottom), row.data(), pitch);
  }
}

template <typename T>
int RawTexture<T>::LoadRAW(const RawTextureDesc& desc, const Core::Path& path, CompressionUsage usage,
                           bool useFileSize) {
  const String function = RawTextureDetail::FunctionName(RawPixelTraits<T>::c_szName, "LoadRAW");
  Core::StrongPtr<Core::VirtualFile> file;
  if (const int result = RawTextureDetail::OpenForRead(path, file); result != 0) return result;
  if (!file) return 0x10000;

  // The file is read into a fresh image, taken over only once it is whole.
  RawTexture<T> fresh;
  const uint32_t fileSize = file->GetSize();
  bool rawRead = false;
  bool created = false;
  if (useFileSize) {
    if (usage == Uncompressed) {
      const uint32_t pixels = fileSize / uint32_t(sizeof(T));
      const uint64_t side = uint64_t(std::sqrt(float(pixels)));
      if (side * side * sizeof(T) != fileSize) {
        QV_LOG_ERROR(0, function.c_str(), "LoadRAW wrong format make sur the texture is a square !");
        return 0x10000;
      }
      RawTextureDesc square = desc;
      square.iWidth = square.iHeight = int(side);
      square.pExternalData = nullptr;
      if (const int result = fresh.Create(square); result != 0) return result;
      created = rawRead = true;
    } else {
      QV_LOG_ERROR(0, function.c_str(), "LoadRAW trying to use file size but the compression cannot be handled !");
    }
  }
  if (!created) {
    if (const int result = fresh.Create(desc); result != 0) return result;
    const uint32_t rawSize = fresh.GetRawSize();
    switch (usage) {
      case DetectBySize: rawRead = fileSize == rawSize; break;
      case Compressed:
        if (fileSize == rawSize) return 0x10000;
        break;
      case Uncompressed: rawRead = true; break;
      default: break;
    }
  }

  const uint32_t rawSize = fresh.GetRawSize();
  if (rawRead) {
    if (fileSize != rawSize) return 0x10000;
    if (rawSize != 0) {
      if (const int result = file->Read(fresh.m_pData, rawSize, nullptr); result != 0) return result;
    }
    Swap(fresh);
    return 0;
  }

  RawTextureDetail::StreamBuffer input;
  if (input.pData == nullptr) return 0x10000;
  Core::Inflater inflater(true);
  if (!inflater.IsValid()) {
    QV_LOG_ERROR(0, function.c_str(), "inflateInit() failed");
    return 0x10000;
  }
  uint8_t* out = reinterpret_cast<uint8_t*>(fresh.m_pData);
  uint32_t outLeft = rawSize;
  uint32_t fileLeft = fileSize;
  uint32_t inOffset = 0;
  uint32_t inLeft = 0;
  for (;;) {
    if (inLeft == 0 && fileLeft > 0) {
      const uint32_t chunk = fileLeft < RawTextureDetail::c_uiStreamBuffer ? fileLeft : RawTextureDetail::c_uiStreamBuffer;
      if (file->Read(input.pData, chunk, nullptr) != 0) return 0x10000;
      fileLeft -= chunk;
      inOffset = 0;
      inLeft = chunk;
    }
    // With the image full, one byte of room shows whether the stream ends
    // here or would write past the image.
    uint8_t probe = 0;
    const bool full = outLeft == 0;
    uint32_t consumed = 0;
    uint32_t produced = 0;
    const Core::Inflater::Status status =
        inflater.Run(input.pData + inOffset, inLeft, full ? &probe : out, full ? 1u : outLeft, consumed, produced);
    inOffset += consumed;
    inLeft -= consumed;
    if (status == Core::Inflater::INFLATE_END && !(full && produced != 0)) {
      if (!inflater.End()) {
        QV_LOG_ERROR(0, function.c_str(), "inflateEnd() failed");
        return 0x10000;
      }
      Swap(fresh);
      return 0;
    }
    if (status == Core::Inflater::INFLATE_ERROR) {
      QV_LOG_ERROR(0, function.c_str(), "inflate() failed with status %i", inflater.GetLastStatus());
      return 0x10000;
    }
    if (full && produced != 0) {
      QV_LOG_ERROR(0, function.c_str(), "inflate() failed with status %i: the stream is longer than the image",
                   inflater.GetLastStatus());
      return 0x10000;
    }
    if (!full) {
      out += produced;
      outLeft -= produced;
    }
    if (consumed == 0 && produced == 0 && inLeft == 0 && fileLeft == 0) {
      // The file ends inside the stream.
      QV_LOG_ERROR(0, function.c_str(), "inflate() failed with status %i", -5);
      return 0x10000;
    }
  }
}

template <typename T>
int RawTexture<T>::SaveRAW(const Core::Path& path, bool compress) const {
  const String function = RawTextureDetail::FunctionName(RawPixelTraits<T>::c_szName, "SaveRAW");
  Core::StrongPtr<Core::VirtualFile> file;
  if (const int result = RawTextureDetail::OpenForWrite(path, file); result != 0) return result;
  if (!file) return 0x10000;
  const uint32_t rawSize = GetRawSize();
  if (!compress) {
    if (rawSize == 0) return 0;
    return file->Write(m_pData, rawSize, nullptr);
  }
  RawTextureDetail::StreamBuffer output;
  if (output.pData == nullptr) return 0x10000;
  Core::Deflater deflater(-1, true);
  if (!deflater.IsValid()) {
    QV_LOG_ERROR(0, function.c_str(), "deflateInit() failed");
    return 0x10000;
  }
  const uint8_t* in = reinterpret_cast<const uint8_t*>(m_pData);
  uint32_t inLeft = rawSize;
  for (;;) {
    uint32_t consumed = 0;
    uint32_t produced = 0;
    const Core::Deflater::Status status =
        deflater.Run(in, inLeft, output.pData, RawTextureDetail::c_uiStreamBuffer, true, consumed, produced);
    in += consumed;
    inLeft -= consumed;
    if (status == Core::Deflater::DEFLATE_ERROR) {
      QV_LOG_ERROR(0, function.c_str(), "deflate() failed with status %i", deflater.GetLastStatus());
      return 0x10000;
    }
    if (produced != 0 && file->Write(output.pData, produced, nullptr) != 0) return 0x10000;
    if (status == Core::Deflater::DEFLATE_END) {
      if (!deflater.End()) {
        QV_LOG_ERROR(0, function.c_str(), "deflateEnd() failed");
        return 0x10000;
      }
      return 0;
    }
  }
}

}  // namespace Arvenne::Graphics
