// Players' devices, layers and device families.
#include "engine/input/input_driver.h"
#include "engine/input/input_manager.h"

namespace Arvenne::Input {

namespace {

constexpr int32_t c_iOwnerNone = 5;        // written by an unbind
constexpr int32_t c_iOwnerCleared = 255;   // written when a player's devices are cleared
constexpr int32_t c_iDefaultMaxWheelAngle = 380;

// Removes the last occurrence; false when there is none.
bool RemoveLast(Array<uint32_t>& list, uint32_t value) {
  const int at = list.Find(value);  // searches from the end
  if (at < 0) return false;
  list.RemoveAt(at);
  return true;
}

}  // namespace

// ---- devices -------------------------------------------------------------------------------------------------

const Array<uint32_t>* InputManager::GetPlayerDevices(uint8_t player) const {
  return player <= c_uiAllPlayersSlot ? &m_aPlayerDevices[player] : nullptr;
}

void InputManager::BindDevice(uint8_t player, uint32_t controller) {
  if (player > c_uiAllPlayersSlot || controller >= c_uiMaxControllerCount) return;
  m_aPlayerDevices[player].push_back(controller);
  m_aPlayerDevices[c_uiAllPlayersSlot].push_back(controller);
  DriverAccess access(*this);
  if (m_pDriver != nullptr) m_pDriver->SetControllerParameter(controller, E_CONTROLLER_PARAM_OWNER, player);
}

void InputManager::UnbindDevice(uint8_t player, uint32_t controller) {
  if (player > c_uiAllPlayersSlot || controller >= c_uiMaxControllerCount) return;
  RemoveLast(m_aPlayerDevices[player], controller);
  RemoveLast(m_aPlayerDevices[c_uiAllPlayersSlot], controller);
  {
    DriverAccess access(*this);
    if (m_pDriver != nullptr) m_pDriver->SetControllerParameter(controller, E_CONTROLLER_PARAM_OWNER, c_iOwnerNone);
  }
  ClearActionResult();
}

void InputManager::UnbindDevice(uint32_t controller) {
  for (uint8_t p = 0; p < c_iPlayerCount; ++p) UnbindDevice(p, controller);
}

void InputManager::ClearDeviceBindings(uint8_t player) {
  if (player >= c_uiAllPlayersSlot) {
    for (uint8_t p = 0; p < c_iPlayerCount; ++p) ClearDeviceBindings(p);
    return;
  }
  DriverAccess access(*this);
  for (uint32_t controller : m_aPlayerDevices[player]) {
    RemoveLast(m_aPlayerDevices[c_uiAllPlayersSlot], controller);
    if (m_pDriver != nullptr) m_pDriver->SetControllerParameter(controller, E_CONTROLLER_PARAM_OWNER, c_iOwnerCleared);
  }
  m_aPlayerDevices[player].clear();
}

void InputManager::GetDevices(uint8_t player, Array<uint32_t>& out, uint32_t family) const {
  if (player > c_uiAllPlayersSlot) return;
  DriverAccess access(*this);
  for (uint32_t controller : m_aPlayerDevices[player])
    if (family == 0 || (m_pDriver != nullptr && m_pDriver->GetControllerFamily(controller) == family))
      out.push_back(controller);
}

bool InputManager::HasDevice(uint8_t player) const {
  return player <= c_uiAllPlayersSlot && !m_aPlayerDevices[player].empty();
}

bool InputManager::HasThisDeviceConnected(uint8_t player, uint32_t controller) const {
  return player <= c_uiAllPlayersSlot && m_aPlayerDevices[player].Contains(controller);
}

uint8_t InputManager::IsDeviceAlreadyBound(uint32_t controller) const {
  for (uint8_t p = 0; p < c_iPlayerCount; ++p)
    if (m_aPlayerDevices[p].Contains(controller)) return p;
  return c_uiAllPlayersSlot;
}

bool InputManager::IsAvailableDevice(uint32_t controller) const {
  if (IsDeviceAlreadyBound(controller) != c_uiAllPlayersSlot) return false;
  DriverAccess access(*this);
  return m_pDriver != nullptr && m_pDriver->IsControllerConnected(controller);
}

bool InputManager::HasADeviceConnected(uint8_t player) const {
  if (player > c_uiAllPlayersSlot || m_pDriver == nullptr) return false;
  DriverAccess access(*this);
  for (uint32_t controller : m_aPlayerDevices[player])
    if (m_pDriver->IsControllerConnected(controller)) return true;
  return false;
}

uint32_t InputManager::HasADeviceFamilyConnected(uint8_t player, uint32_t family) const {
  if (player > c_uiAllPlayersSlot || m_pDriver == nullptr) return c_uiNoController;
  DriverAccess access(*this);
  for (uint32_t controller : m_aPlayerDevices[player])
    if (m_pDriver->IsControllerConnected(controller) && m_pDriver->GetControllerFamily(controller) == family)
      return controller;
  return c_uiNoController;
}

uint32_t InputManager::HasADeviceFamilyConnected(uint8_t player, const EnumDeviceFamily& family) const {
  const Core::StringEnumerator* entry = family.GetEnumerator();
  if (entry == nullptr || family.GetIndex() + 1 >= family.GetElementCount()) return c_uiNoController;
  return HasADeviceFamilyConnected(player, static_cast<uint32_t>(entry->m_iValue));
}

bool InputManager::LayerNamesController(uint8_t player, int layer, uint32_t controller) const {
  for (const Action& action : m_aActions) {
    const ActionBind& bind = action.Binds[player][layer];
    if (!bind.IsEmpty() && bind.Controller == controller) return true;
  }
  return false;
}

bool InputManager::HasThisDeviceOnCurrentLayers(uint8_t player, uint32_t productId, uint32_t instanceId) const {
  if (player >= c_iPlayerCount || m_pDriver == nullptr) return false;
  uint32_t controller;
  {
    DriverAccess access(*this);
    controller = m_pDriver->FindControllerByGUID(productId, instanceId);
  }
  if (controller >= c_uiNoController) return false;
  for (int k = 0; k < m_iLayerCount[player]; ++k)
    if (LayerNamesController(player, k, controller)) return true;
  return false;
}

bool InputManager::HasThisDeviceOnMasterLayer(uint8_t player, uint32_t productId, uint32_t instanceId) const {
  if (player >= c_iPlayerCount || m_pDriver == nullptr) return false;
  const int master = m_iMasterLayer[player];
  if (master < 0 || master >= m_iLayerCount[player]) return false;
  uint32_t controller;
  {
    DriverAccess access(*this);
    controller = m_pDriver->FindControllerByGUID(productId, instanceId);
  }
  return controller < c_uiNoController && LayerNamesController(player, master, controller);
}

void InputManager::UnbindUnusedDevices(uint8_t player) {
  if (player >= c_iPlayerCount || m_pDriver == nullptr) return;
  const Array<uint32_t> devices = m_aPlayerDevices[player];
  for (uint32_t controller : devices) {
    uint32_t productId, instanceId;
    {
      DriverAccess access(*this);
      productId = m_pDriver->GetControllerGUIDProduct(controller);
      instanceId = m_pDriver->GetControllerGUIDInstance(controller);
    }
    if (!HasThisDeviceOnCurrentLayers(player, productId, instanceId)) UnbindDevice(player, controller);
  }
}

bool InputManager::HasControllerStatesChanged(uint32_t controller) const {
  for (const FrameEvent& event : m_aFrameEvents)
    if (event.m_eType == FrameEvent::E_STATE_CHANGE && event.m_iController == static_cast<int32_t>(controller))
      return true;
  return false;
}

bool InputManager::HasControllersStatesChanged() const {
  for (const FrameEvent& event : m_aFrameEvents)
    if (event.m_eType == FrameEvent::E_STATE_CHANGE && event.m_iController >= 0 &&
        event.m_iController < static_cast<int32_t>(c_uiMaxControllerCount))
      return true;
  return false;
}

// ---- layers ------------------------------------------------------------------------------------------------------

int InputManager::AddNewLayer(uint8_t player) {
  if (player >= c_iPlayerCount) return -1;
  if (m_aActions.empty()) {
    // No column can exist without actions.
    m_iMasterLayer[player] = -1;
    return -1;
  }
  for (int i = 0; i < m_aActions.size(); ++i) {
    m_aActions[i].Binds[player].emplace_back();
    m_aResults[i].PerPlayer[player].emplace_back();
  }
  const int layer = m_iLayerCount[player]++;
  PlayerLayers& record = m_aPlayerLayers[player];
  record.LayerParams.emplace_back();
  record.LayerPresetNames.emplace_back();
  record.LayerProductGUIDs.emplace_back();
  record.LayerPresetStringId.push_back(StringId());
  record.LayerPresetCustomId.push_back(-1);
  record.LayerIsCustom.push_back(false);
  m_iMasterLayer[player] = layer;
  return layer;
}

void InputManager::RemoveLayerFromRecords(uint8_t player, int layer) {
  for (int i = 0; i < m_aActions.size(); ++i) {
    m_aActions[i].Binds[player].RemoveAt(layer);
    m_aResults[i].PerPlayer[player].RemoveAt(layer);
  }
  PlayerLayers& record = m_aPlayerLayers[player];
  record.LayerParams.RemoveAt(layer);
  record.LayerPresetNames.RemoveAt(layer);
  record.LayerProductGUIDs.RemoveAt(layer);
  record.LayerPresetStringId.RemoveAt(layer);
  record.LayerPresetCustomId.RemoveAt(layer);
  record.LayerIsCustom.RemoveAt(layer);
  --m_iLayerCount[player];
  m_iMasterLayer[player] = -1;
}

void InputManager::UnbindLayer(uint8_t player, int layer) {
  if (player >= c_iPlayerCount || layer < 0 || layer >= m_iLayerCount[player]) return;
  RemoveLayerFromRecords(player, layer);
}

void InputManager::UnbindLayers(uint8_t player) {
  if (player >= c_iPlayerCount) return;
  for (int k = m_iLayerCount[player] - 1; k >= 0; --k) UnbindLayer(player, k);
}

void InputManager::UnbindCustomLayers(uint8_t player) {
  if (player >= c_iPlayerCount) return;
  for (int k = m_iLayerCount[player] - 1; k >= 0; --k)
    if (m_aPlayerLayers[player].LayerIsCustom[k]) UnbindLayer(player, k);
}

void InputManager::UnbindMatchingLayer(uint32_t controller) {
  for (uint8_t p = 0; p < c_iPlayerCount; ++p) {
    for (int k = m_iLayerCount[p] - 1; k >= 0; --k)
      if (LayerNamesController(p, k, controller)) UnbindLayer(p, k);
    UnbindUnusedDevices(p);
  }
}

int InputManager::GetPlayerLayersCount(uint8_t player) const {
  if (player >= c_iPlayerCount || m_aActions.empty()) return 0;
  return m_iLayerCount[player];
}

int InputManager::GetMasterLayerId(uint8_t player) const {
  return player < c_iPlayerCount ? m_iMasterLayer[player] : -1;
}

PlayerLayers* InputManager::GetPlayerLayers(uint8_t player) {
  return player < c_iPlayerCount ? &m_aPlayerLayers[player] : nullptr;
}

void InputManager::AddLayerParamConfig(PlayerIndex player, int layer, const String& name, int32_t value) {
  if (player < 0 || player >= c_iPlayerCount || layer < 0 || layer >= m_iLayerCount[player]) return;
  Array<LayerParam>& params = m_aPlayerLayers[player].LayerParams[layer];
  // A full list makes room by dropping the older value of the same name.
  if (params.size() >= 15) {
    for (int i = params.size() - 1; i >= 0; --i)
      if (params[i].Name == name) {
        params.RemoveAt(i);
        break;
      }
  }
  params.push_back(LayerParam{name, value});
}

int32_t InputManager::GetLayerParamConfig(PlayerIndex player, int layer, const String& name) const {
  if (player < 0 || player >= c_iPlayerCount || layer < 0 || layer >= m_iLayerCount[player]) return -1;
  const Array<LayerParam>& params = m_aPlayerLayers[player].LayerParams[layer];
  for (int i = params.size() - 1; i >= 0; --i)
    if (params[i].Name == name) return params[i].Value;
  return -1;
}

uint32_t InputManager::SetCurrentLayerMaxWheelAngle(PlayerIndex player, int layer) {
  if (player < 0 || player >= c_iPlayerCount || m_pDriver == nullptr) return 0;
  if (GetPreferedLayerDeviceFamily(static_cast<uint8_t>(player), layer) != 32) return 0;
  DriverAccess access(*this);
  uint32_t minimum = 0, maximum = 0, current = 0;
  if (!m_pDriver->GetWheelAngles(minimum, maximum, current)) return 0;
  bool found = false;
  const Array<LayerParam>& params = m_aPlayerLayers[player].LayerParams[layer];
  int32_t wanted = c_iDefaultMaxWheelAngle;
  for (int i = params.size() - 1; i >= 0 && !found; --i)
    if (params[i].Name == "MaxWheelAngle") {
      wanted = params[i].Value;
      found = true;
    }
  uint32_t angle;
  if (wanted <= static_cast<int32_t>(minimum))
    angle = minimum;
  else if (static_cast<uint32_t>(wanted) < maximum)
    angle = static_cast<uint32_t>(wanted);
  else
    angle = maximum;
  m_pDriver->SetAllControllerMaxWheelAngle(angle);
  return angle;
}

// ---- families ------------------------------------------------------------------------------------------------------

void InputManager::RestrictDeviceFamily(uint32_t familyMask, uint8_t player) {
  if (player == c_uiAllPlayersSlot) {
    for (uint32_t& mask : m_uiRestrictedFamilies) mask |= familyMask;
  } else if (player < c_iPlayerCount) {
    m_uiRestrictedFamilies[player] |= familyMask;
  }
}

void InputManager::UnrestrictDeviceFamily(uint32_t familyMask, uint8_t player) {
  if (player == c_uiAllPlayersSlot) {
    for (uint32_t& mask : m_uiRestrictedFamilies) mask &= ~familyMask;
  } else if (player < c_iPlayerCount) {
    m_uiRestrictedFamilies[player] &= ~familyMask;
  }
}

void InputManager::ClearDeviceFamilyRestrictions(uint8_t player) {
  if (player == c_uiAllPlayersSlot) {
    for (uint32_t& mask : m_uiRestrictedFamilies) mask = 0;
  } else if (player < c_iPlayerCount) {
    m_uiRestrictedFamilies[player] = 0;
  }
}

bool InputManager::IsRestrictedDeviceFamily(uint32_t familyMask, uint8_t player) const {
  if (player == c_uiAllPlayersSlot) {
    for (uint32_t mask : m_uiRestrictedFamilies)
      if ((mask & familyMask) != familyMask) return false;
    return true;
  }
  return player < c_iPlayerCount && (m_uiRestrictedFamilies[player] & familyMask) == familyMask;
}

bool InputManager::UpdateLastFamilyBinded(uint32_t family, uint8_t player) {
  if (player >= c_iPlayerCount) return false;
  const uint32_t last = m_uiLastFamilyBinded[player];
  m_uiPreviousFamilyBinded[player] = last;
  m_uiLastFamilyBinded[player] = family;
  if (family == last) return false;
  for (Core::DelegateEvent* listener : m_aFamilyListeners) listener->Notify(family, player);
  return true;
}

uint32_t InputManager::GetLastFamilyBinded(uint8_t player) const {
  return player < c_iPlayerCount ? m_uiLastFamilyBinded[player] : 0;
}

uint32_t InputManager::GetPreviousFamilyBinded(uint8_t player) const {
  return player < c_iPlayerCount ? m_uiPreviousFamilyBinded[player] : 0;
}

uint32_t InputManager::GetPreferedDeviceFamily(uint8_t player) const {
  uint32_t best = 4;  // a pad when nothing says otherwise
  if (player > c_uiAllPlayersSlot || m_pDriver == nullptr) return best;
  DriverAccess access(*this);
  for (uint32_t controller : m_aPlayerDevices[player]) {
    const uint32_t family = m_pDriver->GetControllerFamily(controller);
    if (family != 2 && family > best) best = family;
  }
  return best;
}

uint32_t InputManager::MappedFamily(uint32_t controller) const {
  if (controller >= c_uiMaxControllerCount || m_pDriver == nullptr) return 0;
  const uint32_t family = m_pDriver->GetControllerFamily(controller);
  switch (family) {
    case 8: case 16: case 256: case 512: return 4;  // the console pads
    case 128: return 0;                             // a display is no input
    case 64: return 32;                             // a wheel add-on drives like the wheel
    default: return family;
  }
}

uint32_t InputManager::GetPreferedLayerDeviceFamily(uint8_t player, int layer) const {
  if (player >= c_iPlayerCount || layer < 0 || layer >= m_iLayerCount[player] || m_aActions.empty()) return 0;
  DriverAccess access(*this);
  uint32_t best = 0;
  for (const Action& action : m_aActions) {
    const ActionBind& bind = action.Binds[player][layer];
    const uint32_t family = MappedFamily(bind.Controller);
    if (family > best) best = family;
  }
  return best;
}

uint32_t InputManager::GetPreferedActionDeviceFamily(const StringId& name, uint8_t player, int layer) const {
  const ActionBind* bind = GetPreferedBindingForAction(name, PlayerIndexFromSlot(player), layer);
  if (bind == nullptr) return 0;
  DriverAccess access(*this);
  return MappedFamily(bind->Controller);
}

void InputManager::SetPlayerVibration(uint8_t player, uint32_t parameter, int32_t value) {
  if (player > c_uiAllPlayersSlot || m_pDriver == nullptr) return;
  DriverAccess access(*this);
  for (uint32_t controller : m_aPlayerDevices[player])
    if (m_pDriver->GetControllerFamily(controller) == 4) m_pDriver->SetControllerParameter(controller, parameter, value);
}

void InputManager::AddFamilyListener(Core::DelegateEvent* listener) {
  if (listener != nullptr && !m_aFamilyListeners.Contains(listener)) m_aFamilyListeners.push_back(listener);
}
void InputManager::RemoveFamilyListener(Core::DelegateEvent* listener) { m_aFamilyListeners.erase(listener); }
void InputManager::AddLayerListener(Core::DelegateEvent* listener) {
  if (listener != nullptr && !m_aLayerListeners.Contains(listener)) m_aLayerListeners.push_back(listener);
}
void InputManager::RemoveLayerListener(Core::DelegateEvent* listener) { m_aLayerListeners.erase(listener); }

}  // namespace Arvenne::Input
