// The game context: its creation by the engine, settings, debug-menu entries
// and time factors.
#include "engine/game/game_context.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

#include "engine/core/clock.h"
#include "engine/core/result.h"
#include "engine/cvar/menu_debug.h"
#include "engine/game/game_engine.h"
#include "tests/engine/game/engine_fixture.h"

using namespace Arvenne;
using namespace Arvenne::Game;
namespace MD = Arvenne::Core::MenuDebug;

namespace {

// The debug-menu entry at that path, or null.
MD::Value* FindEntry(std::initializer_list<const char*> path) {
  MD::Value* node = MD::GetRootValue();
  for (const char* name : path) {
    MD::Value* child = node != nullptr ? node->m_pFirstChild : nullptr;
    while (child != nullptr && child->m_sName != name) child = child->m_pNext;
    node = child;
  }
  return node;
}

// A clock whose time the test moves by hand.
struct ManualTime {
  uint32_t m_uiMs = 0;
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

using ContextTest = EngineFixture::EngineTest;

}  // namespace

TEST(GameContextTest, ConstructionPublishesTheInstanceWithItsDefaults) {
  EXPECT_EQ(GameContext::GetInstance(), nullptr);
  {
    GameContext context;
    EXPECT_EQ(GameContext::GetInstance(), &context);
    EXPECT_EQ(context.GetMaxFPS(), 200.0f);
    EXPECT_EQ(context.GetMinFPS(), 0.0f);
    EXPECT_EQ(context.GetTimeFactor(), 1.0f);
    EXPECT_EQ(context.GetDebugTimeFactor(), 1.0f);
    EXPECT_FALSE(context.IsQuit());
    EXPECT_FALSE(context.IsExiting());
    EXPECT_TRUE(context.IsDrawGizmo());
    EXPECT_TRUE(context.IsMuteVibrationInDebugMenu());
    EXPECT_EQ(context.GetGameEngine(), nullptr);
    EXPECT_EQ(context.GetClock(), nullptr);
    EXPECT_EQ(context.GetDebugContext(), nullptr);
    // Without a clock every delta reads 0.
    EXPECT_EQ(context.GetLastDeltaTime(), 0.0f);
    EXPECT_EQ(context.GetUnmodifiedTime(), 0.0f);
  }
  EXPECT_EQ(GameContext::GetInstance(), nullptr);
}

TEST(GameContextTest, CreateNeedsAnEngine) {
  GameContext context;
  EXPECT_EQ(context.Create(nullptr), c_iResultFail);
  GameContext::Desc desc;
  EXPECT_EQ(context.Create(&desc), c_iResultFail);
  EXPECT_EQ(context.GetGameEngine(), nullptr);
}

TEST(GameContextTest, TheCapStaysBetweenTenAndOneThousand) {
  GameContext context;
  const struct {
    float fIn, fOut;
  } cases[] = {{5.0f, 10.0f},     {10.0f, 10.0f},    {10.5f, 10.5f},  {60.0f, 60.0f},
               {1000.0f, 1000.0f}, {5000.0f, 1000.0f}, {-3.0f, 10.0f}, {std::numeric_limits<float>::quiet_NaN(), 10.0f},
               {std::numeric_limits<float>::infinity(), 1000.0f}};
  for (const auto& c : cases) {
    context.SetMaxFPS(c.fIn);
    EXPECT_EQ(context.GetMaxFPS(), c.fOut) << c.fIn;
  }
  // One fixed step is 1000 / cap in whole milliseconds.
  const struct {
    float fFps;
    uint32_t uiMs;
  } steps[] = {{200.0f, 5}, {60.0f, 17}, {10.0f, 100}, {1000.0f, 1}, {30.0f, 33}};
  for (const auto& s : steps) {
    context.SetMaxFPS(s.fFps);
    EXPECT_EQ(context.GetFixedStepMilliseconds(), s.uiMs) << s.fFps;
  }
}

TEST(GameContextTest, TimeFactorsScaleTheClockDelta) {
  ManualTime time;
  const Core::ClockSource source = time.Source();
  Core::Clock clock(source);
  ASSERT_EQ(clock.Create(), c_iResultOk);
  Core::SetClock(&clock);
  GameEngine engine;  // never started: the context only needs its address
  GameContext context;
  GameContext::Desc desc;
  desc.pGameEngine = &engine;
  ASSERT_EQ(context.Create(&desc), c_iResultOk);
  EXPECT_EQ(context.GetClock(), &clock);
  clock.SetFixedFrameTime(20);
  clock.FrameTick(0.0f, 0.0f);
  EXPECT_FLOAT_EQ(context.GetLastDeltaTime(), 0.02f);

  context.PushTimeFactor(0.5f);
  EXPECT_FLOAT_EQ(context.GetLastDeltaTime(), 0.01f);
  EXPECT_FLOAT_EQ(context.GetUnmodifiedTime(), 0.02f);  // the game factor is ignored
  context.PushTimeFactor(3.0f);
  context.SetDebugTimeFactor(0.25f);
  EXPECT_FLOAT_EQ(context.GetLastDeltaTime(), 0.015f);
  EXPECT_FLOAT_EQ(context.GetUnmodifiedTime(), 0.005f);
  context.PopTimeFactor();
  EXPECT_EQ(context.GetTimeFactor(), 0.5f);
  context.PopTimeFactor();
  EXPECT_EQ(context.GetTimeFactor(), 1.0f);
  // An empty stack changes nothing.
  context.SetTimeFactor(2.0f);
  context.PopTimeFactor();
  EXPECT_EQ(context.GetTimeFactor(), 2.0f);
  context.PushTimeFactor(4.0f);
  context.ClearTimeFactors();
  EXPECT_EQ(context.GetTimeFactor(), 1.0f);
  EXPECT_EQ(context.GetDebugTimeFactor(), 1.0f);
  EXPECT_EQ(context.GetTimeFactorStackSize(), 0);
  Core::SetClock(nullptr);
}

TEST_F(ContextTest, TheEngineCreatesItsContextFromTheSettingsAndDeletesIt) {
  AddSettings(
      "Engine.Device.MaxFPS = 5000\n"
      "Engine.Editor = { SkipRoadBuild = true }\n"
      "PerformanceInfoLayout = { FontPath = 12, x = 0.25, y = -0.5, xInMenu = 0.75 }\n");
  {
    GameEngine engine;
    ASSERT_EQ(Start(engine), c_iResultOk);
    GameContext* context = engine.GetGameContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(GameContext::GetInstance(), context);
    EXPECT_EQ(context->GetGameEngine(), &engine);
    EXPECT_EQ(context->GetClock(), Core::GetClock());
    EXPECT_NE(context->GetClock(), nullptr);
    EXPECT_FALSE(context->IsEditor());
    EXPECT_EQ(context->GetMaxFPS(), 1000.0f);
    EXPECT_TRUE(context->IsSkipRoadBuild());
    EXPECT_EQ(context->GetFpsPosX(), 0.25f);
    EXPECT_EQ(context->GetFpsPosY(), -0.5f);
    EXPECT_EQ(context->GetFpsPosXInMenu(), 0.75f);
    EXPECT_EQ(context->GetFpsPosYInMenu(), -0.5f);  // follows the play position
    EXPECT_EQ(context->GetFpsFontPath(), "COMMON:/ENGINE/FONTS/FONT.FNT");
    // A headless engine runs at the fixed step.
    EXPECT_TRUE(context->IsFixedStep());
    EXPECT_EQ(engine.Destroy(), c_iResultOk);
    EXPECT_EQ(engine.GetGameContext(), nullptr);
    EXPECT_EQ(GameContext::GetInstance(), nullptr);
  }
}

TEST_F(ContextTest, DefaultsWithoutSettings) {
  AddSettings("PerformanceInfoLayout = { FontPath = \"COMMON:/FONTS/SMALL.FNT\" }\n");
  GameEngine engine;
  ASSERT_EQ(Start(engine), c_iResultOk);
  GameContext* context = engine.GetGameContext();
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(context->GetMaxFPS(), 200.0f);
  EXPECT_FALSE(context->IsSkipRoadBuild());
  EXPECT_EQ(context->GetFpsPosX(), -0.9f);
  EXPECT_EQ(context->GetFpsPosY(), 0.7f);
  EXPECT_EQ(context->GetFpsFontPath(), "COMMON:/FONTS/SMALL.FNT");
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(ContextTest, AnEditorContextNeverLoadsEveryProbeTimeset) {
  AddSettings("Engine.Renderer = { LoadAllProbeTimesets = true }\n");
  GameEngine engine;
  ASSERT_EQ(Start(engine, true), c_iResultOk);
  ASSERT_NE(engine.GetGameContext(), nullptr);
  EXPECT_TRUE(engine.GetGameContext()->IsEditor());
  EXPECT_TRUE(engine.GetGameContext()->IsEditorFeatures());
  EXPECT_FALSE(engine.IsLoadAllProbeTimesets());
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(ContextTest, AGameContextLoadsEveryProbeTimesetWhenAsked) {
  AddSettings("Engine.Renderer = { LoadAllProbeTimesets = true }\n");
  GameEngine engine;
  ASSERT_EQ(Start(engine), c_iResultOk);
  EXPECT_TRUE(engine.IsLoadAllProbeTimesets());
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(ContextTest, DebugMenuEntriesBindTheContextAndLeaveWithIt) {
  GameEngine engine;
  ASSERT_EQ(Start(engine), c_iResultOk);
  GameContext* context = engine.GetGameContext();
  ASSERT_NE(context, nullptr);
  const struct {
    std::initializer_list<const char*> path;
    uint32_t type;
  } entries[] = {
      {{"Graphic", "Show ImGui Metrics"}, MD::E_TYPE_BOOL},
      {{"MenuDebug", "Use gamepad cursor"}, MD::E_TYPE_BOOL},
      {{"Core", "Profiling", "Bar Profiler"}, MD::E_TYPE_BOOL},
      {{"Core", "Profiling", "ImGui Bar Profiler"}, MD::E_TYPE_BOOL},
      {{"Core", "Profiling", "Inspector Profiler"}, MD::E_TYPE_BOOL},
      {{"Core", "Memory Stat", "Total Allocated "}, MD::E_TYPE_INT64},
      {{"Core", "Memory Stat", "Static Alloc (+exe)"}, MD::E_TYPE_INT},
      {{"Core", "Memory Stat", "System Total Memory"}, MD::E_TYPE_INT64},
      {{"Core", "Tracking", "Value Tracker"}, MD::E_TYPE_BOOL},
      {{"Core", "MemoryLog", "Log Memory (detailed)"}, MD::E_TYPE_BOOL},
      {{"Core", "Time Debug", "Switch Pause"}, MD::E_TYPE_BOOL},
      {{"Core", "Time Debug", "TimeFactor"}, MD::E_TYPE_FLOAT},
      {{"Core", "Time Debug", "AdvanceOneFrame"}, MD::E_TYPE_BOOL},
      {{"Core", "Time Debug", "Half Speed"}, MD::E_TYPE_BOOL},
      {{"Game", "Draw Gizmo"}, MD::E_TYPE_BOOL},
      {{"Game", "Request to Exit"}, MD::E_TYPE_BOOL},
      {{"Editor", "Skip Road Building"}, MD::E_TYPE_BOOL},
  };
  for (const auto& entry : entries) {
    const MD::Value* value = FindEntry(entry.path);
    ASSERT_NE(value, nullptr) << *(entry.path.end() - 1);
    EXPECT_EQ(value->m_eType, entry.type) << value->m_sName.c_str();
  }
  const MD::Value* factor = FindEntry({"Core", "Time Debug", "TimeFactor"});
  EXPECT_EQ(factor->m_fMin, -10.0f);
  EXPECT_EQ(factor->m_fMax, 10.0f);
  EXPECT_FLOAT_EQ(factor->m_fStep, 0.1f);
  EXPECT_EQ(FindEntry({"Core", "Memory Stat", "Total Allocated "})->m_iMax, 0x7fffffff);
  // Editing an entry edits the context.
  *static_cast<bool*>(FindEntry({"Game", "Request to Exit"})->m_pData) = true;
  EXPECT_TRUE(context->IsQuit());
  *static_cast<float*>(factor->m_pData) = 0.5f;
  EXPECT_EQ(context->GetDebugTimeFactor(), 0.5f);
  *static_cast<bool*>(FindEntry({"Core", "Time Debug", "Switch Pause"})->m_pData) = true;
  EXPECT_TRUE(context->IsSwitchPauseRequested());

  // The directories stay for their other entries; the context's go with it.
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST(GameContextTest, DeletingAContextRemovesItsMenuEntries) {
  ASSERT_EQ(MD::Create(), c_iResultOk);
  GameEngine engine;
  {
    GameContext context;
    GameContext::Desc desc;
    desc.pGameEngine = &engine;
    ASSERT_EQ(context.Create(&desc), c_iResultOk);
    EXPECT_NE(FindEntry({"Core", "Time Debug", "TimeFactor"}), nullptr);
  }
  EXPECT_EQ(FindEntry({"Core", "Time Debug", "TimeFactor"}), nullptr);
  EXPECT_EQ(FindEntry({"Game", "Request to Exit"}), nullptr);
  EXPECT_NE(FindEntry({"Core", "Time Debug"}), nullptr);
  MD::Destroy();
}
