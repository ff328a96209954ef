// The game's modes, difficulties, championships, car categories and content
// types. Every game enumeration is a value-form class over a fixed name table
// (engine/core/value_string_enum.h): files and scripts name rows, code holds
// and compares value objects, the user interface shows a row's text through
// the text id in its data. An owner that has not chosen yet parks its value
// on the end row.
#pragma once

#include "engine/core/value_string_enum.h"

QV_VALUE_NAME_TABLE_ENUM(HylGameMode);
QV_VALUE_NAME_TABLE_ENUM(HylGameplayMode);
QV_VALUE_NAME_TABLE_ENUM(HylMainMenuMode);
QV_VALUE_NAME_TABLE_ENUM(HylGameModeInfoType);
QV_VALUE_NAME_TABLE_ENUM(HylDifficulty);
// Its names are the level keys of the damage settings file.
QV_VALUE_NAME_TABLE_ENUM(HylDamageDifficulty);
QV_SCRIPT_NAME_TABLE_ENUM(HylChampionships, "HylChampionships");
// No HYL3 row; its HYL2 text id differs from the championship's.
QV_SCRIPT_NAME_TABLE_ENUM(HylCarCategory, "HylCarCategory");
// The legend and bonus cars; the names are the keys of the AI reference
// times file.
QV_SCRIPT_NAME_TABLE_ENUM(HYLLegendCategory, "HYLLegendCategory");
// One bit per row in the data, so a set of content types fits one mask.
QV_SCRIPT_NAME_TABLE_ENUM(HylContentType, "HylContentType");
