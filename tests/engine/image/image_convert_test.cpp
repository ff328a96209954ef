#include "engine/image/image_convert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "image_fixtures.h"
#include "tests/support/log_capture.h"

using namespace Arvenne::Graphics;
using Arvenne::Core::StrongPtr;
using namespace ImageTest;

namespace {

// Red, green, blue, alpha bytes of a picture whose pixels all differ.
Bytes Picture(uint32_t w, uint32_t h) {
  Bytes rgba(size_t(w) * h * 4);
  for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = uint8_t(i * 13 + 5);
  return rgba;
}

const uint8_t* Row(const StrongPtr<Texture2D>& texture, uint32_t level, uint32_t y) {
  BaseTexture::LockedRect rect;
  EXPECT_EQ(texture->Lock(rect, level, TEXTURE_LOCK_READ), 0);
  texture->Unlock(level);
  return static_cast<const uint8_t*>(rect.pData) + size_t(y) * rect.uiPitch;
}

Bytes Encode(const StrongPtr<Image>& image, ImageConvert::FileType type) {
  Codec::ByteArray data;
  EXPECT_EQ(ImageConvert::ImageToFileData(data, image, type), 0);
  return Bytes(data.begin(), data.end());
}

// A scanline OpenEXR file without compression; `names` in the file's
// (alphabetical) order, values per channel per pixel.
Bytes Exr(uint32_t w, uint32_t h, const std::vector<std::string>& names, int type,
          const std::vector<std::vector<uint32_t>>& values, uint8_t flags = 0) {
  Bytes b = {0x76, 0x2F, 0x31, 0x01, 2, flags, 0, 0};
  auto put32 = [&](uint32_t v) { Append(b, {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}); };
  auto text = [&](const std::string& s) { b.insert(b.end(), s.begin(), s.end()); b.push_back(0); };
  auto attribute = [&](const char* name, const char* kind, uint32_t size) { text(name); text(kind); put32(size); };
  uint32_t listSize = 1;
  for (const auto& n : names) listSize += uint32_t(n.size()) + 1 + 16;
  attribute("channels", "chlist", listSize);
  for (const auto& n : names) {
    text(n);
    put32(uint32_t(type));
    put32(0);  // linear flag and reserved bytes
    put32(1);
    put32(1);
  }
  b.push_back(0);
  attribute("compression", "compression", 1);
  b.push_back(0);
  for (const char* window : {"dataWindow", "displayWindow"}) {
    attribute(window, "box2i", 16);
    put32(0);
    put32(0);
    put32(w - 1);
    put32(h - 1);
  }
  attribute("lineOrder", "lineOrder", 1);
  b.push_back(0);
  attribute("pixelAspectRatio", "float", 4);
  put32(0x3F800000);
  attribute("screenWindowCenter", "v2f", 8);
  put32(0);
  put32(0);
  attribute("screenWindowWidth", "float", 4);
  put32(0x3F800000);
  b.push_back(0);
  const uint32_t valueSize = type == 1 ? 2 : 4;
  const uint32_t lineBytes = uint32_t(names.size()) * w * valueSize;
  const size_t table = b.size();
  for (uint32_t y = 0; y < h; ++y) {
    const uint64_t offset = table + h * 8 + uint64_t(y) * (8 + lineBytes);
    put32(uint32_t(offset));
    put32(uint32_t(offset >> 32));
  }
  for (uint32_t y = 0; y < h; ++y) {
    put32(y);
    put32(lineBytes);
    for (size_t c = 0; c < names.size(); ++c)
      for (uint32_t x = 0; x < w; ++x) {
        const uint32_t v = values[c][y * w + x];
        for (uint32_t k = 0; k < valueSize; ++k) b.push_back(uint8_t(v >> (8 * k)));
      }
  }
  return b;
}

}  // namespace

TEST(ImageConvert, RawPixelsUploadInStoredOrder) {
  const Bytes rgba = Picture(3, 2);
  StrongPtr<Texture2D> texture;
  ASSERT_EQ(ImageConvert::RawImageToTexture(texture, "raw", rgba.data(), 3, 2), 0);
  ASSERT_TRUE(texture);
  EXPECT_STREQ(texture->GetName().c_str(), "raw");
  EXPECT_EQ(texture->GetDesc().eFormat, IMAGE_FORMAT_RGBA);
  EXPECT_EQ(texture->GetUsage(), 2u);
  const uint8_t* p = Row(texture, 0, 1) + 8;
  const uint8_t* q = rgba.data() + (3 + 2) * 4;
  EXPECT_EQ(p[0], q[2]);
  EXPECT_EQ(p[1], q[1]);
  EXPECT_EQ(p[2], q[0]);
  EXPECT_EQ(p[3], q[3]);
}

TEST(ImageConvert, EncodedFilesBecomeTextures) {
  // A PNG written from an RGBA image decodes to the same pixels.
  StrongPtr<Image> image(new Image);
  ImageDesc desc;
  desc.uiWidth = 5;
  desc.uiHeight = 3;
  ASSERT_EQ(image->Create(desc, true), 0);
  for (uint32_t i = 0; i < image->GetDataSize(); ++i) image->GetData()[i] = uint8_t(i * 29);
  const Bytes png = Encode(image, ImageConvert::FILE_PNG);
  StrongPtr<Texture2D> texture;
  ASSERT_EQ(ImageConvert::ImageFileDataToTexture(texture, "png", png.data(), uint32_t(png.size())), 0);
  ASSERT_EQ(texture->GetDesc().uiWidth, 5u);
  for (uint32_t y = 0; y < 3; ++y)
    EXPECT_EQ(std::memcmp(Row(texture, 0, y), image->GetData() + y * 20, 20), 0) << y;

  // The same file through the image loader: "RGB " holding red, green, blue, alpha.
  StrongPtr<Image> loaded(new Image);
  ASSERT_EQ(loaded->LoadJpeg(FileOf(png, "QV_Memory:/P.JPG")), 0);
  EXPECT_EQ(loaded->GetDesc().eFormat, IMAGE_FORMAT_RGB);
  EXPECT_EQ(loaded->GetData()[0], image->GetData()[2]);
  EXPECT_EQ(loaded->GetData()[2], image->GetData()[0]);
  EXPECT_EQ(loaded->GetData()[3], image->GetData()[3]);
}

TEST(ImageConvert, OpenExrBecomesFloatTextures) {
  // Half B, G, R: 0.5, 1.0, 2.0 everywhere; alpha becomes 1.0.
  const Bytes half = Exr(2, 2, {"B", "G", "R"}, 1, {std::vector<uint32_t>(4, 0x3800), std::vector<uint32_t>(4, 0x3C00),
                                                     std::vector<uint32_t>(4, 0x4000)});
  StrongPtr<Texture2D> texture;
  ASSERT_EQ(ImageConvert::ImageFileDataToTexture(texture, "exr", half.data(), uint32_t(half.size())), 0);
  EXPECT_EQ(texture->GetDesc().eFormat, IMAGE_FORMAT_4HLF);
  uint16_t values[4];
  std::memcpy(values, Row(texture, 0, 1) + 8, 8);
  EXPECT_EQ(values[0], 0x4000);
  EXPECT_EQ(values[1], 0x3C00);
  EXPECT_EQ(values[2], 0x3800);
  EXPECT_EQ(values[3], 0x3C00);

  const Bytes full = Exr(1, 1, {"A", "B", "G", "R"}, 2,
                         {{0x3E800000}, {0x3F000000}, {0x3F400000}, {0x40000000}});  // .25 .5 .75 2
  ASSERT_EQ(ImageConvert::ImageFileDataToTexture(texture, "exr", full.data(), uint32_t(full.size())), 0);
  EXPECT_EQ(texture->GetDesc().eFormat, IMAGE_FORMAT_4FLT);
  float rgba[4];
  std::memcpy(rgba, Row(texture, 0, 0), 16);
  EXPECT_EQ(rgba[0], 2.0f);
  EXPECT_EQ(rgba[1], 0.75f);
  EXPECT_EQ(rgba[2], 0.5f);
  EXPECT_EQ(rgba[3], 0.25f);

  LogCapture log;
  const std::vector<uint32_t> one(1, 0x3C00);
  const Bytes refused[] = {
      Exr(1, 1, {"B", "G", "X"}, 1, {one, one, one}),                // channel names
      Exr(1, 1, {"G", "R"}, 1, {one, one}),                          // two channels
      Exr(1, 1, {"B", "G", "R"}, 0, {one, one, one}),                // unsigned integers
      Exr(1, 1, {"B", "G", "R"}, 1, {one, one, one}, 0x02),          // tiled
      Exr(1, 1, {"B", "G", "R"}, 1, {one, one, one}, 0x10),          // multi-part
  };
  for (const Bytes& bytes : refused) {
    StrongPtr<Texture2D> out = texture;
    EXPECT_EQ(ImageConvert::ImageFileDataToTexture(out, "bad", bytes.data(), uint32_t(bytes.size())), 0x10000);
    EXPECT_EQ(out, texture);  // a texture already held is not a success
  }
}

TEST(ImageConvert, ImagesCopyLevelByLevel) {
  struct Case {
    ImageFormat format;
    uint32_t w, h;
  } const cases[] = {{IMAGE_FORMAT_RGBA, 8, 4}, {IMAGE_FORMAT_DXT1, 6, 6}, {IMAGE_FORMAT_DXT5, 16, 8}};
  for (const Case& c : cases) {
    StrongPtr<Image> image(new Image);
    ImageDesc desc;
    desc.eFormat = c.format;
    desc.uiWidth = c.w;
    desc.uiHeight = c.h;
    desc.uiMipCount = 0;
    ASSERT_EQ(image->Create(desc, true), 0);
    for (uint32_t i = 0; i < image->GetDataSize(); ++i) image->GetData()[i] = uint8_t(i * 3 + 1);
    StrongPtr<Texture2D> texture;
    ASSERT_EQ(ImageConvert::ImageToTexture(texture, image, true, "copy"), 0);
    EXPECT_EQ(texture->GetUsage(), 2u);
    ASSERT_EQ(texture->GetDesc().uiMipCount, image->GetDesc().uiMipCount);
    for (uint32_t mip = 0; mip < image->GetDesc().uiMipCount; ++mip)
      EXPECT_EQ(std::memcmp(Row(texture, mip, 0), image->Lock(nullptr, mip), image->GetMipSize(mip)), 0)
          << std::hex << c.format << " level " << mip;
  }
  StrongPtr<Texture2D> texture;
  StrongPtr<Image> unsupported(new Image);
  ImageDesc none;
  none.eFormat = ImageFormat(0x1234);
  unsupported->Create(none, false);
  LogCapture log;
  EXPECT_EQ(ImageConvert::ImageToTexture(texture, unsupported, false, "x"), 0x10022);
  EXPECT_FALSE(texture);
}

TEST(ImageConvert, GenerateMipAveragesBlocks) {
  Bytes pixels(4 * 4 * 4);
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x)
      for (uint32_t c = 0; c < 4; ++c) pixels[(y * 4 + x) * 4 + c] = uint8_t(x * 10 + y * 40 + c);
  uint8_t* out = nullptr;
  ASSERT_EQ(ImageConvert::GenerateMip(out, pixels.data(), 4, 1), 0);
  // Block (1, 1): x 2..3, y 2..3 -> mean of 20,30,20,30 + 80,80,120,120 (+c) = 25 + 100.
  EXPECT_EQ(out[(1 * 2 + 1) * 4 + 0], 125);
  EXPECT_EQ(out[(1 * 2 + 0) * 4 + 3], 5 + 100 + 3);
  EXPECT_EQ(out[0], 5 + 20);
  Arvenne::Memory::FreeAlignedInfo(out);
  ASSERT_EQ(ImageConvert::GenerateMip(out, pixels.data(), 4, 2), 0);
  EXPECT_EQ(out[1], (15 + 60) + 1);
  Arvenne::Memory::FreeAlignedInfo(out);
  EXPECT_EQ(ImageConvert::GenerateMip(out, pixels.data(), 4, 3), 0x10000);
  EXPECT_EQ(ImageConvert::GenerateMip(out, pixels.data(), 4, 40), 0x10000);
  EXPECT_EQ(out, nullptr);
}

TEST(ImageConvert, JpegOfATextureLeavesItAsItWas) {
  // 16 by 8: left half pure red, right half pure blue.
  Bytes rgba(16 * 8 * 4);
  for (uint32_t i = 0; i < 16 * 8; ++i) {
    const bool left = i % 16 < 8;
    rgba[i * 4 + 0] = left ? 255 : 0;
    rgba[i * 4 + 2] = left ? 0 : 255;
    rgba[i * 4 + 3] = 255;
  }
  StrongPtr<Texture2D> texture;
  ASSERT_EQ(ImageConvert::RawImageToTexture(texture, "shot", rgba.data(), 16, 8), 0);
  const Bytes before(Row(texture, 0, 0), Row(texture, 0, 0) + 16 * 8 * 4);

  for (const bool reduce : {false, true}) {
    uint8_t* jpeg = nullptr;
    uint32_t length = 0;
    ASSERT_EQ(ImageConvert::TextureToJPEG(jpeg, length, texture, reduce ? 1 : 0, reduce), 0);
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(Bytes(Row(texture, 0, 0), Row(texture, 0, 0) + before.size()), before);  // source untouched

    StrongPtr<Texture2D> decoded;
    ASSERT_EQ(ImageConvert::ImageFileDataToTexture(decoded, "back", jpeg, length), 0);
    Arvenne::Memory::FreeAlignedInfo(jpeg);
    const uint32_t w = reduce ? 8 : 16, h = reduce ? 4 : 8;
    EXPECT_EQ(decoded->GetDesc().uiWidth, w);  // not squared from the height
    EXPECT_EQ(decoded->GetDesc().uiHeight, h);
    const uint8_t* left = Row(decoded, 0, h / 2) + 4;           // stored blue, green, red
    const uint8_t* right = Row(decoded, 0, h / 2) + (w - 2) * 4;
    EXPECT_GT(left[2], 200);
    EXPECT_LT(left[0], 60);
    EXPECT_GT(right[0], 200);
    EXPECT_LT(right[2], 60);
  }

  LogCapture log;
  StrongPtr<Texture2D> packed = Texture2D::New();
  ASSERT_EQ(packed->Create(8, 8, 1, IMAGE_FORMAT_DXT1, 0), 0);
  uint8_t* jpeg = nullptr;
  uint32_t length = 0;
  EXPECT_EQ(ImageConvert::TextureToJPEG(jpeg, length, packed, 0, false), 0x10022);
  EXPECT_EQ(ImageConvert::TextureToJPEG(jpeg, length, texture, 3, false), 0x10000);  // no such level
  EXPECT_EQ(ImageConvert::TextureToJPEG(jpeg, length, texture, 5, true), 0x10000);   // nothing left
  EXPECT_EQ(jpeg, nullptr);
  EXPECT_EQ(length, 0u);
}

TEST(ImageConvert, FileWriters) {
  StrongPtr<Image> rgb(new Image);
  ImageDesc desc;
  desc.eFormat = IMAGE_FORMAT_RGB;
  desc.uiWidth = 9;
  desc.uiHeight = 7;
  ASSERT_EQ(rgb->Create(desc, true), 0);
  const Bytes jpeg = Encode(rgb, ImageConvert::FILE_JPEG);
  ASSERT_GT(jpeg.size(), 4u);
  EXPECT_EQ(jpeg[0], 0xFF);
  EXPECT_EQ(jpeg[1], 0xD8);
  StrongPtr<Image> back(new Image);
  ASSERT_EQ(back->Create(FileOf(jpeg, "QV_Memory:/J.JPEG")), 0);
  EXPECT_EQ(back->GetDesc().uiWidth, 9u);
  EXPECT_EQ(back->GetDesc().uiHeight, 7u);

  for (const ImageFormat format : {IMAGE_FORMAT_FL32, IMAGE_FORMAT_4HLF}) {
    StrongPtr<Image> hdr(new Image);
    desc.eFormat = format;
    ASSERT_EQ(hdr->Create(desc, true), 0);
    const Bytes file = Encode(hdr, ImageConvert::FILE_HDR);
    ASSERT_GT(file.size(), 10u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 10), "#?RADIANCE");
  }
  Codec::ByteArray out;
  EXPECT_EQ(ImageConvert::ImageToFileData(out, rgb, ImageConvert::FILE_HDR), 0x10022);
  desc.eFormat = IMAGE_FORMAT_DXT1;
  StrongPtr<Image> dxt(new Image);
  dxt->Create(desc, true);
  EXPECT_EQ(ImageConvert::ImageToFileData(out, dxt, ImageConvert::FILE_PNG), 0x10022);
  desc.eFormat = IMAGE_FORMAT_565;
  StrongPtr<Image> other(new Image);
  other->Create(desc, true);
  EXPECT_EQ(ImageConvert::ImageToFileData(out, other, ImageConvert::FILE_DDS), 0x10022);
  EXPECT_EQ(ImageConvert::ImageToFileData(out, StrongPtr<Image>(new Image), ImageConvert::FILE_PNG), 0x10000);
}

TEST(ImageConvert, DamagedPicturesFailCleanly) {
  LogCapture log;
  StrongPtr<Image> image(new Image);
  ImageDesc desc;
  desc.uiWidth = 24;
  desc.uiHeight = 16;
  ASSERT_EQ(image->Create(desc, true), 0);
  for (uint32_t i = 0; i < image->GetDataSize(); ++i) image->GetData()[i] = uint8_t(i * 31);
  const Bytes sources[] = {Encode(image, ImageConvert::FILE_PNG), Encode(image, ImageConvert::FILE_JPEG),
                           Exr(2, 2, {"B", "G", "R"}, 2, std::vector<std::vector<uint32_t>>(3, {0, 0, 0, 0}))};
  uint32_t seed = 12345;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (const Bytes& source : sources) {
    // Every prefix-length class and a run of deterministic byte damage.
    for (size_t cut : {size_t(0), size_t(1), size_t(7), source.size() / 3, source.size() / 2, source.size() - 1}) {
      // A decoder may accept a picture missing its last bytes; a header cut
      // short is never accepted.
      StrongPtr<Texture2D> texture;
      const int result = ImageConvert::ImageFileDataToTexture(texture, "cut", source.data(), uint32_t(cut));
      EXPECT_EQ(result == 0, bool(texture));
      StrongPtr<Image> loaded(new Image);
      const int loadResult = loaded->LoadJpeg(FileOf(Bytes(source.begin(), source.begin() + cut), "QV_Memory:/C.JPG"));
      if (cut <= 7) {
        EXPECT_EQ(result, 0x10000);
        EXPECT_NE(loadResult, 0);
      }
    }
    for (int round = 0; round < 150; ++round) {
      Bytes damaged = source;
      for (int k = 0; k < 4; ++k) damaged[next() % damaged.size()] = uint8_t(next());
      StrongPtr<Texture2D> texture;
      const int result =
          ImageConvert::ImageFileDataToTexture(texture, "hit", damaged.data(), uint32_t(damaged.size()));
      EXPECT_EQ(result == 0, bool(texture));
    }
  }
  StrongPtr<Texture2D> texture;
  EXPECT_EQ(ImageConvert::ImageFileDataToTexture(texture, "null", nullptr, 100), 0x10000);
}

namespace {

// Headers that claim far more pixels than their bytes hold, or more than
// any picture read from a file may have.
Bytes PngHeader(uint32_t width, uint32_t height, uint8_t depth, uint8_t colorType, size_t padding) {
  Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  for (uint32_t v : {width, height}) Append(b, {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)});
  Append(b, {depth, colorType, 0, 0, 0, 0, 0, 0, 0});  // compression, filter, interlace, CRC
  b.resize(b.size() + padding, 0);
  return b;
}

Bytes JpegHeader(uint16_t width, uint16_t height, size_t padding) {
  Bytes b = {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, uint8_t(height >> 8), uint8_t(height), uint8_t(width >> 8),
             uint8_t(width), 1, 1, 0x11, 0};
  b.resize(b.size() + padding, 0);
  return b;
}

Bytes BmpHeader(int32_t width, int32_t height, uint16_t bits, size_t padding) {
  Bytes b(54, 0);
  b[0] = 'B';
  b[1] = 'M';
  b[10] = 54;
  b[14] = 40;
  std::memcpy(&b[18], &width, 4);
  std::memcpy(&b[22], &height, 4);
  b[26] = 1;
  std::memcpy(&b[28], &bits, 2);
  b.resize(b.size() + padding, 0);
  return b;
}

}  // namespace

TEST(ImageConvert, HeadersClaimingMorePixelsThanAllowedOrHeldAreRefused) {
  Bytes tga = TgaHeader(2, 15934, 15934, 32, 0x20);
  tga.resize(24, 0);
  struct Case {
    const char* what;
    Bytes bytes;
    const char* logged;
  };
  const Case cases[] = {
      {"a TGA header, which has no signature", tga, "format unknown refused"},
      {"PNG beyond the pixel limit", PngHeader(16384, 16384, 8, 6, 64), "16384 by 16384 pixels refused"},
      {"PNG beyond a side", PngHeader(20000, 10, 8, 6, 64), "20000 by 10 pixels refused"},
      {"PNG larger than its data", PngHeader(8000, 8000, 8, 6, 64), "cannot hold it"},
      {"JPEG larger than its data", JpegHeader(8000, 8000, 64), "cannot hold it"},
      {"JPEG beyond the pixel limit", JpegHeader(16000, 16000, 1 << 17), "16000 by 16000 pixels refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    StrongPtr<Texture2D> texture;
    EXPECT_EQ(ImageConvert::ImageFileDataToTexture(texture, "bomb", c.bytes.data(), uint32_t(c.bytes.size())),
              0x10000);
    EXPECT_FALSE(texture);
    StrongPtr<Image> image(new Image);
    EXPECT_EQ(image->LoadJpeg(FileOf(c.bytes, "QV_Memory:/BOMB.JPG")), 0x10000);
    EXPECT_EQ(image->GetDataSize(), 0u);
    EXPECT_NE(log.Take().find(c.logged), std::string::npos);
  }
}

TEST(ImageConvert, EachEntryPointDecodesTheFormatsItNames) {
  StrongPtr<Image> image(new Image);
  ImageDesc desc;
  desc.uiWidth = 6;
  desc.uiHeight = 4;
  ASSERT_EQ(image->Create(desc, true), 0);
  const Bytes png = Encode(image, ImageConvert::FILE_PNG);
  const Bytes jpeg = Encode(image, ImageConvert::FILE_JPEG);
  const Bytes bmp = BmpHeader(6, 4, 24, 4 * 20);
  LogCapture log;
  for (const Bytes* bytes : {&png, &jpeg, &bmp}) {
    StrongPtr<Texture2D> texture;
    EXPECT_EQ(ImageConvert::ImageFileDataToTexture(texture, "picture", bytes->data(), uint32_t(bytes->size())), 0);
    StrongPtr<Image> loaded(new Image);
    EXPECT_EQ(loaded->LoadJpeg(FileOf(*bytes, "QV_Memory:/P.JPG")), bytes == &bmp ? 0x10000 : 0);
  }
  // A BMP whose rows are not all there.
  const Bytes shortBmp = BmpHeader(600, 400, 24, 100);
  StrongPtr<Texture2D> texture;
  EXPECT_EQ(ImageConvert::ImageFileDataToTexture(texture, "short", shortBmp.data(), uint32_t(shortBmp.size())),
            0x10000);
  EXPECT_NE(log.Take().find("cannot hold it"), std::string::npos);
}
