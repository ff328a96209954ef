#include "racing/vehicledrive/vehicle_hooks.h"

#include <cmath>

#include "racing/vehicledrive/vehicle_drive4w.h"

namespace Arvenne::Racing {

void PxVehicleComputeBrakeTorques(uint32_t block, const PxVehicleWheelData* wheels, const float* wheelSpeeds,
                                  float brake, float handbrake, float* brakeTorques, uint8_t* brakeApplied,
                                  PxVehicleDrive4W& drive, const PxVehicleWheelQueryResult* results, float h) {
  const PxVehicleExtendedSettings& ext = drive.m_driveSimData.getExtendedSettings();
  PxVehicleDriveDynData& dyn = drive.m_driveDynData;
  const PxVehicleWheelsSimData& sim = drive.m_wheelsSimData;
  const float speed = std::fabs(dyn.m_fForwardSpeed);

  // The handbrake locks the wheels harder once held for the delay; a car at
  // rest gets a lighter hold.
  if (block == 0) dyn.m_fHandbrakeHoldTime = handbrake > 0.5f ? dyn.m_fHandbrakeHoldTime + h : 0.0f;
  const float lockFactor = dyn.m_fHandbrakeHoldTime < ext.m_fHandbrakeDelay ? 1.0f : (speed >= 0.1f ? 4.0f : 0.5f);

  // Anti-stoppie: less brake while the rear suspension unloads.
  float stoppie = 1.0f;
  if (ext.m_uiAntiStoppie) {
    const float rearLoad = std::fmax(results[2].m_fSuspSpringForce, results[3].m_fSuspSpringForce);
    if (rearLoad < ext.m_fAntiStoppieBias)
      stoppie = std::fmax(0.0f, 1.0f - (ext.m_fAntiStoppieBias - rearLoad) * ext.m_fAntiStoppieSharpness);
  }

  const bool firstWheelActive = sim.getIsWheelActive(4 * block);
  for (uint32_t j = 0; j < 4; ++j) {
    if (!sim.getIsWheelActive(4 * block + j)) continue;
    const float omega = wheelSpeeds[j];
    const float sign = omega > 0.0f ? 1.0f : (omega < 0.0f ? -1.0f : 0.0f);
    float abs = 1.0f;
    if (ext.m_uiAbs) {
      const float speedFactor = speed < 10.0f ? speed / 10.0f : 1.0f;
      const float slip = dyn.m_afSmoothedLongSlips[j] + ext.m_afAbsBias[j];
      if (slip < 0.0f) abs = std::fmax(0.0f, slip * ext.m_afAbsSharpness[j] * speedFactor + 1.0f);
    }
    float factor = std::fmin(abs, stoppie);
    const float maxHandbrake = wheels[j].m_fMaxHandBrakeTorque;
    float handbrakeTorque = -(sign * handbrake * maxHandbrake * lockFactor);
    if (!firstWheelActive) {
      handbrakeTorque *= factor;
    } else if (maxHandbrake > 0.0f && handbrake > 0.0f) {
      factor = (1.0f - handbrake) * factor + handbrake;
    }
    brakeTorques[j] = -(sign * brake * wheels[j].m_fMaxBrakeTorque) * factor + handbrakeTorque;
    brakeApplied[j] = (maxHandbrake * handbrake + brake * wheels[j].m_fMaxBrakeTorque) != 0.0f ? 1 : 0;
    if (block == 0) drive.m_wheelsDynData.m_afBrakeFactors[j] = factor;
  }
  if (block == 0)
    for (uint32_t j = 0; j < 4; ++j) dyn.m_afBrakeTorques[j] = brakeTorques[j];
}

void PxVehicleComputeTractionControl(const PxVehicleWheelQueryResult* results, const PxVehicleDriveSimData4W& simData,
                                     PxVehicleDriveDynData& dynData, const PxVehicleWheelsSimData& wheelsSimData) {
  const PxVehicleExtendedSettings& ext = simData.getExtendedSettings();
  const float speed = std::fabs(dynData.m_fForwardSpeed);

  float traction = 1.0f;
  if (ext.m_uiTractionControl && ext.m_fTractionMinSpeed < speed) {
    float slip = 0.0f;
    for (uint32_t i = 0; i < 4 * wheelsSimData.m_uiNbWheels4; ++i)
      if (wheelsSimData.getIsWheelActive(i)) slip = std::fmax(slip, results[i].m_fLongitudinalSlip);
    if (slip > ext.m_fTractionSlipBias) {
      float gain = ext.m_fTractionSharpness;
      // The gain fades in between the minimum and the full-effect speed.
      if (ext.m_fTractionFullSpeed > ext.m_fTractionMinSpeed && speed < ext.m_fTractionFullSpeed)
        gain *= (speed - ext.m_fTractionMinSpeed) / (ext.m_fTractionFullSpeed - ext.m_fTractionMinSpeed);
      traction = std::fmax(0.1f, 1.0f - (slip - ext.m_fTractionSlipBias) * gain);
    }
  }
  float wheelie = 1.0f;
  if (ext.m_uiAntiWheelie) {
    const float frontLoad = wheelsSimData.getIsWheelActive(0)
                                ? std::fmax(results[0].m_fSuspSpringForce, results[1].m_fSuspSpringForce)
                                : results[1].m_fSuspSpringForce;
    if (frontLoad < ext.m_fAntiWheelieBias)
      wheelie = std::fmax(0.1f, 1.0f - (ext.m_fAntiWheelieBias - frontLoad) * ext.m_fAntiWheelieSharpness);
  }
  dynData.m_fTractionControlFactor = std::fmin(wheelie, traction);
  dynData.m_fTractionControlFactorSmoothed =
      0.1f * dynData.m_fTractionControlFactor + 0.9f * dynData.m_fTractionControlFactorSmoothed;
}

void PxVehicleComputeBasicAero(const PxVehicleExtendedSettings& settings, float accel, bool inAir,
                               const Math::Vector3& chassisLinearVelocity, Math::Vector3& force,
                               Math::Vector3& torque) {
  const float vy = chassisLinearVelocity.y;
  const float speed = std::fabs(vy);
  const float aeroSpeed = std::fmin(speed, settings.m_fAeroSaturationSpeed);
  const float front = aeroSpeed * aeroSpeed * settings.m_fFrontDownforce;
  const float rear = aeroSpeed * aeroSpeed * settings.m_fRearDownforce;
  float drag = 0.0f;
  if (settings.m_fDragSaturationSpeed > 0.0f) {
    const float dragSpeed = std::fmin(speed, settings.m_fDragSaturationSpeed);
    const float extra = inAir ? settings.m_fAdditionalDragThrottleOff
                              : settings.m_fAdditionalDragThrottleOff * (1.0f - accel);
    drag = (settings.m_fDragForce + extra) * dragSpeed * dragSpeed /
           (settings.m_fDragSaturationSpeed * settings.m_fDragSaturationSpeed) * settings.m_fAeroMultiplier;
  }
  // Forward is -y: drag pushes +y on a car going forward, -y on one reversing.
  force.y += vy > 0.0f ? -drag : drag;
  force.z += -(front + rear);
  if (!inAir) torque.x += front * settings.m_fFrontAxleDistance - rear * settings.m_fRearAxleDistance;
}

// ---- Default hooks ---------------------------------------------------------------

void PxVehicleDefaultDriveHooks::extraChassisForce(PxVehicleDrive4W&, void*, Math::Vector3&, Math::Vector3&) {}

void PxVehicleDefaultDriveHooks::filterInputs(float, float*, float*, float*, float*, float*, PxVehicleDrive4W&,
                                              const Math::Vector3&, void*) {}

void PxVehicleDefaultDriveHooks::aero(float accel, float, bool inAir, const Math::Vector3& chassisLinearVelocity,
                                      Math::Vector3& force, Math::Vector3& torque, PxVehicleDrive4W& drive) {
  PxVehicleComputeBasicAero(drive.m_driveSimData.getExtendedSettings(), accel, inAir, chassisLinearVelocity, force,
                            torque);
}

void PxVehicleDefaultDriveHooks::brakeTorques(uint32_t block, const PxVehicleWheelData* wheels,
                                              const float* wheelSpeeds, float brake, float handbrake,
                                              float* brakeTorques, uint8_t* brakeApplied, PxVehicleDrive4W& drive,
                                              const PxVehicleWheelQueryResult* results, float h) {
  PxVehicleComputeBrakeTorques(block, wheels, wheelSpeeds, brake, handbrake, brakeTorques, brakeApplied, drive,
                               results, h);
}

void PxVehicleDefaultDriveHooks::tractionControl(const PxVehicleWheelQueryResult* results,
                                                 const PxVehicleDriveSimData4W& simData, PxVehicleDriveDynData& dynData,
                                                 const PxVehicleWheelsSimData& wheelsSimData) {
  PxVehicleComputeTractionControl(results, simData, dynData, wheelsSimData);
}

PxVehicleDriveHooks& getDefaultDriveHooks() {
  static PxVehicleDefaultDriveHooks s_oHooks;
  return s_oHooks;
}

}  // namespace Arvenne::Racing
