#include "engine/image/image.h"

#include <gtest/gtest.h>

#include "engine/image/image_convert.h"
#include "image_fixtures.h"
#include "tests/support/log_capture.h"

using namespace Arvenne::Graphics;
using Arvenne::Core::Color32;
using Arvenne::Core::StrongPtr;
using namespace ImageTest;

namespace {

StrongPtr<Image> NewImage() { return StrongPtr<Image>(new Image); }

ImageDesc Desc(ImageFormat format, uint32_t w, uint32_t h, uint32_t mips = 1) {
  ImageDesc d;
  d.eFormat = format;
  d.uiWidth = w;
  d.uiHeight = h;
  d.uiMipCount = mips;
  return d;
}

// A pixel of the first level, as the four stored bytes.
Color32 Pixel(Image& image, uint32_t x, uint32_t y) {
  uint32_t pitch = 0;
  const uint8_t* p = image.Lock(&pitch, 0) + y * pitch + x * 4;
  return Color32(p[2], p[1], p[0], p[3]);
}

}  // namespace

TEST(Image, MipChainLayout) {
  Image image;
  ASSERT_EQ(image.Create(Desc(IMAGE_FORMAT_RGBA, 256, 128, 0), true), 0);
  ASSERT_EQ(image.GetDesc().uiMipCount, 9u);
  uint32_t total = 0, w = 256, h = 128;
  for (uint32_t mip = 0; mip < 9; ++mip) {
    uint32_t pitch = 0;
    ASSERT_NE(image.Lock(&pitch, mip), nullptr);
    EXPECT_EQ(pitch, 1024u >> mip);
    EXPECT_EQ(image.Lock(&pitch, mip) - image.GetData(), ptrdiff_t(total));
    total += std::max(w, 1u) * std::max(h, 1u) * 4;
    w >>= 1;
    h >>= 1;
  }
  EXPECT_EQ(image.GetDataSize(), total);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(image.GetData()) % 128, 0u);
  uint32_t pitch = 77;
  EXPECT_EQ(image.Lock(&pitch, 0xFFFFFFFFu), image.GetData());
  EXPECT_EQ(pitch, 77u);
  EXPECT_EQ(image.Lock(&pitch, 9), nullptr);

  struct Case {
    ImageFormat format;
    uint32_t w, h, mips;
    uint32_t size;  // of one slice
  } const cases[] = {
      {IMAGE_FORMAT_DXT1, 1, 1, 1, 8},
      {IMAGE_FORMAT_DXT5, 2, 2, 1, 16},
      {IMAGE_FORMAT_DXT1, 8, 8, 0, 32 + 8 + 8 + 8},
      {IMAGE_FORMAT_DXT1, 6, 6, 1, 32},  // partial blocks take whole blocks
      {IMAGE_FORMAT_BC7, 4, 12, 1, 48},
      {IMAGE_FORMAT_I8, 3, 3, 0, 9 + 1},
      {IMAGE_FORMAT_4HLF, 2, 2, 5, 32 + 8},  // never past 1 by 1
  };
  for (const Case& c : cases) {
    Image block;
    ASSERT_EQ(block.Create(Desc(c.format, c.w, c.h, c.mips), true), 0);
    EXPECT_EQ(block.GetDataSize(), c.size) << c.w << "x" << c.h;
  }
  ImageDesc slices = Desc(IMAGE_FORMAT_RGBA, 2, 2, 1);
  slices.uiSliceCount = 6;
  ASSERT_EQ(image.Create(slices, true), 0);
  EXPECT_EQ(image.GetDataSize(), 6u * 16u);
}

TEST(Image, CreateRefusesWhatItCannotHold) {
  LogCapture log;
  Image image;
  EXPECT_EQ(image.Create(Desc(IMAGE_FORMAT_4FLT, 4, 4), true), 0x10022);
  EXPECT_EQ(image.Create(Desc(ImageFormat(0x12345678), 4, 4), true), 0x10022);
  EXPECT_EQ(image.Create(Desc(IMAGE_FORMAT_INT, 65536, 65536), true), 0x10000);
  EXPECT_EQ(image.GetData(), nullptr);
  // Without allocation only the description changes.
  EXPECT_EQ(image.Create(Desc(IMAGE_FORMAT_DXT1, 8, 8, 4), false), 0);
  EXPECT_EQ(image.GetDesc().uiMipCount, 4u);
  EXPECT_EQ(image.GetDataSize(), 0u);
  EXPECT_EQ(log.Errors().size(), 3u);
}

TEST(Image, ClearKeepsSlices) {
  Image image;
  ImageDesc desc = Desc(IMAGE_FORMAT_RGBA, 4, 4, 0);
  desc.uiSliceCount = 2;
  ASSERT_EQ(image.Create(desc, true), 0);
  image.Clear();
  EXPECT_EQ(image.GetDesc().eFormat, IMAGE_FORMAT_NONE);
  EXPECT_EQ(image.GetDesc().uiWidth, 0u);
  EXPECT_EQ(image.GetDesc().uiMipCount, 0u);
  EXPECT_EQ(image.GetDesc().uiSliceCount, 2u);
  EXPECT_EQ(image.GetDataSize(), 0u);
  EXPECT_EQ(image.GetData(), nullptr);
  EXPECT_TRUE(image.GetMipTable().empty());
  ASSERT_EQ(image.PrepareBuffer(300), 0);
  EXPECT_EQ(image.GetDataSize(), 300u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(image.GetData()) % 128, 0u);
}

TEST(Image, AlphaTypes) {
  struct Case {
    ImageFormat format;
    int alpha;
  } const cases[] = {
      {IMAGE_FORMAT_RGBA, 2}, {IMAGE_FORMAT_RGBU, 2}, {IMAGE_FORMAT_4444, 2}, {IMAGE_FORMAT_DXT3, 2},
      {IMAGE_FORMAT_DXT5, 2}, {IMAGE_FORMAT_RGBP, 1}, {IMAGE_FORMAT_1555, 1}, {IMAGE_FORMAT_DXT1, 1},
      {IMAGE_FORMAT_CTX1, 1}, {IMAGE_FORMAT_RGB, 0},  {IMAGE_FORMAT_BC7, 0},  {IMAGE_FORMAT_565, 0},
  };
  for (const Case& c : cases) {
    Image image;
    image.Create(Desc(c.format, 4, 4), false);
    EXPECT_EQ(image.GetAlphaType(), c.alpha) << std::hex << c.format;
  }
}

TEST(Image, PixelOffsets) {
  Image image;
  image.Create(Desc(IMAGE_FORMAT_RGBA, 10, 4), false);
  EXPECT_EQ(image.GetPixelOffset(5, 2, Image::SAMPLE_CLAMP), 100u);
  EXPECT_EQ(image.GetPixelOffset(12, 6, Image::SAMPLE_WRAP), image.GetPixelOffset(2, 2, Image::SAMPLE_CLAMP));
  EXPECT_EQ(image.GetPixelOffset(40, 9, Image::SAMPLE_CLAMP), (9u + 10u * 3u) * 4u);
  EXPECT_EQ(image.GetPixelOffset(12, 1, 7), (12u + 10u) * 4u);  // other modes leave coordinates alone
  image.Create(Desc(IMAGE_FORMAT_DXT1, 10, 4), false);
  EXPECT_EQ(image.GetPixelOffset(5, 2, Image::SAMPLE_CLAMP), 0u);
  image.Create(Desc(IMAGE_FORMAT_RGB, 0, 0), false);
  EXPECT_EQ(image.GetPixelOffset(5, 2, Image::SAMPLE_WRAP), 0u);
}

TEST(Image, ColorImagesAndCopies) {
  const Color32 teal(0, 128, 128, 200);
  StrongPtr<Image> a = Image::CreateColorImage(teal, false, 3, 2);
  StrongPtr<Image> r = Image::CreateColorImage(teal, true, 3, 2);
  EXPECT_EQ(a->GetDesc().eFormat, IMAGE_FORMAT_RGBA);
  EXPECT_EQ(r->GetDesc().eFormat, IMAGE_FORMAT_RGBR);
  for (uint32_t y = 0; y < 2; ++y)
    for (uint32_t x = 0; x < 3; ++x) EXPECT_EQ(Pixel(*a, x, y), teal);

  StrongPtr<Image> b = Image::CreateColorImage(Color32(1, 2, 3, 4), false, 3, 2);
  EXPECT_EQ(b->CopyFrom(a), 0);
  EXPECT_EQ(Pixel(*b, 2, 1), teal);
  EXPECT_EQ(b->CopyFrom(r), 0x10001);   // format
  EXPECT_EQ(b->CopyFrom(Image::CreateColorImage(teal, false, 2, 3)), 0x10001);
  EXPECT_EQ(b->CopyFrom(StrongPtr<Image>()), 0x10001);
  StrongPtr<Image> empty = NewImage();
  empty->Create(b->GetDesc(), false);
  EXPECT_EQ(b->CopyFrom(empty), 0x10001);  // no data
}

TEST(ImageTga, PixelDepthsAndRowOrder) {
  // 2 by 2, rows stored bottom-up (descriptor bit 0x20 clear), with an id.
  Bytes tga24 = TgaHeader(2, 2, 2, 24, 0, 3);
  Append(tga24, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  StrongPtr<Image> image = NewImage();
  ASSERT_EQ(image->Create(FileOf(tga24, "QV_Memory:/A.tga")), 0);
  EXPECT_EQ(image->GetDesc().eFormat, IMAGE_FORMAT_RGBA);
  EXPECT_EQ(Pixel(*image, 0, 1), Color32(3, 2, 1, 255));  // first stored row is the last
  EXPECT_EQ(Pixel(*image, 1, 0), Color32(12, 11, 10, 255));

  Bytes tga16 = TgaHeader(2, 2, 1, 16, 0x20);
  Append(tga16, {0xFF, 0x7F, 0x1F, 0x00});
  ASSERT_EQ(image->LoadTga(FileOf(tga16, "QV_Memory:/B.TGA")), 0);
  EXPECT_EQ(Pixel(*image, 0, 0), Color32(255, 255, 255, 255));
  EXPECT_EQ(Pixel(*image, 1, 0), Color32(0, 0, 255, 255));  // bits 0-4 are blue

  Bytes tga32 = TgaHeader(2, 1, 2, 32, 0x20);
  Append(tga32, {1, 2, 3, 4, 5, 6, 7, 8});
  ASSERT_EQ(image->LoadTga(FileOf(tga32, "QV_Memory:/C.TGA")), 0);
  EXPECT_EQ(Pixel(*image, 0, 0), Color32(3, 2, 1, 4));  // top-down
  EXPECT_EQ(Pixel(*image, 0, 1), Color32(7, 6, 5, 8));

  Bytes tga8 = TgaHeader(3, 1, 1, 8, 0);
  Append(tga8, {9});
  EXPECT_EQ(image->LoadTga(FileOf(tga8, "QV_Memory:/D.TGA")), 0x10022);
}

TEST(ImageTga, RunLengthPacketsCrossRowsAndStopAtTheImage) {
  // 3 by 2 top-down: a run of 4 crossing the row end, then 2 literals.
  Bytes rle = TgaHeader(10, 3, 2, 24, 0x20);
  Append(rle, {0x83, 10, 20, 30, 0x01, 1, 2, 3, 4, 5, 6});
  StrongPtr<Image> image = NewImage();
  ASSERT_EQ(image->LoadTga(FileOf(rle, "QV_Memory:/R.TGA")), 0);
  EXPECT_EQ(Pixel(*image, 2, 0), Color32(30, 20, 10, 255));
  EXPECT_EQ(Pixel(*image, 0, 1), Color32(30, 20, 10, 255));
  EXPECT_EQ(Pixel(*image, 1, 1), Color32(3, 2, 1, 255));
  EXPECT_EQ(Pixel(*image, 2, 1), Color32(6, 5, 4, 255));

  // Packets announcing far more pixels than the image has, bottom-up and
  // top-down: the image is filled, nothing is written past it.
  for (uint8_t descriptor : {uint8_t(0), uint8_t(0x20)}) {
    Bytes over = TgaHeader(10, 2, 2, 32, descriptor);
    Append(over, {0xFF, 1, 2, 3, 4, 0x7F});
    over.resize(over.size() + 128 * 4, 7);
    Append(over, {0xFF, 9, 9, 9, 9});
    ASSERT_EQ(image->LoadTga(FileOf(over, "QV_Memory:/O.TGA")), 0);
    EXPECT_EQ(Pixel(*image, 1, 1), Color32(3, 2, 1, 4));
    EXPECT_EQ(image->GetDataSize(), 16u);
  }
}

TEST(ImageTga, DamagedFilesFail) {
  LogCapture log;
  Bytes shortRle = TgaHeader(10, 4, 4, 24, 0);
  Append(shortRle, {0x81, 1, 2, 3, 0x05, 1, 2});
  Bytes shortRaw = TgaHeader(2, 4, 4, 32, 0);
  Append(shortRaw, {1, 2, 3, 4});
  Bytes giant = TgaHeader(10, 65535, 65535, 32, 0);
  Append(giant, {0xFF, 1, 2, 3, 4});
  Bytes depth = TgaHeader(2, 1, 1, 12, 0);
  Append(depth, {1, 2});
  const Bytes header(10, 0);
  struct Case {
    const Bytes* bytes;
    int result;
  } const cases[] = {{&shortRle, 0x10000}, {&shortRaw, 0x10000}, {&giant, 0x10000},
                     {&depth, 0x10022},    {&header, 0x10000}};
  for (const Case& c : cases) {
    StrongPtr<Image> image = NewImage();
    EXPECT_EQ(image->LoadTga(FileOf(*c.bytes, "QV_Memory:/X.TGA")), c.result);
  }
  EXPECT_FALSE(log.Errors().empty());
}

namespace {

Bytes DdsOf(const StrongPtr<Image>& image) {
  Arvenne::Graphics::Codec::ByteArray data;
  EXPECT_EQ(ImageConvert::ImageToFileData(data, image, ImageConvert::FILE_DDS), 0);
  return Bytes(data.begin(), data.end());
}

StrongPtr<Image> Gradient(ImageFormat format, uint32_t w, uint32_t h, uint32_t mips) {
  StrongPtr<Image> image = NewImage();
  EXPECT_EQ(image->Create(Desc(format, w, h, mips), true), 0);
  for (uint32_t i = 0; i < image->GetDataSize(); ++i) image->GetData()[i] = uint8_t(i * 7 + 1);
  return image;
}

}  // namespace

TEST(ImageDds, WrittenFilesReadBack) {
  struct Case {
    ImageFormat format;
    uint32_t w, h, mips;
  } const cases[] = {
      {IMAGE_FORMAT_RGBA, 8, 4, 0}, {IMAGE_FORMAT_DXT1, 8, 8, 0}, {IMAGE_FORMAT_DXT5, 16, 4, 3},
      {IMAGE_FORMAT_DXT3, 6, 6, 1}, {IMAGE_FORMAT_FL32, 3, 5, 2},
  };
  for (const Case& c : cases) {
    StrongPtr<Image> source = Gradient(c.format, c.w, c.h, c.mips);
    StrongPtr<Image> read = NewImage();
    ASSERT_EQ(read->Create(FileOf(DdsOf(source), "QV_Memory:/T.dds")), 0) << std::hex << c.format;
    EXPECT_EQ(read->GetDesc().eFormat, c.format);
    EXPECT_EQ(read->GetDesc().uiMipCount, source->GetDesc().uiMipCount);
    ASSERT_EQ(read->GetDataSize(), source->GetDataSize());
    EXPECT_EQ(read->CopyFrom(source), 0);  // same shape
    EXPECT_EQ(std::memcmp(read->GetData(), DdsOf(source).data() + DdsOf(source).size() - source->GetDataSize(),
                          source->GetDataSize()),
              0);
  }
  // 24-bit files widen to four bytes a pixel.
  StrongPtr<Image> rgb = Gradient(IMAGE_FORMAT_RGB, 3, 2, 1);
  for (uint32_t i = 3; i < rgb->GetDataSize(); i += 4) rgb->GetData()[i] = 0;
  StrongPtr<Image> read = NewImage();
  ASSERT_EQ(read->LoadDds(FileOf(DdsOf(rgb), "QV_Memory:/RGB.DDS"), 0), 0);
  EXPECT_EQ(read->GetDesc().eFormat, IMAGE_FORMAT_RGB);
  EXPECT_EQ(std::memcmp(read->GetData(), rgb->GetData(), rgb->GetDataSize()), 0);
}

TEST(ImageDds, FacesAndSignatures) {
  StrongPtr<Image> source = Gradient(IMAGE_FORMAT_RGBA, 2, 2, 1);
  Bytes plain = DdsOf(source);
  StrongPtr<Image> image = NewImage();
  LogCapture log;
  EXPECT_EQ(image->LoadDds(FileOf(plain, "QV_Memory:/P.DDS"), 1), 0x10000);
  EXPECT_EQ(image->LoadDds(FileOf(plain, "QV_Memory:/P.DDS"), -1), 0x10000);

  // A cube map of six faces, face k filled with k.
  Bytes cube(plain.begin(), plain.begin() + 128);
  cube[4 + 108 + 1] |= 0x2;  // second caps word, bit 0x200
  for (uint8_t face = 0; face < 6; ++face) cube.insert(cube.end(), 16, face);
  for (int face = 0; face < 6; ++face) {
    ASSERT_EQ(image->LoadDds(FileOf(cube, "QV_Memory:/C.DDS"), face), 0);
    EXPECT_EQ(image->GetData()[15], face);
  }
  EXPECT_EQ(image->LoadDds(FileOf(cube, "QV_Memory:/C.DDS"), 6), 0x10000);

  Bytes bad = plain;
  bad[0] = 'X';
  EXPECT_EQ(image->LoadDds(FileOf(bad, "QV_Memory:/B.DDS"), 0), 0x10022);
  Bytes code = plain;
  code[4 + 76] = 4;
  std::memcpy(&code[4 + 80], "ATI2", 4);
  EXPECT_EQ(image->LoadDds(FileOf(code, "QV_Memory:/B.DDS"), 0), 0x10022);
  Bytes bits = plain;
  bits[4 + 84] = 16;
  EXPECT_EQ(image->LoadDds(FileOf(bits, "QV_Memory:/B.DDS"), 0), 0x10022);
}

TEST(ImageDds, DamagedFilesFail) {
  LogCapture log;
  Bytes plain = DdsOf(Gradient(IMAGE_FORMAT_DXT1, 8, 8, 0));
  Bytes truncated(plain.begin(), plain.end() - 1);
  Bytes headerOnly(plain.begin(), plain.begin() + 60);
  Bytes huge = plain;
  huge[4 + 8] = huge[4 + 9] = huge[4 + 12] = huge[4 + 13] = 0xFF;  // 65535 by 65535
  Bytes manyMips = plain;
  manyMips[4 + 24] = 200;  // more levels than 8 by 8 has: the real chain is read
  StrongPtr<Image> image = NewImage();
  EXPECT_EQ(image->LoadDds(FileOf(truncated, "QV_Memory:/T.DDS"), 0), 0x10000);
  EXPECT_EQ(image->LoadDds(FileOf(headerOnly, "QV_Memory:/T.DDS"), 0), 0x10000);
  EXPECT_EQ(image->LoadDds(FileOf(huge, "QV_Memory:/T.DDS"), 0), 0x10000);
  EXPECT_EQ(image->LoadDds(FileOf(manyMips, "QV_Memory:/T.DDS"), 0), 0);
  EXPECT_EQ(image->GetDesc().uiMipCount, 4u);
}

TEST(ImageFile, LoaderByExtension) {
  LogCapture log;
  StrongPtr<Image> image = NewImage();
  const Bytes bytes(64, 0);
  EXPECT_EQ(image->Create(FileOf(bytes, "QV_Memory:/A.PNG")), 0x10000);
  EXPECT_EQ(image->Create(FileOf(bytes, "QV_Memory:/A.Dds")), 0x10022);   // DDS loader: bad signature
  EXPECT_EQ(image->Create(FileOf(bytes, "QV_Memory:/A.jpeg")), 0x10000);  // JPEG loader: undecodable
  EXPECT_EQ(image->Create(FileOf(bytes, "QV_Memory:/A.qtx")), 0x10000);   // no texture file loader
  EXPECT_EQ(image->Create(StrongPtr<Arvenne::Core::VirtualFile>()), 0x10000);
}

namespace {

// Stands in for the graphics layer's texture file reader: a 4 by 2 RGBA
// texture of two levels whose bytes count up, or a failure for empty files.
int LoadFakeTexture(StrongPtr<Texture2D>& texture, Arvenne::Core::VirtualFile* file) {
  if (file->GetSize() == 0) return 0x10010;
  texture = Texture2D::New();
  EXPECT_EQ(texture->Create(4, 2, 2, IMAGE_FORMAT_RGBA, 0), 0);
  for (uint32_t level = 0; level < 2; ++level) {
    BaseTexture::LockedRect rect;
    texture->Lock(rect, level, TEXTURE_LOCK_WRITE);
    for (uint32_t i = 0; i < (level ? 8u : 32u); ++i) static_cast<uint8_t*>(rect.pData)[i] = uint8_t(i + level * 100);
    texture->Unlock(level);
  }
  return 0;
}

}  // namespace

TEST(ImageFile, EngineTextureFilesGoThroughTheTextureLoader) {
  Texture2D::SetFileLoader(&LoadFakeTexture);
  StrongPtr<Image> image = NewImage();
  ASSERT_EQ(image->Create(FileOf(Bytes(4, 1), "QV_Memory:/T.QTX")), 0);
  EXPECT_EQ(image->GetDesc().eFormat, IMAGE_FORMAT_RGBA);
  ASSERT_EQ(image->GetDesc().uiMipCount, 2u);
  EXPECT_EQ(image->GetData()[31], 31);
  uint32_t pitch = 0;
  EXPECT_EQ(image->Lock(&pitch, 1)[7], 107);
  EXPECT_EQ(image->LoadQAT(FileOf(Bytes(), "QV_Memory:/E.QTX")), 0x10010);  // the loader's error, unchanged
  Texture2D::SetFileLoader(nullptr);
}
