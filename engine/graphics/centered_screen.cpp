#include "engine/graphics/centered_screen.h"

#include "engine/graphics/video_device.h"

namespace Arvenne::Graphics {

namespace {
// Single-screen aspect ratios (the single-precision values of these
// decimals, not 4/3 and 16/9).
constexpr float c_afStandardRatios[7] = {1.25f, 1.333333f, 1.5f, 1.6f, 1.77f, 1.777777f, 1.89629f};
}  // namespace

float ComputeTripleScreenAspectRatio(float displayAspect, bool& multiScreen) {
  if (displayAspect < 2.5f) {
    multiScreen = false;
    return displayAspect;
  }
  multiScreen = true;
  const float t = displayAspect + 0.001f;
  for (int n = 1; n <= 3; ++n) {
    for (int j = 1; j <= 6; ++j)
      if (float(n) * c_afStandardRatios[j] > t) return c_afStandardRatios[j - 1];
    if (float(n + 1) * 1.25f > t) return 1.89629f;
  }
  return 1.6f;
}

Math::Rectangle ComputeCenteredScreenRect(float contentAspect, int displayWidth, int displayHeight) {
  Math::Rectangle rect(0.0f, 0.0f, 1.0f, 1.0f);
  // A display without height has no aspect ratio, nor has content of no
  // width: the content takes the whole screen.
  if (displayHeight <= 0 || displayWidth <= 0 || !(contentAspect > 0.0f)) return rect;
  const float d = float(displayWidth) / float(displayHeight);
  bool multiScreen = false;
  const float s = ComputeTripleScreenAspectRatio(d, multiScreen);
  if (multiScreen) {
    if (d > s) {
      rect.x = (1.0f - s / d) * 0.5f;
      rect.width = 1.0f - 2.0f * rect.x;
    }
    if (contentAspect > s) {
      rect.y = (1.0f - s / contentAspect) * 0.5f;
      rect.height = 1.0f - 2.0f * rect.y;
    }
    return rect;
  }
  if (d > contentAspect) {
    rect.x = (1.0f - contentAspect / d) * 0.5f;
    rect.width = 1.0f - 2.0f * rect.x;
  }
  if (contentAspect > d) {
    rect.y = (1.0f - d / contentAspect) * 0.5f;
    rect.height = 1.0f - 2.0f * rect.y;
  }
  return rect;
}

Math::Rectangle ComputeCenteredScreenRect(float contentAspect) {
  const VideoDevice* device = GetVideoDevice();
  if (device == nullptr) return Math::Rectangle(0.0f, 0.0f, 1.0f, 1.0f);
  return ComputeCenteredScreenRect(contentAspect, device->GetWidth(), device->GetHeight());
}

}  // namespace Arvenne::Graphics
