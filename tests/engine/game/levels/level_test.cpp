// Levels without an engine: paths, load ids, chunk lists, tile ids, tile
// requests and the main-level pool.
#include "engine/game/level_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Game;
using Arvenne::GameServices::Level;
using Arvenne::GameServices::LevelManager;

namespace {

Core::StrongPtr<LevelChunk> MakeChunk(LevelChunkType type, const char* path, Math::Vector3 bottomLeft = {0, 0, 0},
                                      bool imposter = false) {
  LevelChunkData data;
  data.m_eType = type;
  data.m_oPath = Core::VirtualPath(path);
  data.m_vBottomLeft = bottomLeft;
  data.m_bHasImposter = imposter;
  return Core::StrongPtr<LevelChunk>(new LevelChunk(data));
}

}  // namespace

TEST(LevelTest, TheInputPathGivesThePathsAndTheLoadId) {
  struct Case {
    const char* pInput;
    const char* pPath;
    uint32_t uiMask;
    const char* pCommon;
    const char* pName;
  };
  const Case cases[] = {
      {"DATA:/LEVELS/A/A.QLM@3", "DATA:/LEVELS/A/A.QLM", 4, "COMMON:/LEVELS/A/", "A"},
      {"DATA:/LEVELS/A/A.QLM@0", "DATA:/LEVELS/A/A.QLM", 0, "COMMON:/LEVELS/A/", "A"},
      {"DATA:/LEVELS/A/STAGE.QLM", "DATA:/LEVELS/A/STAGE.QLM", 0, "COMMON:/LEVELS/A/", "STAGE"},
      {"data:/levels/a\\stage.qlm", "DATA:/LEVELS/A/STAGE.QLM", 0, "COMMON:/LEVELS/A/", "STAGE"},
      {"DATA:/LEVELS/A/A.QLM@@2", "DATA:/LEVELS/A/A.QLM", 2, "COMMON:/LEVELS/A/", "A"},
      {"DATA:/LEVELS/A/A.QLM@99", "DATA:/LEVELS/A/A.QLM", 0, "COMMON:/LEVELS/A/", "A"},
      {"TUNING:/X/Y.QLM", "TUNING:/X/Y.QLM", 0, "COMMON:/X/", "Y"},
  };
  for (const Case& c : cases) {
    Core::StrongPtr<Level> level(new Level(String(c.pInput)));
    ASSERT_EQ(level->Create(), 0);
    EXPECT_EQ(level->GetLevelPath(), String(c.pPath)) << c.pInput;
    EXPECT_EQ(level->GetLevelLoadId().GetValue(), c.uiMask) << c.pInput;
    EXPECT_EQ(level->GetCommonLevelPath(), String(c.pCommon)) << c.pInput;
    EXPECT_EQ(level->GetLevelName(), String(c.pName)) << c.pInput;
    ASSERT_NE(level->GetMainLevelChunk(), nullptr);
    EXPECT_TRUE(level->GetMainLevelChunk()->IsMain());
    EXPECT_TRUE(level->GetMainLevelChunk()->GetShouldBake());
    // The main chunk's load is queued.
    ASSERT_EQ(level->GetLevelLoader()->GetCommandCount(), 1);
    EXPECT_EQ(level->GetMainLevelChunk()->GetLastQueueState(), LevelChunk::E_STATE_READY);
  }
}

TEST(LevelTest, ChunksOutsideTheLevelFolderAreRefused) {
  Core::StrongPtr<Level> level(new Level(String("DATA:/LEVELS/A/A.QLM")));
  ASSERT_EQ(level->Create(), 0);
  LogCapture log;
  struct Case {
    LevelChunkType eType;
    const char* pPath;
    bool bAdded;
  };
  const Case cases[] = {
      {E_LEVEL_CHUNK_TYPE_TILE, "DATA:/LEVELS/A/T_01.QLM", true},
      {E_LEVEL_CHUNK_TYPE_INTERNAL, "DATA:/LEVELS/A/ROOMS/R.QLM", true},
      // A folder whose name only starts with the level's is another folder.
      {E_LEVEL_CHUNK_TYPE_TILE, "DATA:/LEVELS/AB/T_01.QLM", false},
      {E_LEVEL_CHUNK_TYPE_INTERNAL, "DATA:/LEVELS/B/R.QLM", false},
      {E_LEVEL_CHUNK_TYPE_MAIN, "DATA:/LEVELS/B/B.QLM", true},
  };
  int tiles = 0, internals = 0, chunks = 1;
  for (const Case& c : cases) {
    level->AddLevelChunk(MakeChunk(c.eType, c.pPath));
    if (c.bAdded) {
      ++chunks;
      tiles += c.eType == E_LEVEL_CHUNK_TYPE_TILE;
      internals += c.eType == E_LEVEL_CHUNK_TYPE_INTERNAL;
    }
    EXPECT_EQ(level->GetLevelChunks().size(), chunks) << c.pPath;
  }
  EXPECT_EQ(level->GetTiles().size(), tiles);
  EXPECT_EQ(level->GetInternals().size(), internals);
  EXPECT_NE(log.Take().find("Level Chunk( DATA:/LEVELS/AB/T_01.QLM ) of type Tile or Internal must be in the level "
                            "directory ( DATA:/LEVELS/A )"),
            std::string::npos);
}

TEST(LevelTest, TileIdsFollowTheStaggeredRows) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    Math::Vector3 vPosition;
    Math::Vector3 vSize;
    bool bOk;
    int32_t iX, iY;
  };
  const Math::Vector3 size{1024, 1024, 0};
  const Case cases[] = {
      {{0, 0, 0}, size, true, 0, 0},
      {{0, 0, 0}, {2, 2, 0}, true, 0, 0},
      {{600, 0, 0}, size, true, 0, 0},
      {{1100, 0, 0}, size, true, 2, 0},
      {{0, 600, 0}, size, true, 0, 0},
      // Rows 2 and 3 of each four are shifted by half a tile.
      {{0, 1100, 0}, size, true, -1, 2},
      {{600, 1100, 0}, size, true, 1, 2},
      {{1100, 1700, 0}, size, true, 1, 2},
      {{-600, 0, 0}, size, true, -2, 0},
      {{-1100, -1100, 0}, size, true, -2, -2},
      {{-600, -600, 0}, size, true, -2, -1},
      // No tile: no size, a position that is not a number, ids past 32 bits.
      {{0, 0, 0}, {0, 1024, 0}, false, 0, 0},
      {{0, 0, 0}, {1024, -1, 0}, false, 0, 0},
      {{nan, 0, 0}, size, false, 0, 0},
      {{3e38f, 0, 0}, {1, 1, 0}, false, 0, 0},
  };
  for (const Case& c : cases) {
    TileId id{99, 99};
    EXPECT_EQ(Level::GetTileID(c.vPosition, c.vSize, Math::Vector3{0, 0, 0}, id), c.bOk)
        << c.vPosition.x << "," << c.vPosition.y;
    if (!c.bOk) continue;
    EXPECT_EQ(id.x, c.iX) << c.vPosition.x << "," << c.vPosition.y;
    EXPECT_EQ(id.y, c.iY) << c.vPosition.x << "," << c.vPosition.y;
  }
  // The origin moves the grid.
  EXPECT_EQ(Level::GetTileID(Math::Vector3{524, 1124, 0}, size, Math::Vector3{-500, 0, 0}), (TileId{1, 2}));
  EXPECT_EQ(Level::GetTileID(Math::Vector3{524, 0, 0}, size, Math::Vector3{-500, 0, 0}), (TileId{2, 0}));
}

TEST(LevelTest, TileRequestsFollowTheDistances) {
  Core::StrongPtr<Level> level(new Level(String("DATA:/LEVELS/A/A.QLM")));
  ASSERT_EQ(level->Create(), 0);
  level->SetLevelInfo(Math::Vector3{0, 0, 0}, Math::Vector3{0, 0, 0}, Math::Vector3{100, 100, 0});
  // Tiles at distance 0, exactly 1000, 1001 and 5000 from the origin; the
  // last one is kept loaded, the near ones have imposters.
  Core::StrongPtr<LevelChunk> near = MakeChunk(E_LEVEL_CHUNK_TYPE_TILE, "DATA:/LEVELS/A/T0.QLM", {0, 0, 0}, true);
  Core::StrongPtr<LevelChunk> edge = MakeChunk(E_LEVEL_CHUNK_TYPE_TILE, "DATA:/LEVELS/A/T1.QLM", {1000, 0, 0}, true);
  Core::StrongPtr<LevelChunk> out = MakeChunk(E_LEVEL_CHUNK_TYPE_TILE, "DATA:/LEVELS/A/T2.QLM", {1001, 0, 0});
  Core::StrongPtr<LevelChunk> kept = MakeChunk(E_LEVEL_CHUNK_TYPE_TILE, "DATA:/LEVELS/A/T3.QLM", {5000, 0, 0});
  kept->SetKeepLoaded(true);
  for (auto* chunk : {&near, &edge, &out, &kept}) level->AddLevelChunk(*chunk);
  LevelLoader& loader = *level->GetLevelLoader();
  loader.ClearCommandQueue();
  // Nothing before the main chunk is loaded.
  level->UpdateTileLoadRequests();
  EXPECT_EQ(loader.GetCommandCount(), 0);
  level->GetMainLevelChunk()->SetState(LevelChunk::E_STATE_READY);
  level->UpdateTileLoadRequests();
  // Imposter loads first (nearest first), then the chunk loads.
  ASSERT_EQ(loader.GetCommandCount(), 5);
  const auto& queue = loader.GetCommandQueue();
  EXPECT_TRUE(queue[0].IsImposter() && queue[0].GetLevelChunk() == near.Get());
  EXPECT_TRUE(queue[1].IsImposter() && queue[1].GetLevelChunk() == edge.Get());
  EXPECT_TRUE(!queue[2].IsImposter() && queue[2].GetLevelChunk() == near.Get());
  EXPECT_TRUE(!queue[3].IsImposter() && queue[3].GetLevelChunk() == edge.Get());
  EXPECT_TRUE(!queue[4].IsImposter() && queue[4].GetLevelChunk() == kept.Get());
  // Asking again in the same frame queues nothing new.
  level->UpdateTileLoadRequests();
  EXPECT_EQ(loader.GetCommandCount(), 5);
  // Once the tiles are far, a loaded one unloads, but the kept one never.
  loader.ClearCommandQueue();
  for (auto* chunk : {&near, &edge, &kept}) (*chunk)->SetLastQueueState(LevelChunk::E_STATE_READY);
  level->SetTileLoadDistance(-1.0f);
  level->UpdateTileLoadRequests();
  int unloads = 0;
  for (const auto& command : loader.GetCommandQueue())
    if (!command.IsLoad() && !command.IsImposter()) {
      ++unloads;
      EXPECT_NE(command.GetLevelChunk(), kept.Get());
    }
  EXPECT_EQ(unloads, 2);
}

TEST(LevelManagerTest, MainLevelsArePickedFromThePoolOfUnvisitedOnes) {
  LevelManager single;
  single.SetMainLevels(Array<String>{String("DATA:/LEVELS/M/M.QLM")});
  for (int i = 0; i < 4; ++i) EXPECT_EQ(single.GetMainLevel(), String("DATA:/LEVELS/M/M.QLM"));

  LevelManager manager;
  manager.SetMainLevels(Array<String>{String("DATA:/LEVELS/M/M.QLM"), String("DATA:/LEVELS/N/N.QLM")});
  EXPECT_EQ(manager.GetMainLevelPool(), (Array<int>{0, 1}));
  ASSERT_EQ(manager.SetNextLevel(String("DATA:/LEVELS/M/M.QLM")), 0);
  EXPECT_EQ(manager.GetMainLevelPool(), (Array<int>{1}));
  EXPECT_EQ(manager.GetMainLevel(), String("DATA:/LEVELS/N/N.QLM"));
  // Visiting the last one refills the pool with the others.
  ASSERT_EQ(manager.SetNextLevel(String("DATA:/LEVELS/N/N.QLM")), 0);
  EXPECT_EQ(manager.GetMainLevelPool(), (Array<int>{0}));
  EXPECT_TRUE(manager.IsMainLevel(String("LEVELS/N")));
  EXPECT_FALSE(manager.IsMainLevel(String("LEVELS/X")));
}

TEST(LevelManagerTest, TheThreeLoadSwitchesAreIndependent) {
  LevelManager manager;
  EXPECT_TRUE(manager.IsAutoLevelChunkLoadAllowed());
  EXPECT_TRUE(manager.IsImposterLoadingAllowed());
  EXPECT_TRUE(manager.IsLoadTileAllowed());
  for (int bits = 0; bits < 8; ++bits) {
    SCOPED_TRACE(bits);
    manager.AllowAutoLevelChunkLoad((bits & 1) != 0);
    manager.SetImposterLoadingAllowed((bits & 2) != 0);
    manager.SetLoadTileAllowed((bits & 4) != 0);
    EXPECT_EQ(manager.IsAutoLevelChunkLoadAllowed(), (bits & 1) != 0);
    EXPECT_EQ(manager.IsImposterLoadingAllowed(), (bits & 2) != 0);
    EXPECT_EQ(manager.IsLoadTileAllowed(), (bits & 4) != 0);
  }
}

TEST(TileIdTest, ANameKeepsTwoDigitsAndTheSign) {
  struct Case {
    TileId oId;
    const char* pName;
  };
  const Case cases[] = {
      {{3, 4}, "TILE_X03_Y04"},   {{-3, 4}, "TILE_X-03_Y04"},   {{-3, -12}, "TILE_X-03_Y-12"},
      {{100, -1}, "TILE_X100_Y-01"}, {{0, 0}, "TILE_X00_Y00"}, {{-120, 7}, "TILE_X-120_Y07"},
  };
  for (const Case& c : cases) {
    String name("old text");
    c.oId.ToString(&name);
    EXPECT_EQ(name, String(c.pName)) << c.pName;
  }
}
