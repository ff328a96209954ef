// The vehicle component's operations that place the car or give it a state
// without simulating it: teleporting, setting a speed with a matching gear,
// engine speed and wheel spin, spinning the driven wheels to the engine, and
// the per-wheel surface noise.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/gameservices/actor.h"
#include "engine/physics/physics_actor.h"
#include "racing/vehicle/physic_wheel.h"
#include "racing/vehicle/vehicle_drive_binding.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "racing/vehicledrive/vehicle_drive4w.h"

namespace Arvenne::Racing {

namespace {

constexpr uint32_t c_uiFirstGear = PxVehicleGearsData::eFIRST;
constexpr uint32_t c_uiNeutral = PxVehicleGearsData::eNEUTRAL;

bool Finite(const Math::Quaternion& q) { return q.IsValid(); }

// A gear change that was under way is forgotten.
void ClearGearSwitch(PxVehicleDriveDynData& dyn) {
  dyn.m_uiChangeInProgress = 0;
  dyn.m_uiAutoBoxChange = 0;
  dyn.m_fShiftElapsedTime = 0.0f;
}

void SetGear(PxVehicleDriveDynData& dyn, uint32_t gear) {
  dyn.m_uiTargetGear = dyn.m_uiCurrentGear = gear;
  ClearGearSwitch(dyn);
}

// The car's body on the physics scene, through the drive's chassis.
Physics::Actor* ChassisOf(const PxVehicleDrive4W* drive) {
  if (drive == nullptr) return nullptr;
  auto* chassis = dynamic_cast<Tz5ChassisBody*>(drive->m_pActor);
  return chassis != nullptr ? &chassis->GetActor() : nullptr;
}

// Front wheels carry the steering noise: axle 0, or the first two wheels
// while a wheel's axle is not known.
bool IsFrontWheel(const Tz5PhysicWheel* wheel, int index) {
  if (wheel != nullptr && wheel->GetAxle() != Tz5PhysicWheel::E_AXLE_UNKNOWN)
    return wheel->GetAxle() == Tz5PhysicWheel::E_FRONT;
  return index < 2;
}

}  // namespace

void TZ5VehicleSDK::Teleport(const Math::Vector3& position, const Math::Quaternion& rotation) {
  Math::Quaternion q = rotation;
  q.Normalize();
  const bool valid = position.IsValid() && Finite(q) && std::fabs(std::sqrt(q.SquareNorm()) - 1.0f) < 0.01f;
  if (!valid) {
    QV_LOG_ERROR(Core::LOG_COMMON, "TZ5VehicleSDK::Teleport", "TZ5VehicleSDK::Teleport : invalid teleport input");
    return;
  }
  Physics::Actor* chassis = GetChassisActor() != nullptr ? GetChassisActor() : ChassisOf(m_pDrive);
  if (chassis == nullptr) return;
  chassis->SetAngularVelocity(Math::Vector3(0.0f, 0.0f, 0.0f));
  chassis->MoveWorldTRS(position, q, Math::Vector3(1.0f, 1.0f, 1.0f), false);
}

void TZ5VehicleSDK::TeleportToMatrix(const Math::Matrix34& transform) {
  Teleport(transform.GetTranslation(), Math::Quaternion(transform));
}

int TZ5VehicleSDK::GetGearForSpeed(float speed) const {
  if (m_pDrive == nullptr) return static_cast<int>(c_uiFirstGear);
  const PxVehicleGearsData& gears = m_pDrive->m_driveSimData.getGearsData();
  const PxVehicleAutoBoxData& autoBox = m_pDrive->m_driveSimData.getAutoBoxData();
  const int count = static_cast<int>(gears.m_uiNbRatios);
  if (count <= 3) return static_cast<int>(c_uiFirstGear);
  const float radius = m_pDrive->m_wheelsSimData.getWheelData(3).m_fRadius;
  const float maxOmega = m_oEngine.m_fMaxOmega;
  // The first gear whose automatic band holds the engine speed fraction.
  for (int gear = static_cast<int>(c_uiFirstGear); gear <= count - 2; ++gear) {
    const float fraction = speed / radius * (gears.m_afRatios[gear] * gears.m_fFinalRatio) / maxOmega;
    if (autoBox.m_afDownRatios[gear] < fraction && fraction < autoBox.m_afUpRatios[gear]) return gear;
  }
  return count - 1;
}

float TZ5VehicleSDK::GetEngineSpeedForGear(float speed, int gear) const {
  if (m_pDrive == nullptr || gear < 0 || gear >= static_cast<int>(PxVehicleGearsData::eGEARSRATIO_COUNT)) return 0.0f;
  const PxVehicleGearsData& gears = m_pDrive->m_driveSimData.getGearsData();
  const float radius = m_pDrive->m_wheelsSimData.getWheelData(3).m_fRadius;
  return speed / radius * gears.m_afRatios[gear] * gears.m_fFinalRatio;
}

void TZ5VehicleSDK::SetVehicleSpeed(float speed) {
  if (m_pDrive == nullptr) return;
  if (!std::isfinite(speed)) {
    QV_LOG_ERROR(Core::LOG_COMMON, "TZ5VehicleSDK::SetVehicleSpeed", "Car %s: speed %f refused, it is not finite",
                 GetOwner() != nullptr ? GetOwner()->GetName().c_str() : "?", static_cast<double>(speed));
    return;
  }
  PxVehicleDriveDynData& dyn = m_pDrive->m_driveDynData;
  PxVehicleWheelsSimData& wheelsSim = m_pDrive->m_wheelsSimData;
  PxVehicleWheelsDynData& wheelsDyn = m_pDrive->m_wheelsDynData;
  Physics::Actor* chassis = GetChassisActor() != nullptr ? GetChassisActor() : ChassisOf(m_pDrive);
  if (speed != 0.0f) {
    if (chassis != nullptr) {
      const Math::Quaternion rotation = chassis->GetWorldOrientationDirectly();
      chassis->SetLinearVelocity(Math::VectorTransform(rotation, Math::Vector3(0.0f, -1.0f, 0.0f)) * speed);
      chassis->SetAngularVelocity(Math::Vector3(0.0f, 0.0f, 0.0f));
    }
    int gear = m_iForcedGear;
    if (!m_bForcedGear) {
      gear = GetGearForSpeed(speed);
      SetGear(dyn, static_cast<uint32_t>(gear));
    }
    dyn.m_fEnginespeed = std::clamp(GetEngineSpeedForGear(speed, gear), 0.0f, std::max(0.0f, m_oEngine.m_fMaxOmega));
    for (uint32_t i = 0; i < 4; ++i) {
      if (m_apWheels[i] == nullptr || !wheelsSim.getIsWheelActive(i)) continue;
      wheelsDyn.setWheelRotationSpeed(i, speed / wheelsSim.getWheelData(i).m_fRadius);
    }
    // The suspension takes its compression afresh; no gear button is held.
    for (uint8_t& reset : dyn.m_auiResetSuspension) reset = 1;
    dyn.m_uiGearUpPressed = dyn.m_uiGearDownPressed = 0;
  } else {
    if (chassis != nullptr) {
      chassis->SetLinearVelocity(Math::Vector3(0.0f, 0.0f, 0.0f));
      chassis->SetAngularVelocity(Math::Vector3(0.0f, 0.0f, 0.0f));
    }
    for (uint32_t i = 0; i < 4; ++i)
      if (m_apWheels[i] != nullptr) wheelsDyn.setWheelRotationSpeed(i, 0.0f);
    dyn.setToRestState();
    if (!m_bForcedGear) SetGear(dyn, c_uiFirstGear);
    dyn.m_fEnginespeed = m_oEngine.m_fIdleOmega;
    dyn.m_fTurboSpeed = m_oTurbo.m_fMaxTurboSpeed;
  }
  for (bool& hadContact : m_abHadContact) hadContact = false;
}

void TZ5VehicleSDK::SyncWheelsToEngine() {
  if (m_pDrive == nullptr) return;
  PxVehicleDriveDynData& dyn = m_pDrive->m_driveDynData;
  if (m_bAutomaticGearbox) SetGear(dyn, c_uiFirstGear);
  if (dyn.m_uiCurrentGear == c_uiNeutral) return;
  const PxVehicleGearsData& gears = m_pDrive->m_driveSimData.getGearsData();
  const float ratio = gears.m_afRatios[dyn.m_uiCurrentGear] * gears.m_fFinalRatio;
  const float omega = dyn.m_fEnginespeed / ratio;
  if (!std::isfinite(omega)) return;
  const uint32_t type = m_pDrive->m_driveSimData.getDiffData().m_uiType;
  PxVehicleWheelsSimData& wheelsSim = m_pDrive->m_wheelsSimData;
  for (uint32_t i = 0; i < 4; ++i) {
    const bool front = i < 2;
    if (front && type == PxVehicleDifferential4WData::eDIFF_TYPE_LS_REARWD) continue;
    if (!front && type == PxVehicleDifferential4WData::eDIFF_TYPE_LS_FRONTWD) continue;
    if (wheelsSim.getIsWheelActive(i)) m_pDrive->m_wheelsDynData.setWheelRotationSpeed(i, omega);
  }
}

void TZ5VehicleSDK::ResetSurfaceNoise() {
  for (Tz5SurfaceNoiseState& state : m_aNoiseStates) state.Reset();
  m_fNoiseDistance = 0.0f;
  m_fSteeringNoise = 0.0f;
}

void TZ5VehicleSDK::UpdateSurfaceNoise() {
  const float speed = GetForwardSpeed();
  if (std::isfinite(speed) && std::isfinite(m_fSubStep)) m_fNoiseDistance += speed * m_fSubStep;
  float steering = 0.0f;
  int front = 0;
  for (int i = 0; i < 4; ++i) {
    AdvanceSurfaceNoise(m_aNoiseStates[i], m_aSurfaces[i], m_fNoiseDistance, speed, i);
    if (IsFrontWheel(m_apWheels[i], i)) {
      steering += m_aNoiseStates[i].m_oSteering.m_fOutput;
      ++front;
    }
  }
  m_fSteeringNoise = front > 0 ? steering / static_cast<float>(front) : 0.0f;
}

}  // namespace Arvenne::Racing
