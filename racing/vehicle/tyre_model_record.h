// The per-wheel record of the tyre model: what the vehicle puts in (its
// owner, grip factors, camber at rest) and what the tyre model leaves there
// after each evaluation for sound, telemetry and effects. One per wheel,
// handed to the drive as the user data of the wheel's tyre record.
#pragma once

#include <cstdint>

namespace Arvenne::Racing {

class TZ5VehicleSDK;

struct Tz5TyreModelRecord {
  TZ5VehicleSDK* m_pOwner = nullptr;   // "Tire friction multiplier", "Extra grip on brake"
  int32_t m_iWheel = 0;
  float m_fGripFactor = 1.0f;          // first grip multiplier: scales the friction
  float m_fLateralForce = 0.0f;        // last lateral force magnitude
  float m_fLongitudinalForce = 0.0f;   // last longitudinal force
  float m_afDecaying[2] = {};          // impact values, × 0.9 every frame
  float m_fCamber = 0.0f;              // camber at rest, then the last camber input
  float m_fLongitudinalFactor = 1.0f;  // second grip multiplier
  float m_fLateralFactor = 1.0f;
  float m_fAligningMoment = 0.0f;
  float m_fFriction = 0.0f;
  float m_fNormalisedLoad = 0.0f;
  // The tyre forces (longitudinal, lateral) summed over the sub-steps since
  // the debug overlay last drew and emptied them.
  float m_afForce2D[2] = {};
};

}  // namespace Arvenne::Racing
