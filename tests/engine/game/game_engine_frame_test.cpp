// The engine's own frame work and small services: split screen and its
// views, the world shift, the letterbox bars, the counted system cursor,
// the pause and the level hooks.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/origin_shift.h"
#include "engine/core/result.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "tests/engine/game/fake_level_manager.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Game;
using Arvenne::Math::Vector3;

namespace {

class CountingEngine : public GameEngine {
 public:
  void OnShift(const Vector3& shift) override { m_aShifts.push_back(shift); }
  void ShowSystemCursor(bool visible) override { m_sCursor += visible ? "show " : "hide "; }
  void ClearAllShakes(int players) override { m_iShakes = players; }
  std::vector<Vector3> m_aShifts;
  std::string m_sCursor;
  int m_iShakes = 0;
};

struct ShiftReset {
  ~ShiftReset() {
    Core::OriginShift::SetTotalShift(Vector3{0, 0, 0});
    GameEngine::s_bDebugApplyShift = false;
    GameEngine::s_fDebugShift = 0.0f;
  }
};

}  // namespace

TEST(SplitScreenTest, SplitCasesTable) {
  struct Case {
    const char* pName;
    Graphics::SplitMode eMode;
    int iOverride, iMaskOverride;
    bool bOn;
    Graphics::SplitMode eViews;
    int iMask;
  };
  const Case cases[] = {
      {"split on", Graphics::E_SPLIT_VERTICAL, 0, 0, true, Graphics::E_SPLIT_VERTICAL, 3},
      {"split off", Graphics::E_SPLIT_VERTICAL, 0, 0, false, Graphics::E_SPLIT_NONE, 1},
      {"horizontal", Graphics::E_SPLIT_HORIZONTAL, 0, 0, true, Graphics::E_SPLIT_HORIZONTAL, 3},
      {"override Fullscreen keeps one picture", Graphics::E_SPLIT_VERTICAL, 1, 0, true, Graphics::E_SPLIT_NONE, 3},
      {"override Vertical/Horizontal", Graphics::E_SPLIT_VERTICAL, 2, 0, true, Graphics::E_SPLIT_VERTICAL, 3},
      {"override while off still splits", Graphics::E_SPLIT_HORIZONTAL, 2, 0, false, Graphics::E_SPLIT_HORIZONTAL, 1},
      {"camera mask 2 shows player 2 alone", Graphics::E_SPLIT_VERTICAL, 0, 2, false, Graphics::E_SPLIT_NONE, 2},
      {"camera mask ignored while split", Graphics::E_SPLIT_VERTICAL, 0, 2, true, Graphics::E_SPLIT_VERTICAL, 3},
      {"camera mask with Fullscreen", Graphics::E_SPLIT_VERTICAL, 1, 2, true, Graphics::E_SPLIT_NONE, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pName);
    GameEngine engine;
    engine.SetSplitMode(c.eMode);
    engine.SetSplitOverride(c.iOverride);
    engine.SetCameraMaskOverride(c.iMaskOverride);
    engine.SetSplitModeOn(c.bOn, false);
    EXPECT_EQ(engine.IsSplit(), c.bOn);
    EXPECT_EQ(engine.IsSplitRequested(), c.bOn);
    EXPECT_EQ(engine.GetCameraDesc().m_eSplitMode, c.eViews);
    EXPECT_EQ(engine.GetCameraDesc().m_iViewMask, c.iMask);
  }
}

TEST(SplitScreenTest, ARequestIsAppliedByTheNextManagePassAndKeepRequestOnlyRebuildsTheViews) {
  GameEngine engine;
  EXPECT_TRUE(engine.IsSplitVertical());
  engine.ChangeSplitNextFrame(true);
  EXPECT_FALSE(engine.IsSplit());
  ASSERT_EQ(engine.OnManage(nullptr), c_iResultOk);
  EXPECT_TRUE(engine.IsSplit());
  EXPECT_EQ(engine.GetCameraDesc().m_iViewMask, 3);
  // With the keep flag the split state stays; the views follow the argument.
  engine.SetSplitModeOn(false, true);
  EXPECT_TRUE(engine.IsSplit());
  EXPECT_EQ(engine.GetCameraDesc().m_iViewMask, 1);
  // During a load only the flags change.
  engine.SetSplitModeOn(true, false);
  engine.SetMainState(GameEngine::E_STATE_LOADING);
  engine.SetSplitModeOn(false, false);
  EXPECT_FALSE(engine.IsSplit());
  EXPECT_EQ(engine.GetCameraDesc().m_iViewMask, 3);
}

TEST(SplitScreenTest, DecimationFactorsFollowTheSplit) {
  GameEngine engine;
  EXPECT_EQ(engine.GetGlobalDecimationFactor(), 1.0f);
  EXPECT_EQ(engine.GetPublicDecimationFactor(), 1.0f);
  EXPECT_EQ(engine.GetGISLocalDecimationFactor(), 1.0f);
  engine.SetSplitModeOn(true, false);
  EXPECT_EQ(engine.GetGlobalDecimationFactor(), 0.7f);
  EXPECT_EQ(engine.GetPublicDecimationFactor(), 0.3f);
  EXPECT_EQ(engine.GetGISLocalDecimationFactor(), 0.5f);
}

TEST(WorldShiftTest, ShiftTable) {
  struct Case {
    const char* pName;
    Vector3 vStep, vPoint;
    bool bLoading;
    Vector3 vShift;  // (0, 0, 0): no shift
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"one step on x", {500, 0, 500}, {749, 3000, -251}, false, {500, 0, 0}},
      {"exactly one step", {500, 0, 0}, {500, 0, 0}, false, {500, 0, 0}},
      {"just inside", {500, 0, 0}, {499.99f, 0, 0}, false, {0, 0, 0}},
      {"truncated towards zero", {1000, 1000, 1000}, {-1999, 1999, 999.9f}, false, {-1000, 1000, 0}},
      {"an axis of step 0 never shifts", {0, 0, 0}, {1e6f, -1e6f, 5}, false, {0, 0, 0}},
      {"nothing while the loader is busy", {500, 500, 500}, {5000, 5000, 0}, true, {0, 0, 0}},
      {"a point that is not finite never shifts", {500, 500, 500}, {nan, 5000, 0}, false, {0, 0, 0}},
      {"nor an infinite one", {500, 500, 500}, {inf, 0, 0}, false, {0, 0, 0}},
      {"a far point shifts without overflow", {1, 0, 0}, {3e9f, 0, 0}, false, {3e9f, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pName);
    ShiftReset reset;
    CountingEngine engine;
    FakeLevelManager levels;
    levels.m_bHasCurrent = true;
    levels.m_bBusy = c.bLoading;
    engine.SetLevelManager(&levels);
    engine.SetShiftActivated(true);
    engine.SetShiftBoundary(c.vStep);
    engine.SetShiftReferencePoint(c.vPoint);
    engine.UpdateShift();
    const bool shifted = c.vShift.x != 0 || c.vShift.y != 0 || c.vShift.z != 0;
    ASSERT_EQ(engine.m_aShifts.size(), shifted ? 1u : 0u);
    EXPECT_EQ(engine.GetTotalShift().x, c.vShift.x);
    EXPECT_EQ(engine.GetTotalShift().y, c.vShift.y);
    EXPECT_EQ(engine.GetTotalShift().z, c.vShift.z);
    if (shifted) {
      EXPECT_EQ(engine.m_aShifts[0].x, c.vShift.x);
      EXPECT_EQ(engine.GetShiftReferencePoint().x, c.vPoint.x - c.vShift.x);
      EXPECT_EQ(engine.GetShiftReferencePoint().y, c.vPoint.y - c.vShift.y);
      EXPECT_EQ(engine.GetShiftReferencePoint().z, c.vPoint.z - c.vShift.z);
      // The point is back in the cell around the origin: nothing more.
      engine.UpdateShift();
      EXPECT_EQ(engine.m_aShifts.size(), 1u);
    }
    engine.SetLevelManager(nullptr);
  }
}

TEST(WorldShiftTest, DeactivatedDebugShiftAndFrameGate) {
  ShiftReset reset;
  CountingEngine engine;
  engine.SetShiftBoundary(Vector3{100, 100, 100});
  engine.SetShiftReferencePoint(Vector3{250, 0, 0});
  engine.UpdateShift();
  EXPECT_TRUE(engine.m_aShifts.empty());  // not activated
  engine.SetShiftActivated(true);
  engine.SetShiftReferencePoint(Vector3{0, 0, 0});
  // The debug request shifts along x by its value, once.
  GameEngine::s_fDebugShift = 0.05f;  // too small
  GameEngine::s_bDebugApplyShift = true;
  engine.UpdateShift();
  EXPECT_TRUE(engine.m_aShifts.empty());
  EXPECT_TRUE(GameEngine::s_bDebugApplyShift);  // the request waits
  GameEngine::s_fDebugShift = -42.5f;
  engine.UpdateShift();
  ASSERT_EQ(engine.m_aShifts.size(), 1u);
  EXPECT_EQ(engine.m_aShifts[0].x, -42.5f);
  EXPECT_FALSE(GameEngine::s_bDebugApplyShift);
  EXPECT_EQ(GameEngine::s_fDebugShift, 0.0f);
  EXPECT_EQ(engine.GetShiftReferencePoint().x, 42.5f);

  // The frame shifts only while no level loads.
  GameContext context;
  GameContext::Desc desc;
  desc.pGameEngine = &engine;
  ASSERT_EQ(context.Create(&desc), c_iResultOk);
  engine.SetShiftReferencePoint(Vector3{350, 0, 0});
  engine.SetMainState(GameEngine::E_STATE_LOADING);
  ASSERT_EQ(context.RenderOneFrame(), c_iResultOk);
  EXPECT_EQ(engine.m_aShifts.size(), 1u);
  engine.SetMainState(GameEngine::E_STATE_READY);
  ASSERT_EQ(context.RenderOneFrame(), c_iResultOk);
  ASSERT_EQ(engine.m_aShifts.size(), 2u);
  EXPECT_EQ(engine.m_aShifts[1].x, 300.0f);
}

TEST(LevelHooksTest, BeginUnloadOfTheMainChunkResetsTheShiftAndReadyKeepsTheTime) {
  ShiftReset reset;
  CountingEngine engine;
  FakeLevelManager levels;
  engine.SetLevelManager(&levels);
  Core::OriginShift::SetTotalShift(Vector3{1000, 0, 0});
  engine.SetShiftReferencePoint(Vector3{10, 20, 30});
  // A streamed tile leaves them alone (the engine only compares chunks).
  alignas(16) char storage[16] = {};
  auto* tile = reinterpret_cast<LevelChunk*>(storage);
  EXPECT_EQ(engine.OnBeginUnload(nullptr, tile), c_iResultOk);
  EXPECT_EQ(engine.GetTotalShift().x, 1000.0f);
  EXPECT_EQ(engine.m_iShakes, 0);
  // The main chunk (or none) resets them.
  EXPECT_EQ(engine.OnBeginUnload(nullptr, nullptr), c_iResultOk);
  EXPECT_EQ(engine.GetTotalShift().x, 0.0f);
  EXPECT_EQ(engine.GetShiftReferencePoint().z, 0.0f);
  EXPECT_EQ(engine.m_iShakes, 4);

  Core::Clock clock;
  ASSERT_EQ(clock.Create(), c_iResultOk);
  Core::SetClock(&clock);
  GameContext context;
  GameContext::Desc desc;
  desc.pGameEngine = &engine;
  ASSERT_EQ(context.Create(&desc), c_iResultOk);
  Core::SetClock(nullptr);
  EXPECT_EQ(engine.OnReady(&context, nullptr), c_iResultOk);
  EXPECT_GE(engine.GetLevelStartTime(), 0.0f);
  EXPECT_LE(engine.GetLevelStartTime(), clock.GetCurrentClock());
  engine.SetLevelManager(nullptr);
}

TEST(CursorTest, CountsTable) {
  struct Request {
    bool bVisible, bForce;
    bool bThenVisible;
  };
  struct Case {
    const char* pName;
    std::vector<Request> aRequests;
    const char* pCalls;
  };
  const Case cases[] = {
      {"two hides, one show stays hidden; the second shows",
       {{false, false, false}, {false, false, false}, {true, false, false}, {true, false, true}},
       "hide show "},
      {"a forced show while hidden, then unforced",
       {{false, false, false}, {true, true, true}, {false, true, false}},
       "hide show hide "},
      {"a show without a hide drives the count below zero",
       {{true, false, true}, {false, false, true}, {false, false, false}},
       "hide "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pName);
    CountingEngine engine;
    EXPECT_TRUE(engine.IsSystemCursorVisible());
    for (const Request& r : c.aRequests) {
      engine.SetSystemCursorVisible(r.bVisible, r.bForce);
      EXPECT_EQ(engine.IsSystemCursorVisible(), r.bThenVisible);
    }
    EXPECT_EQ(engine.m_sCursor, c.pCalls);
  }
  CountingEngine engine;
  engine.SetSystemCursorVisible(true, false);
  EXPECT_EQ(engine.GetCursorHideCount(), -1);
  engine.SetSystemCursorVisible(true, true);
  EXPECT_TRUE(engine.IsSystemCursorForced());
}

TEST(LetterboxTest, BarsTable) {
  struct Case {
    const char* pName;
    float fWidth, fHeight;
    int iCount;
    GameEngine::ScreenRect aBars[2];
  };
  const Case cases[] = {
      {"16:9 needs none", 1920, 1080, 0, {}},
      {"16:10 gives horizontal bars", 1920, 1200, 2, {{-1.0f, -1.0f, 2.0f, 0.1f}, {-1.0f, 0.9f, 2.0f, 0.1f}}},
      {"21:9 gives vertical bars",
       2560,
       1080,
       2,
       {{-1.0f, -1.0f, 0.25f, 2.0f}, {0.75f, -1.0f, 0.25f, 2.0f}}},
      {"no screen keeps the whole picture", 0, 0, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pName);
    GameEngine::ScreenRect bars[4];
    ASSERT_EQ(GameEngine::ComputeLetterboxBars(c.fWidth, c.fHeight, bars), c.iCount);
    for (int i = 0; i < c.iCount; ++i) {
      EXPECT_NEAR(bars[i].x, c.aBars[i].x, 1e-5f);
      EXPECT_NEAR(bars[i].y, c.aBars[i].y, 1e-5f);
      EXPECT_NEAR(bars[i].w, c.aBars[i].w, 1e-5f);
      EXPECT_NEAR(bars[i].h, c.aBars[i].h, 1e-5f);
    }
  }
  GameEngine engine;
  EXPECT_FALSE(engine.IsLetterboxActive());
  engine.SetMainState(GameEngine::E_STATE_LOADING);
  EXPECT_TRUE(engine.IsLetterboxActive());
}

TEST(MainMenuTest, SignInChangesAndTheFirstScreen) {
  GameEngine engine;
  engine.SetMode(2);
  engine.OnSignInUserChanged(1);
  EXPECT_TRUE(engine.GetSignedUserChanged());
  EXPECT_EQ(engine.GetMode(), -1);
  EXPECT_EQ(engine.ReturnFirstScreen(), c_iResultOk);
  EXPECT_FALSE(engine.GetSignedUserChanged());
  EXPECT_TRUE(engine.IsCurrentSaveGameDone());
  EXPECT_FALSE(engine.IsApplicationPaused());
  engine.PauseApplication(true);
  EXPECT_TRUE(engine.IsApplicationPaused());
  EXPECT_EQ(engine.ReturnMainNetwork(), c_iResultOk);
}
