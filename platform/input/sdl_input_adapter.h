// The input adapter over SDL2: joysticks and game controllers, their rumble
// motors, force feedback through SDL's haptic devices, and a window's
// keyboard and mouse. Only its source includes SDL.
//
// Device arrivals and removals and the mouse wheel are seen through an SDL
// event watch, so they are caught whoever drains the event queue. Until a
// window is given, nobody else pumps SDL's events: the adapter pumps them
// itself and drops the joystick events it does not read. Once the window
// layer hands its window over, it owns the pump and the queue.
#pragma once

#include <atomic>

#include "platform/input/input_adapter.h"

namespace Arvenne::Platform {

class SdlInputAdapter final : public InputAdapter {
 public:
  SdlInputAdapter();
  ~SdlInputAdapter() override;
  SdlInputAdapter(const SdlInputAdapter&) = delete;
  SdlInputAdapter& operator=(const SdlInputAdapter&) = delete;

  // SDL's joystick, game-controller and force-feedback services for the whole
  // process, started ahead of any adapter (the engine does it first thing,
  // before its windows and settings). Once loaded they stay for the life of
  // the process; adapters take their own reference on top. False, with
  // SDL's text in GetServicesError, when the joystick services cannot start;
  // force feedback failing to start is not a failure.
  static bool LoadServices();
  static bool AreServicesLoaded();
  static const char* GetServicesError();

  bool Start() override;
  void Stop() override;
  bool IsStarted() const override { return m_bStarted; }
  bool HasHaptics() const override { return m_bHaptics; }
  const char* GetLastError() const override { return m_acLastError; }

  bool PollDeviceChanges() override;
  int GetJoystickCount() override;
  bool GetJoystickInfo(int index, JoystickDeviceInfo& info) override;
  DeviceId OpenJoystick(int index, bool asGameController) override;
  void CloseJoystick(DeviceId device) override;
  bool IsAttached(DeviceId device) override;
  bool GetCaps(DeviceId device, JoystickCaps& caps) override;
  bool ReadGameController(DeviceId device, GameControllerState& state) override;
  bool ReadJoystick(DeviceId device, JoystickState& state) override;

  bool SetRumble(DeviceId device, uint16_t low, uint16_t high) override;
  bool SetTriggerRumble(DeviceId device, uint16_t left, uint16_t right) override;

  bool CreateEffects(DeviceId device) override;
  bool UpdateEffects(DeviceId device, const ForceEffectSet& effects) override;
  bool StartEffects(DeviceId device) override;
  bool StopEffects(DeviceId device) override;

  void SetWindow(void* window) override { m_pWindow = window; }
  bool HasWindow() const override;
  bool ReadKeyboard(KeyboardState& state) override;
  bool ReadMouse(MouseState& state) override;
  bool SetKeyboardExclusive(bool exclusive) override;
  bool SetMouseExclusive(bool exclusive) override;

  // SDL's event watch (internal).
  void OnEvent(const void* event);

 private:
  struct OpenDevice;
  struct KnownDevice {
    int32_t m_iInstance = -1;
    uint32_t m_uiStableId = 0;
  };
  static constexpr int c_iMaxOpenDevices = 32;
  static constexpr int c_iMaxKnownDevices = 64;

  OpenDevice* FindDevice(DeviceId device);
  void CloseDevice(OpenDevice& device);
  void SetError(const char* prefix);
  void ForgetInstance(int32_t instance);
  uint32_t StableIdFor(int index);

  OpenDevice* m_pDevices = nullptr;  // c_iMaxOpenDevices entries
  KnownDevice m_aKnown[c_iMaxKnownDevices];
  void* m_pWindow = nullptr;
  bool m_bStarted = false;
  bool m_bHaptics = false;
  bool m_bMouseExclusive = false;
  std::atomic<bool> m_bDevicesChanged{false};
  // Removed instances are forgotten on the polling thread, not in the watch.
  std::atomic<int32_t> m_aiRemoved[c_iMaxKnownDevices];
  std::atomic<int32_t> m_iWheelMilli{0};  // 1/1000 of a notch
  char m_acLastError[256] = {};
};

// The keyboard table's scan code of an SDL scancode; 0 when the key has no
// row there.
uint8_t SdlScancodeToKeyCode(int scancode);

}  // namespace Arvenne::Platform
