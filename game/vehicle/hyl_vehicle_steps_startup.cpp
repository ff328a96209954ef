// The car's places among the game's managers: the parameter modifiers'
// manager, and the game's driving aids standing in for the framework's.
#include "game/application/hyl_game_engine.h"
#include "game/application/hyl_game_steps.h"
#include "game/vehicle/hyl_dyna_modifier.h"
#include "game/vehicle/hyl_vehicle_driving_aids.h"

QV_HYL_GAME_STEP(CreateDynaModifierManager, "HylDynaModifierManager") {
  return HylGameSteps::CreateEngineObject<HylDynaModifierManager>(engine, HylDynaModifierManager::c_pObjectName);
}

QV_HYL_GAME_STEP(RegisterVehicleDrivingAids, "RegisterVehicleDrivingAids") {
  return HylVehicleDrivingAids::RegisterClasses(true);
}
