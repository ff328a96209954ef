// Frame statistics and the frame-rate panel: two rings of the last 100
// frame times (the clock's and the renderer's) and the lines the "ShowFPS"
// console variable asks for.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/clock.h"
#include "engine/cvar/cvar.h"
#include "engine/cvar/cvar_manager.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/game_enums.h"

namespace Arvenne::Game {

namespace {

constexpr float c_afLabelColor[4] = {0.898f, 0.898f, 0.898f, 1.0f};
constexpr float c_afGpuColor[4] = {0.0f, 0.698f, 0.898f, 1.0f};

// The rate of a frame time, rounded half away from zero; 0 for a time of 0.
int RateOf(double seconds) {
  if (!(seconds > 0.0) || !std::isfinite(seconds)) return 0;
  return static_cast<int>(std::lround(1.0 / seconds));
}

// The "ShowFPS" level: 0 Hide, 1 Classic, 2 Advanced, 3 Advanced Maximum.
int FpsLevel() {
  static Core::CVarRef<Core::CVarEnum<FpsInfoLevel>> s_xShowFps("Engine.ShowFPS");
  const Core::CVarEnum<FpsInfoLevel>* variable = s_xShowFps.Get();
  return variable != nullptr ? int(variable->Get().GetIndex()) : 0;
}

struct RingStats {
  int iHighest, iLowest, iAverage;
  float fVariance;
};

RingStats ComputeRingStats(const float (&ring)[GameContext::NB_FPS_STORED]) {
  // Kept in double: the variance is a small difference of large sums.
  double shortest = ring[0], longest = ring[0], sum = 0.0, squares = 0.0;
  for (float value : ring) {
    shortest = std::min(shortest, double(value));
    longest = std::max(longest, double(value));
    sum += value;
    squares += double(value) * double(value);
  }
  const double count = double(GameContext::NB_FPS_STORED);
  const double mean = sum / count;
  const double variance = (squares / count - mean * mean) * 1000000.0;
  return RingStats{RateOf(shortest), RateOf(longest), RateOf(mean), float(std::max(variance, 0.0))};
}

}  // namespace

unsigned GameContext::GetFpsFrame() const {
  return m_pClock != nullptr ? unsigned(std::max(m_pClock->GetLastFps(), 0)) : 0u;
}

int GameContext::GetFpsGpu() const {
  if (m_uiGpuFrameCount == 0) return 0;
  const float last = m_afGpuFrameTimes[(m_uiGpuFrameCount - 1) % NB_FPS_STORED];
  return last > 0.0f && std::isfinite(last) ? int(1.0f / last) : 0;
}

void GameContext::AddGpuFrameTime(float seconds) {
  m_afGpuFrameTimes[m_uiGpuFrameCount % NB_FPS_STORED] = seconds;
  ++m_uiGpuFrameCount;
}

void GameContext::GetFpsInfo(EHardwareSelection selection, int& highest, int& lowest, int& average,
                             float& variance) const {
  highest = 0;
  average = 0;
  variance = 0.0f;
  const bool cpu = selection == E_HARDWARE_CPU;
  if ((cpu ? m_uiFrameCount : m_uiGpuFrameCount) < NB_FPS_STORED) return;
  const RingStats stats = ComputeRingStats(cpu ? m_afFrameTimes : m_afGpuFrameTimes);
  highest = stats.iHighest;
  lowest = stats.iLowest;
  average = stats.iAverage;
  variance = stats.fVariance;
}

void GameContext::GetFpsColor(int rate, float color[4]) {
  const float t = rate < 10 ? 0.0f : rate > 40 ? 1.0f : float(rate - 10) / 30.0f;
  color[0] = 1.0f - t;
  color[1] = t;
  color[2] = 0.0f;
  color[3] = 1.0f;
}

void GameContext::BuildFpsPanel(FpsPanel& panel, float textScale) const {
  panel.iTextCount = 0;
  panel.bBackground = false;
  panel.fTextScale = textScale;
  auto add = [&panel](float x, float y, const float* color, const char* format, auto... values) {
    if (panel.iTextCount >= FpsPanel::c_iMaxTexts) return;
    FpsPanelText& text = panel.aTexts[panel.iTextCount++];
    std::snprintf(text.acText, sizeof text.acText, format, values...);
    text.fX = x;
    text.fY = y;
    std::copy(color, color + 4, text.afColor);
  };
  const int level = FpsLevel();
  float rateColor[4];
  const int frameRate = int(GetFpsFrame());
  GetFpsColor(frameRate, rateColor);
  if (level == 0) {
    if (m_bEditor) {
      panel.fTextScale = 1.5f;
      add(-0.95f, 0.95f, rateColor, "FPS %d", frameRate);
    }
    return;
  }
  const bool menu = m_pGameEngine != nullptr && m_pGameEngine->IsMainMenu();
  const float x = menu ? m_fFpsPosXInMenu : m_fFpsPosX;
  const float y0 = menu ? m_fFpsPosYInMenu : m_fFpsPosY;
  float y = y0;
  add(x, y, c_afLabelColor, "FPS");
  add(x + 0.15f, y, rateColor, "%d", frameRate);
  if (level >= 2) {
    // The rates of this frame's own work.
    float cpuColor[4];
    GetFpsColor(int(m_uiFpsCpu), cpuColor);
    y -= 0.08f;
    add(x, y, c_afLabelColor, "FPS CPU");
    y -= 0.04f;
    add(x + 0.03f, y, c_afLabelColor, "Current");
    add(x + 0.15f, y, cpuColor, "%d", int(m_uiFpsCpu));
    auto addStats = [&](EHardwareSelection selection, const float* labelColor, const float* valueColor) {
      int highest = 0, lowest = 0, average = 0;
      float variance = 0.0f;
      GetFpsInfo(selection, highest, lowest, average, variance);
      const char* labels[] = {"Min", "Max", "Average"};
      const int values[] = {lowest, highest, average};
      for (int i = 0; i < 3; ++i) {
        y -= 0.04f;
        add(x + 0.03f, y, labelColor, "%s", labels[i]);
        add(x + 0.15f, y, valueColor, "%d", values[i]);
      }
      y -= 0.04f;
      add(x + 0.03f, y, labelColor, "Variance");
      add(x + 0.15f, y, valueColor, "%.2f", double(variance));
    };
    if (level == 3) addStats(E_HARDWARE_CPU, c_afLabelColor, cpuColor);
    const int gpuRate = GetFpsGpu();
    float gpuColor[4];
    GetFpsColor(gpuRate, gpuColor);
    y -= 0.08f;
    add(x, y, c_afGpuColor, "FPS GPU");
    y -= 0.04f;
    add(x + 0.03f, y, c_afGpuColor, "Current");
    add(x + 0.15f, y, gpuColor, "%d", gpuRate);
    if (level == 3) addStats(E_HARDWARE_GPU, c_afGpuColor, gpuColor);
  }
  panel.bBackground = true;
  panel.afBackground[0] = x - 0.03f;
  panel.afBackground[1] = y0 + 0.04f;
  panel.afBackground[2] = x + 0.24f;
  panel.afBackground[3] = y - 0.08f;
  panel.afBackgroundColor[0] = panel.afBackgroundColor[1] = panel.afBackgroundColor[2] = 0.0f;
  panel.afBackgroundColor[3] = 200.0f / 255.0f;
}

}  // namespace Arvenne::Game
