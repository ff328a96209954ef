// The PC input driver's rules that need no device: how a joystick's kind
// and buttons make its device family, which maker a USB vendor id names, how
// raw readings become slot values, how a device object's forces become the
// five force-feedback effects, and what a wheel's lights, rumble motors and
// rotation range are given. One function per rule, so the driver and its
// tests ask the same one.
#pragma once

#include <cstdint>

#include "engine/input/controller_device.h"
#include "engine/input/input_enums.h"
#include "platform/input/input_adapter.h"

namespace Arvenne::Input {

// ---- devices ----------------------------------------------------------------------------------
// Families a slot takes (EnumDeviceFamily values).
constexpr uint32_t c_uiFamilyPad = 4;
constexpr uint32_t c_uiFamilySteeringWheel = 32;
constexpr uint32_t c_uiFamilyWheelAddOn = 64;

// The maker of a device from its USB vendor id (WheelFamily value).
int WheelFamilyFromVendor(uint16_t vendor);
// The vendor id of a slot's product id (vendor in the low 16 bits).
inline uint16_t VendorOfProductId(uint32_t productId) { return static_cast<uint16_t>(productId & 0xFFFF); }
// A joystick's product id: its product in the high 16 bits, its vendor in
// the low ones.
inline uint32_t JoystickProductId(uint16_t vendor, uint16_t product) {
  return static_cast<uint32_t>(product) << 16 | vendor;
}

// The family of a device read as a joystick: a wheel is a steering wheel
// (still to be set up); a throttle, a pad with fewer than 5 buttons, or one of
// the known pedal and shifter products an add-on; anything else a pad.
uint32_t JoystickDeviceFamily(Platform::JoystickType type, uint32_t buttonCount, uint32_t productId);

// Whether a device takes the controller role (a pad in the controller
// layout): SDL must know its layout, and it must not call itself a wheel, a
// throttle or a flight stick, which are read as joysticks whatever layout
// SDL has for them.
bool TakesControllerRole(const Platform::JoystickDeviceInfo& info);

// ---- readings ----------------------------------------------------------------------------------
// A signed 16-bit axis as -1 to 1 (-32768 reads -1).
float AxisValue(int32_t raw);
// A trigger (0 to 32767) as 0 to 1.
float TriggerValue(int32_t raw);
// The four directions (up, right, down, left; 1 or 0) of a hat angle in
// hundredths of a degree; a centred hat (or any angle above 36000) gives
// four zeros and a diagonal two ones.
void HatDirections(uint32_t hundredths, float (&directions)[4]);
// Copies a device's name into a slot's 128-byte field: at most 127 bytes,
// never ending inside a character, ill-formed bytes as '?'.
void CopyDeviceName(char (&out)[128], const char* name);

// ---- forces ----------------------------------------------------------------------------------
// The device object's forces (engine/input/controller_device.h) are sanitised
// when the game sets them; these rules sanitise again, as they may be handed
// any values.
using ForceValues = ControllerForces;

constexpr float c_fEffectScale = 10000.0f;
constexpr uint32_t c_uiLowSinePeriodUs = 100000;
constexpr uint32_t c_uiHighSinePeriodUs = 25000;

// The five effects that play the forces, in the range ±10000.
Platform::ForceEffectSet ComputeForceEffects(const ForceValues& forces);

// ---- wheel outputs without an effect channel --------------------------------------------------------
// The motor values (0 to 100) of a wheel's rumble motors: motor 0 from the
// high vibration, motor 1 from the low one.
void WheelRumbleMotors(const ForceValues& forces, uint32_t (&motors)[2]);
// The pedals' rumble motors (0 to 100).
void PedalRumbleMotors(const ForceValues& forces, uint32_t (&motors)[2]);
// How many of n rev lights a ratio lights; they light from the last one down.
uint32_t LitLightCount(uint32_t lightCount, float ratio);
// Light i on or off for a ratio (lights n - 1 down to n - lit are on).
bool IsLightLit(uint32_t light, uint32_t lightCount, float ratio);

// One digit of a wheel's display: a number, or a pattern of its seven
// segments (bit 0 the first segment).
struct WheelDisplayDigit {
  bool m_bNumber = false;
  int32_t m_iNumber = 0;
  uint8_t m_uiSegments = 0;
  bool m_bPoint = false;
};
// The first digit for a display value: v - 1 for a non-zero v, for 0 the
// pattern on, on, on, off, on, on, on with the point off.
WheelDisplayDigit WheelDisplayFirstDigit(int32_t value);

// A wheel's rotation range in degrees.
struct WheelAngles {
  uint32_t m_uiMinimum = 0;
  uint32_t m_uiMaximum = 0;
  uint32_t m_uiCurrent = 0;
};
// A wheel whose range is known only by the share the game set: 200 to 900
// degrees, the current angle at that share.
WheelAngles RatioWheelAngles(float ratio);
// The share of a range an angle stands at.
float WheelAngleRatio(uint32_t angle, const WheelAngles& angles);
// The angle at a share of a range.
uint32_t WheelAngleAtRatio(float ratio, const WheelAngles& angles);

}  // namespace Arvenne::Input
