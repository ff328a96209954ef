// TZ5VehicleSDK's physics sub-step and frame update. The drive runs before
// the scene simulates: the before-step hook protects the car's own gravity,
// wakes the chassis, casts the wheel rays, feeds fuel, inputs, heat, clutch,
// load, drag and grip, then runs the drive update whose body commands the
// scene integrates in the same sub-step. The after-step hook only measures
// what the step did (distance, time) and runs the once-a-second fuel mass
// and puncture updates.
#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/core/log.h"
#include "engine/game/game_context.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "engine/gameservices/physics/rigid_body.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_scene.h"
#include "racing/controls/driving_aids.h"
#include "racing/vehicle/physic_wheel.h"
#include "racing/vehicle/vehicle_drive_binding.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "racing/vehicledrive/vehicle_drive4w.h"
#include "racing/vehicledrive/vehicle_friction.h"
#include "racing/vehicledrive/vehicle_hooks.h"
#include "racing/vehicledrive/vehicle_update.h"

namespace Arvenne::Racing {

namespace {

constexpr int c_iClassBike = 1;
constexpr int c_iClassSidecar = 2;
constexpr float c_fFuelEnergy = 35475000.0f;  // W·s per kg at efficiency 1
constexpr float c_fMetricHp = 735.5f;

using Dyn = PxVehicleDriveDynData;

// The drive's callbacks into its component (the hook user).
class Tz5DriveHooks final : public PxVehicleDefaultDriveHooks {
 public:
  void extraChassisForce(PxVehicleDrive4W& drive, void* hookUser, Math::Vector3& force,
                         Math::Vector3& torque) override {
    if (hookUser != nullptr)
      static_cast<const TZ5VehicleSDK*>(hookUser)->AddChassisForces(drive.m_driveDynData.m_chassisLinearVelocity, force,
                                                                    torque);
  }
  void aero(float accel, float brake, bool inAir, const Math::Vector3& velocity, Math::Vector3& force,
            Math::Vector3& torque, PxVehicleDrive4W& drive) override {
    const auto* sdk = static_cast<const TZ5VehicleSDK*>(drive.getHookUser());
    if (sdk != nullptr && sdk->UsesNewAero())
      sdk->ComputeNewAero(velocity, force, torque);
    else
      PxVehicleDefaultDriveHooks::aero(accel, brake, inAir, velocity, force, torque, drive);
  }
};

float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

float Clamp(float v, float low, float high) { return std::min(std::max(v, low), high); }

}  // namespace

PxVehicleDriveHooks& TZ5VehicleSDK::DriveHooks() {
  static Tz5DriveHooks s_oHooks;
  return s_oHooks;
}

// ---- Chassis hooks -------------------------------------------------------------------

void TZ5VehicleSDK::AddChassisForces(const Math::Vector3& chassisVelocity, Math::Vector3& force,
                                     Math::Vector3& torque) const {
  torque.z += m_fSteeringTorque + m_afExtraValues[4];
  // The drag (≤ 0) resists the travel along the car's length, whichever way.
  force.y += m_fSurfaceDragForce * Sign(chassisVelocity.y);
  torque.x += m_afExtraValues[2];
  torque.y += m_afExtraValues[3];
  force += m_vExtraChassisForce;
  torque += m_vExtraChassisTorque;
}

void TZ5VehicleSDK::ComputeNewAero(const Math::Vector3& v, Math::Vector3& force, Math::Vector3& torque) const {
  const float* aero = m_oExtended.m_afAlternativeAero;
  const float topBottom = aero[0], side = aero[1], frontSurface = aero[2], rearSurface = aero[3];
  const float frontCx = aero[4], rearCx = aero[5], frontCz = aero[6], rearCz = aero[7];
  const float frontPosition = aero[8], rearPosition = aero[9];
  const float density = m_oExtended.m_fAeroMultiplier;
  const float s = v.Length();
  const auto q = [density](float u) { return 0.5f * density * u * u; };
  const float wz = q(v.z) * topBottom;
  const float wx = q(v.x) * side;
  const float f = -v.y;
  const float wingSign = f < 0.0f ? -1.0f : 1.0f;
  const float lf = wingSign * frontCz * q(f) * frontSurface;
  const float lr = wingSign * rearCz * q(f) * rearSurface;
  const float ux = s > 0.0f ? v.x / s : 0.0f, uy = s > 0.0f ? v.y / s : 0.0f, uz = s > 0.0f ? v.z / s : 0.0f;
  force.x -= ux * wz + wx * Sign(v.x);
  force.y += q(f) * (frontCx * frontSurface + rearCx * rearSurface) - uy * (wx + wz);
  force.z -= uz * wx + wz * Sign(v.z) + lf + lr;
  torque.x += m_oExtended.m_fFrontAxleDistance * lf * frontPosition - m_oExtended.m_fRearAxleDistance * lr * rearPosition;
}

// ---- Hooks -----------------------------------------------------------------------------

float TZ5VehicleSDK::StepLengthFromManager() const {
  const GameServices::PhysicsManager* manager = GameServices::PhysicsManager::GetInstance();
  if (manager == nullptr) return m_fSubStep;
  return manager->GetStepLength() * manager->GetTimeFactor() * manager->GetSimulationTimeRatio();
}

int TZ5VehicleSDK::BeforePhysicsStep(Game::GameContext& context) {
  const GameServices::RigidBody* body = GetRigidBody();
  if ((body != nullptr && body->GetDisableSimulation()) || m_pChassisActor == nullptr) return 0;
  Physics::Scene* scene = m_pChassisActor->GetScene();
  Physics::PhysicsSceneLock write(scene, Physics::Write, false);
  Physics::PhysicsSceneLock read(scene, Physics::Read, false);
  const bool multiThreadVehicle = GameServices::g_bUseMultiThreadVehiclePhysic.load();
  if (GameServices::g_bUseMultiThreadAI.load()) {
    if (multiThreadVehicle)
      read.Lock();
    else
      write.Lock();
  } else if (multiThreadVehicle) {
    read.Lock();
  }

  m_bGravityRestored = m_bWokenUp = false;
  if (!m_pChassisActor->GetBodyFlag(Physics::Body::E_DISABLE_GRAVITY)) {
    m_bGravityRestored = true;
    if (!multiThreadVehicle) {
      m_pChassisActor->SetBodyFlag(Physics::Body::E_DISABLE_GRAVITY, true);
      QV_LOG_WARNING(Core::LOG_COMMON, "TZ5VehicleSDK::BeforePhysicsStep",
                     "car dynamic, unexpected restore of physx gravity on car body");
    }
  }
  if (m_pChassisActor->IsSleeping()) {
    m_bWokenUp = true;
    if (!multiThreadVehicle) {
      m_pChassisActor->RequestSleep(false);
      m_pChassisActor->ApplySleepRequest();
    }
  }
  m_vPositionBeforeStep = m_pChassisActor->GetWorldPositionDirectly();

  // The drive's part of the sub-step, before the scene integrates it.
  ApplyTorqueLimitPercent(ComputeTorqueLimitPercent());
  if (!m_bStandAlone) m_fSubStep = StepLengthFromManager();
  if (scene != nullptr && m_pDrive != nullptr) {
    PrepareRays();
    UpdateSurfaceNoise();
    UpdateFuel();
    UpdateInputsAndClutch(context);
    UpdateMaxSpeed();
    UpdateLoad();
    m_fForwardSpeed = m_pDrive->m_driveDynData.m_fForwardSpeed;
    bool touching = false;
    for (const PxVehicleWheelQueryResult& result : m_aWheelResults) touching = touching || !result.m_bIsInAir;
    Tz5VehicleStepLink* link = GetVehicleLink();
    if (touching) {
      m_fSteeringTorque =
          link != nullptr && m_iVehicleClass != c_iClassBike ? link->ComputeSteeringTorque(m_pController) : 0.0f;
      m_fSurfaceDragForce = GetSurfaceDragForce(m_fForwardSpeed);
    } else {
      if (link != nullptr) link->OnVehicleInAir(m_pController, m_pChassisActor);
      m_fSteeringTorque = 0.0f;
    }
    UpdateGripMultipliers();
    UpdateSuspensionHits();
    UpdateVehicle();
  }
  return Component::BeforePhysicsStep(context);
}

bool TZ5VehicleSDK::CanStepBesidePeers() const {
  // With either threading flag the step takes the scene's locks itself.
  if (GameServices::g_bUseMultiThreadAI.load() || GameServices::g_bUseMultiThreadVehiclePhysic.load()) return false;
  const GameServices::RigidBody* body = GetRigidBody();
  if ((body != nullptr && body->GetDisableSimulation()) || m_pChassisActor == nullptr) return true;
  // What would change more than the car: a body woken or its gravity turned
  // off, a collision rebuilt for a new centre of mass, a jump to a place.
  if (m_pChassisActor->IsSleeping() || !m_pChassisActor->GetBodyFlag(Physics::Body::E_DISABLE_GRAVITY)) return false;
  if (m_bPerStepPose) {
    const Math::Quaternion q = m_pChassisActor->GetCenterOfMassOrientation();
    if (!(q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f)) return false;
  }
  return m_pDrive == nullptr || m_pDrive->m_driveDynData.m_uiPositionRequest == 0;
}

int TZ5VehicleSDK::AfterPhysicsStep(Game::GameContext& context) {
  const GameServices::RigidBody* body = GetRigidBody();
  if ((body != nullptr && body->GetDisableSimulation()) || m_pChassisActor == nullptr) return 0;
  Physics::Scene* scene = m_pChassisActor->GetScene();
  Physics::PhysicsSceneLock write(scene, Physics::Write, false);
  Physics::PhysicsSceneLock read(scene, Physics::Read, false);
  const bool multiThreadVehicle = GameServices::g_bUseMultiThreadVehiclePhysic.load();
  if (scene != nullptr) {
    if (multiThreadVehicle) read.Lock();
    const Math::Vector3 moved = m_pChassisActor->GetWorldPositionDirectly() - m_vPositionBeforeStep;
    m_fDistance += moved.Length();
    m_fTripDistance += moved.Length();
    const float before = std::floor(m_fElapsed);
    m_fElapsed += m_fSubStep;
    if (std::floor(m_fElapsed) != before) {
      if (multiThreadVehicle) {
        read.Unlock();
        write.Lock();
      }
      if (m_bFuelConsumption) {
        m_fFuel = std::max(0.0f, m_fFuel - m_fFuelUsed);
        m_fFuelUsed = 0.0f;
        m_fChassisMass = m_fChassisMassAtStart - (m_fFuelTank - m_fFuel);
        if (m_fChassisMass > 0.0f) m_pChassisActor->SetMass(m_fChassisMass);
      }
      UpdatePunctures();
      if (multiThreadVehicle) {
        write.Unlock();
        read.Lock();
      }
    }
  }
  return Component::AfterPhysicsStep(context);
}

float TZ5VehicleSDK::ComputeTorqueLimitPercent() const {
  if (m_bProgressiveClutchFirstOnly &&
      !(GetCurrentGear() == static_cast<int>(PxVehicleGearsData::eFIRST) && m_pDrive != nullptr))
    return -1.0f;
  if (!m_bProgressiveClutch || m_pDrive == nullptr) return -1.0f;
  const float maxOmega = m_pDrive->m_driveSimData.getEngineData().m_fMaxOmega;
  const float peakRatio = m_oEngine.m_fMaxOmega > 0.0f ? m_fPeakPowerOmega / m_oEngine.m_fMaxOmega : 0.0f;
  if (!(maxOmega > 0.0f) || !(peakRatio > 0.0f)) return 100.0f;
  return 50.0f + 50.0f * (m_pDrive->m_driveDynData.m_fEnginespeed / maxOmega) / peakRatio;
}

// ---- Parts of the step -------------------------------------------------------------------

void TZ5VehicleSDK::SetRayDisable(bool disable) {
  m_oExtended.m_uiWord68 = disable ? 1u : 0u;
  ApplyExtendedDriveData();
}

void TZ5VehicleSDK::PrepareRays() {
  if (m_bPerStepPose) {
    const Math::Quaternion identity(0.0f, 0.0f, 0.0f, 1.0f);
    const Math::Quaternion q = m_pChassisActor->GetCenterOfMassOrientation();
    if (!(q.x == 0.0f && q.y == 0.0f && q.z == 0.0f && q.w == 1.0f))
      m_pChassisActor->SetCenterOfMassOrientation(identity);
  }
  PxVehicleDrive4W* vehicles[1] = {m_pDrive};
  m_bRaysCast = m_bPerStepPose;
  if (!m_bRaysCast) {
    // A step without rays (stepping alone past its first step): the drive
    // keeps the contacts it cached, the results of the last cast stay.
    for (uint32_t b = 0; b < m_pDrive->m_wheelsDynData.m_uiNbWheels4; ++b)
      m_pDrive->m_wheelsDynData.m_pWheels4DynData[b].m_pRaycastResults = nullptr;
  } else if (m_pDrive->m_driveSimData.getExtendedSettings().m_uiWord68 != 0) {
    for (PxVehicleRaycastResult& result : m_aRayResults) result.m_bHasBlock = 0;
    setSuspensionQueryResults(vehicles, 4, m_aRayResults);
  } else if (m_pRaySource != nullptr) {
    suspensionRaycasts(*m_pRaySource, 1, vehicles, 4, m_aRayResults, 0);
  }
}

void TZ5VehicleSDK::UpdateFuel() {
  const Dyn& dyn = m_pDrive->m_driveDynData;
  const float omega = dyn.m_fEnginespeed;
  m_fEnginePower =
      (omega * m_pDrive->m_driveSimData.getEngineData().m_fDampingRateZeroThrottleClutchDisengaged +
       dyn.m_fEngineDriveTorque) *
      omega;
  if (!m_bFuelConsumption) {
    m_fFuelConsumption = 0.0f;
    m_fFuelRange = 0.0f;
    return;
  }
  const float fuel =
      m_fEngineEfficiency > 0.0f ? std::max(0.0f, m_fEnginePower * m_fSubStep) / (m_fEngineEfficiency * c_fFuelEnergy)
                                 : 0.0f;
  m_fFuelUsed += fuel;
  const float travelled = std::fabs(dyn.m_fForwardSpeed) * m_fSubStep;
  if (travelled > 0.01f) {
    m_fFuelConsumption = 0.1f * (fuel * 100000.0f / travelled) + 0.9f * m_fFuelConsumption;
    // Without consumption there is no range to tell.
    m_fFuelRange = m_fFuelConsumption > 0.0f ? (m_fFuel - m_fFuelUsed) * 100.0f / m_fFuelConsumption : 0.0f;
  } else {
    m_fFuelRange = 0.0f;
  }
}

void TZ5VehicleSDK::UpdateInputsAndClutch(Game::GameContext&) {
  Dyn& dyn = m_pDrive->m_driveDynData;
  if (!m_bDriverInputs) {
    for (const uint32_t input : {Dyn::eANALOG_INPUT_ACCEL, Dyn::eANALOG_INPUT_BRAKE, Dyn::eANALOG_INPUT_STEER_LEFT,
                                 Dyn::eANALOG_INPUT_STEER_RIGHT, Dyn::eANALOG_INPUT_CLUTCH})
      dyn.setAnalogInput(input, 0.0f);
    dyn.setAnalogInput(Dyn::eANALOG_INPUT_HANDBRAKE, 1.0f);
  } else {
    m_xDrivingAids->Update(m_fSubStep);
  }
  UpdateHeating();

  const float accel = dyn.getAnalogInput(Dyn::eANALOG_INPUT_ACCEL);
  const float handbrake = dyn.getAnalogInput(Dyn::eANALOG_INPUT_HANDBRAKE);
  bool disengage =
      accel < 0.1f && m_pChassisActor->GetLinearVelocity().Length() + std::fabs(dyn.m_fForwardSpeed) < 1.0f;
  if (handbrake > 0.5f && m_oDiff.m_uiType == PxVehicleDifferential4WData::eDIFF_TYPE_LS_REARWD &&
      m_iVehicleClass != c_iClassBike)
    disengage = true;
  m_bClutchDisengaged = disengage;
  if (disengage) dyn.setAnalogInput(Dyn::eANALOG_INPUT_CLUTCH, 1.0f);
}

void TZ5VehicleSDK::UpdateLoad() {
  float forces = 0.0f;
  for (int i = 0; i < 4; ++i) {
    if (m_apWheels[i] != nullptr)
      m_apWheels[i]->m_fRotationSpeed = m_pDrive->m_wheelsDynData.getWheelRotationSpeed(static_cast<uint32_t>(i));
    forces += m_aWheelResults[i].m_fSuspSpringForce;
  }
  const float weight = m_fChassisMass * (m_fGravity + m_fExtraGravity);
  m_fLoadPercentage = weight > 0.0f ? Clamp(100.0f * forces / weight, 0.0f, 100.0f) : 0.0f;
}

void TZ5VehicleSDK::UpdateGripMultipliers() {
  for (int i = 0; i < 4; ++i) {
    Tz5TyreModelRecord& record = m_aTyreRecords[i];
    record.m_fLongitudinalFactor = 1.0f;
    UpdateAquaplaning(i, std::fabs(m_fForwardSpeed));
    float& multiplier = i < 2 ? record.m_fGripFactor : record.m_fLongitudinalFactor;
    if (m_abTyreBurst[i])
      multiplier = 0.2f;
    else
      multiplier *= 0.6f * m_afTyreCondition[i] + 0.4f;
    if (m_apWheels[i] != nullptr) record.m_fCamber = m_apWheels[i]->GetSuspensionData().m_fCamberAtRest;
  }
}

void TZ5VehicleSDK::UpdateSuspensionHits() {
  for (int k = 0; k < 4; ++k) {
    float& c = m_afTyreCondition[k];
    c = std::max(0.0f, c - m_afTyreWear[k]);
    const float gum = m_apWheels[k] != nullptr ? m_apWheels[k]->GetGumDeformFactor() : 0.0f;
    const float K = std::max(0.0f, 3.0f * (m_aTyreRecords[k].m_fNormalisedLoad - 1.0f) + 1.0f);
    m_afVisualDeformation[k] = Clamp(0.5f * (std::sqrt(K) + K) * gum, 0.0f, 1.0f);
    // Hits already adjusted by the step that cast them are not moved again.
    if (!m_bRaysCast) continue;
    PxVehicleRaycastResult& ray = m_aRayResults[k];
    if (!ray.m_bHasBlock) {
      m_abHadContact[k] = false;
      continue;
    }
    Math::Vector3 n = ray.m_block.m_normal;
    if (m_abHadContact[k]) {
      const Math::Vector3& stored = m_avContactNormals[k];
      const float w = 1.0f - std::min(10.0f * (1.0f - n.Dot(stored)), 0.95f);
      n = n * w + stored * (1.0f - w);
    }
    const float length = n.Length();
    if (length > 0.0f) n = n * (1.0f / length);
    const float noise = GetSuspensionNoise(k);
    const float ratio = m_aSurfaces[k].m_fWheelSuspRatio;
    Math::Vector3 position = ray.m_block.m_position + n * (noise * (1.0f - ratio));
    m_afDriveSuspensionNoise[k] = noise * ratio;
    const float compression = m_apWheels[k] != nullptr ? m_apWheels[k]->GetTyreCompression() : 0.0f;
    position = position - n * (m_abTyreBurst[k] ? compression : compression * 0.75f * (1.0f - c));
    ray.m_block.m_normal = n;
    ray.m_block.m_position = position;
    m_avContactNormals[k] = n;
    m_avContactPositions[k] = position;
    m_abHadContact[k] = true;
  }
}

void TZ5VehicleSDK::UpdateVehicle() {
  if (m_pDrive == nullptr || m_pFrictionTable == nullptr || m_pMaterialLookup == nullptr) return;
  if (Tz5VehicleStepLink* link = GetVehicleLink()) link->OnDriveStep(m_pController);
  for (Tz5TyreModelRecord& record : m_aTyreRecords) {
    record.m_fLateralForce = record.m_fLongitudinalForce = 0.0f;
    record.m_afDecaying[0] = record.m_afDecaying[1] = 0.0f;
  }
  const uint32_t gearBefore = m_pDrive->m_driveDynData.m_uiCurrentGear;
  PxVehicleDrive4W* vehicles[1] = {m_pDrive};
  PxVehicleWheelQueryResultBuffer buffer{m_aWheelResults, 4};
  updateVehicles(m_fSubStep, Math::Vector3(0.0f, 0.0f, -(m_fGravity + m_fExtraGravity)), *m_pFrictionTable,
                 *m_pMaterialLookup, 1, vehicles, &buffer);
  FlushBodyCommands();
  m_iGearHold = m_pDrive->m_driveDynData.m_uiCurrentGear == gearBefore ? m_iGearHold + 1 : 0;
  for (int i = 0; i < 4; ++i) {
    if (m_apWheels[i] == nullptr) continue;
    m_apWheels[i]->m_oQueryResult = m_aWheelResults[i];
    m_apWheels[i]->m_oRaycast = m_aRayResults[i];
    m_apWheels[i]->UpdateWheelContact();
  }
  UpdateGroundContact();
  const Dyn& dyn = m_pDrive->m_driveDynData;
  m_fPowerHp = dyn.m_fEngineDriveTorque * dyn.m_fEnginespeed / c_fMetricHp;
  m_fDrivePowerHp = dyn.m_fClutchTorque * dyn.m_fEnginespeed / c_fMetricHp;
}

void TZ5VehicleSDK::UpdateGroundContact() {
  Tz5GroundContact totals[3];
  int counts[3] = {};
  for (int i = 0; i < 4; ++i) {
    const PxVehicleRaycastResult& ray = m_aRayResults[i];
    if (!ray.m_bHasBlock) continue;
    const PxVehicleRaycastHit& surface = ray.m_uiNbTouches > 0 && ray.m_pTouches != nullptr ? ray.m_pTouches[0]
                                                                                           : ray.m_block;
    const uint32_t mask = Tz5PhysicWheel::GetHitMaterialMask(surface);
    const int side = (i & 1) == 0 ? 1 : 2;  // left: wheels 0 and 2
    for (const int record : {0, side}) {
      Tz5GroundContact& t = totals[record];
      t.m_vPosition += ray.m_block.m_position;
      t.m_vNormal += ray.m_block.m_normal;
      t.m_uiMaterialMask = std::max(t.m_uiMaterialMask, mask);
      t.m_fHeight += ray.m_block.m_position.z;
      t.m_fDistance += ray.m_block.m_fDistance;
      ++counts[record];
    }
  }
  const int required = m_iVehicleClass == c_iClassBike ? 2 : (m_iVehicleClass == c_iClassSidecar ? 3 : 4);
  const auto average = [](const Tz5GroundContact& t, float divisor) {
    Tz5GroundContact out;
    out.m_vPosition = t.m_vPosition * (1.0f / divisor);
    out.m_vNormal = t.m_vNormal * (1.0f / divisor);
    out.m_uiMaterialMask = t.m_uiMaterialMask;
    out.m_fHeight = t.m_fHeight / divisor;
    out.m_fDistance = t.m_fDistance / divisor;
    return out;
  };
  if (counts[0] == required)
    m_aContacts[0] = average(totals[0], static_cast<float>(required));
  else if (m_pChassisActor != nullptr)
    m_aContacts[0].m_vPosition = m_pChassisActor->GetWorldPositionDirectly();
  m_aContacts[1] = average(totals[1], m_iVehicleClass == c_iClassSidecar ? 1.0f : 2.0f);
  m_aContacts[2] = average(totals[2], 2.0f);
}

void TZ5VehicleSDK::UpdateHeating() {
  if (m_pDrive == nullptr) return;
  const Dyn& dyn = m_pDrive->m_driveDynData;
  if (m_bEngineHeating) {
    const PxVehicleEngineData& engine = m_pDrive->m_driveSimData.getEngineData();
    const float scale = engine.m_fMaxOmega * engine.m_fPeakTorque;
    m_fEngineHeat = scale > 0.0f ? (1.0f - 10000.0f / scale) * m_fEnginePower + 10000.0f : 10000.0f;
    m_oEngineTemperature.UpdateEngineTemperature(m_fEngineHeat, m_fForwardSpeed, m_fSubStep);
  }
  for (uint32_t i = 0; i < 4; ++i) {
    const float omega = m_pDrive->m_wheelsDynData.getWheelRotationSpeed(i);
    if (m_bBrakeHeating) {
      const float torque = (dyn.getAnalogInput(Dyn::eANALOG_INPUT_BRAKE) * m_afMaxBrakeTorque[i] +
                            dyn.getAnalogInput(Dyn::eANALOG_INPUT_HANDBRAKE) * m_afMaxHandbrakeTorque[i]) *
                           m_afTyreCondition[i];
      m_afBrakeTorque[i] = torque;
      m_afBrakeHeat[i] = std::fabs(omega * torque);
      m_aBrakeTemperatures[i].UpdateTemperature(m_afBrakeHeat[i], m_fForwardSpeed, m_fSubStep);
    }
    if (m_bTireHeating) {
      const PxVehicleWheelQueryResult& r = m_aWheelResults[i];
      const Tz5TyreModelRecord& record = m_aTyreRecords[i];
      const float force = std::sqrt(record.m_fLateralForce * record.m_fLateralForce +
                                    record.m_fLongitudinalForce * record.m_fLongitudinalForce);
      const float a = r.m_fLongitudinalSlipSpeed, b = r.m_fLateralSpeed;
      m_afTyreHeat[i] = Clamp(omega * r.m_fSuspSpringForce * 0.001f +
                                  0.5f * force * std::sqrt(a * a + (25.0f * std::fabs(b)) * (25.0f * std::fabs(b))),
                              0.0f, 20000.0f);
      m_aTyreTemperatures[i].UpdateTemperature(m_afTyreHeat[i], m_fForwardSpeed, m_fSubStep);
    }
  }
}

void TZ5VehicleSDK::UpdatePunctures() {
  if (m_pDrive == nullptr) return;
  for (int i = 0; i < 4; ++i) {
    if (m_abTyreBurst[i] || !(m_afTyreCondition[i] < 1.0f)) continue;
    // A car without a top speed is not exposed.
    if (!(m_fMaxSpeed > 0.0f)) continue;
    const uint32_t id = static_cast<uint32_t>(i);
    const float rolling =
        m_pDrive->m_wheelsDynData.getWheelRotationSpeed(id) * m_pDrive->m_wheelsSimData.getWheelData(id).m_fRadius;
    const float exposure = Clamp(rolling * rolling / (m_fMaxSpeed * m_fMaxSpeed), 0.0f, 1.0f);
    m_afPunctureRisk[i] += (1.0f - m_afTyreCondition[i]) * exposure * 0.01f;
    const float draw = static_cast<float>((m_oRandom.Next() >> 16) & 0x7FFFu);
    if (draw * exposure / 32767.0f > 1.0f - m_afPunctureRisk[i]) Puncture(i);
  }
}

void TZ5VehicleSDK::Puncture(int wheel) {
  if (wheel < 0 || wheel >= 4) return;
  m_abTyreBurst[wheel] = true;
  m_afPunctureRisk[wheel] = 1.0f;
  m_afTyreCondition[wheel] = 0.0f;
  m_afBurstValue[wheel] += 30.0f;
}

void TZ5VehicleSDK::RepairTyre(int wheel) {
  if (wheel < 0 || wheel >= 4) return;
  m_afTyreWear[wheel] = 0.0f;
  m_afTyreCondition[wheel] = 1.0f;
  m_abTyreBurst[wheel] = false;
  m_afPunctureRisk[wheel] = 0.0f;
}

void TZ5VehicleSDK::AddTyreWear(int wheel, float lifetime) {
  if (wheel < 0 || wheel >= 4) return;
  m_afTyreWear[wheel] += m_fSubStep / std::max(m_fSubStep, lifetime);
}

void TZ5VehicleSDK::UpdateAquaplaning(int wheel, float speed) {
  Tz5TyreModelRecord& record = m_aTyreRecords[wheel & 3];
  const float depth = m_afWaterDepth[wheel & 3];
  if (!(depth > 0.0f)) {
    record.m_fGripFactor = 1.0f;
    return;
  }
  const float full = m_fAquaplaningKmh / c_fKmh;
  const float ratio = full > 0.0f ? speed / full : 1.0f;
  record.m_fGripFactor = 1.0f - depth * Clamp(ratio * ratio * ratio * ratio, 0.0f, 0.8f);
}

void TZ5VehicleSDK::UpdateSurfaceDrag() {
  const Tz5WorldPhysic* world = Tz5WorldPhysic::GetInstance();
  m_fSurfaceDragCoefficient = 0.0f;
  if (world == nullptr) return;
  bool all = true;
  for (int i = 0; i < 4; ++i) {
    const uint32_t type = m_aWheelResults[i].m_uiTireSurfaceType;
    m_aiSurfaceIndex[i] = type == 0xFFFFFFFFu ? -1 : static_cast<int>(type);
    all = all && m_aiSurfaceIndex[i] >= 0;
  }
  if (!all) return;
  float coefficient = -1.0f;
  int best = -1, bestCount = 0;
  for (int i = 0; i < 4; ++i) {
    coefficient = std::min(coefficient, world->GetSurfaceDrag(m_aiSurfaceIndex[i]));
    int count = 0;
    for (int j = 0; j < 4; ++j) count += m_aiSurfaceIndex[j] == m_aiSurfaceIndex[i] ? 1 : 0;
    if (count > bestCount || (count == bestCount && m_aiSurfaceIndex[i] < best)) {
      bestCount = count;
      best = m_aiSurfaceIndex[i];
    }
  }
  if (bestCount >= 3) coefficient = world->GetSurfaceDrag(best);
  m_fSurfaceDragCoefficient = coefficient;
}

float TZ5VehicleSDK::GetSurfaceDragForce(float speed) {
  m_vExtraChassisForce = Math::Vector3(0.0f, 0.0f, 0.0f);
  return speed * speed * m_fSurfaceDragCoefficient;
}

// ---- Frame ---------------------------------------------------------------------------------

int TZ5VehicleSDK::Manage(Game::GameContext& context) {
  const int result = Component::Manage(context);
  if (context.IsEditor()) return result;
  if (m_iTelemetryMode == 1) SetTelemetryMode(2);
  UpdateWheelVisuals();
  m_fCollisionForce = 0.0f;
  float weighted[2] = {};
  for (int i = 0; i < 4; ++i) m_fCollisionForce += m_afImpacts[i];
  if (m_fCollisionForce > 0.0f && m_pDrive != nullptr) {
    for (uint32_t i = 0; i < 4; ++i) {
      const Math::Vector3 offset = m_pDrive->m_wheelsSimData.getWheelCentreOffset(i);
      weighted[0] += offset.x * m_afImpacts[i];
      weighted[1] += offset.y * m_afImpacts[i];
    }
    const Math::Vector3 pose = m_pDrive->m_pActor != nullptr ? m_pDrive->m_pActor->getGlobalPose().p : Math::Vector3(0.0f);
    const Math::Vector3 first = m_pDrive->m_wheelsSimData.getWheelCentreOffset(0);
    m_vCollisionPoint = Math::Vector3(weighted[0] / m_fCollisionForce + pose.x, weighted[1] / m_fCollisionForce + pose.y,
                                      first.z + m_pDrive->m_wheelsSimData.getWheelData(0).m_fRadius -
                                          m_pDrive->m_wheelsSimData.getSuspensionData(0).m_fMaxCompression);
    for (float& impact : m_afImpacts) impact = 0.0f;
  }
  UpdateSurfaceDrag();
  for (Tz5TyreModelRecord& record : m_aTyreRecords) {
    record.m_afDecaying[0] *= 0.9f;
    record.m_afDecaying[1] *= 0.9f;
  }
  if (m_bEngineOff && m_pDrive != nullptr) {
    Dyn& dyn = m_pDrive->m_driveDynData;
    dyn.m_fEnginespeed = 0.0f;
    dyn.m_fEngineDriveTorque = 0.0f;
    if (dyn.m_uiCurrentGear != PxVehicleGearsData::eNEUTRAL) {
      dyn.m_uiTargetGear = dyn.m_uiCurrentGear = PxVehicleGearsData::eNEUTRAL;
      dyn.m_uiGearUpPressed = dyn.m_uiGearDownPressed = 0;
    }
  }
  // The gear override needs a controller's accelerator: none yet.
  return result;
}

void TZ5VehicleSDK::UpdateWheelVisuals() {
  if (m_pDrive == nullptr || m_pChassisActor == nullptr) return;
  const Math::Vector3 centre = m_pChassisActor->GetCenterOfMassOffset();
  for (uint32_t i = 0; i < 4; ++i) {
    Tz5PhysicWheel* wheel = m_apWheels[i];
    if (wheel == nullptr) continue;
    const PxVehicleWheelQueryResult& result = m_aWheelResults[i];
    Math::Vector3 position = centre + m_pDrive->m_wheelsSimData.getWheelCentreOffset(i) -
                             m_pDrive->m_wheelsSimData.getSuspTravelDirection(i) * result.m_fSuspJounce;
    if (m_bMoveWheelsWithDeformation) position += wheel->GetDeformationOffset();
    const float compression = wheel->GetTyreCompression();
    const float c = m_afTyreCondition[i];
    if (GetAllowSoftTiresVisual())
      position.z -= c * Clamp(m_pDrive->m_driveDynData.m_afTyreCompression[i], 0.0f, compression);
    else
      position.z -= 0.75f * m_afVisualDeformation[i] * c * compression;
    wheel->SetWheelPosition(position);
    const float steer = i < 2 && m_bSteeringOverride ? m_fSteeringOverride : result.m_fSteerAngle;
    wheel->OrientWheel(Math::Vector3(m_pDrive->m_wheelsDynData.getWheelRotationAngle(i), m_aTyreRecords[i].m_fCamber,
                                     steer),
                       m_pChassisActor->GetWorldMatrixDirectly(),
                       m_pDrive->m_wheelsDynData.getWheelRotationSpeed(i));
  }
  m_bSteeringOverride = false;
}

float TZ5VehicleSDK::GetTurnRadius() const {
  const float angle = m_aWheelResults[0].m_fSteerAngle;
  if (angle == 0.0f) return FLT_MAX;
  return -(m_fAxleSeparation / std::tan(angle));
}

}  // namespace Arvenne::Racing
