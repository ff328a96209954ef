// The five force-feedback effects as the SDL adapter hands them to SDL's
// haptic devices (no haptic device is needed to check the records).
#include "platform/input/sdl_force_effects.h"

#include <gtest/gtest.h>

namespace Arvenne::Platform {
namespace {

void ExpectOnTheWheelsAxis(const SDL_HapticDirection& direction) {
  EXPECT_EQ(direction.type, SDL_HAPTIC_CARTESIAN);
  EXPECT_EQ(direction.dir[0], 1);
  EXPECT_EQ(direction.dir[1], 0);
}

TEST(SdlForceEffects, TheFiveRecordsCarryTheSetInSdlsUnits) {
  ForceEffectSet set;
  set.m_iConstantMagnitude = -5000;
  set.m_iSpringOffset = 10000;
  set.m_iSpringPositiveCoefficient = set.m_iSpringNegativeCoefficient = 2500;
  set.m_iSpringPositiveSaturation = set.m_iSpringNegativeSaturation = 2500;
  set.m_iDamperPositiveCoefficient = set.m_iDamperNegativeCoefficient = 10000;
  set.m_iDamperPositiveSaturation = set.m_iDamperNegativeSaturation = 10000;
  set.m_iLowSineMagnitude = 10000;
  set.m_uiLowSinePeriodUs = 100000;
  set.m_iHighSineMagnitude = -2000;
  set.m_uiHighSinePeriodUs = 25000;

  const SDL_HapticEffect constant = MakeSdlForceEffect(E_SDL_CONSTANT, set);
  EXPECT_EQ(constant.type, SDL_HAPTIC_CONSTANT);
  ExpectOnTheWheelsAxis(constant.constant.direction);
  EXPECT_EQ(constant.constant.length, SDL_HAPTIC_INFINITY);
  EXPECT_EQ(constant.constant.delay, 0);
  EXPECT_EQ(constant.constant.level, -16383);

  const SDL_HapticEffect spring = MakeSdlForceEffect(E_SDL_SPRING, set);
  EXPECT_EQ(spring.type, SDL_HAPTIC_SPRING);
  ExpectOnTheWheelsAxis(spring.condition.direction);
  EXPECT_EQ(spring.condition.length, SDL_HAPTIC_INFINITY);
  EXPECT_EQ(spring.condition.center[0], 32767);
  EXPECT_EQ(spring.condition.right_coeff[0], 8191);
  EXPECT_EQ(spring.condition.left_coeff[0], 8191);
  EXPECT_EQ(spring.condition.right_sat[0], 16383);
  EXPECT_EQ(spring.condition.left_sat[0], 16383);
  EXPECT_EQ(spring.condition.deadband[0], 0);

  const SDL_HapticEffect damper = MakeSdlForceEffect(E_SDL_DAMPER, set);
  EXPECT_EQ(damper.type, SDL_HAPTIC_DAMPER);
  EXPECT_EQ(damper.condition.center[0], 0);
  EXPECT_EQ(damper.condition.right_coeff[0], 32767);
  EXPECT_EQ(damper.condition.left_sat[0], 65535);

  const SDL_HapticEffect low = MakeSdlForceEffect(E_SDL_LOW_SINE, set);
  const SDL_HapticEffect high = MakeSdlForceEffect(E_SDL_HIGH_SINE, set);
  EXPECT_EQ(low.type, SDL_HAPTIC_SINE);
  EXPECT_EQ(high.type, SDL_HAPTIC_SINE);
  ExpectOnTheWheelsAxis(low.periodic.direction);
  EXPECT_EQ(low.periodic.length, SDL_HAPTIC_INFINITY);
  EXPECT_EQ(low.periodic.period, 100);
  EXPECT_EQ(low.periodic.magnitude, 32767);
  EXPECT_EQ(high.periodic.period, 25);
  EXPECT_EQ(high.periodic.magnitude, -6553);

  const unsigned int kinds[E_SDL_EFFECT_COUNT] = {SDL_HAPTIC_CONSTANT, SDL_HAPTIC_SPRING, SDL_HAPTIC_DAMPER,
                                                  SDL_HAPTIC_SINE, SDL_HAPTIC_SINE};
  for (int e = 0; e < E_SDL_EFFECT_COUNT; ++e) {
    EXPECT_EQ(SdlForceEffectKind(e), kinds[e]) << e;
    EXPECT_EQ(MakeSdlForceEffect(e, set).type, kinds[e]) << e;
  }
  EXPECT_EQ(SdlForceEffectKind(E_SDL_EFFECT_COUNT), 0u);
}

TEST(SdlForceEffects, EffectsStartWithoutForceTheDamperSaturatedAndTheSinesAtTheirPeriods) {
  const ForceEffectSet resting = RestingForceEffects();
  ForceEffectSet expected;
  expected.m_iDamperPositiveSaturation = expected.m_iDamperNegativeSaturation = 10000;
  expected.m_uiLowSinePeriodUs = 100000;
  expected.m_uiHighSinePeriodUs = 25000;
  EXPECT_EQ(resting, expected);
}

}  // namespace
}  // namespace Arvenne::Platform
