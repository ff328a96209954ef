// Level-load control over a level manager the test drives: the main state on
// the load edges, the letterbox and the deferred split; level names, next
// levels, test levels, the probe window and its pacing; tiles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/result.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "tests/engine/game/fake_level_manager.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Game;

namespace {

// An engine that was never started, with a context on it.
struct Bench {
  Bench() {
    GameContext::Desc desc;
    desc.pGameEngine = &engine;
    context.Create(&desc);
    engine.SetLevelManager(&levels);
  }
  ~Bench() { engine.SetLevelManager(nullptr); }
  GameEngine engine;
  GameContext context;
  FakeLevelManager levels;
};

class TestHooks : public GameEngine {
 public:
  void BindPathCamera() override { m_sHooks += "bind "; }
  void SetupPathTestContext() override { m_sHooks += "path "; }
  void SetupRaceTestContext() override { m_sHooks += "race "; }
  std::string m_sHooks;
};

class Probes : public IProbeRenderQueue {
 public:
  bool IsBusy() const override { return m_bBusy; }
  void AddRenderRequest(const char* chunkPath, float minutes) override {
    m_asRequests.push_back(std::string(chunkPath) + "@" + std::to_string(int(minutes)));
  }
  bool m_bBusy = false;
  std::vector<std::string> m_asRequests;
};

}  // namespace

TEST(LevelLoadTest, TheMainStateFollowsTheLoadEdgesAndTheSplitWaitsForTheEnd) {
  Bench b;
  EXPECT_EQ(b.engine.GetMainState(), GameEngine::E_STATE_READY);
  EXPECT_FALSE(b.engine.IsLetterboxActive());
  ASSERT_EQ(b.context.RenderOneFrame(), c_iResultOk);
  EXPECT_EQ(b.engine.GetMainState(), GameEngine::E_STATE_READY);  // no level yet

  b.levels.StartLoad("DATA:/LEVELS/RALLY/STAGE01.QLM");
  ASSERT_EQ(b.context.RenderOneFrame(), c_iResultOk);
  EXPECT_EQ(b.engine.GetMainState(), GameEngine::E_STATE_LOADING);
  EXPECT_TRUE(b.engine.IsLetterboxActive());

  // A split asked for during the load changes the state at once, not the views.
  b.engine.ChangeSplitNextFrame(true);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(b.context.RenderOneFrame(), c_iResultOk);
  EXPECT_EQ(b.engine.GetMainState(), GameEngine::E_STATE_LOADING);
  EXPECT_TRUE(b.engine.IsSplit());
  EXPECT_EQ(b.engine.GetCameraDesc().m_eSplitMode, Graphics::E_SPLIT_NONE);
  EXPECT_EQ(b.engine.GetCameraDesc().m_iViewMask, 1);

  b.levels.EndLoad();
  ASSERT_EQ(b.context.RenderOneFrame(), c_iResultOk);
  EXPECT_EQ(b.engine.GetMainState(), GameEngine::E_STATE_READY);
  EXPECT_FALSE(b.engine.IsLetterboxActive());
  EXPECT_EQ(b.engine.GetCameraDesc().m_eSplitMode, Graphics::E_SPLIT_VERTICAL);
  EXPECT_EQ(b.engine.GetCameraDesc().m_iViewMask, 3);
}

TEST(LevelLoadTest, LoadEndsCallThePathOrRaceTestHooks) {
  const struct {
    const char* pMode;
    const char* pHooks;
  } cases[] = {{"None", ""}, {"RaceTest", "race "}, {"PathTest", "bind path "}, {"AITrainerTest", ""}};
  for (const auto& c : cases) {
    TestHooks engine;
    FakeLevelManager levels;
    engine.SetLevelManager(&levels);
    LaunchMode mode;
    ASSERT_TRUE(mode.SetValue(c.pMode)) << c.pMode;
    engine.SetLaunchMode(mode);
    levels.StartLoad("DATA:/LEVELS/A.QLM");
    ASSERT_EQ(engine.UpdateLevelLoad(nullptr), c_iResultOk);
    EXPECT_EQ(engine.m_sHooks, "");
    levels.EndLoad();
    ASSERT_EQ(engine.UpdateLevelLoad(nullptr), c_iResultOk);
    EXPECT_EQ(engine.m_sHooks, c.pHooks) << c.pMode;
    engine.SetLevelManager(nullptr);
  }
}

TEST(LevelLoadTest, WithoutALevelManagerEveryLevelStepIsSkipped) {
  GameEngine engine;
  EXPECT_EQ(engine.UpdateLevelLoad(nullptr), c_iResultOk);
  EXPECT_EQ(engine.LoadMainLevel(), c_iResultOk);
  EXPECT_EQ(engine.ReturnMain(), c_iResultOk);
  EXPECT_TRUE(engine.UpdateWaitForLoadingScreen());
  EXPECT_EQ(engine.GetLevelPath(), "");
  EXPECT_EQ(engine.GetCommonLevelPath(), "");
  EXPECT_EQ(engine.GetCurrentLevel(), "");
  EXPECT_EQ(engine.GetNextLevel(), "");
  EXPECT_EQ(engine.GetLevelName(), "");
  EXPECT_FALSE(engine.IsMainMenu());
  bool ready = false;
  EXPECT_FALSE(engine.IsLevelLoaderLoading(Math::Vector3{0, 0, 0}, ready));
  EXPECT_FALSE(ready);
}

TEST(LevelLoadTest, LevelNamesAndNextLevels) {
  Bench b;
  const struct {
    const char* pPath;
    const char* pName;
  } names[] = {{"DATA:/LEVELS/RALLY/STAGE01.QLM", "STAGE01"},
               {"STAGE01", "STAGE01"},
               {"STAGE01.QLM", "STAGE01"},
               {"DATA:/LEVELS/RALLY/STAGE01", "STAGE01"},
               {"DATA:/LEVELS.V2/STAGE01", "STAGE01"},
               {"DATA:/LEVELS/A.B.QLM", "A.B"},
               {"DATA:/LEVELS/", ""}};
  b.levels.m_bHasCurrent = true;
  for (const auto& n : names) {
    b.levels.m_sCurrent = n.pPath;
    EXPECT_EQ(b.engine.GetLevelName(), n.pName) << n.pPath;
    EXPECT_EQ(b.engine.GetLevelPath(), n.pPath);
  }
  // Next level: the queued one; else the current while it loads; else "".
  b.levels.m_sCurrent = "DATA:/LEVELS/A.QLM";
  b.levels.m_bLoading = false;
  EXPECT_EQ(b.engine.GetNextLevel(), "");
  b.levels.m_bLoading = true;
  EXPECT_EQ(b.engine.GetNextLevel(), "DATA:/LEVELS/A.QLM");
  ASSERT_EQ(b.engine.LoadMainLevel(), c_iResultOk);
  EXPECT_EQ(b.engine.GetNextLevel(), "DATA:/LEVELS/MENU/MENU.QLM");
  // The main menu is the main level loaded.
  EXPECT_FALSE(b.engine.IsMainMenu());
  b.levels.m_sCurrent = b.levels.m_sMain;
  EXPECT_TRUE(b.engine.IsMainMenu());
  // ReturnMain and QuitToMain clear the mode first.
  b.engine.SetMode(3);
  EXPECT_EQ(b.engine.QuitToMain(), c_iResultOk);
  EXPECT_EQ(b.engine.GetMode(), -1);
  b.levels.m_iSetNextResult = 0x10044;
  EXPECT_EQ(b.engine.ReturnMain(), 0x10044);
}

TEST(LevelLoadTest, TestLevelsArePoppedInOrder) {
  Bench b;
  {
    LogCapture log;
    EXPECT_EQ(b.engine.LoadNextTestLevel(), c_iResultFail);  // an empty queue
    EXPECT_EQ(log.Errors().size(), 1u);
  }
  b.engine.AddTestLevel("DATA:/LEVELS/T1.QLM", 1.5f);
  b.engine.AddTestLevel("DATA:/LEVELS/T2.QLM", 2.5f);
  b.engine.SetTestLevelResult(true);
  EXPECT_EQ(b.engine.LoadNextTestLevel(), c_iResultOk);
  EXPECT_EQ(b.engine.GetNextLevel(), "DATA:/LEVELS/T1.QLM");
  EXPECT_EQ(b.engine.GetTestLevelValue(), 1.5f);
  EXPECT_FALSE(b.engine.GetTestLevelResult());
  // A refused level is still taken off the queue; the value stays.
  b.levels.m_iSetNextResult = 0x10045;
  b.engine.SetTestLevelResult(true);
  EXPECT_EQ(b.engine.LoadNextTestLevel(), 0x10045);
  EXPECT_EQ(b.engine.GetTestLevelCount(), 0);
  EXPECT_EQ(b.engine.GetTestLevelValue(), 1.5f);
  EXPECT_TRUE(b.engine.GetTestLevelResult());
}

TEST(LevelLoadTest, ChunkCoordinatesAndTheProbeWindow) {
  const struct {
    const char* pName;
    int iX, iY;
  } coordinates[] = {{"TILE_X3_Y7.QLM", 3, 7},    {"TERRAIN.QLM", -1, -1},   {"X3.QLM", 3, -1},
                     {"TILE_X12Y-4.QLM", 12, -4},  {"TILE_X", -1, -1},        {"TILE_XA_Y2.QLM", 0, 2},
                     {"TILE_X99999999999_Y1.QLM", -1, 1}, {"TILE_X1_Y-99999999999", 1, -1}};
  for (const auto& c : coordinates) {
    int x = 0, y = 0;
    GameEngine::GetChunkCoordinates(c.pName, x, y);
    EXPECT_EQ(x, c.iX) << c.pName;
    EXPECT_EQ(y, c.iY) << c.pName;
  }

  GameEngine engine;
  const struct {
    int aiWindow[4];  // min x, max x, min y, max y
    const char* pPath;
    bool bEnabled;
  } windows[] = {
      {{-1, -1, -1, -1}, "DATA:/LEVELS/A/TILE_X3_Y7.QLM", true},  // no window
      {{0, 5, 0, 5}, "DATA:/LEVELS/A/TILE_X5_Y5.QLM", true},
      {{0, 5, 0, 5}, "DATA:/LEVELS/A/TILE_X6_Y5.QLM", false},
      {{0, 5, 0, 5}, "DATA:/LEVELS/A/TILE_X0_Y0.QLM", true},
      {{0, 5, 0, 5}, "DATA:/LEVELS/A/TERRAIN.QLM", true},  // no coordinates
      {{0, 5, 0, 5}, "DATA:/LEVELS/A/X3.QLM", false},      // Y -1 lies outside
      {{0, 5, -1, 5}, "DATA:/LEVELS/A/TILE_X1_Y1.QLM", false},  // only one minimum set
      {{0, 5, 0, 5}, "TILE_X1_Y1.QLM", false},                  // no folder
      {{0, 5, 0, 5}, "DATA:/LEVELS/A/", false},
      {{0, 5, 0, 5}, "", false},
  };
  for (const auto& w : windows) {
    engine.SetProbeChunkWindow(w.aiWindow[0], w.aiWindow[1], w.aiWindow[2], w.aiWindow[3]);
    EXPECT_EQ(engine.EnableLevelChunkLoad(w.pPath), w.bEnabled) << w.pPath;
  }
  EXPECT_FALSE(engine.EnableLevelChunkLoad(nullptr));
}

TEST(LevelLoadTest, ProbeGenerationLoadsOneChunkAfterAnother) {
  Bench b;
  Probes probes;
  EXPECT_FALSE(b.engine.CBReadyToLoadNext_ProbeGen("DATA:/L/TILE_X1_Y1.QLM", 2));  // no probe renderer
  b.engine.SetProbeRenderQueue(&probes);
  b.engine.SetProbeChunkWindow(0, 2, 0, 2);
  b.engine.SetProbeHour(14);
  struct Call {
    const char* pPath;
    int iType;
    bool bBusy;
    bool bReady;
    size_t uiRequests;
  };
  const Call calls[] = {
      {"DATA:/L/TILE_X1_Y1.QLM", 2, false, false, 1},  // renders its probes
      {"DATA:/L/TILE_X2_Y1.QLM", 2, true, false, 1},   // still rendering
      {"DATA:/L/TILE_X2_Y1.QLM", 2, false, true, 1},   // done: the next may load
      {"DATA:/L/TILE_X9_Y1.QLM", 2, false, false, 1},  // outside: nothing to render
      {"DATA:/L/TILE_X9_Y1.QLM", 2, false, true, 1},   // one extra call
      {"DATA:/L/MAIN.QLM", 0, false, false, 1},        // main chunks render nothing
      {nullptr, 0, false, true, 1},
      {nullptr, 0, false, false, 1},
  };
  for (const Call& c : calls) {
    probes.m_bBusy = c.bBusy;
    EXPECT_EQ(b.engine.CBReadyToLoadNext_ProbeGen(c.pPath, c.iType), c.bReady) << (c.pPath ? c.pPath : "null");
    EXPECT_EQ(probes.m_asRequests.size(), c.uiRequests);
  }
  EXPECT_EQ(probes.m_asRequests[0], "DATA:/L/TILE_X1_Y1.QLM@840");
  b.engine.SetProbeRenderQueue(nullptr);
}

TEST(LevelLoadTest, TheLoaderAndTheTileUnderAPosition) {
  Bench b;
  bool ready = false;
  b.levels.m_bHasCurrent = true;
  EXPECT_FALSE(b.engine.IsLevelLoaderLoading(Math::Vector3{5, 5, 0}, ready));
  EXPECT_TRUE(ready);  // a level without tiles
  b.levels.m_fTileWidth = 10.0f;
  b.levels.m_fTileHeight = 10.0f;
  b.levels.m_aTiles = {{0, 0, 2, 17}, {10, 0, 2, 5}, {0, 10, 1, 5}};
  b.levels.m_bBusy = true;
  const struct {
    Math::Vector3 vPosition;
    bool bStart, bReady;
  } cases[] = {
      {{5, 5, 0}, false, true},    // ready tile
      {{15, 5, 0}, true, false},   // tile still loading
      {{10, 5, 0}, false, true},   // an edge belongs to the left tile
      {{0, 5, 0}, true, true},     // x not greater than the origin: no tile, unchanged
      {{5, 15, 0}, false, false},  // a chunk that is not a tile: unchanged
  };
  for (const auto& c : cases) {
    ready = c.bStart;
    EXPECT_TRUE(b.engine.IsLevelLoaderLoading(c.vPosition, ready));
    EXPECT_EQ(ready, c.bReady) << c.vPosition.x << "," << c.vPosition.y;
  }
}
