#include "racing/race/flags_registerer.h"

#include <gtest/gtest.h>

#include "zvr/physics/zvr_flags_registerer.h"

namespace {

TEST(Tz5FlagsRegisterer, AddsTheRacingLineToTheFrameworksFlags) {
  struct Case {
    const char* name;
    uint32_t flags;
  };
  const Case cases[] = {
      {"$LINE", 0x20000 | 0x8},
      {"road$LINE", 0x20000 | 0x8},
      {"$LINE_$TARMAC", 0x20000 | 0x4000 | 0x8},
      {"$LIN", 0x8},
      {"LINE", 0x8},
      {"$line", 0x8},
      {"$TARMAC$INNOBLOCK", 0x4000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Arvenne::Racing::Tz5FlagsRegisterer(c.name), c.flags) << c.name;
    EXPECT_EQ(Arvenne::Racing::Tz5GenerateMaterialFlags(c.name), c.flags) << c.name;
  }
  // Every framework marker passes through unchanged.
  EXPECT_EQ(Arvenne::Racing::Tz5FlagsRegisterer("$ICE$GRAVEL"), ZVRFlagsRegisterer("$ICE$GRAVEL"));
}

}  // namespace
