// Split screen: the split state, the views the renderer draws from, and the
// console variables' split values. A change during a level load waits for
// its end (UpdateLevelLoad applies it again).
#include "engine/core/log.h"
#include "engine/cvar/cvar_manager.h"
#include "engine/game/game_engine.h"

namespace Arvenne::Game {

void GameEngine::SetSplitMode(Graphics::SplitMode mode) {
  m_eSplitMode = mode;
  SetSplitModeOn(m_bSplit, false);
}

void GameEngine::SetSplitModeOn(bool on, bool keepRequest) {
  if (!keepRequest) {
    m_bSplit = on;
    m_bSplitRequest = on;
  }
  if (m_eMainState == E_STATE_READY || keepRequest) {
    Graphics::SplitMode mode = on ? m_eSplitMode : Graphics::E_SPLIT_NONE;
    int mask = on ? 3 : 1;
    if (m_iSplitOverride != 0 && !keepRequest) {
      if (m_oCameraDesc.m_pSecondCamera == nullptr) m_oCameraDesc.m_pSecondCamera = m_oCameraDesc.m_pFirstCamera;
      // "Fullscreen" keeps one picture; "Vertical/Horizontal" the game's split.
      mode = m_iSplitOverride == 1 ? Graphics::E_SPLIT_NONE : m_eSplitMode;
    }
    if (m_iCameraMaskOverride != 0 && mode == Graphics::E_SPLIT_NONE) mask = m_iCameraMaskOverride;
    m_oCameraDesc.m_eSplitMode = mode;
    m_oCameraDesc.m_iViewMask = mask;
  }
  Core::CVarManager::ChangeSplit(on);
}

}  // namespace Arvenne::Game
