// The tile notifier's level-chunk hooks: a tile chunk that became ready or
// begins to unload is named by its place in the current level.
#include "engine/core/result.h"
#include "engine/game/level_chunk.h"
#include "engine/game/level_manager.h"
#include "engine/gameservices/tile_spawner.h"

namespace Arvenne::GameServices {

int TileNotifier::OnReady(Game::GameContext*, Game::LevelChunk* chunk) { return Notify(chunk, true); }
int TileNotifier::OnBeginUnload(Game::GameContext*, Game::LevelChunk* chunk) { return Notify(chunk, false); }

int TileNotifier::Notify(Game::LevelChunk* chunk, bool ready) {
  if (chunk == nullptr || chunk->GetType() != Game::E_LEVEL_CHUNK_TYPE_TILE) return c_iResultOk;
  const LevelManager* manager = LevelManager::GetEngineInstance();
  const Level* level = manager != nullptr ? manager->GetCurrentLevel() : nullptr;
  const Game::LevelChunk* main = level != nullptr ? level->GetMainLevelChunk() : nullptr;
  if (main == nullptr) return c_iResultOk;
  int32_t x = 0, y = 0;
  // A level without a usable tile size names no tile.
  if (!ComputeTileCoordinates(chunk->GetBottomLeft(), main->GetBottomLeft(), level->GetTileSize(), x, y))
    return c_iResultOk;
  return NotifyTile(x, y, ready);
}

}  // namespace Arvenne::GameServices
