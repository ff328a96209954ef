#include "racing/ai/grip_circle.h"

#include <algorithm>
#include <cmath>

#include "racing/vehicle/physic_wheel.h"
#include "racing/vehicle/vehicle.h"
#include "racing/vehicle/vehicle_sdk.h"

namespace Arvenne::Racing {

Tz5GripCircle::Tz5GripCircle(Tz5Vehicle* pVehicle, bool bFixedBudget)
    : m_bFixedBudget(bFixedBudget), m_pVehicle(pVehicle) {}

float Tz5GripCircle::GetBudget() const {
  if (m_bFixedBudget) return m_fBudget;
  // Derived from the car: the grip levels of a front and a rear tyre.
  const TZ5VehicleSDK* pSDK = m_pVehicle != nullptr ? m_pVehicle->GetVehicleSDK() : nullptr;
  const Tz5PhysicWheel* pFront = pSDK != nullptr ? pSDK->GetWheel(0) : nullptr;
  const Tz5PhysicWheel* pRear = pSDK != nullptr ? pSDK->GetWheel(2) : nullptr;
  if (pFront == nullptr || pRear == nullptr) return m_fBudget;
  return (pFront->GetGripCurveLevel() + pRear->GetGripCurveLevel()) * m_fBudgetScale;
}

float Tz5GripCircle::Compute(float fX, float& fRatio) const {
  float fSpeed = 0.0f;
  float fRadius = c_fStraightRadius;
  if (m_pVehicle != nullptr) {
    fSpeed = m_pVehicle->GetChassisSpeed();
    if (const TZ5VehicleSDK* pSDK = m_pVehicle->GetVehicleSDK()) fRadius = pSDK->GetTurnRadius();
  }
  return ComputeFrom(GetBudget(), fSpeed, fRadius, fX, fRatio);
}

float Tz5GripCircle::ComputeFrom(float fBudget, float fSpeed, float fRadius, float fX, float& fRatio) {
  const float a = fBudget;
  float d = fRadius != 0.0f ? std::fabs(fSpeed * fSpeed / fRadius) : 0.0f;
  float s = 1.0f;
  if (fX == 0.0f && d > a) {
    // Beyond the budget the demand is mirrored, so the ratio goes negative
    // and reaches -1 at twice the budget.
    d = a - (d - a);
    s = -1.0f;
  }
  d = std::clamp(d, 0.0f, a);
  const float fLateralLeft = std::sqrt(std::fabs(a * a - d * d));
  const float h = s * fLateralLeft;
  float g;
  if (fX > 0.0f) {
    const float x = std::min(std::fabs(fX), a);
    g = std::sqrt(a * a - x * x);
  } else {
    g = a * a;
  }
  fRatio = a != 0.0f ? std::min(h, g) / a : 0.0f;
  return fX > 0.0f ? g : fLateralLeft;
}

}  // namespace Arvenne::Racing
