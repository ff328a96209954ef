// The drive's deferred rigid-body commands reach the car's body once per
// step, after the drive update: velocities to set, accelerations to add, a
// position to jump to and a wake-up. A vector with a component that is not
// finite counts as unset and is skipped; a zero acceleration adds nothing.
// No command wakes the body; only the wake-up request does. A sleeping body
// that is not asked to wake keeps sleeping and is left untouched by the
// velocities and accelerations (it would otherwise wake).
#pragma once

#include "racing/vehicledrive/vehicle_drive4w.h"

namespace Arvenne::Physics {
class Actor;
}

namespace Arvenne::Racing {

// Applies `commands` to `body`. The vectors are left as they are (the drive
// decides when they become unset); the position request is cleared once
// used. Answers 0, or 0x10000 when the body refused a command.
int FlushBodyCommands(PxVehicleDrivePostStepRequest& commands, Physics::Actor& body);

// All four vectors unset, no position request, no wake-up.
void ResetBodyCommands(PxVehicleDrivePostStepRequest& commands);

// The value that marks a command vector unset.
Math::Vector3 UnsetBodyCommand();

}  // namespace Arvenne::Racing
