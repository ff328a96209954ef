// An engine that knows the racing components, as the racing framework's
// engine does, and its headless start over a data folder. Free of the test
// framework, so that the benchmarks start the engine as the tests do.
#pragma once

#include "engine/core/string.h"
#include "engine/filesystem/host_path.h"
#include "engine/game/game_engine.h"
#include "engine/game/level_chunk.h"
#include "engine/game/level_manager.h"
#include "engine/gameservices/object_factory.h"
#include "racing/registration/racing_components.h"
#include "racing/vehicle/vehicle_physic_editor.h"

namespace Arvenne::Racing::Test {

class RacingEngine : public Game::GameEngine {
 public:
  void RegisterComponents(GameServices::ObjectFactory* factory) override {
    GameEngine::RegisterComponents(factory);
    RegisterRacingComponents(factory);
  }
};

// Starts `engine` headless with `dataFolder` (a host path) as its default
// device. The physics editor is first told the kinds of the sample cars'
// components, so that it reads their DYN files as the game's does once the
// game has made it at start-up. 0 when the engine runs.
inline int StartOverData(Game::GameEngine& engine, Tz5VehiclePhysicEditor& editor, const char* dataFolder) {
  editor.AddVehicleKind(StringId("Arvenne::GameServices::RigidBody"), String("Body"));
  editor.AddVehicleKind(StringId("TZ5VehicleSDK"), String("Body"));
  editor.AddWheelKind(StringId("Tz5PhysicWheel"));
  editor.AddWheelKind(StringId("Tz5TyreGrip"));
  const String root = Core::HostPath::FromPosix(dataFolder).AsString();
  Game::GameEngine::CoreInitDesc core;
  core.pDefaultDevice = &root;
  return engine.Create(core, Game::GameEngine::EngineInitDesc());
}

// Whether the level manager has its level loaded and ready, no other level
// waiting.
inline bool IsLevelReady(const GameServices::LevelManager& levels) {
  const GameServices::Level* level = levels.GetCurrentLevel();
  return !levels.HasNextLevel() && level != nullptr && !level->IsLoading() &&
         level->GetSubState() == Game::LevelChunk::E_STATE_READY;
}

}  // namespace Arvenne::Racing::Test
