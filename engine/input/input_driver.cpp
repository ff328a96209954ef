#include "engine/input/input_driver.h"

#include <cstdio>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/input/controller_device.h"
#include "engine/lua/lua_script.h"
#include "engine/memory/memory.h"

namespace Arvenne::Input {

namespace {

constexpr const char* c_szCreateDriver = "Arvenne::Input::InputDriver::CreateDriver";

struct DriverType {
  const char* pName;
  InputDriver::Factory pfnFactory;
};
constexpr int c_iMaxDriverTypes = 8;

struct DriverTypes {
  DriverType aTypes[c_iMaxDriverTypes] = {};
  int iCount = 0;
};

DriverTypes& GetDriverTypes() {
  static DriverTypes s_oTypes;
  return s_oTypes;
}

const DriverType* FindDriverType(const char* name) {
  const DriverTypes& types = GetDriverTypes();
  for (int i = 0; i < types.iCount; ++i)
    if (std::strcmp(types.aTypes[i].pName, name) == 0) return &types.aTypes[i];
  return nullptr;
}

void CopyName(char (&out)[c_uiControllerNameSize], const char* name) {
  std::snprintf(out, sizeof(out), "%s", name != nullptr ? name : "");
}

// The display name of a control value in a control table, null when the
// table has no entry of that value (the terminator does not count).
const char* ControlDisplayName(const Core::StringEnumerator* first, uint32_t count, int value) {
  const uint32_t index = Core::StringEnumeration::GetIndex(first, count, value);
  if (index == Core::StringEnumeration::c_uiInvalidIndex || index + 1 >= count) return nullptr;
  return first[index].m_Description.c_str();
}

bool IsPadFamily(uint32_t family) {
  return family == 4 || family == 8 || family == 16 || family == 32 || family == 64 || family == 256 ||
         family == 512;
}

}  // namespace

// ---- the driver kinds and the single driver ---------------------------------------------------------

void InputDriverDesc::ReadEngineSettings() {
  Core::LuaScript* script = Core::LuaScript::GetInstance();
  if (script == nullptr || !script->OpenMultiTable("Engine.Input")) return;
  if (script->GetType("Driver") == Core::LuaScript::E_VAR_STRING) script->GetStringVar("Driver", m_sDriver);
  if (script->GetType("Script") == Core::LuaScript::E_VAR_STRING) script->GetStringVar("Script", m_sScript);
  script->CloseTable();
}

bool InputDriver::RegisterDriverType(const char* name, Factory factory) {
  DriverTypes& types = GetDriverTypes();
  if (name == nullptr || name[0] == '\0' || factory == nullptr || FindDriverType(name) != nullptr ||
      types.iCount == c_iMaxDriverTypes) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Arvenne::Input::InputDriver::RegisterDriverType",
                 "Input driver \"%s\" cannot be registered", name != nullptr ? name : "");
    return false;
  }
  types.aTypes[types.iCount++] = {name, factory};
  return true;
}

bool InputDriver::IsDriverTypeRegistered(const char* name) { return name != nullptr && FindDriverType(name); }

int InputDriver::CreateDriver(const InputDriverDesc& desc) {
  if (s_pInstance == nullptr) {
    const char* name = desc.m_sDriver.empty() ? "Null" : desc.m_sDriver.c_str();
    const DriverType* type = FindDriverType(name);
    if (type == nullptr) {
      QV_LOG_ERROR(Core::LOG_COMMON, c_szCreateDriver, "Unknown input driver \"%s\"", name);
      return c_iResultFail;
    }
    s_pInstance = type->pfnFactory();
    if (s_pInstance == nullptr) return c_iResultFail;
  }
  return s_pInstance->Create(desc);
}

int InputDriver::DestroyDriver() {
  if (s_pInstance == nullptr) return c_iResultOk;
  const int result = s_pInstance->Destroy();
  delete s_pInstance;
  s_pInstance = nullptr;
  return result;
}

void InputDriver::GetDefaultSlotDescs(ControllerSlotDesc (&descs)[c_uiMaxControllerCount]) {
  for (uint32_t i = 0; i < c_uiMaxControllerCount; ++i) {
    descs[i] = ControllerSlotDesc();
    descs[i].m_uiFamily = 32;
    descs[i].m_uiInputCount = 160;
    descs[i].m_bActive = 1;
  }
  descs[c_uiMouseSlot].m_uiFamily = 2;
  descs[c_uiMouseSlot].m_uiInputCount = 20;
  descs[c_uiKeyboardSlot].m_uiFamily = 1;
  descs[c_uiKeyboardSlot].m_uiInputCount = 256;
  descs[15].m_uiFamily = 128;
  descs[15].m_uiInputCount = 1;
}

// ---- life ---------------------------------------------------------------------------------------------------

InputDriver::InputDriver() = default;

InputDriver::~InputDriver() { Destroy(); }

int InputDriver::Create(const InputDriverDesc& desc) {
  Destroy();
  if (Core::GetEnumScriptHost() != nullptr) {
    EnumDeviceFamily::LuaRegister();
    KeyboardDeviceControlId::LuaRegister();
    PointerDeviceControlId::LuaRegister();
    GamePadDeviceControlId::LuaRegister();
  }
  ControllerSlotDesc defaults[c_uiMaxControllerCount];
  const ControllerSlotDesc* descs = desc.m_pSlotDescs;
  uint32_t count = desc.m_uiControllerCount;
  if (descs == nullptr || count == 0) {
    GetDefaultSlotDescs(defaults);
    descs = defaults;
    count = c_uiMaxControllerCount;
  }
  if (count > c_uiMaxControllerCount) {
    // Slot 16 means "no slot" to every user of the driver.
    QV_LOG_ERROR(Core::LOG_COMMON, "Arvenne::Input::InputDriver::Create",
                 "An input driver has at most %u controller slots, not %u", c_uiMaxControllerCount, count);
    return c_iResultFail;
  }
  m_pControllers = QV_NEW_ARRAY(Controller, count, Memory::OT_InputLib);
  if (m_pControllers == nullptr) return c_iResultFail;
  m_uiControllerCount = count;
  for (uint32_t i = 0; i < count; ++i) InitController(i, descs[i]);
  m_uiErrorCount = 0;
  std::memset(m_aiErrors, 0, sizeof(m_aiErrors));
  return c_iResultOk;
}

void InputDriver::InitController(uint32_t slot, const ControllerSlotDesc& desc) {
  Controller& controller = m_pControllers[slot];
  controller.m_uiIndex = slot;
  controller.m_pDesc = QV_NEW(Memory::OT_InputLib) ControllerSlotDesc(desc);
  controller.m_uiInputCount = desc.m_uiInputCount;
  for (float*& buffer : controller.m_apStates) {
    buffer = QV_NEW_ARRAY(float, desc.m_uiInputCount > 0 ? desc.m_uiInputCount : 1, Memory::OT_InputLib);
  }
  controller.m_pInputs =
      QV_NEW_ARRAY(InputDescription, desc.m_uiInputCount > 0 ? desc.m_uiInputCount : 1, Memory::OT_InputLib);
  controller.m_pInputNames =
      QV_NEW_ARRAY(InputName, desc.m_uiInputCount > 0 ? desc.m_uiInputCount : 1, Memory::OT_InputLib);
  ResetController(slot);
  controller.m_uiFamily = desc.m_uiFamily;
  controller.m_pCurrentState = controller.m_apStates[m_uiCurrentBuffer];
  if (controller.m_apCallbacks[E_CONTROLLER_CALLBACK_CREATE] != nullptr)
    controller.m_apCallbacks[E_CONTROLLER_CALLBACK_CREATE](this, slot,
                                                            controller.m_apArguments[E_CONTROLLER_CALLBACK_CREATE]);
}

void InputDriver::ResetController(uint32_t slot) {
  Controller* controller = GetController(slot);
  if (controller == nullptr || controller->m_pDesc == nullptr) return;
  const ControllerSlotDesc& desc = *controller->m_pDesc;
  controller->m_uiStatus = desc.m_bActive ? E_CONTROLLER_STATUS_ACTIVE : 0u;
  controller->m_acName[0] = '\0';
  controller->m_uiProductId = controller->m_uiInstanceId = 0;
  for (int kind = 0; kind < E_CONTROLLER_CALLBACK_COUNT; ++kind) {
    controller->m_apCallbacks[kind] = desc.m_apCallbacks[kind];
    SetCallbackArgument(slot, static_cast<ControllerCallbackKind>(kind), desc.m_apArguments[kind]);
  }
  // The old device object goes with the reset, so a slot handed a new device
  // never leaks the previous one.
  delete controller->m_pDevice;
  controller->m_pDevice = nullptr;
  controller->m_uiParameterChanged = 0;
  controller->m_uiErrorCount = 0;
  controller->m_uiInputCount = desc.m_uiInputCount;
  std::memset(controller->m_aiParameters, 0, sizeof(controller->m_aiParameters));
  std::memset(controller->m_aiErrors, 0, sizeof(controller->m_aiErrors));
  controller->m_uiAxisCount = controller->m_uiSliderCount = controller->m_uiButtonCount = controller->m_uiPovCount = 0;
  for (float* buffer : controller->m_apStates)
    if (buffer != nullptr) std::memset(buffer, 0, sizeof(float) * controller->m_uiInputCount);
  for (uint32_t i = 0; i < controller->m_uiInputCount; ++i) {
    controller->m_pInputs[i].Reset();
    controller->m_pInputNames[i].m_acText[0] = '\0';
  }
  controller->m_iXInputUser = -1;
  controller->m_bInputDisabled = 0;
  controller->m_uiIgnoredInputCount = 0;
}

void InputDriver::SetCallbackArgument(uint32_t slot, ControllerCallbackKind kind, ControllerCallbackArg* argument) {
  Controller* controller = GetController(slot);
  if (controller == nullptr) return;
  ControllerCallbackArg*& current = controller->m_apArguments[kind];
  // The slot owns what it was handed after creation; the description's own
  // arguments live until the slot is destroyed.
  const ControllerCallbackArg* owned = controller->m_pDesc ? controller->m_pDesc->m_apArguments[kind] : nullptr;
  if (current != nullptr && current != argument && current != owned) delete current;
  current = argument;
}

void InputDriver::DestroyController(Controller& controller) {
  for (int kind = 0; kind < E_CONTROLLER_CALLBACK_COUNT; ++kind) {
    ControllerCallbackArg* owned = controller.m_pDesc ? controller.m_pDesc->m_apArguments[kind] : nullptr;
    if (controller.m_apArguments[kind] != owned) delete controller.m_apArguments[kind];
    delete owned;
  }
  delete controller.m_pDevice;
  for (float* buffer : controller.m_apStates) QV_DELETE_ARRAY(buffer);
  QV_DELETE_ARRAY(controller.m_pInputs);
  QV_DELETE_ARRAY(controller.m_pInputNames);
  delete controller.m_pDesc;
}

int InputDriver::Destroy() {
  if (m_pControllers == nullptr) return c_iResultOk;
  for (uint32_t i = 0; i < m_uiControllerCount; ++i) {
    Controller& controller = m_pControllers[i];
    if (controller.m_apCallbacks[E_CONTROLLER_CALLBACK_DESTROY] != nullptr)
      controller.m_apCallbacks[E_CONTROLLER_CALLBACK_DESTROY](this, i,
                                                               controller.m_apArguments[E_CONTROLLER_CALLBACK_DESTROY]);
    delete controller.m_pDevice;
    controller.m_pDevice = nullptr;
  }
  for (uint32_t i = 0; i < m_uiControllerCount; ++i) DestroyController(m_pControllers[i]);
  QV_DELETE_ARRAY(m_pControllers);
  m_pControllers = nullptr;
  m_uiControllerCount = m_uiActiveControllerCount = 0;
  m_bMouseCounted = m_bKeyboardCounted = 0;
  m_aFrameEvents.clear();
  return c_iResultOk;
}

bool InputDriver::Enumerate() {
  if (m_pControllers == nullptr) return false;
  for (uint32_t i = 0; i < m_uiControllerCount; ++i) {
    Controller& controller = m_pControllers[i];
    ControllerCallback detect = controller.m_apCallbacks[E_CONTROLLER_CALLBACK_DETECT];
    if (controller.IsConnected() || detect == nullptr) continue;
    if (!detect(this, i, controller.m_apArguments[E_CONTROLLER_CALLBACK_DETECT])) continue;
    uint8_t* counted = i == c_uiMouseSlot ? &m_bMouseCounted : i == c_uiKeyboardSlot ? &m_bKeyboardCounted : nullptr;
    if (counted != nullptr && *counted == 0) {
      *counted = 1;
      ++m_uiActiveControllerCount;
    }
  }
  return true;
}

bool InputDriver::Update(float deltaMs) {
  m_uiCurrentBuffer ^= 1u;
  ++m_uiFrameCounter;
  m_fLastDeltaTimeMs = deltaMs;
  for (uint32_t i = 0; i < m_uiControllerCount; ++i) {
    Controller& controller = m_pControllers[i];
    controller.m_pCurrentState = controller.m_apStates[m_uiCurrentBuffer];
    controller.m_uiPreviousStatus = controller.m_uiStatus;
    ControllerCallback update = controller.m_apCallbacks[E_CONTROLLER_CALLBACK_UPDATE];
    if (update != nullptr && controller.IsActive())
      update(this, i, controller.m_apArguments[E_CONTROLLER_CALLBACK_UPDATE]);
  }
  UpdateControllers();
  GenerateFrameEvents();
  return true;
}

// ---- frame events ---------------------------------------------------------------------------------------------

void InputDriver::ClearFrameEvents() { m_aFrameEvents.clear(); }

void InputDriver::GenerateFrameEvents() {
  ClearFrameEvents();
  auto add = [this](const FrameEvent& event) {
    m_aFrameEvents.push_back(event);
    m_aDebugHistory[m_uiDebugHistoryNext] = event;
    m_uiDebugHistoryNext = (m_uiDebugHistoryNext + 1) % c_uiDebugHistorySize;
    if (m_uiDebugHistoryCount < c_uiDebugHistorySize) ++m_uiDebugHistoryCount;
  };
  for (uint32_t i = 0; i < m_uiControllerCount; ++i) {
    const Controller& controller = m_pControllers[i];
    const bool now = controller.IsConnected();
    const bool before = (controller.m_uiPreviousStatus & E_CONTROLLER_STATUS_CONNECTED) != 0;
    FrameEvent event;
    event.m_iController = static_cast<int32_t>(i);
    if (now && !before) {
      event.m_eType = FrameEvent::E_PLUGGED;
      add(event);
    } else if (before && !now) {
      event.m_eType = FrameEvent::E_UNPLUGGED;
      add(event);
    } else if (now) {
      const float* current = controller.m_apStates[m_uiCurrentBuffer];
      const float* previous = controller.m_apStates[m_uiCurrentBuffer ^ 1u];
      // Most samples change nothing on most devices.
      if (std::memcmp(current, previous, sizeof(float) * controller.m_uiInputCount) == 0) continue;
      for (uint32_t input = 0; input < controller.m_uiInputCount; ++input) {
        const int32_t index = controller.m_pInputs[input].m_iStateIndex;
        if (index < 0 || static_cast<uint32_t>(index) >= controller.m_uiInputCount) continue;
        const float v = current[index];
        const float d = v - previous[index];
        const float absD = d < 0.0f ? -d : d;
        const float absV = v < 0.0f ? -v : v;
        // Large moves always; small ones only mid-travel, where an analog
        // control's noise is least likely.
        if (absD > 0.05f || (absD > 0.001f && absV > 0.2f && absV < 0.8f)) {
          event.m_eType = FrameEvent::E_STATE_CHANGE;
          event.m_iInput = static_cast<int32_t>(input);
          event.m_fDelta = d;
          event.m_fState = v;
          add(event);
        }
      }
    }
  }
}

Array<FrameEvent> InputDriver::GetFrameEventsByType(FrameEvent::Type type) const {
  Array<FrameEvent> events;
  for (const FrameEvent& event : m_aFrameEvents)
    if (event.m_eType == type) events.push_back(event);
  return events;
}

int InputDriver::GetDebugEventHistory(FrameEvent (&events)[c_uiDebugHistorySize]) const {
  const uint32_t first = (m_uiDebugHistoryNext + c_uiDebugHistorySize - m_uiDebugHistoryCount) % c_uiDebugHistorySize;
  for (uint32_t i = 0; i < m_uiDebugHistoryCount; ++i) events[i] = m_aDebugHistory[(first + i) % c_uiDebugHistorySize];
  return static_cast<int>(m_uiDebugHistoryCount);
}

// ---- parameters ------------------------------------------------------------------------------------------------

bool InputDriver::GetControllerParameter(uint32_t slot, uint32_t id, int32_t& value) const {
  const Controller* controller = GetController(slot);
  if (controller == nullptr || id >= c_uiControllerParameterCount) return false;
  value = controller->m_aiParameters[id];
  return true;
}

bool InputDriver::SetControllerParameter(uint32_t slot, uint32_t id, int32_t value) {
  Controller* controller = GetController(slot);
  if (controller == nullptr || id >= c_uiControllerParameterCount) return false;
  controller->m_uiParameterChanged |= 1u << id;
  controller->m_aiParameters[id] = value;
  return true;
}

// ---- slots ---------------------------------------------------------------------------------------------------------

Controller* InputDriver::AddController(uint32_t slot) {
  if (m_pControllers == nullptr || slot >= m_uiControllerCount || m_uiActiveControllerCount == m_uiControllerCount)
    return nullptr;
  ++m_uiActiveControllerCount;
  return &m_pControllers[slot];
}

void InputDriver::RemoveController(uint32_t slot) {
  if (m_pControllers == nullptr || slot >= m_uiControllerCount || m_uiActiveControllerCount == 0) return;
  ResetController(slot);
  --m_uiActiveControllerCount;
}

bool InputDriver::ConnectController(uint32_t slot, const ControllerIdentity& identity) {
  Controller* controller = GetController(slot);
  if (controller == nullptr) return false;
  const bool wasConnected = controller->IsConnected();
  controller->m_uiFamily = identity.m_uiFamily;
  controller->m_uiProductId = identity.m_uiProductId;
  controller->m_uiInstanceId = identity.m_uiInstanceId;
  controller->m_iXInputUser = identity.m_iXInputUser;
  CopyName(controller->m_acName, identity.m_pName);
  controller->m_uiStatus |= E_CONTROLLER_STATUS_CONNECTED | E_CONTROLLER_STATUS_ACQUIRED;
  DescribeInputsFromFamily(slot);
  if (!wasConnected) {
    uint8_t* counted =
        slot == c_uiMouseSlot ? &m_bMouseCounted : slot == c_uiKeyboardSlot ? &m_bKeyboardCounted : nullptr;
    if (counted != nullptr) {
      if (*counted == 0) {
        *counted = 1;
        ++m_uiActiveControllerCount;
      }
    } else {
      AddController(slot);
    }
  }
  return true;
}

bool InputDriver::DisconnectController(uint32_t slot) {
  Controller* controller = GetController(slot);
  if (controller == nullptr) return false;
  if (!controller->IsConnected()) return true;
  controller->m_uiStatus &= ~(E_CONTROLLER_STATUS_CONNECTED | E_CONTROLLER_STATUS_ACQUIRED);
  // The keyboard and mouse stay counted once found, as their detection does.
  if (slot != c_uiMouseSlot && slot != c_uiKeyboardSlot && m_uiActiveControllerCount > 0) --m_uiActiveControllerCount;
  return true;
}

void InputDriver::DescribeInputsFromFamily(uint32_t slot) {
  Controller* controller = GetController(slot);
  if (controller == nullptr) return;
  const uint32_t family = controller->m_uiFamily;
  controller->m_uiAxisCount = controller->m_uiSliderCount = controller->m_uiButtonCount = controller->m_uiPovCount = 0;
  controller->m_uiIgnoredInputCount = 0;
  for (uint32_t i = 0; i < controller->m_uiInputCount; ++i) {
    InputDescription& input = controller->m_pInputs[i];
    input.Reset();
    input.m_iStateIndex = static_cast<int32_t>(i);
    input.m_iOwner = static_cast<int32_t>(slot);
    input.m_uiData = i;
    const char* name = nullptr;
    const int value = static_cast<int>(i);
    if (IsPadFamily(family)) {
      name = ControlDisplayName(GamePadDeviceControlId::GetStart(), GamePadDeviceControlId::GetCount(), value);
      if (i < 16) {
        input.m_iType = E_INPUT_TYPE_AXIS;
        ++controller->m_uiAxisCount;
      } else if (i < 144) {
        input.m_iType = E_INPUT_TYPE_BUTTON;
        ++controller->m_uiButtonCount;
      } else {
        input.m_iType = i < 160 ? E_INPUT_TYPE_POV : E_INPUT_TYPE_BUTTON;
        if (i < 160 && (i - 144) % 4 == 0) ++controller->m_uiPovCount;
      }
    } else if (family == 1) {
      name = ControlDisplayName(KeyboardDeviceControlId::GetStart(), KeyboardDeviceControlId::GetCount(), value);
      input.m_iType = E_INPUT_TYPE_KEY;
      ++controller->m_uiButtonCount;
    } else if (family == 2) {
      name = ControlDisplayName(PointerDeviceControlId::GetStart(), PointerDeviceControlId::GetCount(), value);
      if (i < 2) {
        input.m_iType = E_INPUT_TYPE_AXIS;
        ++controller->m_uiAxisCount;
      } else if (i == 18 || i == 19) {
        input.m_iType = E_INPUT_TYPE_AXIS;
        ++controller->m_uiSliderCount;
      } else {
        input.m_iType = E_INPUT_TYPE_BUTTON;
        ++controller->m_uiButtonCount;
      }
    } else {
      ++controller->m_uiAxisCount;
    }
    char (&text)[c_uiControllerNameSize] = controller->m_pInputNames[i].m_acText;
    if (name != nullptr)
      CopyName(text, name);
    else
      std::snprintf(text, sizeof(text), "Input %u", i);
  }
}

uint32_t InputDriver::FindControllerByGUID(uint32_t productId, uint32_t instanceId) const {
  for (uint32_t i = 0; i < m_uiControllerCount; ++i) {
    const Controller& controller = m_pControllers[i];
    if (controller.m_uiProductId == productId && (instanceId == 0xFFFFFFFFu || controller.m_uiInstanceId == instanceId))
      return i;
  }
  return c_uiNoController;
}

uint32_t InputDriver::GetControllerIDWithFamily(uint32_t family) const {
  for (uint32_t i = 0; i < m_uiControllerCount; ++i)
    if (m_pControllers[i].HoldsDevice() && m_pControllers[i].m_uiFamily == family) return i;
  return c_uiNoController;
}

Array<uint32_t> InputDriver::GetControllerPerFamily(uint32_t family) const {
  Array<uint32_t> slots;
  for (uint32_t i = 0; i < m_uiControllerCount; ++i)
    if (m_pControllers[i].HoldsDevice() && m_pControllers[i].m_uiFamily == family) slots.push_back(i);
  return slots;
}

int InputDriver::GetControllerCountPerFamily(uint32_t family) const {
  int count = 0;
  for (uint32_t i = 0; i < m_uiControllerCount; ++i)
    if (m_pControllers[i].HoldsDevice() && m_pControllers[i].m_uiFamily == family) ++count;
  return count;
}

namespace {
// The value an EnumDeviceFamily names; an object naming no entry matches no
// family a slot can have.
uint32_t FamilyValue(const EnumDeviceFamily& family) {
  const Core::StringEnumerator* entry = family.GetEnumerator();
  return entry != nullptr && family.GetIndex() + 1 < family.GetElementCount() ? static_cast<uint32_t>(entry->m_iValue)
                                                                               : 0xFFFFFFFFu;
}
}  // namespace

Array<uint32_t> InputDriver::GetControllerPerFamily(const EnumDeviceFamily& family) const {
  return GetControllerPerFamily(FamilyValue(family));
}

int InputDriver::GetControllerCountPerFamily(const EnumDeviceFamily& family) const {
  return GetControllerCountPerFamily(FamilyValue(family));
}

void InputDriver::RetrieveActiveDeviceIdsWithGUIDProduct(uint32_t productId, Array<uint32_t>& out) const {
  for (uint32_t i = 0; i < m_uiControllerCount; ++i)
    if (m_pControllers[i].m_uiProductId == productId && m_pControllers[i].IsActive()) out.push_back(i);
}

bool InputDriver::IsControllerActive(uint32_t slot) const {
  const Controller* controller = GetController(slot);
  return controller != nullptr && controller->IsActive();
}

bool InputDriver::IsControllerConnected(uint32_t slot) const {
  const Controller* controller = GetController(slot);
  return controller != nullptr && controller->IsConnected();
}

bool InputDriver::IsControllerWithGUIDInstanceActive(uint32_t instanceId, uint32_t family) const {
  for (uint32_t i = 0; i < m_uiControllerCount; ++i) {
    const Controller& controller = m_pControllers[i];
    if (controller.IsActive() && controller.m_uiInstanceId == instanceId &&
        (family == 0 || controller.m_uiFamily == family))
      return true;
  }
  return false;
}

bool InputDriver::IsControllerWithGUIDProductActive(uint32_t productId, uint32_t family) const {
  for (uint32_t i = 0; i < m_uiControllerCount; ++i) {
    const Controller& controller = m_pControllers[i];
    if (controller.IsActive() && controller.m_uiProductId == productId &&
        (family == 0 || controller.m_uiFamily == family))
      return true;
  }
  return false;
}

uint32_t InputDriver::GetControllerFamily(uint32_t slot) const {
  const Controller* controller = GetController(slot);
  return controller != nullptr ? controller->m_uiFamily : 0;
}

const char* InputDriver::GetControllerInputName(uint32_t slot, uint32_t input) const {
  const Controller* controller = GetController(slot);
  return controller != nullptr && input < controller->m_uiInputCount ? controller->m_pInputNames[input].m_acText : "";
}

const char* InputDriver::GetControllerName(uint32_t slot) const {
  const Controller* controller = GetController(slot);
  return controller != nullptr ? controller->m_acName : "";
}

uint32_t InputDriver::GetControllerGUIDProduct(uint32_t slot) const {
  const Controller* controller = GetController(slot);
  return controller != nullptr ? controller->m_uiProductId : 0;
}

uint32_t InputDriver::GetControllerGUIDInstance(uint32_t slot) const {
  const Controller* controller = GetController(slot);
  return controller != nullptr ? controller->m_uiInstanceId : 0;
}

uint32_t InputDriver::GetControllerStatus(uint32_t slot) const {
  const Controller* controller = GetController(slot);
  return controller != nullptr ? controller->m_uiStatus : 0;
}

uint32_t InputDriver::GetControllerInputCount(uint32_t slot) const {
  const Controller* controller = GetController(slot);
  return controller != nullptr ? controller->m_uiInputCount : 0;
}

float InputDriver::GetControllerState(uint32_t slot, uint32_t input) const {
  const Controller* controller = GetController(slot);
  if (controller == nullptr || input >= controller->m_uiInputCount) return 0.0f;
  return controller->m_apStates[m_uiCurrentBuffer][input];
}

float InputDriver::GetControllerPreviousState(uint32_t slot, uint32_t input) const {
  const Controller* controller = GetController(slot);
  if (controller == nullptr || input >= controller->m_uiInputCount) return 0.0f;
  return controller->m_apStates[m_uiCurrentBuffer ^ 1u][input];
}

bool InputDriver::GetControllerButtonState(uint32_t slot, uint32_t input) const {
  return GetControllerPreviousState(slot, input) == 0.0f && GetControllerState(slot, input) == 1.0f;
}

bool InputDriver::SetControllerInputIgnored(uint32_t slot, uint32_t input, bool ignore) {
  Controller* controller = GetController(slot);
  if (controller == nullptr || input >= controller->m_uiInputCount) return false;
  InputDescription& description = controller->m_pInputs[input];
  if ((description.m_bIgnore != 0) != ignore) {
    description.m_bIgnore = ignore ? 1 : 0;
    if (ignore)
      ++controller->m_uiIgnoredInputCount;
    else
      --controller->m_uiIgnoredInputCount;
  }
  return true;
}

void InputDriver::CopyControllerPreviousState(uint32_t slot) {
  Controller* controller = GetController(slot);
  if (controller == nullptr) return;
  std::memcpy(controller->m_apStates[m_uiCurrentBuffer], controller->m_apStates[m_uiCurrentBuffer ^ 1u],
              sizeof(float) * controller->m_uiInputCount);
}

void InputDriver::CopyControllerPreviousState(uint32_t slot, uint32_t input) {
  Controller* controller = GetController(slot);
  if (controller == nullptr || input >= controller->m_uiInputCount) return;
  controller->m_apStates[m_uiCurrentBuffer][input] = controller->m_apStates[m_uiCurrentBuffer ^ 1u][input];
}

// ---- callbacks --------------------------------------------------------------------------------------------------------

void InputDriver::SetControllerDetectCallback(uint32_t slot, ControllerCallback callback) {
  if (Controller* controller = GetController(slot)) controller->m_apCallbacks[E_CONTROLLER_CALLBACK_DETECT] = callback;
}
void InputDriver::SetControllerDetectArg(uint32_t slot, ControllerCallbackArg* argument) {
  SetCallbackArgument(slot, E_CONTROLLER_CALLBACK_DETECT, argument);
}
void InputDriver::SetControllerUpdateCallback(uint32_t slot, ControllerCallback callback) {
  if (Controller* controller = GetController(slot)) controller->m_apCallbacks[E_CONTROLLER_CALLBACK_UPDATE] = callback;
}
void InputDriver::SetControllerUpdateArg(uint32_t slot, ControllerCallbackArg* argument) {
  SetCallbackArgument(slot, E_CONTROLLER_CALLBACK_UPDATE, argument);
}
void InputDriver::SetControllerDestroyCallback(uint32_t slot, ControllerCallback callback) {
  if (Controller* controller = GetController(slot)) controller->m_apCallbacks[E_CONTROLLER_CALLBACK_DESTROY] = callback;
}
void InputDriver::SetControllerDestroyArg(uint32_t slot, ControllerCallbackArg* argument) {
  SetCallbackArgument(slot, E_CONTROLLER_CALLBACK_DESTROY, argument);
}

// ---- errors -------------------------------------------------------------------------------------------------------------

namespace {
template <class Count>
int PushError(int32_t (&stack)[c_uiErrorStackSize], Count& count, int32_t code) {
  if (count < c_uiErrorStackSize)
    stack[count++] = code;
  else
    stack[c_uiErrorStackSize - 1] = -1;
  return static_cast<int>(count);
}
}  // namespace

int InputDriver::AddError(int32_t code) { return PushError(m_aiErrors, m_uiErrorCount, code); }

int InputDriver::AddError(uint32_t slot, int32_t code) {
  Controller* controller = GetController(slot);
  if (controller == nullptr) return 0;
  return PushError(controller->m_aiErrors, controller->m_uiErrorCount, code);
}

int32_t InputDriver::GetError(uint32_t index) const { return index < m_uiErrorCount ? m_aiErrors[index] : 0; }

int32_t InputDriver::GetError(uint32_t slot, uint32_t index) const {
  const Controller* controller = GetController(slot);
  return controller != nullptr && index < controller->m_uiErrorCount ? controller->m_aiErrors[index] : 0;
}

uint32_t InputDriver::GetErrorCount(uint32_t slot) const {
  const Controller* controller = GetController(slot);
  return controller != nullptr ? controller->m_uiErrorCount : 0;
}

bool InputDriver::ClearErrorStack(uint32_t slot) {
  Controller* controller = GetController(slot);
  if (controller == nullptr) return false;
  controller->m_uiErrorCount = 0;
  return true;
}

bool InputDriver::ClearAllErrors() {
  for (uint32_t i = 0; i < m_uiControllerCount; ++i) m_pControllers[i].m_uiErrorCount = 0;
  m_uiErrorCount = 0;
  return true;
}

// ---- listeners -------------------------------------------------------------------------------------------------------------

void InputDriver::AddSteeringDeviceListener(SteeringDeviceListener* listener) {
  if (listener != nullptr && !m_aSteeringListeners.Contains(listener)) m_aSteeringListeners.push_back(listener);
}
void InputDriver::RemoveSteeringDeviceListener(SteeringDeviceListener* listener) { m_aSteeringListeners.erase(listener); }
void InputDriver::AddDisplayDeviceListener(DisplayDeviceListener* listener) {
  if (listener != nullptr && !m_aDisplayListeners.Contains(listener)) m_aDisplayListeners.push_back(listener);
}
void InputDriver::RemoveDisplayDeviceListener(DisplayDeviceListener* listener) { m_aDisplayListeners.erase(listener); }

void InputDriver::LaunchEvtSteeringDeviceDetected(const WheelFamily& family) {
  m_eLastSteeringWheelFamily = family;
  for (SteeringDeviceListener* listener : m_aSteeringListeners) listener->OnSteeringDeviceDetected(family);
}

void InputDriver::LaunchEvtLEDDisplayDeviceDetected(ControllerDeviceGeneric* device) {
  for (DisplayDeviceListener* listener : m_aDisplayListeners) listener->OnDisplayDeviceDetected(device);
}

}  // namespace Arvenne::Input
