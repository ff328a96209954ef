#include "zvr/physics/zvr_flags_registerer.h"

#include <gtest/gtest.h>

namespace {

TEST(ZVRFlagsRegisterer, EachMarkerSetsItsBit) {
  struct Case {
    const char* name;
    uint32_t flags;
  };
  const Case cases[] = {
      {"", 0x8},
      {"road", 0x8},
      {"$CCAM", 0x1 | 0x8},
      {"$CBLOCK", 0x2 | 0x8},
      {"$PBLOCK", 0x4 | 0x8},
      {"$INNOBLOCK", 0x0},
      {"$ROCK", 0x10 | 0x8},
      {"$WOOD", 0x20 | 0x8},
      {"$METAL", 0x40 | 0x8},
      {"$GLASS", 0x80 | 0x8},
      {"$WATER", 0x100 | 0x8},
      {"$PLASTIC", 0x200 | 0x8},
      {"$GRASS", 0x400 | 0x8},
      {"$SAND", 0x800 | 0x8},
      {"$MUD", 0x1000 | 0x8},
      {"$WETGRAVEL", 0x2000 | 0x8},
      {"$TARMAC", 0x4000 | 0x8},
      {"$GRAVEL", 0x8000 | 0x8},
      {"$SNOW", 0x10000 | 0x8},
      {"$DEEPSNOW", 0x20000 | 0x8},
      {"$ICE", 0x40000 | 0x8},
      // Anywhere in the name, several at once, case-sensitive.
      {"road_$TARMAC_$CBLOCK_x", 0x4000 | 0x2 | 0x8},
      {"fence$WOOD$INNOBLOCK", 0x20},
      {"$tarmac", 0x8},
      {"TARMAC", 0x8},
      {"$TARMA", 0x8},
  };
  for (const Case& c : cases) EXPECT_EQ(ZVRFlagsRegisterer(c.name), c.flags) << c.name;
}

}  // namespace
