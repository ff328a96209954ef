#include "racing/controls/race_actions.h"

namespace Arvenne::Racing {

const StringId& Tz5RaceActionId(Tz5RaceAction action) {
  static const StringId s_aIds[] = {
      StringId("ACTION_RACE_ACCELERATE", StringId::ST_Static),
      StringId("ACTION_RACE_BRAKE", StringId::ST_Static),
      StringId("ACTION_RACE_CLUTCH", StringId::ST_Static),
      StringId("ACTION_RACE_HAND_BRAKE", StringId::ST_Static),
      StringId("ACTION_RACE_LEAN_LEFT", StringId::ST_Static),
      StringId("ACTION_RACE_LEAN_RIGHT", StringId::ST_Static),
      StringId("ACTION_RACE_TUCK_IN", StringId::ST_Static),
      StringId("ACTION_RACE_TUCK_OUT", StringId::ST_Static),
      StringId("ACTION_RACE_GEAR_SHIFT_UP", StringId::ST_Static),
      StringId("ACTION_RACE_GEAR_SHIFT_DOWN", StringId::ST_Static),
      StringId("ACTION_RACE_GEAR_SHIFT_R", StringId::ST_Static),
      StringId("ACTION_RACE_GEAR_SHIFT_1", StringId::ST_Static),
      StringId("ACTION_RACE_GEAR_SHIFT_2", StringId::ST_Static),
      StringId("ACTION_RACE_GEAR_SHIFT_3", StringId::ST_Static),
      StringId("ACTION_RACE_GEAR_SHIFT_4", StringId::ST_Static),
      StringId("ACTION_RACE_GEAR_SHIFT_5", StringId::ST_Static),
      StringId("ACTION_RACE_GEAR_SHIFT_6", StringId::ST_Static),
      StringId("ACTION_RACE_GEAR_SHIFT_7", StringId::ST_Static),
  };
  static_assert(sizeof(s_aIds) / sizeof(s_aIds[0]) == static_cast<size_t>(Tz5RaceAction::E_COUNT));
  return s_aIds[static_cast<int>(action)];
}

}  // namespace Arvenne::Racing
