// Event definitions of the core services: the locale's language change and
// the camera moves sent by tools.
#include "engine/core/events/event.h"
#include "engine/core/startup_registration.h"

namespace Arvenne::Core {
namespace {

QV_STARTUP_FUNCTION(RegisterCoreEvents) {
  static const EventDef s_evLocaLanguageChange("LocaLanguageChange");
  static const EventDef s_evMoveCamera("MoveCamera", "z");
  static const EventDef s_evMoveCamera2D("MoveCamera2D", "z");
  static const EventDef s_evMoveCameraLookAt("MoveCameraLookAt", "z");
}

}  // namespace
}  // namespace Arvenne::Core
