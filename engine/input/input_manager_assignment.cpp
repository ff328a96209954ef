// Device assignment: giving a device and its companions to a player with the
// presets that bind them, and noticing devices that come and go.
#include "engine/core/log.h"
#include "engine/input/input_driver.h"
#include "engine/input/input_manager.h"

namespace Arvenne::Input {

namespace {

constexpr uint32_t c_uiKeyboardFamily = 1;
constexpr uint32_t c_uiPointerFamily = 2;
constexpr uint32_t c_uiPadFamily = 4;
constexpr uint32_t c_uiWheelFamily = 32;
constexpr uint32_t c_uiWheelAddOnFamily = 64;

}  // namespace

bool InputManager::IsUsableForAssignment(uint32_t controller) const {
  if (controller >= c_uiMaxControllerCount || m_aPlayerDevices[c_uiAllPlayersSlot].Contains(controller) ||
      m_pDriver == nullptr)
    return false;
  const Controller* slot = m_pDriver->GetController(controller);
  if (slot == nullptr) return false;
  // The system keyboard and mouse are always there; other devices must
  // answer.
  const bool system = slot->m_uiFamily == c_uiKeyboardFamily || slot->m_uiFamily == c_uiPointerFamily;
  return system ? slot->IsActive() : slot->IsConnected();
}

uint32_t InputManager::FindNextAvailableController(uint32_t family, bool) const {
  DriverAccess access(*this);
  if (m_pDriver == nullptr) return c_uiNoController;
  for (uint32_t controller = 0; controller < c_uiMaxControllerCount; ++controller)
    if (m_pDriver->GetControllerFamily(controller) == family && IsUsableForAssignment(controller)) return controller;
  return c_uiNoController;
}

uint32_t InputManager::FindNextAvailableController(const EnumDeviceFamily& family, bool unused) const {
  const Core::StringEnumerator* entry = family.GetEnumerator();
  if (entry == nullptr || family.GetIndex() + 1 >= family.GetElementCount()) return c_uiNoController;
  return FindNextAvailableController(static_cast<uint32_t>(entry->m_iValue), unused);
}

bool InputManager::BindAvailableDeviceFamily(uint8_t player, uint32_t family, bool all) {
  if (player > c_uiAllPlayersSlot) return false;
  for (;;) {
    const uint32_t controller = FindNextAvailableController(family, false);
    if (controller >= c_uiNoController) break;
    BindDevice(player, controller);
    QV_LOG_INFO(Core::LOG_COMMON, "Arvenne::Input::InputManager::BindAvailableDeviceFamily",
                "WaitStart : Available Gamepad %d bound", static_cast<int>(controller));
    if (!all) break;
  }
  return HasADeviceFamilyConnected(player, family) != c_uiNoController;
}

bool InputManager::BindAvailableDeviceFamily(uint8_t player, const EnumDeviceFamily& family, bool all) {
  const Core::StringEnumerator* entry = family.GetEnumerator();
  if (entry == nullptr || family.GetIndex() + 1 >= family.GetElementCount()) return false;
  return BindAvailableDeviceFamily(player, static_cast<uint32_t>(entry->m_iValue), all);
}

void InputManager::BindWheelLayer(uint8_t player) {
  BindAvailableDeviceFamily(player, c_uiWheelAddOnFamily, true);
  const int layer = BindPlayerPresets(player);
  if (layer >= 0) SetCurrentLayerMaxWheelAngle(PlayerIndexFromSlot(player), layer);
}

void InputManager::BindLayer(uint8_t player, uint32_t controller) {
  if (player >= c_iPlayerCount || controller >= c_uiMaxControllerCount || m_pDriver == nullptr) return;
  uint32_t family;
  {
    DriverAccess access(*this);
    family = m_pDriver->GetControllerFamily(controller);
  }
  switch (family) {
    case c_uiKeyboardFamily:
    case c_uiPointerFamily:
      // The keyboard and the mouse always come as a pair.
      BindAvailableDeviceFamily(player, c_uiKeyboardFamily, false);
      BindAvailableDeviceFamily(player, c_uiPointerFamily, false);
      BindPlayerPresets(player);
      break;
    case c_uiWheelFamily:
    case c_uiWheelAddOnFamily:
      BindDevice(player, controller);
      BindWheelLayer(player);
      break;
    default:
      BindDevice(player, controller);
      BindPlayerPresets(player);
      break;
  }
}

void InputManager::BindAdditionalDevices(uint8_t player) {
  if (player >= c_iPlayerCount) return;
  BindAvailableDeviceFamily(player, c_uiKeyboardFamily, false);
  BindAvailableDeviceFamily(player, c_uiPointerFamily, false);
  BindPlayerPresets(player);
  // One layer per wheel (with its add-ons) and per pad.
  while (FindNextAvailableController(c_uiWheelFamily, false) < c_uiNoController) {
    BindAvailableDeviceFamily(player, c_uiWheelFamily, false);
    BindWheelLayer(player);
  }
  while (FindNextAvailableController(c_uiPadFamily, false) < c_uiNoController) {
    BindAvailableDeviceFamily(player, c_uiPadFamily, false);
    BindPlayerPresets(player);
  }
}

bool InputManager::HasANewlyDeviceConnected() {
  int count = 0;
  {
    DriverAccess access(*this);
    if (m_pDriver != nullptr)
      for (uint32_t controller = 0; controller < c_uiMaxControllerCount; ++controller)
        if (IsDeviceAlreadyBound(controller) == c_uiAllPlayersSlot && m_pDriver->IsControllerConnected(controller))
          ++count;
  }
  const bool changed = count != m_iFreeDeviceCount;
  m_iFreeDeviceCount = count;
  return changed;
}

uint32_t InputManager::HasLostAConnectedDevice(uint8_t player) const {
  if (player > c_uiAllPlayersSlot || m_pDriver == nullptr) return c_uiNoController;
  DriverAccess access(*this);
  uint32_t lost = c_uiNoController;
  for (uint32_t controller : m_aPlayerDevices[player]) {
    const uint32_t family = m_pDriver->GetControllerFamily(controller);
    if (family == c_uiKeyboardFamily || family == c_uiPointerFamily) continue;
    if (!m_pDriver->IsControllerConnected(controller)) lost = controller;
  }
  return lost;
}

}  // namespace Arvenne::Input
