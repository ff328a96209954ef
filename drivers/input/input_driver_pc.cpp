#include "drivers/input/input_driver_pc.h"

#include <cstdio>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/core/startup_registration.h"
#include "engine/cvar/cvar.h"
#include "engine/cvar/cvar_manager.h"
#include "engine/cvar/menu_debug.h"
#include "engine/game/engine_steps.h"
#include "engine/memory/memory.h"
#include "platform/input/sdl_input_adapter.h"

namespace Arvenne::Input {

namespace {

constexpr const char* c_szLoadXInput = "Arvenne::Input::InputDriverPC::LoadXInput";
constexpr const char* c_szEnumerate = "Arvenne::Input::InputDriverPC::Enumerate";
constexpr const char* c_szInitialize = "Arvenne::Input::InputDriverPC::Initialize";
constexpr const char* c_szWheels = "Arvenne::Input::InputDriverPC::GetWheelAngles";
constexpr const char* c_szMenuFolder = "Input";
constexpr const char* c_szMenuEntry = "Disable XInput on focus loss";

// Slot error codes.
constexpr int32_t c_iErrorCooperativeLevel = 2;
constexpr int32_t c_iErrorObjects = -10;
constexpr int32_t c_iErrorKeyboardMouse = -11;
constexpr int32_t c_iErrorCapabilities = -13;
constexpr int32_t c_iErrorEffectDriver = -14;
constexpr int32_t c_iErrorInputLost = -18;
// Driver error codes.
constexpr int32_t c_iErrorStart = 1;

constexpr int c_iMaxJoysticks = 64;
constexpr uint32_t c_uiPadInputCount = 160;
constexpr uint32_t c_uiFirstButton = 16;
constexpr uint32_t c_uiFirstHat = 144;
constexpr uint32_t c_uiJoystickAxes = 8;

// Wheel makers (WheelFamily values).
enum Maker { E_UNKNOWN = 0, E_LOGITECH = 1, E_THRUSTMASTER = 2, E_FANATEC = 3, E_SIMXPERIENCE = 4, E_LEOBODNAR = 5,
             E_SIMUCUBE = 6 };

QV_STARTUP_FUNCTION(RegisterPCInputDriver) {
  InputDriver::RegisterDriverType("SDL", []() -> InputDriver* { return QV_NEW(Memory::OT_InputLib) InputDriverPC(); });
}

QV_ENGINE_STEP(LoadPadServices, "InputDriverPC::LoadXInput") {
  return InputDriverPC::LoadXInput() ? c_iResultOk : c_iResultFail;
}

InputDriverPC* Self(InputDriver* driver) { return static_cast<InputDriverPC*>(driver); }

const char* PadControlName(int value) {
  const Core::StringEnumerator* first = GamePadDeviceControlId::GetStart();
  const uint32_t count = GamePadDeviceControlId::GetCount();
  const uint32_t index = Core::StringEnumeration::GetIndex(first, count, value);
  if (index == Core::StringEnumeration::c_uiInvalidIndex || index + 1 >= count) return "";
  return first[index].m_Description.c_str();
}

const char* TableName(const Core::StringEnumerator* first, uint32_t count, int value) {
  const uint32_t index = Core::StringEnumeration::GetIndex(first, count, value);
  if (index == Core::StringEnumeration::c_uiInvalidIndex || index + 1 >= count) return "";
  return first[index].m_Description.c_str();
}

void SetName(char (&out)[c_uiControllerNameSize], const char* name) {
  std::snprintf(out, sizeof(out), "%s", name != nullptr ? name : "");
}

void Describe(Controller& controller, uint32_t stateIndex, int32_t type, uint64_t data, const char* name) {
  if (stateIndex >= controller.m_uiInputCount) return;
  InputDescription& input = controller.m_pInputs[stateIndex];
  // A description made again drops its ignore mark, and the slot's count
  // with it.
  if (input.m_bIgnore != 0 && controller.m_uiIgnoredInputCount > 0) --controller.m_uiIgnoredInputCount;
  input.Reset();
  input.m_iType = type;
  input.m_iStateIndex = static_cast<int32_t>(stateIndex);
  input.m_iOwner = static_cast<int32_t>(controller.m_uiIndex);
  input.m_uiData = data;
  SetName(controller.m_pInputNames[stateIndex].m_acText, name);
}

void ZeroStates(Controller& controller) {
  for (float* buffer : controller.m_apStates)
    if (buffer != nullptr) std::memset(buffer, 0, sizeof(float) * controller.m_uiInputCount);
}

ControllerDeviceDInput* DInputDevice(const Controller& controller) {
  if (controller.m_pDevice == nullptr || controller.m_pDevice->GetType() != ControllerDeviceGeneric::E_TYPE_DINPUT)
    return nullptr;
  return static_cast<ControllerDeviceDInput*>(controller.m_pDevice);
}

ControllerDeviceXInput* XInputDevice(const Controller& controller) {
  if (controller.m_pDevice == nullptr || controller.m_pDevice->GetType() != ControllerDeviceGeneric::E_TYPE_XINPUT)
    return nullptr;
  return static_cast<ControllerDeviceXInput*>(controller.m_pDevice);
}

bool XInputAsDInput() {
  const auto* variable = dynamic_cast<const Core::CVar<bool>*>(Core::CVarManager::FindCVar("Engine.Input.XInputAsDInput"));
  return variable != nullptr && variable->Get();
}

}  // namespace

// ---- life ----------------------------------------------------------------------------------------------

bool InputDriverPC::LoadXInput() {
  if (Platform::SdlInputAdapter::LoadServices()) return true;
  QV_LOG_ERROR(Core::LOG_COMMON, c_szLoadXInput, "Could not load a valid xinput version : %s",
               Platform::SdlInputAdapter::GetServicesError());
  return false;
}

InputDriverPC::InputDriverPC() {
  m_pOwnedAdapter = QV_NEW(Memory::OT_InputLib) Platform::SdlInputAdapter();
  m_pAdapter = m_pOwnedAdapter;
}

InputDriverPC::InputDriverPC(Platform::InputAdapter* adapter) : m_pAdapter(adapter) {}

InputDriverPC::~InputDriverPC() {
  Destroy();
  delete m_pOwnedAdapter;
}

int InputDriverPC::Create(const InputDriverDesc& desc) {
  if (Core::GetEnumScriptHost() != nullptr) DirectInputState::LuaRegister();
  InputDriverDesc own = desc;
  ControllerSlotDesc defaults[c_uiMaxControllerCount];
  if (desc.m_pSlotDescs == nullptr || desc.m_uiControllerCount == 0) {
    GetDefaultSlotDescs(defaults);
    ControllerSlotDesc& mouse = defaults[c_uiMouseSlot];
    mouse.m_apCallbacks[E_CONTROLLER_CALLBACK_DETECT] = &MouseDetect;
    mouse.m_apCallbacks[E_CONTROLLER_CALLBACK_UPDATE] = &MouseUpdate;
    mouse.m_apCallbacks[E_CONTROLLER_CALLBACK_DESTROY] = &DInputRelease;
    ControllerSlotDesc& keyboard = defaults[c_uiKeyboardSlot];
    keyboard.m_apCallbacks[E_CONTROLLER_CALLBACK_DETECT] = &KeyboardDetect;
    keyboard.m_apCallbacks[E_CONTROLLER_CALLBACK_UPDATE] = &KeyboardUpdate;
    keyboard.m_apCallbacks[E_CONTROLLER_CALLBACK_DESTROY] = &DInputRelease;
    own.m_pSlotDescs = defaults;
    own.m_uiControllerCount = c_uiMaxControllerCount;
  }
  if (!m_bMenuEntryAdded && Core::MenuDebug::OpenDirectory(c_szMenuFolder)) {
    m_bMenuEntryAdded = Core::MenuDebug::AddBool(c_szMenuEntry, &m_bDisableXInputOnFocusLoss);
    Core::MenuDebug::CloseDirectory();
  }
  const int result = InputDriver::Create(own);
  if (result != c_iResultOk) return result;
  for (UserSeat& seat : m_aUsers) seat = UserSeat();
  m_uiBoundMask = m_uiPresentMask = 0;
  SetWindowHandle(desc.m_pWindow);
  SetControllerParameter(c_uiKeyboardSlot, E_CONTROLLER_PARAM_EXCLUSIVE, desc.m_bKeyboardExclusive != 0);
  SetControllerParameter(c_uiMouseSlot, E_CONTROLLER_PARAM_EXCLUSIVE, desc.m_bMouseExclusive != 0);
  SetControllerParameter(c_uiKeyboardSlot, E_CONTROLLER_PARAM_READ_ENABLED, desc.m_bKeyboardMouseReadEnabled != 0);
  SetControllerParameter(c_uiMouseSlot, E_CONTROLLER_PARAM_READ_ENABLED, desc.m_bKeyboardMouseReadEnabled != 0);
  return Initialize();
}

int InputDriverPC::Initialize() {
  if (m_pAdapter == nullptr || !m_pAdapter->Start()) {
    AddError(c_iErrorStart);
    QV_LOG_ERROR(Core::LOG_COMMON, c_szInitialize, "SDL input failed to start : %s",
                 m_pAdapter != nullptr ? m_pAdapter->GetLastError() : "no input adapter");
    return c_iResultFail;
  }
  if (!m_pAdapter->HasHaptics())
    QV_LOG_WARNING(Core::LOG_COMMON, c_szInitialize, "Force feedback unavailable : %s", m_pAdapter->GetLastError());
  m_pAdapter->SetWindow(m_pWindow);
  return Enumerate() ? c_iResultOk : c_iResultFail;
}

int InputDriverPC::Destroy() {
  if (m_pControllers != nullptr) {
    RestoreInitialWheelAngle();
    RemoveAllControllers();
  }
  const int result = InputDriver::Destroy();
  for (UserSeat& seat : m_aUsers) {
    if (seat.m_iDevice != Platform::c_iNoDevice && m_pAdapter != nullptr) m_pAdapter->CloseJoystick(seat.m_iDevice);
    seat = UserSeat();
  }
  m_uiBoundMask = m_uiPresentMask = 0;
  if (m_pAdapter != nullptr && m_pAdapter->IsStarted()) m_pAdapter->Stop();
  if (m_bMenuEntryAdded && Core::MenuDebug::OpenDirectory(c_szMenuFolder)) {
    Core::MenuDebug::Remove(c_szMenuEntry);
    Core::MenuDebug::CloseDirectory();
  }
  m_bMenuEntryAdded = false;
  return result;
}

bool InputDriverPC::Update(float deltaMs) {
  ApplyFocus();
  if (m_pAdapter != nullptr && m_pAdapter->IsStarted() && m_pAdapter->PollDeviceChanges()) SetDevicesRefreshNeeded(true);
  return InputDriver::Update(deltaMs);
}

void InputDriverPC::UpdateControllers() {
  // Enumerating here, after the update has noted each slot's status and
  // before it builds the frame events, reports the devices that came or
  // went as plugged and unplugged in this update.
  if (m_bDevicesRefreshNeeded.exchange(false, std::memory_order_acq_rel)) Enumerate();
}

// ---- parameters --------------------------------------------------------------------------------------------

bool InputDriverPC::SetControllerParameter(uint32_t slot, uint32_t id, int32_t value) {
  switch (id) {
    case E_CONTROLLER_PARAM_VIBRATION:
    case E_CONTROLLER_PARAM_READ_ENABLED:
    case E_CONTROLLER_PARAM_EXCLUSIVE: return InputDriver::SetControllerParameter(slot, id, value != 0 ? 1 : 0);
    case E_CONTROLLER_PARAM_OWNER: return InputDriver::SetControllerParameter(slot, id, value);
    case 25:
    case 26:
    case 27:
    case 28:
      if (value < 0 || value > 65535) return false;
      return InputDriver::SetControllerParameter(slot, id, value);
    default: return false;
  }
}

// ---- window, focus and arrivals ------------------------------------------------------------------------------

void InputDriverPC::SetWindowHandle(void* window) {
  m_pWindow = window;
  if (m_pAdapter != nullptr) m_pAdapter->SetWindow(window);
  Controller* keyboard = GetController(c_uiKeyboardSlot);
  if (keyboard != nullptr && DInputDevice(*keyboard) != nullptr && m_pAdapter != nullptr) {
    const int32_t exclusive = keyboard->m_aiParameters[E_CONTROLLER_PARAM_EXCLUSIVE];
    if (exclusive == 0 || exclusive == 1) m_pAdapter->SetKeyboardExclusive(exclusive == 1);
  }
}

void InputDriverPC::OnFocusChange(bool focused) { m_iFocusChange.store(focused ? 1 : 0, std::memory_order_release); }

void InputDriverPC::ApplyFocus() {
  const int change = m_iFocusChange.exchange(-1, std::memory_order_acq_rel);
  if (change < 0) return;
  m_bFocused = change == 1;
  const bool wasEnabled = m_bXInputEnabled;
  if (m_bFocused)
    m_bXInputEnabled = true;
  else if (m_bDisableXInputOnFocusLoss)
    m_bXInputEnabled = false;
  for (uint32_t i = 0; i < m_uiControllerCount; ++i) {
    Controller& controller = m_pControllers[i];
    if (controller.m_uiFamily == c_uiFamilySteeringWheel || controller.m_uiFamily == c_uiFamilyWheelAddOn)
      controller.m_bInputDisabled = m_bFocused ? 0 : 1;
    // Switched-off pads fall silent too, and take their motors' speeds back
    // when switched on again.
    if (wasEnabled != m_bXInputEnabled && XInputDevice(controller) != nullptr)
      controller.m_uiParameterChanged |= 1u << E_CONTROLLER_PARAM_VIBRATION;
  }
}

// ---- enumeration ------------------------------------------------------------------------------------------------

bool InputDriverPC::IsJoystickSlot(uint32_t slot) const {
  const Controller* controller = GetController(slot);
  return controller != nullptr && slot != c_uiMouseSlot && slot != c_uiKeyboardSlot &&
         controller->m_uiInputCount >= c_uiPadInputCount;
}

void InputDriverPC::BindController(uint32_t slot, bool bound) {
  if (slot >= 64) return;
  if (bound)
    m_uiBoundMask |= uint64_t{1} << slot;
  else
    m_uiBoundMask &= ~(uint64_t{1} << slot);
}

bool InputDriverPC::Enumerate() {
  m_uiPresentMask = 0;
  if (m_pControllers != nullptr && m_pAdapter != nullptr && m_pAdapter->IsStarted()) {
    QV_LOG_INFO(Core::LOG_COMMON, c_szEnumerate, "=== Input Enumeration ===");
    QV_LOG_INFO(Core::LOG_COMMON, c_szEnumerate, "Direct Input enumeration");
    EnumerateJoysticks();
    EnumerateXInputControllers();
    // A joystick that has gone keeps its slot; its next poll fails and
    // reports it unplugged.
    for (uint32_t i = 0; i < m_uiControllerCount; ++i) {
      if (i == c_uiMouseSlot || i == c_uiKeyboardSlot || IsControllerPresentInEnum(i)) continue;
      ControllerDeviceDInput* device = DInputDevice(m_pControllers[i]);
      if (device == nullptr || device->GetDeviceId() == Platform::c_iNoDevice) continue;
      m_pAdapter->CloseJoystick(device->GetDeviceId());
      device->SetDeviceId(Platform::c_iNoDevice);
      if (device->GetChannel() != nullptr) device->GetChannel()->Close();
    }
  }
  return InputDriver::Enumerate();
}

void InputDriverPC::EnumerateJoysticks() {
  int count = m_pAdapter->GetJoystickCount();
  if (count > c_iMaxJoysticks) count = c_iMaxJoysticks;
  Platform::JoystickDeviceInfo infos[c_iMaxJoysticks];
  bool valid[c_iMaxJoysticks] = {};
  int user[c_iMaxJoysticks];
  for (int i = 0; i < count; ++i) {
    valid[i] = m_pAdapter->GetJoystickInfo(i, infos[i]);
    user[i] = -1;
  }

  // Pads take the controller role, up to four: each one known to a user
  // gets it back; a new one takes a user no pad has held, else one whose pad
  // is gone; the rest are read as joysticks.
  if (!XInputAsDInput()) {
    bool seated[c_uiUserCount] = {};
    for (int i = 0; i < count; ++i) {
      if (!valid[i] || !TakesControllerRole(infos[i])) continue;
      for (uint32_t u = 0; u < c_uiUserCount; ++u) {
        if (!seated[u] && m_aUsers[u].m_bKnown && m_aUsers[u].m_uiStableId == infos[i].m_uiStableId) {
          seated[u] = true;
          user[i] = static_cast<int>(u);
          break;
        }
      }
    }
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i < count; ++i) {
        if (!valid[i] || !TakesControllerRole(infos[i]) || user[i] >= 0) continue;
        for (uint32_t u = 0; u < c_uiUserCount; ++u) {
          if (seated[u] || (pass == 0 && m_aUsers[u].m_bKnown)) continue;
          seated[u] = true;
          user[i] = static_cast<int>(u);
          break;
        }
      }
    }
    for (uint32_t u = 0; u < c_uiUserCount; ++u) {
      UserSeat& seat = m_aUsers[u];
      int index = -1;
      for (int i = 0; i < count && index < 0; ++i)
        if (user[i] == static_cast<int>(u)) index = i;
      const bool same = index >= 0 && seat.m_bKnown && seat.m_uiStableId == infos[index].m_uiStableId &&
                        seat.m_iDevice != Platform::c_iNoDevice && m_pAdapter->IsAttached(seat.m_iDevice);
      if (same) continue;
      if (seat.m_iDevice != Platform::c_iNoDevice) {
        m_pAdapter->CloseJoystick(seat.m_iDevice);
        seat.m_iDevice = Platform::c_iNoDevice;
      }
      if (index < 0) continue;
      seat.m_iDevice = m_pAdapter->OpenJoystick(index, true);
      if (seat.m_iDevice == Platform::c_iNoDevice) {
        QV_LOG_WARNING(Core::LOG_COMMON, c_szEnumerate, "Controller %s cannot be opened : %s", infos[index].m_acName,
                       m_pAdapter->GetLastError());
        user[index] = -1;
        continue;
      }
      seat.m_bKnown = true;
      seat.m_uiStableId = infos[index].m_uiStableId;
    }
  }

  for (int i = 0; i < count; ++i) {
    if (!valid[i] || user[i] >= 0) continue;
    EnumControllerCallback(i, infos[i]);
  }
}

void InputDriverPC::EnumControllerCallback(int index, const Platform::JoystickDeviceInfo& info) {
  const uint32_t productId = JoystickProductId(info.m_uiVendor, info.m_uiProduct);
  const uint32_t instanceId = info.m_uiStableId;
  Controller* controller = GetDInputControllerSlot(productId, instanceId);
  if (controller == nullptr) {
    QV_LOG_WARNING(Core::LOG_COMMON, c_szEnumerate, "No slots available for the controller");
    return;
  }
  const uint32_t slot = controller->m_uiIndex;
  if (!IsControllerBinded(slot)) {
    ResetController(slot);
    if (EnumDirectInputController(index, info, slot)) {
      BindController(slot, true);
      controller->m_uiStatus |= E_CONTROLLER_STATUS_CONNECTED | E_CONTROLLER_STATUS_ACQUIRED;
      QV_LOG_INFO(Core::LOG_COMMON, c_szEnumerate,
                  "\n*** Enumeration for Controller #%i ***\nProduct name: %s\nProduct id: 0x%.8X\nKind: %d\n"
                  "Axes: %u Sliders: %u Buttons: %u POVs: %u",
                  static_cast<int>(slot), controller->m_acName, controller->m_uiProductId, static_cast<int>(info.m_eType),
                  controller->m_uiAxisCount, controller->m_uiSliderCount, controller->m_uiButtonCount,
                  controller->m_uiPovCount);
    } else {
      controller->m_uiStatus &= ~(E_CONTROLLER_STATUS_CONNECTED | E_CONTROLLER_STATUS_ACQUIRED);
    }
  } else if (ControllerDeviceDInput* device = DInputDevice(*controller)) {
    // The same device again: when it was unplugged, the new plug is opened
    // and takes over its slot, effects and maker channel.
    if (device->GetDeviceId() == Platform::c_iNoDevice || !m_pAdapter->IsAttached(device->GetDeviceId())) {
      if (device->GetDeviceId() != Platform::c_iNoDevice) m_pAdapter->CloseJoystick(device->GetDeviceId());
      device->SetDeviceId(m_pAdapter->OpenJoystick(index, false));
      if (device->GetDeviceId() != Platform::c_iNoDevice)
        controller->m_uiStatus |= E_CONTROLLER_STATUS_CONNECTED | E_CONTROLLER_STATUS_ACQUIRED;
      if (device->GetDeviceId() != Platform::c_iNoDevice && device->HasForceFeedback()) {
        device->CreateEffects();
        if (!device->IsStopped()) m_pAdapter->StartEffects(device->GetDeviceId());
        device->MarkPending();
      }
      if (device->GetChannel() != nullptr && device->GetWheelFamily().GetIntValue() == E_LOGITECH) {
        device->GetChannel()->Open();
        if (device->HasForceFeedback() && !device->IsStopped()) device->StopForces();
      }
    }
  }
  AddControllerPresence(slot);
}

Controller* InputDriverPC::GetDInputControllerSlot(uint32_t productId, uint32_t instanceId) {
  for (uint32_t i = 0; i < m_uiControllerCount; ++i) {
    Controller& controller = m_pControllers[i];
    if (IsJoystickSlot(i) && controller.m_iXInputUser < 0 && controller.m_uiProductId == productId &&
        controller.m_uiInstanceId == instanceId &&
        (productId != 0 || instanceId != 0))
      return &controller;
  }
  for (uint32_t i = 0; i < m_uiControllerCount; ++i)
    if (IsJoystickSlot(i) && !IsControllerBinded(i)) return &m_pControllers[i];
  return nullptr;
}

bool InputDriverPC::EnumDirectInputController(int index, const Platform::JoystickDeviceInfo& info, uint32_t slot) {
  Controller* controller = GetController(slot);
  if (controller == nullptr || index < 0) return false;
  Platform::DeviceId device = Platform::c_iNoDevice;
  Platform::JoystickCaps caps;
  if (!PrepareDInputController(index, device, caps, slot)) {
    if (device != Platform::c_iNoDevice) m_pAdapter->CloseJoystick(device);
    return false;
  }
  if (!AddDInputController(info, device, caps, slot)) {
    m_pAdapter->CloseJoystick(device);
    return false;
  }
  // A refused device keeps its ids, so it finds this slot again.
  const uint32_t productId = controller->m_uiProductId;
  const uint32_t instanceId = controller->m_uiInstanceId;
  if (!FinalizeDInputController(info, slot)) {
    RemoveDInputController(slot);
    controller->m_uiProductId = productId;
    controller->m_uiInstanceId = instanceId;
    return false;
  }
  return true;
}

bool InputDriverPC::PrepareDInputController(int index, Platform::DeviceId& device, Platform::JoystickCaps& caps,
                                            uint32_t slot) {
  Controller& controller = m_pControllers[slot];
  device = m_pAdapter->OpenJoystick(index, false);
  if (device == Platform::c_iNoDevice) return false;
  // Eight axes, always, named as a pad's; the data word is the axis's place
  // in the joystick state record.
  const Core::StringEnumerator* axes = DirectInputState::GetStart();
  for (uint32_t a = 0; a < c_uiJoystickAxes; ++a)
    Describe(controller, a, E_INPUT_TYPE_AXIS, axes[a].m_uiData, PadControlName(static_cast<int>(a)));
  controller.m_uiAxisCount = c_uiJoystickAxes;
  if (!m_pAdapter->GetCaps(device, caps)) {
    AddError(slot, c_iErrorObjects);
    AddError(slot, c_iErrorCapabilities);
    return true;
  }
  // The device's objects: buttons, then hats, up to the slot's room.
  for (uint32_t b = 0; b < caps.m_uiButtonCount; ++b) {
    if (controller.m_uiButtonCount >= c_uiMaxButtons) {
      QV_LOG_ERROR(Core::LOG_COMMON, c_szEnumerate, "Controller Buttons limit reached");
      return true;
    }
    const uint32_t state = c_uiFirstButton + controller.m_uiButtonCount;
    Describe(controller, state, E_INPUT_TYPE_BUTTON, b, PadControlName(static_cast<int>(state)));
    ++controller.m_uiButtonCount;
  }
  for (uint32_t h = 0; h < caps.m_uiHatCount; ++h) {
    if (controller.m_uiPovCount >= c_uiMaxHats) {
      QV_LOG_ERROR(Core::LOG_COMMON, c_szEnumerate, "Controller POV limit reached");
      return true;
    }
    for (uint32_t d = 0; d < 4; ++d) {
      const uint32_t state = c_uiFirstHat + 4 * controller.m_uiPovCount + d;
      Describe(controller, state, E_INPUT_TYPE_POV, h, PadControlName(static_cast<int>(state)));
    }
    ++controller.m_uiPovCount;
  }
  return true;
}

bool InputDriverPC::AddDInputController(const Platform::JoystickDeviceInfo& info, Platform::DeviceId device,
                                        const Platform::JoystickCaps& caps, uint32_t slot) {
  Controller* controller = GetController(slot);
  if (controller == nullptr || device == Platform::c_iNoDevice) return false;
  controller->m_uiProductId = JoystickProductId(info.m_uiVendor, info.m_uiProduct);
  controller->m_uiInstanceId = info.m_uiStableId;
  auto* object = QV_NEW(Memory::OT_InputLib)
      ControllerDeviceDInput(m_pAdapter, device, ControllerDeviceDInput::E_KIND_JOYSTICK, controller);
  delete controller->m_pDevice;
  controller->m_pDevice = object;
  controller->m_apCallbacks[E_CONTROLLER_CALLBACK_UPDATE] = &JoystickUpdate;
  controller->m_apCallbacks[E_CONTROLLER_CALLBACK_DESTROY] = &DInputRelease;
  SetControllerUpdateArg(slot, QV_NEW(Memory::OT_InputLib) ControllerCallbackArg());
  controller->m_iXInputUser = -1;
  CopyDeviceName(controller->m_acName, info.m_acName);
  ZeroStates(*controller);
  if (caps.m_bHaptic) {
    object->SetHasForceFeedback(true);
    object->CreateEffects();
  }
  AddController(slot);
  return true;
}

bool InputDriverPC::FinalizeDInputController(const Platform::JoystickDeviceInfo& info, uint32_t slot) {
  Controller* controller = GetController(slot);
  ControllerDeviceDInput* device = controller != nullptr ? DInputDevice(*controller) : nullptr;
  if (device == nullptr) return false;
  uint32_t family = JoystickDeviceFamily(info.m_eType, controller->m_uiButtonCount, controller->m_uiProductId);
  if (family == c_uiFamilySteeringWheel) {
    const int maker = WheelFamilyFromVendor(VendorOfProductId(controller->m_uiProductId));
    device->SetWheelFamily(maker);
    controller->m_uiFamily = family;
    if (maker == E_FANATEC) {
      // One base of a product is driven: a second one is refused.
      for (uint32_t i = 0; i < m_uiControllerCount && i < c_uiMaxControllerCount; ++i) {
        if (i != slot && m_pControllers[i].m_uiProductId == controller->m_uiProductId &&
            m_pControllers[i].IsConnected())
          return false;
      }
    }
    if (!EnumDirectInputSteeringWheel(slot) && maker != E_LOGITECH) family = c_uiFamilyPad;
  }
  controller->m_uiFamily = family;
  if (family == c_uiFamilySteeringWheel) LaunchEvtSteeringDeviceDetected(device->GetWheelFamily());
  return true;
}

bool InputDriverPC::EnumDirectInputSteeringWheel(uint32_t slot) {
  Controller& controller = m_pControllers[slot];
  ControllerDeviceDInput* device = DInputDevice(controller);
  if (device == nullptr) return false;
  const int maker = device->GetWheelFamily().GetIntValue();
  device->SetChannel(MakeChannel(maker, controller.m_uiProductId, controller.m_uiInstanceId));
  WheelChannel* channel = device->GetChannel();
  const bool linked = channel->Open();
  // The maker's own link is needed for a Logitech wheel's set-up; for the
  // others it only adds what it can (lights, display, rumble).
  if (maker == E_LOGITECH && !linked) return false;
  if (maker == E_FANATEC && linked && channel->GetDisplayDigitCount() > 0) LaunchEvtLEDDisplayDeviceDetected(device);
  if (!device->HasForceFeedback()) {
    AddError(slot, c_iErrorEffectDriver);
    return false;
  }
  if (IsWheelAngleSupported(slot)) BackupInitialWheelAngle();
  return true;
}

WheelChannel* InputDriverPC::MakeChannel(int wheelFamily, uint32_t productId, uint32_t instanceId) const {
  WheelChannel* channel = m_pfnChannelFactory != nullptr ? m_pfnChannelFactory(wheelFamily, productId, instanceId) : nullptr;
  return channel != nullptr ? channel : QV_NEW(Memory::OT_InputLib) WheelChannel();
}

void InputDriverPC::EnumerateXInputControllers() {
  if (XInputAsDInput()) return;
  QV_LOG_INFO(Core::LOG_COMMON, c_szEnumerate, "XInput enumeration");
  for (uint32_t user = 0; user < c_uiUserCount; ++user) {
    if (m_aUsers[user].m_iDevice == Platform::c_iNoDevice) continue;
    Controller* controller = GetXinputControllerSlot(user);
    if (controller == nullptr) continue;
    if (controller->m_iXInputUser == -1) AddXInputController(controller->m_uiIndex, user);
    controller->m_uiStatus |= E_CONTROLLER_STATUS_CONNECTED | E_CONTROLLER_STATUS_ACQUIRED;
  }
}

Controller* InputDriverPC::GetXinputControllerSlot(uint32_t user) {
  for (uint32_t i = 0; i < m_uiControllerCount; ++i)
    if (m_pControllers[i].m_iXInputUser == static_cast<int8_t>(user)) return &m_pControllers[i];
  for (uint32_t i = 0; i < m_uiControllerCount; ++i)
    if (IsJoystickSlot(i) && !IsControllerBinded(i)) return &m_pControllers[i];
  return nullptr;
}

uint32_t InputDriverPC::GetXInputUserSlot(uint32_t user) const {
  for (uint32_t i = 0; i < m_uiControllerCount; ++i)
    if (m_pControllers[i].m_iXInputUser == static_cast<int8_t>(user)) return i;
  return c_uiNoController;
}

void InputDriverPC::AddXInputController(uint32_t slot, uint32_t user) {
  Controller* controller = GetController(slot);
  if (controller == nullptr || user >= c_uiUserCount) return;
  QV_LOG_INFO(Core::LOG_COMMON, c_szEnumerate, "New XInput controller %d at slot %d", static_cast<int>(user),
              static_cast<int>(slot));
  ResetController(slot);
  controller->m_uiProductId = c_uiXInputProductId;
  controller->m_uiFamily = c_uiFamilyPad;
  controller->m_uiInstanceId = user;
  controller->m_pDevice = QV_NEW(Memory::OT_InputLib) ControllerDeviceXInput(user, controller);
  controller->m_apCallbacks[E_CONTROLLER_CALLBACK_DESTROY] = nullptr;
  controller->m_apCallbacks[E_CONTROLLER_CALLBACK_UPDATE] = &XInputUpdate;
  controller->m_iXInputUser = static_cast<int8_t>(user);
  std::snprintf(controller->m_acName, sizeof(controller->m_acName), "XInput Controller %d", static_cast<int>(user));
  ZeroStates(*controller);
  controller->m_uiAxisCount = 6;
  controller->m_uiButtonCount = 10;
  controller->m_uiPovCount = 1;
  for (uint32_t i = 0; i < 6; ++i) Describe(*controller, i, E_INPUT_TYPE_AXIS, i, PadControlName(static_cast<int>(i)));
  for (uint32_t i = 16; i < 26; ++i)
    Describe(*controller, i, E_INPUT_TYPE_BUTTON, i, PadControlName(static_cast<int>(i)));
  for (uint32_t i = 144; i < 148; ++i) Describe(*controller, i, E_INPUT_TYPE_POV, i, "POV");
  controller->m_uiStatus |= E_CONTROLLER_STATUS_CONNECTED | E_CONTROLLER_STATUS_ACQUIRED;
  BindController(slot, true);
  if (m_uiActiveControllerCount < m_uiControllerCount) AddController(slot);
}

// ---- removal --------------------------------------------------------------------------------------------------

void InputDriverPC::RemovePCController(uint32_t slot) {
  Controller* controller = GetController(slot);
  if (controller == nullptr || m_uiActiveControllerCount == 0) return;
  controller->m_uiStatus = controller->m_pDesc != nullptr && controller->m_pDesc->m_bActive ? E_CONTROLLER_STATUS_ACTIVE : 0u;
  --m_uiActiveControllerCount;
}

void InputDriverPC::RemoveDInputController(uint32_t slot) {
  Controller* controller = GetController(slot);
  if (controller == nullptr || controller->m_iXInputUser >= 0) return;
  if (ControllerDeviceDInput* device = DInputDevice(*controller)) {
    if (device->GetChannel() != nullptr) device->GetChannel()->Close();
    if (device->GetDeviceId() != Platform::c_iNoDevice && m_pAdapter != nullptr)
      m_pAdapter->CloseJoystick(device->GetDeviceId());
    device->SetDeviceId(Platform::c_iNoDevice);
  }
  controller->m_uiStatus &= ~(E_CONTROLLER_STATUS_CONNECTED | E_CONTROLLER_STATUS_ACQUIRED);
  CopyControllerPreviousState(slot);
  controller->m_uiParameterChanged = 0;
  controller->m_uiErrorCount = 0;
  delete controller->m_pDevice;
  controller->m_pDevice = nullptr;
  SetControllerUpdateArg(slot, nullptr);
  BindController(slot, false);
  RemovePCController(slot);
}

void InputDriverPC::RemoveXInputController(uint32_t slot, uint32_t user) {
  Controller* controller = GetController(slot);
  if (controller == nullptr || user >= c_uiUserCount) return;
  delete controller->m_pDevice;
  controller->m_pDevice = nullptr;
  controller->m_apCallbacks[E_CONTROLLER_CALLBACK_UPDATE] = nullptr;
  BindController(slot, false);
  RemovePCController(slot);
}

void InputDriverPC::RemoveAllControllers() {
  m_bMouseCounted = m_bKeyboardCounted = 0;
  for (uint32_t i = 0; i < m_uiControllerCount; ++i) {
    Controller& controller = m_pControllers[i];
    if (!controller.HoldsDevice()) continue;
    if (controller.m_iXInputUser == -1) {
      RemoveDInputController(i);
    } else {
      const ControllerDeviceXInput* device = XInputDevice(controller);
      RemoveXInputController(i, device != nullptr ? device->GetUser() : static_cast<uint32_t>(controller.m_iXInputUser));
    }
  }
}

bool InputDriverPC::DInputRelease(InputDriver* driver, uint32_t slot, ControllerCallbackArg*) {
  InputDriverPC* self = Self(driver);
  Controller* controller = self->GetController(slot);
  ControllerDeviceDInput* device = controller != nullptr ? DInputDevice(*controller) : nullptr;
  if (device == nullptr) return true;
  if (device->GetDeviceId() != Platform::c_iNoDevice && self->m_pAdapter != nullptr)
    self->m_pAdapter->CloseJoystick(device->GetDeviceId());
  device->SetDeviceId(Platform::c_iNoDevice);
  return true;
}

// ---- reading ----------------------------------------------------------------------------------------------------

void InputDriverPC::SetState(Controller& controller, uint32_t index, float value) {
  if (index < controller.m_uiInputCount) controller.m_pCurrentState[index] = value;
}

bool InputDriverPC::JoystickUpdate(InputDriver* driver, uint32_t slot, ControllerCallbackArg*) {
  InputDriverPC* self = Self(driver);
  Controller* controller = self->GetController(slot);
  ControllerDeviceDInput* device = controller != nullptr ? DInputDevice(*controller) : nullptr;
  if (device == nullptr) return false;
  Platform::InputAdapter* adapter = self->m_pAdapter;
  // A device that cannot be read keeps its last values.
  if (device->GetDeviceId() == Platform::c_iNoDevice || !adapter->IsAttached(device->GetDeviceId())) {
    controller->m_uiStatus &= ~E_CONTROLLER_STATUS_CONNECTED;
    self->CopyControllerPreviousState(slot);
    return false;
  }
  controller->m_uiStatus |= E_CONTROLLER_STATUS_CONNECTED;
  if (device->HasForceFeedback()) device->ApplyForces();
  if (controller->m_bInputDisabled) {
    self->CopyControllerPreviousState(slot);
    return true;
  }
  Platform::JoystickState state;
  if (!adapter->ReadJoystick(device->GetDeviceId(), state)) {
    self->CopyControllerPreviousState(slot);
    return false;
  }
  for (uint32_t i = 0; i < controller->m_uiInputCount; ++i) {
    const InputDescription& input = controller->m_pInputs[i];
    if (input.m_iStateIndex < 0) continue;
    const uint32_t index = static_cast<uint32_t>(input.m_iStateIndex);
    switch (input.m_iType) {
      case E_INPUT_TYPE_AXIS:
        if (index < Platform::c_uiMaxJoystickAxes) self->SetState(*controller, index, AxisValue(state.m_aiAxes[index]));
        break;
      case E_INPUT_TYPE_BUTTON:
        if (input.m_uiData < Platform::c_uiMaxJoystickButtons)
          self->SetState(*controller, index, state.m_abButtons[input.m_uiData] != 0 ? 1.0f : 0.0f);
        break;
      case E_INPUT_TYPE_POV:
        if (input.m_uiData < Platform::c_uiMaxJoystickHats && index >= c_uiFirstHat) {
          float directions[4];
          HatDirections(state.m_auiHats[input.m_uiData], directions);
          self->SetState(*controller, index, directions[(index - c_uiFirstHat) % 4]);
        }
        break;
      default: break;
    }
  }
  return true;
}

void InputDriverPC::SendVibration(Controller& controller, Platform::DeviceId device) {
  const bool enabled = controller.m_aiParameters[E_CONTROLLER_PARAM_VIBRATION] != 0 && m_bXInputEnabled;
  const auto speed = [&](uint32_t id) { return enabled ? static_cast<uint16_t>(controller.m_aiParameters[id]) : uint16_t{0}; };
  m_pAdapter->SetRumble(device, speed(28), speed(27));
  m_pAdapter->SetTriggerRumble(device, speed(26), speed(25));
}

bool InputDriverPC::XInputUpdate(InputDriver* driver, uint32_t slot, ControllerCallbackArg*) {
  InputDriverPC* self = Self(driver);
  Controller* controller = self->GetController(slot);
  ControllerDeviceXInput* device = controller != nullptr ? XInputDevice(*controller) : nullptr;
  if (device == nullptr) return false;
  if (controller->m_bInputDisabled) {
    self->CopyControllerPreviousState(slot);
    return true;
  }
  const Platform::DeviceId id = self->m_aUsers[device->GetUser() % c_uiUserCount].m_iDevice;
  Platform::GameControllerState state;
  if (id == Platform::c_iNoDevice || !self->m_pAdapter->ReadGameController(id, state)) {
    controller->m_uiStatus &= ~(E_CONTROLLER_STATUS_CONNECTED | E_CONTROLLER_STATUS_ACQUIRED);
    self->CopyControllerPreviousState(slot);
    return true;
  }
  controller->m_uiStatus |= E_CONTROLLER_STATUS_CONNECTED | E_CONTROLLER_STATUS_ACQUIRED;
  // While pads are switched off (focus lost), they read neutral.
  if (!self->m_bXInputEnabled) state = Platform::GameControllerState();
  using namespace Platform;
  // The pad layout's sticks point up with positive Y.
  self->SetState(*controller, 0, AxisValue(state.m_aiAxes[E_GC_AXIS_LEFT_X]));
  self->SetState(*controller, 1, AxisValue(-static_cast<int32_t>(state.m_aiAxes[E_GC_AXIS_LEFT_Y])));
  self->SetState(*controller, 2, AxisValue(state.m_aiAxes[E_GC_AXIS_RIGHT_X]));
  self->SetState(*controller, 3, AxisValue(-static_cast<int32_t>(state.m_aiAxes[E_GC_AXIS_RIGHT_Y])));
  self->SetState(*controller, 4, TriggerValue(state.m_aiAxes[E_GC_AXIS_TRIGGER_LEFT]));
  self->SetState(*controller, 5, TriggerValue(state.m_aiAxes[E_GC_AXIS_TRIGGER_RIGHT]));
  static const struct {
    uint32_t state;
    uint32_t button;
  } s_aButtons[] = {
      {144, E_GC_BUTTON_DPAD_UP},     {145, E_GC_BUTTON_DPAD_RIGHT},   {146, E_GC_BUTTON_DPAD_DOWN},
      {147, E_GC_BUTTON_DPAD_LEFT},   {22, E_GC_BUTTON_START},         {23, E_GC_BUTTON_BACK},
      {24, E_GC_BUTTON_LEFT_STICK},   {25, E_GC_BUTTON_RIGHT_STICK},   {20, E_GC_BUTTON_LEFT_SHOULDER},
      {21, E_GC_BUTTON_RIGHT_SHOULDER}, {18, E_GC_BUTTON_A},           {17, E_GC_BUTTON_B},
      {19, E_GC_BUTTON_X},            {16, E_GC_BUTTON_Y},
  };
  for (const auto& b : s_aButtons) self->SetState(*controller, b.state, (state.m_uiButtons >> b.button & 1u) ? 1.0f : 0.0f);

  // Motor speeds: 28 and 27 the low and high motors, 26 and 25 the triggers,
  // all zero while vibration (0) is off; held until changed.
  constexpr uint32_t c_uiMotorBits = 0xFu << 25;
  if ((controller->m_uiParameterChanged & (1u | c_uiMotorBits)) != 0) {
    self->SendVibration(*controller, id);
    controller->m_uiParameterChanged &= ~(1u | c_uiMotorBits);
  }
  return true;
}

bool InputDriverPC::ReadDeviceEnabled(const Controller& controller) {
  return controller.m_aiParameters[E_CONTROLLER_PARAM_READ_ENABLED] == 1;
}

bool InputDriverPC::KeyboardDetect(InputDriver* driver, uint32_t slot, ControllerCallbackArg*) {
  return Self(driver)->DetectKeyboardOrMouse(slot, true);
}

bool InputDriverPC::MouseDetect(InputDriver* driver, uint32_t slot, ControllerCallbackArg*) {
  return Self(driver)->DetectKeyboardOrMouse(slot, false);
}

bool InputDriverPC::DetectKeyboardOrMouse(uint32_t slot, bool keyboard) {
  Controller* controller = GetController(slot);
  if (controller == nullptr || m_pAdapter == nullptr || !m_pAdapter->HasWindow()) {
    AddError(slot, c_iErrorKeyboardMouse);
    return false;
  }
  delete controller->m_pDevice;
  controller->m_pDevice = QV_NEW(Memory::OT_InputLib) ControllerDeviceDInput(
      m_pAdapter, Platform::c_iNoDevice,
      keyboard ? ControllerDeviceDInput::E_KIND_KEYBOARD : ControllerDeviceDInput::E_KIND_MOUSE, controller);
  controller->m_uiStatus |= E_CONTROLLER_STATUS_CONNECTED;
  if (keyboard) {
    SetName(controller->m_acName, "Keyboard");
    controller->m_uiProductId = c_uiKeyboardProductId;
    for (uint32_t code = 0; code < controller->m_uiInputCount && code < 256; ++code)
      Describe(*controller, code, E_INPUT_TYPE_KEY, code,
               TableName(KeyboardDeviceControlId::GetStart(), KeyboardDeviceControlId::GetCount(), static_cast<int>(code)));
    controller->m_uiButtonCount = controller->m_uiInputCount < 256 ? controller->m_uiInputCount : 256;
  } else {
    SetName(controller->m_acName, "Mouse");
    controller->m_uiProductId = c_uiMouseProductId;
    controller->m_uiAxisCount = 4;
    controller->m_uiButtonCount = 16;
    for (uint32_t i = 0; i < controller->m_uiInputCount && i < 20; ++i) {
      const bool axis = i < 2 || i >= 18;
      Describe(*controller, i, axis ? E_INPUT_TYPE_AXIS : E_INPUT_TYPE_KEY, i,
               TableName(PointerDeviceControlId::GetStart(), PointerDeviceControlId::GetCount(), static_cast<int>(i)));
    }
  }
  const bool exclusive = controller->m_aiParameters[E_CONTROLLER_PARAM_EXCLUSIVE] == 1;
  if (!(keyboard ? m_pAdapter->SetKeyboardExclusive(exclusive) : m_pAdapter->SetMouseExclusive(exclusive))) {
    AddError(slot, c_iErrorCooperativeLevel);
    return false;
  }
  controller->m_uiStatus |= E_CONTROLLER_STATUS_ACQUIRED;
  static_cast<ControllerDeviceDInput*>(controller->m_pDevice)->m_bAcquired = true;
  return true;
}

namespace {

// What the keyboard's and the mouse's updates share: parameters, acquiring,
// the poll. True when the device is to be read this update.
bool PrepareKeyboardOrMouse(InputDriverPC* self, Controller& controller, ControllerDeviceDInput& device, bool keyboard) {
  Platform::InputAdapter* adapter = self->GetAdapter();
  controller.m_uiParameterChanged &= ~(1u << E_CONTROLLER_PARAM_READ_ENABLED);
  if ((controller.m_uiParameterChanged & (1u << E_CONTROLLER_PARAM_EXCLUSIVE)) != 0) {
    const bool exclusive = controller.m_aiParameters[E_CONTROLLER_PARAM_EXCLUSIVE] == 1;
    if (keyboard)
      adapter->SetKeyboardExclusive(exclusive);
    else
      adapter->SetMouseExclusive(exclusive);
    controller.m_uiParameterChanged &= ~(1u << E_CONTROLLER_PARAM_EXCLUSIVE);
  }
  if (controller.m_aiParameters[E_CONTROLLER_PARAM_READ_ENABLED] == 1) {
    if (!device.m_bAcquired) {
      device.m_bAcquired = true;
      controller.m_uiStatus |= E_CONTROLLER_STATUS_ACQUIRED;
    }
    if (!adapter->HasWindow()) {
      controller.m_uiStatus &= ~E_CONTROLLER_STATUS_CONNECTED;
      self->AddError(controller.m_uiIndex, c_iErrorInputLost);
      self->CopyControllerPreviousState(controller.m_uiIndex);
      return false;
    }
    controller.m_uiStatus |= E_CONTROLLER_STATUS_CONNECTED;
    if (controller.m_bInputDisabled) {
      self->CopyControllerPreviousState(controller.m_uiIndex);
      return false;
    }
    return true;
  }
  if (device.m_bAcquired) {
    device.m_bAcquired = false;
    controller.m_uiStatus &= ~E_CONTROLLER_STATUS_ACQUIRED;
    ZeroStates(controller);
  }
  return false;
}

}  // namespace

bool InputDriverPC::KeyboardUpdate(InputDriver* driver, uint32_t slot, ControllerCallbackArg*) {
  InputDriverPC* self = Self(driver);
  Controller* controller = self->GetController(slot);
  ControllerDeviceDInput* device = controller != nullptr ? DInputDevice(*controller) : nullptr;
  if (device == nullptr) return false;
  if (!PrepareKeyboardOrMouse(self, *controller, *device, true)) return true;
  Platform::KeyboardState keys;
  if (!self->m_pAdapter->ReadKeyboard(keys)) {
    controller->m_uiStatus &= ~E_CONTROLLER_STATUS_CONNECTED;
    self->CopyControllerPreviousState(slot);
    return true;
  }
  for (uint32_t code = 0; code < controller->m_uiInputCount && code < 256; ++code)
    controller->m_pCurrentState[code] = keys.m_abKeys[code] != 0 ? 1.0f : 0.0f;
  return true;
}

bool InputDriverPC::MouseUpdate(InputDriver* driver, uint32_t slot, ControllerCallbackArg*) {
  InputDriverPC* self = Self(driver);
  Controller* controller = self->GetController(slot);
  ControllerDeviceDInput* device = controller != nullptr ? DInputDevice(*controller) : nullptr;
  if (device == nullptr) return false;
  if (!PrepareKeyboardOrMouse(self, *controller, *device, false)) return true;
  Platform::MouseState mouse;
  if (!self->m_pAdapter->ReadMouse(mouse)) {
    controller->m_uiStatus &= ~E_CONTROLLER_STATUS_CONNECTED;
    self->CopyControllerPreviousState(slot);
    return true;
  }
  self->SetState(*controller, 0, static_cast<float>(mouse.m_iX) / 32767.0f);
  self->SetState(*controller, 1, static_cast<float>(mouse.m_iY) / 32767.0f);
  self->SetState(*controller, 18, static_cast<float>(mouse.m_iWheel));
  for (uint32_t b = 0; b < 8; ++b) self->SetState(*controller, 2 + b, mouse.m_abButtons[b] != 0 ? 1.0f : 0.0f);
  return true;
}

// ---- slots ---------------------------------------------------------------------------------------------------

Controller* InputDriverPC::GetControllerWithGUID(uint32_t productId) const {
  for (uint32_t i = 0; i < m_uiControllerCount; ++i)
    if (m_pControllers[i].m_uiProductId == productId) return &m_pControllers[i];
  return nullptr;
}

const char* InputDriverPC::GetDeviceNameFromGUIDProduct(uint32_t productId) const {
  if (productId == 0) return "";
  const Controller* controller = GetControllerWithGUID(productId);
  return controller != nullptr ? controller->m_acName : "";
}

// ---- wheels --------------------------------------------------------------------------------------------------

WheelFamily InputDriverPC::GetDeviceWheelFamilyFromGUIDProduct(uint32_t productId) {
  return WheelFamily(WheelFamilyFromVendor(VendorOfProductId(productId)));
}

bool InputDriverPC::ChannelWheelAngles(const Controller& controller, ControllerDeviceDInput& device,
                                       WheelAngles& angles) const {
  WheelChannel* channel = device.GetChannel();
  if (channel != nullptr && channel->GetAngles(angles)) return true;
  if (!device.m_bAngleQueryLogged) {
    device.m_bAngleQueryLogged = true;
    QV_LOG_INFO(Core::LOG_COMMON, c_szWheels, "Wheel angle query not supported for %s", controller.m_acName);
  }
  return false;
}

bool InputDriverPC::GetWheelAngles(uint32_t slot, uint32_t& minimum, uint32_t& maximum, uint32_t& current) const {
  minimum = maximum = current = 0;
  const Controller* controller = GetController(slot);
  if (controller == nullptr) return false;
  ControllerDeviceDInput* device = DInputDevice(*controller);
  switch (WheelFamilyFromVendor(VendorOfProductId(controller->m_uiProductId))) {
    case E_THRUSTMASTER: {
      WheelAngles angles;
      if (device == nullptr || !ChannelWheelAngles(*controller, *device, angles)) return false;
      minimum = angles.m_uiMinimum;
      maximum = angles.m_uiMaximum;
      current = angles.m_uiCurrent;
      return true;
    }
    case E_LOGITECH: {
      if (device == nullptr) return false;
      minimum = 200;
      maximum = 900;
      WheelAngles angles;
      if (!ChannelWheelAngles(*controller, *device, angles)) return false;
      if (angles.m_uiMaximum > 0) {
        minimum = angles.m_uiMinimum;
        maximum = angles.m_uiMaximum;
      }
      current = angles.m_uiCurrent;
      QV_LOG_INFO(Core::LOG_COMMON, c_szWheels, "Get Wheel angle : Logi Success");
      return true;
    }
    case E_FANATEC: {
      const WheelAngles angles = RatioWheelAngles(m_fWheelAngleRatio);
      minimum = angles.m_uiMinimum;
      maximum = angles.m_uiMaximum;
      current = angles.m_uiCurrent;
      return true;
    }
    case E_SIMUCUBE:
    case E_LEOBODNAR:
    case E_SIMXPERIENCE: return false;
    default:
      QV_LOG_INFO(Core::LOG_COMMON, c_szWheels, "Wheel family not handled");
      return false;
  }
}

bool InputDriverPC::GetWheelAngles(uint32_t& minimum, uint32_t& maximum, uint32_t& current) const {
  for (uint32_t i = 0; i < m_uiControllerCount; ++i)
    if (GetWheelAngles(i, minimum, maximum, current)) return true;
  return false;
}

bool InputDriverPC::IsWheelAngleSupported(uint32_t slot) const {
  const Controller* controller = GetController(slot);
  if (controller == nullptr) return false;
  ControllerDeviceDInput* device = DInputDevice(*controller);
  if (controller->m_pDevice != nullptr && device == nullptr) return false;
  switch (WheelFamilyFromVendor(VendorOfProductId(controller->m_uiProductId))) {
    case E_THRUSTMASTER:
    case E_LOGITECH: {
      WheelAngles angles;
      return device != nullptr && ChannelWheelAngles(*controller, *device, angles) && angles.m_uiMaximum > 0;
    }
    case E_FANATEC: return true;
    case E_SIMUCUBE:
    case E_LEOBODNAR:
    case E_SIMXPERIENCE: return false;
    default:
      QV_LOG_INFO(Core::LOG_COMMON, c_szWheels, "Wheel family not handled");
      return false;
  }
}

bool InputDriverPC::IsWheelAngleSupported() const {
  for (uint32_t i = 0; i < m_uiControllerCount && i < c_uiMaxControllerCount; ++i) {
    if (m_pControllers[i].m_pDevice != nullptr && DInputDevice(m_pControllers[i]) == nullptr) continue;
    if (IsWheelAngleSupported(i)) return true;
  }
  return false;
}

void InputDriverPC::SetControllerMaxWheelAngle(Controller* controller, uint32_t angle) {
  if (controller == nullptr || controller->m_uiFamily != c_uiFamilySteeringWheel) return;
  ControllerDeviceDInput* device = DInputDevice(*controller);
  if (device == nullptr) return;
  WheelChannel* channel = device->GetChannel();
  switch (WheelFamilyFromVendor(VendorOfProductId(controller->m_uiProductId))) {
    case E_LOGITECH:
      if (channel != nullptr && channel->IsOpen()) {
        const bool done = channel->SetAngle(angle);
        QV_LOG_INFO(Core::LOG_COMMON, c_szWheels, "Set Wheel angle : %s", done ? "Logi Success" : "Unknown Error");
        m_uiDebugWheelAngle = angle;
        m_uiInitialWheelAngle = angle;
      }
      break;
    case E_THRUSTMASTER:
      if (channel == nullptr || !channel->SetAngle(angle))
        QV_LOG_INFO(Core::LOG_COMMON, c_szWheels, "Failed to set max rotation angle !");
      break;
    case E_FANATEC:
      if (channel != nullptr) channel->SetAngle(angle);
      break;
    case E_SIMXPERIENCE:
    case E_LEOBODNAR:
    case E_SIMUCUBE: break;
    default: QV_LOG_INFO(Core::LOG_COMMON, c_szWheels, "Wheel family not handled"); break;
  }
}

void InputDriverPC::SetAllControllerMaxWheelAngle(uint32_t angle) {
  for (uint32_t i = 0; i < m_uiControllerCount; ++i) {
    Controller& controller = m_pControllers[i];
    if (DInputDevice(controller) == nullptr || controller.m_uiFamily != c_uiFamilySteeringWheel) continue;
    WheelAngles angles;
    if (!GetWheelAngles(i, angles.m_uiMinimum, angles.m_uiMaximum, angles.m_uiCurrent)) continue;
    m_fWheelAngleRatio = SanitiseRatio(WheelAngleRatio(angle, angles));
    SetControllerMaxWheelAngle(&controller, angle);
  }
}

void InputDriverPC::SetAllControllerMaxWheelAngleRatio(float ratio) {
  ratio = SanitiseRatio(ratio);
  for (uint32_t i = 0; i < m_uiControllerCount; ++i) {
    Controller& controller = m_pControllers[i];
    if (DInputDevice(controller) == nullptr || controller.m_uiFamily != c_uiFamilySteeringWheel) continue;
    m_fWheelAngleRatio = ratio;
    WheelAngles angles;
    if (GetWheelAngles(i, angles.m_uiMinimum, angles.m_uiMaximum, angles.m_uiCurrent))
      SetControllerMaxWheelAngle(&controller, WheelAngleAtRatio(ratio, angles));
  }
}

void InputDriverPC::BackupInitialWheelAngle() {
  for (uint32_t i = 0; i < m_uiControllerCount; ++i) {
    if (WheelFamilyFromVendor(VendorOfProductId(m_pControllers[i].m_uiProductId)) != E_LOGITECH) continue;
    uint32_t minimum = 0, maximum = 0, current = 0;
    if (GetWheelAngles(i, minimum, maximum, current)) m_uiInitialWheelAngle = current;
    return;
  }
}

void InputDriverPC::RestoreInitialWheelAngle() {
  for (uint32_t i = 0; i < m_uiControllerCount; ++i) {
    if (WheelFamilyFromVendor(VendorOfProductId(m_pControllers[i].m_uiProductId)) != E_LOGITECH) continue;
    uint32_t minimum = 0, maximum = 0, current = 0;
    if (!GetWheelAngles(i, minimum, maximum, current)) continue;
    if (minimum <= m_uiInitialWheelAngle && m_uiInitialWheelAngle <= maximum && maximum != 0)
      SetAllControllerMaxWheelAngle(m_uiInitialWheelAngle);
  }
}

ControllerDeviceGeneric* InputDriverPC::GetFFBDevice() const {
  for (uint32_t i = 0; i < m_uiControllerCount; ++i)
    if (m_pControllers[i].m_pDevice != nullptr && m_pControllers[i].m_pDevice->HasForceFeedback())
      return m_pControllers[i].m_pDevice;
  return nullptr;
}

}  // namespace Arvenne::Input
