#include "engine/gameservices/physics/physics_world_pass.h"

#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/level_chunk.h"
#include "engine/game/world.h"

namespace Arvenne::GameServices {

int RunWorldPhysicsPass(Game::GameContext* context, bool before) {
  if (context == nullptr) return 0;
  // The engine the step events go to when the context names none.
  const Game::GameEngine* engine =
      context->GetGameEngine() != nullptr ? context->GetGameEngine() : Game::GameEngine::GetInstance();
  Game::World* world = engine != nullptr ? engine->GetWorld() : nullptr;
  if (world == nullptr) return 0;
  return before ? world->OnBeforePhysicsStep(context) : world->OnAfterPhysicsStep(context);
}

bool IsMainChunk(const Game::LevelChunk* chunk) { return chunk != nullptr && chunk->IsMain(); }

}  // namespace Arvenne::GameServices
