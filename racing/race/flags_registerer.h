// The racing framework's step in the chain that turns a material or mesh
// name into flag bits: the framework's flags, plus the racing line marker.
// The game's generator starts from this result; the driving AI calls it too.
#pragma once

#include <cstdint>

#include "engine/core/string.h"

namespace Arvenne::Racing {

// Set for names that hold "$LINE" anywhere.
constexpr uint32_t c_uiRacingLineFlag = 0x20000;

uint32_t Tz5FlagsRegisterer(const String& name);
// The racing framework's material-flag generator, as installed with the
// physical material manager where no game adds markers of its own.
inline uint32_t Tz5GenerateMaterialFlags(const String& name) { return Tz5FlagsRegisterer(name); }

}  // namespace Arvenne::Racing
