// The platform-independent half of the input driver: a fixed table of
// controller slots and the per-update bookkeeping that turns state changes
// into frame events. A platform driver (the null driver that plays scripted
// input, the SDL driver) derives from it and fills the slots through their
// callbacks or directly; the input manager reads slots, states and events.
//
// Drivers are chosen by name at start-up: each platform driver registers a
// maker under its name ("Null", "SDL"), and CreateDriver makes the one the
// description names. Exactly one driver exists at a time (GetInstance).
//
// The driver holds no lock. All its operations run on the thread that
// samples input: the main thread, or the input manager's thread when
// sampling is threaded (engine/input/input_manager.h says how the two meet).
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/input/input_definitions.h"
#include "engine/input/input_enums.h"

namespace Arvenne::Input {

// Told when the driver finds a steering wheel, with its maker.
class SteeringDeviceListener {
 public:
  virtual ~SteeringDeviceListener() = default;
  virtual void OnSteeringDeviceDetected(const WheelFamily& family) = 0;
};

// Told when the driver finds a wheel display (rev lights, digits).
class DisplayDeviceListener {
 public:
  virtual ~DisplayDeviceListener() = default;
  virtual void OnDisplayDeviceDetected(ControllerDeviceGeneric* device) = 0;
};

// A slot's identity when a device is placed in it.
struct ControllerIdentity {
  uint32_t m_uiFamily = 0;
  uint32_t m_uiProductId = 0;
  uint32_t m_uiInstanceId = 0;
  int8_t m_iXInputUser = -1;
  const char* m_pName = "";
};

class InputDriver {
 public:
  using Factory = InputDriver* (*)();

  InputDriver();
  // Releases the slot table.
  virtual ~InputDriver();
  InputDriver(const InputDriver&) = delete;
  InputDriver& operator=(const InputDriver&) = delete;

  // ---- life -----------------------------------------------------------------------
  // Publishes the input enumerations to scripts and builds the slot table
  // from the description's slot descriptions (all of them must be given).
  virtual int Create(const InputDriverDesc& desc);
  // Runs each slot's destroy callback and frees the table. Safe after a
  // failed Create and when called twice.
  virtual int Destroy();
  // The platform opens its devices.
  virtual int Initialize() = 0;
  // One sample: flips the state buffers, runs the active slots' update
  // callbacks, builds the frame events. The delta is in milliseconds.
  virtual bool Update(float deltaMs);
  virtual bool Enumerate();

  // ---- parameters -------------------------------------------------------------------
  // False for a slot out of range or an id above 31.
  virtual bool GetControllerParameter(uint32_t slot, uint32_t id, int32_t& value) const;
  // Stores the value and marks the id changed; false as above.
  virtual bool SetControllerParameter(uint32_t slot, uint32_t id, int32_t value);

  // ---- wheels (platforms that drive wheels override them) --------------------------------
  virtual void SetAllControllerMaxWheelAngleRatio(float ratio) {}
  virtual void SetAllControllerMaxWheelAngle(uint32_t angle) {}
  virtual void SetControllerMaxWheelAngle(Controller* controller, uint32_t angle) {}
  virtual bool IsWheelAngleSupported() const { return false; }
  virtual bool GetWheelAngles(uint32_t& minimum, uint32_t& maximum, uint32_t& current) const { return false; }

  // ---- frame events -------------------------------------------------------------------
  virtual void ClearFrameEvents();
  virtual void GenerateFrameEvents();
  const Array<FrameEvent>& GetFrameEvents() const { return m_aFrameEvents; }
  // Copies this update's events of one type, in order.
  Array<FrameEvent> GetFrameEventsByType(FrameEvent::Type type) const;

  // ---- the single driver ---------------------------------------------------------------
  // Makes the driver the description names (when none exists) and creates
  // it; 0x10000 (logged) for a name no platform registered.
  static int CreateDriver(const InputDriverDesc& desc);
  // Destroys and deletes the driver; 0 when there is none.
  static int DestroyDriver();
  // The driver CreateDriver made, null before and after.
  static InputDriver* GetInstance() { return s_pInstance; }
  // Platforms register their maker at start-up. False (logged) for an empty
  // name, a null maker, a name taken, or a full table.
  static bool RegisterDriverType(const char* name, Factory factory);
  static bool IsDriverTypeRegistered(const char* name);

  // The slot layout every platform starts from when the description brings
  // none: 13 wheel-family slots of 160 inputs, the mouse (slot 13, 20
  // inputs), the keyboard (slot 14, 256 inputs) and a display slot of one.
  static void GetDefaultSlotDescs(ControllerSlotDesc (&descs)[c_uiMaxControllerCount]);

  // ---- slot bookkeeping -----------------------------------------------------------------
  // Null when there is no table, the slot is out of range or every slot is
  // counted already; else counts one more active controller.
  Controller* AddController(uint32_t slot);
  // Resets the slot and counts one active controller less.
  void RemoveController(uint32_t slot);
  // Resets the slot to its description (see input_driver.cpp); the device
  // object it held is deleted.
  void ResetController(uint32_t slot);
  // Places a device in a slot: identity and family, connected and acquired
  // bits, counted as active once; the slot's inputs are described from the
  // family's control names. For drivers whose devices need no platform
  // handle (scripted and test drivers). False for a slot out of range.
  bool ConnectController(uint32_t slot, const ControllerIdentity& identity);
  // Takes the connected and acquired bits away; identity and values stay, as
  // when a real device stops answering.
  bool DisconnectController(uint32_t slot);
  // Fills the slot's input descriptions from its family: a pad's axes,
  // buttons and hat directions, a keyboard's keys, a pointer's axes and
  // buttons, each named after its control.
  void DescribeInputsFromFamily(uint32_t slot);

  // First slot with that product and instance (0xFFFFFFFF: any instance), 16
  // when none.
  uint32_t FindControllerByGUID(uint32_t productId, uint32_t instanceId) const;
  // Family look-ups count only slots that hold a device.
  uint32_t GetControllerIDWithFamily(uint32_t family) const;
  Array<uint32_t> GetControllerPerFamily(const EnumDeviceFamily& family) const;
  int GetControllerCountPerFamily(const EnumDeviceFamily& family) const;
  Array<uint32_t> GetControllerPerFamily(uint32_t family) const;
  int GetControllerCountPerFamily(uint32_t family) const;
  void RetrieveActiveDeviceIdsWithGUIDProduct(uint32_t productId, Array<uint32_t>& out) const;
  bool IsControllerActive(uint32_t slot) const;
  bool IsControllerConnected(uint32_t slot) const;
  bool IsControllerWithGUIDInstanceActive(uint32_t instanceId, uint32_t family) const;
  bool IsControllerWithGUIDProductActive(uint32_t productId, uint32_t family) const;

  // ---- accessors (null, 0 or "" out of range) -----------------------------------------------
  Controller* GetController(uint32_t slot) const { return slot < m_uiControllerCount && m_pControllers ? &m_pControllers[slot] : nullptr; }
  Controller* GetControllerArray() const { return m_pControllers; }
  uint32_t GetControllerCount() const { return m_uiActiveControllerCount; }
  uint32_t GetControllerMaxCount() const { return m_uiControllerCount; }
  uint32_t GetControllerFamily(uint32_t slot) const;
  const char* GetControllerName(uint32_t slot) const;
  const char* GetControllerInputName(uint32_t slot, uint32_t input) const;
  uint32_t GetControllerGUIDProduct(uint32_t slot) const;
  uint32_t GetControllerGUIDInstance(uint32_t slot) const;
  uint32_t GetControllerStatus(uint32_t slot) const;
  uint32_t GetControllerInputCount(uint32_t slot) const;
  // The value in the current buffer; 0 for a slot or input out of range.
  float GetControllerState(uint32_t slot, uint32_t input) const;
  float GetControllerPreviousState(uint32_t slot, uint32_t input) const;
  // True on the update the value went from exactly 0 to exactly 1.
  bool GetControllerButtonState(uint32_t slot, uint32_t input) const;
  float GetLastDeltaTimeMs() const { return m_fLastDeltaTimeMs; }
  uint64_t GetLastUpdateFrame() const { return m_uiFrameCounter; }
  const WheelFamily& GetLastSteeringWheelFamilyDetected() const { return m_eLastSteeringWheelFamily; }
  uint32_t GetCurrentBufferIndex() const { return m_uiCurrentBuffer; }

  // Marks a slot's input ignored (evaluation reads 0) or not. False out of
  // range.
  bool SetControllerInputIgnored(uint32_t slot, uint32_t input, bool ignore);

  // ---- state buffers -----------------------------------------------------------------------
  // Carries the previous values forward when a device could not be read.
  void CopyControllerPreviousState(uint32_t slot);
  void CopyControllerPreviousState(uint32_t slot, uint32_t input);

  // ---- callbacks -----------------------------------------------------------------------------
  // A replaced argument is deleted unless the slot's description owns it.
  void SetControllerDetectCallback(uint32_t slot, ControllerCallback callback);
  void SetControllerDetectArg(uint32_t slot, ControllerCallbackArg* argument);
  void SetControllerUpdateCallback(uint32_t slot, ControllerCallback callback);
  void SetControllerUpdateArg(uint32_t slot, ControllerCallbackArg* argument);
  void SetControllerDestroyCallback(uint32_t slot, ControllerCallback callback);
  void SetControllerDestroyArg(uint32_t slot, ControllerCallbackArg* argument);

  // ---- errors ------------------------------------------------------------------------------
  // Push onto the driver's or a slot's stack of 16; a full stack marks its
  // last entry -1 instead. The count after the push.
  int AddError(int32_t code);
  int AddError(uint32_t slot, int32_t code);
  int32_t GetError(uint32_t index) const;
  int32_t GetError(uint32_t slot, uint32_t index) const;
  uint32_t GetErrorCount() const { return m_uiErrorCount; }
  uint32_t GetErrorCount(uint32_t slot) const;
  bool ClearErrorStack(uint32_t slot);
  bool ClearAllErrors();

  // ---- listeners ---------------------------------------------------------------------------
  void AddSteeringDeviceListener(SteeringDeviceListener* listener);
  void RemoveSteeringDeviceListener(SteeringDeviceListener* listener);
  void AddDisplayDeviceListener(DisplayDeviceListener* listener);
  void RemoveDisplayDeviceListener(DisplayDeviceListener* listener);
  void LaunchEvtSteeringDeviceDetected(const WheelFamily& family);
  void LaunchEvtLEDDisplayDeviceDetected(ControllerDeviceGeneric* device);

  // ---- debug ---------------------------------------------------------------------------------
  // The driver panel (a Dear ImGui window must be current): the last 16
  // events, the connected slots' inputs and the wheels' options.
  void ImguiDrawDebug();
  // The event history the panel shows, oldest first.
  static constexpr uint32_t c_uiDebugHistorySize = 16;
  int GetDebugEventHistory(FrameEvent (&events)[c_uiDebugHistorySize]) const;

 protected:
  // Called by Update once the slots' update callbacks have run and before
  // the frame events are built: drivers that fill the current buffers
  // themselves (scripted input) do it here.
  virtual void UpdateControllers() {}

  void InitController(uint32_t slot, const ControllerSlotDesc& desc);
  void DestroyController(Controller& controller);
  void SetCallbackArgument(uint32_t slot, ControllerCallbackKind kind, ControllerCallbackArg* argument);

  Array<FrameEvent> m_aFrameEvents;
  uint32_t m_uiDebugWheelAngle = 0;
  float m_fDebugEngineSpeed = 0.0f;
  uint32_t m_uiCurrentBuffer = 0;
  uint32_t m_uiControllerCount = 0;
  uint32_t m_uiActiveControllerCount = 0;
  uint32_t m_uiErrorCount = 0;
  int32_t m_aiErrors[c_uiErrorStackSize] = {};
  Controller* m_pControllers = nullptr;
  uint8_t m_bMouseCounted = 0;
  uint8_t m_bKeyboardCounted = 0;
  float m_fLastDeltaTimeMs = 0.0f;
  uint64_t m_uiFrameCounter = 0;
  Array<SteeringDeviceListener*> m_aSteeringListeners;
  Array<DisplayDeviceListener*> m_aDisplayListeners;
  WheelFamily m_eLastSteeringWheelFamily;
  // The debug panel's ring of the latest events.
  FrameEvent m_aDebugHistory[c_uiDebugHistorySize] = {};
  uint32_t m_uiDebugHistoryCount = 0;
  uint32_t m_uiDebugHistoryNext = 0;

 private:
  static inline InputDriver* s_pInstance = nullptr;
};

}  // namespace Arvenne::Input
