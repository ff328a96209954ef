#include "game/application/hyl_surface_flags.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/physics/physics_material.h"
#include "game/application/hyl_game_engine.h"
#include "game/application/hyl_game_steps.h"
#include "game/enums/race_enums.h"
#include "tests/support/log_capture.h"

namespace {

std::string SurfaceName(const HylSurfaceTypes& surface) {
  const char* name = surface.GetName();
  return name ? name : "<none>";
}

HylSurfaceTypes Surface(const char* name) { return HylSurfaceTypes::FromName(name); }

TEST(HylSurfaceFlags, TheGeneratorAddsTheGamesMarkers) {
  struct Case {
    const char* name;
    uint32_t flags;
  };
  const Case cases[] = {
      {"road", 0x8},
      {"$2", 0x80000000u | 0x8},
      {"$WET", 0x40000000 | 0x8},
      {"$OFF", 0x20000000 | 0x8},
      {"$DIRT", 0x1000000 | 0x8},
      {"$PAVE", 0x800000 | 0x8},
      {"$KERB", 0x400000 | 0x8},
      {"$LEAVES", 0x200000 | 0x8},
      {"$PUDDLE", 0x100000 | 0x8},
      {"METALSTATIC", 0x80000 | 0x8},
      // With a dollar sign the framework's metal marker is in the name too.
      {"$METALSTATIC", 0x80000 | 0x40 | 0x8},
      {"$TARMAC$WET$2", 0x4000 | 0x40000000 | 0x80000000u | 0x8},
      // The racing framework's line and the framework's block markers pass.
      {"$LINE$CBLOCK$INNOBLOCK", 0x20000 | 0x2},
      {"$wet", 0x8},
  };
  for (const Case& c : cases) EXPECT_EQ(HylGenerateMaterialFlags(c.name), c.flags) << c.name;
}

TEST(HylSurfaceFlags, MaterialNamesMapToSurfaces) {
  struct Case {
    const char* name;
    bool secondGradeAllowed;
    const char* surface;  // null: no surface (the end value)
  };
  const Case cases[] = {
      {"$GRAVEL", true, "GRAVEL"},
      {"$GRAVEL$2", true, "GRAVEL2"},
      {"$GRAVEL$2", false, "GRAVEL"},
      {"$GRAVEL$WET", true, "WETGRAVEL"},
      {"$GRAVEL$WET$2", true, "WETGRAVEL2"},
      {"$GRAVEL$OFF", true, "GRAVELOFF"},
      {"$GRAVEL$OFF$2", true, "GRAVELOFF"},
      {"$GRAVEL$OFF$WET", true, "WETGRAVELOFF"},
      {"$DIRT", true, "DIRT"},
      {"$DIRT$WET", true, "WETDIRT"},
      {"$DIRT$OFF", true, "DIRTOFF"},
      {"$DIRT$OFF$WET", true, "WETDIRTOFF"},
      {"$TARMAC", true, "TARMAC"},
      {"$TARMAC$2", true, "TARMAC2"},
      {"$TARMAC$WET", true, "WETTARMAC"},
      {"$TARMAC$WET$2", true, "WETTARMAC2"},
      {"$TARMAC$WET$2", false, "WETTARMAC"},
      {"$TARMAC$OFF", true, "TARMAC"},
      {"$SAND", true, "SAND"},
      {"$SAND$WET", true, "WETSAND"},
      {"$SAND$OFF", true, "SANDOFF"},
      {"$SAND$OFF$WET", true, "WETSANDOFF"},
      {"$SNOW", true, "SNOW"},
      {"$SNOW$WET", true, "SNOW"},
      {"$SNOW$OFF", true, "SNOWOFF"},
      {"$WOOD", true, "WOOD"},
      {"$WOOD$WET", true, "WETWOOD"},
      {"$PAVE", true, "PAVE"},
      {"$PAVE$WET", true, "WETPAVE"},
      {"$ICE", true, "ICE"},
      {"$ICE$WET", true, "ICE"},
      {"$KERB", true, "KERB"},
      {"$KERB$WET", true, "WETKERB"},
      {"$METAL", true, "METAL"},
      {"$METAL$WET", true, "WETMETAL"},
      {"$GRASS", true, "GRASS"},
      {"$GRASS$WET", true, "WETGRASS"},
      {"$LEAVES", true, "LEAVES"},
      {"$LEAVES$WET", true, "WETLEAVES"},
      {"$ROCK", true, "ROCK"},
      {"$ROCK$WET", true, "WETROCK"},
      {"$PLASTIC$WET", true, "PLASTIC"},
      {"$WATER", true, "WATER"},
      {"$PUDDLE", true, "PUDDLE"},
      {"METALSTATIC", true, "METALSTATIC"},
      {"$METALSTATIC", true, "METAL"},
      {"$GRAVEL$TARMAC", true, "GRAVEL"},
      {"$TARMAC$DIRT", true, "DIRT"},
      {"road", true, nullptr},
      {"$WET$2$OFF", true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HylSurfaceTypes surface =
        HylSurfaceTypeFromMaterialFlags(HylGenerateMaterialFlags(c.name), c.secondGradeAllowed);
    if (c.surface == nullptr) {
      EXPECT_EQ(surface.GetIntValue(), 39);
    } else {
      EXPECT_EQ(SurfaceName(surface), c.surface);
    }
  }
}

TEST(HylSurfaceFlags, EverySurfaceHasAFlagsWordThatMapsBack) {
  for (int value = 0; value < 39; ++value) {
    HylSurfaceTypes surface;
    surface = value;
    const uint32_t flags = HylSurfaceTypeToMaterialFlags(surface);
    EXPECT_EQ(HylSurfaceTypeFromMaterialFlags(flags, true).GetIntValue(), value) << SurfaceName(surface);
    const std::string name = SurfaceName(surface);
    EXPECT_EQ(HylIsWetSurface(surface), name.rfind("WET", 0) == 0) << name;
    EXPECT_EQ(GetFlagsTopBit(flags), name.back() == '2' ? 1u : 0u) << name;
  }
  HylSurfaceTypes none;
  none = 39;
  EXPECT_EQ(HylSurfaceTypeToMaterialFlags(none), 0u);
  EXPECT_FALSE(HylIsWetSurface(none));
  EXPECT_EQ(GetFlagsTopBit(0x7FFFFFFFu), 0u);
}

TEST(HylSurfaceFlags, BaseSurfaces) {
  const char* const rows[][2] = {
      {"GRAVEL2", "GRAVEL"},       {"KERB", "GRAVEL"},          {"WETLEAVES", "GRAVEL"},
      {"WETGRAVEL2", "WETGRAVEL"}, {"WETKERB", "WETGRAVEL"},    {"WETGRAVELOFF", "GRAVELOFF"},
      {"TARMAC2", "TARMAC"},       {"PAVE", "TARMAC"},          {"ROCK", "TARMAC"},
      {"WOOD", "TARMAC"},          {"WETTARMAC2", "WETTARMAC"}, {"LEAVES", "WETTARMAC"},
      {"WETROCK", "WETTARMAC"},    {"WETWOOD", "WETTARMAC"},    {"WETDIRTOFF", "DIRTOFF"},
      {"WETSANDOFF", "SANDOFF"},   {"METAL", "SNOW"},           {"WETMETAL", "SNOW"},
      // Surfaces with physics of their own.
      {"GRAVEL", "GRAVEL"},        {"WETPAVE", "WETPAVE"},      {"ICE", "ICE"},
      {"SNOWOFF", "SNOWOFF"},      {"METALSTATIC", "METALSTATIC"},
  };
  for (const auto& row : rows) EXPECT_EQ(SurfaceName(HylBaseSurfaceType(Surface(row[0]))), row[1]) << row[0];
}

TEST(HylSurfaceFlags, InteriorViews) {
  for (int value = 0; value < 24; ++value) {
    GameCameraViews view;
    view = value;
    const bool interior = value == 4 || value == 5 || value == 10 || value == 11;
    EXPECT_EQ(GameCameraViews::IsInteriorView(view), interior) << value;
  }
  EXPECT_TRUE(GameCameraViews::IsInteriorView(GameCameraViews::FromName("Cockpit")));
  EXPECT_TRUE(GameCameraViews::IsInteriorView(GameCameraViews::FromName("CockpitCentered")));
  EXPECT_FALSE(GameCameraViews::IsInteriorView(GameCameraViews::FromName("Bonnet")));
}

TEST(HylSurfaceFlags, PlayerColours) {
  const int rows[8][3] = {{96, 150, 222}, {217, 201, 53}, {124, 201, 68}, {222, 81, 81},
                          {235, 73, 196}, {76, 217, 222}, {155, 81, 222}, {229, 155, 7}};
  for (int i = 0; i < 8; ++i) {
    const Arvenne::Graphics::Color colour = GetPlayerColor(i);
    EXPECT_FLOAT_EQ(colour.m_fRed, rows[i][0] / 255.0f) << i;
    EXPECT_FLOAT_EQ(colour.m_fGreen, rows[i][1] / 255.0f) << i;
    EXPECT_FLOAT_EQ(colour.m_fBlue, rows[i][2] / 255.0f) << i;
    EXPECT_FLOAT_EQ(colour.m_fAlpha, 1.0f) << i;
  }
  for (int outside : {-1, 8, 1000}) {
    LogCapture log;
    EXPECT_EQ(GetPlayerColor(outside), GetPlayerColor(0)) << outside;
    EXPECT_EQ(log.Errors().size(), 1u) << outside;
  }
}

TEST(HylSurfaceFlags, TheCreationStepInstallsTheGenerator) {
  const HylGameStepFunction step = HylGameSteps::Find("RegisterGenerateFlagCallback");
  ASSERT_NE(step, nullptr);
  Arvenne::Physics::PhysicalMaterialManager manager;
  Arvenne::Physics::PhysicalMaterialManager* previous =
      Arvenne::Physics::PhysicalMaterialManager::ReplaceInstance(&manager);
  HylGameEngine engine;
  EXPECT_EQ(step(engine), 0);
  EXPECT_EQ(manager.GetGenerateFlagCallback(), &HylGenerateMaterialFlags);
  Arvenne::Physics::PhysicalMaterialManager::ReplaceInstance(previous);
  {
    // Without a manager the step says so and goes on.
    LogCapture log;
    Arvenne::Physics::PhysicalMaterialManager* none = Arvenne::Physics::PhysicalMaterialManager::ReplaceInstance(nullptr);
    EXPECT_EQ(step(engine), 0);
    EXPECT_EQ(log.Records().size(), 1u);
    Arvenne::Physics::PhysicalMaterialManager::ReplaceInstance(none);
  }
}

}  // namespace
