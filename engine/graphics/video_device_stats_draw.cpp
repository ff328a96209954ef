// The device's two statistics pages, drawn with the debug UI.
#include <imgui.h>

#include "engine/devtools/stats_window.h"
#include "engine/graphics/video_device.h"
#include "engine/renderer/render_target.h"

namespace Arvenne::Graphics {

void VideoDevice::RenderRenderTargetsStats(void*) {
  const VideoDevice* device = GetVideoDevice();
  if (device == nullptr) return;
  // The chosen order stays from one frame to the next.
  static bool s_bBySize = false;
  if (!ImGui::BeginTable("RenderTargets", 6, ImGuiTableFlags_Borders | ImGuiTableFlags_RowBg)) return;
  ImGui::TableNextRow(ImGuiTableRowFlags_Headers);
  static constexpr const char* c_aHeaders[6] = {"Name", "Resolution", "Count", "Depth/stencil", "Size ( Mo )",
                                                "Size ( octets )"};
  for (int column = 0; column < 6; ++column) {
    ImGui::TableSetColumnIndex(column);
    if (ImGui::Selectable(c_aHeaders[column])) {
      if (column == 0) s_bBySize = false;
      if (column >= 4) s_bBySize = true;
    }
  }
  uint64_t total = 0;
  for (const RenderTargetStatsRow& row : device->CollectRenderTargetStats(s_bBySize, total)) {
    const RenderTarget* target = row.pTarget;
    if (target == nullptr) continue;
    ImGui::TableNextRow();
    ImGui::TableSetColumnIndex(0);
    ImGui::TextUnformatted(target->GetName());
    ImGui::TableSetColumnIndex(1);
    ImGui::Text("%dx%d", target->GetWidth(), target->GetHeight());
    ImGui::TableSetColumnIndex(2);
    ImGui::Text("%d", target->GetSurfaceCount());
    ImGui::TableSetColumnIndex(3);
    ImGui::TextUnformatted(GetZBufferModeName(target->GetDepthMode()));
    ImGui::TableSetColumnIndex(4);
    ImGui::Text("%llu", static_cast<unsigned long long>(row.uiBytes / 1048576));
    ImGui::TableSetColumnIndex(5);
    ImGui::Text("%llu", static_cast<unsigned long long>(row.uiBytes));
  }
  ImGui::TableNextRow();
  ImGui::TableSetColumnIndex(0);
  ImGui::TextUnformatted("Total Size");
  ImGui::TableSetColumnIndex(4);
  ImGui::Text("%llu", static_cast<unsigned long long>(total / 1048576));
  ImGui::TableSetColumnIndex(5);
  ImGui::Text("%llu", static_cast<unsigned long long>(total));
  ImGui::EndTable();
}

void VideoDevice::RenderStatSlotsStats(void* userData) { Core::StatsWindow::ImguiRenderStatCounter(userData); }

}  // namespace Arvenne::Graphics
