#include "zvr/physics/zvr_flags_registerer.h"

#include <cstring>

namespace {

struct Marker {
  const char* pText;
  uint32_t uiBit;
};

constexpr Marker c_aMarkers[] = {
    {"$CCAM", ZVRMaterialFlags::c_uiCameraCollision},
    {"$CBLOCK", ZVRMaterialFlags::c_uiCameraBlock},
    {"$PBLOCK", ZVRMaterialFlags::c_uiPlayerBlock},
    {"$ROCK", ZVRMaterialFlags::c_uiRock},
    {"$WOOD", ZVRMaterialFlags::c_uiWood},
    {"$METAL", ZVRMaterialFlags::c_uiMetal},
    {"$GLASS", ZVRMaterialFlags::c_uiGlass},
    {"$WATER", ZVRMaterialFlags::c_uiWater},
    {"$PLASTIC", ZVRMaterialFlags::c_uiPlastic},
    {"$GRASS", ZVRMaterialFlags::c_uiGrass},
    {"$SAND", ZVRMaterialFlags::c_uiSand},
    {"$MUD", ZVRMaterialFlags::c_uiMud},
    {"$WETGRAVEL", ZVRMaterialFlags::c_uiWetGravel},
    {"$TARMAC", ZVRMaterialFlags::c_uiTarmac},
    {"$GRAVEL", ZVRMaterialFlags::c_uiGravel},
    {"$SNOW", ZVRMaterialFlags::c_uiSnow},
    {"$DEEPSNOW", ZVRMaterialFlags::c_uiDeepSnow},
    {"$ICE", ZVRMaterialFlags::c_uiIce},
};

}  // namespace

uint32_t ZVRFlagsRegisterer(const Arvenne::String& name) {
  const char* text = name.c_str();
  uint32_t flags = std::strstr(text, "$INNOBLOCK") ? 0u : ZVRMaterialFlags::c_uiBlock;
  for (const Marker& marker : c_aMarkers)
    if (std::strstr(text, marker.pText) != nullptr) flags |= marker.uiBit;
  return flags;
}
