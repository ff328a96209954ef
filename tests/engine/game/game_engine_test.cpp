// The game engine's start-up and shutdown on a small runtime folder that each
// case builds for itself. Every case runs in its own process (CTest) and in a
// working folder of its own, where the core module writes its log.
#include "engine/game/game_engine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/result.h"
#include "engine/core/value_tracker.h"
#include "engine/cvar/cvar.h"
#include "engine/cvar/cvar_manager.h"
#include "engine/devtools/deferred_callback.h"
#include "engine/devtools/frame_value_logger.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/host_path.h"
#include "engine/filesystem/virtual_file.h"
#include "engine/locale/locale_manager.h"
#include "engine/lua/lua_script.h"
#include "engine/memory/budget.h"
#include "engine/module/core_module.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Game;
namespace fs = std::filesystem;

namespace {

constexpr const char* c_szSettings =
    "Engine = {\n"
    "  UnitScale = 2.0,\n"
    "  UseStreaming = true,\n"
    "  UseHeightmap = false,\n"
    "  PublicDecimationFactor = 0.8,\n"
    "  MenuDebugTheme = \"Light\",\n"
    "  UseQkg = false,\n"
    "  Split = { DecimationFactor = 0.6, PublicDecimationFactor = 0.25, GISLocalDecimationFactor = 0.4 },\n"
    "  Renderer = { LoadAllProbeTimesets = true },\n"
    "  Locale = {\n"
    "    Region = \"EUROPE\",\n"
    "    FixAssignButton = true,\n"
    "    SupportedLanguages = {\n"
    "      { Region = \"EUROPE\", Languages = { \"EN\", \"FR\", \"GE\" } },\n"
    "      { Region = \"JAPAN\", Languages = { \"JA\", \"EN\" } },\n"
    "    },\n"
    "  },\n"
    "  Device = { PC = { Width = 1280, Height = 720, RefreshRate = 60, VSyncInterval = 1, Fullscreen = 1 } },\n"
    "}\n"
    "Engine.Locale.GameLanguage = \"\"\n";

void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class GameEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    m_oBase = fs::temp_directory_path() /
              ("arvenne_engine_" + std::to_string(getpid()) + "_" + info->name());
    fs::remove_all(m_oBase);
    m_oRoot = m_oBase / "runtime";
    m_oWork = m_oBase / "work";
    m_oDocuments = m_oBase / "documents";
    for (const char* folder : {"COMMON/TUNING", "COMMON/ENGINE/ARCHETYPES", "COMMON/ARCHETYPES", "Win32"})
      fs::create_directories(m_oRoot / folder);
    WriteFile(m_oRoot / "COMMON/SETTINGS/SETTINGS.cfg", c_szSettings);
    WriteFile(m_oRoot / "COMMON/ENGINE/SCRIPTS/engine.lua", "EngineScriptRan = true\n");
    WriteFile(m_oRoot / "COMMON/SCRIPTS/game.lua", "GameScriptRan = EngineScriptRan\n");
    fs::create_directories(m_oWork);
    fs::create_directories(m_oDocuments);
    fs::current_path(m_oWork);
    setenv("XDG_DATA_HOME", m_oDocuments.c_str(), 1);
    setenv("LC_ALL", "en_GB.UTF-8", 1);
    GameEngine::SetName("HYL9");
    GameEngine::SetVersionName("HYL9 v1.0");
  }

  void TearDown() override {
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(m_oBase);
  }

  // Starts the engine on the runtime folder; the root as the process entry
  // gives it.
  int Start(GameEngine& engine) {
    const String root = Core::HostPath::FromPosix(m_oRoot.c_str()).AsString();
    return engine.Create(nullptr, root, Core::E_DEFAULT);
  }

  std::string Log() const { return ReadFile(m_oWork / "HYL9.log"); }

  fs::path m_oBase;
  fs::path m_oRoot;
  fs::path m_oWork;
  fs::path m_oDocuments;
};

}  // namespace

TEST_F(GameEngineTest, StartsAndStopsTheServicesThatExist) {
  {
    GameEngine engine;
    EXPECT_EQ(GameEngine::GetInstance(), &engine);
    EXPECT_EQ(Start(engine), c_iResultOk);
    EXPECT_EQ(engine.GetStringId(), StringId("GameEngine"));
    EXPECT_EQ(GameEngine::GetName(), "HYL9");
    EXPECT_EQ(engine.GetStackLevel(), E_STACK_LEVEL_CORE);
    EXPECT_NE(engine.GetCoreModule(), nullptr);
    EXPECT_TRUE(engine.OwnsCoreModule());
    EXPECT_NE(Core::ValueTracker::GetInstance(), nullptr);
    EXPECT_NE(DeferredCallback::GetInstance(), nullptr);
    EXPECT_NE(Core::FrameValueLogger::GetInstance(), nullptr);
    EXPECT_FALSE(Core::LocaleManager::IsNull());
    EXPECT_NE(engine.GetHttpClient(), nullptr);
    EXPECT_NE(engine.GetTaskManager(), nullptr);
    EXPECT_NE(engine.GetPlatformWrapper(), nullptr);
    ASSERT_NE(engine.GetTileNotifier(), nullptr);
    EXPECT_EQ(engine.FindChild(StringId("TileNotifier")), engine.GetTileNotifier());
    EXPECT_TRUE(Core::CVarManager::IsInitialized());

    // The engine table of the settings.
    EXPECT_FLOAT_EQ(engine.GetUnitScale(), 2.0f);
    EXPECT_TRUE(engine.IsStreamingEnable());
    EXPECT_FLOAT_EQ(engine.GetPublicDecimationFactorSetting(), 0.8f);
    EXPECT_FLOAT_EQ(engine.GetSplitDecimationFactor(), 0.6f);
    EXPECT_FLOAT_EQ(engine.GetSplitPublicDecimationFactor(), 0.25f);
    EXPECT_FLOAT_EQ(engine.GetSplitGISLocalDecimationFactor(), 0.4f);
    EXPECT_STREQ(engine.GetMenuDebugTheme().GetName(), "Light");
    EXPECT_TRUE(engine.IsLoadAllProbeTimesets());
    // Both script folders ran, the engine's first.
    Core::LuaScript* script = Core::LuaScript::GetInstance();
    ASSERT_NE(script, nullptr);
    bool ran = false;
    EXPECT_TRUE(script->GetBoolean("GameScriptRan", ran));
    EXPECT_TRUE(ran);

    EXPECT_EQ(engine.Destroy(), c_iResultOk);
    EXPECT_EQ(engine.GetCoreModule(), nullptr);
    EXPECT_EQ(engine.GetHttpClient(), nullptr);
    EXPECT_EQ(engine.GetTaskManager(), nullptr);
    EXPECT_EQ(engine.GetPlatformWrapper(), nullptr);
    EXPECT_EQ(engine.GetTileNotifier(), nullptr);
    EXPECT_EQ(engine.GetChildCount(), 0);
    EXPECT_EQ(Core::ValueTracker::GetInstance(), nullptr);
    EXPECT_EQ(DeferredCallback::GetInstance(), nullptr);
    EXPECT_EQ(Core::FrameValueLogger::GetInstance(), nullptr);
    EXPECT_TRUE(Core::LocaleManager::IsNull());
    EXPECT_TRUE(Core::FileSystemController::IsNull());
    EXPECT_TRUE(Core::LuaScript::IsNull());
  }
  EXPECT_EQ(GameEngine::GetInstance(), nullptr);
}
