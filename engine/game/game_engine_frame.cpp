// The engine's own work of each frame, its level hooks, the return to the
// main menu, the application pause and the counted system cursor.
#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/http/http_client.h"
#include "engine/core/log.h"
#include "engine/core/origin_shift.h"
#include "engine/core/result.h"
#include "engine/core/tasks/task_manager.h"
#include "engine/core/tasks/task_scheduler.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/steam_wrapper.h"
#include "engine/input/input_driver.h"
#include "engine/input/input_handler.h"
#include "engine/input/input_manager.h"

namespace Arvenne::Game {

namespace {

// The picture the letterbox keeps.
constexpr float c_fLetterboxAspect = 16.0f / 9.0f;

}  // namespace

// ---- per frame --------------------------------------------------------------------------------

int GameEngine::OnManage(GameContext* context) {
  // A split asked for during the last frame.
  if (m_bSplitRequest != m_bSplit) SetSplitModeOn(m_bSplitRequest, false);
  if (m_pHttpClient != nullptr) m_pHttpClient->Update();
  if (m_pTaskManager != nullptr) m_pTaskManager->Update();
  // The job sets that overflowed a pipe during the last frame, in one line.
  if (enki::TaskScheduler* scheduler = enki::TaskScheduler::GetInstance()) scheduler->LogOverflows();
  if (m_pPlatformWrapper != nullptr) m_pPlatformWrapper->OnFrame();
  return c_iResultOk;
}

bool GameEngine::IsMainChunk(LevelChunk* chunk) const {
  if (chunk == nullptr) return true;
  return m_pLevelManager != nullptr && m_pLevelManager->IsMainChunk(chunk);
}

int GameEngine::OnBeginUnload(GameContext* context, LevelChunk* chunk) {
  OnBeforeUnload(chunk);
  if (!IsMainChunk(chunk)) return c_iResultOk;
  // The first two pads stop vibrating with the level.
  if (m_pInputManager != nullptr) {
    if (Input::InputDriver* driver = m_pInputManager->GetDriver()) {
      driver->SetControllerParameter(0, Input::E_CONTROLLER_PARAM_VIBRATION, 0);
      driver->SetControllerParameter(1, Input::E_CONTROLLER_PARAM_VIBRATION, 0);
    }
  }
  // The next level starts from the true origin.
  m_vShiftReferencePoint = Math::Vector3{0.0f, 0.0f, 0.0f};
  Core::OriginShift::SetTotalShift(Math::Vector3{0.0f, 0.0f, 0.0f});
  ClearAllShakes(4);
  return c_iResultOk;
}

int GameEngine::OnReady(GameContext* context, LevelChunk* chunk) {
  const Core::Clock* clock = context != nullptr ? context->GetClock() : nullptr;
  m_fLevelStartTime = clock != nullptr ? clock->GetFrameTime() : 0.0f;
  return c_iResultOk;
}

void GameEngine::OnFocusChange(bool focused, bool minimized) {
  if (m_pPlatformWrapper != nullptr) m_pPlatformWrapper->OnFocusChange(focused, minimized);
}

void GameEngine::OnSignInUserChanged(uint8_t user) {
  m_bSignedUserChanged = true;
  // Whatever screen read the old user's input goes.
  Input::InputHandler::ClearAll();
  SetMode(-1);
}

bool GameEngine::LoadUserCallback(float& progress, LevelChunk* chunk) {
  return s_pInstance == nullptr || s_pInstance->EngineUserLoadCallback(progress, chunk);
}

bool GameEngine::LoadUserDoneCallback(LevelChunk* chunk) {
  return s_pInstance == nullptr || s_pInstance->EngineUserLoadDoneCallback(chunk);
}

// ---- letterbox ----------------------------------------------------------------------------------

GameEngine::ScreenRect GameEngine::ComputeCenteredScreenRect(float aspect, float screenWidth, float screenHeight) {
  // A degenerate screen or aspect keeps the whole screen.
  if (!(screenWidth > 0.0f) || !(screenHeight > 0.0f) || !(aspect > 0.0f) || !std::isfinite(aspect))
    return ScreenRect{0.0f, 0.0f, 1.0f, 1.0f};
  const float screenAspect = screenWidth / screenHeight;
  if (screenAspect > aspect) {
    const float w = aspect / screenAspect;
    return ScreenRect{(1.0f - w) * 0.5f, 0.0f, w, 1.0f};
  }
  const float h = screenAspect / aspect;
  return ScreenRect{0.0f, (1.0f - h) * 0.5f, 1.0f, h};
}

int GameEngine::ComputeLetterboxBars(float screenWidth, float screenHeight, ScreenRect bars[4]) {
  const ScreenRect r = ComputeCenteredScreenRect(c_fLetterboxAspect, screenWidth, screenHeight);
  int count = 0;
  // Quads in clip units, from -1 to 1.
  if (r.w < 1.0f) {
    bars[count++] = ScreenRect{-1.0f, -1.0f, 1.0f - r.w, 2.0f};
    bars[count++] = ScreenRect{(r.x + r.w) * 2.0f - 1.0f, -1.0f, 1.0f - r.w, 2.0f};
  }
  if (r.h < 1.0f) {
    bars[count++] = ScreenRect{-1.0f, -1.0f, 2.0f, 1.0f - r.h};
    bars[count++] = ScreenRect{-1.0f, (r.y + r.h) * 2.0f - 1.0f, 2.0f, 1.0f - r.h};
  }
  return count;
}

// ---- main menu, pause, cursor ---------------------------------------------------------------------

int GameEngine::ReturnMain() {
  SetMode(-1);
  return LoadMainLevel();
}

int GameEngine::ReturnMainNetwork() { return c_iResultOk; }

int GameEngine::QuitToMain() {
  SetMode(-1);
  return ReturnMain();
}

int GameEngine::ReturnFirstScreen() {
  m_bSignedUserChanged = false;
  return c_iResultOk;
}

void GameEngine::SetSystemCursorVisible(bool visible, bool force) {
  const bool wasVisible = IsSystemCursorVisible();
  if (force)
    m_iCursorForceCount += visible ? 1 : -1;
  else
    m_iCursorHideCount += visible ? -1 : 1;
  const bool isVisible = IsSystemCursorVisible();
  if (isVisible != wasVisible) ShowSystemCursor(isVisible);
}

bool GameEngine::IsMainMenu() const {
  if (m_pLevelManager == nullptr) return false;
  return m_pLevelManager->IsMainLevel(GetCurrentLevel());
}

}  // namespace Arvenne::Game
