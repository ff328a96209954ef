// The physics manager's view of the world: the world's before- and
// after-step passes of the physics sub-steps, and which level chunk is the
// main one.
#pragma once

namespace Arvenne::Game {
class GameContext;
class LevelChunk;
}  // namespace Arvenne::Game

namespace Arvenne::GameServices {

// The engine world's before-step (before true) or after-step pass: 0 without
// a world, else the pass's result.
int RunWorldPhysicsPass(Game::GameContext* context, bool before);
bool IsMainChunk(const Game::LevelChunk* chunk);

}  // namespace Arvenne::GameServices
