// The type record of the float colour, for members of that type.
#pragma once

#include "engine/core/color.h"
#include "engine/reflection/type_info_traits.h"

namespace Arvenne::Core {
template <> const TYPE_INFO* TypeInfoTraits<Graphics::Color>::GetTypeInfo();
}
