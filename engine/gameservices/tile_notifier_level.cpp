// The tile notifier's level-chunk hooks (waiting for the level chunk).
#include "engine/core/result.h"
#include "engine/gameservices/tile_spawner.h"

namespace Arvenne::GameServices {

int TileNotifier::OnReady(Game::GameContext*, Game::LevelChunk* chunk) { return Notify(chunk, true); }
int TileNotifier::OnBeginUnload(Game::GameContext*, Game::LevelChunk* chunk) { return Notify(chunk, false); }
int TileNotifier::Notify(Game::LevelChunk*, bool) { return c_iResultOk; }

}  // namespace Arvenne::GameServices
