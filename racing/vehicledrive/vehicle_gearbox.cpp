// Gear changes, the automatic gearbox and the ignition: the three passes each
// drive update runs once, before its sub-steps, in the order automatic box,
// ignition, gear change.
#include <cmath>

#include "racing/vehicledrive/vehicle_drive_internal.h"

namespace Arvenne::Racing::VehicleDriveDetail {

namespace {

constexpr uint32_t c_uiReverse = PxVehicleGearsData::eREVERSE;
constexpr uint32_t c_uiNeutral = PxVehicleGearsData::eNEUTRAL;
constexpr uint32_t c_uiFirst = PxVehicleGearsData::eFIRST;

float Ratio(const PxVehicleGearsData& gears, uint32_t gear) {
  return gear < PxVehicleGearsData::eGEARSRATIO_COUNT ? gears.m_afRatios[gear] : 0.0f;
}

}  // namespace

float ComputeNormalisedCompression(const float* prevCompression, const bool* inAir, uint32_t diffType,
                                   float maxCompression) {
  float c[4];
  for (int i = 0; i < 4; ++i) c[i] = inAir[i] ? 0.0f : prevCompression[i];
  float largest;
  switch (diffType) {
    case PxVehicleDifferential4WData::eDIFF_TYPE_LS_4WD:
      largest = MaxF(MaxF(c[0], c[1]), MaxF(c[2], c[3]));
      break;
    case PxVehicleDifferential4WData::eDIFF_TYPE_LS_FRONTWD:
    case PxVehicleDifferential4WData::eDIFF_TYPE_LS_REARWD:
      largest = MaxF(c[2], c[3]);
      break;
    default:
      largest = 0.5f;
      break;
  }
  return maxCompression > 0.0f ? largest / maxCompression : largest;
}

float RoadImpliedEngineSpeed(float forwardSpeed, float wheelRadius, const PxVehicleGearsData& gears, uint32_t gear,
                             float recipMaxOmega) {
  if (!(wheelRadius > 0.0f)) return 0.0f;
  return std::fabs(forwardSpeed) / wheelRadius * (gears.m_fFinalRatio * Ratio(gears, gear)) * recipMaxOmega;
}

void ProcessAutoBox(float timestep, const PxVehicleGearsData& gears, const PxVehicleAutoBoxData& autoBox,
                    const PxVehicleEngineData& engine, const AutoBoxChassis& chassis, PxVehicleDriveDynData& dyn) {
  if (!dyn.m_uiUseAutoGears || dyn.m_uiIgnitionState != PxVehicleDriveDynData::eIGNITION_RUNNING) return;
  const uint32_t g = dyn.m_uiCurrentGear;
  const float accel = dyn.m_afControlAnalogVals[PxVehicleDriveDynData::eANALOG_INPUT_ACCEL];
  const float brake = dyn.m_afControlAnalogVals[PxVehicleDriveDynData::eANALOG_INPUT_BRAKE];
  const float clutch = dyn.m_afControlAnalogVals[PxVehicleDriveDynData::eANALOG_INPUT_CLUTCH];
  const float throttleFactor = MaxF(autoBox.m_fThrottleScaleBias, accel);
  const uint32_t lowest = autoBox.m_uiNeutralAllowed ? c_uiNeutral : c_uiFirst;

  // A nearly unloaded suspension (a jump, a crest) delays the next decision.
  if (chassis.m_fNormalisedCompression < autoBox.m_fMinCompressionToShift) dyn.m_fAutoBoxTimer = -0.5f;
  if (dyn.m_fAutoBoxTimer <= autoBox.getLatency() || dyn.m_uiAutoBoxChange || autoBox.m_uiHold ||
      g >= PxVehicleGearsData::eGEARSRATIO_COUNT) {
    dyn.m_fAutoBoxTimer += timestep;
    return;
  }

  auto roadSpeed = [&](uint32_t gear) {
    return RoadImpliedEngineSpeed(chassis.m_fForwardSpeed, chassis.m_fWheelRadius, gears, gear,
                                  engine.m_fRecipMaxOmega);
  };
  auto startChange = [&](uint32_t target) {
    dyn.m_uiTargetGear = target;
    dyn.m_fExtraShiftTime = 0.0f;
    dyn.m_uiAutoBoxChange = 1;
    dyn.m_fAutoBoxTimer = 0.0f;
  };

  const float e = dyn.m_fEnginespeed * engine.m_fRecipMaxOmega;
  const float w = roadSpeed(g);
  const float slip = g == c_uiNeutral ? 0.0f : std::fabs(w - e);
  const float allowedSlip = autoBox.m_afAllowedSlip[g] / 100.0f;
  if (e > throttleFactor * autoBox.m_afUpRatios[g] && g != c_uiReverse &&
      static_cast<int64_t>(g) < static_cast<int64_t>(gears.m_uiNbRatios) - 1 && allowedSlip > slip && clutch < 0.5f)
    startChange(g + 1);

  // The down threshold stays the starting gear's while the search goes down.
  uint32_t c = g;
  float compared = accel - brake > 0.5f ? e : w;
  while (throttleFactor * autoBox.m_afDownRatios[g] > compared && c > lowest) {
    --c;
    compared = roadSpeed(c);
    if (!autoBox.m_uiAllowSeveralDownShifts) break;
  }
  // No drop into neutral under throttle, and none while the car slides or spins.
  if ((c == c_uiNeutral && accel > 0.1f) || std::fabs(chassis.m_fSidewaysSpeed) > 0.5f ||
      std::fabs(chassis.m_fRightAxisAngularSpeed) > 0.5f)
    return;
  if (c != g) startChange(c);
}

void ProcessIgnition(float timestep, const PxVehicleEngineData& engine, PxVehicleDriveDynData& dyn) {
  const float accel = dyn.m_afControlAnalogVals[PxVehicleDriveDynData::eANALOG_INPUT_ACCEL];
  switch (dyn.m_uiIgnitionState) {
    case PxVehicleDriveDynData::eIGNITION_OFF:
      if (accel > 0.1f) {
        dyn.m_uiIgnitionState = PxVehicleDriveDynData::eIGNITION_CRANKING;
        dyn.m_fIgnitionTimer = timestep;
      }
      break;
    case PxVehicleDriveDynData::eIGNITION_CRANKING:
      if (accel > 0.1f) {
        dyn.m_fEnginespeed = 30.0f;
        dyn.m_uiCurrentGear = c_uiNeutral;
        dyn.m_fIgnitionTimer += timestep;
        if (dyn.m_fIgnitionTimer > engine.m_fIgnitionTime) {
          dyn.m_fIgnitionTimer -= 1.0f;
          dyn.m_uiIgnitionState = PxVehicleDriveDynData::eIGNITION_RUNNING;
        }
      } else {
        dyn.m_fIgnitionTimer = -1.0f;
        dyn.m_uiIgnitionState = PxVehicleDriveDynData::eIGNITION_OFF;
      }
      break;
    default:
      break;
  }
}

void ProcessGearChange(float timestep, const PxVehicleGearsData& gears, PxVehicleDriveDynData& dyn) {
  if (dyn.m_uiTargetGear != dyn.m_uiCurrentGear) {
    if (dyn.m_uiTargetGear >= gears.m_uiNbRatios) {
      // Also a target of -1, which a down command in reverse writes.
      dyn.m_uiTargetGear = dyn.m_uiCurrentGear;
      dyn.m_uiAutoBoxChange = 0;
    } else if (!dyn.m_uiChangeInProgress) {
      dyn.m_uiChangeInProgress = 1;
      dyn.m_fShiftElapsedTime = 0.0f;
      const float shiftTime = dyn.m_uiTargetGear > dyn.m_uiCurrentGear ? gears.m_fUpSwitchTime : gears.m_fDownSwitchTime;
      dyn.m_fShiftDuration = dyn.m_fExtraShiftTime + (gears.m_uiUseSwitchTime ? shiftTime : 0.0f);
    }
  }
  if (!dyn.m_uiChangeInProgress) return;

  const float duration = dyn.m_fShiftDuration;
  const float t = duration > 0.0f ? dyn.m_fShiftElapsedTime / duration : 1.0f;
  float& accel = dyn.m_afControlAnalogVals[PxVehicleDriveDynData::eANALOG_INPUT_ACCEL];
  float& clutch = dyn.m_afControlAnalogVals[PxVehicleDriveDynData::eANALOG_INPUT_CLUTCH];
  accel *= gears.m_throttleShiftCurve.getYVal(t);
  if (dyn.m_fShiftElapsedTime >= duration * gears.m_fEngageRatio && dyn.m_uiTargetGear != dyn.m_uiCurrentGear)
    dyn.m_uiCurrentGear = dyn.m_uiTargetGear;
  if (dyn.m_fShiftElapsedTime >= duration) {
    dyn.m_fShiftElapsedTime = 0.0f;
    dyn.m_uiGearUpPressed = 0;
    dyn.m_uiAutoBoxChange = 0;
    dyn.m_uiGearDownPressed = 0;
    dyn.m_uiChangeInProgress = 0;
  } else {
    dyn.m_fShiftElapsedTime += timestep;
    if (gears.m_uiUseSwitchTime) clutch = MaxF(clutch, gears.m_clutchShiftCurve.getYVal(t));
  }
  dyn.m_fExtraShiftTime = 0.0f;
}

}  // namespace Arvenne::Racing::VehicleDriveDetail
