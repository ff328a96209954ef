// The wear debug window's rows of one modifier set (Dear ImGui).
#include <imgui.h>

#include <cstdio>

#include "engine/cvar/cvar_editors.h"
#include "game/vehicle/hyl_dyna_modifier.h"

void HylDynaModifier::DrawDebug(bool showAll, int& idCounter, int& editedIndex, float wear) {
  editedIndex = -1;
  ImGui::PushID(idCounter++);
  ImGui::Columns(3, nullptr, showAll);
  for (int i = 0; i < m_aItems.size(); ++i) {
    Item& item = m_aItems[i];
    const bool active = item.m_bInterpolated ? wear >= item.m_fFrom : (item.m_fFrom <= wear && wear <= item.m_fTo);
    if (!showAll && !active) continue;
    ImGui::PushID(idCounter++);
    if (active) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.0f, 1.0f, 0.0f, 1.0f));
    const char* name = HylDynaModifierProp::FromValue(item.m_eProp).GetName();
    char label[160];
    if (item.m_bInterpolated)
      std::snprintf(label, sizeof(label), "%s Range : [%.2f, %.2f]", name != nullptr ? name : "",
                    double(1.0f - item.m_fFrom), double(1.0f - item.m_fTo));
    else
      std::snprintf(label, sizeof(label), "%s At : %.2f", name != nullptr ? name : "", double(1.0f - item.m_fFrom));
    ImGui::TextUnformatted(label);
    ImGui::NextColumn();
    if (Arvenne::Core::ImGuiPlus::SliderFloatEx("", &item.m_fValue, 0.1f, nullptr, nullptr, "%.3f", "%f", false,
                                                nullptr))
      editedIndex = i;
    ImGui::NextColumn();
    float result = 0.0f;
    if (active && Evaluate(i, wear, result)) ImGui::Text("%.3f", double(result));
    ImGui::NextColumn();
    if (active) ImGui::PopStyleColor();
    ImGui::PopID();
  }
  ImGui::Columns(1);
  ImGui::PopID();
}
