// An input adapter for the PC driver's tests: devices are plugged and
// unplugged by hand, their readings set directly, and what the driver sends
// (rumble, effects, exclusive use) is recorded.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/input/input_adapter.h"

namespace Arvenne::Input::Testing {

class FakeInputAdapter : public Platform::InputAdapter {
 public:
  struct Device {
    Platform::JoystickDeviceInfo info;
    Platform::JoystickCaps caps;
    Platform::GameControllerState pad;
    Platform::JoystickState joystick;
    bool plugged = true;
    int plug = 0;  // which plug of the device an opened handle belongs to
  };
  struct Opened {
    int device = -1;
    int plug = 0;
    bool asController = false;
    bool open = false;
  };

  // ---- the test's side -------------------------------------------------------------------
  // Adds a device and returns its number.
  int AddPad(uint32_t stableId, const char* name = "Pad") {
    Device d;
    d.info.m_uiStableId = stableId;
    d.info.m_uiVendor = 0x045E;
    d.info.m_uiProduct = 0x02EA;
    d.info.m_eType = Platform::JoystickType::GAMECONTROLLER;
    d.info.m_bGameController = true;
    std::snprintf(d.info.m_acName, sizeof(d.info.m_acName), "%s", name);
    d.caps.m_uiAxisCount = 6;
    d.caps.m_uiButtonCount = 15;
    d.caps.m_bRumble = true;
    d.caps.m_bTriggerRumble = true;
    return Add(d);
  }
  int AddJoystick(uint32_t stableId, Platform::JoystickType type, uint16_t vendor, uint16_t product,
                  uint32_t buttons, uint32_t hats, bool haptic, const char* name = "Stick") {
    Device d;
    d.info.m_uiStableId = stableId;
    d.info.m_uiVendor = vendor;
    d.info.m_uiProduct = product;
    d.info.m_eType = type;
    std::snprintf(d.info.m_acName, sizeof(d.info.m_acName), "%s", name);
    d.caps.m_uiAxisCount = 3;
    d.caps.m_uiButtonCount = buttons;
    d.caps.m_uiHatCount = hats;
    d.caps.m_bHaptic = haptic;
    return Add(d);
  }
  void Unplug(int device) {
    devices[device].plugged = false;
    changed = true;
  }
  void Replug(int device) {
    devices[device].plugged = true;
    ++devices[device].plug;
    changed = true;
  }

  std::vector<Device> devices;
  std::vector<Opened> opened;
  bool startFails = false;
  bool started = false;
  bool haptics = true;
  bool changed = false;
  bool window = false;
  Platform::KeyboardState keyboard;
  Platform::MouseState mouse;
  int keyboardExclusiveCalls = 0;
  bool keyboardExclusive = false;
  int mouseExclusiveCalls = 0;
  bool mouseExclusive = false;
  struct Rumble {
    Platform::DeviceId device;
    uint16_t a, b;
  };
  std::vector<Rumble> rumbles;
  std::vector<Rumble> triggerRumbles;
  int createEffects = 0;
  int startEffects = 0;
  int stopEffects = 0;
  std::vector<Platform::ForceEffectSet> effectUpdates;

  // ---- the adapter -------------------------------------------------------------------------
  bool Start() override {
    if (startFails) return false;
    started = true;
    return true;
  }
  void Stop() override {
    for (Opened& o : opened) o.open = false;
    started = false;
  }
  bool IsStarted() const override { return started; }
  bool HasHaptics() const override { return haptics; }
  const char* GetLastError() const override { return startFails ? "no joystick service here" : ""; }

  bool PollDeviceChanges() override {
    const bool was = changed;
    changed = false;
    return was;
  }
  int GetJoystickCount() override { return static_cast<int>(Attached().size()); }
  bool GetJoystickInfo(int index, Platform::JoystickDeviceInfo& info) override {
    const std::vector<int> attached = Attached();
    if (index < 0 || index >= static_cast<int>(attached.size())) return false;
    info = devices[attached[index]].info;
    return true;
  }
  Platform::DeviceId OpenJoystick(int index, bool asGameController) override {
    const std::vector<int> attached = Attached();
    if (index < 0 || index >= static_cast<int>(attached.size())) return Platform::c_iNoDevice;
    const int device = attached[index];
    opened.push_back({device, devices[device].plug, asGameController && devices[device].info.m_bGameController, true});
    return static_cast<Platform::DeviceId>(opened.size() - 1);
  }
  void CloseJoystick(Platform::DeviceId id) override {
    if (Valid(id)) opened[id].open = false;
  }
  bool IsAttached(Platform::DeviceId id) override { return Live(id); }
  bool GetCaps(Platform::DeviceId id, Platform::JoystickCaps& caps) override {
    if (!Valid(id) || !opened[id].open) return false;
    caps = devices[opened[id].device].caps;
    return true;
  }
  bool ReadGameController(Platform::DeviceId id, Platform::GameControllerState& state) override {
    if (!Live(id) || !opened[id].asController) return false;
    state = devices[opened[id].device].pad;
    return true;
  }
  bool ReadJoystick(Platform::DeviceId id, Platform::JoystickState& state) override {
    if (!Live(id)) return false;
    state = devices[opened[id].device].joystick;
    return true;
  }
  bool SetRumble(Platform::DeviceId id, uint16_t low, uint16_t high) override {
    rumbles.push_back({id, low, high});
    return Live(id);
  }
  bool SetTriggerRumble(Platform::DeviceId id, uint16_t left, uint16_t right) override {
    triggerRumbles.push_back({id, left, right});
    return Live(id);
  }
  bool CreateEffects(Platform::DeviceId id) override {
    ++createEffects;
    return Live(id) && devices[opened[id].device].caps.m_bHaptic;
  }
  bool UpdateEffects(Platform::DeviceId id, const Platform::ForceEffectSet& effects) override {
    effectUpdates.push_back(effects);
    return Live(id);
  }
  bool StartEffects(Platform::DeviceId id) override {
    ++startEffects;
    return Live(id);
  }
  bool StopEffects(Platform::DeviceId id) override {
    ++stopEffects;
    return Live(id);
  }
  void SetWindow(void* handle) override { window = handle != nullptr; }
  bool HasWindow() const override { return window; }
  bool ReadKeyboard(Platform::KeyboardState& state) override {
    state = keyboard;
    return window;
  }
  bool ReadMouse(Platform::MouseState& state) override {
    state = mouse;
    mouse.m_iX = mouse.m_iY = mouse.m_iWheel = 0;  // motion is read once
    return window;
  }
  bool SetKeyboardExclusive(bool exclusive) override {
    ++keyboardExclusiveCalls;
    keyboardExclusive = exclusive;
    return window;
  }
  bool SetMouseExclusive(bool exclusive) override {
    ++mouseExclusiveCalls;
    mouseExclusive = exclusive;
    return window;
  }

 private:
  int Add(const Device& d) {
    devices.push_back(d);
    changed = true;
    return static_cast<int>(devices.size() - 1);
  }
  std::vector<int> Attached() const {
    std::vector<int> list;
    for (size_t i = 0; i < devices.size(); ++i)
      if (devices[i].plugged) list.push_back(static_cast<int>(i));
    return list;
  }
  bool Valid(Platform::DeviceId id) const { return id >= 0 && id < static_cast<int>(opened.size()); }
  bool Live(Platform::DeviceId id) const {
    if (!Valid(id) || !opened[id].open) return false;
    const Device& d = devices[opened[id].device];
    return d.plugged && d.plug == opened[id].plug;
  }
};

}  // namespace Arvenne::Input::Testing
