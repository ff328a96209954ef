// Actions, binds and their evaluation.
#include "engine/input/input_manager.h"

#include <cmath>
#include <cstdint>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/input/input_driver.h"

namespace Arvenne::Input {

const char* const c_szNoParentAction = "ACTION_INPUT_UNUSED";

namespace {

constexpr const char* c_szBindActionTo = "Arvenne::Input::InputManager::BindActionTo";

// Written as selects the compiler turns into min and max instructions; a
// NaN reads 0.
float Clamp01(float x) {
  const float low = x > 0.0f ? x : 0.0f;
  return low < 1.0f ? low : 1.0f;
}
float ClampSigned(float x) {
  if (x != x) return 0.0f;
  const float low = x > -1.0f ? x : -1.0f;
  return low < 1.0f ? low : 1.0f;
}
float Abs(float x) { return x < 0.0f ? -x : x; }

// The response curve: 0 is linear, above it the start is steeper, below it
// flatter.
float Curve(float x, float sensitivity) {
  if (sensitivity == 0.0f) return x;
  if (sensitivity > 0.0f) return 1.0f - std::pow(1.0f - x, sensitivity + 1.0f);
  return std::pow(x, 1.0f - sensitivity);
}

// Dead zones map [min, max] onto [0, 1]; a zone that has no width is a step.
float DeadZone(float r, const ActionFiltering& filtering) {
  const float width = filtering.DeadzoneMax - filtering.DeadzoneMin;
  if (!(width > 0.0f)) return r > filtering.DeadzoneMin ? 1.0f : 0.0f;
  return Clamp01((r - filtering.DeadzoneMin) / width);
}

// Keyboard controls no action may take: keys the system keeps (locks, media
// volume, power, the windows keys).
bool IsValidActionBind(const ActionBind& bind) {
  switch (bind.ControllerInputId) {
    case 69: case 70: case 149: case 174: case 176: case 183: case 219: case 220: case 222: case 223:
      return false;
    default:
      return true;
  }
}

uint32_t HashName(const StringId& name) {
  const uint64_t bits = reinterpret_cast<uintptr_t>(name.c_str());
  return static_cast<uint32_t>(((bits >> 3) * 0x9E3779B97F4A7C15ull) >> 32);
}

bool IsPlayer(PlayerIndex player) { return player >= E_PLAYER_INDEX_1 && player <= E_PLAYER_INDEX_4; }

}  // namespace

PlayerIndex PlayerIndexFromSlot(uint8_t slot) {
  if (slot >= 1 && slot <= 3) return static_cast<PlayerIndex>(slot);
  return slot == c_uiAllPlayersSlot ? E_PLAYER_INDEX_ALL : E_PLAYER_INDEX_1;
}

InputManager::InputManager() {
  if (s_pInputManager == nullptr) s_pInputManager = this;
}

InputManager::~InputManager() {
  if (s_pInputManager == this) s_pInputManager = nullptr;
  Destroy();
}

// ---- the action table -------------------------------------------------------------------------------------

void InputManager::RebuildActionIndex() {
  uint32_t capacity = 16;
  while (capacity < static_cast<uint32_t>(m_aActions.size()) * 2u) capacity <<= 1;
  m_aNameIndex.assign(static_cast<int>(capacity), -1);
  m_uiNameIndexMask = capacity - 1;
  for (int i = 0; i < m_aActions.size(); ++i) {
    uint32_t at = HashName(m_aActions[i].Name) & m_uiNameIndexMask;
    while (m_aNameIndex[static_cast<int>(at)] >= 0) at = (at + 1) & m_uiNameIndexMask;
    m_aNameIndex[static_cast<int>(at)] = i;
  }
}

int InputManager::ResolveAction(const StringId& name) const {
  if (m_aNameIndex.empty()) return -1;
  uint32_t at = HashName(name) & m_uiNameIndexMask;
  for (;;) {
    const int32_t index = m_aNameIndex[static_cast<int>(at)];
    if (index < 0) return -1;
    if (m_aActions[index].Name == name) return index;
    at = (at + 1) & m_uiNameIndexMask;
  }
}

int InputManager::FindAction(const StringId& name) const { return ResolveAction(name); }

void InputManager::ResolveParents() {
  m_aParentIndices.resize(m_aActions.size());
  const StringId none(c_szNoParentAction, StringId::ST_Static);
  for (int i = 0; i < m_aActions.size(); ++i) {
    const StringId& parent = m_aActions[i].Parent;
    // A parent naming no action (or the action itself) counts as none.
    const int index = parent == none ? -1 : ResolveAction(parent);
    m_aParentIndices[i] = index == i ? -1 : index;
  }
}

bool InputManager::IsBindInRange(const ActionBind& bind) const {
  if (bind.Controller == c_uiNoController || bind.ControllerInputId == c_uiNoControllerInput) return true;
  if (bind.Controller > c_uiNoController) return false;
  if (m_pDriver == nullptr || m_pDriver->GetController(bind.Controller) == nullptr) return m_pDriver == nullptr;
  return bind.ControllerInputId < m_pDriver->GetControllerInputCount(bind.Controller);
}

void InputManager::FitAction(int index, bool zeroResults) {
  Action& action = m_aActions[index];
  ActionResults& results = m_aResults[index];
  for (int p = 0; p < c_iPlayerCount; ++p) {
    Array<ActionBind>& binds = action.Binds[p];
    for (ActionBind& bind : binds) {
      if (!IsBindInRange(bind)) {
        QV_LOG_WARNING(Core::LOG_COMMON, "Arvenne::Input::InputManager::AddAction",
                       "Action %s: controller %u has no control %u; the bind is left empty", action.Name.c_str(),
                       bind.Controller, bind.ControllerInputId);
        bind.Controller = c_uiNoController;
        bind.ControllerInputId = c_uiNoControllerInput;
      } else if (!IsValidActionBind(bind)) {
        bind.Controller = c_uiNoController;
        bind.ControllerInputId = c_uiNoControllerInput;
      }
    }
    // Every action has one bind and one result per layer of the player.
    binds.resize(m_iLayerCount[p]);
    if (zeroResults) results.PerPlayer[p].clear();
    results.PerPlayer[p].resize(m_iLayerCount[p]);
  }
}

void InputManager::AddAction(const Action& action) {
  int index = FindAction(action.Name);
  if (index >= 0) {
    Action& existing = m_aActions[index];
    existing.Parent = action.Parent;
    existing.Type = action.Type;
    for (int p = 0; p < c_iPlayerCount; ++p) existing.Binds[p] = action.Binds[p];
    existing.Blocked = action.Blocked;
  } else {
    index = m_aActions.size();
    m_aActions.push_back(action);
    m_aActions[index].Index = index;
    m_aResults.emplace_back();
    RebuildActionIndex();
  }
  FitAction(index, true);
  ResolveParents();
}

Action* InputManager::GetAction(int index) {
  return index >= 0 && index < m_aActions.size() ? &m_aActions[index] : nullptr;
}

const Action* InputManager::GetAction(int index) const {
  return index >= 0 && index < m_aActions.size() ? &m_aActions[index] : nullptr;
}

ActionResult* InputManager::GetActionResult(int action, PlayerIndex player, int layer) {
  if (action < 0 || action >= m_aResults.size() || !IsPlayer(player) || layer < 0 ||
      layer >= m_aResults[action].PerPlayer[player].size())
    return nullptr;
  return &m_aResults[action].PerPlayer[player][layer];
}

void InputManager::BindActionTo(int actionIndex, const ActionBind& bind, PlayerIndex player, int layer) {
  if (!IsValidActionBind(bind)) return;
  Action* action = GetAction(actionIndex);
  if (action == nullptr || !IsPlayer(player) || layer < 0 || layer >= m_iLayerCount[player] || !IsBindInRange(bind)) {
    QV_LOG_WARNING(Core::LOG_COMMON, c_szBindActionTo,
                   "Bind of action %d to controller %u control %u refused: player %d, layer %d or the control is "
                   "out of range",
                   actionIndex, bind.Controller, bind.ControllerInputId, static_cast<int>(player), layer);
    return;
  }
  action->Binds[player][layer] = bind;
  m_aResults[actionIndex].PerPlayer[player][layer] = ActionResult();
}

void InputManager::BindActionTo(const StringId& name, const ActionBind& bind, PlayerIndex player, int layer) {
  const int index = FindAction(name);
  if (index < 0) {
    QV_LOG_WARNING(Core::LOG_COMMON, c_szBindActionTo, "Error trying to bind to unfound event %s", name.c_str());
    return;
  }
  BindActionTo(index, bind, player, layer);
}

void InputManager::ClearActionBindsForPlayer(uint8_t player) {
  const int first = player == c_uiAllPlayersSlot ? 0 : player;
  const int last = player == c_uiAllPlayersSlot ? c_iPlayerCount - 1 : player;
  if (player > c_uiAllPlayersSlot) return;
  for (int i = 0; i < m_aActions.size(); ++i) {
    for (int p = first; p <= last; ++p) {
      for (ActionBind& bind : m_aActions[i].Binds[p]) {
        bind.Controller = c_uiNoController;
        bind.ControllerInputId = c_uiNoControllerInput;
      }
      for (ActionResult& result : m_aResults[i].PerPlayer[p]) result = ActionResult();
    }
  }
}

void InputManager::RemoveBindingFromAnyAction(uint32_t controller, uint32_t controlId) {
  for (Action& action : m_aActions)
    for (Array<ActionBind>& binds : action.Binds)
      for (ActionBind& bind : binds)
        if (bind.Controller == controller && bind.ControllerInputId == controlId) {
          bind.Controller = c_uiNoController;
          bind.ControllerInputId = c_uiNoControllerInput;
        }
}

void InputManager::BlockAction(const StringId& name) {
  if (Action* action = GetAction(FindAction(name))) action->Blocked = true;
}
void InputManager::UnblockAction(const StringId& name) {
  if (Action* action = GetAction(FindAction(name))) action->Blocked = false;
}
void InputManager::BlockAllActions() {
  for (Action& action : m_aActions) action.Blocked = true;
}
void InputManager::ClearBlockedAction() {
  for (Action& action : m_aActions) action.Blocked = false;
}

// ---- queries ---------------------------------------------------------------------------------------------

const ActionBind* InputManager::EffectiveBind(const Action& action, int player, int layer) const {
  const ActionBind& own = action.Binds[player][layer];
  if (!own.IsEmpty()) return &own;
  const int parent = m_aParentIndices[action.Index];
  if (parent < 0) return nullptr;
  const ActionBind& inherited = m_aActions[parent].Binds[player][layer];
  return inherited.IsEmpty() ? nullptr : &inherited;
}

float InputManager::GetActionState(const StringId& name, PlayerIndex player) const {
  if (m_bDebugMenuSuspended || m_bSuspended) return 0.0f;
  const int index = ResolveAction(name);
  if (index < 0) return 0.0f;
  int first = player, last = player;
  if (player == E_PLAYER_INDEX_ALL) {
    first = 0;
    last = c_iPlayerCount - 1;
  } else if (!IsPlayer(player)) {
    return 0.0f;
  }
  const Action& action = m_aActions[index];
  float best = 0.0f;
  float bestMagnitude = -1.0f;
  for (int p = first; p <= last; ++p) {
    const Array<ActionResult>& results = m_aResults[index].PerPlayer[p];
    for (int k = 0; k < m_iLayerCount[p]; ++k) {
      const ActionBind* bind = EffectiveBind(action, p, k);
      if (bind == nullptr || (bind->Controller != c_uiMouseSlot && k != m_iMasterLayer[p])) continue;
      const float state = results[k].State;
      if (Abs(state) > bestMagnitude) {
        best = state;
        bestMagnitude = Abs(state);
      }
    }
  }
  return best;
}

void InputManager::ClearActionResult() {
  for (ActionResults& results : m_aResults)
    for (Array<ActionResult>& perPlayer : results.PerPlayer)
      for (ActionResult& result : perPlayer) result = ActionResult();
}

bool InputManager::ClearActionResult(const StringId& name, PlayerIndex player) {
  const int index = ResolveAction(name);
  if (index < 0) return false;
  int first = player, last = player;
  if (player == E_PLAYER_INDEX_ALL) {
    first = 0;
    last = c_iPlayerCount - 1;
  } else if (!IsPlayer(player)) {
    return true;
  }
  const Action& action = m_aActions[index];
  const int type = action.Type.GetIntValue();
  for (int p = first; p <= last; ++p) {
    for (int k = 0; k < m_iLayerCount[p]; ++k) {
      const ActionBind* bind = EffectiveBind(action, p, k);
      if (bind == nullptr || (bind->Controller != c_uiMouseSlot && k != m_iMasterLayer[p])) continue;
      ActionResult& result = m_aResults[index].PerPlayer[p][k];
      if (type == E_ACTIONTYPE_JUSTPRESSED) {
        // Seen as still held, so the press fires again only after a release.
        result.State = 0.0f;
        result.PreviousValue = 1.0f;
      } else if (type == E_ACTIONTYPE_JUSTRELEASED) {
        result.State = 0.0f;
        result.PreviousValue = 0.0f;
      } else {
        result = ActionResult();
      }
    }
  }
  return true;
}

bool InputManager::IsActionTriggeredThenClear(const StringId& name, PlayerIndex player) {
  if (GetActionState(name, player) <= 0.1f) return false;
  ClearActionResult(name, player);
  return true;
}

const ActionBind* InputManager::GetPreferedBindingForAction(const StringId& name, PlayerIndex player,
                                                           int layer) const {
  const int index = ResolveAction(name);
  if (index < 0 || !IsPlayer(player)) return nullptr;
  if (layer == -1) layer = m_iMasterLayer[player];
  if (layer < 0 || layer >= m_iLayerCount[player]) return nullptr;
  return &m_aActions[index].Binds[player][layer];
}

const ActionBind* InputManager::GetActionBind(const StringId& name, uint8_t player, int layer) const {
  if (player >= c_iPlayerCount) return nullptr;
  return GetPreferedBindingForAction(name, static_cast<PlayerIndex>(player), layer);
}

bool InputManager::HasThisInputBinded(PlayerIndex player, const StringId& name, uint32_t controller,
                                      uint32_t controlId) const {
  const int index = ResolveAction(name);
  if (index < 0 || !IsPlayer(player)) return false;
  for (const ActionBind& bind : m_aActions[index].Binds[player])
    if (!bind.IsEmpty() && bind.Controller == controller && bind.ControllerInputId == controlId) return true;
  return false;
}

// ---- evaluation --------------------------------------------------------------------------------------------

InputManager::SlotView InputManager::ViewSlot(uint32_t controller) const {
  SlotView view;
  const Controller* slot = m_pDriver != nullptr ? m_pDriver->GetController(controller) : nullptr;
  if (slot == nullptr || slot->m_pCurrentState == nullptr) return view;
  view.pState = slot->m_pCurrentState;
  view.pInputs = slot->m_pInputs;
  view.uiInputCount = slot->m_uiInputCount;
  view.uiFamily = slot->m_uiFamily;
  view.bAnyIgnored = slot->m_uiIgnoredInputCount != 0;
  return view;
}

float InputManager::ReadRawValue(const SlotView& slot, uint32_t input) {
  if (input >= slot.uiInputCount) return 0.0f;
  if (slot.bAnyIgnored) {
    // The control's description, normally at the same position as its state.
    const InputDescription* description = &slot.pInputs[input];
    if (description->m_iStateIndex != static_cast<int32_t>(input)) {
      description = nullptr;
      for (uint32_t i = 0; i < slot.uiInputCount; ++i)
        if (slot.pInputs[i].m_iStateIndex == static_cast<int32_t>(input)) {
          description = &slot.pInputs[i];
          break;
        }
    }
    if (description != nullptr && description->m_bIgnore) return 0.0f;
  }
  return slot.pState[input];
}

void InputManager::UpdateActionLayer(const Action& action, ActionResult& result, const ActionBind& bind,
                                     float deltaTime, uint8_t player) {
  Evaluate(action.Type.GetIntValue(), result, bind, ViewSlot(bind.Controller), deltaTime, player);
}

inline void InputManager::Evaluate(int type, ActionResult& result, const ActionBind& bind, const SlotView& slot,
                                   float deltaTime, uint8_t player) {
  result.PreviousState = result.State;
  result.PreviousValue = result.Value;
  const ActionFiltering& filtering = bind.Filtering;
  float r = ReadRawValue(slot, bind.ControllerInputId);
  if (filtering.Invert) r = -r;
  if (filtering.Rescale && r != 0.0f) r = (r + 1.0f) * 0.5f;

  // Signed types shape the magnitude and keep the sign (0 counts as
  // negative, giving -0); the others shape the value itself.
  const bool isSigned = type == E_ACTIONTYPE_REAL || type == E_ACTIONTYPE_POINTER;
  const float shaped = Curve(DeadZone(isSigned ? Abs(r) : r, filtering), filtering.Sensitivity);
  const float v = isSigned && !(r > 0.0f) ? -shaped : shaped;
  result.Value = v;

  switch (type) {
    case E_ACTIONTYPE_REAL:
      result.State = ClampSigned(v);
      break;
    case E_ACTIONTYPE_REALPOSITIF:
      result.State = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
      break;
    case E_ACTIONTYPE_JUSTPRESSED:
      result.State = v >= 0.5f && result.PreviousValue < 0.5f ? 1.0f : 0.0f;
      break;
    case E_ACTIONTYPE_JUSTRELEASED:
      result.State = v < 0.5f && result.PreviousValue >= 0.5f ? 1.0f : 0.0f;
      break;
    case E_ACTIONTYPE_REPEAT:
    case E_ACTIONTYPE_DELAYEDPRESSED: {
      // REPEAT fires on the first held update (its timer is kept full while
      // released); DELAYEDPRESSED waits a whole period first.
      const bool repeat = type == E_ACTIONTYPE_REPEAT;
      const float period = repeat ? 0.1f : 1.0f;
      result.State = 0.0f;
      if (v >= 0.5f) {
        result.Timer += deltaTime;
        if (result.Timer >= period) {
          result.State = 1.0f;
          result.Timer -= period;
        }
      } else {
        result.Timer = repeat ? period : 0.0f;
      }
      break;
    }
    case E_ACTIONTYPE_POINTER:
      result.State = ClampSigned(v * 750.0f);
      break;
    default:
      result.State = 0.0f;
      break;
  }

  if (result.State != result.PreviousState && Abs(result.State) >= 0.1f) UpdateLastFamilyBinded(slot.uiFamily, player);
}

void InputManager::UpdateActions() {
  const Core::Clock* clock = Core::GetClock();
  UpdateActions(clock != nullptr ? clock->GetLastDeltaTime() : 0.0f);
}

void InputManager::UpdateActions(float deltaTime) {
  m_fLastActionsDeltaTime = deltaTime;
  // Which controllers each player holds, as bits, so a bind's owner is one
  // test.
  uint32_t owned[c_iPlayerCount] = {};
  uint32_t any = 0;
  for (int p = 0; p < c_iPlayerCount; ++p) {
    for (uint32_t controller : m_aPlayerDevices[p])
      if (controller < c_uiMaxControllerCount) owned[p] |= 1u << controller;
    any |= owned[p];
  }
  SlotView slots[c_uiMaxControllerCount];
  for (uint32_t controller = 0; controller < c_uiMaxControllerCount; ++controller)
    if (any & (1u << controller)) slots[controller] = ViewSlot(controller);

  for (int i = 0; i < m_aActions.size(); ++i) {
    const Action& action = m_aActions[i];
    if (action.Blocked) continue;
    const int type = action.Type.GetIntValue();
    const int parentIndex = m_aParentIndices[i];
    const Action* parent = parentIndex >= 0 ? &m_aActions[parentIndex] : nullptr;
    for (int p = 0; p < c_iPlayerCount; ++p) {
      if (owned[p] == 0) continue;
      Array<ActionResult>& results = m_aResults[i].PerPlayer[p];
      const ActionBind* ownBinds = action.Binds[p].data();
      const ActionBind* parentBinds = parent != nullptr ? parent->Binds[p].data() : nullptr;
      for (int k = 0; k < m_iLayerCount[p]; ++k) {
        const ActionBind* bind = &ownBinds[k];
        if (bind->IsEmpty()) {
          if (parentBinds == nullptr || parentBinds[k].IsEmpty()) continue;
          bind = &parentBinds[k];
        }
        if ((owned[p] & (1u << bind->Controller)) == 0) continue;
        ActionResult& result = results[k];
        Evaluate(type, result, *bind, slots[bind->Controller], deltaTime, static_cast<uint8_t>(p));
        // A real move on another layer's device makes that layer the
        // player's master; the mouse, present on every layer, never does.
        if (bind->Controller != c_uiMouseSlot && Abs(result.State - result.PreviousState) > 0.1f &&
            k != m_iMasterLayer[p]) {
          m_iMasterLayer[p] = k;
          NotifyLayerListeners(static_cast<uint32_t>(p), static_cast<uint32_t>(k));
        }
      }
    }
  }
}

void InputManager::NotifyLayerListeners(uint32_t player, uint32_t layer) {
  for (Core::DelegateEvent* listener : m_aLayerListeners) listener->Notify(player, layer);
}

}  // namespace Arvenne::Input
