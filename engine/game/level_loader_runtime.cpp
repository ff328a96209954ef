// The runtime asset batch: the assets a chunk's components know only once
// they exist (the probe textures of the time of day, skies, the meshes of
// roads and splines), gathered from the subsystems that own such components,
// requested as a second batch and awaited before the components start.
#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/level_loader.h"
#include "engine/game/level_manager.h"

namespace Arvenne::Game {

namespace {
Array<IRuntimeAssetContributor*>& Contributors() {
  static Array<IRuntimeAssetContributor*> s_aContributors;
  return s_aContributors;
}
}  // namespace

void LevelLoader::RegisterRuntimeAssetContributor(IRuntimeAssetContributor* contributor) {
  if (contributor == nullptr) return;
  for (IRuntimeAssetContributor* registered : Contributors())
    if (registered == contributor) return;
  Contributors().push_back(contributor);
}

void LevelLoader::UnregisterRuntimeAssetContributor(IRuntimeAssetContributor* contributor) {
  Array<IRuntimeAssetContributor*>& contributors = Contributors();
  for (int i = 0; i < contributors.size(); ++i)
    if (contributors[i] == contributor) {
      contributors.RemoveAt(i);
      return;
    }
}

int LevelLoader::UpdateLoadRuntimeQac(GameContext* context) {
  LevelChunk* chunk = GetCurrentLevelChunk();
  QacLogID& batch = chunk->GetRuntimeQacLogIDRef();
  // No audio driver loads event banks yet: nothing to wait for before asking.
  if (!batch.IsValid()) {
    Array<Core::VirtualPath> paths;
    m_aReleasedWhenReady.clear();
    for (IRuntimeAssetContributor* contributor : Contributors())
      contributor->AddAssetsToLoad(*chunk, IsMainChunkCommand(), paths, m_aReleasedWhenReady);
    if (paths.empty()) {
      NextLoadingState();
      return c_iResultOk;
    }
    Array<QacLogID> dependencies;
    if (!IsMainChunkCommand() && m_pLevel != nullptr && m_pLevel->GetMainLevelChunk() != nullptr)
      dependencies.push_back(m_pLevel->GetMainLevelChunk()->GetLevelQacLogID());
    dependencies.push_back(chunk->GetLevelQacLogID());
    batch = AsyncLoader::LoadQacLog(paths, AsyncLoaderFlags(m_oCurrentCommand.GetAsyncLoaderFlags()), nullptr, nullptr,
                                    &dependencies);
  }
  if (context != nullptr && context->IsFixedStep()) WaitForBatch(batch);
  m_fStepProgress = batch.IsValid() ? AsyncLoader::GetQacLogProgression(batch) : 0.0f;
  if (AsyncLoader::HasQaclogFinished(batch)) NextLoadingState();
  return c_iResultOk;
}

// ---- level-building iteration ---------------------------------------------------------------

bool LevelLoader::LoadLevelChunks(CallbackLoadLevelChunksBase* readyToLoadNext, CallbackLoadLevelChunksBase* shouldLoad,
                                  bool loadNeighbours) {
  GameEngine* engine = GameEngine::GetInstance();
  GameServices::LevelManager* manager = GameServices::LevelManager::GetEngineInstance();
  if (engine == nullptr || engine->GetMainState() != GameEngine::E_STATE_READY || m_pLevel == nullptr ||
      m_pLevel->IsLoading())
    return false;
  if (manager != nullptr) manager->SetLoadTileAllowed(false);
  const GameServices::Level::LevelChunkArray& chunks = m_pLevel->GetLevelChunks();
  if (manager != nullptr && !manager->IsAutoLevelChunkLoadAllowed()) {
    if (readyToLoadNext != nullptr && m_iLoadLevelChunksIndex < chunks.size())
      readyToLoadNext->Call(chunks[m_iLoadLevelChunksIndex].Get());
    m_iLoadLevelChunksIndex = 0;
    return true;
  }
  if (m_iLoadLevelChunksIndex >= chunks.size()) {
    m_iLoadLevelChunksIndex = 0;
    QV_LOG_INFO(Core::LOG_COMMON, "Arvenne::Game::LevelLoader::LoadLevelChunks", "LoadLevelChunks done, level %s",
                m_pLevel->GetLevelPath().c_str());
    return true;
  }
  LevelChunk* current = chunks[m_iLoadLevelChunksIndex].Get();
  if (current->GetState() != LevelChunk::E_STATE_READY) return false;
  if (readyToLoadNext != nullptr && !readyToLoadNext->Call(current)) return false;
  for (const Core::StrongPtr<LevelChunk>& loaded : m_aLoadLevelChunksList)
    PushLoadCommand(LoadCommand(LoadCommand::E_ACTION_UNLOAD, LoadCommand::E_TYPE_LEVEL_CHUNK, loaded.Get()));
  m_aLoadLevelChunksList.clear();
  do {
    ++m_iLoadLevelChunksIndex;
  } while (m_iLoadLevelChunksIndex < chunks.size() && shouldLoad != nullptr &&
           !shouldLoad->Call(chunks[m_iLoadLevelChunksIndex].Get()));
  if (m_iLoadLevelChunksIndex >= chunks.size()) return false;
  LevelChunk* next = chunks[m_iLoadLevelChunksIndex].Get();
  m_aLoadLevelChunksList.push_back(Core::StrongPtr<LevelChunk>(next));
  const Math::Vector3& tileSize = m_pLevel->GetTileSize();
  engine->SetShiftReferencePoint(next->GetBottomLeft() +
                                 Math::Vector3{tileSize.x * 0.5f, tileSize.y * 0.5f, tileSize.z * 0.5f});
  if (engine->GetWorldStreamer() != nullptr && loadNeighbours && next->IsTile()) {
    static const TileId c_aNeighbours[] = {{-2, 0}, {2, 0}, {-1, 2}, {1, 2}, {-1, -2}, {1, -2}};
    const TileId id = m_pLevel->GetTileId(next);
    for (const TileId& offset : c_aNeighbours) {
      const TileId wanted{id.x + offset.x, id.y + offset.y};
      for (const Core::StrongPtr<LevelChunk>& tile : m_pLevel->GetTiles())
        if (m_pLevel->GetTileId(tile.Get()) == wanted) {
          m_aLoadLevelChunksList.push_back(tile);
          break;
        }
    }
  }
  for (const Core::StrongPtr<LevelChunk>& listed : m_aLoadLevelChunksList)
    PushLoadCommand(LoadCommand(LoadCommand::E_ACTION_LOAD, LoadCommand::E_TYPE_LEVEL_CHUNK, listed.Get()));
  return false;
}

}  // namespace Arvenne::Game
