// Viewports in pixels, and viewports in fractions of another (split screens,
// shadow cascades).
#pragma once

#include <cstdint>

namespace Arvenne::Graphics {

struct Viewport {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  float fMinDepth = 1.0f;  // the first depth value
  float fMaxDepth = 0.0f;  // the second depth value
};

struct VirtualViewport {
  float x = 0.0f;
  float y = 0.0f;
  float width = 1.0f;
  float height = 1.0f;

  // The part of `real` this covers, whole pixels, with its depth values.
  Viewport ToViewport(const Viewport& real) const {
    Viewport out;
    out.x = int32_t(float(real.width) * x) + real.x;
    out.y = int32_t(float(real.height) * y) + real.y;
    out.width = int32_t(float(real.width) * width);
    out.height = int32_t(float(real.height) * height);
    out.fMinDepth = real.fMinDepth;
    out.fMaxDepth = real.fMaxDepth;
    return out;
  }
};

}  // namespace Arvenne::Graphics
