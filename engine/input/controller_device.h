// The device object a platform driver keeps in a controller slot: its handle
// to the device and the device's outputs (force feedback, lights). The slot
// owns it and deletes it when the slot is reset or destroyed. The base only
// names what the driver's debug panel reaches; platforms derive their kinds.
#pragma once

#include <cstdint>

namespace Arvenne::Input {

class ControllerDeviceGeneric {
 public:
  virtual ~ControllerDeviceGeneric() = default;
  // Which platform kind (0 none; each platform numbers its own).
  virtual int GetType() const { return 0; }
  // The engine speed ratio (0 to 1) the device's lights show, and the push of
  // the lights to the device.
  virtual void SetRpmRatio(float ratio) {}
  virtual void UpdateLeds() {}
};

}  // namespace Arvenne::Input
