// Music and interface sounds, the vehicle particle spawners, impact
// materials and the dirt layers' texture slots. The sound and particle
// tables' names are resource paths (the sound event, the spawner inside its
// effect file) and keep their mixed case.
#pragma once

#include "engine/core/value_string_enum.h"

QV_VALUE_NAME_TABLE_ENUM(HylMusic);
// Values 11 and 32 play the same event.
QV_VALUE_NAME_TABLE_ENUM(HylGuiSound);
// The data is the number of effect instances kept for the spawner; rows 3 to
// 5 name one spawner as three kinds.
QV_VALUE_NAME_TABLE_ENUM(HylParticleSpawner);
// The data is the material bit mask; a record on the end row matches no
// impact.
QV_SCRIPT_NAME_TABLE_ENUM(HylImpactMaterial, "HylImpactMaterial");
QV_VALUE_NAME_TABLE_ENUM(HylDirtMapSlot);
QV_VALUE_NAME_TABLE_ENUM(HylBaseDirtMapSlot);
QV_VALUE_NAME_TABLE_ENUM(HylBaseDirtWetMapSlot);
