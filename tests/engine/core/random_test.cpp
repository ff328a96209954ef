#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>

using namespace Arvenne::Core;

TEST(Random, StepFollowsTheGeneratorRecurrence) {
  Random generator(5, 3, 7);
  EXPECT_EQ(generator.Next(), 3u * 5u + 7u);
  Random wide(0x100000002ull, 2, 1);
  EXPECT_EQ(wide.Next(), 2 * 0x100000002ull + 1 + 1);
  EXPECT_EQ(Random::ToUnitFloat(0), 0.0f);
  EXPECT_EQ(Random::ToUnitFloat(0xFFFFFFFFu), 1.0f);  // the scale reaches 1 exactly
  EXPECT_EQ(Random::ToUnitFloat(0xFFull), 0.0f);     // bits 0-7 are not used
}

TEST(UniqueId, BitsComeFromTheTimeAndThreeDraws) {
  struct Case {
    uint64_t seconds;
    Random generator;
    uint64_t expected;
  };
  const Case cases[] = {
      {0x123456789ABCull, Random(0, 0, 0), 0x00123456789ABC00ull},
      {0x1000000000005ull, Random(0, 0, 0), 0x0000000000000500ull},  // low 48 bits only
      {0, Random(0, 0, 0xFFFFFFFFu), 0xFFFF0000000000FFull},           // every draw is 255
      {0xFFFFFFFFFFFFull, Random(0, 0, 0xFFFFFFFFu), 0xFFFFFFFFFFFFFFFFull},
  };
  for (Case c : cases) EXPECT_EQ(Random::MakeUniqueId(c.seconds, c.generator), c.expected) << c.seconds;
}

TEST(UniqueId, TextIsEighteenCharactersAndSharesTheTimeWithinASecond) {
  char first[32];
  char second[32];
  std::string a, b;
  // Retry across a second boundary.
  for (int attempt = 0; attempt < 3; ++attempt) {
    ASSERT_TRUE(Random::UniqueId(first, sizeof first));
    ASSERT_TRUE(Random::UniqueId(second, sizeof second));
    a = first;
    b = second;
    if (a.substr(6, 10) == b.substr(6, 10)) break;
  }
  for (const std::string& id : {a, b}) {
    ASSERT_EQ(id.size(), c_uiUniqueIdLength) << id;
    EXPECT_EQ(id.substr(0, 2), "0x");
    for (char c : id.substr(2)) EXPECT_TRUE(std::isdigit(c) || (c >= 'A' && c <= 'F')) << id;
  }
  // Bits 8 to 47 are the hexadecimal digits 7 to 16 of the text (after "0x").
  EXPECT_EQ(a.substr(6, 10), b.substr(6, 10));

  Arvenne::Basic_string<char> asString;
  Random::UniqueId(asString);
  EXPECT_EQ(asString.size(), c_uiUniqueIdLength);

  char tooSmall[c_uiUniqueIdLength];
  EXPECT_FALSE(Random::UniqueId(tooSmall, sizeof tooSmall));
}
