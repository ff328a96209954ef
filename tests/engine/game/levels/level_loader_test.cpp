// Levels loaded and unloaded through the frame loop of a started engine.
#include "engine/game/level_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/filesystem/memory_file.h"
#include "engine/game/event_manager.h"
#include "engine/game/level_chunk.h"
#include "engine/game/level_manager.h"
#include "engine/game/world.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/tile_spawner.h"
#include "engine/lua/lua_script.h"
#include "tests/engine/game/levels/level_load_fixture.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Game;
using Arvenne::GameServices::Level;
using Arvenne::GameServices::LevelManager;
using LevelTest::LevelLoadTest;
using LoadCommand = LevelLoader::LoadCommand;

namespace {

std::vector<std::string> Names(const Array<GameServices::Actor*>& actors) {
  std::vector<std::string> names;
  for (const GameServices::Actor* actor : actors) names.push_back(actor->GetName().c_str());
  return names;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST_F(LevelLoadTest, TheEngineCreatesItsLevelEventAndTileManagers) {
  EXPECT_NE(dynamic_cast<EventManager*>(m_oEngine.FindChild(StringId("EventManager", StringId::ST_Copy))), nullptr);
  EXPECT_NE(GameServices::TileNotifier::GetEngineInstance(), nullptr);
  EXPECT_FALSE(Manager().HasCurrentLevel());
}

TEST_F(LevelLoadTest, AMainChunkLoadsOneStateAtMostPerFrame) {
  LogCapture log;
  ASSERT_EQ(Manager().SetNextLevel(String(LevelTest::c_szMainLevel)), 0);
  std::vector<int> states;
  std::vector<float> progress;
  std::vector<int> started, ended;
  std::vector<bool> worldLoading;
  World* world = m_oEngine.GetWorld();
  ASSERT_NE(world, nullptr);
  const int frames = RunUntil([&]() {
    started.push_back(Manager().LoadStateStarted());
    ended.push_back(Manager().LoadStateEnded());
    const LevelChunk* main = CurrentLevel()->GetMainLevelChunk();
    states.push_back(main->GetState());
    progress.push_back(CurrentLevel()->GetLoadProgress());
    worldLoading.push_back(world->IsLoading());
    return main->GetState() == LevelChunk::E_STATE_READY && !CurrentLevel()->IsLoading() && ended.back();
  });
  ASSERT_EQ(m_iLastResult, 0);
  ASSERT_LE(frames, 3000);
  // One state change at most per frame, in order, up to ready.
  for (size_t i = 1; i < states.size(); ++i) {
    EXPECT_GE(states[i] - states[i - 1], 0) << i;
    EXPECT_LE(states[i] - states[i - 1], 1) << i;
  }
  EXPECT_EQ(states.back(), LevelChunk::E_STATE_READY);
  // Progress never passes 1 and reads 0.9 while the chunk waits to be ready.
  bool sawReadyWait = false;
  for (size_t i = 0; i < states.size(); ++i) {
    EXPECT_LE(progress[i], 1.0f);
    if (states[i] == LevelChunk::E_STATE_LOAD_READY) {
      EXPECT_NEAR(progress[i], 0.9f, 1e-5f);
      sawReadyWait = true;
    }
    // The world loads from the start of the load until its end.
    if (states[i] >= LevelChunk::E_STATE_LOAD_BEGIN && states[i] < LevelChunk::E_STATE_READY) {
      EXPECT_TRUE(worldLoading[i]);
    }
  }
  EXPECT_TRUE(sawReadyWait);
  EXPECT_FALSE(world->IsLoading());
  EXPECT_FALSE(world->IsStopped());
  // The load started and ended in one frame each.
  int startedFrames = 0, endedFrames = 0;
  for (int s : started) startedFrames += s;
  for (int e : ended) endedFrames += e;
  EXPECT_EQ(startedFrames, 1);
  EXPECT_EQ(endedFrames, 1);
  EXPECT_EQ(m_oEngine.GetMainState(), GameEngine::E_STATE_READY);

  LevelChunk* main = CurrentLevel()->GetMainLevelChunk();
  EXPECT_EQ(String(AsyncLoader::GetQacLogName(main->GetLevelQacLogID()).c_str()),
            String("DATA:/QACLOG/LEVELS/A/B.QACLOG"));
  EXPECT_EQ(m_pHooks->m_aHooks, (std::vector<std::string>{"begin-actor-load 0", "loaded 0", "ready 0"}));
  EXPECT_EQ(m_oEvents.m_aEvents, (std::vector<std::string>{"LevelChunkLoaded -512;-512;0 0", "LevelChunkReady"}));
  // The level file's facts reached the level and the engine.
  EXPECT_EQ(CurrentLevel()->GetTileSize().x, 1024.0f);
  EXPECT_EQ(CurrentLevel()->GetLevelBottomLeft().x, -512.0f);
  EXPECT_EQ(m_oEngine.GetShiftBoundary().x, 2048.0f);
  ASSERT_EQ(CurrentLevel()->GetInternals().size(), 1);
  EXPECT_EQ(CurrentLevel()->GetInternals()[0]->GetPath(), String(LevelTest::c_szInternalChunk));
  // The layers hang under the chunk's root actor by name.
  ASSERT_NE(main->GetActor(), nullptr);
  EXPECT_EQ(Names(main->GetActor()->GetChildrenList()), (std::vector<std::string>{"Layer_A", "Layer_B"}));
  const std::string text = log.Take();
  EXPECT_TRUE(Contains(text, "Load Level started : DATA:/LEVELS/A/B.QLM")) << text;
  EXPECT_TRUE(Contains(text, "Load Level Ended")) << text;
  EXPECT_TRUE(log.Errors().empty()) << log.Errors()[0];
}

TEST_F(LevelLoadTest, AnInternalChunkLoadsUnloadsAndLoadsAgain) {
  LoadMainLevel();
  m_pHooks->m_aHooks.clear();
  m_oEvents.m_aEvents.clear();
  World* world = m_oEngine.GetWorld();
  Core::StrongPtr<LevelChunk> chunk =
      LevelManager::LoadInternalLevelChunk(Core::VirtualPath(LevelTest::c_szInternalChunk), E_ASYNCLOADER_NONE);
  ASSERT_FALSE(chunk.IsNull());
  RunUntil([&]() { return chunk->GetState() == LevelChunk::E_STATE_READY && !CurrentLevel()->IsLoading(); });
  ASSERT_EQ(chunk->GetState(), LevelChunk::E_STATE_READY);
  EXPECT_EQ(m_pHooks->m_aHooks, (std::vector<std::string>{"begin-actor-load 1", "loaded 1", "ready 1"}));
  EXPECT_EQ(chunk->GetWorld(), world);
  // The main chunk's load is no business of an internal chunk's.
  EXPECT_FALSE(world->IsStopped());
  EXPECT_FALSE(world->IsLoading());
  EXPECT_TRUE(chunk->GetLevelQacLogID().IsValid());

  m_pHooks->m_aHooks.clear();
  LevelManager::UnloadInternalLevelChunk(chunk);
  EXPECT_TRUE(chunk.IsNull());
  chunk = CurrentLevel()->GetInternals()[0];
  std::vector<float> progress;
  RunUntil([&]() { return chunk->GetState() == LevelChunk::E_STATE_UNLOADED && !CurrentLevel()->IsLoading(); });
  EXPECT_EQ(m_pHooks->m_aHooks, (std::vector<std::string>{"begin-unload 1", "unloaded 1"}));
  EXPECT_EQ(m_oEvents.m_aEvents.back(), "LevelChunkUnloaded 5;6;0 1");
  EXPECT_FALSE(world->IsStopped());
  EXPECT_EQ(chunk->GetWorld(), nullptr);
  EXPECT_EQ(chunk->GetActor(), nullptr);
  EXPECT_TRUE(chunk->GetActors().empty());
  EXPECT_FALSE(chunk->GetLevelQacLogID().IsValid());
  EXPECT_FALSE(chunk->GetRuntimeQacLogID().IsValid());
  EXPECT_FALSE(chunk->GetHighResQacLogID().IsValid());
  // The main chunk stays.
  EXPECT_EQ(CurrentLevel()->GetSubState(), LevelChunk::E_STATE_READY);

  LevelManager::LoadInternalLevelChunk(Core::VirtualPath(LevelTest::c_szInternalChunk), E_ASYNCLOADER_NONE);
  RunUntil([&]() { return chunk->GetState() == LevelChunk::E_STATE_READY && !CurrentLevel()->IsLoading(); });
  EXPECT_EQ(chunk->GetState(), LevelChunk::E_STATE_READY);
  ASSERT_NE(chunk->GetActor(), nullptr);
  EXPECT_EQ(Names(chunk->GetActor()->GetChildrenList()), (std::vector<std::string>{"Layer_C"}));
}

TEST_F(LevelLoadTest, TheMainChunkUnloadStopsTheWorldAndReleasesEveryBatch) {
  LoadMainLevel();
  Core::StrongPtr<Level> level(CurrentLevel());
  Core::StrongPtr<LevelChunk> main(level->GetMainLevelChunk());
  World* world = m_oEngine.GetWorld();
  m_pHooks->m_aHooks.clear();
  level->PrepareUnload();
  std::vector<int> states;
  std::vector<float> progress;
  RunUntil([&]() {
    states.push_back(main->GetState());
    progress.push_back(level->GetLoadProgress());
    return main->GetState() == LevelChunk::E_STATE_UNLOADED && !level->IsLoading();
  });
  ASSERT_EQ(m_iLastResult, 0);
  for (size_t i = 0; i < states.size(); ++i) {
    if (states[i] >= LevelChunk::E_STATE_UNLOAD_BEGIN && states[i] <= LevelChunk::E_STATE_UNLOAD_ACTORS) {
      EXPECT_NEAR(progress[i], 0.9f, 1e-5f) << states[i];
    }
    if (states[i] == LevelChunk::E_STATE_UNLOAD_DONE) {
      EXPECT_NEAR(progress[i], 1.0f, 1e-5f);
    }
  }
  EXPECT_EQ(m_pHooks->m_aHooks, (std::vector<std::string>{"begin-unload 0", "unloaded 0"}));
  EXPECT_TRUE(world->IsStopped());
  EXPECT_FALSE(world->IsLoading());
  EXPECT_TRUE(world->GetLevelChunks().empty());
  EXPECT_FALSE(main->GetLevelQacLogID().IsValid());
  EXPECT_FALSE(main->GetRuntimeQacLogID().IsValid());
  EXPECT_EQ(main->GetActor(), nullptr);
  EXPECT_EQ(main->GetZoneList(), nullptr);
  // The chunk can load again.
  level->GetLevelLoader()->PushLoadCommand(LoadCommand(LoadCommand::E_ACTION_LOAD, LoadCommand::E_TYPE_LEVEL_CHUNK, main.Get()));
  RunUntil([&]() { return main->GetState() == LevelChunk::E_STATE_READY && !level->IsLoading(); });
  EXPECT_EQ(main->GetState(), LevelChunk::E_STATE_READY);
  EXPECT_FALSE(world->IsStopped());
}

TEST_F(LevelLoadTest, SwitchingLevelsFreesTheOldOneAfterItsUnloadAndQuitLeavesNoChunk) {
  WriteLevel("DATA:/LEVELS/D/D.QLM", "<levelinfo><LevelChunkType value=\"Main\"/><actors>"
                                     "<FOLDER uid=\"40\" name=\"Layer_D\"/></actors></levelinfo>\n");
  LoadMainLevel();
  Core::WeakPtr<Level> old(CurrentLevel());
  Core::StrongPtr<LevelChunk> oldMain(CurrentLevel()->GetMainLevelChunk());
  ASSERT_EQ(Manager().SetNextLevel(String("DATA:/LEVELS/D/D.QLM")), 0);
  bool sawUnloadingCurrent = false;
  std::vector<int> started, ended;
  RunUntil([&]() {
    started.push_back(Manager().LoadStateStarted());
    ended.push_back(Manager().LoadStateEnded());
    if (old.Get() != nullptr && Manager().GetCurrentLevel() == old.Get()) sawUnloadingCurrent = true;
    Level* level = CurrentLevel();
    return level != nullptr && level != old.Get() && level->GetSubState() == LevelChunk::E_STATE_READY &&
           !level->IsLoading() && !Manager().HasNextLevel();
  });
  ASSERT_EQ(m_iLastResult, 0);
  EXPECT_TRUE(sawUnloadingCurrent);
  // The old level went with its last reference, once unloaded.
  EXPECT_EQ(old.Get(), nullptr);
  EXPECT_EQ(oldMain->GetState(), LevelChunk::E_STATE_UNLOADED);
  int startedFrames = 0, endedFrames = 0;
  for (int s : started) startedFrames += s;
  for (int e : ended) endedFrames += e;
  EXPECT_EQ(startedFrames, 1);
  EXPECT_EQ(endedFrames, 1);
  EXPECT_EQ(CurrentLevel()->GetLevelPath(), String("DATA:/LEVELS/D/D.QLM"));

  Core::StrongPtr<Level> level(CurrentLevel());
  EXPECT_EQ(Manager().QuitCurrentLevel(), 0);
  EXPECT_TRUE(level->GetLevelChunks().empty());
  EXPECT_TRUE(level->GetInternals().empty());
  EXPECT_FALSE(level->GetLevelLoader()->IsLoading());
  EXPECT_TRUE(m_oEngine.GetWorld()->GetLevelChunks().empty());
}

TEST_F(LevelLoadTest, AMissingLevelFileFailsTheLoadWhichStaysFailedAndCanBeQuit) {
  LogCapture log;
  ASSERT_EQ(Manager().SetNextLevel(String("DATA:/LEVELS/A/MISSING.QLM")), 0);
  RunUntil([&]() { return false; }, 400);
  EXPECT_EQ(m_iLastResult, c_iResultLevelNotFound);
  EXPECT_TRUE(Contains(log.Take(), "Level DATA:/LEVELS/A/MISSING.QLM not found. Now exiting application."));
  // Later frames clean up; the chunk stays failed and the loader idles.
  RunUntil([&]() { return !CurrentLevel()->IsLoading(); }, 100);
  EXPECT_EQ(m_iLastResult, 0);
  Core::StrongPtr<Level> level(CurrentLevel());
  EXPECT_EQ(level->GetSubState(), LevelChunk::E_STATE_LOAD_DONE);
  EXPECT_EQ(level->GetLevelLoader()->GetState(), LevelLoader::E_STATE_IDLE);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Frame(), 0);
  EXPECT_EQ(level->GetSubState(), LevelChunk::E_STATE_LOAD_DONE);
  EXPECT_FALSE(Manager().LoadStateEnded());
  EXPECT_EQ(Manager().QuitCurrentLevel(), 0);
  EXPECT_TRUE(level->GetLevelChunks().empty());
}

TEST_F(LevelLoadTest, AFixedStepRunIsReadyAtTheSameFrameEveryTime) {
  ASSERT_TRUE(Context().IsFixedStep());
  // Each run follows the quit of the previous level, the first one too.
  LoadMainLevel();
  ASSERT_EQ(Manager().QuitCurrentLevel(), 0);
  std::vector<int> frames;
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(Manager().SetNextLevel(String(LevelTest::c_szMainLevel)), 0);
    Level* previous = CurrentLevel();
    frames.push_back(RunUntil([&]() {
      Level* level = CurrentLevel();
      return level != nullptr && level != previous && level->GetSubState() == LevelChunk::E_STATE_READY &&
             !level->IsLoading();
    }));
    ASSERT_EQ(m_iLastResult, 0);
    ASSERT_EQ(Manager().QuitCurrentLevel(), 0);
  }
  EXPECT_EQ(frames[0], frames[1]);
}

TEST_F(LevelLoadTest, TheLevelPathIsGivenToScriptsAsAStringOnly) {
  const std::string path = "DATA:/LEVELS/Q/Q\"];INJECTED=1;--.QLM";
  WriteLevel(path, "<levelinfo><LevelChunkType value=\"Main\"/></levelinfo>\n");
  LoadMainLevel(path.c_str());
  Core::LuaScript* script = Core::LuaScript::GetInstance();
  ASSERT_NE(script, nullptr);
  double same = 0, injected = 0;
  ASSERT_EQ(script->DoString(("return CurrentLevel == \"DATA:/LEVELS/Q/Q\\\"];INJECTED=1;--.QLM\" and 1 or 0"), 1, same),
            0);
  EXPECT_EQ(same, 1);
  ASSERT_EQ(script->DoString("return INJECTED == nil and 0 or 1", 1, injected), 0);
  EXPECT_EQ(injected, 0);
}

TEST_F(LevelLoadTest, ALevelFileDeliveredForAnotherChunkIsDropped) {
  LogCapture log;
  Core::StrongPtr<Core::MemoryFile> file(Core::MemoryFile::New());
  Core::MemoryFile::Desc desc;
  desc.oPath = Core::VirtualPath("DATA:/LEVELS/OTHER/X.QLM");
  static char s_acText[] = "<level/>";
  desc.pData = s_acText;
  desc.uiSize = sizeof(s_acText) - 1;
  ASSERT_EQ(file->Create(&desc), 0);
  Core::StrongPtr<Core::VirtualFile> delivered(file.Get());
  EXPECT_NE(LevelLoader::ReceiveLevelFile(delivered), 0);
  EXPECT_TRUE(Contains(log.Take(), "Level file DATA:/LEVELS/OTHER/X.QLM is not the one being loaded: dropped"));
  // The level's own file still loads through its batch.
  LoadMainLevel();
  EXPECT_TRUE(log.Errors().empty());
}

TEST_F(LevelLoadTest, TheTileNotifierNamesTileChunksByTheirPlaceInTheLevel) {
  LoadMainLevel();
  GameServices::TileNotifier* notifier = GameServices::TileNotifier::GetEngineInstance();
  ASSERT_NE(notifier, nullptr);
  struct Case {
    LevelChunkType eType;
    Math::Vector3 vBottomLeft;
    const char* pLog;
  };
  // The main chunk's corner is (-512, -512), tiles are 1024 wide.
  const Case cases[] = {
      {E_LEVEL_CHUNK_TYPE_TILE, {1536, 512, 0}, "Notifying for tile load 4_2"},
      {E_LEVEL_CHUNK_TYPE_TILE, {-1536, -512, 0}, "Notifying for tile load -2_0"},
      {E_LEVEL_CHUNK_TYPE_MAIN, {1536, 512, 0}, nullptr},
      {E_LEVEL_CHUNK_TYPE_INTERNAL, {1536, 512, 0}, nullptr},
  };
  for (const Case& c : cases) {
    LevelChunkData data;
    data.m_eType = c.eType;
    data.m_oPath = Core::VirtualPath("DATA:/LEVELS/A/T.QLM");
    data.m_vBottomLeft = c.vBottomLeft;
    Core::StrongPtr<LevelChunk> chunk(new LevelChunk(data));
    LogCapture log;
    EXPECT_EQ(notifier->OnReady(&Context(), chunk.Get()), 0);
    const std::string text = log.Take();
    if (c.pLog != nullptr) {
      EXPECT_TRUE(Contains(text, c.pLog)) << text;
    }
    else
      EXPECT_FALSE(Contains(text, "Notifying")) << text;
  }
  LevelChunkData data;
  data.m_eType = E_LEVEL_CHUNK_TYPE_TILE;
  data.m_vBottomLeft = Math::Vector3{1536, 512, 0};
  Core::StrongPtr<LevelChunk> tile(new LevelChunk(data));
  LogCapture log;
  EXPECT_EQ(notifier->OnBeginUnload(&Context(), tile.Get()), 0);
  EXPECT_TRUE(Contains(log.Take(), "Notifying for tile unload 4_2"));
}

namespace {

// Adds one file of the level folder to every chunk's runtime batch.
class TestContributor : public IRuntimeAssetContributor {
 public:
  void AddAssetsToLoad(LevelChunk& chunk, bool mainChunk, Array<Core::VirtualPath>& paths,
                       Array<String>& releasedWhenReady) override {
    m_aCalls.push_back(std::string(chunk.GetPath().c_str()) + (mainChunk ? " main" : " other"));
    if (m_bAdd) paths.push_back(Core::VirtualPath("DATA:/LEVELS/A/EXTRA.TXT"));
  }
  std::vector<std::string> m_aCalls;
  bool m_bAdd = true;
};

}  // namespace

TEST_F(LevelLoadTest, ContributorsFillTheRuntimeBatch) {
  EngineFixture::WriteFile(m_oRoot / "COMMON/LEVELS/A/EXTRA.TXT", "extra\n");
  TestContributor contributor;
  LevelLoader::RegisterRuntimeAssetContributor(&contributor);
  LevelLoader::RegisterRuntimeAssetContributor(&contributor);
  LoadMainLevel();
  LevelChunk* main = CurrentLevel()->GetMainLevelChunk();
  EXPECT_EQ(contributor.m_aCalls, (std::vector<std::string>{"DATA:/LEVELS/A/B.QLM main"}));
  ASSERT_TRUE(main->GetRuntimeQacLogID().IsValid());
  EXPECT_EQ(AsyncLoader::GetQacLogState(main->GetRuntimeQacLogID()), QacLogInfos::LOADED);
  // Nothing to add: no batch is asked for.
  contributor.m_bAdd = false;
  Core::StrongPtr<LevelChunk> chunk =
      LevelManager::LoadInternalLevelChunk(Core::VirtualPath(LevelTest::c_szInternalChunk), E_ASYNCLOADER_NONE);
  RunUntil([&]() { return chunk->GetState() == LevelChunk::E_STATE_READY && !CurrentLevel()->IsLoading(); });
  EXPECT_EQ(contributor.m_aCalls.back(), "DATA:/LEVELS/A/C.QLM other");
  EXPECT_FALSE(chunk->GetRuntimeQacLogID().IsValid());
  LevelLoader::UnregisterRuntimeAssetContributor(&contributor);
}

TEST_F(LevelLoadTest, LevelBuildingLoadsEveryChunkInTurn) {
  LoadMainLevel();
  LevelLoader& loader = *CurrentLevel()->GetLevelLoader();
  struct AcceptAll : LevelLoader::CallbackLoadLevelChunksBase {
    int m_iCalls = 0;
    bool Call(LevelChunk*) override {
      ++m_iCalls;
      return true;
    }
  } ready;
  LevelChunk* internal = CurrentLevel()->GetInternals()[0].Get();
  // The main chunk is done: the internal chunk is queued next.
  EXPECT_FALSE(loader.LoadLevelChunks(&ready, nullptr, false));
  EXPECT_FALSE(Manager().IsLoadTileAllowed());
  EXPECT_EQ(internal->GetLastQueueState(), LevelChunk::E_STATE_READY);
  // While it loads, calls wait and change nothing.
  ASSERT_EQ(Frame(), 0);
  const int queued = loader.GetCommandCount();
  EXPECT_FALSE(loader.LoadLevelChunks(&ready, nullptr, false));
  EXPECT_EQ(loader.GetCommandCount(), queued);
  RunUntil([&]() { return internal->GetState() == LevelChunk::E_STATE_READY && !CurrentLevel()->IsLoading(); });
  // Past the last chunk: its unload is queued, then the iteration ends.
  EXPECT_FALSE(loader.LoadLevelChunks(&ready, nullptr, false));
  EXPECT_EQ(internal->GetLastQueueState(), LevelChunk::E_STATE_UNLOADED);
  RunUntil([&]() { return !CurrentLevel()->IsLoading(); });
  LogCapture log;
  EXPECT_TRUE(loader.LoadLevelChunks(&ready, nullptr, false));
  EXPECT_TRUE(Contains(log.Take(), "LoadLevelChunks done, level DATA:/LEVELS/A/B.QLM"));

  // A chunk the tool does not want is skipped: the main chunk alone ends on
  // the second call.
  struct RejectAll : LevelLoader::CallbackLoadLevelChunksBase {
    bool Call(LevelChunk*) override { return false; }
  } none;
  EXPECT_FALSE(loader.LoadLevelChunks(nullptr, &none, false));
  EXPECT_EQ(loader.GetCommandCount(), 0);
  EXPECT_TRUE(loader.LoadLevelChunks(nullptr, &none, false));
}

TEST_F(LevelLoadTest, QuitGivesUpOnALoadThatNeverMovesAgain) {
  // A game callback that never lets the load go on.
  Manager().SetLoadUserCallback([](float&, LevelChunk*) { return false; });
  ASSERT_EQ(Manager().SetNextLevel(String(LevelTest::c_szMainLevel)), 0);
  RunUntil([&]() { return CurrentLevel()->GetSubState() == LevelChunk::E_STATE_LOAD_USER; });
  ASSERT_EQ(CurrentLevel()->GetSubState(), LevelChunk::E_STATE_LOAD_USER);
  Level::SetQuitStallSeconds(0.2f);
  LogCapture log;
  EXPECT_EQ(Manager().QuitCurrentLevel(), c_iResultFail);
  EXPECT_TRUE(Contains(log.Take(), "Level DATA:/LEVELS/A/B.QLM did not unload: no progress for 0.2 seconds"));
  Level::SetQuitStallSeconds(LevelLoader::c_fQuitStallSeconds);
  // Released, the load goes on and the engine's shutdown quits the level.
  CurrentLevel()->GetLevelLoader()->SetLoadUserCallback(nullptr);
}
