// Enumerations of the audio layer, with their name tables.
#pragma once

#include "engine/core/name_table.h"

namespace Arvenne::Audio {

QV_NAME_TABLE_ENUM(AudioBus);
QV_NAME_TABLE_ENUM(ReverbPreset);

}  // namespace Arvenne::Audio
