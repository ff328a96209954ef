// In-memory images of plain pixels of one type: the heightmaps, index maps,
// biome maps and colour maps the terrain and the world streamer keep. They
// load and save as raw files (the pixels and nothing else, optionally as one
// zlib stream), sample bilinearly, and copy or export rectangles into locked
// textures through caller-given interpolation, reduction and writer
// functions.
//
// Pixel (x, y) has y growing upwards: memory row 0 is the top row, so (x, y)
// lives at x + (height − 1 − y) × width. Sampling coordinates (u, v) follow
// the same orientation.
//
// An image owns its buffer unless the buffer came from outside (Create over
// an external buffer) or the image is a copy: copies view the same pixels and
// never free them, so only the original releases its buffer.
#pragma once

#include <cstdint>

#include "engine/core/color32.h"
#include "engine/image/image_format.h"
#include "engine/image/texture.h"
#include "engine/math/rectangle.h"
#include "engine/math/vector.h"

namespace Arvenne::Core {
class Path;
}

namespace Arvenne::Graphics {

struct RawTextureDesc {
  int iWidth = 0;
  int iHeight = 0;
  int iAlignment = 16;
  void* pExternalData = nullptr;  // null: the image allocates its own buffer
};

// How LoadRAW reads a file.
enum CompressionUsage : int {
  Compressed = 0,    // the file is a zlib stream
  Uncompressed = 1,  // the file is the raw pixels
  DetectBySize = 2,  // raw when the file has exactly the raw size, else a zlib stream
};

// The pixel type's name in log messages.
template <typename T>
struct RawPixelTraits;
template <>
struct RawPixelTraits<unsigned char> {
  static constexpr const char* c_szName = "unsigned char";
};
template <>
struct RawPixelTraits<float> {
  static constexpr const char* c_szName = "float";
};
template <>
struct RawPixelTraits<Core::Color32> {
  static constexpr const char* c_szName = "struct Arvenne::Core::Color32";
};

template <typename T>
class RawTexture {
 public:
  using LerpFunction = T (*)(const T& a, const T& b, float t);
  using WriterFunction = void (*)(uint8_t* destination, const T& pixel);
  using MeansFunction = T (*)(const T* topLeft, unsigned stride, unsigned width, unsigned height);

  // Flag bit 0: the buffer belongs to someone else and is never freed here.
  static constexpr uint32_t c_uiExternalBuffer = 1u;

  RawTexture() = default;
  RawTexture(const RawTexture& other)
      : m_pData(other.m_pData), m_iWidth(other.m_iWidth), m_iHeight(other.m_iHeight),
        m_uiFlags(other.m_uiFlags | c_uiExternalBuffer) {}
  RawTexture(RawTexture&& other) noexcept
      : m_pData(other.m_pData), m_iWidth(other.m_iWidth), m_iHeight(other.m_iHeight), m_uiFlags(other.m_uiFlags) {
    other.m_pData = nullptr;
    other.m_uiFlags = 0;
  }
  RawTexture& operator=(const RawTexture& other);
  RawTexture& operator=(RawTexture&& other) noexcept;
  virtual ~RawTexture() { Release(); }

  // Sizes the image from the description, over the external buffer when it
  // has one, else over a new buffer (pixels not cleared). A buffer the image
  // owned before is released. Negative sizes, and images whose byte size
  // does not fit 32 bits, are refused with 0x10000.
  virtual int Create(const RawTextureDesc& desc);
  // Frees an owned buffer; width and height keep their values.
  virtual void Destroy() { Release(); }

  void Swap(RawTexture& other);
  // Copies the pixels into `target`, resizing it when the sizes differ;
  // 0x10000 for an empty image (the target stays as it was).
  int CopyTo(RawTexture& target) const;

  T& GetData(int x, int y) { return m_pData[x + (m_iHeight - 1 - y) * m_iWidth]; }
  const T& GetData(int x, int y) const { return m_pData[x + (m_iHeight - 1 - y) * m_iWidth]; }
  const T& GetDataClamped(int x, int y) const;
  void SetData(int x, int y, const T& value) { GetData(x, y) = value; }
  T* GetBuffer() { return m_pData; }
  const T* GetBuffer() const { return m_pData; }
  int GetWidth() const { return m_iWidth; }
  int GetHeight() const { return m_iHeight; }
  uint32_t GetFlags() const { return m_uiFlags; }
  int GetPitch() const { return m_iWidth * int(sizeof(T)); }
  uint32_t GetRawSize() const { return uint32_t(m_iWidth) * uint32_t(m_iHeight) * uint32_t(sizeof(T)); }
  int GetPixelCount() const { return m_iWidth * m_iHeight; }
  Math::TRectangle<int> GetRect() const { return {0, 0, m_iWidth, m_iHeight}; }
  bool IsInside(const Math::Vector2& p) const {
    return p.x >= 0.0f && p.x < float(m_iWidth) && p.y >= 0.0f && p.y < float(m_iHeight);
  }
  void Fill(const T& value);

  // a + (b − a) × t; for bytes computed in float and truncated towards zero.
  static T Lerp(const T& a, const T& b, float t);
  // The block's top-left pixel: the default reduction, and the "lerp" of
  // pixels that must not be blended (index pixels keep the first).
  static T MeansPixel(const T* topLeft, unsigned stride, unsigned width, unsigned height) {
    (void)stride, (void)width, (void)height;
    return *topLeft;
  }
  static T MeansPixel(const T& a, const T& b, float t) {
    (void)b, (void)t;
    return a;
  }

  // Reads a raw file (a virtual or a physical path). Sizes come from `desc`,
  // or with `useFileSize` from the file (square images only). On failure the
  // image keeps what it held before.
  int LoadRAW(const RawTextureDesc& desc, const Core::Path& path, CompressionUsage usage, bool useFileSize);
  // Writes the pixels, raw or as one zlib stream at the default level.
  int SaveRAW(const Core::Path& path, bool compress) const;

  // Bilinear sample at (u, v) in [0, 1]² (v = 0 the bottom row); outside the
  // image the edge pixels repeat.
  T Sample(float u, float v, LerpFunction lerp) const;
  // Maps dstRect of the locked destination (absolute coordinates, `bpp`
  // bytes per pixel) onto srcRect of this image, sampling bilinearly.
  void CopyRect(const BaseTexture::LockedRect& destination, int bpp, const Math::TRectangle<int>& dstRect,
                const Math::TRectangle<int>& srcRect, LerpFunction lerp, WriterFunction writer) const;
  // Produces dstRect of a destination image of desc's size mapped whole onto
  // srcRect: magnifying bilinearly when the destination is wider than the
  // source rectangle, else reducing blocks with `means` (optionally mirrored
  // inside dstRect). Blocks never reach outside the image.
  void Export(const BaseTexture::LockedRect& destination, const ImageDesc& desc, int bpp,
              const Math::TRectangle<int>& dstRect, const Math::TRectangle<int>& srcRect, MeansFunction means,
              LerpFunction lerp, WriterFunction writer, bool flipY) const;
  // Mirrors the image vertically.
  void InverseY();

 protected:
  T BilinearTap(float fx, float fy, LerpFunction lerp) const;
  void Release();

  T* m_pData = nullptr;
  int m_iWidth = 0;
  int m_iHeight = 0;
  uint32_t m_uiFlags = 0;
};

extern template class RawTexture<unsigned char>;
extern template class RawTexture<float>;
extern template class RawTexture<Core::Color32>;

// Colour maps.
class RawTextureColor32 : public RawTexture<Core::Color32> {
 public:
  using RawTexture::RawTexture;
};

}  // namespace Arvenne::Graphics
