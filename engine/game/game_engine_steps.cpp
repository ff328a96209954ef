// The steps of the start-up and shutdown that the engine runs itself, and
// their registration under the names of the step lists (engine_steps.h).
// Steps of managers that belong to other subsystems are registered by those
// subsystems.
#include "engine/core/http/http_client_curl.h"
#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/core/tasks/task_manager.h"
#include "engine/core/thread_config.h"
#include "engine/core/value_tracker.h"
#include "engine/cvar/cvar_manager.h"
#include "engine/devtools/deferred_callback.h"
#include "engine/devtools/frame_value_logger.h"
#include "engine/filesystem/path.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/steam_wrapper.h"
#include "engine/gameservices/tile_spawner.h"
#include "engine/locale/locale_manager.h"
#include "engine/lua/lua_script.h"
#include "engine/memory/budget.h"
#include "engine/reflection/runtime_platform.h"

namespace Arvenne::Game {

namespace {

constexpr const char* c_szCreateCoreManagers = "Arvenne::Game::GameEngine::CreateCoreManagers";
constexpr const char* c_szCreateEngineManagers = "Arvenne::Game::GameEngine::CreateEngineManagers";

// The script folders run at start-up: the engine's, then the game's.
constexpr const char* c_aScriptFolders[] = {"COMMON:/ENGINE/SCRIPTS/", "COMMON:/SCRIPTS/"};

// The budgets read their limits from the engine settings on the global host.
class ScriptBudgetConfig final : public Core::BudgetConfigSource {
 public:
  explicit ScriptBudgetConfig(Core::LuaScript& script) : m_rScript(script) {}
  bool OpenTable(const char* name) override { return m_rScript.OpenTable(name); }
  bool OpenMultiTable(const char* path) override { return m_rScript.OpenMultiTable(path); }
  bool CloseTable() override { return m_rScript.CloseTable(); }
  bool GetInt64(const char* key, int64_t& value) override { return m_rScript.GetNumber(key, value); }
  bool GetBool(const char* key, bool& value) override { return m_rScript.GetBoolean(key, value); }

 private:
  Core::LuaScript& m_rScript;
};

// A field of the open table, then the same field of its sub-table named after
// the runtime platform (or else its family), which wins when present.
template <class T>
void ReadPlatformValue(Core::LuaScript& script, const char* key, T& value) {
  script.GetValue(key, value);
  if (script.OpenTable(Core::GetVirtualRuntimePlatform().c_str()) ||
      script.OpenTable(Core::GetVirtualRuntimePlatformFamily().c_str())) {
    script.GetValue(key, value);
    script.CloseTable();
  }
}

}  // namespace

struct GameEngine::Steps {
  // ---- core phase -----------------------------------------------------------------
  static int InitMountVars(GameEngine& engine) {
    engine.initMountVars();
    return c_iResultOk;
  }

  static int CreateCoreModule(GameEngine& engine) {
    const CoreInitDesc& desc = *engine.m_pCoreInitDesc;
    if (desc.pCoreModule != nullptr) {
      engine.m_bOwnsCoreModule = false;
      engine.SetCoreModule(desc.pCoreModule);
      return c_iResultOk;
    }
    engine.m_bOwnsCoreModule = true;
    return engine.CreateCoreModule(desc);
  }

  static int InitializeCore(GameEngine& engine) { return engine.InitializeCore(); }

  static int Mount(GameEngine& engine) {
    const CoreInitDesc& desc = *engine.m_pCoreInitDesc;
    if (desc.pDefaultDevice != nullptr) {
      QV_LOG_INFO(Core::LOG_COMMON, c_szCreateCoreManagers, "Mounting default device");
      engine.m_eStorageDevice = desc.eStorageDevice;
      return engine.Mount(desc.pDefaultDevice, engine.m_eStorageDevice, desc.bEditor);
    }
    return engine.Mount(nullptr, Core::E_DEFAULT, desc.bEditor);
  }

  static int CreateValueTracker(GameEngine&) {
    if (Core::ValueTracker::GetInstance() != nullptr) return c_iResultOk;
    return Core::ValueTracker::CreateInstance();
  }

  static int LoadSettings(GameEngine& engine) {
    const CoreInitDesc& desc = *engine.m_pCoreInitDesc;
    return engine.LoadSettings(desc.pSettingsText, desc.bEditor);
  }

  static int CreateSteamManager(GameEngine& engine) { return engine.CreateSteamManager(); }

  // Each read keeps the current value when the key is missing or of another
  // type; all but UnitScale may be overridden per platform.
  static int ReadEngineSettings(GameEngine& engine) {
    Core::LuaScript* script = Core::LuaScript::GetInstance();
    if (script == nullptr) return c_iResultOk;
    if (script->OpenTable("Engine")) {
      script->GetNumber("UnitScale", engine.m_fUnitScale);
      script->CloseTable();
    }
    if (!script->OpenTable("Engine")) return c_iResultOk;
    ReadPlatformValue(*script, "UseStreaming", engine.m_bStreamingEnable);
    ReadPlatformValue(*script, "UseHeightmap", engine.m_bHasHeightmap);
    ReadPlatformValue(*script, "PublicDecimationFactor", engine.m_fPublicDecimationFactor);
    if (script->OpenTable("Split")) {
      ReadPlatformValue(*script, "DecimationFactor", engine.m_fSplitDecimationFactor);
      ReadPlatformValue(*script, "PublicDecimationFactor", engine.m_fSplitPublicDecimationFactor);
      ReadPlatformValue(*script, "GISLocalDecimationFactor", engine.m_fSplitGISLocalDecimationFactor);
      script->CloseTable();
    }
    script->CloseTable();
    return c_iResultOk;
  }

  // Command-line statements set values only: each goes through the settings
  // filter and runs in the settings sandbox, never as a script of the host.
  static int RunCommandLineSettings(GameEngine& engine) {
    Core::LuaScript* script = Core::LuaScript::GetInstance();
    for (const String& statement : engine.m_aCommandLineSettings) {
      if (script == nullptr || script->DoSettingsString(statement, "command line", Core::LuaScript::E_SETTINGS_USER) != 0)
        QV_LOG_ERROR(Core::LOG_COMMON, c_szCreateCoreManagers, "Invalid command line setting : %s",
                     statement.c_str());
    }
    engine.m_aCommandLineSettings.clear();
    return c_iResultOk;
  }

  static int SettingsLoaded(GameEngine&) {
    if (Core::LuaScript* script = Core::LuaScript::GetInstance()) script->SettingsLoaded();
    return c_iResultOk;
  }

  static int InitializeLocale(GameEngine& engine) { return engine.InitializeLocale(); }

  static int CreateBudgets(GameEngine&) {
    Core::LuaScript* script = Core::LuaScript::GetInstance();
    if (script == nullptr) return Core::Budget::Create();
    ScriptBudgetConfig config(*script);
    return Core::Budget::Create(&config, Core::GetVirtualRuntimePlatform().c_str(),
                                Core::GetVirtualRuntimePlatformFamily().c_str());
  }

  static int CreateApplication(GameEngine& engine) { return engine.CreateApplication(); }

  static int MountQkgs(GameEngine& engine) { return engine.MountQkgs(engine.m_pCoreInitDesc->bEditor); }

  static int CreateDeferredCallbacks(GameEngine&) {
    if (DeferredCallback::GetInstance() != nullptr) return c_iResultOk;
    return DeferredCallback::CreateInstance();
  }

  static int StreamingSwitch(GameEngine& engine) {
    const int launch = engine.m_eLaunchMode.GetIntValue();
    if (engine.m_bEditorHost || engine.m_bToolHost || engine.m_bQacLogGen || launch == 2 || launch == 3)
      engine.m_bStreamingEnable = false;
    return c_iResultOk;
  }

  static int ReadMenuDebugTheme(GameEngine& engine) {
    engine.m_eMenuDebugTheme = Graphics::ImGUITheme(0);
    Core::LuaScript* script = Core::LuaScript::GetInstance();
    if (script == nullptr || !script->OpenTable("Engine")) return c_iResultOk;
    String name;
    if (script->GetStringVar("MenuDebugTheme", name)) {
      Graphics::ImGUITheme theme;
      if (theme.SetValue(name.c_str()) && theme.GetIndex() + 1 < Graphics::ImGUITheme::GetCount())
        engine.m_eMenuDebugTheme = theme;
    }
    script->CloseTable();
    return c_iResultOk;
  }

  static int CreateFrameValueLogger(GameEngine&) {
    if (Core::FrameValueLogger::GetInstance() != nullptr) return c_iResultOk;
    return Core::FrameValueLogger::CreateInstance();
  }

  // ---- engine phase ------------------------------------------------------------------
  static int RunScriptFolders(GameEngine&) {
    Core::LuaScript* script = Core::LuaScript::GetInstance();
    if (script == nullptr) return c_iResultEngineFailed;
    for (const char* folder : c_aScriptFolders) {
      if (const int result = script->DoPath(Core::VirtualPath(folder), false); result != c_iResultOk) {
        QV_LOG_ERROR(Core::LOG_COMMON, c_szCreateEngineManagers, "Running the scripts of %s failed", folder);
        return result;
      }
    }
    return c_iResultOk;
  }

  static int CreateTextManager(GameEngine& engine) { return engine.CreateTextManager(); }

  static int InitSuffixId(GameEngine& engine) {
    engine.InitSuffixId();
    return c_iResultOk;
  }

  static int InitPrefixId(GameEngine& engine) {
    engine.InitPrefixId();
    return c_iResultOk;
  }

  static int CreateProfile(GameEngine& engine) { return engine.CreateProfile(); }
  static int CreateNetworkManager(GameEngine& engine) { return engine.CreateNetworkManager(); }
  static int CreateLoadingScreen(GameEngine& engine) { return engine.CreateLoadingScreen(); }

  // ---- game phase ---------------------------------------------------------------------
  static int CreateGameContext(GameEngine& engine) {
    if (engine.m_pGameContext != nullptr) return c_iResultOk;
    GameContext* context = engine.CreateGameContext();
    if (context == nullptr) return c_iResultEngineFailed;
    // Kept even when its Create fails: the destroy phase deletes it.
    engine.m_pGameContext = context;
    GameContext::Desc desc;
    desc.bEditor = engine.m_oEngineInitDesc.bEditor;
    desc.pGameEngine = &engine;
    desc.pInputManager = engine.GetInputManager();
    return context->Create(&desc);
  }

  static int CreatePublicManager(GameEngine& engine) {
    const Desc desc(StringId("PublicManager", StringId::ST_Static), E_STACK_LEVEL_GAME);
    return engine.CreatePublicManager(desc);
  }

  static int NotifyGameManagers(GameEngine& engine) {
    if (engine.m_pPlatformWrapper != nullptr) engine.m_pPlatformWrapper->OnGameManagersCreated();
    return c_iResultOk;
  }

  static int CreateHttpClient(GameEngine& engine) {
    if (engine.m_pHttpClient != nullptr) return c_iResultOk;
    Core::HttpClientBase* client = QV_NEW(Memory::OT_CoreLib) Core::HttpClientCurl();
    if (const int result = client->Create(); result != c_iResultOk) {
      delete client;
      return result;
    }
    engine.m_pHttpClient = client;
    return c_iResultOk;
  }

  static int InitializeServerManager(GameEngine& engine) { return engine.InitializeServerManager(); }

  static int CreateTaskManager(GameEngine& engine) {
    if (engine.m_pTaskManager != nullptr) return c_iResultOk;
    Core::TaskManager* manager = QV_NEW(Memory::OT_CoreLib) Core::TaskManager();
    if (const int result = manager->Create(GetArvenneThreadConfig()->m_oTaskManager, 1);
        result != c_iResultOk) {
      delete manager;
      return result;
    }
    engine.m_pTaskManager = manager;
    return c_iResultOk;
  }

  static int CreateTileNotifier(GameEngine& engine) {
    BaseObject* notifier = QV_NEW(Memory::OT_GameProject) GameServices::TileNotifier();
    const Desc desc(StringId("TileNotifier", StringId::ST_Static), E_STACK_LEVEL_GAME);
    if (const int result = notifier->Create(&engine, &desc); result != c_iResultOk) {
      delete notifier;
      return result;
    }
    engine.m_pTileNotifier = notifier;
    return c_iResultOk;
  }

  // ---- destroy phases -------------------------------------------------------------------
  static int DeleteTaskManager(GameEngine& engine) {
    if (engine.m_pTaskManager == nullptr) return c_iResultOk;
    engine.m_pTaskManager->Destroy();
    delete engine.m_pTaskManager;
    engine.m_pTaskManager = nullptr;
    return c_iResultOk;
  }

  // The stack removal may take the tile notifier with it.
  static void ForgetReleasedChildren(GameEngine& engine) {
    if (engine.m_pTileNotifier == nullptr) return;
    for (int i = 0; i < engine.GetChildCount(); ++i)
      if (engine.GetChild(i) == engine.m_pTileNotifier) return;
    engine.m_pTileNotifier = nullptr;
  }

  static int DestroyGameObjects(GameEngine& engine) {
    const int result = engine.DestroyBaseObjectStack(E_STACK_LEVEL_GAME);
    ForgetReleasedChildren(engine);
    return result;
  }

  static int DeleteGameContext(GameEngine& engine) {
    delete engine.m_pGameContext;
    engine.m_pGameContext = nullptr;
    engine.m_pPublicManager = nullptr;
    engine.m_pClothManager = nullptr;
    engine.m_pRoadAndSplineBuilder = nullptr;
    engine.m_pRuntimeMeshManager = nullptr;
    return c_iResultOk;
  }

  static int DestroyHttpClient(GameEngine& engine) {
    if (engine.m_pHttpClient == nullptr) return c_iResultOk;
    const int result = engine.m_pHttpClient->Destroy();
    delete engine.m_pHttpClient;
    engine.m_pHttpClient = nullptr;
    return result;
  }

  static int DestroyLocaleManager(GameEngine&) {
    if (Core::LocaleManager::IsNull()) return c_iResultOk;
    const int result = Core::LocaleManager::DestroyInstance();
    // The host's state goes with the core module.
    if (Core::LuaScript* script = Core::LuaScript::GetInstance();
        script != nullptr && Core::LocaleManager::GetScriptState() == script->GetLuaPlusState())
      Core::LocaleManager::SetScriptState(nullptr);
    return result;
  }

  static int DeleteSteamWrapper(GameEngine& engine) {
    delete engine.m_pPlatformWrapper;
    engine.m_pPlatformWrapper = nullptr;
    return c_iResultOk;
  }

  static int DestroyFrameValueLogger(GameEngine&) {
    if (Core::FrameValueLogger::GetInstance() == nullptr) return c_iResultOk;
    return Core::FrameValueLogger::DestroyInstance();
  }

  static int DestroyCoreObjects(GameEngine& engine) {
    const int result = engine.DestroyBaseObjectStack(E_STACK_LEVEL_CORE);
    ForgetReleasedChildren(engine);
    return result;
  }

  static int DestroyBaseObject(GameEngine& engine) {
    const int result = engine.BaseObject::Destroy();
    ForgetReleasedChildren(engine);
    return result;
  }

  static int DestroyDeferredCallbacks(GameEngine&) {
    if (DeferredCallback::GetInstance() == nullptr) return c_iResultOk;
    return DeferredCallback::DestroyInstance();
  }

  static int DestroySettings(GameEngine&) {
    Core::CVarManager::DestroyManager();
    return c_iResultOk;
  }

  static int DestroyValueTracker(GameEngine&) {
    if (Core::ValueTracker::GetInstance() == nullptr) return c_iResultOk;
    return Core::ValueTracker::DestroyInstance();
  }

  static int DeleteCoreModule(GameEngine& engine) {
    if (engine.m_bOwnsCoreModule) delete engine.m_pCoreModule;
    engine.m_pCoreModule = nullptr;
    engine.m_bOwnsCoreModule = false;
    return c_iResultOk;
  }
};

namespace {

QV_STARTUP_FUNCTION(RegisterGameEngineSteps) {
  using S = GameEngine::Steps;
  struct Entry {
    const char* pName;
    EngineStepFunction pfnFunction;
  };
  static const Entry s_aSteps[] = {
      {"initMountVars", &S::InitMountVars},
      {"CreateCoreModule", &S::CreateCoreModule},
      {"InitializeCore", &S::InitializeCore},
      {"Mount", &S::Mount},
      {"ValueTracker::CreateInstance", &S::CreateValueTracker},
      {"LoadSettings", &S::LoadSettings},
      {"CreateSteamManager", &S::CreateSteamManager},
      {"ReadEngineSettings", &S::ReadEngineSettings},
      {"CommandLineSettings", &S::RunCommandLineSettings},
      {"LuaScript::SettingsLoaded", &S::SettingsLoaded},
      {"InitializeLocale", &S::InitializeLocale},
      {"Budget::Create", &S::CreateBudgets},
      {"CreateApplication", &S::CreateApplication},
      {"MountQkgs", &S::MountQkgs},
      {"DeferredCallback::CreateInstance", &S::CreateDeferredCallbacks},
      {"StreamingSwitch", &S::StreamingSwitch},
      {"MenuDebugTheme", &S::ReadMenuDebugTheme},
      {"FrameValueLogger::CreateInstance", &S::CreateFrameValueLogger},
      {"RunScriptFolders", &S::RunScriptFolders},
      {"CreateTextManager", &S::CreateTextManager},
      {"InitSuffixId", &S::InitSuffixId},
      {"InitPrefixId", &S::InitPrefixId},
      {"CreateProfile", &S::CreateProfile},
      {"CreateNetworkManager", &S::CreateNetworkManager},
      {"CreateLoadingScreen", &S::CreateLoadingScreen},
      {"CreatePublicManager", &S::CreatePublicManager},
      {"CreateGameContext", &S::CreateGameContext},
      {"SteamWrapper::NotifyGameManagers", &S::NotifyGameManagers},
      {"CreateHttpClient", &S::CreateHttpClient},
      {"InitializeServerManager", &S::InitializeServerManager},
      {"CreateTaskManager", &S::CreateTaskManager},
      {"CreateTileNotifier", &S::CreateTileNotifier},
      {"DeleteTaskManager", &S::DeleteTaskManager},
      {"DestroyBaseObjectStack(Game)", &S::DestroyGameObjects},
      {"DeleteGameContext", &S::DeleteGameContext},
      {"DestroyHttpClient", &S::DestroyHttpClient},
      {"LocaleManager::DestroyInstance", &S::DestroyLocaleManager},
      {"DeleteSteamWrapper", &S::DeleteSteamWrapper},
      {"FrameValueLogger::DestroyInstance", &S::DestroyFrameValueLogger},
      {"DestroyBaseObjectStack(Core)", &S::DestroyCoreObjects},
      {"BaseObject::Destroy", &S::DestroyBaseObject},
      {"DeferredCallback::DestroyInstance", &S::DestroyDeferredCallbacks},
      {"CVarManager::DestroyManager", &S::DestroySettings},
      {"ValueTracker::DestroyInstance", &S::DestroyValueTracker},
      {"DeleteCoreModule", &S::DeleteCoreModule},
  };
  for (const Entry& step : s_aSteps) EngineSteps::Register(step.pName, step.pfnFunction);
}

}  // namespace

}  // namespace Arvenne::Game
