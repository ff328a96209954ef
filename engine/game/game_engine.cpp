#include "engine/game/game_engine.h"

#include <unistd.h>

#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/logger.h"
#include "engine/core/result.h"
#include "engine/core/string_functions.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/game/game_context.h"
#include "engine/game/steam_wrapper.h"
#include "engine/lua/lua_script.h"
#include "engine/locale/locale_manager.h"
#include "engine/math/random.h"
#include "engine/memory/budget.h"

namespace Arvenne::Game {

namespace {

constexpr const char* c_szCreate = "Arvenne::Game::GameEngine::Create";
constexpr const char* c_szDestroy = "Arvenne::Game::GameEngine::Destroy";
constexpr const char* c_szCreateCoreManagers = "Arvenne::Game::GameEngine::CreateCoreManagers";
constexpr const char* c_szCreateApplication = "Arvenne::Game::GameEngine::CreateApplication";

// The start-up title is formatted into this many characters at most.
constexpr size_t c_uiTitleLength = 512;

}  // namespace

GameEngine::GameEngine() {
  s_pInstance = this;
  m_oListener.SetOwner(this);
}

GameEngine::~GameEngine() {
  GameEngine::RemoveMenuDebugEntries();
  if (s_pInstance == this) s_pInstance = nullptr;
  m_oListener.Unregister();
  m_oListener.SetOwner(nullptr);
}

// ---- start-up -------------------------------------------------------------------

int GameEngine::Create(GenericStartupParameters* params, const String& device, Core::StorageDevice storage) {
  const bool editor = m_bEditorHost || m_bToolHost;
  const String defaultDevice = device;
  CoreInitDesc core;
  core.pStartupParameters = params;
  core.pDefaultDevice = &defaultDevice;
  core.eStorageDevice = storage;
  core.bEditor = editor;
  EngineInitDesc engine;
  engine.bEditor = editor;
  return Create(core, engine);
}

int GameEngine::Create(const CoreInitDesc& core, const EngineInitDesc& engine) {
  const Desc desc(StringId("GameEngine", StringId::ST_Static), E_STACK_LEVEL_CORE);
  if (const int result = BaseObject::Create(nullptr, &desc); result != c_iResultOk) return result;
  if (const int result = CreateCoreManagers(core); result != c_iResultOk) return result;
  // Synchronous loads are worth a warning only where an asynchronous loader
  // could have taken them: once the engine's start-up batches preload what
  // the engine reads itself.
  Core::FileSystemController* controller = Core::FileSystemController::GetInstance();
  if (controller != nullptr && EngineSteps::Find("AsyncLoader::Startup") != nullptr &&
      EngineSteps::Find("LoadQacLogs") != nullptr)
    controller->EnableAsyncLoaderWarning(true);
  if (const int result = CreateEngineManagers(engine); result != c_iResultOk) return result;
  if (const int result = CreateGameManagers(); result != c_iResultOk) return result;
  if (const int result = MountLocals(); result != c_iResultOk) return result;

  // An editor never loads every probe time set (its context cleared it).
  if (!m_bLoadAllProbeTimesets && !IsEditorContext()) {
    if (Core::LuaScript* script = Core::LuaScript::GetInstance(); script && script->OpenMultiTable("Engine.Renderer")) {
      script->GetBoolean("LoadAllProbeTimesets", m_bLoadAllProbeTimesets);
      script->CloseTable();
    }
  }
  // Core events reach the engine once something dispatches them.
  if (Core::CoreEventManager* events = Core::CoreEventManager::GetInstance())
    events->RegisterListener(&m_oListener, Core::EventChannelID(Core::EventChannelID::evChannelTool));
  QV_LOG_INFO(Core::LOG_COMMON, c_szCreate, "%s started", s_sGameName.c_str());
  return c_iResultOk;
}

int GameEngine::CreateCoreManagers(const CoreInitDesc& desc) {
  m_pCoreInitDesc = &desc;
  m_bEditorStart = desc.bEditor;
  // Everything from the drives on is logged one level deeper, in a block
  // titled with the game's name; the block closes whatever the result.
  const int opening = EngineSteps::IndexOf(E_PHASE_CREATE_CORE, "Mount");
  int result = EngineSteps::Run(*this, E_PHASE_CREATE_CORE, 0, opening);
  if (result == c_iResultOk) {
    char title[c_uiTitleLength];
    std::snprintf(title, sizeof title, " --- %s Start ---", s_sGameName.c_str());
    // The title names the block for the info-tracking link; the log shows
    // only the deeper indentation of what is logged inside it.
    const Core::LogIndenter indenter(Core::LOG_COMMON, title);
    result = EngineSteps::Run(*this, E_PHASE_CREATE_CORE, opening);
  }
  m_pCoreInitDesc = nullptr;
  return result;
}

int GameEngine::CreateEngineManagers(const EngineInitDesc& desc) {
  m_oEngineInitDesc = desc;
  return EngineSteps::Run(*this, E_PHASE_CREATE_ENGINE);
}

int GameEngine::CreateGameManagers() { return EngineSteps::Run(*this, E_PHASE_CREATE_GAME); }

// ---- shutdown ---------------------------------------------------------------------

int GameEngine::Destroy() {
  // An attached editor's own shutdown belongs to the editor.
  m_oListener.Unregister();
  QV_LOG_INFO(Core::LOG_COMMON, c_szDestroy, "GameEngine::Destroy");
  // Every phase runs even after a failure, so nothing created is left
  // running; the first failure is the result.
  int result = DestroyGameManagers();
  const int engine = DestroyEngineManagers();
  if (result == c_iResultOk) result = engine;
  const int core = DestroyCoreManagers();
  if (result == c_iResultOk) result = core;
  return result;
}

int GameEngine::DestroyGameManagers() {
  // The engine's own level manager goes first: its level still needs the
  // game context and the world to unload.
  int result = c_iResultOk;
  if (m_xLevelManagerOwner.Get() != nullptr) {
    if (m_pLevelManager != nullptr && m_pLevelManager->HasCurrentLevel()) result = m_pLevelManager->QuitCurrentLevel();
    m_pLevelManager = nullptr;
    m_xLevelManagerOwner = nullptr;
  }
  const int steps = EngineSteps::Run(*this, E_PHASE_DESTROY_GAME);
  return result != c_iResultOk ? result : steps;
}
int GameEngine::DestroyEngineManagers() { return EngineSteps::Run(*this, E_PHASE_DESTROY_ENGINE); }
int GameEngine::DestroyCoreManagers() {
  // The entries point into the engine; the menu may outlive it.
  RemoveMenuDebugEntries();
  return EngineSteps::Run(*this, E_PHASE_DESTROY_CORE);
}

int GameEngine::DestroyBaseObjectStack(StackLevel level) {
  while (GetChildCount() > 0) {
    BaseObject* last = GetChild(GetChildCount() - 1);
    if (last->GetStackLevel() != level) break;
    const int before = GetChildCount();
    last->Unlink();
    // A child that could not leave (its parent link was already gone) is
    // taken out here, so the walk always ends.
    if (GetChildCount() == before) RemoveChild(last);
  }
  return c_iResultOk;
}

// ---- core module --------------------------------------------------------------------

int GameEngine::ConfigureCoreModule(Core::CoreModule::Desc* desc) {
  if (desc == nullptr) return c_iResultEngineFailed;
  desc->sApplicationName = GetName();
  desc->sLogFileName = GetName() + ".log";
  desc->uiFormaterFlags |= Core::E_CORE_FORMATER_SIMPLE;
  desc->eLogLevel = Core::LOG_INFO;
  desc->eLogCategory = Core::LOG_COMMON;
  // The task scheduler's workers need no per-thread set-up of their own: the
  // particle runtime that asked for one is not part of this engine.
  desc->pfnThreadStart = nullptr;
  return c_iResultOk;
}

int GameEngine::CreateCoreModule(const CoreInitDesc& core) {
  Core::CoreModule::Desc desc;
  if (const int result = ConfigureCoreModule(&desc); result != c_iResultOk) return result;
  if (core.pDefaultDevice != nullptr) desc.sExtra = *core.pDefaultDevice;
  return CreateCoreModule(desc);
}

int GameEngine::CreateCoreModule(const Core::CoreModule::Desc& desc) {
  if (m_pCoreModule == nullptr) {
    Core::CoreModule* module = QV_NEW(Memory::OT_CoreLib) Core::CoreModule();
    if (module->Initialize(&desc) != c_iResultOk) {
      delete module;
      return c_iResultEngineFailed;
    }
    SetCoreModule(module);
    if (const int result = module->AddLogOuput(Core::LOG_OUTPUT_DEBUG, Core::LOG_FORMATER_SIMPLE, desc.eLogLevel,
                                               desc.eLogCategory, String());
        result != c_iResultOk) {
      return result;
    }
    if (desc.bConsoleLog) {
      if (const int result = module->AddLogOuput(Core::LOG_OUTPUT_CONSOLE, Core::LOG_FORMATER_SIMPLE,
                                                 desc.eLogLevel, desc.eLogCategory, String());
          result != c_iResultOk) {
        return result;
      }
    }
  }
  AddMenuDebugEntries();
  if (Core::FileSystemController* controller = Core::FileSystemController::GetInstance())
    controller->SetQacLogGen(m_bQacLogGen);
  return c_iResultOk;
}

int GameEngine::InitializeCore() {
  Math::init_gen_rand(0);
  // The enumerations of the engine's game-context unit, for scripts.
  if (!Core::LuaScript::IsNull()) {
    SystemInfo::SystemLanguages::LuaRegister();
    SystemInfo::SystemRegions::LuaRegister();
    PlayerBindState::LuaRegister();
    Graphics::CubemapViewMode::LuaRegister();
    Graphics::NormalsTexViewMode::LuaRegister();
    Graphics::ImGUITheme::LuaRegister();
    LaunchMode::LuaRegister();
  }
  return c_iResultOk;
}

int GameEngine::CreateApplication() {
  QV_LOG_INFO(Core::LOG_COMMON, c_szCreateApplication, "GameEngine::CreateApplication");
  return c_iResultOk;
}

int GameEngine::CreateTextManager() {
  if (!Core::LocaleManager::IsNull()) return c_iResultOk;
  // The texts' identifiers are published on the global script host.
  if (Core::LocaleManager::GetScriptState() == nullptr && !Core::LuaScript::IsNull())
    Core::LocaleManager::SetScriptState(Core::LuaScript::GetInstance()->GetLuaPlusState());
  return Core::LocaleManager::CreateInstance();
}

int GameEngine::CreateSteamManager() {
  delete m_pPlatformWrapper;
  m_pPlatformWrapper = QV_NEW(Memory::OT_SteamWrapper) SteamWrapper();
  return c_iResultOk;
}

int GameEngine::CreateProfile() {
  QV_LOG_INFO(Core::LOG_COMMON, "Arvenne::Game::GameEngine::CreateEngineManagers", "CreateProfile skipped");
  return c_iResultOk;
}

int GameEngine::CreateNetworkManager() {
  QV_LOG_INFO(Core::LOG_COMMON, "Arvenne::Game::GameEngine::CreateEngineManagers", "CreateNetworkManager skipped");
  return c_iResultOk;
}

int GameEngine::CreateLoadingScreen() {
  QV_LOG_INFO(Core::LOG_COMMON, "Arvenne::Game::GameEngine::CreateEngineManagers", "CreateLoadingScreen skipped");
  return c_iResultOk;
}

int GameEngine::CreatePublicManager(const Desc&) {
  QV_LOG_INFO(Core::LOG_COMMON, "Arvenne::Game::GameEngine::CreateGameManagers", "CreatePublicManager skipped");
  return c_iResultOk;
}

GameContext* GameEngine::CreateGameContext() { return QV_NEW(Memory::OT_GameProject) GameContext(); }

bool GameEngine::IsEditorContext() const {
  return m_pGameContext != nullptr ? m_pGameContext->IsEditor() : m_bEditorStart;
}

bool GameEngine::IsUserConnected() const {
  return m_pPlatformWrapper != nullptr && m_pPlatformWrapper->IsUserConnected();
}

String GameEngine::GetDefaultWin32Name() const {
  // The operating system's buffer holds 32 characters.
  char name[33] = {};
  if (gethostname(name, sizeof name - 1) != 0) return String();
  return String(name);
}

void GameEngine::SwitchBudgetPresetActive() {
  if (s_pInstance != nullptr) s_pInstance->m_bBudgetPresetUpdate = true;
  Core::Budget::SetBudgetPresetActive(!Core::Budget::IsBudgetPresetActive());
}

}  // namespace Arvenne::Game
