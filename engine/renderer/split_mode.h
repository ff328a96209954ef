// How the screen is shared between the two players' views.
#pragma once

#include <cstdint>

namespace Arvenne::Graphics {

enum SplitMode : int32_t {
  E_SPLIT_NONE = 0,
  E_SPLIT_VERTICAL = 1,    // the views side by side
  E_SPLIT_HORIZONTAL = 2,  // one view above the other
};

}  // namespace Arvenne::Graphics
