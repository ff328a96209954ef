#include "game/application/hyl_game_engine.h"

#include <cstdio>
#include <cstring>

#include "engine/core/callback.h"
#include "engine/core/log.h"
#include "engine/core/logger.h"
#include "engine/core/result.h"
#include "engine/core/string_functions.h"
#include "engine/cvar/cvar_manager.h"
#include "engine/cvar/menu_debug.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "engine/lua/lua_script.h"
#include "game/application/hyl_game_steps.h"
#include "game/enums/flag_enums.h"
#include "racing/registration/racing_components.h"

HylGameEngine* g_pHylGameEngine = nullptr;
Arvenne::String CommandLineAuthPassword;
Arvenne::String CommandLineEpicLocale;

namespace {

using Arvenne::c_iResultOk;
namespace Core = Arvenne::Core;
namespace MD = Arvenne::Core::MenuDebug;

constexpr const char* c_szCreateGameManagers = "HylGameEngine::CreateGameManagers";
constexpr const char* c_szDestroyGameManagers = "HylGameEngine::DestroyGameManagers";

// The folders of the game's sound entries in the debug menu.
constexpr const char* c_szDebugFolder = "HYL";
constexpr const char* c_szSoundsFolder = "Sounds";
constexpr const char* c_szVoicesVolumeEntry = "Master volume Ambient voices";
constexpr const char* c_szMusicVolumeEntry = "Master volume Ambient music";

}  // namespace

const char* const HylGameEngine::c_aFadeTimeKeys[E_FADE_COUNT] = {
    "FadeRespawn",     "BlackFadeRespawn", "FadeStartRace", "BlackFadeStartRace",
    "FadeExitLoading", "BlackFadeExitLoading"};

HylGameEngine::HylGameEngine() {
  // Level actors name their selective-load bits after the game's stage
  // variants, times of day and podium.
  Arvenne::GameServices::Actor::s_oDefaultSelectiveLoadMask = &HylSelectiveLoadMask::s_oFlags;
  g_pHylGameEngine = this;
  // The physics rate follows the display from now on.
  m_pHighPhysicSimulation = Core::CVarManager::FindCVar(c_szHighPhysicSimulationPath);
  if (m_pHighPhysicSimulation != nullptr) {
    m_pHighPhysicSimulation->SetCVarCallback(QV_NEW(Arvenne::Memory::OT_GameProject)
                                                 Arvenne::Member1DynArgCallback<HylGameEngine, const Core::CVarInfo&>(
                                                     this, &HylGameEngine::OnHighPhysicSimulationChanged));
  } else {
    QV_LOG_ERROR(Core::LOG_COMMON, "HylGameEngine::HylGameEngine", "No console variable %s",
                 c_szHighPhysicSimulationPath);
  }
  SetVersionName(c_szVersionName);
}

HylGameEngine::~HylGameEngine() {
  // Nothing may call into this object once it is gone: the variable's
  // callback, the debug menu's entries on its members and the global pointer.
  // (The variable is a static of the program: it outlives every engine.)
  if (m_pHighPhysicSimulation != nullptr) m_pHighPhysicSimulation->SetCVarCallback(nullptr);
  m_pHighPhysicSimulation = nullptr;
  HylGameEngine::RemoveMenuDebugEntries();
  if (g_pHylGameEngine == this) g_pHylGameEngine = nullptr;
  // Lines of a run that never had a log still reach the console.
  for (const PendingLine& line : m_aPendingLines) std::fprintf(stderr, "%s\n", line.sText.c_str());
}

// ---- creation and destruction ---------------------------------------------------

int HylGameEngine::CreateCoreModule(const Arvenne::Core::CoreModule::Desc& desc) {
  const int result = GameEngine::CreateCoreModule(desc);
  if (Core::Logger::GetInstance() != nullptr) {
    const Arvenne::Array<PendingLine> lines = m_aPendingLines;
    m_aPendingLines.clear();
    for (const PendingLine& line : lines) LogArgumentLine(line.bError, line.sText);
  }
  return result;
}

int HylGameEngine::DestroyEngineManagers() { return GameEngine::DestroyEngineManagers(); }

int HylGameEngine::CreateGameManagers() { return HylGameSteps::Run(*this, E_HYL_PHASE_CREATE); }

int HylGameEngine::DestroyGameManagers() { return HylGameSteps::Run(*this, E_HYL_PHASE_DESTROY); }

int HylGameEngine::CreatePublicManager(const Desc& desc) { return GameEngine::CreatePublicManager(desc); }
int HylGameEngine::CreateProfile() { return GameEngine::CreateProfile(); }
int HylGameEngine::CreateLoadingScreen() { return GameEngine::CreateLoadingScreen(); }

void HylGameEngine::RegisterComponents(Arvenne::GameServices::ObjectFactory* factory) {
  GameEngine::RegisterComponents(factory);
  if (factory == nullptr) return;
  factory->SetComponentCategoryName(Arvenne::StringId("Racing", Arvenne::StringId::ST_Static));
  Arvenne::Racing::RegisterRacingComponents(factory);
  factory->SetComponentCategoryName(Arvenne::StringId("Game", Arvenne::StringId::ST_Static));
  HylGameComponents::RegisterAll(factory);
  factory->SetComponentCategoryName(Arvenne::StringId("Misc", Arvenne::StringId::ST_Static));
}

int HylGameEngine::ChooseStartupLanguage() {
  const Arvenne::SystemInfo::SystemInfo* system = Arvenne::SystemInfo::SystemInfo::GetSystemInfo();
  SystemLanguages language(SystemLanguages::EN);
  if (system != nullptr) {
    for (const SystemLanguages::Value game : c_aeGameLanguages)
      if (system->GetAppLocaleLanguage().GetIntValue() == game) language = SystemLanguages(game);
  }
  m_sStartupVoiceLanguage = language.c_str();
  char folder[64];
  std::snprintf(folder, sizeof folder, "DATA:/SOUNDS/VOICE/%s", m_sStartupVoiceLanguage.c_str());
  Core::FileSystemController* files = Core::FileSystemController::GetInstance();
  if (files == nullptr || !files->Exists(Core::VirtualPath(folder), true)) m_sStartupVoiceLanguage = "EN";
  m_sVoiceLanguage = m_sStartupVoiceLanguage;
  return c_iResultOk;
}

int HylGameEngine::CreateFrameworkGameManagers() {
  if (const int result = GameEngine::CreateGameManagers(); result != c_iResultOk) return result;
  return LoadLocalization();
}

int HylGameEngine::DestroyFrameworkGameManagers() { return GameEngine::DestroyGameManagers(); }

int HylGameEngine::ReadFadeTimes() {
  Core::LuaScript* script = Core::LuaScript::GetInstance();
  if (script == nullptr || !script->OpenTable("Engine")) return c_iResultOk;
  if (script->OpenTable("FadeTime")) {
    for (int i = 0; i < E_FADE_COUNT; ++i) script->GetNumber(c_aFadeTimeKeys[i], m_afFadeTimes[i]);
    script->CloseTable();
  }
  script->CloseTable();
  return c_iResultOk;
}

int HylGameEngine::LoadDynaQacLog() {
  m_oDynaQacLog = Arvenne::Game::AsyncLoader::LoadQacLog(Core::VirtualPath(c_szDynaQacLog),
                                                         Arvenne::Game::E_ASYNCLOADER_NONE, nullptr, nullptr, nullptr);
  return c_iResultOk;
}

int HylGameEngine::ReleaseDynaQacLog() {
  if (m_oDynaQacLog.IsValid()) Arvenne::Game::AsyncLoader::ReleaseQacLog(m_oDynaQacLog);
  m_oDynaQacLog = Arvenne::Game::QacLogID();
  return c_iResultOk;
}

int HylGameEngine::SetVersionNumber() {
  m_sDisplayedVersionNumber = Arvenne::ConvertUTF8ToWideChar(GetVersionName());
  return c_iResultOk;
}

int HylGameEngine::ReadQAVersion() {
  Core::LuaScript* script = Core::LuaScript::GetInstance();
  if (script == nullptr || !script->OpenMultiTable("Engine.QAVersion")) return c_iResultOk;
  script->GetBoolean("Show", m_bShowVersion);
  Arvenne::String version;
  Arvenne::String number;
  script->GetStringVar("Version", version);
  script->GetStringVar("Number", number);
  script->CloseTable();
  if (!version.empty()) {
    m_sDisplayedVersionName = Arvenne::ConvertUTF8ToWideChar(version);
    QV_LOG_INFO(Core::LOG_COMMON, c_szCreateGameManagers, "GameVersionName: %s", version.c_str());
  }
  if (!number.empty()) {
    m_sDisplayedVersionNumber = Arvenne::ConvertUTF8ToWideChar(number);
    QV_LOG_INFO(Core::LOG_COMMON, c_szCreateGameManagers, "GameVersionNumber: %s", number.c_str());
  }
  return c_iResultOk;
}

int HylGameEngine::ReadAudioVolumes() {
  Core::LuaScript* script = Core::LuaScript::GetInstance();
  if (script == nullptr || !script->OpenMultiTable("Engine.Audio")) return c_iResultOk;
  script->GetNumber("InitialVoicesVolume", m_fInitialVoicesVolume);
  script->GetNumber("InitialMusicVolume", m_fInitialMusicVolume);
  script->CloseTable();
  return c_iResultOk;
}

int HylGameEngine::AddSoundsDebugEntries() {
  if (m_bSoundsEntriesAdded || !MD::IsInitialized() || !MD::OpenDirectory(c_szDebugFolder)) return c_iResultOk;
  if (MD::OpenDirectory(c_szSoundsFolder)) {
    MD::AddFloat(c_szVoicesVolumeEntry, &m_fInitialVoicesVolume, 0.0f, 1.0f, 1.0f);
    MD::AddFloat(c_szMusicVolumeEntry, &m_fInitialMusicVolume, 0.0f, 1.0f, 1.0f);
    m_bSoundsEntriesAdded = true;
    MD::CloseDirectory();
  }
  MD::CloseDirectory();
  return c_iResultOk;
}

void HylGameEngine::RemoveMenuDebugEntries() {
  if (m_bSoundsEntriesAdded) {
    m_bSoundsEntriesAdded = false;
    if (MD::IsInitialized() && MD::DirectoryExists(c_szDebugFolder) && MD::OpenDirectory(c_szDebugFolder)) {
      if (MD::DirectoryExists(c_szSoundsFolder) && MD::OpenDirectory(c_szSoundsFolder)) {
        MD::Remove(c_szVoicesVolumeEntry);
        MD::Remove(c_szMusicVolumeEntry);
        MD::CloseDirectory();
      }
      MD::CloseDirectory();
    }
  }
  GameEngine::RemoveMenuDebugEntries();
}

int HylGameEngine::ReleaseLiveryManager() {
  m_pLiveryManager = nullptr;
  return c_iResultOk;
}

// ---- hooks of later areas ------------------------------------------------------------

int HylGameEngine::OnManage(Arvenne::Game::GameContext* context) { return GameEngine::OnManage(context); }
int HylGameEngine::OnLoaded(Arvenne::Game::GameContext* context, Arvenne::Game::LevelChunk* chunk) {
  return GameEngine::OnLoaded(context, chunk);
}
int HylGameEngine::OnBeginUnload(Arvenne::Game::GameContext* context, Arvenne::Game::LevelChunk* chunk) {
  return GameEngine::OnBeginUnload(context, chunk);
}
int HylGameEngine::OnReady(Arvenne::Game::GameContext* context, Arvenne::Game::LevelChunk* chunk) {
  return GameEngine::OnReady(context, chunk);
}
bool HylGameEngine::EngineUserLoadCallback(float& progress, Arvenne::Game::LevelChunk* chunk) {
  return GameEngine::EngineUserLoadCallback(progress, chunk);
}
bool HylGameEngine::EngineUserLoadDoneCallback(Arvenne::Game::LevelChunk* chunk) {
  return GameEngine::EngineUserLoadDoneCallback(chunk);
}
void HylGameEngine::OnFocusChange(bool focused, bool minimized) { GameEngine::OnFocusChange(focused, minimized); }
void HylGameEngine::UseAdditionalLoadID(Arvenne::Core::Bitfield& loadIds) { GameEngine::UseAdditionalLoadID(loadIds); }
int HylGameEngine::ReturnMain() { return GameEngine::ReturnMain(); }
int HylGameEngine::LoadMainLevel() { return GameEngine::LoadMainLevel(); }
int HylGameEngine::OnBeginLoad() { return GameEngine::OnBeginLoad(); }
void HylGameEngine::OnSignInUserChanged(uint8_t user) { GameEngine::OnSignInUserChanged(user); }
void HylGameEngine::SetupPathTestContext() { GameEngine::SetupPathTestContext(); }
void HylGameEngine::SetupRaceTestContext() { GenerateDynaTime(); }
void HylGameEngine::GenerateDynaTime() { GameEngine::GenerateDynaTime(); }
void HylGameEngine::OnAltEnter() { GameEngine::OnAltEnter(); }

// ---- the game's component table ---------------------------------------------------------

namespace {

struct ComponentRegistration {
  const char* pName;
  HylGameComponents::Function pfnFunction;
};

Arvenne::Array<ComponentRegistration, 0, Arvenne::Memory::OT_CoreLib>& GetComponentRegistrations() {
  static Arvenne::Array<ComponentRegistration, 0, Arvenne::Memory::OT_CoreLib> s_aRegistrations;
  return s_aRegistrations;
}

}  // namespace

void HylGameComponents::Add(const char* name, Function function) {
  if (function == nullptr) return;
  GetComponentRegistrations().push_back(ComponentRegistration{name, function});
}

void HylGameComponents::RegisterAll(Arvenne::GameServices::ObjectFactory* factory) {
  if (factory == nullptr) return;
  for (const ComponentRegistration& registration : GetComponentRegistrations()) registration.pfnFunction(factory);
}

int HylGameComponents::GetCount() { return GetComponentRegistrations().size(); }
