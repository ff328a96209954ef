// Drawing of charts in the debug UI (the only chart source that speaks to
// Dear ImGui).
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdlib>

#include "engine/core/array.h"
#include "engine/devtools/chart.h"

namespace Arvenne::Core {

namespace {


ImU32 ToImColor(Color32 colour) { return IM_COL32(colour.m_uiRed, colour.m_uiGreen, colour.m_uiBlue, colour.m_uiAlpha); }

// Tick marks and their values along one edge of the plot.
void DrawGraduation(ImDrawList* list, ImVec2 from, ImVec2 to, float minimum, float maximum, bool discrete,
                    bool vertical) {
  const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
  const int steps = discrete ? std::max(1, std::min(10, int(std::fabs(maximum - minimum)))) : 5;
  for (int i = 0; i <= steps; ++i) {
    const float t = float(i) / float(steps);
    const ImVec2 p(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
    const float value = minimum + (maximum - minimum) * t;
    char text[32];
    if (discrete) {
      snprintf(text, sizeof(text), "%d", int(std::lround(value)));
    } else {
      snprintf(text, sizeof(text), "%.2f", value);
    }
    if (vertical) {
      list->AddLine(ImVec2(p.x - 3, p.y), p, colour);
      const ImVec2 size = ImGui::CalcTextSize(text);
      list->AddText(ImVec2(p.x - 4 - size.x, p.y - size.y * 0.5f), colour, text);
    } else {
      list->AddLine(p, ImVec2(p.x, p.y + 3), colour);
      const ImVec2 size = ImGui::CalcTextSize(text);
      list->AddText(ImVec2(p.x - size.x * 0.5f, p.y + 4), colour, text);
    }
  }
}

}  // namespace

bool Chart::Draw(const Math::Vector2& size, int& selection, bool stacked) {
  const float width = size.x != 0.0f ? size.x : ImGui::GetContentRegionAvail().x;
  const float height = size.y;
  const String title = m_oKey.GetText();
  ImGui::PushID(title.c_str());
  const bool open = ImGui::CollapsingHeader(title.c_str());
  ImGui::PopID();
  if (!open || m_iSize <= 0) return false;

  const int count = GetVisibleCount();
  const int start = GetVisibleStart();
  const int columns = count + 1;
  auto sampleAt = [&](const ChartData* data, int i) { return GetVisibleSample(data, i); };

  Array<float> sums(columns, 0.0f);
  Array<float> averages(m_oDatas.size(), 0.0f);
  for (int d = 0; d < m_oDatas.size(); ++d) {
    if (m_oDatas[d].second->m_bEnabled) averages[d] = GetVisibleAverage(m_oDatas[d].second);
  }
  float minimum = 0.0f, maximum = 0.0f;
  GetDrawRangeY(stacked, minimum, maximum);

  const ImVec2 origin = ImGui::GetCursorScreenPos();
  const float left = origin.x + 45.0f, right = origin.x + width - 10.0f;
  const float top = origin.y + 25.0f, bottom = origin.y + height - 45.0f;
  const float span = maximum - minimum;
  auto mapY = [&](float v) { return bottom - (v - minimum) / span * (bottom - top); };
  auto mapX = [&](int i) { return left + float(i) * (right - left) / float(count > 0 ? count : 1); };
  auto inRange = [&](float v) { return v != c_fUndefinedSample && v >= minimum && v <= maximum; };

  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImRect frame(origin, ImVec2(origin.x + width, origin.y + height));
  ImGui::ItemSize(frame);
  ImGui::ItemAdd(frame, 0);
  list->AddRectFilled(frame.Min, frame.Max, ImGui::GetColorU32(ImGuiCol_FrameBg), ImGui::GetStyle().FrameRounding);
  DrawGraduation(list, ImVec2(left, bottom), ImVec2(right, bottom), m_oGraduationX.m_fMin,
                 m_oGraduationX.m_fMin + float(count), m_oGraduationX.m_bDiscrete, false);
  DrawGraduation(list, ImVec2(left, top), ImVec2(left, bottom), maximum, minimum, m_oGraduationY.m_bDiscrete, true);

  float lines[c_iReferenceLineCount];
  const int lineCount = GetReferenceLines(minimum, maximum, lines);
  for (int i = 0; i < lineCount; ++i) {
    const ImU32 colour = lines[i] < 10.0f ? IM_COL32(0, 255, 255, 255) : IM_COL32(255, 0, 0, 255);
    list->AddLine(ImVec2(left, mapY(lines[i])), ImVec2(right, mapY(lines[i])), colour, 1.0f);
  }

  bool selected = false;
  int hovered = -1;
  const ImGuiIO& io = ImGui::GetIO();
  const bool overPlot = ImGui::IsMouseHoveringRect(ImVec2(left, top), ImVec2(right, bottom));
  if (overPlot && count > 0) {
    const int index = int((io.MousePos.x - left) / (right - left) * float(count) + 0.5f);
    if (io.MouseWheel > 0.0f) ZoomIn(index);
    if (io.MouseWheel < 0.0f) ZoomOut();
    if (io.KeyCtrl) {
      const ImU32 white = IM_COL32(255, 255, 255, 255);
      list->AddLine(ImVec2(left, io.MousePos.y), ImVec2(right, io.MousePos.y), white);
      list->AddLine(ImVec2(io.MousePos.x, bottom), ImVec2(io.MousePos.x, top), white);
      const float value = minimum + (bottom - io.MousePos.y) / (bottom - top) * span;
      ImGui::SetTooltip("%s: %d\n%s: %.2f", m_oGraduationX.m_sLabel.c_str(), index - m_iSize + 1,
                        m_oGraduationY.m_sLabel.c_str(), value);
    } else {
      hovered = index;
      if (!m_oDatas.empty()) {
        ImGui::BeginTooltip();
        for (int d = 0; d < m_oDatas.size(); ++d) {
          const ChartData* data = m_oDatas[d].second;
          if (!data->m_bEnabled) continue;
          const DataKey& key = m_oDatas[d].first;
          const ImVec4 colour = ImGui::ColorConvertU32ToFloat4(ToImColor(data->m_oColor));
          ImGui::TextColored(colour, "%s%s", key.m_sName.c_str(), key.m_sVariant.c_str());
          ImGui::SameLine();
          const float v = sampleAt(data, index);
          if (v == c_fUndefinedSample) {
            ImGui::TextUnformatted("[Undefined]");
          } else {
            ImGui::Text(": %.2f\t avg: %.2f\n", v, averages[d]);
          }
        }
        ImGui::EndTooltip();
        if ((ImGui::IsMouseDown(ImGuiMouseButton_Left) || ImGui::IsMouseReleased(ImGuiMouseButton_Left)) &&
            selection != -1) {
          selection = index + start;
          selected = true;
        }
      }
    }
  }

  for (const auto& pair : m_oDatas) {
    const ChartData* data = pair.second;
    if (!data->m_bEnabled) continue;
    const ImU32 colour = ToImColor(data->m_oColor);
    for (int i = 0; i + 1 < columns; ++i) {
      const float a = sampleAt(data, i), b = sampleAt(data, i + 1);
      if (a == c_fUndefinedSample || b == c_fUndefinedSample) continue;
      const float ra = Chart::RoundTwoDecimals(a) + (stacked ? sums[i] : 0.0f);
      const float rb = Chart::RoundTwoDecimals(b) + (stacked ? sums[i + 1] : 0.0f);
      if (!inRange(ra) || !inRange(rb)) continue;
      list->AddLine(ImVec2(mapX(i), mapY(ra)), ImVec2(mapX(i + 1), mapY(rb)), colour, 1.0f);
    }
    if (hovered >= 0 && hovered < columns) {
      const float h = sampleAt(data, hovered);
      if (inRange(Chart::RoundTwoDecimals(h))) {
        const ImU32 highlight = ImGui::GetColorU32(ImGuiCol_PlotLinesHovered);
        const ImVec2 p(mapX(hovered), mapY(Chart::RoundTwoDecimals(h)));
        for (int n : {hovered - 1, hovered + 1}) {
          if (n < 0 || n >= columns) continue;
          const float v = sampleAt(data, n);
          if (!inRange(Chart::RoundTwoDecimals(v))) continue;
          const ImVec2 q(mapX(n), mapY(Chart::RoundTwoDecimals(v)));
          list->AddLine(p, ImVec2((p.x + q.x) * 0.5f, (p.y + q.y) * 0.5f), highlight, 3.0f);
        }
      }
    }
    if (stacked) {
      for (int i = 0; i < columns; ++i) {
        const float v = sampleAt(data, i);
        if (v != c_fUndefinedSample) sums[i] += Chart::RoundTwoDecimals(v);
      }
    }
  }

  if (selection != -2147483647 && count > 0) {
    const float x = left + float(selection - start) * (right - left) / float(count);
    list->AddLine(ImVec2(x, bottom), ImVec2(x, top), ImGui::GetColorU32(ImGuiCol_PlotLinesHovered), 1.0f);
  }

  const ImU32 text = ImGui::GetColorU32(ImGuiCol_Text);
  const char* xLabel = m_oGraduationX.m_sLabel.c_str();
  const ImVec2 xSize = ImGui::CalcTextSize(xLabel);
  list->AddText(ImVec2(origin.x + (width - xSize.x) * 0.5f, frame.Max.y - 5.0f - xSize.y), text, xLabel);
  const char* yLabel = m_oGraduationY.m_sLabel.c_str();
  const ImVec2 ySize = ImGui::CalcTextSize(yLabel);
  list->AddText(ImVec2(left - ySize.x * 0.5f, top - 5.0f - ySize.y), text, yLabel);
  return selected;
}

void ChartManager::DrawAll(const Math::Vector2& size) {
  ImGui::PushItemWidth(-1.0f);
  for (auto& pair : m_oCharts) {
    if (!pair.second->IsDrawAllEnabled()) continue;
    int selection = -1;
    pair.second->Draw(size, selection, false);
  }
  ImGui::PopItemWidth();
}

}  // namespace Arvenne::Core
