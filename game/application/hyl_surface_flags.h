// The game's physical-material flags and surfaces. Material names carry
// markers ("$TARMAC", "$WET", "$2", ...); the generator installed with the
// physical material manager turns them into a flags word, on top of the
// framework's and the racing framework's markers, and the surface functions
// turn a flags word into the game's surface type, which the world physics,
// the skid marks, the car's wheels and the statistics use.
#pragma once

#include <cstdint>

#include "engine/core/color.h"
#include "engine/core/string.h"
#include "game/enums/surface_enums.h"

namespace HylMaterialFlags {
constexpr uint32_t c_uiMetalStatic = 0x80000;     // "METALSTATIC" (no dollar sign)
constexpr uint32_t c_uiPuddle = 0x100000;         // "$PUDDLE"
constexpr uint32_t c_uiLeaves = 0x200000;         // "$LEAVES"
constexpr uint32_t c_uiKerb = 0x400000;           // "$KERB"
constexpr uint32_t c_uiPave = 0x800000;           // "$PAVE"
constexpr uint32_t c_uiDirt = 0x1000000;          // "$DIRT"
constexpr uint32_t c_uiOffRoad = 0x20000000;      // "$OFF"
constexpr uint32_t c_uiWet = 0x40000000;          // "$WET"
constexpr uint32_t c_uiSecondGrade = 0x80000000;  // "$2"
}  // namespace HylMaterialFlags

// The flags word of a material name: the racing framework's flags with the
// game's markers added.
uint32_t HylGenerateMaterialFlags(const Arvenne::String& materialName);
// The surface of a flags word; the end value (no surface) when no surface
// marker is set. The second-grade bit counts only where allowed.
HylSurfaceTypes HylSurfaceTypeFromMaterialFlags(uint32_t flags, bool secondGradeAllowed);
// The inverse mapping: a flags word that gives back the surface (0 for the
// end value or anything unknown).
uint32_t HylSurfaceTypeToMaterialFlags(const HylSurfaceTypes& surface);
// The second-grade bit (bit 31) as 0 or 1.
inline uint32_t GetFlagsTopBit(uint32_t flags) { return flags >> 31; }
// The surface whose physics this one shares (itself when it has its own).
HylSurfaceTypes HylBaseSurfaceType(const HylSurfaceTypes& surface);
bool HylIsWetSurface(const HylSurfaceTypes& surface);

// The colour of a player slot 0 to 7 (cars of remote players, ghosts). A slot
// outside the table is logged and gets slot 0's colour.
Arvenne::Graphics::Color GetPlayerColor(int playerIndex);
