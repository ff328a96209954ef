#include "engine/game/raw_index_coef.h"

#include <gtest/gtest.h>

namespace Arvenne::Game {
namespace {

// Old-format pixels from their four memory bytes.
Core::Color32 Old(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
  Core::Color32 pixel;
  uint8_t* bytes = reinterpret_cast<uint8_t*>(&pixel);
  bytes[0] = b0, bytes[1] = b1, bytes[2] = b2, bytes[3] = b3;
  return pixel;
}

TEST(RawIndexCoefOld, FieldsAndLayerCounts) {
  struct Case { Core::Color32 pixel; int layers; int coef2; };
  const Case cases[] = {{Old(4, 77, 255, 0x99), 1, -77},
                        {Old(4, 55, 200, 0x12), 2, 0},
                        {Old(4, 100, 100, 0x12), 3, 55},
                        {Old(4, 0, 0, 0), 3, 255}};
  for (const Case& c : cases) {
    EXPECT_EQ(RawIndexCoefOld::GetLayerCount(c.pixel), c.layers);
    EXPECT_EQ(RawIndexCoefOld::GetCoefLayer2(c.pixel), c.coef2);
  }
  const Core::Color32 pixel = Old(9, 55, 200, 0x3A);
  EXPECT_EQ(RawIndexCoefOld::GetIndexLayer0(pixel), 9);
  EXPECT_EQ(RawIndexCoefOld::GetIndexLayer1(pixel), 3);
  EXPECT_EQ(RawIndexCoefOld::GetIndexLayer2(pixel), 10);
  EXPECT_EQ(RawIndexCoefOld::GetCoefLayer0(pixel), 200);
  EXPECT_EQ(RawIndexCoefOld::GetCoefLayer1(pixel), 55);
}

TEST(RawIndexCoefOld, SettersKeepTheOtherNibble) {
  Core::Color32 pixel = Old(0, 0, 0, 0x30);
  RawIndexCoefOld::SetIndexLayer2(pixel, 0x1F);
  EXPECT_EQ(RawIndexCoefOld::GetIndexLayer2(pixel), 15);
  EXPECT_EQ(RawIndexCoefOld::GetIndexLayer1(pixel), 3);
  RawIndexCoefOld::SetIndexLayer1(pixel, 0x12);
  EXPECT_EQ(RawIndexCoefOld::GetIndexLayer1(pixel), 2);
  EXPECT_EQ(RawIndexCoefOld::GetIndexLayer2(pixel), 15);
  RawIndexCoefOld::SetIndexLayer0(pixel, 200);
  RawIndexCoefOld::SetCoefLayer0(pixel, 10);
  RawIndexCoefOld::SetCoefLayer1(pixel, 20);
  EXPECT_EQ(pixel, Old(200, 20, 10, 0x2F));
}

TEST(RawIndexCoef, EmptyByDefaultAndColourWriters) {
  RawIndexCoef map;
  RawIndexCoefOld old;
  EXPECT_EQ(map.GetBuffer(), nullptr);
  EXPECT_EQ(map.GetWidth(), 0);
  EXPECT_EQ(old.GetHeight(), 0);
  EXPECT_EQ(old.GetFlags(), 0u);

  uint8_t out[4] = {};
  RawIndexCoef::CopyPixelToColor(out, IndexCoefPixel(0x85, 0xC2, 77));
  EXPECT_EQ(out[0], 77);
  EXPECT_EQ(out[1], 0x42);
  EXPECT_EQ(out[2], 0x05);
  EXPECT_EQ(out[3], 0xFF);
  RawIndexCoef::CopyPixelToColor(out, IndexCoefPixel(0x85, 0x02, 1), 0x10);
  EXPECT_EQ(out[3], 0x90);  // the pixel's flag sets bit 7 of the alpha
  RawIndexCoef::CopyPixelToColor(out, IndexCoefPixel(0x05, 0x02, 1), 0x10);
  EXPECT_EQ(out[3], 0x10);
}

}  // namespace
}  // namespace Arvenne::Game
