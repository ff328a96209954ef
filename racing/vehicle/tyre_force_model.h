// The racing vehicle's tyre model, which the drive asks once per wheel and
// sub-step for the wheel torque and the tyre's forces. It is the drive's
// default model with four changes: the lateral stiffness blends from an
// initial value at no load to its full value, the friction is scaled by the
// car's "Tire friction multiplier" and a per-wheel grip factor, braking
// against the wheel's rotation grips more ("Extra grip on brake"), and the
// aligning moment is the lateral force times the lateral slip. Its last
// results go to a per-wheel record that sound, telemetry and effects read.
//
// The shader data of a wheel is its PxVehicleTireData (the brake grip factor
// is the record's grip-on-brake value, which the drive writes each
// sub-step); its user data points at the wheel's Tz5TyreModelRecord.
#pragma once

#include <cstdint>

#include "racing/vehicle/tyre_model_record.h"

namespace Arvenne::Racing {

// Has the drive's tyre force function signature (PxVehicleComputeTireForce).
// All outputs are 0 without a record, with no slip and no camber, and when
// the grip (friction × load) or the lateral stiffness is not positive; no
// value that is not finite leaves it.
void Tz5ComputeTyreForce(const void* shaderData, float friction, float longSlip, float latSlip, float camber,
                         float wheelOmega, float wheelRadius, float recipWheelRadius, float restTireLoad,
                         float normalisedTireLoad, float tireLoad, float gravity, float recipGravity,
                         float& wheelTorque, float& tireLongForceMag, float& tireLatForceMag, float& tireAlignMoment);

}  // namespace Arvenne::Racing
