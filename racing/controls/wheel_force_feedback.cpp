#include "racing/controls/wheel_force_feedback.h"

#include <algorithm>
#include <cmath>

#include "engine/input/wheel_effect_set.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "racing/vehicledrive/vehicle_drive4w.h"

namespace Arvenne::Racing {

namespace {

// 0 for what is not finite: one bad value from the drive must not poison a
// smoothed state for good.
float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

float Clamp(float v, float low, float high) { return std::min(std::max(Finite(v), low), high); }

}  // namespace

void Tz5WheelForceFeedback::Reset() {
  m_fLateralState = 0.0f;
  m_fBalanceState = 0.0f;
  m_fGripForce = 0.0f;
  m_fSpeedState = 0.0f;
}

void Tz5WheelForceFeedback::SetEffectSet(Input::WheelEffectSet* effectSet) {
  if (effectSet == m_pEffectSet) return;
  m_eWheelFamily = effectSet != nullptr ? effectSet->GetWheelFamily().GetIntValue() : 0;
  m_pEffectSet = effectSet;
}

void Tz5WheelForceFeedback::SetPaused(bool paused) {
  if (m_pEffectSet == nullptr) return;
  if (m_pEffectSet->IsCreated()) {
    if (paused)
      m_pEffectSet->Pause();
    else
      m_pEffectSet->Resume();
  }
  m_bActive = !paused;
}

void Tz5WheelForceFeedback::WriteEngineState(float engineSpeedRatio, int gear) {
  m_pEffectSet->SetEngineSpeedRatio(engineSpeedRatio);
  m_pEffectSet->SetGear(gear);
  m_pEffectSet->ClearReserved();
}

void Tz5WheelForceFeedback::Update() {
  if (m_pEffectSet == nullptr || m_pVehicleSdk == nullptr || !m_bActive) return;
  const PxVehicleDrive4W* drive = m_pVehicleSdk->GetDrive();
  if (drive == nullptr) {
    WriteEngineState(0.0f, 0);
    return;
  }
  const PxVehicleDriveDynData& dyn = drive->m_driveDynData;
  const PxVehicleEngineData& engine = drive->m_driveSimData.getEngineData();

  bool allInAir = true;
  for (int i = 0; i < 4; ++i) allInAir = allInAir && m_pVehicleSdk->GetWheelQueryResult(i).m_bIsInAir != 0;
  if (allInAir) {
    m_pEffectSet->SetSpeedForce(0.0f);
    m_pEffectSet->SetGripForce(0.0f);
    m_pEffectSet->SetLoadTransferForce(0.0f);
    m_pEffectSet->SetLateralForce(0.0f);
  } else {
    // Speed as a share of the car's top speed, signed; no top speed, no term.
    const float topSpeed = m_pVehicleSdk->GetMaxSpeed();
    const float ns = std::isfinite(topSpeed) && topSpeed > 0.0f ? Finite(m_pVehicleSdk->GetForwardSpeed() / topSpeed)
                                                                : 0.0f;
    const float e = std::fabs(m_pVehicleSdk->GetForceFeedbackSpeedFactor(0) / 300.0f * ns) * m_fSpeedGain;
    m_fSpeedState = Finite(0.3f * std::min(1.0f, Finite(e)) + 0.7f * m_fSpeedState);
    m_pEffectSet->SetSpeedForce(Clamp(m_fSpeedState, -1.0f, 1.0f));

    // Front grip: the front left tyre's load against a quarter of the car's
    // weight, fading as the tyre slips. A car without weight has no term.
    const PxVehicleWheelQueryResult& frontLeft = m_pVehicleSdk->GetWheelQueryResult(0);
    const float weight = (m_pVehicleSdk->GetGravity() + m_pVehicleSdk->GetExtraGravity()) * m_pVehicleSdk->GetChassisMass();
    const bool weighted = std::isfinite(weight) && weight > 0.0f;
    const float slip =
        std::min(1.0f, (std::fabs(frontLeft.m_fLongitudinalSlip) + std::fabs(frontLeft.m_fLateralSlip)) * m_fSlipGain);
    const float k = weighted ? frontLeft.m_fSuspSpringForce * 4.0f / weight *
                                   m_pVehicleSdk->GetForceFeedbackLoadFactor(0) * m_fGripGain
                             : 0.0f;
    m_fGripForce = Finite(std::min(1.0f, (1.0f - Finite(slip)) * k));
    m_pEffectSet->SetGripForce(Clamp(m_fGripForce, -1.0f, 1.0f));

    // The load moving from one side to the other.
    float f2[4];
    for (int i = 0; i < 4; ++i) {
      const float f = m_pVehicleSdk->GetWheelQueryResult(i).m_fSuspSpringForce;
      f2[i] = f * f;
    }
    const float n = weighted ? 0.25f * weight * weight : 0.0f;
    const float l = std::min(f2[1], f2[3]) - std::min(f2[0], f2[2]);
    const float o = n > 0.0f ? Finite((f2[1] - f2[0] - l) / n) : 0.0f;
    const float balance = n > 0.0f ? Finite(l / n) : 0.0f;
    m_pEffectSet->SetLoadTransferForce(Clamp(o * ns * m_fTransferGain, 0.0f, 1.0f));
    m_fLateralState = Finite(0.2f * o * m_fLateralGain + 0.8f * m_fLateralState);
    m_fBalanceState = Finite(0.2f * balance * m_fBalanceGain + 0.8f * m_fBalanceState);
    m_pEffectSet->SetLateralForce(Clamp(-(m_fLateralState + m_fBalanceState), -1.0f, 1.0f));
  }

  // The engine: a full shake past the rev limit, else its power's share of
  // its peak torque at max revs.
  const float torqueRange = engine.m_fPeakTorque * engine.m_fMaxOmega;
  float engineForce = 0.0f;
  if (std::isfinite(torqueRange) && torqueRange > 0.0f)
    engineForce = dyn.m_fEnginespeed > 1.01f * engine.m_fMaxOmega
                      ? 1.0f
                      : Clamp(dyn.m_fEngineDriveTorque * dyn.m_fEnginespeed * m_fEngineGain / torqueRange, -1.0f, 1.0f);
  m_pEffectSet->SetEngineForce(engineForce);

  const float maxOmega = m_pVehicleSdk->GetEngineBlock().m_fMaxOmega;
  const float ratio = std::isfinite(maxOmega) && maxOmega > 0.0f ? Clamp(dyn.m_fEnginespeed / maxOmega, 0.0f, 1.0f)
                                                                 : 0.0f;
  WriteEngineState(ratio, static_cast<int>(dyn.m_uiCurrentGear));
}

}  // namespace Arvenne::Racing
