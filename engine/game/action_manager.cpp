#include "engine/game/action_manager.h"

#include "engine/memory/memory.h"

namespace Arvenne::Game {

namespace {
constexpr uint32_t c_uiActionTag = Memory::MakeTag(Memory::OT_Actor);
}  // namespace

// ---- CallbackAction -------------------------------------------------------------

ActionManager::CallbackAction::~CallbackAction() {
  m_xRedo = nullptr;
  m_xUndo = nullptr;
}

bool ActionManager::CallbackAction::Undo() { return m_xUndo && m_xUndo->Call() == 0; }

bool ActionManager::CallbackAction::Redo() { return m_xRedo && m_xRedo->Call() == 0; }

// ---- MultiAction ----------------------------------------------------------------

ActionManager::MultiAction::~MultiAction() {
  for (int i = m_oActions.size() - 1; i >= 0; --i) delete m_oActions[i];
}

void ActionManager::MultiAction::Add(ActionBase* action) {
  m_oActions.push_back(action);
  m_iApplied = m_oActions.size();
}

bool ActionManager::MultiAction::Undo() {
  while (m_iApplied > 0) {
    ActionBase* entry = m_oActions[m_iApplied - 1];
    if (entry != nullptr && !entry->Undo()) return false;
    --m_iApplied;
  }
  return true;
}

bool ActionManager::MultiAction::Redo() {
  while (m_iApplied < m_oActions.size()) {
    ActionBase* entry = m_oActions[m_iApplied];
    if (entry != nullptr && !entry->Redo()) return false;
    ++m_iApplied;
  }
  return true;
}

// ---- ActionManager ----------------------------------------------------------------

ActionManager::~ActionManager() {
  Clear();
  delete m_pMultiAction;
  m_pMultiAction = nullptr;
}

void ActionManager::AddAction(CallbackBase* undo, CallbackBase* redo) {
  DropRedoTail();
  PushAction(QV_NEW(c_uiActionTag) CallbackAction(undo, redo), false);
}

void ActionManager::PushAction(ActionBase* action, bool outsideGroup) {
  if (!outsideGroup && m_pMultiAction != nullptr) {
    m_pMultiAction->Add(action);
    return;
  }
  DropRedoTail();
  m_oActions.push_back(action);
  m_iCurrentAction = m_oActions.size();
}

void ActionManager::BeginMultiAction() {
  if (m_pMultiAction == nullptr) m_pMultiAction = QV_NEW(c_uiActionTag) MultiAction();
}

void ActionManager::EndMultiAction() {
  MultiAction* group = m_pMultiAction;
  if (group == nullptr) return;
  m_pMultiAction = nullptr;
  if (group->IsEmpty()) {
    delete group;
    return;
  }
  PushAction(group, true);
}

void ActionManager::Undo() {
  if (m_iCurrentAction >= 1) RunAction(m_iCurrentAction - 1, true, -1);
}

void ActionManager::Redo() {
  if (m_iCurrentAction < m_oActions.size()) RunAction(m_iCurrentAction, false, 1);
}

void ActionManager::RunAction(int index, bool undo, int step) {
  ActionBase* action = m_oActions[index];
  if (action == nullptr) return;
  m_oRunningActions.push_back(action);
  const bool done = undo ? action->Undo() : action->Redo();
  m_oRunningActions.pop_back();
  if (m_oDroppedActions.Contains(action)) {
    // Its own callback discarded it: it goes now that nothing runs it.
    if (!m_oRunningActions.Contains(action)) {
      m_oDroppedActions.erase(action);
      delete action;
    }
    return;
  }
  // The callback may have recorded or cleared: the position moves only when
  // the history around the action is still the one the run started from.
  const int expected = step < 0 ? index + 1 : index;
  if (done && m_iCurrentAction == expected && index < m_oActions.size() && m_oActions[index] == action)
    m_iCurrentAction += step;
}

void ActionManager::Clear() {
  while (!m_oActions.empty()) {
    ActionBase* action = m_oActions.back();
    m_oActions.pop_back();
    DestroyAction(action);
  }
  m_iCurrentAction = 0;
}

void ActionManager::DropRedoTail() {
  while (m_oActions.size() > m_iCurrentAction) {
    ActionBase* action = m_oActions.back();
    m_oActions.pop_back();
    DestroyAction(action);
  }
}

void ActionManager::DestroyAction(ActionBase* action) {
  if (action == nullptr) return;
  if (m_oRunningActions.Contains(action)) {
    if (!m_oDroppedActions.Contains(action)) m_oDroppedActions.push_back(action);
    return;
  }
  delete action;
}

}  // namespace Arvenne::Game
