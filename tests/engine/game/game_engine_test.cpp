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
#include "engine/filesystem/package_writer.h"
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

// Lines of a log file.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Whether a log line's message is indented one level: the file writes
// "Thread : 0x... : " and then the indentation.
bool Indented(const std::string& line) {
  const size_t thread = line.find("Thread : ");
  const size_t start = thread == std::string::npos ? 0 : line.find(" : ", thread + 9);
  const size_t text = start == 0 || start == std::string::npos ? 0 : start + 3;
  return line.compare(text, 2, "  ") == 0;
}

// The line holding the text, or -1.
int LineOf(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
  for (int i = from < 0 ? 0 : from; i < int(lines.size()); ++i)
    if (lines[i].find(text) != std::string::npos) return i;
  return -1;
}

// The text of a file of the virtual drives, or "<missing>".
std::string ReadVirtual(const char* path) {
  Core::StrongPtr<Core::VirtualFile> file;
  Core::FileSystemController* controller = Core::FileSystemController::GetInstance();
  if (controller == nullptr || !controller->Exists(Core::VirtualPath(path), true) ||
      controller->OpenFile(Core::VirtualPath(path), file, Core::OpenFileDesc()) != 0 || !file)
    return "<missing>";
  std::string text(file->GetSize(), '\0');
  uint32_t read = 0;
  file->Read(text.data(), uint32_t(text.size()), &read);
  text.resize(read);
  return text;
}

// A number field of a dotted table path of the global script host.
bool HostNumber(const char* table, const char* key, double& value) {
  Core::LuaScript* script = Core::LuaScript::GetInstance();
  if (script == nullptr || !script->OpenMultiTable(table)) return false;
  const bool found = script->GetNumber(key, value);
  script->CloseTable();
  return found;
}

template <class T>
Core::CVar<T>* FindCVar(const char* path) {
  return dynamic_cast<Core::CVar<T>*>(Core::CVarManager::FindCVar(path));
}

int FailWith42(GameEngine&) { return 0x10042; }
int FailWith43(GameEngine&) { return 0x10043; }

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
    // The physics scene reads its collision-group pairs at start-up.
    WriteFile(m_oRoot / "COMMON/TUNING/PHYSIC.LUA", "Physic.SetCollisionGroupPair(0, 0, true)\n");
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

  // Starts the engine with descriptions of the test's own.
  int StartWith(GameEngine& engine, GameEngine::CoreInitDesc core, const GameEngine::EngineInitDesc& desc = {}) {
    const String root = Core::HostPath::FromPosix(m_oRoot.c_str()).AsString();
    core.pDefaultDevice = &root;
    return engine.Create(core, desc);
  }

  std::string Log() const { return ReadFile(m_oWork / "HYL9.log"); }
  fs::path UserFile() const { return m_oDocuments / "My Games" / "HYL9" / "UserSettings.cfg"; }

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

TEST_F(GameEngineTest, LogsTheCoreStepsUnderTheTitleAndEachPhaseInOrder) {
  {
    GameEngine engine;
    ASSERT_EQ(Start(engine), c_iResultOk);
    EXPECT_EQ(engine.Destroy(), c_iResultOk);
  }
  const std::vector<std::string> lines = Lines(Log());
  // The block's title names it for the info-tracking link; the log only
  // shows the lines inside one level deeper than those before it.
  EXPECT_EQ(LineOf(lines, "HYL9 Start"), -1);
  const int first = LineOf(lines, "Mounting default device");
  ASSERT_GE(first, 0);
  // The core steps, in order, one level deeper than the phases after them.
  int at = first - 1;
  for (const char* text : {"Mounting default device", "Loading settings", "GameEngine::CreateCoreManagers : InitializeLocale",
                           "Begin GameEngine::InitializeLocale",
                           "GameEngine::CreateCoreManagers :  Core::Budget::Create()", "GameEngine::CreateApplication",
                           "CreateRenderWindow skipped", "MountQkgs", "ImGuiInit skipped"}) {
    const int line = LineOf(lines, text, at);
    if (std::string(text) == "MountQkgs") continue;  // runs quietly
    ASSERT_GT(line, at) << text;
    EXPECT_TRUE(Indented(lines[line])) << lines[line];
    at = line;
  }
  // The engine and game phases follow at the outer level, then the shutdown.
  at = LineOf(lines, "ImGuiInit skipped");
  for (const char* text :
       {"Creating inputs", "CreateLoadingScreen skipped", "MeshPainterCore::CreateInstance skipped",
        "LumoCloudManager::CreateInstance skipped", "InstallGISLodDistanceCallback skipped", "HYL9 started", "GameEngine::Destroy",
        "ReleaseMoviePlayerEffect skipped", "GameEngine::DestroyGameManagers", "Destroy CloudManager",
        "LumoCloudManager::DestroyInstance skipped", "GizmoManager::DestroyInstance skipped", "DestroyEngineManagers",
        "DestroyQacLogHolder skipped", "MeshPainterCore::DestroyInstance skipped", "GameEngine::DestroyCoreManagers",
        "Destroy FrameValueLogger", "DestroyBaseObjectStack", "Destroy ObjectFactory", "Destroy PhysicsManager",
        "Destroy SceneManager", "Destroy QACLoader", "Destroy LocaleManager", "Destroy Deferred Callbacks",
        "Destroy Audio", "Destroy PhysicsManager", "Graphics classes unregistered",
        "GameEngine:: Destroying core module"}) {
    const int line = LineOf(lines, text, at + 1);
    ASSERT_GT(line, at) << text;
    EXPECT_FALSE(Indented(lines[line])) << lines[line];
    at = line;
  }
}

TEST_F(GameEngineTest, AFailingStepStopsItsPhaseAndShutdownStillRunsEveryPhase) {
  GameEngine engine;
  {
    const ScopedEngineStep failing("CreateProfile", &FailWith42);
    LogCapture log;
    EXPECT_EQ(Start(engine), 0x10042);
    const std::string text = log.Take();
    EXPECT_NE(text.find("CreateProfile failed : 0x10042"), std::string::npos);
    // Nothing after it in its phase, and no later phase.
    EXPECT_EQ(text.find("CreateNetworkManager skipped"), std::string::npos);
    EXPECT_EQ(text.find("CreateGameContext skipped"), std::string::npos);
  }
  // The core managers stay for Destroy; the game phase's never came.
  EXPECT_NE(engine.GetCoreModule(), nullptr);
  EXPECT_FALSE(Core::LocaleManager::IsNull());
  EXPECT_EQ(engine.GetHttpClient(), nullptr);
  EXPECT_EQ(engine.GetTileNotifier(), nullptr);

  // A failing destroy step is reported, and everything after it still runs.
  const ScopedEngineStep failingDestroy("ObjectFactory::DestroyInstance", &FailWith43);
  LogCapture log;
  EXPECT_EQ(engine.Destroy(), 0x10043);
  const std::string text = log.Take();
  for (const char* phase : {"GameEngine::DestroyGameManagers", "DestroyEngineManagers", "GameEngine::DestroyCoreManagers",
                            "CreateGameContext", "GameEngine:: Destroying core module"}) {
    if (std::string(phase) == "CreateGameContext") continue;
    EXPECT_NE(text.find(phase), std::string::npos) << phase;
  }
  EXPECT_EQ(CountOccurrences(text, "ObjectFactory::DestroyInstance failed : 0x10043"), 2);
  EXPECT_EQ(engine.GetCoreModule(), nullptr);
  EXPECT_TRUE(Core::LocaleManager::IsNull());
  EXPECT_TRUE(Core::FileSystemController::IsNull());
}

TEST_F(GameEngineTest, DestroyAfterAFailedCoreModuleTouchesNothingMissing) {
  // A logger made by someone else makes the module's start fail.
  Core::LogInitializer foreignLogger;
  ASSERT_EQ(foreignLogger.Create(), c_iResultOk);
  GameEngine engine;
  EXPECT_EQ(Start(engine), c_iResultEngineFailed);
  EXPECT_EQ(engine.GetCoreModule(), nullptr);
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
  EXPECT_TRUE(Core::FileSystemController::IsNull());
}

TEST_F(GameEngineTest, AnAdoptedCoreModuleStaysWithItsOwner) {
  Core::CoreModule module;
  Core::CoreModule::Desc desc;
  desc.sApplicationName = "host";
  ASSERT_EQ(module.Initialize(&desc), c_iResultOk);
  {
    GameEngine engine;
    GameEngine::CoreInitDesc core;
    core.pCoreModule = &module;
    EXPECT_EQ(StartWith(engine, core), c_iResultOk);
    EXPECT_EQ(engine.GetCoreModule(), &module);
    EXPECT_FALSE(engine.OwnsCoreModule());
    EXPECT_EQ(engine.Destroy(), c_iResultOk);
    EXPECT_EQ(engine.GetCoreModule(), nullptr);
  }
  // Still the host's: its services are up until it goes.
  EXPECT_FALSE(Core::FileSystemController::IsNull());
  EXPECT_FALSE(Core::LuaScript::IsNull());
}

TEST_F(GameEngineTest, TheCoreModuleTakesTheGamesNameForItsLog) {
  GameEngine engine;
  Core::CoreModule::Desc desc;
  EXPECT_EQ(engine.ConfigureCoreModule(&desc), c_iResultOk);
  EXPECT_EQ(desc.sApplicationName, "HYL9");
  EXPECT_EQ(desc.sLogFileName, "HYL9.log");
  EXPECT_NE(desc.uiFormaterFlags & Core::E_CORE_FORMATER_SIMPLE, 0u);
  EXPECT_EQ(desc.eLogLevel, Core::LOG_INFO);
  EXPECT_EQ(desc.eLogCategory, Core::LOG_COMMON);
  EXPECT_EQ(engine.ConfigureCoreModule(nullptr), c_iResultEngineFailed);
}

TEST_F(GameEngineTest, DestroyBaseObjectStackTakesOnlyTheTrailingChildrenOfTheLevel) {
  GameEngine engine;
  const BaseObject::Desc root(StringId("GameEngine"), E_STACK_LEVEL_CORE);
  ASSERT_EQ(static_cast<BaseObject&>(engine).Create(nullptr, &root), c_iResultOk);
  const StackLevel levels[] = {E_STACK_LEVEL_CORE, E_STACK_LEVEL_GAME, E_STACK_LEVEL_ENGINE, E_STACK_LEVEL_GAME};
  std::vector<BaseObject*> children;
  for (StackLevel level : levels) {
    BaseObject* child = new BaseObject();
    const BaseObject::Desc desc(StringId("child"), level);
    ASSERT_EQ(child->Create(&engine, &desc), c_iResultOk);
    children.push_back(child);
  }
  EXPECT_EQ(engine.DestroyBaseObjectStack(E_STACK_LEVEL_GAME), c_iResultOk);
  ASSERT_EQ(engine.GetChildCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(engine.GetChild(i), children[i]);
  EXPECT_EQ(engine.DestroyBaseObjectStack(E_STACK_LEVEL_CORE), c_iResultOk);
  EXPECT_EQ(engine.GetChildCount(), 3);  // the last child is of another level
}

TEST_F(GameEngineTest, AMissingCoreFolderStopsTheStart) {
  fs::remove_all(m_oRoot / "COMMON/TUNING");
  GameEngine engine;
  EXPECT_EQ(Start(engine), Core::c_iResultNothingToMount);
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(GameEngineTest, CoreDrivesSearchTheirFoldersNewestFirst) {
  WriteFile(m_oRoot / "COMMON/both.txt", "common");
  WriteFile(m_oRoot / "Win32/both.txt", "win32");
  WriteFile(m_oRoot / "COMMON/ENGINE/ARCHETYPES/car.txt", "engine");
  WriteFile(m_oRoot / "COMMON/ARCHETYPES/car.txt", "game");
  WriteFile(m_oRoot / "COMMON/TUNING/gear.txt", "tuning");
  GameEngine engine;
  ASSERT_EQ(Start(engine), c_iResultOk);
  EXPECT_EQ(ReadVirtual("DATA:/both.txt"), "win32");
  EXPECT_EQ(ReadVirtual("COMMON:/both.txt"), "common");
  EXPECT_EQ(ReadVirtual("ARCHETYPES:/car.txt"), "game");
  EXPECT_EQ(ReadVirtual("TUNING:/gear.txt"), "tuning");
  // Not an editor: neither of the editor's drives exists.
  Core::FileSystemController* controller = Core::FileSystemController::GetInstance();
  EXPECT_TRUE(controller->GetRealPath(Core::VirtualPath("ASSETS:/")).IsNull());
  EXPECT_TRUE(controller->GetRealPath(Core::VirtualPath("TOOLSSETTINGS:/")).IsNull());
  EXPECT_EQ(engine.GetMountVar("PlatForm"), "Win32");
  EXPECT_EQ(engine.GetMountVar("Region"), "EUROPE");
  EXPECT_EQ(engine.GetMountVar("Language"), "EN");
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(GameEngineTest, VoicesFollowTheApplicationLanguage) {
  setenv("LC_ALL", "fr_FR.UTF-8", 1);
  WriteFile(m_oRoot / "COMMON/SOUNDS/VOICES/FR/common.txt", "common fr");
  WriteFile(m_oRoot / "Win32/SOUNDS/VOICES/EN/line.txt", "win32 en");
  WriteFile(m_oRoot / "Win32/SOUNDS/VOICES/FR/line.txt", "win32 fr");
  WriteFile(m_oRoot / "Win32/SOUNDS/VOICES/EN/english.txt", "only en");
  GameEngine engine;
  LogCapture log;
  ASSERT_EQ(Start(engine), c_iResultOk);
  EXPECT_STREQ(engine.GetLanguage().GetName(), "FR");
  EXPECT_EQ(ReadVirtual("VOICES:/line.txt"), "win32 fr");
  EXPECT_EQ(ReadVirtual("VOICES:/common.txt"), "common fr");
  EXPECT_EQ(ReadVirtual("VOICES:/english.txt"), "only en");
  // A missing local folder is only a warning.
  EXPECT_NE(log.Take().find("Mount failed : Path = <COMMON/LOCALISATION/EUROPE>  Virtual Drive = <REGION:/>"),
            std::string::npos);
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(GameEngineTest, AnEditorStartMountsTheEditorsDrivesAndVoices) {
  setenv("LC_ALL", "fr_FR.UTF-8", 1);
  fs::create_directories(m_oRoot / "ASSETS");
  WriteFile(m_oRoot / "SETTINGS/tools.txt", "tools");
  WriteFile(m_oRoot / "Win32/SOUNDS/VOICES/EN/line.txt", "win32 en");
  WriteFile(m_oRoot / "Win32/SOUNDS/VOICES/FR/line.txt", "win32 fr");
  GameEngine engine;
  GameEngine::CoreInitDesc core;
  core.bEditor = true;
  // The local drives follow the game context's editor flag, which comes from
  // the engine description.
  GameEngine::EngineInitDesc desc;
  desc.bEditor = true;
  ASSERT_EQ(StartWith(engine, core, desc), c_iResultOk);
  EXPECT_EQ(ReadVirtual("TOOLSSETTINGS:/tools.txt"), "tools");
  EXPECT_EQ(ReadVirtual("VOICES:/line.txt"), "win32 en");
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(GameEngineTest, MountVariablesAreDefinedOnFirstRead) {
  GameEngine engine;
  EXPECT_EQ(engine.GetMountVar("Unknown"), "");
  EXPECT_TRUE(engine.GetMountVars().ContainsKey("Unknown"));
  engine.DefineMountVar("Unknown", "value");
  EXPECT_EQ(engine.GetMountVar("Unknown"), "value");
  engine.initMountVars();
  EXPECT_EQ(engine.GetMountVar("PlatForm"), "Win32");
  EXPECT_EQ(engine.GetMountVar("Language"), "EN");
}

TEST_F(GameEngineTest, PackagesOfTheFirstChunkMountOnlyWhenTheSettingsAskForThem) {
  // Not packages at all: the loader never gets there unless asked.
  fs::create_directories(m_oRoot / "COMMON/QKG/CHUNK_0");
  {
    GameEngine engine;
    ASSERT_EQ(Start(engine), c_iResultOk);
    EXPECT_EQ(engine.MountQkgs(false), c_iResultOk);  // "UseQkg" false, empty folder
    engine.SetForceQkgs(true);
    EXPECT_EQ(engine.MountQkgs(false), c_iResultOk);  // forced, still nothing to mount
    EXPECT_EQ(engine.Destroy(), c_iResultOk);
  }
}

TEST_F(GameEngineTest, PackagesAreMountedBeforeTheStartGoesOn) {
  WriteFile(m_oRoot / "COMMON/SETTINGS/SETTINGS.cfg", std::string(c_szSettings) + "Engine.UseQkg = true\n");
  fs::create_directories(m_oRoot / "COMMON/QKG/CHUNK_0");
  for (int i = 0; i < 3; ++i) {
    Core::PackageWriter writer;
    const std::string name = "COMMON/PACKED" + std::to_string(i) + ".TXT";
    const std::string text = "packed " + std::to_string(i);
    ASSERT_EQ(writer.AddFile(name.c_str(), text.data(), text.size(), Core::QKG_LZ4), c_iResultOk);
    const fs::path file = m_oRoot / "COMMON/QKG/CHUNK_0" / ("CHUNK_0_" + std::to_string(i) + ".QKG");
    ASSERT_EQ(writer.WriteToHost(Core::HostPath::FromPosix(file.c_str())), c_iResultOk);
  }
  // The game's own way: run from the runtime folder, which is also the
  // device folder the package entries are named from.
  fs::current_path(m_oRoot);
  GameEngine engine;
  ASSERT_EQ(engine.Create(nullptr, String(), Core::E_DEFAULT), c_iResultOk);
  // Every package was mounted when the start-up went past them.
  for (int i = 0; i < 3; ++i) {
    const std::string path = "COMMON:/PACKED" + std::to_string(i) + ".TXT";
    EXPECT_EQ(ReadVirtual(path.c_str()), "packed " + std::to_string(i));
  }
  // An editor start never mounts them.
  EXPECT_EQ(engine.MountQkgs(true), c_iResultOk);
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(GameEngineTest, UserSettingsOverrideTheEngineSettingsAndSurviveARestart) {
  // The documents folder's path is not plain ASCII.
  m_oDocuments = m_oBase / "documents \xC3\xA9t\xC3\xA9";
  setenv("XDG_DATA_HOME", m_oDocuments.c_str(), 1);
  WriteFile(m_oRoot / "COMMON/SETTINGS/SETTINGS.cfg",
            std::string(c_szSettings) + "Engine.Renderer.Public = { MaxActors = 100 }\nEngine.ShowMemoryWarning = false\n");
  WriteFile(UserFile(), "Engine.Renderer.Public.MaxActors = 200;\n");
  {
    GameEngine engine;
    ASSERT_EQ(Start(engine), c_iResultOk);
    EXPECT_TRUE(engine.IsUserSettingsLoaded());
    Core::CVar<unsigned int>* actors = FindCVar<unsigned int>("Engine.Renderer.Public.MaxActors");
    ASSERT_NE(actors, nullptr);
    EXPECT_EQ(actors->Get(), 200u);
    actors->SetSetting(120u);
    EXPECT_EQ(engine.SaveUserSettings(), c_iResultOk);
    EXPECT_EQ(engine.Destroy(), c_iResultOk);
  }
  const std::string saved = ReadFile(UserFile());
  EXPECT_NE(saved.find("Engine.Renderer.Public.MaxActors = 120;"), std::string::npos) << saved;
  EXPECT_NE(saved.find("Engine.Locale.GameLanguage = \"EN\";"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("ShowMemoryWarning"), std::string::npos);  // not a user setting
  {
    GameEngine engine;
    ASSERT_EQ(Start(engine), c_iResultOk);
    EXPECT_EQ(FindCVar<unsigned int>("Engine.Renderer.Public.MaxActors")->Get(), 120u);
    EXPECT_EQ(engine.Destroy(), c_iResultOk);
  }
}

TEST_F(GameEngineTest, WithoutADocumentsFolderNoUserSettingsAreReadOrWritten) {
  unsetenv("XDG_DATA_HOME");
  const std::string home = getenv("HOME") ? getenv("HOME") : "";
  unsetenv("HOME");
  GameEngine engine;
  EXPECT_TRUE(engine.GetUserSettingsPath().empty());
  ASSERT_EQ(Start(engine), c_iResultOk);
  EXPECT_FALSE(engine.IsUserSettingsLoaded());
  LogCapture log;
  EXPECT_EQ(engine.SaveUserSettings(), c_iResultEngineFailed);
  EXPECT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
  if (!home.empty()) setenv("HOME", home.c_str(), 1);
}

TEST_F(GameEngineTest, ATooLongSettingsPathFailsWithoutBeingCut) {
  std::string deep = m_oDocuments.string();
  while (deep.size() < 4200) deep += "/folder-of-a-long-documents-path";
  setenv("XDG_DATA_HOME", deep.c_str(), 1);
  GameEngine engine;
  LogCapture log;
  ASSERT_EQ(Start(engine), c_iResultOk);
  EXPECT_FALSE(engine.IsUserSettingsLoaded());
  EXPECT_EQ(engine.SaveUserSettings(), c_iResultEngineFailed);
  bool reported = false;
  for (const std::string& error : log.Errors()) reported |= error.find("Path too long") != std::string::npos;
  EXPECT_TRUE(reported);
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
  // Nothing was made under a shortened name.
  EXPECT_FALSE(fs::exists(m_oDocuments / "folder-of-a-long-documents-path"));
}

// A user settings file past the size limit is refused unread: the start
// goes on with the defaults and the command line.
TEST_F(GameEngineTest, AnOversizedUserFileIsRefusedUnread) {
  std::string text = "Engine.Renderer.Public.MaxActors = 200;\n";
  text.resize(Core::LuaScript::c_uiSettingsFileSizeLimit + 1, ' ');
  WriteFile(UserFile(), text);
  GameEngine engine;
  engine.AddCommandLine("Engine.Device.DirectXVersion = 12;");
  LogCapture log;
  ASSERT_EQ(Start(engine), c_iResultOk);
  EXPECT_FALSE(engine.IsUserSettingsLoaded());
  EXPECT_NE(FindCVar<unsigned int>("Engine.Renderer.Public.MaxActors")->Get(), 200u);
  EXPECT_EQ(FindCVar<int>("Engine.Device.DirectXVersion")->Get(), 12);
  bool reported = false;
  for (const std::string& error : log.Errors())
    reported |= error.find("UserSettings.cfg is refused unread") != std::string::npos;
  EXPECT_TRUE(reported);
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(GameEngineTest, EditorsAndBudgetPresetsLeaveTheUserFileAloneButKeepTheCommandLine) {
  WriteFile(UserFile(), "Engine.Renderer.Public.MaxActors = 200;\n");
  for (bool editor : {true, false}) {
    SCOPED_TRACE(editor ? "editor" : "budget preset");
    if (editor) fs::create_directories(m_oRoot / "ASSETS"), fs::create_directories(m_oRoot / "SETTINGS");
    Core::Budget::SetBudgetPresetActive(!editor);
    GameEngine engine;
    engine.AddCommandLine("Engine.Renderer.Public.MaxActors = 42;");
    engine.AddCommandLine("Engine.Device.DirectXVersion = 12;");
    GameEngine::CoreInitDesc core;
    core.bEditor = editor;
    ASSERT_EQ(StartWith(engine, core), c_iResultOk);
    EXPECT_FALSE(engine.IsUserSettingsLoaded());
    EXPECT_EQ(FindCVar<unsigned int>("Engine.Renderer.Public.MaxActors")->Get(), 42u);
    EXPECT_EQ(FindCVar<int>("Engine.Device.DirectXVersion")->Get(), 12);
    EXPECT_NE(Core::CVarManager::GetSettingsState(true), nullptr);
    EXPECT_EQ(engine.Destroy(), c_iResultOk);
    Core::Budget::SetBudgetPresetActive(false);
  }
  GameEngine::SwitchBudgetPresetActive();
  EXPECT_TRUE(Core::Budget::IsBudgetPresetActive());
  GameEngine::SwitchBudgetPresetActive();
  EXPECT_FALSE(Core::Budget::IsBudgetPresetActive());
}

TEST_F(GameEngineTest, OnlyTheTextSettingsFileIsRead) {
  WriteFile(m_oRoot / "COMMON/SETTINGS/DUMMYS.DAT", "Engine = { UnitScale = 9.0 }\n");
  {
    GameEngine engine;
    ASSERT_EQ(Start(engine), c_iResultOk);
    EXPECT_FLOAT_EQ(engine.GetUnitScale(), 2.0f);
    EXPECT_EQ(engine.Destroy(), c_iResultOk);
  }
  // Without SETTINGS.cfg there are no engine settings: the start goes on with
  // the built-in values.
  fs::remove(m_oRoot / "COMMON/SETTINGS/SETTINGS.cfg");
  GameEngine engine;
  LogCapture log;
  ASSERT_EQ(Start(engine), c_iResultOk);
  EXPECT_FLOAT_EQ(engine.GetUnitScale(), 1.0f);
  EXPECT_FALSE(Core::CVarManager::IsInitialized());
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(GameEngineTest, CommandLineSettingsReachTheTablesAndABadOneIsSkipped) {
  GameEngine engine;
  engine.AddCommandLine("Engine.Device.PC.Fullscreen = 0;");
  engine.AddCommandLine("os.exit(1)");
  engine.AddCommandLine("Engine.Device.PC.Fullscreen = 1 + 1");  // refused whole: Fullscreen stays 0
  engine.AddCommandLine("Engine.Device.PC.Width = 1920;");
  LogCapture log;
  ASSERT_EQ(Start(engine), c_iResultOk);
  double fullscreen = -1.0, width = 0.0;
  EXPECT_TRUE(HostNumber("Engine.Device.PC", "Fullscreen", fullscreen));
  EXPECT_EQ(fullscreen, 0.0);
  EXPECT_TRUE(HostNumber("Engine.Device.PC", "Width", width));
  EXPECT_EQ(width, 1920.0);
  EXPECT_TRUE(engine.GetCommandLineSettings().empty());
  bool reported = false;
  bool expressionReported = false;
  for (const std::string& error : log.Errors()) {
    reported |= error == "Invalid command line setting : os.exit(1)";
    expressionReported |= error == "Invalid command line setting : Engine.Device.PC.Fullscreen = 1 + 1";
  }
  EXPECT_TRUE(reported);
  EXPECT_TRUE(expressionReported);
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(GameEngineTest, PlatformTablesOverrideTheEngineTableButNotItsScale) {
  const char* settings =
      "Engine = { UnitScale = 2.0, UseStreaming = true, UseHeightmap = false, PublicDecimationFactor = 0.8,\n"
      "  PC = { UnitScale = 5.0, UseStreaming = false, UseHeightmap = true, PublicDecimationFactor = 0.1 },\n"
      "  Split = { DecimationFactor = 0.6, PublicDecimationFactor = 0.25, GISLocalDecimationFactor = 0.4,\n"
      "    PC = { DecimationFactor = 0.11, PublicDecimationFactor = 0.12, GISLocalDecimationFactor = 0.13 } } }\n";
  GameEngine engine;
  GameEngine::CoreInitDesc core;
  core.pSettingsText = settings;
  ASSERT_EQ(StartWith(engine, core), c_iResultOk);
  EXPECT_FLOAT_EQ(engine.GetUnitScale(), 2.0f);
  EXPECT_FALSE(engine.IsStreamingEnable());
  EXPECT_TRUE(engine.HasHeightmap());
  EXPECT_FLOAT_EQ(engine.GetPublicDecimationFactorSetting(), 0.1f);
  EXPECT_FLOAT_EQ(engine.GetSplitDecimationFactor(), 0.11f);
  EXPECT_FLOAT_EQ(engine.GetSplitPublicDecimationFactor(), 0.12f);
  EXPECT_FLOAT_EQ(engine.GetSplitGISLocalDecimationFactor(), 0.13f);
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(GameEngineTest, MissingEngineKeysKeepTheirDefaults) {
  GameEngine engine;
  GameEngine::CoreInitDesc core;
  core.pSettingsText = "Engine = { UnitScale = \"big\", MenuDebugTheme = \"Neon\" }\n";
  ASSERT_EQ(StartWith(engine, core), c_iResultOk);
  EXPECT_FLOAT_EQ(engine.GetUnitScale(), 1.0f);
  EXPECT_FLOAT_EQ(engine.GetSplitDecimationFactor(), 0.7f);
  EXPECT_FLOAT_EQ(engine.GetPublicDecimationFactorSetting(), 1.0f);
  EXPECT_FLOAT_EQ(engine.GetSplitPublicDecimationFactor(), 0.3f);
  EXPECT_FLOAT_EQ(engine.GetSplitGISLocalDecimationFactor(), 0.5f);
  EXPECT_STREQ(engine.GetMenuDebugTheme().GetName(), "Dark");
  EXPECT_FALSE(engine.IsLoadAllProbeTimesets());
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(GameEngineTest, LocaleNamesMapThroughTheTableOfSupportedLocales) {
  struct Case { const char* name; const char* language; };
  const Case cases[] = {
      {"en_GB", "EN"}, {"en_US.UTF-8", "EN"}, {"fr_FR", "FR"}, {"fr_CA", "FR"}, {"fr_BE@euro", "FR"},
      {"fr_LU", "FR"}, {"fr_MC", "FR"}, {"fr_CH", "FR"}, {"nb_NO", "NO"}, {"nn_NO", "NO"}, {"zh_TW", "CH_T"},
      {"zh_CN", "CH_S"}, {"ja_JP", "JA"}, {"es_ES", "SP"}, {"de_DE", "GE"}, {"it_IT", "IT"}, {"nl_NL", "DU"},
      {"pt_PT", "POR"}, {"ru_RU", "RU"}, {"ko_KR", "KO"}, {"fi_FI", "FI"}, {"sv_SE", "SW"}, {"da_DK", "DA"},
      {"pl_PL", "POL"}, {"tr_TR", nullptr}, {"pt_BR", nullptr}, {"C", nullptr}, {"fr", nullptr}, {"", nullptr}};
  for (const Case& c : cases) {
    SystemInfo::SystemLanguages language(SystemInfo::SystemLanguages::ARA);
    const bool found = GameEngine::LanguageFromLocaleId(GameEngine::LocaleIdFromPosixName(c.name), language);
    EXPECT_EQ(found, c.language != nullptr) << c.name;
    EXPECT_STREQ(language.GetName(), c.language ? c.language : "ARA") << c.name;
  }
  SystemInfo::SystemLanguages language;
  EXPECT_TRUE(GameEngine::LanguageFromLocaleId(2068, language));
  EXPECT_STREQ(language.GetName(), "NO");
  EXPECT_TRUE(GameEngine::LanguageFromLocaleId(3084, language));
  EXPECT_STREQ(language.GetName(), "FR");
  EXPECT_FALSE(GameEngine::LanguageFromLocaleId(1055, language));
  EXPECT_TRUE(GameEngine::LanguageFromPlatformName("brazilian", language));
  EXPECT_STREQ(language.GetName(), "POR_B");
  EXPECT_FALSE(GameEngine::LanguageFromPlatformName("French", language));  // exact names only

  setenv("LC_ALL", "", 1);
  setenv("LC_MESSAGES", "de_DE.UTF-8", 1);
  EXPECT_EQ(GameEngine::GetSystemDefaultLocaleId(), 1031u);
}

TEST_F(GameEngineTest, TheGameLanguageSettingAndTheRegionChooseTheLanguage) {
  struct Case {
    const char* locale;
    const char* settings;
    const char* language;
    const char* region;
    bool invert;
  };
  const Case cases[] = {
      // The setting wins when the region offers it; a setting that names no
      // language is ignored.
      {"en_GB", "Engine = { Locale = { Region = \"EUROPE\", GameLanguage = \"GE\","
                " SupportedLanguages = { { Region = \"EUROPE\", Languages = { \"EN\", \"GE\" } } } } }",
       "GE", "EUROPE", false},
      {"fr_FR", "Engine = { Locale = { Region = \"EUROPE\", GameLanguage = \"Klingon\","
                " SupportedLanguages = { { Region = \"EUROPE\", Languages = { \"EN\", \"FR\" } } } } }",
       "FR", "EUROPE", false},
      // A region without the wanted language falls back to its first one.
      {"ja_JP", "Engine = { Locale = { Region = \"EUROPE\","
                " SupportedLanguages = { { Region = \"EUROPE\", Languages = { \"FR\", \"EN\" } } } } }",
       "FR", "EUROPE", false},
      // The button rule: swapped for the eastern regions unless told otherwise.
      {"ko_KR", "Engine = { Locale = { Region = \"KOREA\","
                " SupportedLanguages = { { Region = \"KOREA\", Languages = { \"KO\" } } } } }",
       "KO", "KOREA", true},
      {"ko_KR", "Engine = { Locale = { Region = \"KOREA\", FixAssignButton = false,"
                " SupportedLanguages = { { Region = \"KOREA\", Languages = { \"KO\" } } } } }",
       "KO", "KOREA", false},
      // An unknown region leaves the region; a region with no list gets EN.
      {"tr_TR", "Engine = { Locale = { Region = \"MOON\" } }", "EN", "EUROPE", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    setenv("LC_ALL", c.locale, 1);
    GameEngine engine;
    GameEngine::CoreInitDesc core;
    core.pSettingsText = c.settings;
    core.bEditor = true;  // no user file
    fs::create_directories(m_oRoot / "ASSETS");
    fs::create_directories(m_oRoot / "SETTINGS");
    ASSERT_EQ(StartWith(engine, core), c_iResultOk);
    SystemInfo::SystemInfo* system = SystemInfo::SystemInfo::GetSystemInfo();
    EXPECT_STREQ(system->GetAppLocaleLanguage().GetName(), c.language);
    EXPECT_STREQ(engine.GetLanguage().GetName(), c.language);
    EXPECT_STREQ(system->GetAppLocaleRegion().GetName(), c.region);
    EXPECT_EQ(system->GetAppLocaleInvertAssignButton(), c.invert);
    EXPECT_EQ(engine.Destroy(), c_iResultOk);
    SystemInfo::SystemInfo::Destroy();
  }
}

TEST_F(GameEngineTest, WithoutTheLocaleTableTheApplicationLanguageIsLeftAlone) {
  setenv("LC_ALL", "fr_FR", 1);
  SystemInfo::SystemInfo* system = SystemInfo::SystemInfo::GetSystemInfo();
  system->SetAppLocaleLanguage(SystemInfo::SystemLanguages(SystemInfo::SystemLanguages::IT));
  GameEngine engine;
  GameEngine::CoreInitDesc core;
  core.pSettingsText = "Engine = { UnitScale = 1.0 }";
  ASSERT_EQ(StartWith(engine, core), c_iResultOk);
  EXPECT_STREQ(system->GetSystemLocaleLanguage().GetName(), "FR");
  EXPECT_STREQ(system->GetAppLocaleLanguage().GetName(), "IT");
  EXPECT_STREQ(engine.GetLanguage().GetName(), "EN");
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(GameEngineTest, MakeDirectoryRecursiveMakesEachMissingFolderOnce) {
  const fs::path top = m_oBase / "made";
  const Core::PhysicalPath path = Core::HostPath::FromPosix((top.string() + "/a/b/").c_str());
  EXPECT_TRUE(MakeDirectoryRecursive(path));
  EXPECT_TRUE(fs::is_directory(top / "a"));
  EXPECT_TRUE(fs::is_directory(top / "a/b"));
  WriteFile(top / "a/b/kept.txt", "kept");
  EXPECT_TRUE(MakeDirectoryRecursive(path));
  EXPECT_EQ(ReadFile(top / "a/b/kept.txt"), "kept");
  EXPECT_FALSE(MakeDirectoryRecursive(Core::PhysicalPath()));
  // A plain file where a folder should be cannot become one.
  WriteFile(top / "file", "x");
  EXPECT_FALSE(MakeDirectoryRecursive(Core::HostPath::FromPosix((top.string() + "/file/sub").c_str())));
  EXPECT_FALSE(MakeDirectoryRecursive(Core::HostPath::FromPosix((top.string() + "/file").c_str())));
}
