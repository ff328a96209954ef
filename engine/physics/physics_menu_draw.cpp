// The physics engine's own drawing in the debug menu.
#include <imgui.h>

#include <cstdio>

#include "engine/core/string_enumeration.h"
#include "engine/physics/physics_engine.h"

namespace Arvenne::Physics {

void DrawCollisionGroupFilter(void* userData) {
  Engine* engine = static_cast<Engine*>(userData);
  if (engine == nullptr) return;
  Core::Bitfield& filter = engine->GetCollisionGroupFilter();
  char preview[16];
  std::snprintf(preview, sizeof(preview), "0x%08X", filter.GetValue());
  ImGui::PushItemWidth(200.0f);
  if (ImGui::BeginCombo("##OnGuiFilterByCollisionGroup", preview)) {
    const list<const Core::StringEnumerator*> names = filter.GetAvailableFlags();
    if (!names.empty()) {
      for (const Core::StringEnumerator* entry : names) {
        bool set = filter.HasFlag(static_cast<uint32_t>(entry->m_uiData));
        if (ImGui::Checkbox(entry->m_Name.c_str(), &set)) {
          if (set)
            filter.RaiseFlag(static_cast<uint32_t>(entry->m_uiData));
          else
            filter.LowerFlag(static_cast<uint32_t>(entry->m_uiData));
        }
      }
    } else {
      for (int bit = 0; bit < 32; ++bit) {
        char label[16];
        std::snprintf(label, sizeof(label), "Group %d", bit);
        bool set = filter.IsSet(bit);
        if (ImGui::Checkbox(label, &set)) {
          if (set)
            filter.Set(bit);
          else
            filter.Clear(bit);
        }
      }
    }
    ImGui::EndCombo();
  }
  ImGui::PopItemWidth();
}

}  // namespace Arvenne::Physics
