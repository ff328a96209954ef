// World shift: the floating origin. Once the reference point (normally the
// active camera) has left the cell around the origin, the whole world moves
// back by whole steps and the accumulated offset grows by the same amount.
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/origin_shift.h"
#include "engine/game/game_engine.h"
#include "engine/game/world.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "engine/physics/physics_scene.h"

namespace Arvenne::Game {

namespace {

constexpr const char* c_szUpdateShift = "Arvenne::Game::GameEngine::UpdateShift";

// The whole steps of one axis, truncated towards zero; 0 for an axis that
// never shifts. Kept in float: a far point gives a large count, never an
// integer overflow.
float StepCount(float coordinate, float step) {
  if (step == 0.0f) return 0.0f;
  return std::trunc(coordinate / step);
}

}  // namespace

const Math::Vector3& GameEngine::GetTotalShift() const { return Core::OriginShift::GetTotalShift(); }

void GameEngine::UpdateShift() {
  if (!m_bShiftActivated) return;
  const Math::Vector3& point = m_vShiftReferencePoint;
  // A point that is not finite (or a step that is not) never shifts.
  if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z) ||
      !std::isfinite(m_vShiftBoundary.x) || !std::isfinite(m_vShiftBoundary.y) ||
      !std::isfinite(m_vShiftBoundary.z))
    return;
  const float nx = StepCount(point.x, m_vShiftBoundary.x);
  const float ny = StepCount(point.y, m_vShiftBoundary.y);
  const float nz = StepCount(point.z, m_vShiftBoundary.z);
  const bool debugShift = s_bDebugApplyShift && std::fabs(s_fDebugShift) > 0.1f;
  if (nx == 0.0f && ny == 0.0f && nz == 0.0f && !debugShift) return;
  if (m_pLevelManager != nullptr && m_pLevelManager->HasCurrentLevel() && m_pLevelManager->IsCurrentLoaderBusy())
    return;
  Math::Vector3 shift{nx * m_vShiftBoundary.x, ny * m_vShiftBoundary.y, nz * m_vShiftBoundary.z};
  if (debugShift) {
    shift.x = s_fDebugShift;
    s_fDebugShift = 0.0f;
  }
  s_bDebugApplyShift = false;
  QV_LOG_INFO(Core::LOG_COMMON, c_szUpdateShift, "World Shift (%f\t%f)", double(shift.x), double(shift.y));
  const Math::Vector3& total = Core::OriginShift::GetTotalShift();
  Core::OriginShift::SetTotalShift(Math::Vector3{total.x + shift.x, total.y + shift.y, total.z + shift.z});
  m_vShiftReferencePoint = Math::Vector3{point.x - shift.x, point.y - shift.y, point.z - shift.z};
  // The physics task may be running: the bodies move under the scene's lock.
  if (GameServices::PhysicsManager* physics = GameServices::PhysicsManager::GetInstance()) {
    Physics::PhysicsSceneLock lock(physics->GetScene(), Physics::Write);
    physics->ShiftOrigin(shift);
  }
  OnShift(shift);
  // The world's components are told last.
  if (m_pWorld != nullptr) {
    if (const int result = m_pWorld->OnShift(m_pGameContext, shift); result != 0)
      QV_LOG_ERROR(Core::LOG_COMMON, c_szUpdateShift, "World shift of the components failed : 0x%X", unsigned(result));
  }
}

}  // namespace Arvenne::Game
