#include "racing/vehicle/tyre_force_model.h"

#include <algorithm>
#include <cmath>

#include "racing/vehicle/vehicle_sdk.h"
#include "racing/vehicledrive/vehicle_wheels_data.h"

namespace Arvenne::Racing {

namespace {

constexpr float c_fSlipDeadZone = 1e-5f;
constexpr float c_fTwoPi = 6.28318530718f;

// The saturation curve of the model: rises from 0 with slope 1 and meets 1 at
// x = 3 with zero slope.
float Saturation(float x) { return x - x * x / 3.0f + x * x * x / 27.0f; }

float DeadZone(float value) { return std::fabs(value) < c_fSlipDeadZone ? 0.0f : value; }

bool AllFinite(float a, float b, float c, float d) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

}  // namespace

void Tz5ComputeTyreForce(const void* shaderData, float friction, float longSlip, float latSlip, float camber,
                         float wheelOmega, float wheelRadius, float /*recipWheelRadius*/, float restTireLoad,
                         float normalisedTireLoad, float tireLoad, float gravity, float recipGravity,
                         float& wheelTorque, float& tireLongForceMag, float& tireLatForceMag,
                         float& tireAlignMoment) {
  wheelTorque = tireLongForceMag = tireLatForceMag = tireAlignMoment = 0.0f;
  latSlip = DeadZone(latSlip);
  longSlip = DeadZone(longSlip);
  camber = DeadZone(camber);
  if (shaderData == nullptr) return;
  const PxVehicleTireData& tire = *static_cast<const PxVehicleTireData*>(shaderData);
  auto* record = static_cast<Tz5TyreModelRecord*>(tire.m_pUserData);
  if (record == nullptr) return;

  const TZ5VehicleSDK* vehicle = record->m_pOwner;
  const float multiplier = vehicle != nullptr ? vehicle->GetTireFrictionMultiplier() : 1.0f;
  const float extraGripOnBrake = vehicle != nullptr ? vehicle->GetExtraGripOnBrake() : 0.0f;
  const float mu = friction * multiplier * record->m_fGripFactor;
  // Braking against the wheel's rotation grips harder along the wheel only.
  const bool braking = (wheelOmega > 0.0f && longSlip < 0.0f) || (wheelOmega < 0.0f && longSlip > 0.0f);
  const float brakeGrip = braking ? extraGripOnBrake * tire.m_fGripOnBrake + 1.0f : 1.0f;
  const float longFactor = brakeGrip * record->m_fLongitudinalFactor;

  record->m_fCamber = camber;
  if (latSlip == 0.0f && longSlip == 0.0f && camber == 0.0f) return;

  // Lateral stiffness per unit rest load, from its value at no load to its
  // full value as the load approaches the saturation load.
  const float x = 3.0f * normalisedTireLoad / tire.m_fLatStiffX;
  const float stiffnessShare = std::min(1.0f, Saturation(x));
  const float latStiffness =
      restTireLoad * (tire.m_fInitialLatStiffY + (tire.m_fLatStiffY - tire.m_fInitialLatStiffY) * stiffnessShare);
  const float longStiffness = gravity * tire.m_fLongitudinalStiffnessPerUnitGravity;
  const float camberTerm = gravity * tire.m_fCamberStiffnessPerUnitGravity * camber;

  float longForce = 0.0f, latForce = 0.0f;
  const float grip = mu * tireLoad;
  // A tyre without grip or without lateral stiffness carries nothing (the
  // formulas below would divide by zero).
  if (grip > 0.0f && latStiffness > 0.0f) {
    const float t = std::tan(latSlip - camberTerm / latStiffness);
    const float latTerm = latStiffness * t;
    const float longTerm = longStiffness * longSlip;
    const float k = std::sqrt(latTerm * latTerm + longTerm * longTerm) / grip;
    const float saturated = std::min(1.0f, Saturation(k));
    float nu = 1.0f;
    if (k <= c_fTwoPi) {
      const float q = latStiffness * recipGravity * tire.m_fRecipLongitudinalStiffnessPerUnitGravity;
      nu = 0.5f * (1.0f + q - (1.0f - q) * std::cos(k * 0.5f));
    }
    const float nuT = nu * t;
    const float slip = std::sqrt(longSlip * longSlip + nuT * nuT);
    if (slip > 0.0f) {
      const float scale = saturated * grip / slip;
      longForce = longSlip * scale * longFactor;
      latForce = nuT * scale * record->m_fLateralFactor;
    }
  }
  // Nothing that is not finite reaches the drive or the record.
  const float torque = -longForce * wheelRadius;
  const float align = -latForce * latSlip;
  if (AllFinite(longForce, latForce, torque, align)) {
    wheelTorque = torque;
    tireLongForceMag = longForce;
    tireLatForceMag = -latForce;
    tireAlignMoment = align;
  } else {
    longForce = latForce = 0.0f;
  }
  record->m_fLateralForce = latForce;
  record->m_fLongitudinalForce = longForce;
  record->m_afForce2D[0] += longForce;
  record->m_afForce2D[1] += latForce;
  record->m_fAligningMoment = tireAlignMoment;
  record->m_fFriction = friction;
  record->m_fNormalisedLoad = normalisedTireLoad;
}

}  // namespace Arvenne::Racing
