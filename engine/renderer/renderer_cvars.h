// Handles on console variables that the renderer's drivers share by path.
#pragma once

#include "engine/cvar/cvar.h"

namespace Arvenne::Graphics {

// The older driver's view of the newer driver's debug-layer switch, made
// before main and resolved when the console-variable manager starts,
// whichever of the two was built first. Defined with the start-up
// registrations.
const Core::CVarRef<Core::CVar<bool>>& GetEnableDebugLayerRef();

}  // namespace Arvenne::Graphics
