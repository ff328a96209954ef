// The framework's step in the chain that turns a physical material's name
// into its flags word: markers written into material names ("$TARMAC",
// "$PBLOCK", ...) become bits that the world physics, the cameras and the
// car's wheels test. The racing framework and the game add their own markers
// on top of this result.
#pragma once

#include <cstdint>

#include "engine/core/string.h"

namespace ZVRMaterialFlags {
constexpr uint32_t c_uiCameraCollision = 0x1;    // "$CCAM"
constexpr uint32_t c_uiCameraBlock = 0x2;        // "$CBLOCK"
constexpr uint32_t c_uiPlayerBlock = 0x4;        // "$PBLOCK"
constexpr uint32_t c_uiBlock = 0x8;              // always, unless "$INNOBLOCK"
constexpr uint32_t c_uiRock = 0x10;
constexpr uint32_t c_uiWood = 0x20;
constexpr uint32_t c_uiMetal = 0x40;
constexpr uint32_t c_uiGlass = 0x80;
constexpr uint32_t c_uiWater = 0x100;
constexpr uint32_t c_uiPlastic = 0x200;
constexpr uint32_t c_uiGrass = 0x400;
constexpr uint32_t c_uiSand = 0x800;
constexpr uint32_t c_uiMud = 0x1000;
constexpr uint32_t c_uiWetGravel = 0x2000;
constexpr uint32_t c_uiTarmac = 0x4000;
constexpr uint32_t c_uiGravel = 0x8000;
constexpr uint32_t c_uiSnow = 0x10000;
constexpr uint32_t c_uiDeepSnow = 0x20000;
constexpr uint32_t c_uiIce = 0x40000;
}  // namespace ZVRMaterialFlags

// The framework's flags of a material name: one bit per marker found
// anywhere in the name (case-sensitive), plus the block bit unless the name
// holds "$INNOBLOCK".
uint32_t ZVRFlagsRegisterer(const Arvenne::String& name);
