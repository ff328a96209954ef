// A wheel maker's own link to its wheels, for what no force-feedback channel
// carries: the rotation range, rev lights, the three-digit display and the
// rumble motors in wheel rims and pedals. The driver computes what to send
// and hands it here; the base answers "unsupported" to everything, which is
// all this platform has. A maker's link (or a test's recording channel)
// overrides what it can do, and the driver is given a factory making them.
#pragma once

#include <cstdint>

#include "drivers/input/input_driver_pc_rules.h"

namespace Arvenne::Input {

class WheelChannel {
 public:
  virtual ~WheelChannel() = default;

  // Connects to the wheel through the maker's link; false when there is none.
  virtual bool Open() { return false; }
  virtual void Close() {}
  virtual bool IsOpen() const { return false; }

  // The rotation range: bounds and current angle, in degrees.
  virtual bool GetAngles(WheelAngles& angles) { return false; }
  virtual bool SetAngle(uint32_t degrees) { return false; }

  // Rev lights of the rim, lit[i] for light i.
  virtual uint32_t GetRevLightCount() const { return 0; }
  virtual bool SendRevLights(const bool* lit, uint32_t count) { return false; }
  // The maker's own rev-light player: current share, first light's share,
  // red line's share.
  virtual bool PlayLeds(float current, float firstLight, float redLine) { return false; }

  virtual uint32_t GetDisplayDigitCount() const { return 0; }
  virtual bool SendDisplay(const WheelDisplayDigit* digits, uint32_t count) { return false; }

  // Motor values 0 to 100.
  virtual bool HasWheelRumble() const { return false; }
  virtual bool SendWheelRumble(uint32_t motor0, uint32_t motor1) { return false; }
  virtual bool HasPedalRumble() const { return false; }
  virtual bool SendPedalRumble(uint32_t motor0, uint32_t motor1) { return false; }
};

// Makes the channel of one wheel (WheelFamily value, product and instance
// ids); null means the base channel.
using WheelChannelFactory = WheelChannel* (*)(int wheelFamily, uint32_t productId, uint32_t instanceId);

}  // namespace Arvenne::Input
