#include "engine/image/raw_texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/filesystem/deflate.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/path.h"
#include "engine/game/raw_index_coef.h"
#include "tests/engine/filesystem/temp_folder.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Graphics {
namespace {

using Core::Testing::TempFolder;
using Game::IndexCoefPixel;

std::vector<uint8_t> Zlib(const void* data, size_t size) {
  std::vector<uint8_t> out(Core::DeflateBound(uint32_t(size)));
  out.resize(Core::DeflateZlib(static_cast<const uint8_t*>(data), uint32_t(size), out.data(), uint32_t(out.size())));
  return out;
}

RawTextureDesc Desc(int width, int height) {
  RawTextureDesc desc;
  desc.iWidth = width;
  desc.iHeight = height;
  return desc;
}

// A 3 × 2 float image whose pixel (x, y) holds 10 y + x.
RawTexture<float> Grid() {
  RawTexture<float> image;
  EXPECT_EQ(image.Create(Desc(3, 2)), 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) image.SetData(x, y, float(10 * y + x));
  return image;
}

class RawTextureFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Core::FileSystemController::CreateInstance(), 0);
    std::filesystem::create_directories(m_oFolder.Host("R"));
    ASSERT_EQ(Core::FileSystemController::GetInstance()->Mount(m_oFolder.Path("R"), Core::E_DEFAULT), 0);
    ASSERT_EQ(Core::FileSystemController::GetInstance()->AddAlias(Core::VirtualPath("RAW:/"), m_oFolder.Path("R")), 0);
  }
  void TearDown() override { EXPECT_EQ(Core::FileSystemController::DestroyInstance(), 0); }

  void Put(const std::string& name, const std::vector<uint8_t>& bytes) { m_oFolder.Put("R/" + name, bytes); }
  Core::PhysicalPath Physical(const std::string& name) const { return m_oFolder.Path("R/" + name); }

  TempFolder m_oFolder;
};

// ---- pixels, orientation and sampling --------------------------------------------------

TEST(RawTexture, RowZeroIsTheTopAndCoordinatesGrowUpwards) {
  RawTexture<float> image = Grid();
  const float* buffer = image.GetBuffer();
  EXPECT_EQ(buffer[0], 10.0f);  // memory row 0 = y 1, the top
  EXPECT_EQ(buffer[3], 0.0f);
  EXPECT_EQ(image.GetData(2, 0), 2.0f);
  EXPECT_EQ(image.GetData(1, 1), 11.0f);
  struct Case { int x, y; float value; };
  for (const Case& c : {Case{-5, -5, 0.0f}, Case{9, 0, 2.0f}, Case{1, 9, 11.0f}, Case{9, 9, 12.0f}}) {
    EXPECT_EQ(image.GetDataClamped(c.x, c.y), c.value) << c.x << "," << c.y;
  }
  EXPECT_EQ(image.GetPitch(), 12);
  EXPECT_EQ(image.GetRawSize(), 24u);
  EXPECT_EQ(image.GetPixelCount(), 6);
  EXPECT_EQ(image.GetRect(), Math::TRectangle<int>(0, 0, 3, 2));
  EXPECT_TRUE(image.IsInside(Math::Vector2(2.9f, 1.9f)));
  EXPECT_FALSE(image.IsInside(Math::Vector2(3.0f, 0.0f)));
  EXPECT_FALSE(image.IsInside(Math::Vector2(-0.1f, 0.0f)));
}

TEST(RawTexture, SampleCornersClampAndInterpolate) {
  RawTexture<float> image = Grid();
  const auto lerp = &RawTexture<float>::Lerp;
  EXPECT_FLOAT_EQ(image.Sample(0.0f, 0.0f, lerp), 0.0f);    // bottom-left
  EXPECT_FLOAT_EQ(image.Sample(1.0f, 1.0f, lerp), 12.0f);   // clamped to the top-right
  EXPECT_FLOAT_EQ(image.Sample(0.5f, 0.0f, lerp), 1.5f);    // between columns 1 and 2
  EXPECT_FLOAT_EQ(image.Sample(0.0f, 0.25f, lerp), 5.0f);   // half way up
  EXPECT_FLOAT_EQ(image.Sample(-3.0f, -3.0f, lerp), 0.0f);  // edges repeat
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(std::isnan(image.Sample(nan, nan, lerp)));  // taps clamp to 0; the fractions stay NaN
  RawTexture<float> empty;
  EXPECT_EQ(empty.Sample(0.5f, 0.5f, lerp), 0.0f);
}

TEST(RawTexture, LerpFillAndMeans) {
  EXPECT_EQ(RawTexture<unsigned char>::Lerp(10, 20, 0.55f), 15);
  EXPECT_EQ(RawTexture<unsigned char>::Lerp(20, 10, 0.55f), 14);  // 14.5 truncated towards zero
  EXPECT_FLOAT_EQ(RawTexture<float>::Lerp(1.0f, 3.0f, 0.25f), 1.5f);
  const IndexCoefPixel pixels[2] = {IndexCoefPixel(1, 2, 3), IndexCoefPixel(4, 5, 6)};
  EXPECT_EQ(RawTexture<IndexCoefPixel>::MeansPixel(pixels, 2, 2, 1), pixels[0]);
  EXPECT_EQ(RawTexture<IndexCoefPixel>::MeansPixel(pixels[0], pixels[1], 0.9f), pixels[0]);
  EXPECT_EQ(IndexCoefPixel(), IndexCoefPixel(0, 0, 255));

  RawTexture<Core::Color32> colours;
  ASSERT_EQ(colours.Create(Desc(4, 3)), 0);
  colours.Fill(Core::O_MAGENTA);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(colours.GetBuffer()[i], Core::O_MAGENTA);
  RawTexture<unsigned char> bytes;
  ASSERT_EQ(bytes.Create(Desc(5, 1)), 0);
  bytes.Fill(7);
  EXPECT_EQ(bytes.GetData(4, 0), 7);
}

// ---- ownership --------------------------------------------------------------------------

TEST(RawTexture, CopiesAreViewsAndOnlyTheOwnerFrees) {
  RawTexture<float> owner = Grid();
  {
    RawTexture<float> copy(owner);
    EXPECT_EQ(copy.GetBuffer(), owner.GetBuffer());
    EXPECT_EQ(copy.GetFlags() & 1u, 1u);
    RawTexture<float> assigned;
    assigned = owner;
    EXPECT_EQ(assigned.GetData(1, 1), 11.0f);
  }  // neither copy frees the pixels
  EXPECT_EQ(owner.GetData(1, 1), 11.0f);

  RawTexture<float> moved(std::move(owner));
  EXPECT_EQ(owner.GetBuffer(), nullptr);
  EXPECT_EQ(moved.GetData(2, 1), 12.0f);
}

TEST(RawTexture, CreateDestroyAndExternalBuffers) {
  float external[4] = {1, 2, 3, 4};
  RawTexture<float> image;
  RawTextureDesc desc = Desc(2, 2);
  ASSERT_EQ(image.Create(Desc(8, 8)), 0);  // owned, released by the next Create
  desc.pExternalData = external;
  ASSERT_EQ(image.Create(desc), 0);
  EXPECT_EQ(image.GetBuffer(), external);
  EXPECT_EQ(image.GetFlags(), 1u);
  image.Destroy();
  EXPECT_EQ(image.GetBuffer(), nullptr);
  EXPECT_EQ(image.GetFlags(), 0u);
  EXPECT_EQ(image.GetWidth(), 2);  // sizes stay
  EXPECT_EQ(external[3], 4.0f);    // the buffer lives on

  struct Case { int width, height; int result; };
  for (const Case& c : {Case{-1, 4, 0x10000}, Case{4, -1, 0x10000}, Case{65536, 65536, 0x10000},
                        Case{40000, 40000, 0x10000}, Case{0, 0, 0}}) {
    RawTexture<float> sized;
    EXPECT_EQ(sized.Create(Desc(c.width, c.height)), c.result) << c.width << " x " << c.height;
  }
}

TEST(RawTexture, SwapAndCopyTo) {
  RawTexture<float> source = Grid();
  RawTexture<float> target;
  RawTexture<float> empty;
  EXPECT_EQ(empty.CopyTo(target), 0x10000);
  EXPECT_EQ(target.GetBuffer(), nullptr);
  ASSERT_EQ(target.Create(Desc(1, 1)), 0);
  target.Fill(9.0f);
  EXPECT_EQ(empty.CopyTo(target), 0x10000);
  EXPECT_EQ(target.GetData(0, 0), 9.0f);  // untouched

  ASSERT_EQ(source.CopyTo(target), 0);
  EXPECT_EQ(target.GetWidth(), 3);
  EXPECT_NE(target.GetBuffer(), source.GetBuffer());
  EXPECT_EQ(target.GetData(2, 1), 12.0f);

  RawTexture<float> other;
  other.Swap(target);
  EXPECT_EQ(target.GetBuffer(), nullptr);
  EXPECT_EQ(other.GetData(0, 1), 10.0f);
}

// ---- files ------------------------------------------------------------------------------

template <typename T>
T PixelOf(int i) {
  if constexpr (std::is_same_v<T, IndexCoefPixel>) {
    return IndexCoefPixel(uint8_t(i), uint8_t(i * 3), uint8_t(255 - i));
  } else if constexpr (std::is_same_v<T, Core::Color32>) {
    return Core::Color32(uint8_t(i), uint8_t(i * 7), uint8_t(i * 13), uint8_t(200));
  } else {
    return T(i % 200) + T(1);
  }
}

template <typename T>
class RawTextureRoundTrip : public RawTextureFiles {};

using PixelTypes = ::testing::Types<unsigned char, float, Core::Color32, IndexCoefPixel>;
TYPED_TEST_SUITE(RawTextureRoundTrip, PixelTypes);

TYPED_TEST(RawTextureRoundTrip, RawAndCompressedOnVirtualAndPhysicalPaths) {
  Graphics::RawTexture<TypeParam> image;
  ASSERT_EQ(image.Create(Desc(37, 21)), 0);
  for (int i = 0; i < image.GetPixelCount(); ++i) image.GetBuffer()[i] = PixelOf<TypeParam>(i);

  struct Case { bool compress; bool isVirtual; CompressionUsage usage; };
  const Case cases[] = {{false, true, Uncompressed}, {true, true, Compressed}, {false, false, DetectBySize},
                        {true, false, DetectBySize}};
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "IMAGE" + std::to_string(n++) + ".RAW";
    Core::PathProxy path = c.isVirtual ? Core::PathProxy(Core::VirtualPath(("RAW:/" + name).c_str()))
                                       : Core::PathProxy(this->Physical(name));
    ASSERT_EQ(image.SaveRAW(*path.Get(), c.compress), 0) << name;
    const auto size = std::filesystem::file_size(this->m_oFolder.Host("R/" + name));
    if (c.compress) {
      EXPECT_NE(size, image.GetRawSize()) << name;
    } else {
      EXPECT_EQ(size, image.GetRawSize()) << name;
    }
    Graphics::RawTexture<TypeParam> loaded;
    ASSERT_EQ(loaded.LoadRAW(Desc(37, 21), *path.Get(), c.usage, false), 0) << name;
    ASSERT_EQ(loaded.GetWidth(), 37);
    EXPECT_EQ(std::memcmp(loaded.GetBuffer(), image.GetBuffer(), image.GetRawSize()), 0) << name;
  }
}

TEST_F(RawTextureFiles, UsageDecidesBetweenRawReadAndInflation) {
  std::vector<uint8_t> pixels(16);
  for (int i = 0; i < 16; ++i) pixels[i] = uint8_t(i);
  Put("EXACT.RAW", pixels);
  std::vector<uint8_t> longer = pixels;
  longer.push_back(0);
  Put("LONGER.RAW", longer);
  Put("PACKED.RAW", Zlib(pixels.data(), pixels.size()));

  LogCapture log;
  struct Case { const char* name; CompressionUsage usage; int result; };
  const Case cases[] = {{"RAW:/EXACT.RAW", DetectBySize, 0},    {"RAW:/LONGER.RAW", DetectBySize, 0x10000},
                        {"RAW:/PACKED.RAW", DetectBySize, 0},   {"RAW:/EXACT.RAW", Compressed, 0x10000},
                        {"RAW:/LONGER.RAW", Uncompressed, 0x10000}, {"RAW:/PACKED.RAW", Compressed, 0},
                        {"RAW:/MISSING.RAW", DetectBySize, 0x10000}};
  for (const Case& c : cases) {
    RawTexture<unsigned char> image;
    EXPECT_EQ(image.LoadRAW(Desc(4, 4), Core::VirtualPath(c.name), c.usage, false), c.result) << c.name;
    if (c.result == 0) {
      EXPECT_EQ(std::memcmp(image.GetBuffer(), pixels.data(), 16), 0) << c.name;
    }
  }
  for (const std::string& error : log.Errors()) EXPECT_EQ(error.find("MISSING"), std::string::npos);
}

TEST_F(RawTextureFiles, FileSizeGivesSquareImages) {
  Put("F.RAW", std::vector<uint8_t>(1048576));
  Put("B.RAW", std::vector<uint8_t>(1000000));
  Put("ODD.RAW", std::vector<uint8_t>(1000001));
  RawTexture<float> floats;
  ASSERT_EQ(floats.LoadRAW(Desc(1, 1), Physical("F.RAW"), Uncompressed, true), 0);
  EXPECT_EQ(floats.GetWidth(), 512);
  EXPECT_EQ(floats.GetHeight(), 512);
  RawTexture<unsigned char> bytes;
  ASSERT_EQ(bytes.LoadRAW(Desc(1, 1), Physical("B.RAW"), Uncompressed, true), 0);
  EXPECT_EQ(bytes.GetWidth(), 1000);

  LogCapture log;
  EXPECT_EQ(bytes.LoadRAW(Desc(1, 1), Physical("ODD.RAW"), Uncompressed, true), 0x10000);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("LoadRAW wrong format make sur the texture is a square !"), std::string::npos);
  EXPECT_EQ(bytes.GetWidth(), 1000);  // the previous image stays
  log.Clear();
  // Other usages cannot size from the file: logged, then read by the description.
  EXPECT_EQ(bytes.LoadRAW(Desc(1000, 1000), Physical("B.RAW"), DetectBySize, true), 0);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("trying to use file size"), std::string::npos);
}

TEST_F(RawTextureFiles, BadStreamsFailAndKeepThePreviousImage) {
  std::vector<uint8_t> pixels(64);
  for (int i = 0; i < 64; ++i) pixels[i] = uint8_t(i * 3);
  const std::vector<uint8_t> whole = Zlib(pixels.data(), pixels.size());
  Put("SHORT.RAW", Zlib(pixels.data(), 40));                                 // ends before the image is full
  Put("CUT.RAW", std::vector<uint8_t>(whole.begin(), whole.end() - 6));        // cut before its end
  std::vector<uint8_t> big(200, 5);
  Put("LONG.RAW", Zlib(big.data(), big.size()));                             // longer than the image
  std::vector<uint8_t> garbage(30, 0xEE);
  Put("GARBAGE.RAW", garbage);

  RawTexture<unsigned char> image;
  ASSERT_EQ(image.LoadRAW(Desc(8, 8), Physical("SHORT.RAW"), Compressed, false), 0);
  EXPECT_EQ(std::memcmp(image.GetBuffer(), pixels.data(), 40), 0);
  const unsigned char* before = image.GetBuffer();

  LogCapture log;
  struct Case { const char* name; const char* message; };
  for (const Case& c : {Case{"CUT.RAW", "inflate() failed with status"}, Case{"LONG.RAW", "longer than the image"},
                        Case{"GARBAGE.RAW", "inflate() failed with status"}}) {
    log.Clear();
    EXPECT_EQ(image.LoadRAW(Desc(8, 8), Physical(c.name), Compressed, false), 0x10000) << c.name;
    ASSERT_FALSE(log.Errors().empty()) << c.name;
    EXPECT_NE(log.Errors()[0].find(c.message), std::string::npos) << log.Errors()[0];
    EXPECT_EQ(image.GetBuffer(), before) << c.name;
    EXPECT_EQ(image.GetData(1, 7), pixels[1]) << c.name;
  }
}

TEST(RawTexture, SavingToAnUncreatableFileFails) {
  RawTexture<float> image = Grid();
  EXPECT_NE(image.SaveRAW(Core::PhysicalPath("C:/nonexistent-folder-xyz/sub/a.raw"), false), 0);
  EXPECT_EQ(image.GetData(1, 1), 11.0f);
}

// ---- copies into locked textures -------------------------------------------------------

void WriteFloat(uint8_t* out, const float& value) { std::memcpy(out, &value, sizeof(float)); }

struct Target {
  explicit Target(int width, int height) : m_aData(size_t(width * height), -1.0f), m_iWidth(width) {
    m_xRect.pData = m_aData.data();
    m_xRect.uiPitch = uint32_t(width * sizeof(float));
  }
  float At(int x, int row) const { return m_aData[size_t(x + row * m_iWidth)]; }
  std::vector<float> m_aData;
  int m_iWidth;
  BaseTexture::LockedRect m_xRect;
};

TEST(RawTexture, CopyRectMapsTheDestinationOntoTheSource) {
  RawTexture<float> image = Grid();
  Target target(4, 4);
  // Destination (1, 1)-(3, 2) from the whole image.
  image.CopyRect(target.m_xRect, 4, {1, 1, 3, 2}, {0, 0, 3, 2}, &RawTexture<float>::Lerp, &WriteFloat);
  EXPECT_EQ(target.At(0, 0), -1.0f);
  EXPECT_EQ(target.At(1, 1), 0.0f);  // sy 0 → fy H − 1: memory row H − 1, the row of y 0
  EXPECT_EQ(target.At(3, 1), 2.0f);
  EXPECT_EQ(target.At(1, 2), 10.0f);
  EXPECT_EQ(target.At(0, 1), -1.0f);
  image.CopyRect(target.m_xRect, 4, {0, 0, 0, 3}, {0, 0, 3, 2}, &RawTexture<float>::Lerp, &WriteFloat);
  EXPECT_EQ(target.At(0, 0), -1.0f);  // an empty rectangle writes nothing
}

TEST(RawTexture, ExportMagnifiesOrReducesAndFlipsOnlyWhenReducing) {
  RawTexture<float> image;
  ASSERT_EQ(image.Create(Desc(4, 4)), 0);
  for (int i = 0; i < 16; ++i) image.GetBuffer()[i] = float(i);  // memory order

  ImageDesc small;
  small.uiWidth = small.uiHeight = 2;
  Target reduced(2, 2);
  image.Export(reduced.m_xRect, small, 4, {0, 0, 2, 2}, {0, 0, 4, 4}, &RawTexture<float>::MeansPixel,
               &RawTexture<float>::Lerp, &WriteFloat, false);
  // Blocks of 2 × 2; destination row 0 takes memory rows from H − 1 upwards.
  EXPECT_EQ(reduced.At(0, 0), 8.0f);
  EXPECT_EQ(reduced.At(1, 0), 10.0f);
  EXPECT_EQ(reduced.At(0, 1), 4.0f);
  Target flipped(2, 2);
  image.Export(flipped.m_xRect, small, 4, {0, 0, 2, 2}, {0, 0, 4, 4}, &RawTexture<float>::MeansPixel,
               &RawTexture<float>::Lerp, &WriteFloat, true);
  EXPECT_EQ(flipped.At(0, 1), reduced.At(0, 0));
  EXPECT_EQ(flipped.At(0, 0), reduced.At(0, 1));

  ImageDesc big;
  big.uiWidth = big.uiHeight = 8;
  Target magnified(8, 8);
  Target magnifiedFlip(8, 8);
  image.Export(magnified.m_xRect, big, 4, {0, 0, 8, 8}, {0, 0, 4, 4}, &RawTexture<float>::MeansPixel,
               &RawTexture<float>::Lerp, &WriteFloat, false);
  image.Export(magnifiedFlip.m_xRect, big, 4, {0, 0, 8, 8}, {0, 0, 4, 4}, &RawTexture<float>::MeansPixel,
               &RawTexture<float>::Lerp, &WriteFloat, true);
  EXPECT_EQ(magnified.m_aData, magnifiedFlip.m_aData);  // flipY ignored
  EXPECT_FLOAT_EQ(magnified.At(0, 0), 12.0f);
  EXPECT_FLOAT_EQ(magnified.At(1, 0), 12.5f);
}

TEST(RawTexture, ExportOfOnePixelSourcesStaysInside) {
  // A 1 × 1 image reduced by blocks that pass its edges: every block is the pixel.
  RawTexture<float> image;
  ASSERT_EQ(image.Create(Desc(1, 1)), 0);
  image.Fill(5.0f);
  ImageDesc desc;
  desc.uiWidth = desc.uiHeight = 1;
  Target target(3, 3);
  image.Export(target.m_xRect, desc, 4, {0, 0, 3, 3}, {0, 0, 1, 1}, &RawTexture<float>::MeansPixel,
               &RawTexture<float>::Lerp, &WriteFloat, false);
  for (float value : target.m_aData) EXPECT_EQ(value, 5.0f);
  // A source rectangle larger than the image.
  RawTexture<float> wide;
  ASSERT_EQ(wide.Create(Desc(2, 1)), 0);
  wide.Fill(3.0f);
  Target other(2, 2);
  wide.Export(other.m_xRect, desc, 4, {0, 0, 2, 2}, {-3, -3, 9, 9}, &RawTexture<float>::MeansPixel,
              &RawTexture<float>::Lerp, &WriteFloat, true);
  for (float value : other.m_aData) EXPECT_EQ(value, 3.0f);
  ImageDesc none;
  wide.Export(other.m_xRect, none, 4, {0, 0, 2, 2}, {0, 0, 2, 1}, &RawTexture<float>::MeansPixel,
              &RawTexture<float>::Lerp, &WriteFloat, false);  // an empty destination image: nothing
}

TEST(RawTexture, InverseYMirrorsRows) {
  struct Case { int height; std::vector<float> before, after; };
  const Case cases[] = {{1, {1, 2}, {1, 2}}, {2, {1, 2, 3, 4}, {3, 4, 1, 2}}, {3, {1, 2, 3, 4, 5, 6}, {5, 6, 3, 4, 1, 2}}};
  for (const Case& c : cases) {
    RawTexture<float> image;
    ASSERT_EQ(image.Create(Desc(2, c.height)), 0);
    std::memcpy(image.GetBuffer(), c.before.data(), c.before.size() * sizeof(float));
    image.InverseY();
    EXPECT_EQ(std::vector<float>(image.GetBuffer(), image.GetBuffer() + c.after.size()), c.after) << c.height;
  }
}

}  // namespace
}  // namespace Arvenne::Graphics
