// The game state stack: the screens and modes of the game (menus, pause,
// loading, race) as states on two stacks, a main one and a secondary one for
// overlays that replace each other. The top state is the one shown and fed
// with input; pushing and popping animate a transition value of the state
// coming in and of the one going out (one at a time), in real time: the game
// time factor does not slow them, the debug pause stops them.
//
// Code that must not change the stack from inside its own callbacks (a screen
// reacting to its validation) sends a queued core event instead
// ("GameStateManagerPushState", "...PopState", "...PopAllState" on channel 0);
// the manager applies it when the event manager delivers its queue.
//
// States are owned by whoever made them; the manager never deletes one.
// Everything here runs on the main thread.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/events/deferred_event_listener.h"
#include "engine/core/string.h"
#include "engine/input/input_handler.h"

namespace Arvenne::Game {

class GameContext;
class GameStateManager;

// A state is an input handler: while it handles input (the default), being
// pushed or uncovered puts it at the front of the handler list, and being
// popped takes it out, so only the state on top reacts to menu input.
class GameState : public Input::GenericInputHandler {
 public:
  GameState() = default;
  ~GameState() override = default;
  GameState(const GameState&) = delete;
  GameState& operator=(const GameState&) = delete;

  virtual int Create() { return 0; }
  virtual int Destroy() { return 0; }
  // Pushed on a stack: becomes the current input handler.
  virtual void OnPush();
  // Fully shown: its entering transition reached 1, or it came back without one.
  virtual void OnPushTransitionFinished() {}
  // Uncovered again by the pop of the state of that id.
  virtual void OnPushBack(int poppedStateId);
  // Leaves the input handler list.
  virtual void OnPop();
  virtual void OnPopAllState() { OnPop(); }
  // Covered by a push: its exiting transition starts.
  virtual void OnStartExiting() {}
  virtual void OnEnterHistory() {}
  // Each frame while it is the top state or the exiting one.
  virtual void Update(GameContext* context) {}
  virtual int GetStateID() const = 0;

  // It has a manager and is that manager's top state (the input handler's
  // own flag is InputHandler::IsActive).
  bool IsActive() const;
  const char* GetName() const { return m_sName.c_str(); }
  // The state's name, which its input handler takes too.
  void SetName(const String& name) {
    m_sName = name;
    SetHandlerName(name);
  }

  float GetTransition() const { return m_fTransition; }
  float GetTimeOnTop() const { return m_fTimeOnTop; }
  float GetLastDeltaTime() const { return m_fLastDeltaTime; }
  bool IsEntering() const { return m_bEntering; }
  bool IsExiting() const { return m_bExiting; }
  bool IsPushOnSecondary() const { return m_bPushOnSecondary; }
  void SetPushOnSecondary(bool secondary) { m_bPushOnSecondary = secondary; }
  GameStateManager* GetManager() const { return m_pManager; }
  bool IsHandlingInput() const { return m_bHandleInput; }
  void SetHandleInput(bool handle) { m_bHandleInput = handle; }

 private:
  friend class GameStateManager;

  float m_fTransition = 0.0f;
  float m_fTimeOnTop = 0.0f;
  float m_fLastDeltaTime = 0.0f;
  bool m_bEntering = false;
  bool m_bExiting = false;
  bool m_bPushOnSecondary = false;
  GameStateManager* m_pManager = nullptr;
  String m_sName;
  bool m_bHandleInput = true;
};

class GameStateManager {
 public:
  // Registers with the core event manager (channel 0) when it exists, and
  // adds the "Show Debug" entry to the debug menu.
  GameStateManager();
  ~GameStateManager();
  GameStateManager(const GameStateManager&) = delete;
  GameStateManager& operator=(const GameStateManager&) = delete;

  // ---- queries --------------------------------------------------------------------
  // The secondary stack's last state, else the main stack's, else null; over
  // the saved stacks with `saved`.
  GameState* GetTop(bool saved = false) const;
  // The state below the top, across the two stacks.
  GameState* GetPrevious() const;
  unsigned GetStateCountOnStack(bool saved = false) const;
  bool IsStateOnStack(const GameState* state) const;
  const Array<GameState*>& GetMainStack() const { return m_aMainStack; }
  const Array<GameState*>& GetSecondaryStack() const { return m_aSecondaryStack; }
  const Array<GameState*>& GetSavedMainStack() const { return m_aSavedMainStack; }
  const Array<GameState*>& GetSavedSecondaryStack() const { return m_aSavedSecondaryStack; }
  GameState* GetExitingState() const { return m_pExitingState; }

  // ---- operations (null states are ignored) -------------------------------------------
  void PushState(GameState* state);
  void PushNoTransition(GameState* state);
  void PopState(bool transition = true);
  // Pops without transitions until the state is on top; a state on neither
  // stack (or null) empties both.
  void PopToState(GameState* state);
  void PopAllState();
  // Removes every occurrence silently (no callback), from the two stacks or
  // from the two saved ones. A state removed from the live stacks stops
  // exiting too, so the manager keeps no pointer to it.
  void RemoveFromStacks(GameState* state, bool saved);
  void SaveStacks();
  // Pops everything, then pushes the saved stacks back, only the state that
  // ends on top with its transition. With nothing saved it only pops.
  void RestoreSavedStacks();
  void AddToSaveStack(GameState* state, bool secondary);
  bool ReplaceStateOnSavedStack(GameState* oldState, GameState* newState);

  // Once per frame, from the owner: transitions run on the context's
  // unmodified time.
  void Update(GameContext* context);
  void OnEvent(Core::EventChannelID channel, const Core::Event& event);

  float GetTransitionSpeed() const { return m_fTransitionSpeed; }
  void SetTransitionSpeed(float speed) { m_fTransitionSpeed = speed; }
  float GetDefaultTransitionSpeed() const { return m_fDefaultTransitionSpeed; }
  void SetDefaultTransitionSpeed(float speed) { m_fDefaultTransitionSpeed = speed; }
  const String& GetName() const { return m_sName; }
  void SetName(const String& name) { m_sName = name; }

  // The debug window of the manager (a Dear ImGui context must be current).
  void DebugDraw() const;

  static const Core::EventDef& GetPushStateEvent();
  static const Core::EventDef& GetPopStateEvent();
  static const Core::EventDef& GetPopAllStateEvent();

  // Bound to "Game" / "StateManager" / "Show Debug"; the owner decides when
  // to draw.
  static inline bool s_bShowDebug = false;

 private:
  // Takes the top state off without transitions, uncovering the next one.
  void PopOneWithoutTransition();
  void RemoveTop();

  float m_fTransitionSpeed = 1.0f;
  float m_fDefaultTransitionSpeed = 10.0f;
  Array<GameState*> m_aMainStack;
  Array<GameState*> m_aSavedMainStack;
  Array<GameState*> m_aSecondaryStack;
  Array<GameState*> m_aSavedSecondaryStack;
  GameState* m_pExitingState = nullptr;
  String m_sName;
  Core::DeferredEventListener<GameStateManager> m_oListener;
};

}  // namespace Arvenne::Game
