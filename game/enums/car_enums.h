// Car models, set-up categories and parameters, the physics properties a
// dynamic modifier changes, repairable parts, wheel drives and tyre kinds.
// Most are published to scripts so that the factory files name members
// through them.
#pragma once

#include "engine/core/value_string_enum.h"

// The model a car record is built on, with the text id of its display name.
QV_SCRIPT_NAME_TABLE_ENUM(HylCarShape, "HylCarShape");
QV_SCRIPT_NAME_TABLE_ENUM(HylCarTuningCategory, "HylCarTuningCategory");
// The 33 set-up parameters in set-up order.
QV_SCRIPT_NAME_TABLE_ENUM(HylCarTuningParameter, "HylCarTuningParameter");
QV_SCRIPT_NAME_TABLE_ENUM(HylDynaModifierProp, "HylDynaModifierProp");
QV_SCRIPT_NAME_TABLE_ENUM(HylRepairPart, "HylRepairPart");
QV_SCRIPT_NAME_TABLE_ENUM(HylWheelDrive, "HylWheelDrive");
QV_SCRIPT_NAME_TABLE_ENUM(HylTyreType, "HylTyreType");
QV_SCRIPT_NAME_TABLE_ENUM(HylTyreSubType, "HylTyreSubType");
// Five real compounds, then their count and the undefined compound.
QV_SCRIPT_NAME_TABLE_ENUM(HylTyreCompound, "HylTyreCompound");
QV_SCRIPT_NAME_TABLE_ENUM(HylTyrePosition, "HylTyrePosition");
