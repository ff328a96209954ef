// Enumerations of the input layer (control identifiers of pads, keyboards
// and pointers, the joystick state's axes, wheel makers, device families,
// action types, binding states) and the camera-mode transitions, with their
// name tables.
#pragma once

#include "engine/core/name_table.h"

namespace Arvenne::Input {

// Generic axis and button names share values with the pad's own names; a
// look-up by value finds the pad's name, which comes first.
QV_VALUED_NAME_TABLE_ENUM(GamePadDeviceControlId);
// Values are the keyboard scan codes; codes without a key have no row.
QV_VALUED_NAME_TABLE_ENUM(KeyboardDeviceControlId);
QV_NAME_TABLE_ENUM(PointerDeviceControlId);
// The data word of each row is the byte offset of that axis or slider in the
// joystick state record.
QV_NAME_TABLE_ENUM(DirectInputState);
QV_NAME_TABLE_ENUM(WheelFamily);
QV_VALUED_NAME_TABLE_ENUM(EnumDeviceFamily);  // single bits; a set of families is their or
QV_NAME_TABLE_ENUM(ActionType);
QV_NAME_TABLE_ENUM(BindState);

}  // namespace Arvenne::Input

QV_NAME_TABLE_ENUM(CameraModeTransitionType);
