// The level loader without an engine: command start rules, imposter files and
// the paths it derives.
#include "engine/game/level_loader.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/game/level_manager.h"

using namespace Arvenne;
using namespace Arvenne::Game;
using Arvenne::GameServices::Level;
using LoadCommand = LevelLoader::LoadCommand;

namespace {

Core::StrongPtr<LevelChunk> MakeChunk(const char* path, LevelChunkType type, bool imposter = false,
                                      bool meshes = false, bool terrain = false) {
  LevelChunkData data;
  data.m_eType = type;
  data.m_oPath = Core::VirtualPath(path);
  data.m_bHasImposter = imposter;
  data.m_bImposterHasMeshs = meshes;
  data.m_bImposterHasTerrain = terrain;
  return Core::StrongPtr<LevelChunk>(new LevelChunk(data));
}

class LoaderUnitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_xLevel = new Level(String("DATA:/LEVELS/A/A.QLM"));
    ASSERT_EQ(m_xLevel->Create(), 0);
    m_pLoader = m_xLevel->GetLevelLoader();
    m_pLoader->ClearCommandQueue();
  }
  int Update() {
    float progress = 0.0f;
    return m_pLoader->UpdateLevelLoad(nullptr, progress);
  }
  Core::StrongPtr<Level> m_xLevel;
  LevelLoader* m_pLoader = nullptr;
};

}  // namespace

TEST(LevelLoaderPathsTest, TheLevelBatchLiesBesideTheLevelsTree) {
  struct Case {
    const char* pLevel;
    const char* pBatch;
  };
  const Case cases[] = {
      {"DATA:/LEVELS/A/B.QLM", "DATA:/QACLOG/LEVELS/A/B.QACLOG"},
      {"DATA:/LEVELS/SAMPLE/ROOM.QLM", "DATA:/QACLOG/LEVELS/SAMPLE/ROOM.QACLOG"},
      {"DATA:/X.QLM", "DATA:/QACLOG/X.QACLOG"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LevelLoader::GetQacLogPath(Core::VirtualPath(c.pLevel)).AsString(), String(c.pBatch)) << c.pLevel;
}

TEST(LevelLoaderPathsTest, TheImposterBatchListsItsFilesInOrder) {
  struct Case {
    bool bMeshes, bTerrain;
    int iCount;
  };
  for (const Case& c : {Case{true, true, 10}, Case{false, false, 6}, Case{true, false, 8}, Case{false, true, 8}}) {
    Core::StrongPtr<LevelChunk> chunk =
        MakeChunk("DATA:/LEVELS/AREA/T_01.QLM", E_LEVEL_CHUNK_TYPE_TILE, true, c.bMeshes, c.bTerrain);
    Array<Core::VirtualPath> files;
    LevelLoader::GetImposterFiles(*chunk, files);
    ASSERT_EQ(files.size(), c.iCount);
    EXPECT_EQ(files[0].AsString(), String("DATA:/ENGINE/EFFECTS/IMPOSTERTERRAIN.QFX"));
    EXPECT_EQ(files[3].AsString(), String("DATA:/ENGINE/MATERIALS/IMPOSTER.QMA"));
    EXPECT_EQ(files[c.iCount - 2].AsString(), String("DATA:/IMPOSTERS/AREA/IMPOSTER_T_01.Q3D"));
    EXPECT_EQ(files[c.iCount - 1].AsString(), String("DATA:/IMPOSTERS/AREA/IMPOSTER_T_01.QSI"));
    if (c.bMeshes) {
      EXPECT_EQ(files[4].AsString(), String("DATA:/IMPOSTERS/AREA/IMPOSTER_T_01_MESH.QTX"));
    }
    if (c.bTerrain) {
      EXPECT_EQ(files[c.iCount - 3].AsString(), String("DATA:/IMPOSTERS/AREA/IMPOSTER_T_01_TERRAIN.QMA"));
    }
  }
}

TEST(LevelLoaderPathsTest, TheStateWeightsAddUpToOne) {
  float sum = 0.0f, belowReady = 0.0f;
  for (int state = 0; state < LevelLoader::c_iChunkStateCount; ++state) {
    sum += LevelLoader::GetStateWeight(state);
    if (state < LevelChunk::E_STATE_LOAD_READY) belowReady += LevelLoader::GetStateWeight(state);
  }
  EXPECT_NEAR(sum, 1.0f, 1e-6f);
  EXPECT_NEAR(belowReady, 0.9f, 1e-6f);
}

TEST_F(LoaderUnitTest, WithoutACommandTheSubStateIsDone) {
  EXPECT_EQ(m_pLoader->GetSubState(), LevelChunk::E_STATE_LOAD_DONE);
  EXPECT_EQ(m_pLoader->GetState(), LevelLoader::E_STATE_IDLE);
  EXPECT_FALSE(m_pLoader->IsLoading());
}

TEST_F(LoaderUnitTest, ACommandThatNoLongerFitsItsChunkIsDropped) {
  struct Case {
    const char* pName;
    LoadCommand::Action eAction;
    LoadCommand::Type eType;
    LevelChunk::State eState;
    LevelChunk::ImposterState eImposter;
  };
  const Case cases[] = {
      {"load of a loaded chunk", LoadCommand::E_ACTION_LOAD, LoadCommand::E_TYPE_LEVEL_CHUNK, LevelChunk::E_STATE_READY,
       LevelChunk::E_IMPOSTER_NONE},
      {"unload of an unloaded chunk", LoadCommand::E_ACTION_UNLOAD, LoadCommand::E_TYPE_LEVEL_CHUNK,
       LevelChunk::E_STATE_UNLOADED, LevelChunk::E_IMPOSTER_NONE},
      {"imposter load of a loaded imposter", LoadCommand::E_ACTION_LOAD, LoadCommand::E_TYPE_IMPOSTER,
       LevelChunk::E_STATE_UNLOADED, LevelChunk::E_IMPOSTER_LOADED},
      {"imposter unload without imposter", LoadCommand::E_ACTION_UNLOAD, LoadCommand::E_TYPE_IMPOSTER,
       LevelChunk::E_STATE_UNLOADED, LevelChunk::E_IMPOSTER_NONE},
      {"unknown action", LoadCommand::Action(5), LoadCommand::E_TYPE_LEVEL_CHUNK, LevelChunk::E_STATE_UNLOADED,
       LevelChunk::E_IMPOSTER_NONE},
  };
  for (const Case& c : cases) {
    Core::StrongPtr<LevelChunk> chunk = MakeChunk("DATA:/LEVELS/A/T.QLM", E_LEVEL_CHUNK_TYPE_TILE);
    // The queue saw another state than the chunk has by the time it starts.
    chunk->SetLastQueueState(c.eAction == LoadCommand::E_ACTION_LOAD ? LevelChunk::E_STATE_UNLOADED
                                                                     : LevelChunk::E_STATE_READY);
    chunk->SetLastQueueImposterState(c.eAction == LoadCommand::E_ACTION_LOAD ? LevelChunk::E_IMPOSTER_NONE
                                                                             : LevelChunk::E_IMPOSTER_LOADED);
    m_pLoader->PushLoadCommand(LoadCommand(c.eAction, c.eType, chunk.Get()));
    ASSERT_EQ(m_pLoader->GetCommandCount(), 1) << c.pName;
    chunk->SetState(c.eState);
    chunk->SetImposterState(c.eImposter);
    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(m_pLoader->GetState(), LevelLoader::E_STATE_IDLE) << c.pName;
    EXPECT_EQ(m_pLoader->GetCurrentLevelChunk(), nullptr) << c.pName;
    EXPECT_FALSE(m_pLoader->IsLoading()) << c.pName;
    EXPECT_EQ(chunk->GetState(), c.eState) << c.pName;
    EXPECT_EQ(chunk->GetImposterState(), c.eImposter) << c.pName;
  }
}

TEST_F(LoaderUnitTest, AnImposterRequestForAChunkWithoutImposterEndsAtOnce) {
  Core::StrongPtr<LevelChunk> chunk = MakeChunk("DATA:/LEVELS/A/T.QLM", E_LEVEL_CHUNK_TYPE_TILE, false);
  m_pLoader->PushLoadCommand(LoadCommand(LoadCommand::E_ACTION_LOAD, LoadCommand::E_TYPE_IMPOSTER, chunk.Get()));
  EXPECT_EQ(chunk->GetLastQueueImposterState(), LevelChunk::E_IMPOSTER_LOADED);
  // The frame that starts the command does nothing else.
  EXPECT_EQ(Update(), 0);
  EXPECT_EQ(m_pLoader->GetState(), LevelLoader::E_STATE_IMPOSTER);
  EXPECT_EQ(chunk->GetImposterState(), LevelChunk::E_IMPOSTER_LOAD_REQUESTED);
  EXPECT_EQ(Update(), 0);
  EXPECT_EQ(chunk->GetImposterState(), LevelChunk::E_IMPOSTER_NONE);
  EXPECT_EQ(chunk->GetLastQueueImposterState(), LevelChunk::E_IMPOSTER_NONE);
  EXPECT_EQ(m_pLoader->GetState(), LevelLoader::E_STATE_IDLE);
  EXPECT_FALSE(m_pLoader->IsLoading());
}

TEST_F(LoaderUnitTest, AnImposterUnloadGoesThroughItsTwoStates) {
  Core::StrongPtr<LevelChunk> chunk = MakeChunk("DATA:/LEVELS/A/T.QLM", E_LEVEL_CHUNK_TYPE_TILE, true);
  chunk->SetImposterState(LevelChunk::E_IMPOSTER_LOADED);
  chunk->SetLastQueueImposterState(LevelChunk::E_IMPOSTER_LOADED);
  m_pLoader->PushLoadCommand(LoadCommand(LoadCommand::E_ACTION_UNLOAD, LoadCommand::E_TYPE_IMPOSTER, chunk.Get()));
  const LevelChunk::ImposterState expected[] = {LevelChunk::E_IMPOSTER_UNLOAD_REQUESTED,
                                                LevelChunk::E_IMPOSTER_UNLOADING, LevelChunk::E_IMPOSTER_NONE};
  for (LevelChunk::ImposterState state : expected) {
    EXPECT_EQ(Update(), 0);
    EXPECT_EQ(chunk->GetImposterState(), state);
  }
  EXPECT_EQ(m_pLoader->GetState(), LevelLoader::E_STATE_IDLE);
}
