// The chunk loader on a level the test writes: a main chunk and four internal
// chunks (a moving body, a frozen actor over a moving body, a static body, a
// car), driven through the game engine's frame loop, with and without a
// UX manager that defers requests. Every case runs in its own process.
#include "game/level/hyl_chunk_loader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/callback.h"
#include "engine/core/string_id.h"
#include "engine/game/game_context.h"
#include "engine/game/level_chunk.h"
#include "engine/game/level_manager.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "game/application/hyl_game_engine.h"
#include "game/ui/hyl_ux_requests.h"
#include "tests/game/application/game_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using Arvenne::String;
using Arvenne::Game::LevelChunk;
using Arvenne::GameServices::Actor;
using Arvenne::GameServices::LevelManager;
using CompletionPtr = HylChunkLoader::CompletionPtr;
using NameList = HylChunkLoader::NameList;

constexpr const char* c_szMain = "DATA:/LEVELS/CL/MAIN.QLM";
constexpr const char* c_szMoving = "DATA:/LEVELS/CL/MOVING.QLM";
constexpr const char* c_szFrozen = "DATA:/LEVELS/CL/FROZEN.QLM";
constexpr const char* c_szStatic = "DATA:/LEVELS/CL/STATIC.QLM";
constexpr const char* c_szCar = "DATA:/LEVELS/CL/CAR.QLM";
// A path the level does not know.
constexpr const char* c_szUnknown = "DATA:/LEVELS/CL/NONE.QLM";

std::string Body(const char* uid, const char* name, const char* position, const char* type,
                 const std::string& attributes = "", const std::string& children = "",
                 const std::string& extraComponents = "") {
  return std::string("<ACTOR uid=\"") + uid + "\" name=\"" + name + "\"" + attributes + "><Position value=\"" +
         position + "\"/><components><c class=\"Arvenne::GameServices::RigidBody\"><props>" +
         "<prop name=\"Type\" value=\"" + type + "\"/></props></c>" +
         "<c class=\"Arvenne::GameServices::BoxCollider\"><props><prop name=\"Size\" value=\"1;1;1\"/></props></c>" +
         extraComponents + "</components>" + children + "</ACTOR>";
}

std::string Chunk(const std::string& actors) { return "<level><actors>" + actors + "</actors></level>\n"; }

// Everything that happened, in order: completions, deferrals, finishes.
struct Journal {
  std::vector<std::string> m_aEntries;
  void Add(std::string entry) { m_aEntries.push_back(std::move(entry)); }
  int Count(const std::string& entry) const {
    int count = 0;
    for (const std::string& e : m_aEntries) count += e == entry;
    return count;
  }
};

class Completion : public Arvenne::CallbackBase {
 public:
  Completion(Journal& journal, std::string name, int result = 0)
      : m_pJournal(&journal), m_sName(std::move(name)), m_iResult(result) {}
  int Call() override {
    m_pJournal->Add(m_sName);
    return m_iResult;
  }

 private:
  Journal* m_pJournal;
  std::string m_sName;
  int m_iResult;
};

// The UX manager's part: requests wait until the test runs them.
class RecordingUx : public HylUxRequests {
 public:
  explicit RecordingUx(Journal& journal) : m_pJournal(&journal) { m_pPrevious = HylUxRequests::SetInstance(this); }
  ~RecordingUx() override { HylUxRequests::SetInstance(m_pPrevious); }
  void AddDeferredRequest(const CompletionPtr& request) override {
    m_pJournal->Add("deferred");
    m_aRequests.push_back(request);
  }
  void FinishTransition() override { m_pJournal->Add("finish"); }
  void RunDeferred() {
    std::vector<CompletionPtr> requests;
    requests.swap(m_aRequests);
    for (const CompletionPtr& request : requests) request->Call();
  }
  std::vector<CompletionPtr> m_aRequests;

 private:
  Journal* m_pJournal;
  HylUxRequests* m_pPrevious = nullptr;
};

class ChunkLoaderTest : public GameFixture::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    const std::string archetypes = "<a><components/></a>\n";
    EngineFixture::WriteFile(m_oRoot / "COMMON/ENGINE/ARCHETYPES/COMPONENTS.QLA", archetypes);
    EngineFixture::WriteFile(m_oRoot / "COMMON/ARCHETYPES/COMPONENTS.QLA", archetypes);
    std::string chunks;
    for (const char* path : {c_szMoving, c_szFrozen, c_szStatic, c_szCar})
      chunks += std::string("<levelchunk><LevelChunkType value=\"Internal\"/><virtualPath value=\"") + path +
                "\"/><BottomLeft value=\"0;0;0\"/></levelchunk>\n";
    WriteLevel(c_szMain,
               "<levelinfo>\n<LevelChunkType value=\"Main\"/>\n<BottomLeft value=\"-512;-512;0\"/>\n"
               "<TileSize value=\"1024;1024;0\"/>\n"
               "<actors><FOLDER uid=\"10\" name=\"Layer_Main\">" +
                   Body("11", "Ground", "0;0;-1", "Static", " static=\"1\"") +
                   "</FOLDER></actors>\n</levelinfo>\n<levelchunks>\n" + chunks + "</levelchunks>\n");
    // A moving crate with a moving lid on it, and a sign without a body.
    WriteLevel(c_szMoving, Chunk("<FOLDER uid=\"20\" name=\"Layer_Moving\">" +
                                 Body("21", "Crate", "1;2;3", "Dynamic", "",
                                      Body("22", "Lid", "0;0;1", "Dynamic")) +
                                 "<ACTOR uid=\"23\" name=\"Sign\"><Position value=\"4;4;0\"/></ACTOR></FOLDER>"));
    // A frozen actor holds a moving body: neither is recorded.
    WriteLevel(c_szFrozen, Chunk("<FOLDER uid=\"30\" name=\"Layer_Frozen\"><ACTOR uid=\"31\" name=\"Ice\" "
                                 "frozen=\"1\">" +
                                 Body("32", "IceBlock", "5;5;1", "Dynamic") + "</ACTOR></FOLDER>"));
    WriteLevel(c_szStatic, Chunk("<FOLDER uid=\"40\" name=\"Layer_Static\">" +
                                 Body("41", "Wall", "8;0;1", "Static", " static=\"1\"") + "</FOLDER>"));
    // A car: a moving body that is a vehicle, put back by the race instead.
    WriteLevel(c_szCar, Chunk("<FOLDER uid=\"50\" name=\"Layer_Car\">" +
                              Body("51", "ParkedCar", "12;0;1", "Dynamic", "", "", "<c class=\"Tz5Vehicle\"/>") +
                              "</FOLDER>"));
    ASSERT_EQ(Start(m_oEngine), 0) << Log();
    m_pLoader = HylChunkLoader::s_pInstance;
    ASSERT_NE(m_pLoader, nullptr);
    LoadMainLevel();
  }

  void TearDown() override {
    m_oEngine.Destroy();
    GameTest::TearDown();
  }

  void WriteLevel(const std::string& path, const std::string& text) {
    const std::string relative = path.substr(std::string("DATA:/").size());
    EngineFixture::WriteFile(m_oRoot / "COMMON" / relative, text);
    const std::string base = relative.substr(0, relative.rfind('.'));
    EngineFixture::WriteFile(m_oRoot / "COMMON/QACLOG" / (base + ".QACLOG"),
                             path + "\nCOMMON:/ENGINE/ARCHETYPES/COMPONENTS.QLA\nARCHETYPES:/COMPONENTS.QLA\n");
  }

  LevelManager& Manager() { return *LevelManager::GetEngineInstance(); }

  void Frame() { ASSERT_EQ(m_oEngine.GetGameContext()->RenderOneFrame(), 0); }

  // Frames until `done` holds; false when it never does.
  template <class Done>
  bool RunUntil(Done done, int limit = 3000) {
    for (int frame = 0; frame < limit; ++frame) {
      if (done()) return true;
      Frame();
      if (HasFatalFailure()) return false;
    }
    return done();
  }

  void LoadMainLevel() {
    ASSERT_EQ(Manager().SetNextLevel(String(c_szMain)), 0);
    ASSERT_TRUE(RunUntil([&]() {
      const auto* level = Manager().GetCurrentLevel();
      return level != nullptr && !Manager().HasNextLevel() && !level->IsLoading() &&
             level->GetSubState() == LevelChunk::E_STATE_READY;
    }));
  }

  // Frames until the loader has nothing pending.
  void WaitIdle() { ASSERT_TRUE(RunUntil([&]() { return !m_pLoader->IsBusy(); })); }

  CompletionPtr Make(const std::string& name, int result = 0) {
    return CompletionPtr(new Completion(m_oJournal, name, result));
  }

  static std::vector<std::string> Names(const HylChunkLoader& loader, int group) {
    std::vector<std::string> names;
    for (const HylChunkLoader::ChunkRecord& record : loader.GetLoadedChunks(group))
      names.push_back(record.m_sName.c_str());
    return names;
  }

  static Actor* Find(const char* name) {
    return Arvenne::GameServices::ObjectFactory::GetInstance()->GetActorByName(String(name));
  }

  static LevelChunk* InternalChunk(const char* path) {
    for (const auto& chunk : LevelManager::GetEngineInstance()->GetCurrentLevel()->GetInternals())
      if (chunk->GetPath() == String(path)) return chunk.Get();
    return nullptr;
  }

  HylGameEngine m_oEngine;
  HylChunkLoader* m_pLoader = nullptr;
  Journal m_oJournal;
};

TEST_F(ChunkLoaderTest, TheGameCreatesOneLoaderUnderItsNameAndItsDestructionClearsIt) {
  EXPECT_EQ(m_oEngine.FindChild(Arvenne::StringId("HylChunkLoader", Arvenne::StringId::ST_Copy)), m_pLoader);
  EXPECT_FALSE(m_pLoader->IsBusy());
  for (int group = 0; group < HylChunkLoader::c_iGroupCount; ++group) {
    EXPECT_FALSE(m_pLoader->HasLoadedChunks(group));
    EXPECT_FALSE(m_pLoader->IsGroupPending(group));
  }
  EXPECT_FALSE(HylChunkLoader::HasPendingUnload());
  m_oEngine.Destroy();
  EXPECT_EQ(HylChunkLoader::s_pInstance, nullptr);
}

// Only the moving bodies are recorded; a restart puts them back where the
// load left them.
TEST_F(ChunkLoaderTest, TheFourChunksLoadTogetherAndARestartPutsTheMovedBodiesBack) {
  const NameList names{String(c_szMoving), String(c_szFrozen), String(c_szStatic), String(c_szCar)};
  m_pLoader->RequestChunkList(&names, 1, Make("ready"), false, false);
  // No UX manager: the request ran at once, and the load is under way.
  EXPECT_TRUE(m_pLoader->IsBusy());
  EXPECT_TRUE(m_pLoader->IsGroupPending(1));
  EXPECT_FALSE(m_pLoader->IsGroupPending(0));
  ASSERT_EQ(m_pLoader->GetPendingLoads().size(), 1);
  EXPECT_EQ(m_pLoader->GetPendingLoads()[0].m_oChunks.size(), 4);
  int busyFrames = 0;
  ASSERT_TRUE(RunUntil([&]() {
    if (m_pLoader->IsBusy()) {
      ++busyFrames;
      EXPECT_EQ(m_oJournal.Count("ready"), 0);
      EXPECT_FALSE(m_pLoader->HasLoadedChunks(1));
    }
    return !m_pLoader->IsBusy();
  }));
  EXPECT_GT(busyFrames, 1);
  EXPECT_EQ(m_oJournal.m_aEntries, std::vector<std::string>{"ready"});
  EXPECT_EQ(Names(*m_pLoader, 1), (std::vector<std::string>{c_szMoving, c_szFrozen, c_szStatic, c_szCar}));
  for (const char* path : {c_szMoving, c_szFrozen, c_szStatic, c_szCar})
    EXPECT_EQ(InternalChunk(path)->GetState(), LevelChunk::E_STATE_READY) << path;

  Actor* crate = Find("Crate");
  Actor* lid = Find("Lid");
  ASSERT_NE(crate, nullptr);
  ASSERT_NE(lid, nullptr);
  ASSERT_NE(Find("IceBlock"), nullptr);
  ASSERT_NE(Find("ParkedCar"), nullptr);
  struct Row {
    int iChunk;
    std::vector<std::string> aActors;
  };
  const Row rows[] = {{0, {"Crate", "Lid"}}, {1, {}}, {2, {}}, {3, {}}};
  const auto& loaded = m_pLoader->GetLoadedChunks(1);
  for (const Row& row : rows) {
    std::vector<std::string> actors;
    for (const auto& transform : loaded[row.iChunk].m_oActorTransforms)
      actors.push_back(transform.m_pActor->GetName().c_str());
    EXPECT_EQ(actors, row.aActors) << loaded[row.iChunk].m_sName.c_str();
  }
  const Arvenne::Math::Matrix34 recorded = loaded[0].m_oActorTransforms[0].m_oLocalMatrix;
  EXPECT_EQ(recorded.GetTranslation().x, 1.0f);
  EXPECT_EQ(recorded.GetTranslation().z, 3.0f);

  Arvenne::Math::Matrix34 moved = crate->GetLocalMatrix();
  moved.SetTranslation(30.0f, 30.0f, 9.0f);
  crate->SetLocalMatrix(moved);
  ASSERT_FALSE(crate->GetLocalMatrix() == recorded);
  EXPECT_EQ(m_pLoader->StopActors(), 0);
  EXPECT_EQ(m_pLoader->RestartActors(), 0);
  EXPECT_TRUE(crate->GetLocalMatrix() == recorded);
  EXPECT_TRUE(lid->GetLocalMatrix() == loaded[0].m_oActorTransforms[1].m_oLocalMatrix);
  Frame();
}

TEST_F(ChunkLoaderTest, ADeferringUxManagerRunsRequestsLaterAndIsToldWhenTheLastLoadIsDone) {
  RecordingUx ux(m_oJournal);
  NameList names{String(c_szMoving)};
  m_pLoader->RequestChunkList(&names, 0, Make("moving ready"), false, false);
  // The caller's list may change before the request runs: the request kept
  // its own copy.
  names[0] = String(c_szStatic);
  EXPECT_EQ(m_oJournal.m_aEntries, std::vector<std::string>{"deferred"});
  EXPECT_FALSE(m_pLoader->IsBusy());
  Frame();
  EXPECT_FALSE(m_pLoader->IsBusy());
  ux.RunDeferred();
  EXPECT_TRUE(m_pLoader->IsBusy());
  WaitIdle();
  EXPECT_EQ(m_oJournal.m_aEntries, (std::vector<std::string>{"deferred", "moving ready", "finish"}));
  EXPECT_EQ(Names(*m_pLoader, 0), std::vector<std::string>{c_szMoving});

  // Hold-transition: the last load completes without a finish.
  m_oJournal.m_aEntries.clear();
  m_pLoader->RequestChunk(String(c_szStatic), 2, Make("static ready"), false, true);
  EXPECT_FALSE(m_pLoader->IsHoldingTransition());
  ux.RunDeferred();
  EXPECT_TRUE(m_pLoader->IsHoldingTransition());
  WaitIdle();
  EXPECT_EQ(m_oJournal.m_aEntries, (std::vector<std::string>{"deferred", "static ready"}));

  // A chunk already loaded, nothing pending: the finish comes first, then
  // the completion, both while the request runs.
  m_oJournal.m_aEntries.clear();
  m_pLoader->RequestChunk(String(c_szMoving), 0, Make("again"), false, false);
  EXPECT_EQ(m_oJournal.m_aEntries, std::vector<std::string>{"deferred"});
  ux.RunDeferred();
  EXPECT_EQ(m_oJournal.m_aEntries, (std::vector<std::string>{"deferred", "finish", "again"}));
  EXPECT_FALSE(m_pLoader->IsBusy());

  // A request the UX manager still holds when the loader goes does nothing.
  m_oJournal.m_aEntries.clear();
  m_pLoader->RequestChunk(String(c_szCar), 1, Make("too late"), false, false);
  m_oEngine.Destroy();
  ASSERT_EQ(HylChunkLoader::s_pInstance, nullptr);
  ux.RunDeferred();
  EXPECT_EQ(m_oJournal.m_aEntries, std::vector<std::string>{"deferred"});
}

TEST_F(ChunkLoaderTest, RequestEdgeCases) {
  // An empty list runs its completion at once; the hold flag keeps the value
  // the submission gave it.
  const NameList empty;
  m_pLoader->RequestChunkList(&empty, 0, Make("empty"), false, true);
  EXPECT_EQ(m_oJournal.m_aEntries, std::vector<std::string>{"empty"});
  EXPECT_FALSE(m_pLoader->IsHoldingTransition());
  EXPECT_FALSE(m_pLoader->IsBusy());

  // A chunk another load is loading: the second request's completion joins
  // that load; the chunk is not loaded twice.
  m_oJournal.m_aEntries.clear();
  m_pLoader->RequestChunk(String(c_szMoving), 1, Make("first"), false, false);
  m_pLoader->RequestChunk(String(c_szMoving), 1, Make("second"), false, false);
  ASSERT_EQ(m_pLoader->GetPendingLoads().size(), 1);
  EXPECT_EQ(m_pLoader->GetPendingLoads()[0].m_oCompletions.size(), 2);
  WaitIdle();
  EXPECT_EQ(m_oJournal.m_aEntries, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(Names(*m_pLoader, 1), std::vector<std::string>{c_szMoving});

  // One callback attached twice runs once.
  m_oJournal.m_aEntries.clear();
  const CompletionPtr twice = Make("twice");
  m_pLoader->RequestChunk(String(c_szStatic), 1, twice, false, false);
  m_pLoader->RequestChunk(String(c_szStatic), 1, twice, false, false);
  WaitIdle();
  EXPECT_EQ(m_oJournal.m_aEntries, std::vector<std::string>{"twice"});

  // A name the level does not know: its record goes at once, the empty load
  // completes at the next frame.
  m_oJournal.m_aEntries.clear();
  m_pLoader->RequestChunk(String(c_szUnknown), 0, Make("unknown"), false, false);
  ASSERT_EQ(m_pLoader->GetPendingLoads().size(), 1);
  EXPECT_TRUE(m_pLoader->GetPendingLoads()[0].m_oChunks.empty());
  EXPECT_FALSE(m_pLoader->IsGroupPending(0));
  Frame();
  EXPECT_EQ(m_oJournal.m_aEntries, std::vector<std::string>{"unknown"});
  EXPECT_FALSE(m_pLoader->IsBusy());
  EXPECT_FALSE(m_pLoader->HasLoadedChunks(0));

  // Unload-others where the group holds exactly the requested chunk: nothing
  // unloads.
  m_pLoader->RequestChunk(String(c_szFrozen), 0, CompletionPtr(), false, false);
  WaitIdle();
  m_pLoader->RequestChunk(String(c_szFrozen), 0, CompletionPtr(), true, false);
  EXPECT_FALSE(HylChunkLoader::HasPendingUnload());
  EXPECT_FALSE(m_pLoader->IsBusy());
  EXPECT_EQ(Names(*m_pLoader, 0), std::vector<std::string>{c_szFrozen});

  // A group outside 0 to 2 is refused with an error.
  LogCapture log;
  m_pLoader->RequestChunk(String(c_szCar), 3, Make("refused"), false, false);
  EXPECT_FALSE(m_pLoader->IsBusy());
  EXPECT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(m_oJournal.Count("refused"), 0);
}

TEST_F(ChunkLoaderTest, AChunkMapLoadsNewNamesAndUnloadsEachUnwantedChunkOnce) {
  // Group 1 holds MOVING and FROZEN, group 2 STATIC.
  const NameList first{String(c_szMoving), String(c_szFrozen)};
  m_pLoader->RequestChunkList(&first, 1, CompletionPtr(), false, false);
  m_pLoader->RequestChunk(String(c_szStatic), 2, CompletionPtr(), false, false);
  WaitIdle();

  // CAR is new in group 2, MOVING stays in group 1; both groups drop the
  // rest.
  HylChunkLoader::ChunkMap map;
  map.Add(String(c_szCar), 2, true);
  map.Add(NameList{String(c_szMoving)}, 1, true);
  EXPECT_TRUE(map.m_bUnloadOthers[1]);
  EXPECT_TRUE(map.m_bUnloadOthers[2]);
  EXPECT_FALSE(map.m_bUnloadOthers[0]);
  map.Add(String(c_szMoving), 1, false);  // never clears the flag
  EXPECT_TRUE(map.m_bUnloadOthers[1]);
  m_pLoader->RequestChunks(map, Make("map first"), Make("map second"), false);
  // FROZEN (group 1) and STATIC (group 2) went, once each; MOVING stays.
  EXPECT_TRUE(HylChunkLoader::HasPendingUnload());
  EXPECT_EQ(Names(*m_pLoader, 1), std::vector<std::string>{c_szMoving});
  EXPECT_FALSE(m_pLoader->HasLoadedChunks(2));
  ASSERT_EQ(m_pLoader->GetPendingLoads().size(), 1);
  EXPECT_EQ(m_pLoader->GetPendingLoads()[0].m_oChunks.size(), 1);
  EXPECT_TRUE(m_pLoader->IsGroupPending(2));
  WaitIdle();
  EXPECT_EQ(m_oJournal.m_aEntries, (std::vector<std::string>{"map first", "map second"}));
  EXPECT_EQ(Names(*m_pLoader, 2), std::vector<std::string>{c_szCar});
  ASSERT_TRUE(RunUntil([&]() { return !HylChunkLoader::HasPendingUnload(); }));
  EXPECT_EQ(InternalChunk(c_szFrozen)->GetState(), LevelChunk::E_STATE_UNLOADED);
  EXPECT_EQ(InternalChunk(c_szStatic)->GetState(), LevelChunk::E_STATE_UNLOADED);

  // A map with one new name and one pending name: the completion rides on
  // the new load only.
  m_oJournal.m_aEntries.clear();
  m_pLoader->RequestChunk(String(c_szFrozen), 0, Make("frozen ready"), false, false);
  HylChunkLoader::ChunkMap mixed;
  mixed.Add(String(c_szFrozen), 0, false);
  mixed.Add(String(c_szStatic), 0, false);
  m_pLoader->RequestChunks(mixed, Make("mixed"), CompletionPtr(), false);
  ASSERT_EQ(m_pLoader->GetPendingLoads().size(), 2);
  EXPECT_EQ(m_pLoader->GetPendingLoads()[1].m_oChunks.size(), 1);
  EXPECT_EQ(m_pLoader->GetPendingLoads()[1].m_oCompletions.size(), 1);
  WaitIdle();
  EXPECT_EQ(m_oJournal.Count("mixed"), 1);
  EXPECT_EQ(m_oJournal.Count("frozen ready"), 1);

  // An empty map runs both completions at once.
  m_oJournal.m_aEntries.clear();
  m_pLoader->RequestChunks(HylChunkLoader::ChunkMap(), Make("a"), Make("b"), false);
  EXPECT_EQ(m_oJournal.m_aEntries, (std::vector<std::string>{"a", "b"}));
}

TEST_F(ChunkLoaderTest, ALaterLoadReadyFirstCompletesWhileTheEarlierStaysQueued) {
  m_pLoader->RequestChunk(String(c_szMoving), 0, Make("moving"), false, false);
  // Nothing of this one is known: it is ready at the next frame.
  m_pLoader->RequestChunk(String(c_szUnknown), 1, Make("unknown"), false, false);
  ASSERT_EQ(m_pLoader->GetPendingLoads().size(), 2);
  Frame();
  EXPECT_EQ(m_oJournal.m_aEntries, std::vector<std::string>{"unknown"});
  ASSERT_EQ(m_pLoader->GetPendingLoads().size(), 1);
  EXPECT_EQ(m_pLoader->GetPendingLoads()[0].m_oChunks[0].m_sName, String(c_szMoving));
  WaitIdle();
  EXPECT_EQ(m_oJournal.m_aEntries, (std::vector<std::string>{"unknown", "moving"}));
}

TEST_F(ChunkLoaderTest, AFailingCompletionKeepsItsLoadQueuedAndRecordedOnce) {
  const CompletionPtr failing = Make("failing", 0x10000);
  m_pLoader->RequestChunk(String(c_szMoving), 0, Make("before"), false, false);
  m_pLoader->RequestChunk(String(c_szMoving), 0, failing, false, false);
  m_pLoader->RequestChunk(String(c_szMoving), 0, Make("after"), false, false);
  int result = 0;
  for (int frame = 0; frame < 3000 && result == 0; ++frame) result = m_oEngine.GetGameContext()->RenderOneFrame();
  EXPECT_EQ(result, 0x10000);
  EXPECT_EQ(m_oJournal.m_aEntries, (std::vector<std::string>{"before", "failing"}));
  EXPECT_TRUE(m_pLoader->IsBusy());
  EXPECT_EQ(Names(*m_pLoader, 0), std::vector<std::string>{c_szMoving});
  // The next frame runs only what had not run yet; the chunk is not
  // recorded again.
  Frame();
  EXPECT_EQ(m_oJournal.m_aEntries, (std::vector<std::string>{"before", "failing", "after"}));
  EXPECT_FALSE(m_pLoader->IsBusy());
  EXPECT_EQ(Names(*m_pLoader, 0), std::vector<std::string>{c_szMoving});
}

TEST_F(ChunkLoaderTest, AnUnloadedGroupEmptiesAndAChunkLeavingReadyIsPruned) {
  const NameList names{String(c_szMoving), String(c_szStatic)};
  m_pLoader->RequestChunkList(&names, 1, CompletionPtr(), false, false);
  m_pLoader->RequestChunk(String(c_szCar), 2, CompletionPtr(), false, false);
  WaitIdle();
  ASSERT_TRUE(m_pLoader->HasLoadedChunks(1));
  m_pLoader->UnloadGroup(1);
  EXPECT_FALSE(m_pLoader->HasLoadedChunks(1));
  EXPECT_TRUE(m_pLoader->HasLoadedChunks(2));
  EXPECT_TRUE(HylChunkLoader::HasPendingUnload());
  ASSERT_TRUE(RunUntil([&]() { return InternalChunk(c_szStatic)->GetState() == LevelChunk::E_STATE_UNLOADED; }));
  EXPECT_EQ(InternalChunk(c_szMoving)->GetState(), LevelChunk::E_STATE_UNLOADED);
  EXPECT_FALSE(HylChunkLoader::HasPendingUnload());

  // Unloaded behind the loader's back: the record goes at the next frame.
  LevelManager::UnloadInternalLevelChunk(Arvenne::Core::VirtualPath(c_szCar));
  EXPECT_TRUE(m_pLoader->HasLoadedChunks(2));
  EXPECT_TRUE(RunUntil([&]() { return !m_pLoader->HasLoadedChunks(2); }));
}

}  // namespace
