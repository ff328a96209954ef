// The five force-feedback effects as SDL's haptic devices play them: the
// adapter's own translation from the driver's units (±10000, saturations 0
// to 10000, periods in microseconds) to SDL's effect records. Part of the
// SDL adapter; only it and its tests include this header.
#pragma once

#include <SDL.h>

#include "platform/input/input_adapter.h"

namespace Arvenne::Platform {

// The effects in the order of ForceEffectSet.
enum SdlForceEffect : int { E_SDL_CONSTANT, E_SDL_SPRING, E_SDL_DAMPER, E_SDL_LOW_SINE, E_SDL_HIGH_SINE, E_SDL_EFFECT_COUNT };

// SDL's kind (SDL_HAPTIC_CONSTANT, ...) of one of the five.
unsigned int SdlForceEffectKind(int effect);
// SDL's record of one of the five, from a set: on the wheel's axis
// (cartesian X), endless, started with no delay.
SDL_HapticEffect MakeSdlForceEffect(int effect, const ForceEffectSet& set);
// The effects as they are made and restarted: no force, the damper
// saturated, the sines at their periods (100000 and 25000 µs).
ForceEffectSet RestingForceEffects();

}  // namespace Arvenne::Platform
