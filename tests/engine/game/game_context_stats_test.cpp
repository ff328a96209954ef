// Frame statistics: the rings, the rates and their colours, and the lines of
// the frame-rate panel for each "ShowFPS" level.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/clock.h"
#include "engine/core/result.h"
#include "engine/cvar/cvar.h"
#include "engine/cvar/cvar_manager.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "tests/engine/game/engine_fixture.h"
#include "tests/engine/game/fake_level_manager.h"

using namespace Arvenne;
using namespace Arvenne::Game;

namespace {

struct ManualTime {
  uint32_t m_uiMs = 100;
  Core::ClockSource Source() {
    return {this, [](void* c) { return static_cast<ManualTime*>(c)->m_uiMs; },
            [](void* c, uint64_t* v) {
              *v = static_cast<ManualTime*>(c)->m_uiMs * 1000000ull;
              return true;
            },
            [](void*, uint64_t* v) {
              *v = 1000000000ull;
              return true;
            },
            [](void* c, uint32_t ms) { static_cast<ManualTime*>(c)->m_uiMs += ms; }};
  }
};

// A context on a manual clock whose frames are measured, not fixed.
struct Measured {
  Measured() {
    clock.Create();
    Core::SetClock(&clock);
    GameContext::Desc desc;
    desc.pGameEngine = &engine;
    context.Create(&desc);
    Core::SetClock(nullptr);
    context.SetFixedStepMode(GameContext::E_FIXED_STEP_OFF);
    context.SetMaxFPS(1000.0f);
    context.RenderOneFrame();  // the clock's first frame starts the measure
  }
  void Frame(uint32_t ms) {
    time.m_uiMs += ms;
    context.RenderOneFrame();
  }
  ManualTime time;
  Core::ClockSource source = time.Source();
  Core::Clock clock{source};
  GameEngine engine;
  GameContext context;
};

std::string Texts(const GameContext::FpsPanel& panel) {
  std::string text;
  for (int i = 0; i < panel.iTextCount; ++i) text += std::string(text.empty() ? "" : "|") + panel.aTexts[i].acText;
  return text;
}

using PanelTest = EngineFixture::EngineTest;

}  // namespace

TEST(FrameStatisticsTest, TheRingsNeedAHundredFrames) {
  Measured m;
  int highest = 7, lowest = 7, average = 7;
  float variance = 7.0f;
  for (int i = 0; i < 98; ++i) m.Frame(i % 2 ? 30 : 10);
  m.context.GetFpsInfo(GameContext::E_HARDWARE_CPU, highest, lowest, average, variance);
  EXPECT_EQ(highest, 0);
  EXPECT_EQ(lowest, 7);  // left alone
  EXPECT_EQ(average, 0);
  EXPECT_EQ(variance, 0.0f);
  // 98 measured frames and the first one: one more completes the ring.
  m.Frame(30);
  m.Frame(10);
  m.context.GetFpsInfo(GameContext::E_HARDWARE_CPU, highest, lowest, average, variance);
  EXPECT_EQ(highest, 100);
  EXPECT_EQ(lowest, 33);
  EXPECT_EQ(average, 50);
  char text[16];
  std::snprintf(text, sizeof text, "%.2f", double(variance));
  EXPECT_STREQ(text, "100.00");
  // The renderer's ring has seen nothing.
  lowest = 7;
  m.context.GetFpsInfo(GameContext::E_HARDWARE_GPU, highest, lowest, average, variance);
  EXPECT_EQ(highest, 0);
  EXPECT_EQ(lowest, 7);
  EXPECT_EQ(m.context.GetFpsFrame(), 100u);
}

TEST(FrameStatisticsTest, ZeroTimesGiveZeroRatesAndTheVarianceIsNeverNegative) {
  Measured m;
  // A frame whose own work took no measurable time has a CPU rate of 0.
  m.context.SetFixedStepMode(GameContext::E_FIXED_STEP_ON);
  m.Frame(0);
  EXPECT_EQ(m.context.GetFpsCpu(), 0u);
  // Renderer frames of no length: every rate is 0, never an infinity.
  for (int i = 0; i < 100; ++i) m.context.AddGpuFrameTime(0.0f);
  int highest = 7, lowest = 7, average = 7;
  float variance = -1.0f;
  m.context.GetFpsInfo(GameContext::E_HARDWARE_GPU, highest, lowest, average, variance);
  EXPECT_EQ(highest, 0);
  EXPECT_EQ(lowest, 0);
  EXPECT_EQ(average, 0);
  EXPECT_EQ(variance, 0.0f);
  EXPECT_EQ(m.context.GetFpsGpu(), 0);
  // Equal frames of a value whose square does not round evenly.
  for (int i = 0; i < 100; ++i) m.context.AddGpuFrameTime(0.0171f);
  m.context.GetFpsInfo(GameContext::E_HARDWARE_GPU, highest, lowest, average, variance);
  EXPECT_GE(variance, 0.0f);
  EXPECT_EQ(highest, 58);
  EXPECT_EQ(m.context.GetFpsGpu(), 58);
}

TEST(FrameStatisticsTest, RateColours) {
  const struct {
    int iRate;
    float afColor[4];
  } cases[] = {{0, {1, 0, 0, 1}},   {10, {1, 0, 0, 1}},          {25, {0.5f, 0.5f, 0, 1}},
               {40, {0, 1, 0, 1}},  {41, {0, 1, 0, 1}},          {-3, {1, 0, 0, 1}},
               {13, {0.9f, 0.1f, 0, 1}}};
  for (const auto& c : cases) {
    float color[4];
    GameContext::GetFpsColor(c.iRate, color);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(color[i], c.afColor[i], 1e-6f) << c.iRate << " " << i;
  }
}

TEST_F(PanelTest, PanelLinesForEachLevel) {
  AddSettings("PerformanceInfoLayout = { x = -0.5, y = 0.5, xInMenu = 0.2, yInMenu = 0.1 }\n");
  GameEngine engine;
  ASSERT_EQ(Start(engine), c_iResultOk);
  GameContext* context = engine.GetGameContext();
  Core::ICVar* showFps = Core::CVarManager::FindCVar("Engine.ShowFPS");
  ASSERT_NE(showFps, nullptr);
  GameContext::FpsPanel panel;

  // Hide: nothing outside an editor.
  context->BuildFpsPanel(panel, 1.0f);
  EXPECT_EQ(panel.iTextCount, 0);
  EXPECT_FALSE(panel.bBackground);

  ASSERT_TRUE(showFps->SetStringValue("Classic"));
  ASSERT_EQ(context->RenderOneFrame(), c_iResultOk);
  context->BuildFpsPanel(panel, 0.75f);
  EXPECT_EQ(Texts(panel), "FPS|200");  // the fixed step's rate
  EXPECT_EQ(panel.fTextScale, 0.75f);
  EXPECT_EQ(panel.aTexts[0].fX, -0.5f);
  EXPECT_EQ(panel.aTexts[1].fX, -0.5f + 0.15f);
  EXPECT_EQ(panel.aTexts[0].afColor[0], 0.898f);
  EXPECT_EQ(panel.aTexts[1].afColor[1], 1.0f);  // green
  ASSERT_TRUE(panel.bBackground);
  EXPECT_FLOAT_EQ(panel.afBackground[0], -0.53f);
  EXPECT_FLOAT_EQ(panel.afBackground[1], 0.54f);
  EXPECT_FLOAT_EQ(panel.afBackground[2], -0.26f);
  EXPECT_FLOAT_EQ(panel.afBackground[3], 0.42f);
  EXPECT_FLOAT_EQ(panel.afBackgroundColor[3], 200.0f / 255.0f);

  // Before 100 frames the statistics read 0; a GPU rate below 10 is red.
  ASSERT_TRUE(showFps->SetStringValue("Advanced Maximum"));
  context->AddGpuFrameTime(0.2f);
  context->BuildFpsPanel(panel, 1.0f);
  const std::string cpu = "FPS|200|FPS CPU|Current|" + std::to_string(context->GetFpsCpu()) +
                          "|Min|0|Max|0|Average|0|Variance|0.00";
  EXPECT_EQ(Texts(panel), cpu + "|FPS GPU|Current|5|Min|0|Max|0|Average|0|Variance|0.00");
  const GameContext::FpsPanelText& gpuRate = panel.aTexts[15];
  EXPECT_STREQ(gpuRate.acText, "5");
  EXPECT_EQ(gpuRate.afColor[0], 1.0f);
  EXPECT_EQ(gpuRate.afColor[1], 0.0f);
  EXPECT_EQ(panel.aTexts[13].afColor[2], 0.898f);  // the GPU label colour
  EXPECT_NEAR(panel.aTexts[panel.iTextCount - 1].fY, 0.5f - 0.08f - 0.04f * 5 - 0.08f - 0.04f * 5, 1e-5f);

  ASSERT_TRUE(showFps->SetStringValue("Advanced"));
  context->BuildFpsPanel(panel, 1.0f);
  EXPECT_EQ(Texts(panel), "FPS|200|FPS CPU|Current|" + std::to_string(context->GetFpsCpu()) + "|FPS GPU|Current|5");

  // In the main menu the whole panel moves, background included.
  FakeLevelManager levels;
  levels.m_bHasCurrent = true;
  levels.m_sCurrent = levels.m_sMain;
  engine.SetLevelManager(&levels);
  ASSERT_TRUE(showFps->SetStringValue("Classic"));
  context->BuildFpsPanel(panel, 1.0f);
  EXPECT_EQ(panel.aTexts[0].fX, 0.2f);
  EXPECT_EQ(panel.aTexts[0].fY, 0.1f);
  EXPECT_FLOAT_EQ(panel.afBackground[0], 0.17f);
  EXPECT_FLOAT_EQ(panel.afBackground[1], 0.14f);
  engine.SetLevelManager(nullptr);
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(PanelTest, AnEditorShowsTheRateAtLevelHide) {
  GameEngine engine;
  ASSERT_EQ(Start(engine, true), c_iResultOk);
  GameContext* context = engine.GetGameContext();
  ASSERT_EQ(context->RenderOneFrame(), c_iResultOk);
  GameContext::FpsPanel panel;
  context->BuildFpsPanel(panel, 1.0f);
  EXPECT_EQ(Texts(panel), "FPS 200");
  EXPECT_EQ(panel.aTexts[0].fX, -0.95f);
  EXPECT_EQ(panel.aTexts[0].fY, 0.95f);
  EXPECT_EQ(panel.fTextScale, 1.5f);
  EXPECT_FALSE(panel.bBackground);
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}
