// The debug switches of a game context that game code reads through
// GameContext::GetDebugContext. The game context makes it; the debug UI
// registers the switches in its menu and adds its own.
#pragma once

namespace Arvenne::Game {

class GameContextDebug {
 public:
  // "Disable Triggers": volume triggers test nothing.
  bool m_bDisableTriggers = false;
  // "Show Triggers": triggers draw their boxes.
  bool m_bShowTriggers = false;
};

}  // namespace Arvenne::Game
