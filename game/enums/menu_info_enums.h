// The main menu's tabs and tiles, the tutorial steps, the statistics'
// classifications and ids, and the fields of the race-information list.
#pragma once

#include "engine/core/value_string_enum.h"

QV_VALUE_NAME_TABLE_ENUM(HylMainMenuTab);
QV_VALUE_NAME_TABLE_ENUM(HylHomeTile);
QV_VALUE_NAME_TABLE_ENUM(HylDriveTile);
QV_VALUE_NAME_TABLE_ENUM(HylCompetitionTile);
QV_VALUE_NAME_TABLE_ENUM(HylOptionsTile);
QV_VALUE_NAME_TABLE_ENUM(HylTutorialStep);
// The steps the tutorial file names in its core-gameplay tutorials.
QV_SCRIPT_NAME_TABLE_ENUM(HylCoreGPTutoStep, "HylCoreGPTutoStep");
QV_SCRIPT_NAME_TABLE_ENUM(HylCoreGPAdvancedTutoStep, "HylCoreGPAdvancedTutoStep");
QV_VALUE_NAME_TABLE_ENUM(HylStatsGameType);
QV_VALUE_NAME_TABLE_ENUM(HylStatsGearbox);
QV_VALUE_NAME_TABLE_ENUM(HylStatId);
// The field names as they are reported; eleven hold a space.
QV_VALUE_NAME_TABLE_ENUM(HylRaceInfoField);
