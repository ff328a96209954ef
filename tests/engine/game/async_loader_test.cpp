#include "engine/game/async_loader.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <fstream>
#include <set>

#include "engine/lua/lua_script.h"
#include "engine/reflection/runtime_platform.h"
#include "tests/engine/game/async_loader_fixture.h"

namespace Arvenne::GameTest {
namespace {

// ---- Identifiers and settings -------------------------------------------------------------

TEST(QacLogID, PacksIndexAndRequest) {
  struct Case {
    uint16_t uiIndex, uiRequest;
    uint32_t uiValue;
  };
  for (const Case& c : {Case{3, 2, 0x00020003u}, Case{0, 0, 0u}, Case{0xFFFE, 0xFFFE, 0xFFFEFFFEu},
                        Case{0xFFFF, 1, INVALID_QACLOG_ID}, Case{1, 0xFFFF, INVALID_QACLOG_ID}}) {
    const QacLogID id = QacLogID::Create(c.uiIndex, c.uiRequest);
    EXPECT_EQ(id.GetValue(), c.uiValue) << c.uiIndex << " " << c.uiRequest;
    if (c.uiValue != INVALID_QACLOG_ID) {
      EXPECT_TRUE(id.IsValid());
      EXPECT_EQ(id.GetQacLogIndex(), c.uiIndex);
      EXPECT_EQ(id.GetQacLogRequest(), c.uiRequest);
    }
  }
  const QacLogID invalid;
  EXPECT_FALSE(invalid.IsValid());
  EXPECT_EQ(invalid.GetQacLogIndex(), INVALID_QACLOG_INDEX);
  EXPECT_EQ(invalid.GetQacLogRequest(), INVALID_QACLOG_REQUEST);
  EXPECT_EQ(QacLogID(0x12345678u).GetValue(), 0x12345678u);
  EXPECT_TRUE(QacLogID(7) == QacLogID::Create(7, 0));
  EXPECT_TRUE(QacLogID(7) != QacLogID(8));
}

TEST(AsyncLoaderDesc, DefaultsAndSettings) {
  const AsyncLoader::Desc fresh;
  EXPECT_EQ(fresh.uiBufferSize, 0x200000u);
  EXPECT_EQ(fresh.iQacLogCount, 128);
  EXPECT_FLOAT_EQ(fresh.fMaxDispatchTimeMS, 6.0f);

  struct Case {
    const char* pSettings;
    bool bEditor;
    uint32_t uiBufferSize;
    int32_t iCount;
    float fTime;
  };
  const Case cases[] = {
      // No table: the description keeps its values.
      {"Engine = {}", false, 0x200000, 128, 6.0f},
      // A table without the keys: the keys' own defaults.
      {"Engine = { AsyncLoader = {} }", false, 0x500000, 128, 6.0f},
      {"Engine = { AsyncLoader = {} }", true, 0x500000, 1024, 6.0f},
      {"Engine = { AsyncLoader = { BufferSize = 4096, MaxDispatchTimeMS = 3, MaxQaclogCountInGame = 7,"
       " MaxQaclogCountInEditor = 9 } }",
       false, 4096, 7, 3.0f},
      {"Engine = { AsyncLoader = { MaxQaclogCountInGame = 7, MaxQaclogCountInEditor = 9 } }", true, 0x500000, 9,
       6.0f},
      // The platform's sub-table wins, and only its keys count.
      {"Engine = { AsyncLoader = { BufferSize = 4096, MaxDispatchTimeMS = 3, PC = { BufferSize = 8192 } } }", false,
       8192, 128, 6.0f},
      // Not a number, or a value the loader cannot work with: the default.
      {"Engine = { AsyncLoader = { BufferSize = 'big', MaxQaclogCountInGame = 70000 } }", false, 0x500000, 128,
       6.0f},
      {"Engine = { AsyncLoader = { BufferSize = -5, MaxQaclogCountInGame = 0 } }", false, 0x500000, 128, 6.0f},
  };
  for (const Case& c : cases) {
    Core::LuaScript script;
    ASSERT_EQ(script.Create(), 0);
    ASSERT_EQ(script.DoString(c.pSettings), 0) << c.pSettings;
    AsyncLoader::Desc desc;
    desc.ReadEngineSettings(script, c.bEditor);
    EXPECT_EQ(desc.uiBufferSize, c.uiBufferSize) << c.pSettings;
    EXPECT_EQ(desc.iQacLogCount, c.iCount) << c.pSettings;
    EXPECT_FLOAT_EQ(desc.fMaxDispatchTimeMS, c.fTime) << c.pSettings;
    EXPECT_EQ(script.GetOpenedTableCount(), 0u);
  }
}

TEST(AsyncLoaderDesc, TheFamilySubTableServesAModelOfIt) {
  Core::SetVirtualRuntimePlatform(Core::RuntimePlatform(Core::RuntimePlatform::PS4Neo));
  Core::LuaScript script;
  ASSERT_EQ(script.Create(), 0);
  ASSERT_EQ(script.DoString("Engine = { AsyncLoader = { BufferSize = 1, PS4 = { BufferSize = 2048 } } }"), 0);
  AsyncLoader::Desc desc;
  desc.ReadEngineSettings(script, false);
  Core::SetVirtualRuntimePlatform(Core::RuntimePlatform(Core::RuntimePlatform::PC));
  EXPECT_EQ(desc.uiBufferSize, 2048u);
}

// ---- Life cycle -------------------------------------------------------------------------------

TEST_F(AsyncLoaderTest, StartsOnceAndDoesNothingBeforeStartup) {
  AsyncLoader::Update();
  AsyncLoader::Shutdown();
  EXPECT_FALSE(AsyncLoader::WaitForWork(1));
  EXPECT_FALSE(AsyncLoader::IsStarted());
  Start();
  EXPECT_EQ(AsyncLoader::GetQacLogCount(), 128);
  LogCapture log;
  AsyncLoader::Desc desc;
  EXPECT_EQ(AsyncLoader::Startup(desc), 0x10000);
  EXPECT_NE(log.Take().find("already started"), std::string::npos);
  AsyncLoader::Shutdown();
  AsyncLoader::Shutdown();
  EXPECT_FALSE(AsyncLoader::IsStarted());
  // Started again after a shut-down.
  Start();
  Put("DATA:/A.QTX", "a");
  QacLogID id = AsyncLoader::LoadQacLog(Paths({"DATA:/A.QTX"}), E_ASYNCLOADER_NONE, nullptr, nullptr, nullptr);
  EXPECT_EQ(Run(id), QacLogInfos::LOADED);
  AsyncLoader::ReleaseQacLog(id);
}

std::set<std::string> ThreadNames() {
  std::set<std::string> names;
  DIR* tasks = opendir("/proc/self/task");
  while (dirent* entry = readdir(tasks)) {
    std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
    std::string name;
    if (std::getline(comm, name)) names.insert(name);
  }
  closedir(tasks);
  return names;
}

TEST_F(AsyncLoaderTest, RunsTheLoaderAndTheDispatcherOnTheirOwnThreads) {
  Start();
  const std::set<std::string> names = ThreadNames();
  EXPECT_EQ(names.count("AsyncLoader"), 1u);
  EXPECT_EQ(names.count("AsyncDispatcher"), 1u);
  Put("DATA:/A.QTX", "a");
  QacLogID id = AsyncLoader::LoadQacLog(Paths({"DATA:/A.QTX"}), E_ASYNCLOADER_NONE, nullptr, nullptr, nullptr);
  ASSERT_EQ(Run(id), QacLogInfos::LOADED);
  ASSERT_EQ(Record().aThreads.size(), 1u);
  EXPECT_NE(Record().aThreads[0], std::this_thread::get_id());
  AsyncLoader::ReleaseQacLog(id);
  AsyncLoader::Shutdown();
  EXPECT_EQ(ThreadNames().count("AsyncLoader"), 0u);
}

TEST_F(AsyncLoaderTest, DispatchOnMainThreadHasNoDispatcherThreadAndUpdateDispatches) {
  Start(0x200000, true);
  const std::set<std::string> names = ThreadNames();
  EXPECT_EQ(names.count("AsyncLoader"), 1u);
  EXPECT_EQ(names.count("AsyncDispatcher"), 0u);
  Put("DATA:/A.QTX", "a");
  Put("DATA:/B.QTX", "b");
  QacLogID id =
      AsyncLoader::LoadQacLog(Paths({"DATA:/A.QTX", "DATA:/B.QTX"}), E_ASYNCLOADER_NONE, nullptr, nullptr, nullptr);
  ASSERT_EQ(Run(id), QacLogInfos::LOADED);
  ASSERT_EQ(Record().aThreads.size(), 2u);
  for (const std::thread::id& thread : Record().aThreads) EXPECT_EQ(thread, std::this_thread::get_id());
  AsyncLoader::ReleaseQacLog(id);
}

TEST_F(AsyncLoaderTest, UpdateNeverWaitsForASlowLoader) {
  Start();
  Record().iDelayMs = 200;
  for (const char* name : {"DATA:/A.QTX", "DATA:/B.QTX", "DATA:/C.QTX"}) Put(name, "x");
  QacLogID id = AsyncLoader::LoadQacLog(Paths({"DATA:/A.QTX", "DATA:/B.QTX", "DATA:/C.QTX"}), E_ASYNCLOADER_NONE,
                                        nullptr, nullptr, nullptr);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  double slowest = 0.0;
  int frames = 0;
  while (!AsyncLoader::HasQaclogFinished(id) && std::chrono::steady_clock::now() < end) {
    const auto before = std::chrono::steady_clock::now();
    AsyncLoader::Update();
    slowest = std::max(slowest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
    ++frames;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(AsyncLoader::GetQacLogState(id), QacLogInfos::LOADED);
  EXPECT_GT(frames, 20);
  EXPECT_LT(slowest, 100.0);
  AsyncLoader::ReleaseQacLog(id);
}

TEST_F(AsyncLoaderTest, WaitForWorkBlocksUntilTheLoaderNeedsTheMainThread) {
  Start();
  auto before = std::chrono::steady_clock::now();
  EXPECT_FALSE(AsyncLoader::WaitForWork(30));
  EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(25));

  Put("DATA:/A.QTX", "a");
  QacLogID id = AsyncLoader::LoadQacLog(Paths({"DATA:/A.QTX"}), E_ASYNCLOADER_NONE, nullptr, nullptr, nullptr);
  // The step needs filtering, then its end needs the main thread: both wake
  // the wait well before its time-out.
  int waits = 0;
  before = std::chrono::steady_clock::now();
  while (!AsyncLoader::HasQaclogFinished(id) && waits < 10) {
    EXPECT_TRUE(AsyncLoader::WaitForWork(5000));
    AsyncLoader::Update();
    ++waits;
  }
  EXPECT_EQ(AsyncLoader::GetQacLogState(id), QacLogInfos::LOADED);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(4));
  AsyncLoader::ReleaseQacLog(id);
}

TEST_F(AsyncLoaderTest, ShutdownInTheMiddleOfABatchJoinsAndReportsIt) {
  Start();
  Record().iDelayMs = 100;
  for (const char* name : {"DATA:/A.QTX", "DATA:/B.QTX", "DATA:/C.QTX", "DATA:/D.QTX"}) Put(name, "x");
  QacLogID id = AsyncLoader::LoadQacLog(Paths({"DATA:/A.QTX", "DATA:/B.QTX", "DATA:/C.QTX", "DATA:/D.QTX"}),
                                        E_ASYNCLOADER_NONE, nullptr, nullptr, nullptr);
  for (int i = 0; i < 5; ++i) {
    AsyncLoader::WaitForWork(20);
    AsyncLoader::Update();
  }
  LogCapture log;
  AsyncLoader::Shutdown();
  EXPECT_NE(log.Take().find("QacLogIndex 0 named DATA:/RUNTIME_QACLOG was not released"), std::string::npos);
  EXPECT_FALSE(AsyncLoader::IsStarted());
  EXPECT_EQ(ThreadNames().count("AsyncDispatcher"), 0u);
  EXPECT_EQ(AsyncLoader::GetQacLogState(id), QacLogInfos::FREE);
}

// ---- Requests --------------------------------------------------------------------------------

TEST_F(AsyncLoaderTest, TwoRequestsShareARecordAndTheLastReleaseFreesIt) {
  Start();
  Put("DATA:/QACLOG/L.QACLOG", "DATA:/A.QTX\n");
  Put("DATA:/A.QTX", "a");
  const VirtualPath list("DATA:/QACLOG/L.QACLOG");
  QacLogID first = AsyncLoader::LoadQacLog(list, E_ASYNCLOADER_NONE, nullptr, nullptr, nullptr);
  QacLogID second = AsyncLoader::LoadQacLog(list, E_ASYNCLOADER_NONE, nullptr, nullptr, nullptr);
  EXPECT_EQ(first.GetQacLogIndex(), second.GetQacLogIndex());
  EXPECT_EQ(first.GetQacLogRequest(), 0);
  EXPECT_EQ(second.GetQacLogRequest(), 1);
  ASSERT_EQ(Run(second), QacLogInfos::LOADED);
  EXPECT_STREQ(AsyncLoader::GetQacLogName(first).c_str(), "DATA:/QACLOG/L.QACLOG");
  ASSERT_NE(m_oTextures.Find("DATA:/A.QTX"), nullptr);

  const QacLogID kept = second;
  AsyncLoader::ReleaseQacLog(first);
  EXPECT_FALSE(first.IsValid());
  EXPECT_EQ(AsyncLoader::GetQacLogState(kept), QacLogInfos::LOADED);
  AsyncLoader::ReleaseQacLog(second);
  EXPECT_EQ(AsyncLoader::GetQacLogState(kept), QacLogInfos::FREE);
  // The managers were asked to purge what nobody holds any more.
  bool purged = false;
  m_oTextures.Manage(purged);
  m_oTextures.Manage(purged);
  EXPECT_EQ(m_oTextures.Find("DATA:/A.QTX"), nullptr);
}

TEST_F(AsyncLoaderTest, ALoadedBatchCallsBackBeforeLoadQacLogReturns) {
  Start();
  Put("DATA:/QACLOG/L.QACLOG", "DATA:/A.QTX\nDATA:/B.LUA\n");
  Put("DATA:/A.QTX", "a");
  Put("DATA:/B.LUA", "b");
  CallbackLog first, second;
  const VirtualPath list("DATA:/QACLOG/L.QACLOG");
  QacLogID one = AsyncLoader::LoadQacLog(list, E_ASYNCLOADER_NONE, &CallbackLog::Callback, &first, nullptr);
  ASSERT_EQ(Run(one), QacLogInfos::LOADED);
  ASSERT_EQ(first.aCalls.size(), 1u);
  EXPECT_EQ(first.aCalls[0].sName, "DATA:/QACLOG/L.QACLOG");
  EXPECT_EQ(first.aCalls[0].aResources, std::vector<std::string>{"DATA:/A.QTX"});
  EXPECT_EQ(first.aCalls[0].aMemoryFiles, std::vector<std::string>{"DATA:/B.LUA"});

  QacLogID two = AsyncLoader::LoadQacLog(list, E_ASYNCLOADER_NONE, &CallbackLog::Callback, &second, nullptr);
  ASSERT_EQ(second.aCalls.size(), 1u);
  EXPECT_EQ(second.aCalls[0].aResources, first.aCalls[0].aResources);
  EXPECT_EQ(two.GetQacLogRequest(), 1);
  for (int i = 0; i < 5; ++i) AsyncLoader::Update();
  EXPECT_EQ(first.aCalls.size(), 1u);
  EXPECT_EQ(second.aCalls.size(), 1u);
  EXPECT_EQ(Record().Loads().size(), 1u);
  AsyncLoader::ReleaseQacLog(one);
  AsyncLoader::ReleaseQacLog(two);
}

TEST_F(AsyncLoaderTest, TheReloadFlagMakesASecondRecordAndLoadsAgain) {
  Start();
  Put("DATA:/QACLOG/L.QACLOG", "DATA:/A.QTX\n");
  Put("DATA:/A.QTX", "a");
  const VirtualPath list("DATA:/QACLOG/L.QACLOG");
  QacLogID one = AsyncLoader::LoadQacLog(list, E_ASYNCLOADER_NONE, nullptr, nullptr, nullptr);
  ASSERT_EQ(Run(one), QacLogInfos::LOADED);
  QacLogID two = AsyncLoader::LoadQacLog(list, E_ASYNCLOADER_RELOAD, nullptr, nullptr, nullptr);
  EXPECT_NE(one.GetQacLogIndex(), two.GetQacLogIndex());
  ASSERT_EQ(Run(two), QacLogInfos::LOADED);
  EXPECT_EQ(Record().Loads(), (std::vector<std::string>{"DATA:/A.QTX", "DATA:/A.QTX"}));
  EXPECT_EQ(m_oTextures.m_aAddFlags, (std::vector<uint32_t>{1, 4}));
  AsyncLoader::ReleaseQacLog(one);
  AsyncLoader::ReleaseQacLog(two);
}

TEST_F(AsyncLoaderTest, AnEmptyExplicitListIsLoadedAtOnce) {
  Start();
  CallbackLog log;
  QacLogID id = AsyncLoader::LoadQacLog(Array<VirtualPath>(), E_ASYNCLOADER_NONE, &CallbackLog::Callback, &log, nullptr);
  EXPECT_EQ(AsyncLoader::GetQacLogState(id), QacLogInfos::LOADED);
  ASSERT_EQ(log.aCalls.size(), 1u);
  EXPECT_EQ(log.aCalls[0].sName, "DATA:/RUNTIME_QACLOG");
  EXPECT_TRUE(log.aCalls[0].aResources.empty());
  EXPECT_TRUE(log.aCalls[0].aMemoryFiles.empty());
  EXPECT_FALSE(AsyncLoader::HasAnyLoadingOrPendingQacLog());
  AsyncLoader::ReleaseQacLog(id);
}

TEST_F(AsyncLoaderTest, AFullTableGivesTheInvalidIdentifier) {
  Start();
  std::vector<QacLogID> ids;
  for (int i = 0; i < 128; ++i) {
    ids.push_back(AsyncLoader::LoadQacLog(VirtualPath(("DATA:/QACLOG/L" + std::to_string(i) + ".QACLOG").c_str()),
                                          E_ASYNCLOADER_NONE, nullptr, nullptr, nullptr));
    ASSERT_TRUE(ids.back().IsValid());
  }
  LogCapture log;
  CallbackLog calls;
  const QacLogID refused = AsyncLoader::LoadQacLog(VirtualPath("DATA:/QACLOG/MORE.QACLOG"), E_ASYNCLOADER_NONE,
                                                   &CallbackLog::Callback, &calls, nullptr);
  EXPECT_FALSE(refused.IsValid());
  EXPECT_NE(log.Take().find("Not enough QacLogInfos : 128"), std::string::npos);
  EXPECT_FALSE(AsyncLoader::LoadQacLog(Paths({"DATA:/A.QTX"}), E_ASYNCLOADER_NONE, nullptr, nullptr, nullptr).IsValid());
  for (QacLogID& id : ids) AsyncLoader::ReleaseQacLog(id);
  EXPECT_TRUE(calls.aCalls.empty());
}

TEST_F(AsyncLoaderTest, QueuedBatchesStartFirstThenLastIn) {
  Start();
  for (const char* name : {"DATA:/X.QTX", "DATA:/A.QTX", "DATA:/B.QTX", "DATA:/C.QTX", "DATA:/D.QTX", "DATA:/E.QTX"})
    Put(name, "x");
  // X loads while the others are queued.
  std::vector<QacLogID> ids;
  for (const char* name : {"DATA:/X.QTX", "DATA:/A.QTX", "DATA:/B.QTX", "DATA:/C.QTX"})
    ids.push_back(AsyncLoader::LoadQacLog(Paths({name}), E_ASYNCLOADER_NONE, nullptr, nullptr, nullptr));
  EXPECT_EQ(AsyncLoader::GetQacLogState(ids[0]), QacLogInfos::LOADING);
  EXPECT_EQ(AsyncLoader::GetQacLogState(ids[3]), QacLogInfos::PENDING);
  RunAll();
  EXPECT_EQ(Record().Loads(), (std::vector<std::string>{"DATA:/X.QTX", "DATA:/A.QTX", "DATA:/C.QTX", "DATA:/B.QTX"}));

  // Two queued that way start in the order of their requests.
  Record().Reset();
  for (const char* name : {"DATA:/X.QTX", "DATA:/D.QTX", "DATA:/E.QTX"})
    ids.push_back(AsyncLoader::LoadQacLog(Paths({name}), E_ASYNCLOADER_NONE, nullptr, nullptr, nullptr));
  RunAll();
  EXPECT_EQ(Record().Loads(), (std::vector<std::string>{"DATA:/D.QTX", "DATA:/E.QTX"}));  // X is filed already: not read
  for (QacLogID& id : ids) AsyncLoader::ReleaseQacLog(id);
}

TEST_F(AsyncLoaderTest, ReleasingPendingAndLoadingBatches) {
  Start();
  for (const char* name : {"DATA:/A.QTX", "DATA:/B.QTX", "DATA:/C.QTX"}) Put(name, "x");
  Record().iDelayMs = 50;
  CallbackLog calls;
  QacLogID loading = AsyncLoader::LoadQacLog(Paths({"DATA:/A.QTX"}), E_ASYNCLOADER_NONE, &CallbackLog::Callback,
                                             &calls, nullptr);
  QacLogID pending = AsyncLoader::LoadQacLog(Paths({"DATA:/B.QTX"}), E_ASYNCLOADER_NONE, &CallbackLog::Callback,
                                             &calls, nullptr);
  QacLogID last = AsyncLoader::LoadQacLog(Paths({"DATA:/C.QTX"}), E_ASYNCLOADER_NONE, &CallbackLog::Callback,
                                          &calls, nullptr);
  const QacLogID loadingCopy = loading, pendingCopy = pending;
  EXPECT_EQ(AsyncLoader::GetQacLogProgression(pending), 0.0f);
  AsyncLoader::ReleaseQacLog(pending);
  EXPECT_EQ(AsyncLoader::GetQacLogState(pendingCopy), QacLogInfos::FREE);
  AsyncLoader::ReleaseQacLog(loading);
  EXPECT_EQ(AsyncLoader::GetQacLogState(loadingCopy), QacLogInfos::FREE);
  EXPECT_TRUE(AsyncLoader::HasAnyLoadingOrPendingQacLog());
  EXPECT_FALSE(AsyncLoader::HasAnyLoadingQacLog());

  ASSERT_EQ(Run(last), QacLogInfos::LOADED);
  EXPECT_EQ(AsyncLoader::GetQacLogProgression(last), 1.0f);
  ASSERT_EQ(calls.aCalls.size(), 1u);
  EXPECT_EQ(calls.aCalls[0].aResources, std::vector<std::string>{"DATA:/C.QTX"});
  const std::vector<std::string> loads = Record().Loads();
  EXPECT_EQ(std::count(loads.begin(), loads.end(), "DATA:/B.QTX"), 0);
  AsyncLoader::ReleaseQacLog(last);
}

TEST_F(AsyncLoaderTest, AFailedBatchIsNotCalledBack) {
  Start();
  CallbackLog calls;
  LogCapture log;
  QacLogID id = AsyncLoader::LoadQacLog(VirtualPath("DATA:/QACLOG/MISSING.QACLOG"), E_ASYNCLOADER_NONE,
                                        &CallbackLog::Callback, &calls, nullptr);
  EXPECT_EQ(Run(id), QacLogInfos::FAILED);
  const std::string text = log.Take();
  EXPECT_NE(text.find("AsyncLoader : Could not open QacLog DATA:/QACLOG/MISSING.QACLOG"), std::string::npos);
  EXPECT_NE(text.find("*Thread Loader: Error..."), std::string::npos);
  EXPECT_TRUE(calls.aCalls.empty());
  EXPECT_EQ(AsyncLoader::GetQacLogProgression(id), 0.0f);
  EXPECT_TRUE(AsyncLoader::HasQaclogFinished(id));
  // A later request of the same name shares the failed record.
  QacLogID again = AsyncLoader::LoadQacLog(VirtualPath("DATA:/QACLOG/MISSING.QACLOG"), E_ASYNCLOADER_NONE, nullptr,
                                           nullptr, nullptr);
  EXPECT_EQ(again.GetQacLogIndex(), id.GetQacLogIndex());
  AsyncLoader::ReleaseQacLog(id);
  AsyncLoader::ReleaseQacLog(again);
}

// Releases its own batch and requests another from inside the callback.
struct Reentrant {
  QacLogID oSelf;
  QacLogID oNext;
  int iCalls = 0;
  static void Callback(const VirtualPath&, const QacLogResources& resources, QacLogMemoryFiles, void* userData) {
    auto* self = static_cast<Reentrant*>(userData);
    ++self->iCalls;
    const size_t count = resources.size();
    AsyncLoader::ReleaseQacLog(self->oSelf);
    EXPECT_EQ(resources.size(), count);
    self->oNext = AsyncLoader::LoadQacLog(Paths({"DATA:/B.QTX"}), E_ASYNCLOADER_NONE, nullptr,
                                          nullptr, nullptr);
  }
};

TEST_F(AsyncLoaderTest, CallbacksMayReleaseTheirOwnBatchAndRequestOthers) {
  Start();
  Put("DATA:/A.QTX", "a");
  Put("DATA:/B.QTX", "b");
  Reentrant first, second;
  first.oSelf = AsyncLoader::LoadQacLog(Paths({"DATA:/A.QTX"}), E_ASYNCLOADER_NONE, &Reentrant::Callback, &first,
                                        nullptr);
  const uint16_t index = first.oSelf.GetQacLogIndex();
  RunAll();
  EXPECT_EQ(first.iCalls, 1);
  EXPECT_FALSE(first.oSelf.IsValid());
  ASSERT_TRUE(first.oNext.IsValid());
  EXPECT_EQ(AsyncLoader::GetQacLogState(first.oNext), QacLogInfos::LOADED);
  // The freed record was taken again by the new request.
  EXPECT_EQ(first.oNext.GetQacLogIndex(), index);

  // Two requests of one list: the first callback frees nothing while the
  // second still holds the batch.
  Put("DATA:/QACLOG/L.QACLOG", "DATA:/A.QTX\n");
  first = Reentrant();
  second = Reentrant();
  first.oSelf = AsyncLoader::LoadQacLog(VirtualPath("DATA:/QACLOG/L.QACLOG"), E_ASYNCLOADER_NONE,
                                        &Reentrant::Callback, &first, nullptr);
  second.oSelf = AsyncLoader::LoadQacLog(VirtualPath("DATA:/QACLOG/L.QACLOG"), E_ASYNCLOADER_NONE,
                                         &Reentrant::Callback, &second, nullptr);
  RunAll();
  EXPECT_EQ(first.iCalls, 1);
  EXPECT_EQ(second.iCalls, 1);
  AsyncLoader::ReleaseQacLog(first.oNext);
  AsyncLoader::ReleaseQacLog(second.oNext);
}

TEST_F(AsyncLoaderTest, InvalidStaleAndOutOfRangeIdentifiers) {
  Start(0x200000, false, 4);
  LogCapture log;
  for (const QacLogID id : {QacLogID(), QacLogID::Create(3, 0), QacLogID::Create(4, 0), QacLogID::Create(0xFFFE, 9)}) {
    EXPECT_EQ(AsyncLoader::GetQacLogState(id), QacLogInfos::FREE);
    EXPECT_EQ(AsyncLoader::GetQacLogProgression(id), 0.0f);
    EXPECT_TRUE(AsyncLoader::GetQacLogName(id).empty());
    EXPECT_FALSE(AsyncLoader::HasQaclogFinished(id));
    EXPECT_FALSE(AsyncLoader::ReleaseResourceRef(id, "DATA:/A.QTX"));
    QacLogID copy = id;
    AsyncLoader::ReleaseQacLog(copy);
    EXPECT_FALSE(copy.IsValid());
  }
  const std::vector<std::string> errors = log.Errors();
  EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                          [](const std::string& e) { return e.find("names no batch in use") != std::string::npos; }),
            3);

  // A stale copy of a released identifier is refused, not released twice.
  QacLogID id = AsyncLoader::LoadQacLog(Array<VirtualPath>(), E_ASYNCLOADER_NONE, nullptr, nullptr, nullptr);
  QacLogID stale = id;
  AsyncLoader::ReleaseQacLog(id);
  AsyncLoader::ReleaseQacLog(stale);
  EXPECT_EQ(AsyncLoader::GetQacLogState(QacLogID::Create(0, 0)), QacLogInfos::FREE);
}

}  // namespace
}  // namespace Arvenne::GameTest
