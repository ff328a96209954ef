#include "game/enums/race_enums.h"

#include "game/enums/enum_rows.h"

using HylEnumRows::Counted;

QV_DEFINE_NAME_TABLE(HylRaceInfoEvent,
                     Counted({"Start Game", "Race Start", "Race End2", "Race Respawn", "Career WeekEvent Start"}))
QV_DEFINE_NAME_TABLE(HylRaceEnding, Counted({"Finish", "Restart", "GiveUp", "DNF", "QuitToMainMenu"}))
QV_DEFINE_NAME_TABLE(HylRespawnType,
                     Counted({"Manual", "CarFlipped", "CarStuck", "TooFarFromSpline", "Fall", "Reverse", "Spectators",
                              "HitOpponentCar", "Lake", "RespawnBox", "RepairTire", "WrongCheckpoint"}))
QV_DEFINE_NAME_TABLE(HylPenaltyType, Counted({"ePenaltyPublic", "ePenaltyAntiCheat", "ePenaltyFalseStart",
                                              "ePenaltyAutoRespawn", "ePenaltyManualRespawn", "ePenaltyRepairTyre"}))
QV_DEFINE_NAME_TABLE(HylRaceOutcome, Counted({"Win", "Lose", "Restart", "GiveUp", "Quit"}))
QV_DEFINE_NAME_TABLE(HylAITimeRandomMode, Counted({"REAL_RANDOM", "FIXED_RANDOM", "LUCKY", "UNLUCKY"}))
QV_DEFINE_NAME_TABLE(HylStageTypes, Counted({"ES", "SS", "SSS"}))
QV_DEFINE_NAME_TABLE(HylStageVariant, Counted({"SS1", "SS1R", "SS2", "SS2R", "SS3", "SS3R", "SS4", "SS4R", "SS5",
                                               "SS5R", "SSS", "ES", "ESR"}))
QV_DEFINE_NAME_TABLE(HylSpeedPerCountry, Counted({"HIGH", "MIDDLE", "LOW"}))
QV_DEFINE_NAME_TABLE(HylPaceNoteTiming, Counted({"VeryEarly", "Early", "Normal", "Late", "VeryLate"}))
QV_DEFINE_NAME_TABLE(HylPaceNoteCategory, Counted({"DEFAULT", "HAIRPIN", "DANGER"}))
QV_DEFINE_NAME_TABLE(HylPaceNoteStyle, Counted({"Detailed", "Accessible"}))
QV_DEFINE_NAME_TABLE(HylPaceNoteMode, Counted({"ALL_PACENOTES", "VOICE_PACENOTES", "NO_PACENOTES"}))
QV_DEFINE_NAME_TABLE(GameCameraViews,
                     Counted({"FollowFar",        "FollowNear",      "Headlights",        "Bonnet",
                              "Cockpit",          "DashCam",         "FixedDebug",        "FreeDebug",
                              "#Scenaric",        "EquipName",       "GoProCockpit2",     "CockpitCentered",
                              "RearView",         "RoofRear",        "BumperRear",        "FrontRightTire",
                              "ReverseBumperLeft", "LeftWindow",     "ReverseBumper",     "Helicopter",
                              "ReverseBonnet",    "Top",             "eGameCameraCount",  "eGameCameraUndef"}))
