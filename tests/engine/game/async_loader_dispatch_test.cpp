// What becomes of the files a batch reads: filtering, dispatch and filing.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/engine/game/async_loader_fixture.h"

namespace Arvenne::GameTest {
namespace {

TEST_F(AsyncLoaderTest, ABatchOfLoadedFilesReadsNothingYetListsThemAll) {
  Start();
  Put("DATA:/A.QTX", "a");
  Put("DATA:/B.QMA", "b");
  QacLogID first = AsyncLoader::LoadQacLog(Paths({"DATA:/A.QTX", "DATA:/B.QMA"}), E_ASYNCLOADER_NONE, nullptr,
                                           nullptr, nullptr);
  ASSERT_EQ(Run(first), QacLogInfos::LOADED);
  EXPECT_EQ(Record().Loads().size(), 2u);

  // The files are gone from the disk: the second batch must not read them.
  std::filesystem::remove(m_oFolder.Host("DATA/A.QTX"));
  std::filesystem::remove(m_oFolder.Host("DATA/B.QMA"));
  CallbackLog calls;
  QacLogID second = AsyncLoader::LoadQacLog(Paths({"DATA:/B.QMA", "DATA:/A.QTX"}), E_ASYNCLOADER_NONE,
                                            &CallbackLog::Callback, &calls, nullptr);
  ASSERT_EQ(Run(second), QacLogInfos::LOADED);
  EXPECT_EQ(Record().Loads().size(), 2u);
  ASSERT_EQ(calls.aCalls.size(), 1u);
  EXPECT_EQ(calls.aCalls[0].aResources, (std::vector<std::string>{"DATA:/A.QTX", "DATA:/B.QMA"}));
  EXPECT_EQ(AsyncLoader::GetQacLogProgression(second), 1.0f);

  // Released once, the texture stays held by the other batch.
  AsyncLoader::ReleaseQacLog(first);
  bool purged = false;
  m_oTextures.Manage(purged);
  m_oTextures.Manage(purged);
  EXPECT_NE(m_oTextures.Find("DATA:/A.QTX"), nullptr);
  AsyncLoader::ReleaseQacLog(second);
  m_oTextures.Manage(purged);
  m_oTextures.Manage(purged);
  EXPECT_EQ(m_oTextures.Find("DATA:/A.QTX"), nullptr);
}

TEST_F(AsyncLoaderTest, PlainFilesAreServedFromTheCacheAfterwards) {
  Start();
  Put("DATA:/SCRIPT.LUA", "return 1");
  Put("DATA:/NOTES.TXT", "notes");
  CallbackLog calls;
  QacLogID first = AsyncLoader::LoadQacLog(Paths({"DATA:/SCRIPT.LUA", "DATA:/NOTES.TXT"}), E_ASYNCLOADER_NONE,
                                           &CallbackLog::Callback, &calls, nullptr);
  ASSERT_EQ(Run(first), QacLogInfos::LOADED);
  std::filesystem::remove(m_oFolder.Host("DATA/SCRIPT.LUA"));
  StrongPtr<Core::VirtualFile> file;
  ASSERT_EQ(m_pController->OpenFile(VirtualPath("DATA:/SCRIPT.LUA"), file, Core::OpenFileDesc()), 0);
  char text[9] = {};
  EXPECT_EQ(file->Read(text, 8, nullptr), 0);
  EXPECT_STREQ(text, "return 1");

  QacLogID second =
      AsyncLoader::LoadQacLog(Paths({"DATA:/SCRIPT.LUA"}), E_ASYNCLOADER_NONE, &CallbackLog::Callback, &calls, nullptr);
  ASSERT_EQ(Run(second), QacLogInfos::LOADED);
  ASSERT_EQ(calls.aCalls.size(), 2u);
  EXPECT_EQ(calls.aCalls[0].aMemoryFiles, (std::vector<std::string>{"DATA:/SCRIPT.LUA", "DATA:/NOTES.TXT"}));
  EXPECT_EQ(calls.aCalls[1].aMemoryFiles, std::vector<std::string>{"DATA:/SCRIPT.LUA"});
  EXPECT_TRUE(calls.aCalls[0].aResources.empty());

  EXPECT_TRUE(AsyncLoader::ReleaseResourceRef(first, "data:/notes.txt"));
  EXPECT_FALSE(AsyncLoader::ReleaseResourceRef(first, "data:/notes.txt"));
  AsyncLoader::ReleaseQacLog(first);
  AsyncLoader::ReleaseQacLog(second);
}

TEST_F(AsyncLoaderTest, ACorruptFileGivesTheDefaultResource) {
  m_oTextures.m_bHasDefault = true;
  m_oTextures.TryCreateDefaultResource();
  Start();
  Put("DATA:/BROKEN.QTX", "BAD data");
  Put("DATA:/GOOD.QTX", "good");
  CallbackLog calls;
  LogCapture log;
  QacLogID id = AsyncLoader::LoadQacLog(Paths({"DATA:/BROKEN.QTX", "DATA:/GOOD.QTX"}), E_ASYNCLOADER_NONE,
                                        &CallbackLog::Callback, &calls, nullptr);
  ASSERT_EQ(Run(id), QacLogInfos::LOADED);
  ASSERT_EQ(calls.aCalls.size(), 1u);
  EXPECT_EQ(calls.aCalls[0].aResources, (std::vector<std::string>{"DATA:/BROKEN.QTX", "DATA:/GOOD.QTX"}));
  ASSERT_NE(m_oTextures.Find("DATA:/BROKEN.QTX"), nullptr);
  EXPECT_EQ(m_oTextures.Find("DATA:/BROKEN.QTX")->m_sText, "default");
  const std::string text = log.Take();
  EXPECT_NE(text.find("Unable to create resource DATA:/BROKEN.QTX."), std::string::npos);
  EXPECT_NE(text.find("Switching to default resource."), std::string::npos);
  AsyncLoader::ReleaseQacLog(id);
}

TEST_F(AsyncLoaderTest, LoadersReceiveTheBatchLoadFlags) {
  Start();
  struct Case {
    AsyncLoaderFlags eFlags;
    uint32_t uiExpected;
  };
  int i = 0;
  for (const Case c : {Case{E_ASYNCLOADER_NONE, 1}, Case{E_ASYNCLOADER_LOAD_FLAG_8, 8},
                       Case{E_ASYNCLOADER_LOAD_FLAG_16, 16},
                       Case{E_ASYNCLOADER_LOAD_FLAG_8 | E_ASYNCLOADER_LOAD_FLAG_16, 8}}) {
    const std::string name = "DATA:/F" + std::to_string(i++) + ".QTX";
    Put(name, "x");
    QacLogID id = AsyncLoader::LoadQacLog(Paths({name.c_str()}), c.eFlags, nullptr, nullptr, nullptr);
    ASSERT_EQ(Run(id), QacLogInfos::LOADED);
    ASSERT_FALSE(Record().aFlags.empty());
    EXPECT_EQ(Record().aFlags.back(), c.uiExpected) << c.eFlags;
    AsyncLoader::ReleaseQacLog(id);
  }
}

TEST_F(AsyncLoaderTest, ReleaseResourceRefMatchesInUpperCase) {
  Start();
  Put("DATA:/A.QTX", "a");
  Put("DATA:/B.QTX", "b");
  QacLogID pending = AsyncLoader::LoadQacLog(Paths({"DATA:/A.QTX", "DATA:/B.QTX"}), E_ASYNCLOADER_NONE, nullptr,
                                             nullptr, nullptr);
  LogCapture log;
  EXPECT_FALSE(AsyncLoader::ReleaseResourceRef(pending, "data:/a.qtx"));
  EXPECT_NE(log.Take().find("Trying to release a resource in a qaclog not loaded !"), std::string::npos);
  ASSERT_EQ(Run(pending), QacLogInfos::LOADED);
  EXPECT_TRUE(AsyncLoader::ReleaseResourceRef(pending, "data:/a.qtx"));
  EXPECT_FALSE(AsyncLoader::ReleaseResourceRef(pending, "data:/a.qtx"));
  EXPECT_FALSE(AsyncLoader::ReleaseResourceRef(pending, "DATA:/C.QTX"));
  // The batch holds only B now: a purge drops A.
  AsyncLoader::ReleaseQacLog(pending);
}

TEST_F(AsyncLoaderTest, ProgressionCountsLoaderFilesAndRestartsEachBatch) {
  Start(0x200000, true);
  Array<VirtualPath> files;
  for (int i = 0; i < 10; ++i) {
    const std::string name = "DATA:/P" + std::to_string(i) + ".QTX";
    Put(name, "x");
    files.push_back(VirtualPath(name.c_str()));
  }
  Put("DATA:/NOTES.TXT", "not counted");
  files.push_back(VirtualPath("DATA:/NOTES.TXT"));
  QacLogID id = AsyncLoader::LoadQacLog(files, E_ASYNCLOADER_NONE, nullptr, nullptr, nullptr);
  Record().oWatched = id;
  float last = -1.0f;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (AsyncLoader::GetQacLogState(id) == QacLogInfos::LOADING && std::chrono::steady_clock::now() < end) {
    AsyncLoader::WaitForWork(50);
    AsyncLoader::Update();
    if (AsyncLoader::GetQacLogState(id) == QacLogInfos::LOADING) last = AsyncLoader::GetQacLogProgression(id);
  }
  ASSERT_EQ(AsyncLoader::GetQacLogState(id), QacLogInfos::LOADED);
  // 11 entries, 10 of them counted: 0.9 × d / 11 before each load.
  ASSERT_EQ(Record().aProgress.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(Record().aProgress[i], 0.9f * float(i) / 11.0f, 1e-6f) << i;
  EXPECT_NEAR(last, 0.9f * 10.0f / 11.0f, 1e-6f);
  EXPECT_EQ(AsyncLoader::GetQacLogProgression(id), 1.0f);

  // The next batch starts again from 0.
  Record().Reset();
  Put("DATA:/Q.QTX", "x");
  QacLogID next = AsyncLoader::LoadQacLog(Paths({"DATA:/Q.QTX"}), E_ASYNCLOADER_NONE, nullptr, nullptr, nullptr);
  Record().oWatched = next;
  EXPECT_EQ(AsyncLoader::GetQacLogProgression(next), 0.0f);
  ASSERT_EQ(Run(next), QacLogInfos::LOADED);
  ASSERT_EQ(Record().aProgress.size(), 1u);
  EXPECT_EQ(Record().aProgress[0], 0.0f);
  AsyncLoader::ReleaseQacLog(id);
  AsyncLoader::ReleaseQacLog(next);
}

TEST_F(AsyncLoaderTest, ProgressionOfTenLoaderFilesStepsByNinePercent) {
  Start(0x200000, true);
  Array<VirtualPath> files;
  for (int i = 0; i < 10; ++i) {
    const std::string name = "DATA:/P" + std::to_string(i) + ".QTX";
    Put(name, "x");
    files.push_back(VirtualPath(name.c_str()));
  }
  QacLogID id = AsyncLoader::LoadQacLog(files, E_ASYNCLOADER_NONE, nullptr, nullptr, nullptr);
  Record().oWatched = id;
  // The progression each load sees is the one written after the previous
  // entry: 0, 0.09 ... 0.81; after the last, 0.9.
  float last = 0.0f;
  while (AsyncLoader::GetQacLogState(id) == QacLogInfos::LOADING) {
    AsyncLoader::WaitForWork(50);
    AsyncLoader::Update();
    if (AsyncLoader::GetQacLogState(id) == QacLogInfos::LOADING) last = AsyncLoader::GetQacLogProgression(id);
  }
  ASSERT_EQ(Record().aProgress.size(), 10u);
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(Record().aProgress[i], 0.09f * float(i), 1e-6f) << i;
  EXPECT_NEAR(last, 0.9f, 1e-6f);
  AsyncLoader::ReleaseQacLog(id);
}

std::vector<std::string>& Received() {
  static std::vector<std::string> s_aReceived;
  return s_aReceived;
}

TEST_F(AsyncLoaderTest, LevelsAndNavigationMeshesGoToTheirReceivers) {
  Start();
  Put("DATA:/STAGE.QLM", "<level/>");
  Put("DATA:/STAGE.NAVMESH", "mesh");
  LogCapture log;
  CallbackLog calls;
  QacLogID without = AsyncLoader::LoadQacLog(Paths({"DATA:/STAGE.QLM", "DATA:/STAGE.NAVMESH"}), E_ASYNCLOADER_NONE,
                                             &CallbackLog::Callback, &calls, nullptr);
  ASSERT_EQ(Run(without), QacLogInfos::LOADED);
  const std::string text = log.Take();
  EXPECT_NE(text.find("AsyncLoader : no level serializer to load DATA:/STAGE.QLM"), std::string::npos);
  EXPECT_NE(text.find("AsyncLoader : no path finding manager to load DATA:/STAGE.NAVMESH"), std::string::npos);

  AsyncLoader::SetLevelReceiver([](StrongPtr<Core::VirtualFile>& file) {
    std::string content(file->GetSize(), '\0');
    file->Read(content.data(), uint32_t(content.size()), nullptr);
    Received().push_back(std::string(file->GetFilePath().c_str()) + "=" + content);
    return 0;
  });
  AsyncLoader::SetNavMeshReceiver([](Core::VirtualFile* file, const VirtualPath& path) {
    Received().push_back(std::string(path.c_str()) + "#" + std::to_string(file->GetSize()));
    return 0;
  });
  QacLogID with = AsyncLoader::LoadQacLog(Paths({"DATA:/STAGE.QLM", "DATA:/STAGE.NAVMESH"}), E_ASYNCLOADER_NONE,
                                          &CallbackLog::Callback, &calls, nullptr);
  ASSERT_EQ(Run(with), QacLogInfos::LOADED);
  AsyncLoader::SetLevelReceiver(nullptr);
  AsyncLoader::SetNavMeshReceiver(nullptr);
  EXPECT_EQ(Received(), (std::vector<std::string>{"DATA:/STAGE.QLM=<level/>", "DATA:/STAGE.NAVMESH#4"}));
  ASSERT_EQ(calls.aCalls.size(), 2u);
  for (const CallbackCall& call : calls.aCalls) {
    EXPECT_TRUE(call.aResources.empty());
    EXPECT_TRUE(call.aMemoryFiles.empty());
  }
  AsyncLoader::ReleaseQacLog(without);
  AsyncLoader::ReleaseQacLog(with);
}

TEST_F(AsyncLoaderTest, DependenciesAddTheResourcesOfOtherBatches) {
  Start();
  Put("DATA:/A.QTX", "a");
  Put("DATA:/B.QMA", "b");
  QacLogID textures = AsyncLoader::LoadQacLog(Paths({"DATA:/A.QTX"}), E_ASYNCLOADER_NONE, nullptr, nullptr, nullptr);
  ASSERT_EQ(Run(textures), QacLogInfos::LOADED);
  CallbackLog calls;
  Array<QacLogID> dependencies;
  dependencies.push_back(textures);
  dependencies.push_back(QacLogID());
  QacLogID materials = AsyncLoader::LoadQacLog(Paths({"DATA:/B.QMA"}), E_ASYNCLOADER_NONE, &CallbackLog::Callback,
                                               &calls, &dependencies);
  ASSERT_EQ(Run(materials), QacLogInfos::LOADED);
  ASSERT_EQ(calls.aCalls.size(), 1u);
  EXPECT_EQ(calls.aCalls[0].aResources, (std::vector<std::string>{"DATA:/A.QTX", "DATA:/B.QMA"}));
  EXPECT_EQ(Record().Loads(), (std::vector<std::string>{"DATA:/A.QTX", "DATA:/B.QMA"}));
  AsyncLoader::ReleaseQacLog(textures);
  AsyncLoader::ReleaseQacLog(materials);
}

}  // namespace
}  // namespace Arvenne::GameTest
