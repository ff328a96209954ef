#include "app/level_tour.h"

#include <algorithm>
#include <cstring>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/level_chunk.h"
#include "engine/game/level_manager.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "engine/gameservices/physics/rigid_body.h"

namespace Hyl {

namespace {

using Arvenne::Game::LevelChunk;
using Arvenne::GameServices::LevelManager;
using Arvenne::GameServices::PhysicsManager;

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

uint64_t CurrentStepCount() {
  return PhysicsManager::IsNull() ? 0u : PhysicsManager::GetInstance()->GetSimulatedStepCount();
}

}  // namespace

uint64_t LevelTour::HashRigidBodyPoses(int& bodies) {
  bodies = 0;
  uint64_t hash = 1469598103934665603ull;
  const auto mix = [&hash](uint32_t value) {
    for (int i = 0; i < 4; ++i) {
      hash ^= (value >> (8 * i)) & 0xFFu;
      hash *= 1099511628211ull;
    }
  };
  LevelManager* manager = LevelManager::GetEngineInstance();
  const Arvenne::GameServices::Level* level = manager != nullptr ? manager->GetCurrentLevel() : nullptr;
  const LevelChunk* chunk = level != nullptr ? level->GetMainLevelChunk() : nullptr;
  if (chunk == nullptr) return hash;
  Arvenne::Array<Arvenne::GameServices::Actor*> actors;
  for (Arvenne::GameServices::Actor* actor : chunk->GetActors())
    if (actor != nullptr && actor->GetComponent<Arvenne::GameServices::RigidBody>() != nullptr) actors.push_back(actor);
  std::sort(actors.begin(), actors.end(),
            [](const auto* a, const auto* b) { return a->GetUID() < b->GetUID(); });
  for (const Arvenne::GameServices::Actor* actor : actors) {
    mix(actor->GetUID());
    const Arvenne::Math::Matrix34& pose = actor->GetWorldMatrix();
    uint32_t bits[sizeof(pose.m) / sizeof(uint32_t)];
    std::memcpy(bits, pose.m, sizeof(bits));
    for (uint32_t value : bits) mix(value);
    ++bodies;
  }
  return hash;
}

int LevelTour::OnManage(Arvenne::Game::GameContext* context) {
  if (m_bDone) return Arvenne::c_iResultOk;
  if (!m_bStarted) {
    m_bStarted = true;
    m_uiStartNanoseconds = Arvenne::Core::GetMonotonicNanoseconds();
    m_uiStartSteps = CurrentStepCount();
  }
  LevelManager* manager = LevelManager::GetEngineInstance();
  Arvenne::Game::GameEngine* engine = Arvenne::Game::GameEngine::GetInstance();
  if (manager == nullptr || engine == nullptr) {
    QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, c_szLevelTour, "No level manager to tour levels with");
    return Arvenne::c_iResultFail;
  }
  const auto finish = [&]() {
    const uint64_t steps = CurrentStepCount() - m_uiStartSteps;
    const double seconds = double(Arvenne::Core::GetMonotonicNanoseconds() - m_uiStartNanoseconds) * 1e-9;
    int bodies = 0;
    const uint64_t hash = HashRigidBodyPoses(bodies);
    QV_LOG_INFO(Arvenne::Core::LOG_COMMON, c_szLevelTour,
                "Physics: %llu steps in %.2f s, %.0f steps per second; final poses of %d bodies: hash %016llx",
                static_cast<unsigned long long>(steps), seconds, seconds > 0.0 ? double(steps) / seconds : 0.0,
                bodies, static_cast<unsigned long long>(hash));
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
