#include "drivers/input/input_driver_pc_rules.h"

#include <cmath>
#include <cstring>

#include "engine/core/unicode.h"

namespace Arvenne::Input {

int WheelFamilyFromVendor(uint16_t vendor) {
  switch (vendor) {
    case 0x044F: return 2;  // THRUSTMASTER
    case 0x046D: return 1;  // LOGITECH
    case 0x0EB7: return 3;  // FANATEC
    case 0x16D0:
    case 0xF055: return 6;  // SIMUCUBE
    case 0x1DD2: return 5;  // LEOBODNAR
    case 0x1FC9: return 4;  // SIMXPERIENCE
    default: return 0;      // UNKNOWN
  }
}

uint32_t JoystickDeviceFamily(Platform::JoystickType type, uint32_t buttonCount, uint32_t productId) {
  if (type == Platform::JoystickType::WHEEL) return c_uiFamilySteeringWheel;
  if (type == Platform::JoystickType::THROTTLE) return c_uiFamilyWheelAddOn;
  if (type == Platform::JoystickType::GAMECONTROLLER && buttonCount < 5) return c_uiFamilyWheelAddOn;
  // Pedal sets and shifters that call themselves something else.
  if (productId == 0x10611DD2 || productId == 0x21061DD2 || productId == 0x8B0210C4) return c_uiFamilyWheelAddOn;
  return c_uiFamilyPad;
}

bool TakesControllerRole(const Platform::JoystickDeviceInfo& info) {
  if (!info.m_bGameController) return false;
  switch (info.m_eType) {
    case Platform::JoystickType::WHEEL:
    case Platform::JoystickType::THROTTLE:
    case Platform::JoystickType::FLIGHT_STICK: return false;
    default: return true;
  }
}

float AxisValue(int32_t raw) {
  const float value = static_cast<float>(raw) * (1.0f / 32767.0f);
  return value < -1.0f ? -1.0f : (value > 1.0f ? 1.0f : value);
}

float TriggerValue(int32_t raw) {
  const float value = static_cast<float>(raw) * (1.0f / 32767.0f);
  return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
}

void HatDirections(uint32_t h, float (&directions)[4]) {
  if (h > 36000) {
    directions[0] = directions[1] = directions[2] = directions[3] = 0.0f;
    return;
  }
  directions[0] = (h <= 4500 || h >= 31500) ? 1.0f : 0.0f;
  directions[1] = (h >= 4500 && h <= 13500) ? 1.0f : 0.0f;
  directions[2] = (h >= 13500 && h <= 22500) ? 1.0f : 0.0f;
  directions[3] = (h >= 22500 && h <= 31500) ? 1.0f : 0.0f;
}

void CopyDeviceName(char (&out)[128], const char* name) {
  uint32_t used = 0;
  const char* cursor = name ? name : "";
  while (*cursor != '\0') {
    const char* start = cursor;
    uint32_t glyph = 0;
    uint32_t length = 1;
    // An ill-formed piece reads as U+FFFD; its bytes must not reach the
    // slot, a '?' stands for it. A U+FFFD really written stays.
    if (Core::Unicode::ReadUTF8Glyph(glyph, cursor)) {
      length = static_cast<uint32_t>(cursor - start);
      if (glyph == 0xFFFD && !(length == 3 && std::memcmp(start, "\xEF\xBF\xBD", 3) == 0)) {
        start = "?";
        length = 1;
      }
    } else {
      cursor = start + 1;
      start = "?";
    }
    if (used + length > sizeof(out) - 1) break;
    std::memcpy(out + used, start, length);
    used += length;
  }
  out[used] = '\0';
}

namespace {
int32_t Scaled(float value) { return static_cast<int32_t>(SanitiseForce(value) * c_fEffectScale); }
}  // namespace

Platform::ForceEffectSet ComputeForceEffects(const ForceValues& forces) {
  Platform::ForceEffectSet set;
  set.m_iConstantMagnitude = Scaled(forces.m_fConstantForce);
  // The spring pulls towards its centre: the offset is the centre's opposite.
  set.m_iSpringOffset = -Scaled(forces.m_fSpringCentre);
  const int32_t spring = Scaled(forces.m_fSpringCoefficient);
  set.m_iSpringPositiveCoefficient = spring;
  set.m_iSpringNegativeCoefficient = spring;
  set.m_iSpringPositiveSaturation = spring;
  set.m_iSpringNegativeSaturation = spring;
  set.m_iSpringDeadBand = 0;
  const int32_t damper = Scaled(forces.m_fDamperCoefficient);
  set.m_iDamperOffset = 0;
  set.m_iDamperPositiveCoefficient = damper;
  set.m_iDamperNegativeCoefficient = damper;
  set.m_iDamperPositiveSaturation = 10000;
  set.m_iDamperNegativeSaturation = 10000;
  set.m_iDamperDeadBand = 0;
  set.m_iLowSineMagnitude = Scaled(forces.m_fLowVibration);
  set.m_uiLowSinePeriodUs = c_uiLowSinePeriodUs;
  set.m_iHighSineMagnitude = Scaled(forces.m_fHighVibration);
  set.m_uiHighSinePeriodUs = c_uiHighSinePeriodUs;
  return set;
}

namespace {
uint32_t Motor(float value, float scale) {
  const float magnitude = std::fabs(SanitiseForce(value)) * scale;
  const uint32_t motor = static_cast<uint32_t>(magnitude);
  return motor > 100 ? 100 : motor;
}
}  // namespace

void WheelRumbleMotors(const ForceValues& forces, uint32_t (&motors)[2]) {
  motors[0] = Motor(forces.m_fHighVibration, 1000.0f);
  motors[1] = Motor(forces.m_fLowVibration, 1000.0f);
}

void PedalRumbleMotors(const ForceValues& forces, uint32_t (&motors)[2]) {
  motors[0] = Motor(forces.m_fPedalMotor0, 100.0f);
  motors[1] = Motor(forces.m_fPedalMotor1, 100.0f);
}

uint32_t LitLightCount(uint32_t lightCount, float ratio) {
  if (lightCount == 0) return 0;
  const float n = static_cast<float>(lightCount);
  const uint32_t lit = static_cast<uint32_t>(n * SanitiseRatio(ratio) + 0.5f / n);
  return lit > lightCount ? lightCount : lit;
}

bool IsLightLit(uint32_t light, uint32_t lightCount, float ratio) {
  return light < lightCount && light >= lightCount - LitLightCount(lightCount, ratio);
}

WheelDisplayDigit WheelDisplayFirstDigit(int32_t value) {
  WheelDisplayDigit digit;
  if (value != 0) {
    digit.m_bNumber = true;
    digit.m_iNumber = value - 1;
  } else {
    digit.m_uiSegments = 0x77;  // segments 0, 1, 2, 4, 5, 6
  }
  return digit;
}

WheelAngles RatioWheelAngles(float ratio) {
  WheelAngles angles;
  angles.m_uiMinimum = 200;
  angles.m_uiMaximum = 900;
  angles.m_uiCurrent = WheelAngleAtRatio(ratio, angles);
  return angles;
}

float WheelAngleRatio(uint32_t angle, const WheelAngles& angles) {
  if (angles.m_uiMaximum <= angles.m_uiMinimum) return 0.0f;
  return (static_cast<float>(angle) - static_cast<float>(angles.m_uiMinimum)) /
         static_cast<float>(angles.m_uiMaximum - angles.m_uiMinimum);
}

uint32_t WheelAngleAtRatio(float ratio, const WheelAngles& angles) {
  const float range = static_cast<float>(angles.m_uiMaximum) - static_cast<float>(angles.m_uiMinimum);
  const float angle = range * SanitiseRatio(ratio) + static_cast<float>(angles.m_uiMinimum);
  return angle <= 0.0f ? 0 : static_cast<uint32_t>(angle);
}

}  // namespace Arvenne::Input
