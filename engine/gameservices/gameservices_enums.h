// Enumerations of the game services: actors, camera animations, environment
// and particles, HUD lists and gauges, roads, physics, spline meshes,
// triggers and weather, with their name tables. The owner classes gather
// their nested enumerations here until their own code joins them.
#pragma once

#include "engine/core/name_table.h"

namespace Arvenne::GameServices {

// Kinds of content an actor belongs to: "Default", "Decal", "Probes".
QV_MASK_NAME_TABLE_ENUM(ActorMask);
// The 32 bits of a selective-load identifier: "Flag01" to "Flag28" select,
// "Reserve1" to "Reserve3" and "NotInRuntime" classify.
QV_MASK_NAME_TABLE_ENUM(SelectiveLoadMask);
class CameraAnimation {
 public:
  QV_NAME_TABLE_ENUM(TargetMode);
  QV_NAME_TABLE_ENUM(SpaceMode);
};
QV_NAME_TABLE_ENUM(ParticleLightingMode);
class EnvironmentSettings {
 public:
  QV_NAME_TABLE_ENUM(FadeBehaviorType);
};
QV_NAME_TABLE_ENUM(HudListType);
QV_NAME_TABLE_ENUM(HudListId);
QV_NAME_TABLE_ENUM(HudGaugeResizeMode);
QV_NAME_TABLE_ENUM(HudGaugeDirection);
QV_NAME_TABLE_ENUM(SubsplineAlignment);
class RoadMetadata {
 public:
  QV_NAME_TABLE_ENUM(Type);
};
QV_NAME_TABLE_ENUM(RigidBodyType);
QV_NAME_TABLE_ENUM(FrictionCombinedMode);
// Starts at -1 ("Main"), then "Left", "Right" and the slots "0" to "20".
QV_NAME_TABLE_ENUM(SplineMeshSlot);
class Trigger {
 public:
  QV_NAME_TABLE_ENUM(TriggerCondition);  // mask table
};
QV_NAME_TABLE_ENUM(WeatherParticleType);

}  // namespace Arvenne::GameServices
