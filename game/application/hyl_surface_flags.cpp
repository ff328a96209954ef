#include "game/application/hyl_surface_flags.h"

#include <cstring>

#include "engine/core/log.h"
#include "game/enums/race_enums.h"
#include "racing/race/flags_registerer.h"
#include "zvr/physics/zvr_flags_registerer.h"

namespace {

// The rows of HylSurfaceTypes (each row's value is its position).
enum Surface : int {
  GRAVEL, GRAVEL2, WETGRAVEL, WETGRAVEL2, GRAVELOFF, WETGRAVELOFF,
  TARMAC, TARMAC2, WETTARMAC, WETTARMAC2, DIRT, WETDIRT,
  DIRTOFF, WETDIRTOFF, SAND, WETSAND, SANDOFF, WETSANDOFF,
  SNOW, SNOWOFF, KERB, WETKERB, ICE, LEAVES,
  WETLEAVES, METAL, WETMETAL, PAVE, WETPAVE, ROCK,
  WETROCK, GRASS, WETGRASS, WOOD, WETWOOD, WATER,
  PUDDLE, PLASTIC, METALSTATIC, NO_SURFACE
};

HylSurfaceTypes Make(int value) {
  HylSurfaceTypes surface;
  surface = value;
  return surface;
}

struct Marker {
  const char* pText;
  uint32_t uiBit;
};

constexpr Marker c_aGameMarkers[] = {
    {"$2", HylMaterialFlags::c_uiSecondGrade}, {"$WET", HylMaterialFlags::c_uiWet},
    {"$OFF", HylMaterialFlags::c_uiOffRoad},   {"$DIRT", HylMaterialFlags::c_uiDirt},
    {"$PAVE", HylMaterialFlags::c_uiPave},     {"$KERB", HylMaterialFlags::c_uiKerb},
    {"$LEAVES", HylMaterialFlags::c_uiLeaves}, {"$PUDDLE", HylMaterialFlags::c_uiPuddle},
    {"METALSTATIC", HylMaterialFlags::c_uiMetalStatic},
};

// Picks the wet or dry form.
int WetOr(bool wet, int dry, int wetForm) { return wet ? wetForm : dry; }

}  // namespace

uint32_t HylGenerateMaterialFlags(const Arvenne::String& materialName) {
  uint32_t flags = Arvenne::Racing::Tz5FlagsRegisterer(materialName);
  const char* name = materialName.c_str();
  for (const Marker& marker : c_aGameMarkers)
    if (std::strstr(name, marker.pText) != nullptr) flags |= marker.uiBit;
  return flags;
}

HylSurfaceTypes HylSurfaceTypeFromMaterialFlags(uint32_t flags, bool secondGradeAllowed) {
  using namespace ZVRMaterialFlags;
  using namespace HylMaterialFlags;
  const bool wet = (flags & c_uiWet) != 0;
  const bool off = (flags & c_uiOffRoad) != 0;
  const bool second = secondGradeAllowed && (flags & c_uiSecondGrade) != 0;
  const int grade = (second ? 1 : 0) + (wet ? 2 : 0);
  if (flags & c_uiGravel) return Make(off ? WetOr(wet, GRAVELOFF, WETGRAVELOFF) : GRAVEL + grade);
  if (flags & c_uiDirt) return Make(off ? WetOr(wet, DIRTOFF, WETDIRTOFF) : WetOr(wet, DIRT, WETDIRT));
  if (flags & c_uiTarmac) return Make(TARMAC + grade);
  if (flags & c_uiSand) return Make(off ? WetOr(wet, SANDOFF, WETSANDOFF) : WetOr(wet, SAND, WETSAND));
  if (flags & c_uiSnow) return Make(off ? SNOWOFF : SNOW);
  if (flags & c_uiWood) return Make(WetOr(wet, WOOD, WETWOOD));
  if (flags & c_uiPave) return Make(WetOr(wet, PAVE, WETPAVE));
  if (flags & c_uiIce) return Make(ICE);
  if (flags & c_uiKerb) return Make(WetOr(wet, KERB, WETKERB));
  if (flags & c_uiMetal) return Make(WetOr(wet, METAL, WETMETAL));
  if (flags & c_uiGrass) return Make(WetOr(wet, GRASS, WETGRASS));
  if (flags & c_uiLeaves) return Make(WetOr(wet, LEAVES, WETLEAVES));
  if (flags & c_uiRock) return Make(WetOr(wet, ROCK, WETROCK));
  if (flags & c_uiPlastic) return Make(PLASTIC);
  if (flags & c_uiWater) return Make(WATER);
  if (flags & c_uiPuddle) return Make(PUDDLE);
  if (flags & c_uiMetalStatic) return Make(METALSTATIC);
  return Make(NO_SURFACE);
}

uint32_t HylSurfaceTypeToMaterialFlags(const HylSurfaceTypes& surface) {
  using namespace ZVRMaterialFlags;
  using namespace HylMaterialFlags;
  constexpr uint32_t wet = c_uiWet;
  constexpr uint32_t off = c_uiOffRoad;
  constexpr uint32_t second = c_uiSecondGrade;
  static constexpr uint32_t s_aFlags[NO_SURFACE] = {
      c_uiGravel, c_uiGravel | second, c_uiGravel | wet, c_uiGravel | wet | second,
      c_uiGravel | off, c_uiGravel | wet | off,
      c_uiTarmac, c_uiTarmac | second, c_uiTarmac | wet, c_uiTarmac | wet | second,
      c_uiDirt, c_uiDirt | wet, c_uiDirt | off, c_uiDirt | wet | off,
      c_uiSand, c_uiSand | wet, c_uiSand | off, c_uiSand | wet | off,
      c_uiSnow, c_uiSnow | off, c_uiKerb, c_uiKerb | wet, c_uiIce,
      c_uiLeaves, c_uiLeaves | wet, c_uiMetal, c_uiMetal | wet, c_uiPave, c_uiPave | wet,
      c_uiRock, c_uiRock | wet, c_uiGrass, c_uiGrass | wet, c_uiWood, c_uiWood | wet,
      c_uiWater, c_uiPuddle, c_uiPlastic, c_uiMetalStatic,
  };
  const int value = surface.GetIntValue();
  return value >= 0 && value < NO_SURFACE ? s_aFlags[value] : 0u;
}

HylSurfaceTypes HylBaseSurfaceType(const HylSurfaceTypes& surface) {
  const int value = surface.GetIntValue();
  switch (value) {
    case GRAVEL2: case KERB: case WETLEAVES: return Make(GRAVEL);
    case WETGRAVEL2: case WETKERB: return Make(WETGRAVEL);
    case WETGRAVELOFF: return Make(GRAVELOFF);
    case TARMAC2: case PAVE: case ROCK: case WOOD: return Make(TARMAC);
    case WETTARMAC2: case LEAVES: case WETROCK: case WETWOOD: return Make(WETTARMAC);
    case WETDIRTOFF: return Make(DIRTOFF);
    case WETSANDOFF: return Make(SANDOFF);
    case METAL: case WETMETAL: return Make(SNOW);
    default: return surface;
  }
}

bool HylIsWetSurface(const HylSurfaceTypes& surface) {
  return (HylSurfaceTypeToMaterialFlags(surface) & HylMaterialFlags::c_uiWet) != 0;
}

bool GameCameraViews::IsInteriorView(const GameCameraViews& view) {
  switch (view.GetIntValue()) {
    case 4:   // Cockpit
    case 5:   // DashCam
    case 10:  // GoProCockpit2
    case 11:  // CockpitCentered
      return true;
    default:
      return false;
  }
}

Arvenne::Graphics::Color GetPlayerColor(int playerIndex) {
  static constexpr unsigned char s_aRows[8][3] = {
      {96, 150, 222}, {217, 201, 53}, {124, 201, 68}, {222, 81, 81},
      {235, 73, 196}, {76, 217, 222}, {155, 81, 222}, {229, 155, 7},
  };
  if (playerIndex < 0 || playerIndex >= 8) {
    QV_LOG_ERROR(Arvenne::Core::LOG_GAME, "GetPlayerColor", "No colour for player slot %d (0 to 7): slot 0's is used",
                 playerIndex);
    playerIndex = 0;
  }
  const unsigned char* row = s_aRows[playerIndex];
  return Arvenne::Graphics::Color(row[0] / 255.0f, row[1] / 255.0f, row[2] / 255.0f, 1.0f);
}
