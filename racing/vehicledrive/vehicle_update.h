// One call advances the drive model of a set of cars by one physics
// sub-step of the engine's fixed step. Per car it reads the chassis body,
// runs the gearbox, ignition and gear-change passes once, then its own
// internal sub-steps (drivetrain, suspension and tyres, aerodynamics,
// stabilisation, a private integration of the chassis), and leaves the new
// chassis velocities (or accelerations) in the drive's post-step request,
// which the vehicle component applies to the body afterwards. Wheel rays
// are issued before the call (suspensionRaycasts).
//
// The update allocates nothing: everything it needs lives in the drive's
// single allocation or on the stack.
#pragma once

#include <cstdint>

#include "engine/math/vector.h"

namespace Arvenne::Racing {

class PxVehicleDrive4W;
class PxVehicleTireFrictionTable;
struct PxVehicleMaterialLookup;
struct PxVehicleWheelQueryResult;

// Where a car's per-wheel results are copied after its update: one record
// per active wheel, in wheel order, as many as fit.
struct PxVehicleWheelQueryResultBuffer {
  PxVehicleWheelQueryResult* m_pResults = nullptr;
  uint32_t m_uiNbResults = 0;
};

// timestep: the engine's fixed physics sub-step (seconds); gravity: the
// update uses its length and direction; queryResults: null, or one buffer per
// vehicle. Refused (logged, nothing stepped) for a timestep or gravity that
// is not finite and positive, or before initVehicleModel and axis-aligned
// basis vectors. A car that is not set up, or whose chassis reads back a
// non-positive mass or inertia or a non-finite pose or velocity, is skipped
// with a logged error. Returns the first failure.
int updateVehicles(float timestep, const Math::Vector3& gravity, const PxVehicleTireFrictionTable& frictionPairs,
                   const PxVehicleMaterialLookup& materialLookup, uint32_t vehicleCount,
                   PxVehicleDrive4W* const* vehicles, PxVehicleWheelQueryResultBuffer* queryResults = nullptr);

}  // namespace Arvenne::Racing
