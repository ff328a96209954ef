#include "engine/game/engine_steps.h"

#include <cstring>

#include "engine/core/array.h"
#include "engine/core/log.h"
#include "engine/core/result.h"

namespace Arvenne::Game {

namespace {

// A slot without a name only logs its text.
#define QV_STEP(name, tested) {name, tested, nullptr}
#define QV_STEP_LOG(name, tested, text) {name, tested, text}
#define QV_LOG_SLOT(text) {nullptr, false, text}

// Core managers, from the core module to the frame value logger. The log
// block of the start-up opens after InitializeCore.
constexpr EngineStepSlot c_aCreateCore[] = {
    QV_STEP("InputDriverPC::LoadXInput", false),
    QV_STEP("initMountVars", false),
    QV_STEP("CreateCoreModule", true),
    QV_STEP("InitializeCore", true),
    QV_STEP("Mount", true),
    QV_STEP("ValueTracker::CreateInstance", true),
    QV_STEP("LoadSettings", false),
    QV_STEP("CreateSteamManager", true),
    QV_STEP("ansel::isAnselAvailable", false),
    QV_STEP("ReadEngineSettings", false),
    QV_STEP("CommandLineSettings", false),
    QV_STEP("LuaScript::SettingsLoaded", false),
    QV_STEP_LOG("InitializeLocale", true, " GameEngine::CreateCoreManagers : InitializeLocale"),
    QV_STEP_LOG("Budget::Create", true, " GameEngine::CreateCoreManagers :  Core::Budget::Create()"),
    QV_STEP("CreateApplication", true),
    QV_STEP("CreateRenderWindow", true),
    QV_STEP("AsyncLoader::Startup", true),
    QV_STEP("InitializeGraphics", true),
    QV_STEP("CreateVideoDevice", true),
    QV_STEP("ForceSkipMip", false),
    QV_STEP("GraphNodeChunkPool::Create", true),
    QV_STEP("MountQkgs", true),
    QV_STEP("RegisterAnimation", true),
    QV_STEP("CreateDoubleBuffer", true),
    QV_STEP("MenuDebug::Create", true),
    QV_STEP("CreateAudio", true),
    QV_STEP("CreateScriptEngine", true),
    QV_STEP("DeferredCallback::CreateInstance", true),
    QV_STEP("StreamingSwitch", false),
    QV_STEP("MenuDebugTheme", false),
    QV_STEP("ImGuiInit", true),
    QV_STEP("FrameValueLogger::CreateInstance", true),
};

constexpr EngineStepSlot c_aCreateEngine[] = {
    QV_STEP("BoundedVolume::CreateOrphanPool", false),
    QV_STEP("CreateInput", true),
    QV_STEP("CreateAnimationManager", true),
    QV_STEP("CreateScenes", true),
    QV_STEP("RenderableTextureManager::CreateInstance", true),
    QV_STEP("LoadQacLogs", true),
    QV_STEP("RenderLayer::LoadEffects", false),
    QV_STEP("CreateWorld", true),
    QV_STEP("CreatePhysics", true),
    QV_STEP("GraphicsResourceManagerSet::CreateDefaultResources", true),
    QV_STEP("CreateRenderer", true),
    QV_STEP("HHParticlesManager::SetPhysxScene", false),
    QV_STEP("RunScriptFolders", true),
    QV_STEP("CreateTextManager", true),
    QV_STEP("LoadInputConfig", true),
    QV_STEP("InitSuffixId", false),
    QV_STEP("InitPrefixId", false),
    QV_STEP("CreateProfile", true),
    QV_STEP("CreateNetworkManager", true),
    QV_STEP("CreateCameraManager", true),
    QV_STEP("CreatePathFindManager", true),
    QV_STEP("CreateCutSceneManager", true),
    QV_STEP("CreateObjectFactory", true),
    QV_STEP("CreateClothManager", true),
    QV_STEP("CreateRoadManager", true),
    QV_STEP("CreateRoadAndSplineSpawnerBuilder", true),
    QV_STEP("CreateLevelManager", true),
    QV_STEP("LevelManager::SetLoadCallbacks", false),
    QV_STEP("CreateLoadingScreen", true),
    QV_STEP("GizmoManager::CreateInstance", true),
    QV_STEP("EditorNotifier::CreateInstance", true),
    QV_STEP("ImGuiLoadRessources", true),
    QV_STEP("EffectorMapManager::CreateInstance", true),
    QV_STEP("MeshPainterCore::CreateInstance", false),
};

constexpr EngineStepSlot c_aCreateGame[] = {
    QV_STEP("CreateGameContext", true),
    QV_STEP("LumoCloudManager::CreateInstance", true),
    QV_STEP("CreatePublicManager", true),
    QV_STEP("CreateWorldStreamer", true),
    QV_STEP("CreateLevelBaker", true),
    QV_STEP("SteamWrapper::NotifyGameManagers", false),
    QV_STEP("CreateEventManager", true),
    QV_STEP("InstallationManagerNULL::CreateInstance", true),
    QV_STEP("ImGuiWindowManager::CreateInstance", false),
    QV_STEP("CreateHttpClient", true),
    QV_STEP("InitializeServerManager", true),
    QV_STEP("BugReporterManager::CreateInstance", true),
    QV_STEP("CreateTaskManager", true),
    QV_STEP("ProfileBase::RegisterEventListener", false),
    QV_STEP("LoadMoviePlayerEffect", true),
    QV_STEP("CreateTileNotifier", true),
    QV_STEP("CreateRoadNetwork", true),
    QV_STEP("AddGameStatCategories", false),
    QV_STEP("CreateBuildStepManager", true),
    QV_STEP("CreateBuildSteps", true),
    QV_STEP("InstallGISLodDistanceCallback", false),
};

constexpr EngineStepSlot c_aDestroyGame[] = {
    QV_STEP("ReleaseMoviePlayerEffect", true),
    QV_LOG_SLOT("GameEngine::DestroyGameManagers"),
    QV_STEP("RemoveGameStatsCategories", false),
    QV_STEP("DeleteTaskManager", false),
    QV_STEP("DeleteEditorSaveCallback", false),
    QV_STEP("ProfileBase::UnregisterEventListener", false),
    QV_STEP("SkyAnimationManager::Destroy", false),
    QV_STEP("DestroyBuildSteps", true),
    QV_STEP("DeleteLevelBuildStepBuilder", false),
    QV_STEP("DestroyBaseObjectStack(Game)", false),
    QV_STEP("DeleteGameContext", false),
    QV_STEP("InstallationManagerNULL::DestroyInstance", true),
    QV_STEP("BugReporterManager::DestroyInstance", false),
    QV_STEP("DestroyHttpClient", false),
    QV_STEP("ImGuiWindowManager::DestroyInstance", false),
    QV_LOG_SLOT("Destroy CloudManager"),
    QV_STEP("LumoCloudManager::DestroyInstance", true),
};

constexpr EngineStepSlot c_aDestroyEngine[] = {
    QV_STEP("GizmoManager::DestroyInstance", true),
    QV_STEP("EditorNotifier::DestroyInstance", true),
    QV_LOG_SLOT("DestroyEngineManagers"),
    QV_STEP("DeleteLoadingScreen", false),
    QV_STEP("ObjectFactory::DestroyInstance", true),
    QV_STEP("UnlinkCutSceneManager", false),
    QV_STEP("UnlinkCameraManager", false),
    QV_STEP("DestroyInput", false),
    QV_STEP("UnlinkPathFindManager", false),
    QV_STEP("LocaleManager::DestroyInstance", true),
    QV_STEP("NetworkManager::DestroyInstance", true),
    QV_STEP("DeleteSteamWrapper", false),
    QV_STEP("ProfileBase::Destroy", true),
    QV_STEP("SceneManager::DestroyInstance", true),
    QV_STEP("AnimationManager::DestroyInstance", true),
    QV_STEP("ReleaseRenderer", false),
    QV_STEP("DestroyWorld", true),
    QV_STEP("GraphicsResourceManagerSet::OnBeforeChangeLevel", true),
    QV_STEP("PhysicalMaterialManager::OnBeforeChangeLevel", true),
    QV_STEP("EffectorMapManager::DestroyInstance", true),
    QV_STEP("RenderableTextureManager::DestroyInstance", true),
    QV_STEP("PhysicsManager::DestroyInstance", true),
    QV_STEP("BoundedVolume::DestroyOrphanPool", false),
    QV_STEP("AsyncLoader::ReleaseQacLogs", false),
    QV_STEP("DestroyQacLogHolder", false),
};

constexpr EngineStepSlot c_aDestroyCore[] = {
    QV_STEP("MeshPainterCore::DestroyInstance", true),
    QV_LOG_SLOT("GameEngine::DestroyCoreManagers"),
    QV_STEP_LOG("FrameValueLogger::DestroyInstance", true, "Destroy FrameValueLogger"),
    QV_STEP("ImGuiShutdown", false),
    QV_STEP_LOG("DestroyBaseObjectStack(Core)", true, "DestroyBaseObjectStack"),
    QV_STEP_LOG("ObjectFactory::DestroyInstance", true, "Destroy ObjectFactory"),
    QV_STEP("BaseObject::Destroy", true),
    QV_STEP_LOG("PhysicsManager::DestroyInstance", true, "Destroy PhysicsManager"),
    QV_STEP_LOG("SceneManager::DestroyInstance", true, "Destroy SceneManager"),
    QV_STEP_LOG("AsyncLoader::Shutdown", false, "Destroy QACLoader"),
    QV_STEP_LOG("LocaleManager::DestroyInstance", true, "Destroy LocaleManager"),
    QV_STEP_LOG("DeferredCallback::DestroyInstance", true, "Destroy Deferred Callbacks"),
    QV_STEP_LOG("DestroyAudio", true, "Destroy Audio"),
    QV_STEP("DoubleBuffer::DestroyInstance", true),
    QV_STEP_LOG("PhysicsManager::DestroyInstance", true, "Destroy PhysicsManager"),
    QV_STEP("HudTextLabel::ClearTables", false),
    QV_STEP("CVarManager::DestroyManager", false),
    QV_STEP("GraphNodeChunkPool::Destroy", true),
    QV_STEP("DestroyGraphics", true),
    QV_STEP("AnimResourceManagerSet::DestroyInstance", true),
    QV_STEP("ValueTracker::DestroyInstance", true),
    QV_STEP("Arvenne::End", true),
    QV_STEP_LOG("DeleteCoreModule", false, "GameEngine:: Destroying core module"),
};

#undef QV_STEP
#undef QV_STEP_LOG
#undef QV_LOG_SLOT

struct PhaseTable {
  const EngineStepSlot* pSlots;
  int iCount;
  const char* pName;
  const char* pFunction;  // what the phase's lines are logged under
  bool bDestroy;
};

template <size_t N>
constexpr PhaseTable MakePhase(const EngineStepSlot (&slots)[N], const char* name, const char* function,
                               bool destroy) {
  return PhaseTable{slots, static_cast<int>(N), name, function, destroy};
}

#define QV_PHASE(slots, name, destroy) MakePhase(slots, name, "Arvenne::Game::GameEngine::" name, destroy)

constexpr PhaseTable c_aPhases[E_PHASE_COUNT] = {
    QV_PHASE(c_aCreateCore, "CreateCoreManagers", false),
    QV_PHASE(c_aCreateEngine, "CreateEngineManagers", false),
    QV_PHASE(c_aCreateGame, "CreateGameManagers", false),
    QV_PHASE(c_aDestroyGame, "DestroyGameManagers", true),
    QV_PHASE(c_aDestroyEngine, "DestroyEngineManagers", true),
    QV_PHASE(c_aDestroyCore, "DestroyCoreManagers", true),
};

#undef QV_PHASE

struct Registration {
  const char* pName;
  EngineStepFunction pfnFunction;
};

// Built on first use: registrations run before main, from any file.
Array<Registration, 0, Memory::OT_CoreLib>& GetRegistrations() {
  static Array<Registration, 0, Memory::OT_CoreLib> s_aRegistrations;
  return s_aRegistrations;
}

Registration* FindRegistration(const char* name) {
  for (Registration& registration : GetRegistrations())
    if (std::strcmp(registration.pName, name) == 0) return &registration;
  return nullptr;
}

}  // namespace

const EngineStepSlot* EngineSteps::GetPhase(EnginePhase phase, int& count) {
  if (phase < 0 || phase >= E_PHASE_COUNT) {
    count = 0;
    return nullptr;
  }
  count = c_aPhases[phase].iCount;
  return c_aPhases[phase].pSlots;
}

const char* EngineSteps::GetPhaseName(EnginePhase phase) {
  return phase >= 0 && phase < E_PHASE_COUNT ? c_aPhases[phase].pName : "";
}

int EngineSteps::IndexOf(EnginePhase phase, const char* name) {
  int count = 0;
  const EngineStepSlot* slots = GetPhase(phase, count);
  for (int i = 0; i < count; ++i)
    if (name != nullptr && slots[i].pName != nullptr && std::strcmp(slots[i].pName, name) == 0) return i;
  return -1;
}

bool EngineSteps::IsKnown(const char* name) {
  for (int phase = 0; phase < E_PHASE_COUNT; ++phase)
    if (IndexOf(EnginePhase(phase), name) >= 0) return true;
  return false;
}

bool EngineSteps::Register(const char* name, EngineStepFunction function) {
  if (name == nullptr || !IsKnown(name)) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Arvenne::Game::EngineSteps::Register", "No engine step is named %s",
                 name ? name : "(null)");
    return false;
  }
  if (function == nullptr) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Arvenne::Game::EngineSteps::Register", "No function for the step %s", name);
    return false;
  }
  if (FindRegistration(name) != nullptr) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Arvenne::Game::EngineSteps::Register",
                 "The engine step %s is registered twice", name);
    return false;
  }
  GetRegistrations().push_back(Registration{name, function});
  return true;
}

EngineStepFunction EngineSteps::Replace(const char* name, EngineStepFunction function) {
  if (name == nullptr || !IsKnown(name)) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Arvenne::Game::EngineSteps::Replace", "No engine step is named %s",
                 name ? name : "(null)");
    return nullptr;
  }
  auto& registrations = GetRegistrations();
  for (int i = 0; i < registrations.size(); ++i) {
    if (std::strcmp(registrations[i].pName, name) != 0) continue;
    const EngineStepFunction previous = registrations[i].pfnFunction;
    if (function != nullptr)
      registrations[i].pfnFunction = function;
    else
      registrations.RemoveAt(i);
    return previous;
  }
  if (function != nullptr) registrations.push_back(Registration{name, function});
  return nullptr;
}

EngineStepFunction EngineSteps::Find(const char* name) {
  if (name == nullptr) return nullptr;
  const Registration* registration = FindRegistration(name);
  return registration != nullptr ? registration->pfnFunction : nullptr;
}

int EngineSteps::Run(GameEngine& engine, EnginePhase phase, int first, int last) {
  if (phase < 0 || phase >= E_PHASE_COUNT) return c_iResultFail;
  const PhaseTable& table = c_aPhases[phase];
  if (last < 0 || last > table.iCount) last = table.iCount;
  int firstFailure = c_iResultOk;
  for (int i = first < 0 ? 0 : first; i < last; ++i) {
    const EngineStepSlot& slot = table.pSlots[i];
    if (slot.pLogText != nullptr) QV_LOG_INFO(Core::LOG_COMMON, table.pFunction, "%s", slot.pLogText);
    if (slot.pName == nullptr) continue;
    const EngineStepFunction function = Find(slot.pName);
    if (function == nullptr) {
      QV_LOG_INFO(Core::LOG_COMMON, table.pFunction, "%s skipped", slot.pName);
      continue;
    }
    const int result = function(engine);
    if (result == c_iResultOk) continue;
    QV_LOG_ERROR(Core::LOG_COMMON, table.pFunction, "%s failed : 0x%X", slot.pName, unsigned(result));
    if (table.bDestroy) {
      if (firstFailure == c_iResultOk) firstFailure = result;
    } else if (slot.bTested) {
      return result;
    }
  }
  return firstFailure;
}

}  // namespace Arvenne::Game
