// Event definitions of the racing vehicle. "VehicleStateChanged" (state,
// new value, the vehicle's actor) is sent on channel 0 when a state of the
// vehicle is set; "BreakableForce" (location, force, vector, switch-breaking
// flag) reaches the breakable parts of a car.
#include "engine/core/events/event.h"
#include "engine/core/startup_registration.h"

namespace Arvenne::Racing {
namespace {

QV_STARTUP_FUNCTION(RegisterVehicleEvents) {
  static const Core::EventDef s_evVehicleStateChanged("VehicleStateChanged", "ibp");
  static const Core::EventDef s_evBreakableForce("BreakableForce", "ifvi");
}

}  // namespace
}  // namespace Arvenne::Racing
