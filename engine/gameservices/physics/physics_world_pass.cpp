#include "engine/gameservices/physics/physics_world_pass.h"

namespace Arvenne::GameServices {

int RunWorldPhysicsPass(Game::GameContext*, bool) { return 0; }

bool IsMainChunk(const Game::LevelChunk*) { return false; }

}  // namespace Arvenne::GameServices
