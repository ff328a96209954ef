// Enumerations of the network layer and its lobbies, with their name tables.
#pragma once

#include "engine/core/name_table.h"

namespace Arvenne::Game {

QV_NAME_TABLE_ENUM(NetworkEventSendingcondition);
QV_NAME_TABLE_ENUM(NetPlayerType);
QV_NAME_TABLE_ENUM(eNetStates);
QV_NAME_TABLE_ENUM(eNetError);  // value 20 is unused
QV_NAME_TABLE_ENUM(SnapshotPriority);
QV_NAME_TABLE_ENUM(SynchronisationEvents);
QV_NAME_TABLE_ENUM(eNetStatesResult);
QV_NAME_TABLE_ENUM(NetworkNatType);
QV_NAME_TABLE_ENUM(RoomParameterComparison);
QV_NAME_TABLE_ENUM(eInternalPacketType);

}  // namespace Arvenne::Game
