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
  // "Show Mass" (menu "Physics"): physical components print their masses.
  bool m_bShowMass = false;
  // "Draw Gizmo": components draw their editing gizmos.
  bool m_bDrawGizmo = false;
};

}  // namespace Arvenne::Game
