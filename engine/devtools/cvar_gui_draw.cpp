// The editor a console variable shows when its type has none of its own.
#include <imgui.h>

#include "engine/cvar/cvar.h"

namespace Arvenne::Core {

bool ICVar::OnGui() {
  ImGui::TextColored(ImVec4(1.0f, 0.0f, 0.0f, 1.0f), "OnGui not implemented for this CVarType");
  return false;
}

}  // namespace Arvenne::Core
