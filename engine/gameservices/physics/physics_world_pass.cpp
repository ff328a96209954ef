#include "engine/gameservices/physics/physics_world_pass.h"

#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/level_chunk.h"
#include "engine/game/world.h"

namespace Arvenne::GameServices {

int RunWorldPhysicsPass(Game::GameContext* context, bool before) {
  if (context == nullptr || context->GetGameEngine() == nullptr) return 0;
  Game::World* world = context->GetGameEngine()->GetWorld();
  if (world == nullptr) return 0;
  return before ? world->OnBeforePhysicsStep(context) : world->OnAfterPhysicsStep(context);
}

bool IsMainChunk(const Game::LevelChunk* chunk) { return chunk != nullptr && chunk->IsMain(); }

}  // namespace Arvenne::GameServices
