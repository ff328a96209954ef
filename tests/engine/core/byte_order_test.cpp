#include "engine/core/byte_order.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace Arvenne::Core;

TEST(ByteOrder, InPlaceSwapsWholeUnitsOnly) {
  unsigned int words[2] = {0x11223344u, 0x55667788u};
  EndianSwap32(words, 6);
  EXPECT_EQ(words[0], 0x44332211u);
  EXPECT_EQ(words[1], 0x55667788u);

  unsigned short halves[3] = {0x1122, 0x3344, 0x5566};
  EndianSwap16(halves, 5);
  EXPECT_EQ(halves[0], 0x2211);
  EXPECT_EQ(halves[1], 0x4433);
  EXPECT_EQ(halves[2], 0x5566);
}

TEST(ByteOrder, CopiesInPlaceReverseEachUnit) {
  uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  EndianSwapCopy64(bytes, bytes, 10);
  EXPECT_EQ((std::vector<uint8_t>(bytes, bytes + 10)), (std::vector<uint8_t>{8, 7, 6, 5, 4, 3, 2, 1, 9, 10}));
  EndianSwapCopy16(bytes, bytes, 3);
  EXPECT_EQ((std::vector<uint8_t>(bytes, bytes + 3)), (std::vector<uint8_t>{7, 8, 6}));
}

TEST(ByteOrder, CopiesReverseEachUnitAtAnyAlignment) {
  alignas(4) uint8_t source[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  for (int offset = 0; offset < 2; ++offset) {
    SCOPED_TRACE(offset);
    alignas(4) uint8_t out[12] = {};
    EndianSwapCopy16(source + offset, out + offset, 9);
    const uint8_t* in = source + offset;
    for (int i = 0; i < 8; i += 2) {
      EXPECT_EQ(out[offset + i], in[i + 1]);
      EXPECT_EQ(out[offset + i + 1], in[i]);
    }
    EXPECT_EQ(out[offset + 8], in[8]);  // the odd last byte is copied as it is

    uint8_t out32[12] = {};
    EndianSwapCopy32(in, out32, 10);
    EXPECT_EQ((std::vector<uint8_t>(out32, out32 + 10)),
              (std::vector<uint8_t>{in[3], in[2], in[1], in[0], in[7], in[6], in[5], in[4], in[8], in[9]}));

    uint8_t out64[12] = {};
    EndianSwapCopy64(in, out64, 11);
    EXPECT_EQ((std::vector<uint8_t>(out64, out64 + 11)),
              (std::vector<uint8_t>{in[7], in[6], in[5], in[4], in[3], in[2], in[1], in[0], in[8], in[9], in[10]}));
  }
}

TEST(ByteOrder, CopyOfNothingTouchesNothing) {
  uint8_t in[4] = {1, 2, 3, 4}, out[4] = {9, 9, 9, 9};
  EndianSwapCopy16(in, out, 0);
  EndianSwapCopy32(in, out, -4);
  EndianSwapCopy64(in, out, -8);
  EXPECT_EQ(out[0], 9);
  EXPECT_EQ(out[3], 9);
}
