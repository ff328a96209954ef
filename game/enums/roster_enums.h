// Accomplishments, nationalities, teams, manufacturers and training
// categories. The accomplishment table is the one game table whose data
// points to a record: each row carries its own descriptor, a static record
// that lives as long as the process, so nothing is allocated for it and
// nothing has to be released.
#pragma once

#include <cstdint>

#include "engine/core/value_string_enum.h"

// The game's fallback text id.
constexpr int32_t c_iHylFallbackTextId = 4559;

struct HylAccomplishmentDesc {
  static constexpr uint32_t c_uiNone = 0xFFFFFFFFu;

  int32_t iTitleTextId;   // the driver-card title the accomplishment gives
  int32_t iSecondTextId;
  uint32_t uiPlatformId;  // towards the platform's achievement service: value + 1
  uint32_t uiTarget;      // progress that completes it; c_uiNone when earned at once
  uint32_t uiStep;        // progress step that goes with the target; c_uiNone when none
};

QV_VALUE_NAME_TABLE_ENUM(HylAccomplishmentId);
// The descriptor of the value's row; null on the end row or outside the table.
const HylAccomplishmentDesc* HylGetAccomplishmentDesc(const HylAccomplishmentId& id);

// The game's own two-letter codes (not all of them ISO codes), then seven
// regions.
QV_SCRIPT_NAME_TABLE_ENUM(HylNationality, "HylNationality");
// The teams of the team factory: the drivers' teams, the legend, bonus and
// extra cars' teams, the end of the playable teams, then the filler teams.
QV_SCRIPT_NAME_TABLE_ENUM(HylTeamDriversId, "HylTeamDriversId");
QV_SCRIPT_NAME_TABLE_ENUM(HylManufacturersId, "HylManufacturersId");
QV_SCRIPT_NAME_TABLE_ENUM(HylTrainingCategory, "HylTrainingCategory");
