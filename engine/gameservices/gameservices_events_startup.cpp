// Event definitions of the game services: actors, animation, meshes,
// platform settings, roads and splines.
#include "engine/core/events/event.h"
#include "engine/core/startup_registration.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/culler_settings.h"

namespace Arvenne::GameServices {
namespace {

using Core::EventDef;

QV_STARTUP_FUNCTION(RegisterGameServicesEvents) {
  Actor::GetChildActorAddedEvent();
  Actor::GetChildActorRemovedEvent();
  CullerSettings::GetAnimationDistFactorEvent();
  static const EventDef s_evMeshChanged("MeshChanged", "p");
  static const EventDef s_evPlatformSettingsChanged("PlatformSettingsChanged");
  static const EventDef s_evProceduralRoadRebuild("ProceduralRoadRebuild", "piibb");
  static const EventDef s_evProceduralRoadCrossRoadRebuild("ProceduralRoadCrossRoadRebuild", "pib");
  static const EventDef s_evRoadRebuild("RoadRebuild", "pib");
  static const EventDef s_evSplineRebuild("SplineRebuild", "pib");
}

}  // namespace
}  // namespace Arvenne::GameServices
