// The game's flag enumerations (stage variants that decide which level actors
// load, reasons for forcing the pause, event restrictions) and the race's and
// car's small plain enumerations. A flag table has three rows per flag: the
// flag's name (its bit number as value, its mask as data), the name with
// "_FLAG" (the mask as value) and the name with "_IMPL" (the bit number), so
// a name reads as a bit number or as a mask. The static s_oFlags instances
// are what a Bitfield takes to name its bits.
#pragma once

#include "engine/core/value_string_enum.h"

QV_VALUE_MASK_NAME_TABLE_ENUM(HylSelectiveLoadMask);
QV_VALUE_MASK_NAME_TABLE_ENUM(HylForcePauseReason);
QV_VALUE_MASK_NAME_TABLE_ENUM(HylEventRestriction);

QV_VALUE_NAME_TABLE_ENUM(HylBonusMalusType);
QV_VALUE_NAME_TABLE_ENUM(HylPodiumState);
// Also the node names of the wheels in the car model.
QV_VALUE_NAME_TABLE_ENUM(HylWheelId);
QV_VALUE_NAME_TABLE_ENUM(HylCarPartGroup);
