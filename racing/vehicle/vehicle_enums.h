// Enumerations of the racing vehicle whose names configuration files, level
// data and Lua use: who controls a car, how the pad treats both pedals, the
// state of a breakable part and where on the car a part sits or a force acts.
#pragma once

#include "engine/core/name_table.h"

namespace Arvenne::Racing {

QV_NAME_TABLE_ENUM(Tz5ControlType);      // the vehicle's "Control"
QV_NAME_TABLE_ENUM(Tz5DriftStyle);       // the vehicle's "Drift Style"
// The kind of a breakable part's state (`Clean`, `Break`, `Physic`); the
// saved damage of a part is the record Tz5BreakableState.
QV_NAME_TABLE_ENUM(BreakableElementType);
QV_NAME_TABLE_ENUM(Tz5VehicleLocation);

}  // namespace Arvenne::Racing
