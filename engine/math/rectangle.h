// A rectangle in normalised screen units: left, top, width, height. The full
// screen is (0, 0, 1, 1).
#pragma once

namespace Arvenne::Math {

struct Rectangle {
  float fLeft = 0.0f;
  float fTop = 0.0f;
  float fWidth = 1.0f;
  float fHeight = 1.0f;
};

}  // namespace Arvenne::Math
