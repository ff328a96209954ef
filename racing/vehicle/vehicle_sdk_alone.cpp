// The car simulated on its own, outside the physics scene's step. After a
// teleport the suspension and the chassis are far from rest: a short run of
// longer steps lets the car settle before the scene resumes. Each step runs
// the component's own hooks around a solve of the chassis alone against the
// drive's suspension-limit and sticky-tyre rows, so the car behaves as in
// the scene, except that nothing else moves and nothing collides.
#include <cmath>

#include "engine/core/log.h"
#include "engine/game/game_context.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/physics/rigid_body.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_row_constraint.h"
#include "racing/vehicle/vehicle_drive_binding.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "racing/vehicledrive/vehicle_drive4w.h"

namespace Arvenne::Racing {

namespace {

constexpr uint32_t c_uiPositionIterations = 4;
constexpr uint32_t c_uiVelocityIterations = 1;
// A drive holds one row constraint per block of four wheels.
constexpr uint32_t c_uiMaxRowConstraints = 8;

}  // namespace

void TZ5VehicleSDK::SetSubStepping(float thresholdSpeed, int lowSpeedSubSteps, int highSpeedSubSteps,
                                   int clutchIterations) {
  if (m_pDrive == nullptr) return;
  const auto count = [](int value) { return value > 0 ? static_cast<uint32_t>(value) : 0u; };
  if (m_pDrive->m_wheelsSimData.setSubStepCount(thresholdSpeed, count(lowSpeedSubSteps), count(highSpeedSubSteps)) ==
      0)
    m_uiLowSpeedSubSteps = count(lowSpeedSubSteps);
  PxVehicleClutchData clutch = m_oClutch;
  clutch.m_uiEstimateIterations = count(clutchIterations);
  if (m_pDrive->m_driveSimData.setClutchData(clutch) == 0) m_oClutch = clutch;
}

float TZ5VehicleSDK::SimulateAlone(float time, unsigned stepFactor, bool raycastFirstStepOnly,
                                   bool withoutDriverInput) {
  GameServices::RigidBody* body = GetRigidBody();
  Game::GameContext* context = Game::GameContext::GetInstance();
  if (body == nullptr || body->GetDisableSimulation() || m_pChassisActor == nullptr || m_pDrive == nullptr ||
      context == nullptr || stepFactor == 0 || !(time > 0.0f))
    return time;
  const float savedStep = m_fSubStep;
  const float h = static_cast<float>(stepFactor) * savedStep;
  if (!(std::isfinite(h) && h > 0.0f)) return time;
  float run = time;
  if (!(run <= c_fMaxAloneTime)) {
    QV_LOG_WARNING(Core::LOG_COMMON, "TZ5VehicleSDK::SimulateAlone",
                   "Car %s: settling for %g s is cut to %g s", m_sOwnerName.c_str(), static_cast<double>(time),
                   static_cast<double>(c_fMaxAloneTime));
    run = c_fMaxAloneTime;
  }

  const bool savedDriverInputs = m_bDriverInputs;
  const bool savedPerStepPose = m_bPerStepPose;
  const uint32_t savedLowSpeedSubSteps = m_uiLowSpeedSubSteps;
  m_bDriverInputs = !withoutDriverInput;
  m_bStandAlone = true;
  m_fSubStep = h;
  float threshold = 0.0f;
  uint32_t low = 0, high = 0;
  m_pDrive->m_wheelsSimData.getSubStepCount(threshold, low, high);
  const uint32_t clutchIterations = m_oClutch.m_uiEstimateIterations;
  SetSubStepping(threshold, static_cast<int>(low), static_cast<int>(high), 1);

  const auto steps = static_cast<uint32_t>(run / h);
  const float left = run - static_cast<float>(steps) * h;
  Physics::AloneStepDesc desc;
  desc.m_fStep = h;
  desc.m_uiPositionIterations = c_uiPositionIterations;
  desc.m_uiVelocityIterations = c_uiVelocityIterations;
  for (uint32_t i = 0; i < steps; ++i) {
    m_bPerStepPose = i == 0 || !raycastFirstStepOnly;
    BeforePhysicsStep(*context);
    // The hook may have dropped the drive or the chassis (a failed rebuild).
    if (m_pDrive == nullptr || m_pChassisActor == nullptr) break;
    // The car's own gravity pulls down, as the drive's does, when the
    // rigid body's gravity is on.
    desc.m_vGravity = body->GetDisableGravity() ? Math::Vector3(0.0f, 0.0f, 0.0f)
                                                : Math::Vector3(0.0f, 0.0f, -(m_fGravity + m_fExtraGravity));
    Physics::RowConstraint* constraints[c_uiMaxRowConstraints];
    const uint32_t count = GetDriveRowConstraints(*m_pDrive, constraints, c_uiMaxRowConstraints);
    Physics::RowConstraint::SimulateAlone(*m_pChassisActor, constraints, count, desc, m_oConstraintAllocator);
    AfterPhysicsStep(*context);
    m_oConstraintAllocator.ReleaseAll();
  }

  if (m_pDrive != nullptr) {
    SetSubStepping(threshold, static_cast<int>(low), static_cast<int>(high), static_cast<int>(clutchIterations));
  } else {
    m_oClutch.m_uiEstimateIterations = clutchIterations;
  }
  m_uiLowSpeedSubSteps = savedLowSpeedSubSteps;
  m_bPerStepPose = savedPerStepPose;
  m_fSubStep = savedStep;
  m_bDriverInputs = savedDriverInputs;
  m_bStandAlone = false;
  return left;
}

}  // namespace Arvenne::Racing
