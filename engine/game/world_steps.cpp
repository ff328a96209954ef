// The engine steps of the world: made in the engine phase before physics (the
// physics steps call into it), destroyed in the engine's destroy phase.
#include "engine/core/log.h"
#include "engine/game/engine_steps.h"
#include "engine/game/game_engine.h"
#include "engine/game/world.h"

namespace Arvenne::Game {
namespace {

QV_ENGINE_STEP(CreateWorld, "CreateWorld") {
  QV_LOG_INFO(Core::LOG_COMMON, "Arvenne::Game::GameEngine::CreateWorld", "Creating World");
  if (engine.GetWorld() == nullptr) engine.SetWorld(new World());
  return 0;
}

QV_ENGINE_STEP(DestroyWorld, "DestroyWorld") {
  World* world = engine.GetWorld();
  if (world == nullptr) return 0;
  QV_LOG_INFO(Core::LOG_COMMON, "Arvenne::Game::GameEngine::DestroyWorld", "Destroying World");
  engine.SetWorld(nullptr);
  delete world;
  return 0;
}

}  // namespace
}  // namespace Arvenne::Game
