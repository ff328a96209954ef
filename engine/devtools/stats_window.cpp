#include "engine/devtools/stats_window.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>

#include "engine/memory/concurrent_linear_allocator.h"

namespace Arvenne::Core {

int StatsWindow::RegisterNewStatsCategory(const char* name, Callback callback, void* userData) {
  if (callback == nullptr || name == nullptr || IsStatCategoryExist(name)) return -1;
  s_oCategories.push_back(Category{++s_iLastId, String(name), callback, userData});
  return s_iLastId;
}

namespace {

void DrawLinearAllocator(void* userData) {
  const auto& allocator = *static_cast<const Memory::ConcurrentLinearAllocator*>(userData);
  ImGui::Text("Used %llu of %u bytes", static_cast<unsigned long long>(allocator.GetUsedBytes()),
              allocator.GetBufferSize());
  for (int slot = 0; slot < allocator.GetSlotCount(); ++slot)
    ImGui::Text("Slot %d: %u bytes left", slot, allocator.GetSlotRemaining(slot));
}

}  // namespace

int StatsWindow::RegisterLinearAllocatorStats(const char* name, Memory::ConcurrentLinearAllocator& allocator) {
  const int id = RegisterNewStatsCategory(name, &DrawLinearAllocator, &allocator);
  if (id != -1) allocator.SetStatsCategory(id, &UnregisterStatsCategory);
  return id;
}

bool StatsWindow::UnregisterStatsCategory(int id) {
  for (int i = 0; i < s_oCategories.size(); ++i) {
    if (s_oCategories[i].id == id) {
      s_oCategories.RemoveAt(i);
      return true;
    }
  }
  return false;
}

bool StatsWindow::IsStatCategoryExist(const char* name) {
  for (const Category& category : s_oCategories) {
    if (std::strcmp(category.name.c_str(), name) == 0) return true;
  }
  return false;
}

void StatsWindow::ImguiRenderStatsWindow() {
  ImGui::SetNextWindowSize(ImVec2(700.0f, 700.0f), ImGuiCond_FirstUseEver);
  if (ImGui::Begin("Stats Window")) ImguiRenderStatsWindowRoot();
  ImGui::End();
}

void StatsWindow::ImguiRenderStatsWindowRoot() {
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const ImGuiID tabId = ImGui::GetID("CurrentTab");
  int selected = storage->GetInt(tabId, 0);
  const float windowWidth = ImGui::GetWindowContentRegionMax().x;
  float lineWidth = 0.0f;
  const float separatorWidth = ImGui::CalcTextSize("|").x + ImGui::GetStyle().ItemSpacing.x;
  for (int i = 0; i < s_oCategories.size(); ++i) {
    const char* name = s_oCategories[i].name.c_str();
    const float width = ImGui::CalcTextSize(name).x;
    if (i > 0) {
      if (lineWidth + width < windowWidth) {
        ImGui::SameLine();
      } else {
        lineWidth = 0.0f;
      }
    }
    lineWidth += width + ImGui::GetStyle().ItemSpacing.x;
    if (ImGui::Selectable(name, selected == i, 0, ImVec2(width, 0.0f))) {
      selected = i;
      storage->SetInt(tabId, selected);
    }
    if (i + 1 < s_oCategories.size()) {
      ImGui::SameLine();
      ImGui::TextUnformatted("|");
      lineWidth += separatorWidth;
    }
  }
  ImGui::Separator();
  ImGui::BeginChild("Data");
  if (selected >= 0 && selected < s_oCategories.size()) {
    const Category& category = s_oCategories[selected];
    ImGui::PushID(selected);
    category.callback(category.userData);
    ImGui::PopID();
  }
  ImGui::EndChild();
}

namespace {

int CounterFor(int column) {
  static const int s_aColumns[] = {StatCounter::E_CURRENT, StatCounter::E_AVERAGE, StatCounter::E_MAX};
  return s_aColumns[std::clamp(column, 0, 2)];
}

void SlotRow(const char* name, const int32_t* counters) {
  ImGui::TableNextRow();
  ImGui::TableNextColumn();
  ImGui::TextUnformatted(name);
  ImGui::TableNextColumn();
  ImGui::Text("%d", counters[StatCounter::E_CURRENT]);
  ImGui::TableNextColumn();
  ImGui::Text("%d", counters[StatCounter::E_AVERAGE]);
  ImGui::TableNextColumn();
  ImGui::Text("%d", counters[StatCounter::E_MAX]);
}

}  // namespace

void StatsWindow::ImguiRenderStatCounter(void* userData) {
  StatCounter* stats = static_cast<StatCounter*>(userData);
  if (stats == nullptr) return;
  const int slots = std::clamp(stats->m_iSlotCount, 0, StatCounter::c_iMaxSlots);
  auto slotName = [&](int s) { return stats->m_pSlotNames != nullptr ? stats->m_pSlotNames[s] : ""; };
  auto shownGroup = [&](int index) -> StatCounter::Group* {
    return index >= 0 && index < stats->m_oGroups.size() ? &stats->m_oGroups[index] : nullptr;
  };

  if (ImGui::Button("Reset Stats")) {
    for (int index : stats->m_oShownGroups) {
      StatCounter::Group* group = shownGroup(index);
      if (group == nullptr) continue;
      for (StatCounter::Entry& entry : group->m_oEntries) {
        entry.m_aValues[0] = entry.m_aValues[1] = 0;
        std::memset(entry.m_aSlots, 0, sizeof(entry.m_aSlots));
      }
    }
  }
  ImGui::SameLine();
  bool localReverse = false;
  bool* reverse = stats->m_pReverse != nullptr ? stats->m_pReverse : &localReverse;
  ImGui::Checkbox("Reverse", reverse);

  for (int index : stats->m_oShownGroups) {
    StatCounter::Group* group = shownGroup(index);
    if (group == nullptr || !ImGui::TreeNode(group->m_sName.c_str())) continue;
    if (!*reverse) {
      for (StatCounter::Entry& entry : group->m_oEntries) {
        if (!ImGui::TreeNode(entry.m_sName.c_str())) continue;
        if (ImGui::BeginTable("Slots", 4)) {
          ImGui::TableSetupColumn("Name");
          ImGui::TableSetupColumn("Current");
          ImGui::TableSetupColumn("Average");
          ImGui::TableSetupColumn("Max");
          ImGui::TableHeadersRow();
          for (int s = 0; s < slots; ++s) {
            if (entry.m_aSlots[s][StatCounter::E_MAX] != 0) SlotRow(slotName(s), entry.m_aSlots[s]);
          }
          ImGui::EndTable();
        }
        ImGui::TreePop();
      }
    } else {
      for (int s = 0; s < slots; ++s) {
        if (!ImGui::TreeNode(slotName(s))) continue;
        if (ImGui::BeginTable("Entries", 4)) {
          ImGui::TableNextRow(ImGuiTableRowFlags_Headers);
          ImGui::TableNextColumn();
          ImGui::TextUnformatted("Name");
          static const char* const s_aHeaders[] = {"Current", "Average", "Max"};
          for (int column = 0; column < 3; ++column) {
            ImGui::TableNextColumn();
            if (ImGui::Selectable(s_aHeaders[column], stats->m_iSortColumn == column)) stats->m_iSortColumn = column;
          }
          Array<const StatCounter::Entry*> rows;
          for (const StatCounter::Entry& entry : group->m_oEntries) {
            if (entry.m_aSlots[s][StatCounter::E_MAX] != 0) rows.push_back(&entry);
          }
          const int counter = CounterFor(stats->m_iSortColumn);
          std::stable_sort(rows.begin(), rows.end(), [&](const StatCounter::Entry* a, const StatCounter::Entry* b) {
            return a->m_aSlots[s][counter] > b->m_aSlots[s][counter];
          });
          for (const StatCounter::Entry* entry : rows) SlotRow(entry->m_sName.c_str(), entry->m_aSlots[s]);
          ImGui::EndTable();
        }
        ImGui::TreePop();
      }
    }
    ImGui::TreePop();
  }
}

}  // namespace Arvenne::Core
