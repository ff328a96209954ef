// An image in main memory: a format, a size, a chain of mips and one
// 128-byte-aligned block holding every level of every slice, so that it can be
// copied to a texture level by level with one copy per row.
//
// Images are loaded from engine texture files (".QTX"), DDS, TGA and JPEG (or
// any other format the decoder knows) or built in memory. A loader clears or
// recreates the image first, so a failed load leaves it empty or partly
// filled; damaged files give an error result, never a read or write outside
// the file's data or the image.
#pragma once

#include <cstdint>

#include "engine/core/color32.h"
#include "engine/core/intrusive.h"
#include "engine/core/reference.h"
#include "engine/core/result.h"
#include "engine/core/string.h"
#include "engine/image/image_codec.h"
#include "engine/image/image_format.h"

namespace Arvenne::Core {
class VirtualFile;
}

namespace Arvenne::Graphics {

constexpr int c_iResultImageFormat = 0x10022;  // unsupported format or bad signature

class Image : public Core::Reference {
 public:
  enum SampleMode : int { SAMPLE_CLAMP = 0, SAMPLE_WRAP = 1 };
  enum AlphaType : int { ALPHA_NONE = 0, ALPHA_ONE_BIT = 1, ALPHA_FULL = 2 };
  // Images read from files are refused beyond this many pixels a side (and
  // beyond Codec::c_uiMaxPixels in all, see Codec::IsSizeAllowed).
  static constexpr uint32_t c_uiMaxFileDimension = Codec::c_uiMaxSide;

  Image() = default;
  ~Image() override;
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(Image); }

  virtual void Clear();
  virtual const ImageDesc& GetDesc() const { return m_xDesc; }
  // Stores the description; with `allocate` lays out the mip chain (a mip
  // count of 0 goes down to 1 by 1) and allocates the data. 0x10022 for an
  // unsupported format, 0x10000 when the data would not fit 32 bits.
  virtual int Create(const ImageDesc& desc, bool allocate);
  // The level's first byte and its row pitch; mip 0xFFFFFFFF gives the data
  // start (pitch untouched); null for a level the image does not have.
  virtual uint8_t* Lock(uint32_t* pitch, uint32_t mip);
  virtual void Unlock() {}
  virtual int GetAlphaType() const;

  // Loads by the upper-cased extension of the file's path: ".QTX", ".DDS",
  // ".TGA", ".JPG" and ".JPEG"; any other gives 0x10000.
  int Create(const Core::StrongPtr<Core::VirtualFile>& file);
  int LoadQAT(const Core::StrongPtr<Core::VirtualFile>& file);
  // Face 0 of a plain texture, faces 0 to 5 of a cube map.
  int LoadDds(const Core::StrongPtr<Core::VirtualFile>& file, int face);
  int LoadTga(const Core::StrongPtr<Core::VirtualFile>& file);
  // JPEG and every other format the decoder reads, as an "RGB " image whose
  // pixels are red, green, blue, alpha.
  int LoadJpeg(const Core::StrongPtr<Core::VirtualFile>& file);

  // Raw data without a mip table.
  int PrepareBuffer(uint32_t size);
  // Copies the data of an image of the same format, size and chain; 0x10001
  // on any mismatch.
  int CopyFrom(const Core::StrongPtr<Image>& source);
  // Byte offset of a pixel of the first level of a 32-bit RGB image (0 for
  // other formats), the coordinates clamped or wrapped by `mode`.
  uint32_t GetPixelOffset(uint32_t x, uint32_t y, int mode) const;
  // One slice, one mip, every pixel the colour; RGBR when `rgbr` is set.
  static Core::StrongPtr<Image> CreateColorImage(const Core::Color32& color, bool rgbr, uint32_t width,
                                                 uint32_t height);

  void SetName(const char* name) { m_sName = name ? name : ""; }
  const String& GetName() const { return m_sName; }
  uint32_t GetDataSize() const { return m_uiDataSize; }
  uint8_t* GetData() const { return m_pData; }
  const MipTable& GetMipTable() const { return m_aMips; }
  // Bytes of one level of one slice; 0 for a level the image does not have.
  uint32_t GetMipSize(uint32_t mip) const;

 private:
  int Allocate(uint64_t size);
  void FreeData();

  String m_sName;
  ImageDesc m_xDesc;
  uint32_t m_uiDataSize = 0;
  uint32_t m_uiSliceSize = 0;
  uint8_t* m_pData = nullptr;
  void* m_pRawData = nullptr;
  MipTable m_aMips;
};

}  // namespace Arvenne::Graphics

namespace Arvenne::Core {
template <>
const TYPE_INFO* TypeInfoTraits<Graphics::Image>::GetTypeInfo();
}  // namespace Arvenne::Core
