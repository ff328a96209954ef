#include "app/level_tour.h"

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/level_manager.h"

namespace Hyl {

namespace {

using Arvenne::Game::LevelChunk;
using Arvenne::GameServices::LevelManager;

constexpr const char* c_szLevelTour = "Hyl::LevelTour::OnManage";

LevelChunk* FindInternal(const Arvenne::String& path) {
  LevelManager* manager = LevelManager::GetEngineInstance();
  Arvenne::GameServices::Level* level = manager != nullptr ? manager->GetCurrentLevel() : nullptr;
  if (level == nullptr) return nullptr;
  const Arvenne::Core::VirtualPath wanted(path);
  for (const auto& chunk : level->GetInternals())
    if (chunk->GetPath() == wanted) return chunk.Get();
  return nullptr;
}

}  // namespace

int LevelTour::OnManage(Arvenne::Game::GameContext* context) {
  if (m_bDone) return Arvenne::c_iResultOk;
  LevelManager* manager = LevelManager::GetEngineInstance();
  Arvenne::Game::GameEngine* engine = Arvenne::Game::GameEngine::GetInstance();
  if (manager == nullptr || engine == nullptr) {
    QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, c_szLevelTour, "No level manager to tour levels with");
    return Arvenne::c_iResultFail;
  }
  const auto finish = [&]() {
    m_bDone = true;
    if (context != nullptr) context->SetQuit(true);
    return Arvenne::c_iResultOk;
  };
  switch (m_ePhase) {
    case E_START: {
      if (m_iStep >= m_aSteps.size()) {
        m_ePhase = E_LAST_FRAMES;
        m_iFrames = 0;
        return Arvenne::c_iResultOk;
      }
      const Step& step = m_aSteps[m_iStep];
      if (step.eKind == Step::E_LEVEL) {
        if (const int result = manager->SetNextLevel(step.sPath); result != Arvenne::c_iResultOk) return result;
        m_ePhase = E_WAIT_LEVEL;
        return Arvenne::c_iResultOk;
      }
      if (LevelManager::LoadInternalLevelChunk(Arvenne::Core::VirtualPath(step.sPath),
                                               Arvenne::Game::E_ASYNCLOADER_NONE)
              .IsNull()) {
        QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, c_szLevelTour, "The current level has no internal chunk %s",
                     step.sPath.c_str());
        return Arvenne::c_iResultFail;
      }
      m_ePhase = E_WAIT_CHUNK;
      return Arvenne::c_iResultOk;
    }
    case E_WAIT_LEVEL: {
      // Ready, and the old level gone: the engine's main state says so.
      const Arvenne::GameServices::Level* level = manager->GetCurrentLevel();
      if (manager->HasNextLevel() || level == nullptr || level->IsLoading() ||
          level->GetSubState() != LevelChunk::E_STATE_READY)
        return Arvenne::c_iResultOk;
      ++m_iStep;
      m_ePhase = E_START;
      return Arvenne::c_iResultOk;
    }
    case E_WAIT_CHUNK: {
      const LevelChunk* chunk = FindInternal(m_aSteps[m_iStep].sPath);
      if (chunk == nullptr || chunk->GetState() != LevelChunk::E_STATE_READY) return Arvenne::c_iResultOk;
      m_ePhase = E_VISIT;
      m_iFrames = 0;
      return Arvenne::c_iResultOk;
    }
    case E_VISIT:
      if (++m_iFrames < c_iVisitFrames) return Arvenne::c_iResultOk;
      LevelManager::UnloadInternalLevelChunk(Arvenne::Core::VirtualPath(m_aSteps[m_iStep].sPath));
      m_ePhase = E_WAIT_UNLOAD;
      return Arvenne::c_iResultOk;
    case E_WAIT_UNLOAD: {
      const LevelChunk* chunk = FindInternal(m_aSteps[m_iStep].sPath);
      if (chunk != nullptr && chunk->GetState() != LevelChunk::E_STATE_UNLOADED) return Arvenne::c_iResultOk;
      ++m_iStep;
      m_ePhase = E_START;
      return Arvenne::c_iResultOk;
    }
    case E_LAST_FRAMES:
      if (++m_iFrames < c_iVisitFrames) return Arvenne::c_iResultOk;
      return finish();
  }
  return Arvenne::c_iResultOk;
}

}  // namespace Hyl
