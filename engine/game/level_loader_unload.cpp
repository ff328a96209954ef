// The level loader's unload states: begin, stop the components, destroy the
// actors, release what the chunk loaded. Unloading the level's main chunk
// also tears down what the level shared: the world's lists and the object
// factory's archetypes.
#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/game/base_object.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/level_loader.h"
#include "engine/game/level_serializer.h"
#include "engine/game/world.h"
#include "engine/gameservices/object_factory.h"
#include "engine/physics/physics_material.h"

namespace Arvenne::Game {

namespace {
constexpr const char* c_szUnloadBegin = "Arvenne::Game::LevelLoader::UpdateUnloadBegin";
}

int LevelLoader::UpdateUnloadBegin(GameContext* context) {
  LevelChunk* chunk = GetCurrentLevelChunk();
  GameEngine* engine = GameEngine::GetInstance();
  // The imposter model would be shown again here (no model loads yet).
  switch (m_iUnloadSubState) {
    case 0:
      chunk->UnregisterCallbacks();
      m_iUnloadSubState = 1;
      return c_iResultOk;
    case 1:
      if (IsMainChunkCommand()) {
        if (World* world = engine != nullptr ? engine->GetWorld() : nullptr) {
          world->Stop();
          world->ClearEventCallbacks();
        }
        m_xLevelSerializer->LoadLevelBegin();
        if (const int result = ProcessHook(BaseObject::E_EVENT_BEGIN_UNLOAD, context); result != c_iResultOk)
          return result;
        QV_LOG_INFO(Core::LOG_COMMON, c_szUnloadBegin, "*********** CACHED FILE PURGE ********");
        if (Core::FileSystemController* files = Core::FileSystemController::GetInstance()) files->CachedFilePurge();
      } else if (const int result = ProcessHook(BaseObject::E_EVENT_BEGIN_UNLOAD, context); result != c_iResultOk) {
        return result;
      }
      // Without a world streamer no tile is unloaded from it.
      m_iUnloadSubState = 2;
      return c_iResultOk;
    case 2:
      // Nothing to wait for without a world streamer.
      m_iUnloadSubState = 3;
      return c_iResultOk;
    default:
      m_iUnloadSubState = 0;
      NextLoadingState();
      return c_iResultOk;
  }
}

int LevelLoader::UpdateUnloadStop(GameContext* context) {
  LevelChunk* chunk = GetCurrentLevelChunk();
  bool done = false;
  if (const int result = chunk->StopIterative(m_fStepProgress, done); result != c_iResultOk) return result;
  if (!done) return c_iResultOk;
  GameEngine* engine = GameEngine::GetInstance();
  if (World* world = engine != nullptr ? engine->GetWorld() : nullptr)
    if (const int result = world->RemoveLevelChunk(chunk); result != c_iResultOk) return result;
  chunk->DestroyActor();
  NextLoadingState();
  return c_iResultOk;
}

int LevelLoader::UpdateUnloadActors(GameContext* context) {
  LevelChunk* chunk = GetCurrentLevelChunk();
  bool done = false;
  float progress = m_fStepProgress;
  if (const int result = chunk->CleanIterative(progress, done); result != c_iResultOk) return result;
  if (!done) return c_iResultOk;
  chunk->GetActors().clear();
  m_fStepProgress = 1.0f;
  if (IsMainChunkCommand())
    if (GameServices::ObjectFactory* factory = GameServices::ObjectFactory::GetInstance()) factory->CleanArchetypes();
  chunk->SetZoneList(nullptr);
  NextLoadingState();
  return c_iResultOk;
}

int LevelLoader::UpdateUnloadDone(GameContext* context) {
  LevelChunk* chunk = GetCurrentLevelChunk();
  // Sub-step 0 releases and tells; sub-step 1 waits for the serializer.
  if (m_iUnloadSubState == 0) {
    chunk->GetActors().clear();
    for (QacLogID* batch :
         {&chunk->GetLevelQacLogIDRef(), &chunk->GetRuntimeQacLogIDRef(), &chunk->GetHighResQacLogIDRef()})
      if (batch->IsValid()) AsyncLoader::ReleaseQacLog(*batch);
    if (const int result = ProcessHook(BaseObject::E_EVENT_UNLOADED, context); result != c_iResultOk) return result;
    // The graphics and animation resource sets, the network manager and the
    // renderer join here once they exist.
    Physics::PhysicalMaterialManager* materials = Physics::PhysicalMaterialManager::GetInstance();
    if (IsMainChunkCommand()) {
      if (materials != nullptr)
        if (const int result = materials->OnBeforeChangeLevel(); result != c_iResultOk) return result;
      if (GameServices::ObjectFactory* factory = GameServices::ObjectFactory::GetInstance())
        if (const int result = factory->Purge(); result != c_iResultOk) return result;
    } else if (materials != nullptr) {
      if (const int result = materials->Purge(false); result != c_iResultOk) return result;
    }
    SendChunkEvent(GetLevelChunkUnloadedEvent(), true);
    GameEngine* engine = GameEngine::GetInstance();
    if (IsMainChunkCommand())
      if (World* world = engine != nullptr ? engine->GetWorld() : nullptr) world->SetLoading(false);
    m_iUnloadSubState = 1;
  }
  if (!m_xLevelSerializer->LoadLevelEnd()) return c_iResultOk;
  m_iUnloadSubState = 0;
  chunk->SetState(LevelChunk::E_STATE_UNLOADED);
  FinishCommand();
  return c_iResultOk;
}

}  // namespace Arvenne::Game
