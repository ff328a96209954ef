// Imposters: the simplified model of a whole tile that stands in for it while
// the tile itself is not loaded. Its files live in a folder tree parallel to
// the levels ("/IMPOSTERS/" for "/LEVELS/"); they load as one asset batch.
#include "engine/core/result.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/level_loader.h"

namespace Arvenne::Game {

void LevelLoader::GetImposterFiles(const LevelChunk& chunk, Array<Core::VirtualPath>& out) {
  const Core::VirtualPath& path = chunk.GetPath();
  String folder = path.GetParent().AsString();
  const uint64_t levels = folder.find("/LEVELS/");
  if (levels != String::npos) folder.replace(levels, 8, "/IMPOSTERS/");
  const String base = folder + "/IMPOSTER_" + Core::Path::RemoveExtension(path.GetName());
  out.push_back(Core::VirtualPath("DATA:/ENGINE/EFFECTS/IMPOSTERTERRAIN.QFX"));
  out.push_back(Core::VirtualPath("DATA:/ENGINE/EFFECTS/IMPOSTER.QFX"));
  out.push_back(Core::VirtualPath("DATA:/ENGINE/EFFECTS/IMPOSTERTEXTURED.QFX"));
  out.push_back(Core::VirtualPath("DATA:/ENGINE/MATERIALS/IMPOSTER.QMA"));
  if (chunk.GetImposterHasMeshs()) {
    out.push_back(Core::VirtualPath(base + "_MESH.QTX"));
    out.push_back(Core::VirtualPath(base + "_MESH.QMA"));
  }
  if (chunk.GetImposterHasTerrain()) {
    out.push_back(Core::VirtualPath(base + "_TERRAIN.QTX"));
    out.push_back(Core::VirtualPath(base + "_TERRAIN.QMA"));
  }
  out.push_back(Core::VirtualPath(base + ".Q3D"));
  out.push_back(Core::VirtualPath(base + ".QSI"));
}

int LevelLoader::UpdateImposterLoading(GameContext* context) {
  LevelChunk* chunk = GetCurrentLevelChunk();
  // Each way out returns the chunk to no imposter and idles the loader.
  const auto giveUp = [this, chunk]() {
    if (chunk->GetImposterQacLogIDRef().IsValid()) AsyncLoader::ReleaseQacLog(chunk->GetImposterQacLogIDRef());
    chunk->SetImposterModel(nullptr);
    chunk->SetImposterState(LevelChunk::E_IMPOSTER_NONE);
    FinishCommand();
  };
  switch (chunk->GetImposterState()) {
    case LevelChunk::E_IMPOSTER_LOAD_REQUESTED: {
      if (!chunk->HasImposter()) {
        chunk->SetImposterModel(nullptr);
        chunk->SetImposterState(LevelChunk::E_IMPOSTER_NONE);
        chunk->SetLastQueueImposterState(LevelChunk::E_IMPOSTER_NONE);
        FinishCommand();
        return c_iResultOk;
      }
      QacLogID& batch = chunk->GetImposterQacLogIDRef();
      if (!batch.IsValid()) {
        Array<Core::VirtualPath> files;
        GetImposterFiles(*chunk, files);
        batch = AsyncLoader::LoadQacLog(files, AsyncLoaderFlags(m_oCurrentCommand.GetAsyncLoaderFlags()), nullptr,
                                        nullptr, nullptr);
        return c_iResultOk;
      }
      const QacLogInfos::State state = AsyncLoader::GetQacLogState(batch);
      // The imposter's model cannot be built until models load: a loaded
      // batch counts as a model that failed to load.
      if (state == QacLogInfos::LOADED || state == QacLogInfos::FAILED) giveUp();
      return c_iResultOk;
    }
    case LevelChunk::E_IMPOSTER_LOADED_FINISHING: {
      GameEngine* engine = GameEngine::GetInstance();
      if (context != nullptr && context->IsEditor()) {
        if (Core::FileSystemController* files = Core::FileSystemController::GetInstance())
          files->EnableAsyncLoaderWarning(false);
      } else if (engine != nullptr) {
        engine->SetSplitModeOn(engine->IsSplit(), false);
      }
      chunk->SetImposterState(LevelChunk::E_IMPOSTER_LOADED);
      FinishCommand();
      return c_iResultOk;
    }
    case LevelChunk::E_IMPOSTER_UNLOAD_REQUESTED:
      // The model's node would be unlinked and the model destroyed here.
      chunk->SetImposterModel(nullptr);
      chunk->SetImposterState(LevelChunk::E_IMPOSTER_UNLOADING);
      return c_iResultOk;
    case LevelChunk::E_IMPOSTER_UNLOADING:
      if (chunk->GetImposterQacLogIDRef().IsValid()) AsyncLoader::ReleaseQacLog(chunk->GetImposterQacLogIDRef());
      chunk->SetImposterState(LevelChunk::E_IMPOSTER_NONE);
      FinishCommand();
      return c_iResultOk;
    default:
      return c_iResultOk;
  }
}

}  // namespace Arvenne::Game
