// The race actions the controllers and input filters read, by index, with
// their names hashed once: the filters read them every physics step.
#pragma once

#include "engine/core/string_id.h"

namespace Arvenne::Racing {

enum class Tz5RaceAction : int {
  E_ACCELERATE,
  E_BRAKE,
  E_CLUTCH,
  E_HAND_BRAKE,
  E_LEAN_LEFT,
  E_LEAN_RIGHT,
  E_TUCK_IN,
  E_TUCK_OUT,
  E_GEAR_SHIFT_UP,
  E_GEAR_SHIFT_DOWN,
  E_GEAR_SHIFT_R,
  E_GEAR_SHIFT_1,
  E_GEAR_SHIFT_2,
  E_GEAR_SHIFT_3,
  E_GEAR_SHIFT_4,
  E_GEAR_SHIFT_5,
  E_GEAR_SHIFT_6,
  E_GEAR_SHIFT_7,
  E_COUNT
};

// "ACTION_RACE_ACCELERATE" and so on.
const StringId& Tz5RaceActionId(Tz5RaceAction action);

}  // namespace Arvenne::Racing
