#include "engine/resource/four_cc.h"

#include <gtest/gtest.h>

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
