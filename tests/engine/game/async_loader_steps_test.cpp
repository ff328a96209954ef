// The loader started and stopped by the engine, with its settings read from
// the engine's settings file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/result.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/host_path.h"
#include "engine/game/async_loader.h"
#include "engine/game/game_engine.h"

using namespace Arvenne;
using namespace Arvenne::Game;
namespace fs = std::filesystem;

namespace {

constexpr const char* c_szSettings =
    "Engine = {\n"
    "  UseQkg = false,\n"
    "  AsyncLoader = { BufferSize = 65536, MaxQaclogCountInGame = 7, MaxQaclogCountInEditor = 9,"
    " MaxDispatchTimeMS = 4 },\n"
    "}\n";

void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

class AsyncLoaderStepsTest : public testing::Test {
 protected:
  void SetUp() override {
    m_oBase = fs::temp_directory_path() / ("arvenne_loader_steps_" + std::to_string(getpid()));
    fs::remove_all(m_oBase);
    m_oRoot = m_oBase / "runtime";
    for (const char* folder : {"COMMON/TUNING", "COMMON/ENGINE/ARCHETYPES", "COMMON/ARCHETYPES", "Win32", "ASSETS", "SETTINGS"})
      fs::create_directories(m_oRoot / folder);
    WriteFile(m_oRoot / "COMMON/SETTINGS/SETTINGS.cfg", c_szSettings);
    // The physics scene reads its collision-group pairs at start-up.
    WriteFile(m_oRoot / "COMMON/TUNING/PHYSIC.LUA", "Physic.SetCollisionGroupPair(0, 0, true)\n");
    WriteFile(m_oRoot / "COMMON/ENGINE/SCRIPTS/engine.lua", "EngineScriptRan = true\n");
    WriteFile(m_oRoot / "COMMON/SCRIPTS/game.lua", "GameScriptRan = true\n");
    WriteFile(m_oRoot / "COMMON/NOTES.TXT", "notes");
    fs::create_directories(m_oBase / "work");
    fs::create_directories(m_oBase / "documents");
    fs::current_path(m_oBase / "work");
    setenv("XDG_DATA_HOME", (m_oBase / "documents").c_str(), 1);
    GameEngine::SetName("HYL9");
    GameEngine::SetVersionName("HYL9 v1.0");
  }
  void TearDown() override {
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(m_oBase);
  }

  int Start(GameEngine& engine, bool editor) {
    const String root = Core::HostPath::FromPosix(m_oRoot.c_str()).AsString();
    GameEngine::CoreInitDesc core;
    core.pDefaultDevice = &root;
    core.bEditor = editor;
    GameEngine::EngineInitDesc desc;
    desc.bEditor = editor;
    return engine.Create(core, desc);
  }

  std::string Log() const {
    std::ifstream in(m_oBase / "work" / "HYL9.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path m_oBase;
  fs::path m_oRoot;
};

TEST_F(AsyncLoaderStepsTest, TheEngineStartsTheLoaderWithItsSettingsAndStopsIt) {
  {
    GameEngine engine;
    ASSERT_EQ(Start(engine, false), c_iResultOk);
    EXPECT_TRUE(AsyncLoader::IsStarted());
    EXPECT_EQ(AsyncLoader::GetQacLogCount(), 7);
    EXPECT_FLOAT_EQ(AsyncLoader::GetMaxDispatchTimeMS(), 4.0f);
    // The engine's start-up batch preloads its own files: the others are reported.
    EXPECT_TRUE(Core::FileSystemController::GetInstance()->IsAsyncLoaderWarningEnabled());

    QacLogID id = AsyncLoader::LoadQacLog(Array<Core::VirtualPath>{Core::VirtualPath("COMMON:/NOTES.TXT")},
                                          E_ASYNCLOADER_NONE, nullptr, nullptr, nullptr);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!AsyncLoader::HasQaclogFinished(id) && std::chrono::steady_clock::now() < end) {
      AsyncLoader::WaitForWork(50);
      AsyncLoader::Update();
    }
    EXPECT_EQ(AsyncLoader::GetQacLogState(id), QacLogInfos::LOADED);
    // Still held at shutdown: reported and released.
    EXPECT_EQ(engine.Destroy(), c_iResultOk);
    EXPECT_FALSE(AsyncLoader::IsStarted());
  }
  const std::string log = Log();
  EXPECT_NE(log.find("Destroy QACLoader"), std::string::npos);
  // Record 0 is the engine's start-up batch, which the engine releases itself.
  EXPECT_NE(log.find("QacLogIndex 1 named DATA:/RUNTIME_QACLOG was not released"), std::string::npos);
  EXPECT_EQ(log.find("QacLogIndex 0 named"), std::string::npos);
}

TEST_F(AsyncLoaderStepsTest, AnEditorTakesItsOwnBatchCount) {
  GameEngine engine;
  ASSERT_EQ(Start(engine, true), c_iResultOk);
  EXPECT_EQ(AsyncLoader::GetQacLogCount(), 9);
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

}  // namespace
