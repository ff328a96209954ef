// The statistics window's page of the component pools: per registered
// class, how many cells its pool has and how full it is.
#include <imgui.h>

#include "engine/devtools/stats_window.h"
#include "engine/gameservices/object_factory.h"

namespace Arvenne::GameServices {

Array<ObjectFactory::CreatorStats> ObjectFactory::GetCreatorStats() const {
  Array<CreatorStats> rows;
  for (const CreatorEntry& entry : m_oComponentCreators) {
    GenericComponentCreator* creator = entry.m_pCreator;
    const int total = creator->GetBlockCount() * static_cast<int>(GenericComponentCreator::c_uiElementsPerBlock);
    if (total == 0) continue;
    const int free = creator->GetFreeElementCount();
    rows.push_back(CreatorStats{entry.m_TypeName, free, total,
                                static_cast<float>(total - free) / static_cast<float>(total) * 100.0f});
  }
  return rows;
}

void ObjectFactory::OnStatWindowComponentCreator(void* factory) {
  if (factory == nullptr) return;
  ImGui::Columns(4, nullptr, true);
  ImGui::Text("NAME");
  ImGui::NextColumn();
  ImGui::Text("Free cells");
  ImGui::NextColumn();
  ImGui::Text("Total Cells");
  ImGui::NextColumn();
  ImGui::Text("%%");
  ImGui::NextColumn();
  for (const CreatorStats& row : static_cast<ObjectFactory*>(factory)->GetCreatorStats()) {
    ImGui::Text("%s", row.m_TypeName.c_str());
    ImGui::NextColumn();
    ImGui::Text("%d", row.m_iFree);
    ImGui::NextColumn();
    ImGui::Text("%d", row.m_iTotal);
    ImGui::NextColumn();
    ImGui::Text("%f", row.m_fUsedPercent);
    ImGui::NextColumn();
  }
  ImGui::Columns(1);
}

}  // namespace Arvenne::GameServices
