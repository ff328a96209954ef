// Menu screens and states, menu entries, the car preview's scenes, career
// tutorial and notification triggers, lobby settings, statistics surfaces and
// the driver card's titles.
#pragma once

#include "engine/core/value_string_enum.h"

// One screen per value up to the last screen, then their count and the
// undefined state; the career tutorial file names screens by text.
QV_VALUE_NAME_TABLE_ENUM(HylMenuStateID);
QV_SCRIPT_NAME_TABLE_ENUM(HylMenuEntryId, "HylMenuEntryId");
// Values from -1: index and value differ by one.
QV_VALUE_NAME_TABLE_ENUM(HylCarPreviewScene);
QV_VALUE_NAME_TABLE_ENUM(HylCareerTutoStepTrigger);
QV_VALUE_NAME_TABLE_ENUM(HylNotifTrigger);
QV_VALUE_NAME_TABLE_ENUM(HylNotifTriggerMode);
// Each setting with the text id of its label.
QV_VALUE_NAME_TABLE_ENUM(HylLobbySetting);
QV_VALUE_NAME_TABLE_ENUM(HylStatSurface);
// Each title with the text id of its display text; three names hold a space
// or a hyphen.
QV_VALUE_NAME_TABLE_ENUM(HylDriverTitle);
QV_VALUE_NAME_TABLE_ENUM(HylDisplayOption);
QV_VALUE_NAME_TABLE_ENUM(HylVolumeChannel);
QV_VALUE_NAME_TABLE_ENUM(HylCareerHub);
QV_VALUE_NAME_TABLE_ENUM(HylPlayerSlot);
