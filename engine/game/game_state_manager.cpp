#include "engine/game/game_state_manager.h"

#include <initializer_list>

#include "engine/cvar/menu_debug.h"
#include "engine/game/game_context.h"

namespace Arvenne::Game {

namespace {

constexpr const char* c_szShowDebug = "Show Debug";

// The directory of the manager's debug switch, opened when the menu exists.
bool OpenStateManagerDirectory() {
  namespace MD = Core::MenuDebug;
  if (!MD::OpenDirectory("Game")) return false;
  if (MD::OpenDirectory("StateManager")) return true;
  MD::CloseDirectory();
  return false;
}

void CloseStateManagerDirectory() {
  Core::MenuDebug::CloseDirectory();
  Core::MenuDebug::CloseDirectory();
}

}  // namespace

// ---- events ----------------------------------------------------------------------------------

const Core::EventDef& GameStateManager::GetPushStateEvent() {
  static const Core::EventDef s_evGameStatePushState("GameStateManagerPushState", "pp");
  return s_evGameStatePushState;
}

const Core::EventDef& GameStateManager::GetPopStateEvent() {
  static const Core::EventDef s_evGameStatePopState("GameStateManagerPopState", "p");
  return s_evGameStatePopState;
}

const Core::EventDef& GameStateManager::GetPopAllStateEvent() {
  static const Core::EventDef s_evGameStatePopAllState("GameStateManagerPopAllState", "p");
  return s_evGameStatePopAllState;
}

// Registered with the other event definitions before the process entry.
[[maybe_unused]] static const Core::EventDef& g_evGameStatePushState = GameStateManager::GetPushStateEvent();
[[maybe_unused]] static const Core::EventDef& g_evGameStatePopState = GameStateManager::GetPopStateEvent();
[[maybe_unused]] static const Core::EventDef& g_evGameStatePopAllState = GameStateManager::GetPopAllStateEvent();

// ---- state ------------------------------------------------------------------------------------

void GameState::OnPush() {
  if (m_bHandleInput) Input::InputHandler::PushCurrentHandler(this);
}

void GameState::OnPushBack(int poppedStateId) {
  if (m_bHandleInput) Input::InputHandler::PushCurrentHandler(this);
}

void GameState::OnPop() {
  if (m_bHandleInput) Input::InputHandler::PopCurrentHandler(this);
}

bool GameState::IsActive() const { return m_pManager != nullptr && m_pManager->GetTop(false) == this; }

// ---- manager ----------------------------------------------------------------------------------

GameStateManager::GameStateManager() {
  m_oListener.SetOwner(this);
  if (Core::CoreEventManager* events = Core::CoreEventManager::GetInstance())
    events->RegisterListener(&m_oListener, Core::EventChannelID(Core::EventChannelID::evChannelDefault));
  if (OpenStateManagerDirectory()) {
    Core::MenuDebug::AddBool(c_szShowDebug, &s_bShowDebug);
    CloseStateManagerDirectory();
  }
}

GameStateManager::~GameStateManager() {
  if (Core::MenuDebug::IsInitialized() && Core::MenuDebug::DirectoryExists("Game") && OpenStateManagerDirectory()) {
    Core::MenuDebug::Remove(c_szShowDebug);
    CloseStateManagerDirectory();
  }
  m_oListener.Unregister();
  m_oListener.SetOwner(nullptr);
}

GameState* GameStateManager::GetTop(bool saved) const {
  const Array<GameState*>& secondary = saved ? m_aSavedSecondaryStack : m_aSecondaryStack;
  const Array<GameState*>& main = saved ? m_aSavedMainStack : m_aMainStack;
  if (!secondary.empty()) return secondary.back();
  if (!main.empty()) return main.back();
  return nullptr;
}

GameState* GameStateManager::GetPrevious() const {
  const int secondary = m_aSecondaryStack.size();
  const int main = m_aMainStack.size();
  if (secondary > 1) return m_aSecondaryStack[secondary - 2];
  if (secondary == 1 && main > 0) return m_aMainStack.back();
  if (secondary == 0 && main > 1) return m_aMainStack[main - 2];
  return nullptr;
}

unsigned GameStateManager::GetStateCountOnStack(bool saved) const {
  return saved ? unsigned(m_aSavedMainStack.size() + m_aSavedSecondaryStack.size())
               : unsigned(m_aMainStack.size() + m_aSecondaryStack.size());
}

bool GameStateManager::IsStateOnStack(const GameState* state) const {
  for (const GameState* s : m_aSecondaryStack)
    if (s == state) return true;
  for (const GameState* s : m_aMainStack)
    if (s == state) return true;
  return false;
}

void GameStateManager::PushState(GameState* state) {
  if (state == nullptr) return;
  if (GameState* top = GetTop(false)) {
    top->m_bEntering = false;
    top->m_bExiting = true;
    top->m_fTransition = 1.0f;
    // Only one state animates out: the one covered now.
    if (m_pExitingState != nullptr && m_pExitingState != top && m_pExitingState->m_bExiting) {
      m_pExitingState->m_bExiting = false;
      m_pExitingState->m_fTransition = 0.0f;
    }
    m_pExitingState = top;
    top->OnStartExiting();
    top->OnEnterHistory();
  }
  // Pushed again while it leaves.
  if (state == m_pExitingState) {
    state->m_fTransition = 0.0f;
    state->m_bExiting = false;
    m_pExitingState = nullptr;
  }
  if (state->m_bPushOnSecondary) {
    while (!m_aSecondaryStack.empty()) {
      GameState* old = m_aSecondaryStack.back();
      old->m_fTransition = 0.0f;
      old->m_bEntering = false;
      old->m_bExiting = false;
      // A state that leaves the stacks is not animated out any more.
      if (old == m_pExitingState) m_pExitingState = nullptr;
      old->OnPop();
      // OnPop may have changed the stack itself.
      if (!m_aSecondaryStack.empty() && m_aSecondaryStack.back() == old) m_aSecondaryStack.pop_back();
    }
  }
  (state->m_bPushOnSecondary || !m_aSecondaryStack.empty() ? m_aSecondaryStack : m_aMainStack).push_back(state);
  state->m_fTransition = 0.0f;
  state->m_fTimeOnTop = 0.0f;
  state->m_bEntering = true;
  state->m_bExiting = false;
  state->m_pManager = this;
  state->OnPush();
}

void GameStateManager::PushNoTransition(GameState* state) {
  if (state == nullptr) return;
  if (GameState* top = GetTop(false)) top->OnEnterHistory();
  (state->m_bPushOnSecondary || !m_aSecondaryStack.empty() ? m_aSecondaryStack : m_aMainStack).push_back(state);
  state->m_fTimeOnTop = 0.0f;
  state->m_pManager = this;
  state->OnPush();
  // Its input is live at once, not from the next input update.
  state->Activate();
}

void GameStateManager::RemoveTop() {
  if (!m_aSecondaryStack.empty())
    m_aSecondaryStack.pop_back();
  else if (!m_aMainStack.empty())
    m_aMainStack.pop_back();
}

void GameStateManager::PopState(bool transition) {
  int id = 0;
  if (GameState* top = GetTop(false)) {
    id = top->GetStateID();
    if (transition) {
      top->m_fTransition = 1.0f;
      top->m_bEntering = false;
      top->m_bExiting = true;
      m_pExitingState = top;
    }
    top->OnPop();
    RemoveTop();
  }
  GameState* next = GetTop(false);
  if (next == nullptr) return;
  if (transition) {
    next->m_fTransition = 0.0f;
    next->m_bEntering = true;
    next->m_bExiting = false;
  }
  next->m_fTimeOnTop = 0.0f;
  next->OnPushBack(id);
  if (!transition) next->OnPushTransitionFinished();
}

void GameStateManager::PopOneWithoutTransition() {
  GameState* top = GetTop(false);
  if (top == nullptr) return;
  const int id = top->GetStateID();
  top->OnPop();
  RemoveTop();
  if (GameState* next = GetTop(false)) {
    next->m_fTimeOnTop = 0.0f;
    next->OnPushBack(id);
    next->OnPushTransitionFinished();
  }
}

void GameStateManager::PopToState(GameState* state) {
  // Ends once both stacks are empty, whether or not the state was found.
  while (GetTop(false) != state && GetStateCountOnStack(false) > 0) PopOneWithoutTransition();
}

void GameStateManager::PopAllState() {
  for (Array<GameState*>* stack : {&m_aSecondaryStack, &m_aMainStack}) {
    while (!stack->empty()) {
      GameState* state = stack->back();
      state->m_fTransition = 0.0f;
      state->m_bEntering = false;
      state->m_bExiting = false;
      state->OnPopAllState();
      if (!stack->empty() && stack->back() == state) stack->pop_back();
    }
  }
}

void GameStateManager::RemoveFromStacks(GameState* state, bool saved) {
  if (state == nullptr) return;
  Array<GameState*>* const stacks[2] = {saved ? &m_aSavedMainStack : &m_aMainStack,
                                        saved ? &m_aSavedSecondaryStack : &m_aSecondaryStack};
  for (Array<GameState*>* stack : stacks) {
    for (int i = stack->size() - 1; i >= 0; --i)
      if ((*stack)[i] == state) stack->RemoveAt(i);
  }
  // The manager keeps no pointer to a state taken off its stacks.
  if (!saved && m_pExitingState == state) {
    state->m_bExiting = false;
    state->m_fTransition = 0.0f;
    m_pExitingState = nullptr;
  }
}

void GameStateManager::SaveStacks() {
  m_aSavedMainStack = m_aMainStack;
  m_aSavedSecondaryStack = m_aSecondaryStack;
}

void GameStateManager::AddToSaveStack(GameState* state, bool secondary) {
  if (state == nullptr) return;
  (secondary ? m_aSavedSecondaryStack : m_aSavedMainStack).push_back(state);
}

bool GameStateManager::ReplaceStateOnSavedStack(GameState* oldState, GameState* newState) {
  for (GameState*& state : m_aSavedMainStack) {
    if (state != oldState) continue;
    state = newState;
    return true;
  }
  return false;
}

void GameStateManager::RestoreSavedStacks() {
  PopAllState();
  if (m_aSavedMainStack.empty()) return;
  // The callbacks of the pushes may save again: work on copies.
  const Array<GameState*> main = m_aSavedMainStack;
  const Array<GameState*> secondary = m_aSavedSecondaryStack;
  for (int i = 0; i + 1 < main.size(); ++i) PushNoTransition(main[i]);
  GameState* pending = main.back();
  if (!secondary.empty()) {
    PushNoTransition(pending);
    for (int i = 0; i + 1 < secondary.size(); ++i) PushNoTransition(secondary[i]);
    pending = secondary.back();
  }
  PushState(pending);
}

void GameStateManager::Update(GameContext* context) {
  const float dt = context != nullptr ? context->GetUnmodifiedTime() : 0.0f;
  if (GameState* exiting = m_pExitingState) {
    exiting->m_fTransition -= dt * m_fTransitionSpeed;
    if (exiting->m_fTransition < 0.0f) exiting->m_fTransition = 0.0f;
    exiting->Update(context);
    // Its Update may have pushed, popped or removed it.
    if (m_pExitingState == exiting && exiting->m_fTransition <= 0.0f) {
      exiting->m_fTransition = 0.0f;
      exiting->m_bExiting = false;
      m_pExitingState = nullptr;
    }
  }
  if (GameState* top = GetTop(false)) {
    top->m_fLastDeltaTime = dt;
    top->m_fTimeOnTop += dt;
    if (top->m_bEntering) {
      top->m_fTransition += dt * m_fTransitionSpeed;
      if (top->m_fTransition >= 1.0f) {
        top->m_fTransition = 1.0f;
        top->m_bEntering = false;
        top->OnPushTransitionFinished();
      }
    }
    // Unless its own callback took it off the top.
    if (GetTop(false) == top) top->Update(context);
  }
}

void GameStateManager::OnEvent(Core::EventChannelID, const Core::Event& event) {
  const uint32_t id = event.GetID();
  if (id == 0 || event.GetParam(0).GetPointer() != this) return;
  if (id == GetPushStateEvent().GetID()) {
    if (auto* state = static_cast<GameState*>(event.GetParam(1).GetPointer())) PushState(state);
  } else if (id == GetPopStateEvent().GetID()) {
    PopState(true);
  } else if (id == GetPopAllStateEvent().GetID()) {
    PopAllState();
  }
}

}  // namespace Arvenne::Game
