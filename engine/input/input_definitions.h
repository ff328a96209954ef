// The records shared by the input driver and the input manager: controller
// slots and their descriptions, the per-input descriptions, the frame events
// a driver reports each update, and the description a driver is created with.
//
// A controller slot is one device position of the driver: a name and
// identity, a device family, and two state buffers of floats indexed by
// control identifier (engine/input/input_enums.h), the current one and the
// one before. Slot numbers run from 0 to 15; 16 means "no slot" everywhere.
#pragma once

#include <cstdint>

#include "engine/core/string.h"

namespace Arvenne::Input {

class InputDriver;
class ControllerDeviceGeneric;

constexpr uint32_t c_uiMaxControllerCount = 16;
// The slot number that names no slot (an unbound action, a failed look-up).
constexpr uint32_t c_uiNoController = 16;
// The control identifier that names no control.
constexpr uint32_t c_uiNoControllerInput = 0xFFFFFFFFu;
// Slots the default table gives the system mouse and keyboard.
constexpr uint32_t c_uiMouseSlot = 13;
constexpr uint32_t c_uiKeyboardSlot = 14;
constexpr uint32_t c_uiControllerParameterCount = 32;
constexpr uint32_t c_uiErrorStackSize = 16;
constexpr uint32_t c_uiControllerNameSize = 128;

// Bits of a slot's status word.
enum ControllerStatus : uint32_t {
  E_CONTROLLER_STATUS_ACTIVE = 0x01,
  E_CONTROLLER_STATUS_CONNECTED = 0x02,
  E_CONTROLLER_STATUS_ACQUIRED = 0x10,
};

// Slot parameters with a meaning of their own; the others are free.
enum ControllerParameterId : uint32_t {
  E_CONTROLLER_PARAM_VIBRATION = 0,   // vibration enabled (pads), 0 or 1
  E_CONTROLLER_PARAM_READ_ENABLED = 2,  // keyboard and mouse read while 1
  E_CONTROLLER_PARAM_OWNER = 3,       // free value: the input manager keeps the owning player here
  E_CONTROLLER_PARAM_MOTOR_FIRST = 25,  // 25 to 28: motor speeds, 0 to 65535
  E_CONTROLLER_PARAM_MOTOR_LAST = 28,
  E_CONTROLLER_PARAM_EXCLUSIVE = 31,  // exclusive use of keyboard or mouse, 0 or 1
};

// Kinds of a slot's inputs.
enum InputType : int32_t {
  E_INPUT_TYPE_AXIS = 0,
  E_INPUT_TYPE_BUTTON = 1,
  E_INPUT_TYPE_POV = 2,
  E_INPUT_TYPE_KEY = 3,
};

// One input of a slot: where its value lives in the state buffers. Its name
// is kept apart (Controller::m_pInputNames), so the descriptions that every
// update walks stay a few to a cache line.
struct InputDescription {
  int32_t m_iType = E_INPUT_TYPE_AXIS;
  int32_t m_iStateIndex = -1;  // -1: the input has no state
  int32_t m_iOwner = static_cast<int32_t>(c_uiNoController);
  // Set on the control a player pressed to join, so that press is not also
  // taken as an action; evaluation then reads 0. Written through
  // InputDriver::SetControllerInputIgnored, which keeps the slot's count.
  uint8_t m_bIgnore = 0;
  uint64_t m_uiData = 0;  // where the platform reads it in the device's raw state

  void Reset() { *this = InputDescription(); }
};

// The name of one input.
struct InputName {
  char m_acText[c_uiControllerNameSize] = {};
};

// Per-slot data handed to a slot's callbacks. Owned by the slot that holds
// it; platforms derive their own.
class ControllerCallbackArg {
 public:
  virtual ~ControllerCallbackArg() = default;
};

// A slot callback: the driver, the slot, the slot's argument for it.
using ControllerCallback = bool (*)(InputDriver* driver, uint32_t slot, ControllerCallbackArg* argument);

// Which of a slot's four callbacks.
enum ControllerCallbackKind : int {
  E_CONTROLLER_CALLBACK_CREATE,
  E_CONTROLLER_CALLBACK_DETECT,
  E_CONTROLLER_CALLBACK_UPDATE,
  E_CONTROLLER_CALLBACK_DESTROY,
  E_CONTROLLER_CALLBACK_COUNT
};

// How one slot starts. The slot keeps a copy; arguments given here belong to
// the slot from then on and are deleted when the driver is destroyed.
struct ControllerSlotDesc {
  uint32_t m_uiFamily = 0;       // EnumDeviceFamily value
  uint16_t m_uiInputCount = 0;   // floats per state buffer
  uint8_t m_bActive = 0;         // the slot starts with the active bit
  ControllerCallback m_apCallbacks[E_CONTROLLER_CALLBACK_COUNT] = {};
  ControllerCallbackArg* m_apArguments[E_CONTROLLER_CALLBACK_COUNT] = {};
};

// One controller slot of the driver.
struct Controller {
  uint32_t m_uiIndex = 0;
  ControllerSlotDesc* m_pDesc = nullptr;  // owned copy
  uint32_t m_uiPreviousStatus = 0;
  uint32_t m_uiStatus = 0;
  uint32_t m_uiFamily = 0;
  uint16_t m_uiInputCount = 0;
  char m_acName[c_uiControllerNameSize] = {};
  // For USB devices: vendor id in the low 16 bits, product id in the high.
  uint32_t m_uiProductId = 0;
  // The instance; the user index for XInput pads.
  uint32_t m_uiInstanceId = 0;
  ControllerCallback m_apCallbacks[E_CONTROLLER_CALLBACK_COUNT] = {};
  ControllerCallbackArg* m_apArguments[E_CONTROLLER_CALLBACK_COUNT] = {};
  ControllerDeviceGeneric* m_pDevice = nullptr;  // owned
  uint32_t m_uiParameterChanged = 0;  // bit n: parameter n written since its consumer applied it
  uint16_t m_uiErrorCount = 0;
  int32_t m_aiParameters[c_uiControllerParameterCount] = {};
  int32_t m_aiErrors[c_uiErrorStackSize] = {};
  float* m_pCurrentState = nullptr;
  float* m_apStates[2] = {};  // owned, m_uiInputCount floats each
  int8_t m_iXInputUser = -1;
  InputDescription* m_pInputs = nullptr;  // owned, m_uiInputCount entries
  InputName* m_pInputNames = nullptr;     // owned, m_uiInputCount entries
  uint32_t m_uiAxisCount = 0;
  uint32_t m_uiSliderCount = 0;
  uint32_t m_uiButtonCount = 0;
  uint32_t m_uiPovCount = 0;
  uint8_t m_bInputDisabled = 0;
  // Inputs whose m_bIgnore is set; evaluation looks at the flags only then.
  uint32_t m_uiIgnoredInputCount = 0;

  bool IsActive() const { return (m_uiStatus & E_CONTROLLER_STATUS_ACTIVE) != 0; }
  bool IsConnected() const { return (m_uiStatus & E_CONTROLLER_STATUS_CONNECTED) != 0; }
  // A device sits in the slot: it is connected, or a device object stays in
  // it while the device cannot be read. The default table's empty slots
  // carry a family but hold nothing, so family look-ups ask this.
  bool HoldsDevice() const { return IsConnected() || m_pDevice != nullptr; }
};

// What a driver reports about one slot in one update.
struct FrameEvent {
  enum Type : int32_t { E_PLUGGED = 0, E_UNPLUGGED = 1, E_STATE_CHANGE = 2 };

  Type m_eType = E_PLUGGED;
  int32_t m_iController = 0;
  int32_t m_iInput = 0;     // state changes only: the input description's index
  float m_fDelta = 0.0f;    // current minus previous value
  float m_fState = 0.0f;    // current value
};

// How the engine creates the driver.
struct InputDriverDesc {
  uint32_t m_uiControllerCount = 0;                  // 0 with no table: the driver's 16 defaults
  const ControllerSlotDesc* m_pSlotDescs = nullptr;  // m_uiControllerCount entries
  void* m_pWindow = nullptr;
  uint8_t m_bKeyboardMouseReadEnabled = 1;  // parameter 2 of the keyboard and mouse slots
  uint8_t m_bKeyboardExclusive = 1;         // parameter 31 of the keyboard slot
  uint8_t m_bMouseExclusive = 1;            // parameter 31 of the mouse slot
  // The driver kind ("Null", "SDL"); empty is "Null".
  String m_sDriver;
  // A scripted input stream for drivers that play one (a virtual path).
  String m_sScript;

  // Reads "Driver" and "Script" from the settings table "Engine.Input" on the
  // global script host, keeping what is there for missing keys.
  void ReadEngineSettings();
};

}  // namespace Arvenne::Input
