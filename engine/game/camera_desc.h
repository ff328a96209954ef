// The views the renderer draws: the split of the screen, the camera of each
// player's view and the mask of the views in use. The engine owns it and
// hands a copy to the renderer whenever the split changes.
#pragma once

#include <cstdint>

#include "engine/renderer/split_mode.h"

namespace Arvenne::Graphics {
class Camera;
}

namespace Arvenne::Game {

struct CameraDesc {
  Graphics::SplitMode m_eSplitMode = Graphics::E_SPLIT_NONE;
  Graphics::Camera* m_pFirstCamera = nullptr;   // view of player 1
  Graphics::Camera* m_pSecondCamera = nullptr;  // view of player 2
  // Bit i: the view of player i + 1 is shown.
  int32_t m_iViewMask = 1;
};

}  // namespace Arvenne::Game
