// Enumerations of the game context and engine, collision, dynamic resolution
// and the generic instance spawner, with their name tables.
#pragma once

#include "engine/core/name_table.h"

namespace Arvenne::Game {

QV_NAME_TABLE_ENUM(FpsInfoLevel);           // the "ShowFPS" console variable
QV_NAME_TABLE_ENUM(LaunchMode);
QV_NAME_TABLE_ENUM(OnlineServicePlatform);
QV_NAME_TABLE_ENUM(PauseLoopMode);
QV_NAME_TABLE_ENUM(CollisionGroup);         // mask table
QV_NAME_TABLE_ENUM(DynamicResolutionMode);
QV_NAME_TABLE_ENUM(DynamicResolutionAxis);
QV_NAME_TABLE_ENUM(DynamicResolutionLog);

}  // namespace Arvenne::Game

// Where a player's device binding stands: waiting for a press of start,
// binding the profile, done, lost, or bound by hand.
QV_NAME_TABLE_ENUM(PlayerBindState);
QV_NAME_TABLE_ENUM(GISFXType);
QV_NAME_TABLE_ENUM(InstanceCategory);
