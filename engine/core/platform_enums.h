// Enumerations of the core services: the target and runtime platforms and
// the cloud manager's session, mode and transfer steps, with their name
// tables.
#pragma once

#include "engine/core/name_table.h"

namespace Arvenne::Core {

QV_NAME_TABLE_ENUM(CMSessionState);
QV_NAME_TABLE_ENUM(CMMode);
QV_NAME_TABLE_ENUM(CMSendState);
QV_NAME_TABLE_ENUM(CMRetrieveState);
QV_NAME_TABLE_ENUM(Platform);         // descriptions are display texts
QV_NAME_TABLE_ENUM(RuntimePlatform);  // descriptions are display texts

}  // namespace Arvenne::Core
