// The device objects the PC input driver keeps in its slots: a pad read in
// the controller layout (the XInput role), and a joystick, wheel, keyboard or
// mouse read as such (the DirectInput role). A joystick's object drives its
// force-feedback effects through the input adapter, and its wheel's lights,
// display and rim and pedal rumble through the maker's channel.
#pragma once

#include <cstdint>

#include "drivers/input/wheel_channel.h"
#include "engine/input/controller_device.h"
#include "platform/input/input_adapter.h"

namespace Arvenne::Input {

class ControllerDeviceXInput final : public ControllerDeviceGeneric {
 public:
  ControllerDeviceXInput(uint32_t user, Controller* owner) : ControllerDeviceGeneric(E_TYPE_XINPUT, owner), m_uiUser(user) {}
  uint32_t GetUser() const { return m_uiUser; }

 private:
  uint32_t m_uiUser = 0;
};

class ControllerDeviceDInput final : public ControllerDeviceGeneric {
 public:
  // What the object reads: a joystick (with the adapter's handle), or the
  // window's keyboard or mouse.
  enum Kind : uint8_t { E_KIND_JOYSTICK, E_KIND_KEYBOARD, E_KIND_MOUSE };

  ControllerDeviceDInput(Platform::InputAdapter* adapter, Platform::DeviceId device, Kind kind, Controller* owner);
  ~ControllerDeviceDInput() override;

  Kind GetKind() const { return m_eKind; }
  Platform::DeviceId GetDeviceId() const { return m_iDevice; }
  // The handle of a new plug of the same device (c_iNoDevice: none for now).
  void SetDeviceId(Platform::DeviceId device) { m_iDevice = device; }
  void SetHasForceFeedback(bool value) { m_bHasForceFeedback = value ? 1 : 0; }

  // The maker's channel; the object owns it.
  void SetChannel(WheelChannel* channel);
  WheelChannel* GetChannel() const { return m_pChannel; }

  void StopForces() override;
  void RestartForces() override;
  void CreateEffects() override;
  void ApplyForces() override;
  void UpdateLights() override;

  // An angle query the maker's channel cannot answer is logged once.
  bool m_bAngleQueryLogged = false;
  // Whether the reading is acquired (keyboard and mouse).
  bool m_bAcquired = false;

 private:
  Platform::InputAdapter* m_pAdapter = nullptr;
  Platform::DeviceId m_iDevice = Platform::c_iNoDevice;
  Kind m_eKind = E_KIND_JOYSTICK;
  WheelChannel* m_pChannel = nullptr;
};

}  // namespace Arvenne::Input
