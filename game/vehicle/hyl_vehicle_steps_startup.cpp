// The car's places among the game's managers: the parameter modifiers'
// manager, and the game's driving aids standing in for the framework's.
#include "game/application/hyl_game_engine.h"
#include "game/application/hyl_game_steps.h"
#include "engine/gameservices/object_factory.h"
#include "engine/reflection/class_registry.h"
#include "game/vehicle/hyl_car_loader.h"
#include "game/vehicle/hyl_dyna_modifier.h"
#include "game/vehicle/hyl_vehicle.h"
#include "game/vehicle/hyl_vehicle_sdk.h"
#include "game/vehicle/hyl_vehicle_driving_aids.h"

QV_HYL_GAME_STEP(CreateDynaModifierManager, "HylDynaModifierManager") {
  return HylGameSteps::CreateEngineObject<HylDynaModifierManager>(engine, HylDynaModifierManager::c_pObjectName);
}

// Without a class registry (the engine makes none of its own) every car keeps
// the framework's aids, as the engine's other class registrations skip then.
QV_HYL_GAME_STEP(RegisterVehicleDrivingAids, "RegisterVehicleDrivingAids") {
  if (Arvenne::Core::ClassRegistry::IsNull()) return 0;
  return HylVehicleDrivingAids::RegisterClasses(true);
}

QV_HYL_COMPONENTS(RegisterCarComponents) {
  factory->RegisterComponent<HylVehicle>(Arvenne::StringId("Racing"));
  factory->RegisterComponent<HylVehicleSDK>(Arvenne::StringId("Racing"));
}

QV_HYL_GAME_STEP(CreateCarLoaders, "HylCarLoader::Create") { return HylCarLoader::CreateLevelLoaders(); }
QV_HYL_GAME_STEP(DestroyCarLoaders, "HylCarLoader::Destroy") { return HylCarLoader::DestroyLevelLoaders(); }
