#include "game/enums/flag_enums.h"

#include "game/enums/enum_rows.h"

using HylEnumRows::Counted;

// Stages and their reverse variants, the podium, four times of day and the
// actors kept out of the running game; placeholders keep the 32 positions.
QV_DEFINE_NAME_TABLE(HylSelectiveLoadMask,
                     QV_MASK_FLAGS("ES1", "ES1R", "ES2", "ES2R", "SS1", "SS1R", "SS2", "SS2R", "SS3", "SS3R", "SS4",
                                   "SS4R", "SS5", "SS5R", "SS6", "SS6R", "Flag17", "Flag18", "Flag19", "Podium",
                                   "TimeEmpty21", "TimeEmpty22", "TimeEmpty23", "TimeEmpty24", "TimeDawn", "TimeNoon",
                                   "TimeEvening", "TimeNight", "Reserve1", "Reserve2", "Reserve3", "NotInRuntime"))
QV_DEFINE_NAME_TABLE(HylForcePauseReason,
                     QV_MASK_FLAGS("E_FORCE_PAUSE_CONTROLLER_LOST", "E_FORCE_PAUSE_FOCUS_LOST"))
QV_DEFINE_NAME_TABLE(HylEventRestriction,
                     QV_MASK_FLAGS("E_NO_PLAY_AGAINST_GHOST", "E_NO_TRACK_SELECTION_SHORTCUT", "E_ONLY_ONE_TABLE"))
const HylSelectiveLoadMask HylSelectiveLoadMask::s_oFlags;
const HylForcePauseReason HylForcePauseReason::s_oFlags;
const HylEventRestriction HylEventRestriction::s_oFlags;

QV_DEFINE_NAME_TABLE(HylBonusMalusType, Counted({"E_DRIFT", "E_JUMP", "E_DAMAGE", "E_OFF_ROAD", "E_PENALTY"}))
QV_DEFINE_NAME_TABLE(HylPodiumState, Counted({"PodiumStateNone", "PodiumStateVehicleMoving",
                                              "PodiumStateShowBehindPilot", "PodiumStateWait",
                                              "PodiumStateLoadSeasonPodium", "PodiumStateShowSeasonPodium",
                                              "PodiumShowSeasonRanking"}))
QV_DEFINE_NAME_TABLE(HylWheelId,
                     Counted({"front_left_wheel", "front_right_wheel", "rear_left_wheel", "rear_right_wheel"}))
QV_DEFINE_NAME_TABLE(HylCarPartGroup,
                     Counted({"Tyres", "Aero", "Suspension", "Gearbox", "Steering", "Turbo", "Engine", "Brakes"}))
