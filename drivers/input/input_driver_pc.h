// The PC input driver ("Driver" = "SDL" in "Engine.Input"): fills the
// controller slots from the machine's devices through the input adapter
// (platform/input), SDL2 by default.
//
// Devices take one of two roles, and a slot reads the same either way:
// - a pad SDL knows the layout of takes a controller role, one of four users
//   (0 to 3), with the fixed product id 0x028E045E, the user as its instance
//   and the pad layout (sticks 0-3, triggers 4-5, buttons 16-25, pad 144-147).
//   A fifth pad, or every pad while "XInputAsDInput" is true, is read as a
//   joystick;
// - every other device is read as a joystick: eight axes at 0-7, up to 128
//   buttons from 16, up to four hats at 144 + 4k. Its family comes from its
//   kind (input_driver_pc_rules.h); a wheel is set up with its maker's
//   channel and force feedback, or becomes a pad when that fails (Logitech
//   wheels stay wheels).
// A device keeps its slot while unplugged, with its last values, and comes
// back to it. The window's keyboard (slot 14) and mouse (slot 13) are read
// only while a window is given; headless they stay unconnected.
//
// Device arrivals and removals, seen by the adapter or told by the window
// (OnDeviceChange), re-enumerate during the next Update, which reports them
// as plugged or unplugged. Focus changes (from the
// window) are applied by the next Update too: a wheel's and an add-on's
// values stop changing while the window has no focus, and pads read neutral
// only while "Disable XInput on focus loss" is set. The rest runs on the
// thread that samples input.
#pragma once

#include <atomic>
#include <cstdint>

#include "drivers/input/controller_device_pc.h"
#include "drivers/input/input_driver_pc_rules.h"
#include "drivers/input/wheel_channel.h"
#include "engine/input/input_driver.h"
#include "platform/input/input_adapter.h"

namespace Arvenne::Input {

class InputDriverPC : public InputDriver {
 public:
  static constexpr uint32_t c_uiUserCount = 4;
  static constexpr uint32_t c_uiXInputProductId = 0x028E045E;
  static constexpr uint32_t c_uiKeyboardProductId = 0x10000001;
  static constexpr uint32_t c_uiMouseProductId = 0x10000002;
  static constexpr uint32_t c_uiMaxButtons = 128;
  static constexpr uint32_t c_uiMaxHats = 4;

  // Starts the machine's pad, joystick and force-feedback services (SDL's)
  // for the process; the engine calls it first thing, before any manager.
  // False, with the error "Could not load a valid xinput version" and the
  // reason logged, when they cannot start: the driver then fails to
  // initialise too.
  static bool LoadXInput();

  // Over SDL2.
  InputDriverPC();
  // Over another adapter (tests); the driver does not own it.
  explicit InputDriverPC(Platform::InputAdapter* adapter);
  ~InputDriverPC() override;

  int Create(const InputDriverDesc& desc) override;
  int Destroy() override;
  int Initialize() override;
  bool Update(float deltaMs) override;
  bool Enumerate() override;
  // Ids 0, 2 and 31 store 0 or 1; 3 any value; 25 to 28 a motor speed up to
  // 65535; every other id fails and stores nothing.
  bool SetControllerParameter(uint32_t slot, uint32_t id, int32_t value) override;

  // ---- wheels ------------------------------------------------------------------------------
  void SetAllControllerMaxWheelAngleRatio(float ratio) override;
  void SetAllControllerMaxWheelAngle(uint32_t angle) override;
  void SetControllerMaxWheelAngle(Controller* controller, uint32_t angle) override;
  void SetControllerMaxWheelAngle(uint32_t slot, uint32_t angle) { SetControllerMaxWheelAngle(GetController(slot), angle); }
  void ResetAllControllerCurrentMaxWheelAngle() {}
  bool IsWheelAngleSupported() const override;
  bool IsWheelAngleSupported(uint32_t slot) const;
  bool GetWheelAngles(uint32_t& minimum, uint32_t& maximum, uint32_t& current) const override;
  bool GetWheelAngles(uint32_t slot, uint32_t& minimum, uint32_t& maximum, uint32_t& current) const;
  void BackupInitialWheelAngle();
  void RestoreInitialWheelAngle();
  // The device object of the first slot with force feedback, or null.
  ControllerDeviceGeneric* GetFFBDevice() const;
  static WheelFamily GetDeviceWheelFamilyFromGUIDProduct(uint32_t productId);
  float GetWheelAngleRatio() const { return m_fWheelAngleRatio; }
  uint32_t GetInitialWheelAngle() const { return m_uiInitialWheelAngle; }
  // Where the wheels' maker channels come from (null: the base channel,
  // which supports nothing).
  void SetWheelChannelFactory(WheelChannelFactory factory) { m_pfnChannelFactory = factory; }

  // ---- window, focus and arrivals -----------------------------------------------------------
  // The window whose keyboard and mouse are read (an SDL window); null for
  // none. Re-applies the keyboard's exclusive use.
  void SetWindowHandle(void* window);
  void* GetWindowHandle() const { return m_pWindow; }
  // From the window's thread; applied by the next Update.
  void OnFocusChange(bool focused);
  void OnDeviceChange() { SetDevicesRefreshNeeded(true); }
  void SetDevicesRefreshNeeded(bool needed) { m_bDevicesRefreshNeeded.store(needed, std::memory_order_release); }
  void SetDisableXInputOnFocusLoss(bool disable) { m_bDisableXInputOnFocusLoss = disable; }
  bool ShouldDisableXInputOnFocusLoss() const { return m_bDisableXInputOnFocusLoss; }
  Platform::InputAdapter* GetAdapter() const { return m_pAdapter; }

  // ---- slots -------------------------------------------------------------------------------------
  bool IsControllerBinded(uint32_t slot) const { return slot < 64 && (m_uiBoundMask >> slot & 1u) != 0; }
  bool IsControllerPresentInEnum(uint32_t slot) const { return slot < 64 && (m_uiPresentMask >> slot & 1u) != 0; }
  bool IsConnected(uint32_t slot) const { return IsControllerConnected(slot); }
  Controller* GetControllerWithGUID(uint32_t productId) const;
  const char* GetDeviceNameFromGUIDProduct(uint32_t productId) const;
  // The slot of user 0-3, or 16.
  uint32_t GetXInputUserSlot(uint32_t user) const;
  // The slot a joystick takes: the one that held it (same product and
  // instance), else the first unbound one; null when none is free.
  Controller* GetDInputControllerSlot(uint32_t productId, uint32_t instanceId);
  // The slot of a pad's user: the one that holds it, else the first unbound.
  Controller* GetXinputControllerSlot(uint32_t user);
  // Seats the four users' pads in their slots (nothing while
  // "XInputAsDInput" is true).
  void EnumerateXInputControllers();
  void AddXInputController(uint32_t slot, uint32_t user);
  void RemoveXInputController(uint32_t slot, uint32_t user);
  void RemoveDInputController(uint32_t slot);
  void RemoveAllControllers();
  Controller* AddPCController(uint32_t slot) { return AddController(slot); }
  // Returns the slot to its description's active state, one device fewer.
  void RemovePCController(uint32_t slot);
  void BindController(uint32_t slot, bool bound);
  void AddControllerPresence(uint32_t slot) {
    if (slot < 64) m_uiPresentMask |= uint64_t{1} << slot;
  }

  // ---- slot callbacks (public for the slot table) ------------------------------------------------------------
  static bool KeyboardDetect(InputDriver* driver, uint32_t slot, ControllerCallbackArg* argument);
  static bool MouseDetect(InputDriver* driver, uint32_t slot, ControllerCallbackArg* argument);
  static bool KeyboardUpdate(InputDriver* driver, uint32_t slot, ControllerCallbackArg* argument);
  static bool MouseUpdate(InputDriver* driver, uint32_t slot, ControllerCallbackArg* argument);
  static bool JoystickUpdate(InputDriver* driver, uint32_t slot, ControllerCallbackArg* argument);
  static bool XInputUpdate(InputDriver* driver, uint32_t slot, ControllerCallbackArg* argument);
  static bool DInputRelease(InputDriver* driver, uint32_t slot, ControllerCallbackArg* argument);

 protected:
  void UpdateControllers() override;

 private:
  struct UserSeat {
    bool m_bKnown = false;      // a pad has held this user
    uint32_t m_uiStableId = 0;  // the adapter's id of that pad
    Platform::DeviceId m_iDevice = Platform::c_iNoDevice;
  };

  // The detection of the keyboard (true) or the mouse: a window to read it
  // through, a fresh device described input by input, its cooperative level.
  bool DetectKeyboardOrMouse(uint32_t slot, bool keyboard);
  void EnumerateJoysticks();
  void EnumControllerCallback(int index, const Platform::JoystickDeviceInfo& info);
  bool EnumDirectInputController(int index, const Platform::JoystickDeviceInfo& info, uint32_t slot);
  bool PrepareDInputController(int index, Platform::DeviceId& device, Platform::JoystickCaps& caps, uint32_t slot);
  bool AddDInputController(const Platform::JoystickDeviceInfo& info, Platform::DeviceId device,
                           const Platform::JoystickCaps& caps, uint32_t slot);
  bool FinalizeDInputController(const Platform::JoystickDeviceInfo& info, uint32_t slot);
  bool EnumDirectInputSteeringWheel(uint32_t slot);
  // Whether a slot can hold a joystick or pad (not the keyboard's or the
  // mouse's, and room for every control of one).
  bool IsJoystickSlot(uint32_t slot) const;
  void SetState(Controller& controller, uint32_t index, float value);
  void ApplyFocus();
  void SendVibration(Controller& controller, Platform::DeviceId device);
  WheelChannel* MakeChannel(int wheelFamily, uint32_t productId, uint32_t instanceId) const;
  bool ChannelWheelAngles(const Controller& controller, ControllerDeviceDInput& device, WheelAngles& angles) const;
  static bool ReadDeviceEnabled(const Controller& controller);

  Platform::InputAdapter* m_pAdapter = nullptr;
  Platform::InputAdapter* m_pOwnedAdapter = nullptr;
  void* m_pWindow = nullptr;
  float m_fWheelAngleRatio = 0.17f;
  uint32_t m_uiInitialWheelAngle = 0;
  bool m_bDisableXInputOnFocusLoss = true;
  std::atomic<bool> m_bDevicesRefreshNeeded{false};
  uint64_t m_uiBoundMask = 0;
  uint64_t m_uiPresentMask = 0;
  // 1 gained, 0 lost, -1 nothing new: written by the window, read by Update.
  std::atomic<int> m_iFocusChange{-1};
  bool m_bFocused = true;
  // Pads answer (XInput enabled): false while focus is lost and the switch says so.
  bool m_bXInputEnabled = true;
  bool m_bMenuEntryAdded = false;
  UserSeat m_aUsers[c_uiUserCount];
  WheelChannelFactory m_pfnChannelFactory = nullptr;
};

}  // namespace Arvenne::Input
