#include "drivers/input/input_driver_pc_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace Arvenne::Input {
namespace {

using Platform::JoystickType;

TEST(WheelFamilyFromVendor, NamesTheMakers) {
  const struct {
    uint16_t vendor;
    int family;
    const char* name;
  } cases[] = {
      {0x044F, 2, "THRUSTMASTER"}, {0x046D, 1, "LOGITECH"},  {0x0EB7, 3, "FANATEC"},    {0x16D0, 6, "SIMUCUBE"},
      {0xF055, 6, "SIMUCUBE"},     {0x1DD2, 5, "LEOBODNAR"}, {0x1FC9, 4, "SIMXPERIENCE"}, {0x045E, 0, "UNKNOWN"},
      {0x0000, 0, "UNKNOWN"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WheelFamilyFromVendor(c.vendor), c.family) << std::hex << c.vendor;
    WheelFamily family(WheelFamilyFromVendor(c.vendor));
    EXPECT_STREQ(family.GetName(), c.name) << std::hex << c.vendor;
  }
  EXPECT_EQ(VendorOfProductId(JoystickProductId(0x0EB7, 0x0006)), 0x0EB7);
  EXPECT_EQ(JoystickProductId(0x0EB7, 0x0006), 0x00060EB7u);
}

TEST(JoystickDeviceFamily, FollowsTheKindButtonsAndProduct) {
  const struct {
    JoystickType type;
    uint32_t buttons;
    uint32_t product;
    uint32_t family;
  } cases[] = {
      {JoystickType::WHEEL, 20, 0x1234046D, 32},
      {JoystickType::WHEEL, 2, 0x10611DD2, 32},
      {JoystickType::THROTTLE, 30, 0x12345678, 64},
      {JoystickType::GAMECONTROLLER, 4, 0x12345678, 64},
      {JoystickType::GAMECONTROLLER, 5, 0x12345678, 4},
      {JoystickType::UNKNOWN, 2, 0x10611DD2, 64},
      {JoystickType::FLIGHT_STICK, 12, 0x21061DD2, 64},
      {JoystickType::ARCADE_STICK, 12, 0x8B0210C4, 64},
      {JoystickType::UNKNOWN, 3, 0x12345678, 4},
      {JoystickType::FLIGHT_STICK, 12, 0x12345678, 4},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JoystickDeviceFamily(c.type, c.buttons, c.product), c.family)
        << static_cast<int>(c.type) << " " << c.buttons << " " << std::hex << c.product;
}

TEST(TakesControllerRole, NeedsAKnownLayoutAndNotAWheelThrottleOrFlightStick) {
  const struct {
    JoystickType type;
    bool layout;
    bool role;
  } cases[] = {
      {JoystickType::GAMECONTROLLER, true, true},  {JoystickType::UNKNOWN, true, true},
      {JoystickType::ARCADE_PAD, true, true},      {JoystickType::GAMECONTROLLER, false, false},
      {JoystickType::WHEEL, true, false},          {JoystickType::THROTTLE, true, false},
      {JoystickType::FLIGHT_STICK, true, false},
  };
  for (const auto& c : cases) {
    Platform::JoystickDeviceInfo info;
    info.m_eType = c.type;
    info.m_bGameController = c.layout;
    EXPECT_EQ(TakesControllerRole(info), c.role) << static_cast<int>(c.type) << " " << c.layout;
  }
}

TEST(Readings, AxesAndTriggersAreClampedToTheirRanges) {
  EXPECT_EQ(AxisValue(-32768), -1.0f);
  EXPECT_EQ(AxisValue(-32767), -1.0f);
  EXPECT_EQ(AxisValue(32767), 1.0f);
  EXPECT_EQ(AxisValue(0), 0.0f);
  EXPECT_NEAR(AxisValue(16384), 0.5f, 1e-4f);
  EXPECT_EQ(AxisValue(1 << 20), 1.0f);
  EXPECT_EQ(TriggerValue(32767), 1.0f);
  EXPECT_EQ(TriggerValue(0), 0.0f);
  EXPECT_EQ(TriggerValue(-5), 0.0f);
}

TEST(Readings, HatAnglesGiveTheirDirections) {
  const struct {
    uint32_t angle;
    float up, right, down, left;
  } cases[] = {
      {0, 1, 0, 0, 0},     {4500, 1, 1, 0, 0},     {9000, 0, 1, 0, 0},      {13500, 0, 1, 1, 0},
      {18000, 0, 0, 1, 0}, {22500, 0, 0, 1, 1},    {27000, 0, 0, 0, 1},     {31500, 1, 0, 0, 1},
      {36000, 1, 0, 0, 0}, {0xFFFFFFFF, 0, 0, 0, 0}, {36001, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    float d[4];
    HatDirections(c.angle, d);
    EXPECT_EQ(d[0], c.up) << c.angle;
    EXPECT_EQ(d[1], c.right) << c.angle;
    EXPECT_EQ(d[2], c.down) << c.angle;
    EXPECT_EQ(d[3], c.left) << c.angle;
  }
}

TEST(CopyDeviceName, CutsAt127BytesOfWholeCharacters) {
  char out[128];
  CopyDeviceName(out, "Pad");
  EXPECT_STREQ(out, "Pad");
  CopyDeviceName(out, nullptr);
  EXPECT_STREQ(out, "");

  const std::string ascii(200, 'x');
  CopyDeviceName(out, ascii.c_str());
  EXPECT_EQ(std::strlen(out), 127u);

  // 126 ASCII bytes then a two-byte character: it does not fit whole.
  const std::string split = std::string(126, 'a') + "\xC3\xA9" + "b";
  CopyDeviceName(out, split.c_str());
  EXPECT_EQ(std::string(out), std::string(126, 'a'));

  // 125 then the same: it fits and ends the name.
  const std::string fits = std::string(125, 'a') + "\xC3\xA9" + "b";
  CopyDeviceName(out, fits.c_str());
  EXPECT_EQ(std::string(out), std::string(125, 'a') + "\xC3\xA9");

  // Ill-formed bytes never reach the slot.
  CopyDeviceName(out, "W\xFFheel\xC3");
  EXPECT_STREQ(out, "W?heel?");
}

TEST(Forces, GameValuesAreFiniteAndInRange) {
  EXPECT_EQ(SanitiseForce(std::numeric_limits<float>::quiet_NaN()), 0.0f);
  EXPECT_EQ(SanitiseForce(std::numeric_limits<float>::infinity()), 0.0f);
  EXPECT_EQ(SanitiseForce(-3.0f), -1.0f);
  EXPECT_EQ(SanitiseForce(0.25f), 0.25f);
  EXPECT_EQ(SanitiseRatio(-0.5f), 0.0f);
  EXPECT_EQ(SanitiseRatio(7.0f), 1.0f);
  EXPECT_EQ(SanitiseRatio(-std::numeric_limits<float>::infinity()), 0.0f);
}

TEST(Forces, MapToTheFiveEffects) {
  ForceValues forces;
  forces.m_fConstantForce = -0.5f;
  forces.m_fSpringCoefficient = 0.25f;
  forces.m_fSpringCentre = 0.1f;
  forces.m_fDamperCoefficient = 0.75f;
  forces.m_fLowVibration = 0.2f;
  forces.m_fHighVibration = 2.0f;  // held to 1
  const Platform::ForceEffectSet set = ComputeForceEffects(forces);
  EXPECT_EQ(set.m_iConstantMagnitude, -5000);
  EXPECT_EQ(set.m_iSpringOffset, -1000);
  EXPECT_EQ(set.m_iSpringPositiveCoefficient, 2500);
  EXPECT_EQ(set.m_iSpringNegativeCoefficient, 2500);
  EXPECT_EQ(set.m_iSpringPositiveSaturation, 2500);
  EXPECT_EQ(set.m_iSpringNegativeSaturation, 2500);
  EXPECT_EQ(set.m_iSpringDeadBand, 0);
  EXPECT_EQ(set.m_iDamperOffset, 0);
  EXPECT_EQ(set.m_iDamperPositiveCoefficient, 7500);
  EXPECT_EQ(set.m_iDamperNegativeCoefficient, 7500);
  EXPECT_EQ(set.m_iDamperPositiveSaturation, 10000);
  EXPECT_EQ(set.m_iDamperNegativeSaturation, 10000);
  EXPECT_EQ(set.m_iLowSineMagnitude, 2000);
  EXPECT_EQ(set.m_uiLowSinePeriodUs, 100000u);
  EXPECT_EQ(set.m_iHighSineMagnitude, 10000);
  EXPECT_EQ(set.m_uiHighSinePeriodUs, 25000u);

  forces.m_fConstantForce = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(ComputeForceEffects(forces).m_iConstantMagnitude, 0);
}

TEST(WheelOutputs, RumbleMotorsScaleAndClamp) {
  ForceValues forces;
  uint32_t motors[2];
  forces.m_fLowVibration = 0.05f;
  WheelRumbleMotors(forces, motors);
  EXPECT_EQ(motors[1], 50u);
  EXPECT_EQ(motors[0], 0u);
  forces.m_fLowVibration = 0.2f;
  forces.m_fHighVibration = -0.01f;
  WheelRumbleMotors(forces, motors);
  EXPECT_EQ(motors[1], 100u);
  EXPECT_EQ(motors[0], 10u);
  forces.m_fPedalMotor0 = 0.5f;
  forces.m_fPedalMotor1 = -1.5f;
  PedalRumbleMotors(forces, motors);
  EXPECT_EQ(motors[0], 50u);
  EXPECT_EQ(motors[1], 100u);
}

TEST(WheelOutputs, RevLightsLightFromTheLastDown) {
  EXPECT_EQ(LitLightCount(8, 0.5f), 4u);
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(IsLightLit(i, 8, 0.5f), i >= 4) << i;
  EXPECT_EQ(LitLightCount(8, 0.0f), 0u);
  for (uint32_t i = 0; i < 8; ++i) EXPECT_FALSE(IsLightLit(i, 8, 0.0f)) << i;
  EXPECT_EQ(LitLightCount(8, 1.0f), 8u);
  for (uint32_t i = 0; i < 8; ++i) EXPECT_TRUE(IsLightLit(i, 8, 1.0f)) << i;
  // A ratio from the game below 0 or not finite lights none, never below the first.
  EXPECT_EQ(LitLightCount(8, -3.0f), 0u);
  EXPECT_EQ(LitLightCount(8, std::numeric_limits<float>::quiet_NaN()), 0u);
  EXPECT_EQ(LitLightCount(8, 4.0f), 8u);
  EXPECT_EQ(LitLightCount(0, 1.0f), 0u);
  EXPECT_FALSE(IsLightLit(8, 8, 1.0f));
}

TEST(WheelOutputs, RatioAnglesSpan200To900) {
  const WheelAngles start = RatioWheelAngles(0.17f);
  EXPECT_EQ(start.m_uiMinimum, 200u);
  EXPECT_EQ(start.m_uiMaximum, 900u);
  EXPECT_EQ(start.m_uiCurrent, 319u);
  const float ratio = WheelAngleRatio(540, start);
  EXPECT_FLOAT_EQ(ratio, 340.0f / 700.0f);
  EXPECT_EQ(RatioWheelAngles(ratio).m_uiCurrent, 540u);
  EXPECT_EQ(WheelAngleAtRatio(1.0f, start), 900u);
  EXPECT_EQ(WheelAngleAtRatio(0.0f, start), 200u);
  WheelAngles none;
  EXPECT_EQ(WheelAngleRatio(540, none), 0.0f);
}

}  // namespace
}  // namespace Arvenne::Input
