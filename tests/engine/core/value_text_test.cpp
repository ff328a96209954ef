#include "engine/core/value_text.h"

#include <gtest/gtest.h>

#include <cfloat>

using namespace Arvenne;
using namespace Arvenne::Core;

namespace {

TEST(ValueText, BooleansReadTrueOnlyForTrueOrOne) {
  const struct {
    const char* pText;
    bool bValue;
  } cases[] = {{"true", true}, {"True", true}, {"TRUE", true}, {"1", true},   {"yes", false},
               {"2", false},   {" 1", false},  {"", false},    {"true ", false}};
  for (const auto& c : cases) {
    bool value = !c.bValue;
    EXPECT_TRUE(DeserializeBool(value, c.pText)) << c.pText;
    EXPECT_EQ(value, c.bValue) << c.pText;
  }
  String text;
  EXPECT_TRUE(SerializeBool(true, text));
  EXPECT_STREQ(text.c_str(), "1");
  EXPECT_TRUE(SerializeBool(false, text));
  EXPECT_STREQ(text.c_str(), "0");
}

TEST(ValueText, IntegersSkipBlanksIgnoreTailsAndReportMissingNumbers) {
  int value = 5;
  EXPECT_TRUE(DeserializeInt32(value, "  42abc"));
  EXPECT_EQ(value, 42);
  EXPECT_FALSE(DeserializeInt32(value, "abc"));
  EXPECT_EQ(value, 0);

  signed char small = 9;
  EXPECT_FALSE(DeserializeInt8(small, "abc"));
  EXPECT_EQ(small, 9);
  EXPECT_TRUE(DeserializeInt8(small, "200"));
  EXPECT_EQ(small, -56);

  unsigned char byte = 0;
  EXPECT_TRUE(DeserializeUInt8(byte, "300"));
  EXPECT_EQ(byte, 44);

  unsigned int wide = 0;
  EXPECT_TRUE(DeserializeUInt32(wide, "4294967295"));
  EXPECT_EQ(wide, 4294967295u);
}

TEST(ValueText, SixtyFourBitValuesWriteSignedAndReadBack) {
  String text;
  EXPECT_TRUE(SerializeUInt64(UINT64_MAX, text));
  EXPECT_STREQ(text.c_str(), "-1");
  uint64_t value = 0;
  EXPECT_TRUE(DeserializeUInt64(value, text));
  EXPECT_EQ(value, UINT64_MAX);
}

TEST(ValueText, WritersFormatAsTheirTypes) {
  String text;
  EXPECT_TRUE(SerializeFloat(0.5f, text));
  EXPECT_STREQ(text.c_str(), "0.5");
  EXPECT_TRUE(SerializeInt32(-7, text));
  EXPECT_STREQ(text.c_str(), "-7");
  EXPECT_TRUE(SerializeUInt32(4000000000u, text));
  EXPECT_STREQ(text.c_str(), "4000000000");
  float real = 0.0f;
  EXPECT_TRUE(DeserializeFloat(real, " 2.25"));
  EXPECT_EQ(real, 2.25f);

  StringId id;
  EXPECT_TRUE(DeserializeStringId(id, "Name"));
  EXPECT_EQ(id, StringId("Name"));
  EXPECT_TRUE(SerializeStringId(id, text));
  EXPECT_STREQ(text.c_str(), "Name");

  WString wide;
  EXPECT_TRUE(DeserializeWString(wide, "ab"));
  EXPECT_EQ(wide, WString(u"ab"));
  EXPECT_TRUE(SerializeWString(wide, text));
  EXPECT_STREQ(text.c_str(), "ab");
}

// The reflection system's accessor of one member, reduced to what the
// property forms use.
struct IntMember {
  using value_type = int;
  int* pValue;
  void Read(int& out) const { out = *pValue; }
  void Write(const int& in) { *pValue = in; }
};

TEST(ValueText, PropertyFormsWriteBackOnlyOnSuccess) {
  int stored = 3;
  IntMember member{&stored};
  EXPECT_TRUE(DeserializeInt32Property(member, "12"));
  EXPECT_EQ(stored, 12);
  EXPECT_FALSE(DeserializeInt32Property(member, "x"));
  EXPECT_EQ(stored, 12);
  String text;
  EXPECT_TRUE(SerializeInt32Property(member, text));
  EXPECT_STREQ(text.c_str(), "12");

  int* pointer = &stored;
  EXPECT_TRUE(DeserializeInt32Ptr(pointer, "8"));
  EXPECT_EQ(stored, 8);
}

TEST(ValueText, DisplayTextsAndLargestValues) {
  EXPECT_STREQ(GetTypeAsString(0.5f).c_str(), "0.500000");
  EXPECT_STREQ(GetTypeAsString(true).c_str(), "true");
  EXPECT_STREQ(GetTypeAsString(-3).c_str(), "-3");
  EXPECT_STREQ(GetTypeAsString(4294967295u).c_str(), "4294967295");
  EXPECT_STREQ(GetTypeAsString(int64_t(-9000000000)).c_str(), "-9000000000");
  EXPECT_STREQ(GetTypeAsString(UINT64_MAX).c_str(), "18446744073709551615");
  EXPECT_STREQ(GetTypeAsString(String("text")).c_str(), "text");

  EXPECT_EQ(MaxValue<bool>(), true);
  EXPECT_EQ(MaxValue<signed char>(), 127);
  EXPECT_EQ(MaxValue<unsigned char>(), 255);
  EXPECT_EQ(MaxValue<int>(), 2147483647);
  EXPECT_EQ(MaxValue<unsigned int>(), 0xFFFFFFFFu);
  EXPECT_EQ(MaxValue<float>(), FLT_MAX);
  EXPECT_EQ(MaxValue<double>(), 2147483647.0);
  EXPECT_TRUE(MaxValue<String>().empty());
}

}  // namespace
