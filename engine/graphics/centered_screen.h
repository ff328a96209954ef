// Placing content of a given aspect ratio in the middle of the screen, also
// on displays made of two or three monitors side by side, where it stays on
// the middle one. Used by the HUD, visibility and the game's renderer.
#pragma once

#include "engine/math/rectangle.h"

namespace Arvenne::Graphics {

// The aspect ratio of one screen of a display of aspect `displayAspect`;
// `multiScreen` is set when the display is taken to be several screens.
float ComputeTripleScreenAspectRatio(float displayAspect, bool& multiScreen);

// The part of the screen that content of aspect `contentAspect` takes when
// centred (the full screen without a video device).
Math::Rectangle ComputeCenteredScreenRect(float contentAspect);

// The same for a display of the given size (a height of 0 gives the full
// screen).
Math::Rectangle ComputeCenteredScreenRect(float contentAspect, int displayWidth, int displayHeight);

}  // namespace Arvenne::Graphics
