// The game's event definitions, all registered before main: a peer or a
// handler finds any of them by its identifier from the first frame.
#include "engine/core/startup_registration.h"
#include "game/application/hyl_events.h"

namespace {

QV_STARTUP_FUNCTION(RegisterHylEvents) {
  HylGameEvents::RegisterAll();
  HylMenuEvents::RegisterAll();
}

}  // namespace
