// Installs the game's material-flag generator with the physical material
// manager during the game-manager creation, so that every material loaded
// from then on carries the game's surface markers.
#include "engine/core/log.h"
#include "engine/physics/physics_material.h"
#include "game/application/hyl_game_engine.h"
#include "game/application/hyl_game_steps.h"
#include "game/application/hyl_surface_flags.h"

namespace {

QV_HYL_GAME_STEP(RegisterGenerateFlagCallback, "RegisterGenerateFlagCallback") {
  Arvenne::Physics::PhysicalMaterialManager* manager = Arvenne::Physics::PhysicalMaterialManager::GetInstance();
  if (manager == nullptr) {
    QV_LOG_WARNING(Arvenne::Core::LOG_PHYSIC, "RegisterGenerateFlagCallback",
                   "No physical material manager: materials keep empty flags");
    return 0;
  }
  manager->RegisterGenerateFlagCallback(&HylGenerateMaterialFlags);
  return 0;
}

}  // namespace
