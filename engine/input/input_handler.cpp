#include "engine/input/input_handler.h"

#include "engine/core/string_functions.h"
#include "engine/input/input_manager.h"

namespace Arvenne::Input {

// ---- the handler list -----------------------------------------------------------------------------------

InputHandler::InputHandler() = default;

InputHandler::~InputHandler() {
  if (m_bActive) PopCurrentHandler(this);
  m_oNode.Unlink();
}

void InputHandler::PushCurrentHandler(InputHandler* handler) {
  if (handler == nullptr) return;
  InputHandler* previous = GetCurrentHandler();
  s_lHandlers.PushFront(handler->m_oNode);
  // Stable selection by priority: each position takes the first of the
  // smallest priority among the rest, so equals keep their order and the
  // newly pushed handler leads its priority.
  Core::LinkNode<InputHandler>* position = s_lHandlers.Begin();
  while (position != s_lHandlers.End()) {
    Core::LinkNode<InputHandler>* smallest = position;
    for (Core::LinkNode<InputHandler>* node = position->GetNext(); node != s_lHandlers.End(); node = node->GetNext())
      if (node->GetOwner()->GetPriority() < smallest->GetOwner()->GetPriority()) smallest = node;
    if (smallest != position)
      smallest->InsertBefore(position);
    else
      position = position->GetNext();
  }
  if (previous != nullptr && previous != GetCurrentHandler()) previous->Deactivate();
}

void InputHandler::PopCurrentHandler(InputHandler* handler) {
  if (handler == nullptr) return;
  if (handler == GetCurrentHandler()) handler->Deactivate();
  handler->m_oNode.Unlink();
}

int InputHandler::GetCurrentPriority() {
  const InputHandler* current = GetCurrentHandler();
  return current != nullptr && current->IsActive() ? current->GetPriority() : 0;
}

void InputHandler::ActivateCurrentHandler() {
  InputHandler* current = GetCurrentHandler();
  if (current != nullptr && !current->IsActive()) current->Activate();
}

void InputHandler::ClearAll() {
  if (InputHandler* current = GetCurrentHandler()) current->Deactivate();
  // Every node is reset, so no handler still points into the emptied list.
  s_lHandlers.Clear();
}

bool InputHandler::IsHandlerExistInList(const InputHandler* handler) {
  return handler != nullptr && s_lHandlers.Contains(handler->m_oNode);
}

String InputHandler::DescribeHandler(const InputHandler& handler) {
  return Sprintf("Input Handler %s: Priority %d, Active: %d, UserID: %d", handler.m_sName.c_str(),
                 handler.GetPriority(), handler.m_bActive ? 1 : 0, static_cast<int>(handler.m_uiUser));
}

// ---- the generic menu handler ------------------------------------------------------------------------------

namespace {

// The menu actions, interned once.
struct MenuActions {
  StringId up{"ACTION_MENU_UP", StringId::ST_Static};
  StringId down{"ACTION_MENU_DOWN", StringId::ST_Static};
  StringId left{"ACTION_MENU_LEFT", StringId::ST_Static};
  StringId right{"ACTION_MENU_RIGHT", StringId::ST_Static};
  StringId stickUp{"ACTION_MENU_STICK_MOVE_UP", StringId::ST_Static};
  StringId stickDown{"ACTION_MENU_STICK_MOVE_DOWN", StringId::ST_Static};
  StringId stickLeft{"ACTION_MENU_STICK_MOVE_LEFT", StringId::ST_Static};
  StringId stickRight{"ACTION_MENU_STICK_MOVE_RIGHT", StringId::ST_Static};
  StringId validate{"ACTION_MENU_VALIDATE", StringId::ST_Static};
  StringId cancel{"ACTION_MENU_CANCEL", StringId::ST_Static};
  StringId rightClickReleased{"ACTION_POINTER_RIGHT_CLICK_RELEASED", StringId::ST_Static};
  StringId secondary{"ACTION_MENU_SECONDARY", StringId::ST_Static};
  StringId tertiary{"ACTION_MENU_TERTIARY", StringId::ST_Static};
  StringId debugAlt{"ACTION_DEBUG_ALT", StringId::ST_Static};
};

const MenuActions& GetMenuActions() {
  static const MenuActions s_oActions;
  return s_oActions;
}

}  // namespace

GenericInputHandler::~GenericInputHandler() {
  m_oBoundActions.clear();
  for (BoundCallback& bound : m_aBound) bound.Reset();
}

void GenericInputHandler::Activate() {
  m_fDelayUpDown = m_fTimeBeforeRepeatUpDown;
  m_fDelayLeftRight = m_fTimeBeforeRepeatLeftRight;
  m_fRepeatUpDown = m_fRepeatTimeUpDown;
  m_fRepeatLeftRight = m_fRepeatTimeLeftRight;
  InputHandler::Activate();
}

void GenericInputHandler::UpdateInputs(InputManager* manager, float deltaTime) {
  if (!IsActive() || manager == nullptr) return;
  const MenuActions& a = GetMenuActions();
  const PlayerIndex player = PlayerIndexFromSlot(GetUser());
  auto pressed = [&](const StringId& action) { return manager->GetActionState(action, player) > 0.1f; };

  const bool up = pressed(a.up), down = pressed(a.down), left = pressed(a.left), right = pressed(a.right);
  const bool stickUp = pressed(a.stickUp), stickDown = pressed(a.stickDown);
  const bool stickLeft = pressed(a.stickLeft), stickRight = pressed(a.stickRight);

  bool validate = false;
  if (pressed(a.validate) && !m_bValidateLatch) {
    validate = true;
    m_bValidateLatch = true;
  } else {
    m_bValidateLatch = false;
  }
  const bool cancel = pressed(a.cancel) || pressed(a.rightClickReleased);
  const bool secondary = pressed(a.secondary);
  const bool tertiary = pressed(a.tertiary);
  const bool debugAlt = pressed(a.debugAlt);

  m_fDelayUpDown -= deltaTime;
  m_fDelayLeftRight -= deltaTime;
  m_fRepeatUpDown -= deltaTime;
  m_fRepeatLeftRight -= deltaTime;

  UpdateMoveUpDown(stickUp || up, stickDown || down);
  UpdateMoveLeftRight(stickLeft || left, stickRight || right);

  if (validate && !debugAlt) {
    Validate();
  } else if (cancel) {
    Cancel();
  } else if (secondary) {
    Secondary();
  } else if (tertiary) {
    Tertiary();
  } else {
    for (const auto& entry : m_oBoundActions) {
      if (entry.second.IsSet() && manager->IsActionTriggered(entry.first, GetUser())) {
        entry.second.m_xCallback->Call();
        break;
      }
    }
  }
}

void GenericInputHandler::UpdateMoveUpDown(bool up, bool down) {
  if (!up && !down) {
    m_fDelayUpDown = m_fTimeBeforeRepeatUpDown;
    m_fRepeatUpDown = m_fRepeatTimeUpDown;
    m_bHeldUpDown = false;
    return;
  }
  if (!m_bHeldUpDown) {
    m_fDelayUpDown = m_fTimeBeforeRepeatUpDown;
    m_bHeldUpDown = true;
    if (up)
      MoveUp();
    else
      MoveDown();
  }
  if (m_fRepeatTimeUpDown > 0.0f && m_fDelayUpDown <= 0.0f && m_fRepeatUpDown <= 0.0f) {
    m_fRepeatUpDown = m_fRepeatTimeUpDown;
    if (up)
      MoveUp();
    else
      MoveDown();
  }
}

void GenericInputHandler::UpdateMoveLeftRight(bool left, bool right) {
  if (!left && !right) {
    m_fDelayLeftRight = m_fTimeBeforeRepeatLeftRight;
    m_fRepeatLeftRight = m_fRepeatTimeLeftRight;
    m_bHeldLeftRight = false;
    return;
  }
  if (!m_bHeldLeftRight) {
    m_fDelayLeftRight = m_fTimeBeforeRepeatLeftRight;
    m_bHeldLeftRight = true;
    if (left)
      MoveLeft();
    else
      MoveRight();
  }
  if (m_fRepeatTimeLeftRight > 0.0f && m_fDelayLeftRight <= 0.0f && m_fRepeatLeftRight <= 0.0f) {
    m_fRepeatLeftRight = m_fRepeatTimeLeftRight;
    if (left)
      MoveLeft();
    else
      MoveRight();
  }
}

void GenericInputHandler::BindInput(const StringId& action, const Core::StrongPtr<CallbackBase>& callback,
                                    const WString& label) {
  if (callback.IsNull()) {
    m_oBoundActions.EraseKey(action);
    return;
  }
  BoundCallback bound;
  bound.m_xCallback = callback;
  bound.m_sLabel = label;
  if (BoundCallback* existing = m_oBoundActions.GetValue(action))
    *existing = bound;
  else
    m_oBoundActions.insert(action, bound);
}

bool GenericInputHandler::IsInputBound(const StringId& action) const { return m_oBoundActions.ContainsKey(action); }

void GenericInputHandler::ClearBindings() {
  m_oBoundActions.clear();
  for (BoundCallback& bound : m_aBound) bound.Reset();
}

Array<InputHelpDesc> GenericInputHandler::GetDescs() const {
  static const struct {
    BoundInput which;
    const char* action;
  } c_aOrder[] = {
      {E_BOUND_VALIDATE, "ACTION_MENU_VALIDATE"},   {E_BOUND_CANCEL, "ACTION_MENU_CANCEL"},
      {E_BOUND_SECONDARY, "ACTION_MENU_SECONDARY"}, {E_BOUND_TERTIARY, "ACTION_MENU_TERTIARY"},
      {E_BOUND_MOVE_DOWN, "ACTION_MENU_DOWN"},      {E_BOUND_MOVE_UP, "ACTION_MENU_UP"},
      {E_BOUND_MOVE_RIGHT, "ACTION_MENU_RIGHT"},    {E_BOUND_MOVE_LEFT, "ACTION_MENU_LEFT"},
  };
  Array<InputHelpDesc> descs;
  for (const auto& entry : c_aOrder) {
    const BoundCallback& bound = m_aBound[entry.which];
    if (bound.IsSet() && !bound.m_sLabel.empty())
      descs.push_back(InputHelpDesc{StringId(entry.action, StringId::ST_Static), bound.m_sLabel});
  }
  for (const auto& entry : m_oBoundActions)
    if (entry.second.IsSet() && !entry.second.m_sLabel.empty())
      descs.push_back(InputHelpDesc{entry.first, entry.second.m_sLabel});
  return descs;
}

}  // namespace Arvenne::Input
