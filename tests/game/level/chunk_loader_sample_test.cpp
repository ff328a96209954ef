// The chunk loader over the sample data: the sample level's internal chunk
// ROOM loaded on request and unloaded with its group, the loader put on the
// object stack of a racing engine as the race-stage tests put their managers.
#include <gtest/gtest.h>

#include "engine/core/string.h"
#include "engine/game/game_context.h"
#include "engine/game/level_chunk.h"
#include "engine/game/level_manager.h"
#include "game/application/hyl_game_steps.h"
#include "game/level/hyl_chunk_loader.h"
#include "racing/vehicle/vehicle_physic_editor.h"
#include "tests/engine/game/engine_fixture.h"
#include "tests/racing/racing_engine.h"

namespace {

using Arvenne::String;
using Arvenne::Game::LevelChunk;
using Arvenne::GameServices::LevelManager;

constexpr const char* c_szSample = "DATA:/LEVELS/SAMPLE/SAMPLE.QLM";
constexpr const char* c_szRoom = "DATA:/LEVELS/SAMPLE/ROOM.QLM";

class ChunkLoaderSampleTest : public EngineFixture::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(Arvenne::Racing::Test::StartOverData(m_oEngine, m_oEditor, ARVENNE_DATA_DIR), 0);
    ASSERT_EQ(HylGameSteps::CreateEngineObject<HylChunkLoader>(m_oEngine, "HylChunkLoader", &m_pLoader), 0);
    ASSERT_EQ(HylChunkLoader::s_pInstance, m_pLoader);
  }
  void TearDown() override {
    m_oEngine.Destroy();
    EngineTest::TearDown();
  }
  template <class Done>
  bool RunUntil(Done done) {
    for (int frame = 0; frame < 3000; ++frame) {
      if (done()) return true;
      if (m_oEngine.GetGameContext()->RenderOneFrame() != 0) return false;
    }
    return done();
  }

  Arvenne::Racing::Test::RacingEngine m_oEngine;
  Arvenne::Racing::Tz5VehiclePhysicEditor m_oEditor;
  HylChunkLoader* m_pLoader = nullptr;
};

TEST_F(ChunkLoaderSampleTest, TheSampleRoomLoadsOnRequestAndUnloadsWithItsGroup) {
  LevelManager* manager = LevelManager::GetEngineInstance();
  ASSERT_EQ(manager->SetNextLevel(String(c_szSample)), 0);
  ASSERT_TRUE(RunUntil([&]() { return Arvenne::Racing::Test::IsLevelReady(*manager); }));

  int completions = 0;
  auto completion = HylChunkLoader::CompletionPtr(new Arvenne::FunctionCallback(
      [](void* user) {
        ++*static_cast<int*>(user);
        return 0;
      },
      &completions));
  m_pLoader->RequestChunk(String(c_szRoom), 0, completion, false, false);
  ASSERT_EQ(m_pLoader->GetPendingLoads().size(), 1);
  LevelChunk* room = m_pLoader->GetPendingLoads()[0].m_oChunks[0].m_xChunk.Get();
  ASSERT_NE(room, nullptr);
  // Busy until the chunk is ready, and the completion waits as long.
  ASSERT_TRUE(RunUntil([&]() {
    EXPECT_EQ(m_pLoader->IsBusy(), completions == 0);
    EXPECT_TRUE(!m_pLoader->IsBusy() || room->GetState() != LevelChunk::E_STATE_READY ||
                !m_pLoader->HasLoadedChunks(0));
    return !m_pLoader->IsBusy();
  }));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(room->GetState(), LevelChunk::E_STATE_READY);
  ASSERT_TRUE(m_pLoader->HasLoadedChunks(0));
  EXPECT_EQ(m_pLoader->GetLoadedChunks(0)[0].m_xChunk.Get(), room);
  // The room's marker has no body: nothing to put back.
  EXPECT_TRUE(m_pLoader->GetLoadedChunks(0)[0].m_oActorTransforms.empty());

  m_pLoader->UnloadGroup(0);
  EXPECT_FALSE(m_pLoader->HasLoadedChunks(0));
  EXPECT_TRUE(HylChunkLoader::HasPendingUnload());
  ASSERT_TRUE(RunUntil([&]() { return room->GetState() == LevelChunk::E_STATE_UNLOADED; }));
  EXPECT_FALSE(HylChunkLoader::HasPendingUnload());
}

}  // namespace
