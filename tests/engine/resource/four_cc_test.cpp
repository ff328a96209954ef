#include "engine/resource/four_cc.h"

#include <gtest/gtest.h>

#include "engine/resource/byte_order.h"

using namespace Arvenne;
using namespace Arvenne::Core;

TEST(FourCC, FirstCharacterIsTheLowByte) {
  EXPECT_EQ(FourCC(String("RIFF")), 0x46464952u);
  EXPECT_EQ(FourCC::FromText("RIFF"), FourCC('R', 'I', 'F', 'F'));
  EXPECT_EQ(FourCC(0x41u, 0x42u, 0x43u, 0x44u).ToString(), String("ABCD"));
  EXPECT_EQ(FourCC(), 0u);
}

TEST(FourCC, TextStopsAtTheFirstZeroByte) {
  EXPECT_EQ(FourCC('A', 0, 'C', 'D').ToString(), String("A"));
  EXPECT_EQ(FourCC(0u).ToString(), String(""));
}

TEST(FourCC, CharactersByIndex) {
  const FourCC code = FourCC::FromText("LIST");
  EXPECT_EQ(code[0], 'L');
  EXPECT_EQ(code[3], 'T');
  EXPECT_EQ(code[4], '\0');
}

TEST(FourCC, ShortTextLeavesMissingBytesZero) {
  EXPECT_EQ(FourCC(String("AB")), FourCC('A', 'B', 0, 0));
  EXPECT_EQ(FourCC(String("ABCDEF")), FourCC::FromText("ABCD"));
}

TEST(FourCC, AssignAndCompareWithPlainValues) {
  FourCC code;
  code = 0x44434241u;
  EXPECT_TRUE(code == 0x44434241u);
  EXPECT_TRUE(code != 0x44434242u);
  EXPECT_NE(code, FourCC::FromText("ABCE"));
  EXPECT_EQ(static_cast<uint32_t>(code), 0x44434241u);
}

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
  }
}

TEST(ByteOrder, CopyOfNothingTouchesNothing) {
  uint8_t in[4] = {1, 2, 3, 4}, out[4] = {9, 9, 9, 9};
  EndianSwapCopy16(in, out, 0);
  EndianSwapCopy32(in, out, -4);
  EXPECT_EQ(out[0], 9);
  EXPECT_EQ(out[3], 9);
}
