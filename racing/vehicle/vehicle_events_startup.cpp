// Event definitions of the racing vehicle, registered before main.
// "VehicleStateChanged" (state, new value, the vehicle's actor) is sent on
// channel 0 when a state of the vehicle is set; "BreakableForce" (location,
// force, vector, switch-breaking flag) reaches the breakable parts of a car.
#include "engine/core/events/event.h"
#include "engine/core/startup_registration.h"
#include "racing/vehicle/vehicle.h"

namespace Arvenne::Racing {
namespace {

QV_STARTUP_FUNCTION(RegisterVehicleEvents) {
  Tz5Vehicle::GetStateChangedEvent();
  static const Core::EventDef s_evBreakableForce("BreakableForce", "ifvi");
}

}  // namespace
}  // namespace Arvenne::Racing
