// Race events, endings, respawns, penalties and outcomes, the AI time
// randomness, stage kinds and variants, country speed classes, pace-note
// settings and the race camera views.
#pragma once

#include "engine/core/value_string_enum.h"

// The analytics events the race information is sent under; the names are
// sent as they stand, spaces included.
QV_VALUE_NAME_TABLE_ENUM(HylRaceInfoEvent);
QV_VALUE_NAME_TABLE_ENUM(HylRaceEnding);
QV_VALUE_NAME_TABLE_ENUM(HylRespawnType);
QV_VALUE_NAME_TABLE_ENUM(HylPenaltyType);
QV_VALUE_NAME_TABLE_ENUM(HylRaceOutcome);
QV_SCRIPT_NAME_TABLE_ENUM(HylAITimeRandomMode, "HylAITimeRandomMode");
QV_SCRIPT_NAME_TABLE_ENUM(HylStageTypes, "HylStageTypes");
QV_VALUE_NAME_TABLE_ENUM(HylStageVariant);
QV_SCRIPT_NAME_TABLE_ENUM(HylSpeedPerCountry, "HylSpeedPerCountry");
QV_VALUE_NAME_TABLE_ENUM(HylPaceNoteTiming);
QV_VALUE_NAME_TABLE_ENUM(HylPaceNoteCategory);
QV_VALUE_NAME_TABLE_ENUM(HylPaceNoteStyle);
QV_VALUE_NAME_TABLE_ENUM(HylPaceNoteMode);
// Twenty-two real views, then their count and the undefined view.
// The interior views (the driver's seat, the dashboard, the cameras fixed in
// the cockpit) hide the car's body and play the cabin sounds.
QV_VALUE_NAME_TABLE_ENUM_BODY(GameCameraViews, static constexpr const char* c_pScriptName = "GameCameraViews";
                              static bool IsInteriorView(const GameCameraViews& view););
