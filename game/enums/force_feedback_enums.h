// Force feedback on wheels and vibration on pads: the configuration keys
// (the readers step through a table and use each row's name as a Lua key),
// the effect channels, the pad's motors and the options screen's items.
#pragma once

#include "engine/core/value_string_enum.h"

QV_VALUE_NAME_TABLE_ENUM(HylFFBSoftwareParameter);
QV_VALUE_NAME_TABLE_ENUM(HylFFBStrength);
QV_VALUE_NAME_TABLE_ENUM(HylFFBHardwareParameter);
// The motor number the vibration output passes to the device is the data.
QV_VALUE_NAME_TABLE_ENUM(HylVibrationMotor);
QV_VALUE_NAME_TABLE_ENUM(HylVibrationEvent);
QV_VALUE_NAME_TABLE_ENUM(HylFFBTestItem);
QV_VALUE_NAME_TABLE_ENUM(HylFFBForceItem);
QV_VALUE_NAME_TABLE_ENUM(HylFFBVibrationItem);
QV_VALUE_NAME_TABLE_ENUM(HylControlsSection);
