// The main loop and one frame, strictly in the engine's order. The steps of
// managers that do not exist are skipped: each subsystem adds its calls here,
// at its place, when it comes.
#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/quit_request.h"
#include "engine/core/result.h"
#include "engine/devtools/deferred_callback.h"
#include "engine/game/async_loader.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/world.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "engine/graphics/graph_node.h"
#include "engine/input/input_manager.h"
#include "engine/memory/profiler.h"
#include "engine/physics/physics_scene.h"

namespace Arvenne::Game {

namespace {

constexpr const char* c_szRun = "Arvenne::Game::GameContext::Run";
constexpr const char* c_szRenderOneFrame = "Arvenne::Game::GameContext::RenderOneFrame";

// A frame longer than this is logged.
constexpr float c_fLongFrame = 1.0f;

// Seconds from a tick to now; 0 without a clock.
float SecondsSince(const Core::Clock* clock, const Core::TickInfo& start) {
  Core::TickInfo now{0, 0};
  if (clock == nullptr || clock->GetCurrentTick(now) != c_iResultOk) return 0.0f;
  Core::TickInfo delta;
  Core::Clock::DeltaTickCompute(delta, start, now);
  return clock->TickToSecond(delta);
}

// Rounded half away from zero; 0 for a time of 0 (or not finite).
uint32_t RateOf(float seconds) {
  if (!(seconds > 0.0f) || !std::isfinite(seconds)) return 0;
  return static_cast<uint32_t>(std::lround(1.0 / double(seconds)));
}

}  // namespace

void GameContext::Run() {
  QV_LOG_INFO(Core::LOG_COMMON, c_szRun, "GameContext Run Loop");
  m_fReserved = 2.0f;
  // A quit asked by a signal ends the loop between two frames, the same way
  // the game's own quit does, so the shutdown that follows is the normal one.
  const auto quitRequested = [this]() {
    if (m_bQuit || !Core::IsQuitRequested()) return m_bQuit;
    QV_LOG_INFO(Core::LOG_COMMON, c_szRun, "Quit requested by signal %d", Core::GetQuitRequestSignal());
    m_bQuit = true;
    return true;
  };
  if (!quitRequested()) {
    while (RenderOneFrame() == c_iResultOk && !quitRequested()) {
    }
  }
  m_bExiting = true;
  if (m_pGameEngine == nullptr) return;
  m_pGameEngine->SetMainState(GameEngine::E_STATE_LOADING);
  if (ILevelManager* levels = m_pGameEngine->GetLevelManager(); levels != nullptr && levels->HasCurrentLevel()) {
    GameServices::PhysicsManager* physics = GameServices::PhysicsManager::GetInstance();
    Physics::PhysicsSceneLock lock(physics != nullptr ? physics->GetScene() : nullptr, Physics::Write);
    if (const int result = levels->QuitCurrentLevel(); result != c_iResultOk)
      QV_LOG_ERROR(Core::LOG_COMMON, c_szRun, "Quitting the level failed : 0x%X", unsigned(result));
  }
  m_pGameEngine->OnEndRun();
}

void GameContext::ApplyDebugTimeControl() {
  if (m_bSwitchPause) {
    m_fDebugTimeFactor = m_fDebugTimeFactor == 0.0f ? 1.0f : 0.0f;
    UpdatePhysicsTimeFactor();
    m_bSwitchPause = false;
  }
  if (s_bHalfSpeed) {
    m_fDebugTimeFactor = 0.25f;
    UpdatePhysicsTimeFactor();
    s_bHalfSpeed = false;
  }
  // One frame at normal speed, then the next frame toggles back to the pause.
  if (m_bAdvanceOneFrame) {
    m_fDebugTimeFactor = 1.0f;
    UpdatePhysicsTimeFactor();
    m_bSwitchPause = true;
    m_bAdvanceOneFrame = false;
  }
}

int GameContext::RenderOneFrame() {
  GameEngine* engine = m_pGameEngine;
  if (engine == nullptr) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_szRenderOneFrame, "The game context was not created");
    return c_iResultFail;
  }

  NotifyStep(E_FRAME_SHOW_GAME_INFOS);
  engine->ShowGameInfos();

  NotifyStep(E_FRAME_CLOCK);
  if (m_pClock != nullptr) {
    m_pClock->SetFixedFrameTime(IsFixedStep() ? GetFixedStepMilliseconds() : 0u);
    m_pClock->FrameTick(1.0f / m_fMaxFPS, m_fMinFPS > 0.0f ? 1.0f / m_fMinFPS : 0.0f);
  }

  NotifyStep(E_FRAME_STATISTICS);
  m_afFrameTimes[m_uiFrameCount % NB_FPS_STORED] = m_pClock != nullptr ? m_pClock->GetLastDeltaTime() : 0.0f;
  ++m_uiFrameCount;

  NotifyStep(E_FRAME_LONG_FRAME_LOG);
  const float realDelta = m_pClock != nullptr ? m_pClock->GetRealLastDeltaTime() : 0.0f;
  if (realDelta > c_fLongFrame) {
    QV_LOG_INFO(Core::LOG_COMMON, c_szRenderOneFrame, "Frame time is : %f", double(realDelta));
  }

  NotifyStep(E_FRAME_START_TICK);
  Core::TickInfo start{0, 0};
  if (m_pClock != nullptr) m_pClock->GetCurrentTick(start);

  NotifyStep(E_FRAME_DEBUG_TIME);
  ApplyDebugTimeControl();

  // The devices are sampled and the actions evaluated before anything reads
  // them this frame.
  if (Input::InputManager* input = engine->GetInputManager()) {
    NotifyStep(E_FRAME_INPUT);
    if (const int result = input->UpdateDriver(); result != c_iResultOk) return result;
  }

  NotifyStep(E_FRAME_MEMORY_COUNTERS);
  Memory::RealTimeProfiler::ResetFrameCounters();

  // No network session without a network manager.
  NotifyStep(E_FRAME_NETWORK_PRESENCE);
  const bool networkAlive = false;

  // The managers' passes and the loading hold the physics scene: no physics
  // task runs beside them.
  GameServices::PhysicsManager* physics = GameServices::PhysicsManager::GetInstance();
  Physics::Scene* physicsScene = physics != nullptr ? physics->GetScene() : nullptr;
  Physics::PhysicsSceneLock physicsLock(physicsScene, Physics::Write, false);
  if (physicsScene != nullptr) {
    NotifyStep(E_FRAME_PHYSICS_LOCK);
    physicsLock.Lock();
  }

  // A paused application in a live network session keeps loading.
  NotifyStep(E_FRAME_LOADING);
  if (!engine->IsApplicationPaused() || networkAlive) {
    if (const int result = engine->UpdateLevelLoad(this); result != c_iResultOk) return result;
    AsyncLoader::Update();
  }

  NotifyStep(E_FRAME_MANAGERS);
  World* world = engine->GetWorld();
  if (const int result = engine->Process(BaseObject::E_EVENT_MANAGE, this, nullptr); result != c_iResultOk)
    return result;
  if (world != nullptr) {
    if (const int result = world->OnManage(this); result != c_iResultOk) return result;
  }
  if (const int result = engine->Process(BaseObject::E_EVENT_POST_MANAGE, this, nullptr); result != c_iResultOk)
    return result;
  if (world != nullptr) {
    if (const int result = world->OnPostManage(this); result != c_iResultOk) return result;
  }

  if (physicsScene != nullptr) {
    NotifyStep(E_FRAME_PHYSICS_FLUSH);
    physicsScene->FlushQueryUpdates();
    physicsLock.Unlock();
  }

  // Nothing shifts while a level loads.
  NotifyStep(E_FRAME_WORLD_SHIFT);
  if (engine->GetMainState() == GameEngine::E_STATE_READY) engine->UpdateShift();

  NotifyStep(E_FRAME_POST_UPDATE);
  Graphics::GraphNode::s_bAllowUpdate = true;
  int postUpdate = world != nullptr ? world->OnPostUpdate(this) : c_iResultOk;
  if (postUpdate == c_iResultOk) postUpdate = engine->Process(BaseObject::E_EVENT_POST_UPDATE, this, nullptr);
  Graphics::GraphNode::s_bAllowUpdate = false;
  if (postUpdate != c_iResultOk) return postUpdate;

  // The physics steps run beside the rest of the frame.
  if (physics != nullptr) {
    NotifyStep(E_FRAME_PHYSICS_START);
    physics->StartSimulateByConstantStep();
  }

  // Contacts and triggers reach the components here, on this thread; a
  // failing step hook was logged by the physics manager and ends only the
  // physics frame.
  if (physics != nullptr) {
    NotifyStep(E_FRAME_PHYSICS_WAIT);
    physics->WaitSimulateByConstantStep();
    physicsLock.Lock();
  }

  NotifyStep(E_FRAME_DEFERRED_CALLBACKS);
  if (DeferredCallback* callbacks = DeferredCallback::GetInstance()) {
    if (const int result = callbacks->Call(); result != c_iResultOk) return result;
  }

  NotifyStep(E_FRAME_FLIP);
  const float t1 = SecondsSince(m_pClock, start);
  if (m_pClock != nullptr) m_pClock->GetCurrentTick(start);

  NotifyStep(E_FRAME_CPU_RATE);
  m_uiFpsCpu = RateOf(t1 + SecondsSince(m_pClock, start));
  return c_iResultOk;
}

}  // namespace Arvenne::Game
