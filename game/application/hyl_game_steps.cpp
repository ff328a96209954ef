#include "game/application/hyl_game_steps.h"

#include <cstring>

#include "engine/core/array.h"
#include "engine/cvar/cvar.h"
#include "engine/cvar/cvar_manager.h"
#include "engine/lua/lua_script.h"
#include "engine/system/system_info.h"
#include "game/application/hyl_game_engine.h"

namespace {

using Arvenne::c_iResultOk;
namespace Core = Arvenne::Core;

#define QV_STEP(name) {name, E_HYL_STEP_ALWAYS}
#define QV_STEP_IF(name, condition) {name, condition}

// The creation of the game's managers, in its fixed order. The engine
// objects' steps carry the objects' names.
constexpr HylGameStepSlot c_aCreate[] = {
    QV_STEP("ChooseStartupLanguage"),
    QV_STEP("BuildVoiceLanguages"),
    // The framework's game step: the engine's, then the game's texts.
    QV_STEP("ZVRGameEngine::CreateGameManagers"),
    QV_STEP("Tz5PathRecorder::CreateInstance"),
    QV_STEP("HylFXManager::CreateInstance"),
    QV_STEP("HylMenuVoices::CreateInstance"),
    QV_STEP("HylAccomplishment::CreateInstance"),
    QV_STEP("HylStats::CreateInstance"),
    QV_STEP("Tz5CameraAnimationManager::CreateInstance"),
    QV_STEP("HylCutSceneMgr::CreateInstance"),
    QV_STEP("HylUxPool::CreateInstance"),
    QV_STEP_IF("MessageBoxManager::ResizeLabelsFontScale", E_HYL_STEP_CJK_LOCALE),
    QV_STEP("HylAchievementTracker::Create"),
    QV_STEP("HylCarLoader::Create"),
    QV_STEP("RegisterGenerateFlagCallback"),
    QV_STEP("SetVehicleOverlapGroup"),
    QV_STEP("ReadFadeTimes"),
    QV_STEP("LoadSoundBanks"),
    QV_STEP("HylUxManager"),
    QV_STEP("HylRaceManager"),
    QV_STEP("HylWeatherManager"),
    QV_STEP("HylEventsConfigManager"),
    QV_STEP("HylCareerManager"),
    QV_STEP("HylTutorialManager"),
    QV_STEP("HylPhotoPostProcessMgr"),
    QV_STEP("HylReplayManager"),
    QV_STEP("HylHUD"),
    QV_STEP("HylPaceNoteManager"),
    QV_STEP("HylChallengesManager"),
    QV_STEP("VehiclePhysicEditor"),
    QV_STEP("HylVehiclePhysicEditor::AddEditableTypes"),
    QV_STEP_IF("HylCarCameraViewsEditor::CreateInstance", E_HYL_STEP_CAR_CAMERA_EDITOR),
    QV_STEP("HylCareerCrewManager"),
    QV_STEP("HylCareerObjectivesManager"),
    QV_STEP("UxMsgBoxContainer::CreateMessageBoxFactory"),
    QV_STEP_IF("HylLiveryManager", E_HYL_STEP_LIVERY_MANAGER),
    QV_STEP("HylDynaModifierManager"),
    QV_STEP("HylOnlineEventManager"),
    QV_STEP("HylClubsManager"),
    QV_STEP("HylChunkLoader"),
    QV_STEP("HylVehiclesMaterialManager"),
    QV_STEP("HylLeaderBoardHandler::CreateInstance"),
    QV_STEP("HylDeviceFilteringManager::CreateInstance"),
    QV_STEP("HylCustomFileLoader::CreateInstance"),
    QV_STEP("HylVoiceChatHud::Create"),
    QV_STEP("HylProfile::RefreshLocalizedDefaults"),
    QV_STEP("HylMenuManager"),
    QV_STEP("HylActivityManager"),
    QV_STEP("HylNotifManager"),
    QV_STEP("HylCareerTutoManager"),
    QV_STEP("HylVoiceOverManager"),
    QV_STEP("RegisterVehicleDrivingAids"),
    QV_STEP("LoadDynaQacLog"),
    QV_STEP_IF("CreateEditorObjects", E_HYL_STEP_EDITOR_HOSTED),
    QV_STEP("SetVersionNumber"),
    QV_STEP("ReadQAVersion"),
    QV_STEP("ReadAudioVolumes"),
    QV_STEP("AddSoundsDebugEntries"),
    QV_STEP("LoadingScreen::LoadMarkup"),
};

// Their destruction. The engine objects go with the object stack in the
// framework's step.
constexpr HylGameStepSlot c_aDestroy[] = {
    QV_STEP("DeleteEditorObjects"),
    QV_STEP("ReleaseDynaQacLog"),
    QV_STEP("HylFXManager::ReleasePreparedEffects"),
    QV_STEP("UnloadSoundBanks"),
    QV_STEP("HylVoiceChatHud::Destroy"),
    QV_STEP("ReleaseLiveryManager"),
    QV_STEP("HylCarCameraViewsEditor::DestroyInstance"),
    QV_STEP("HylVibrations::DestroyInstance"),
    QV_STEP("HylDeviceFilteringManager::DestroyInstance"),
    QV_STEP("HylLeaderBoardHandler::DestroyInstance"),
    QV_STEP("HylCustomFileLoader::DestroyInstance"),
    QV_STEP("HylFXManager::DestroyInstance"),
    QV_STEP("Tz5PathRecorder::DestroyInstance"),
    QV_STEP("HylMenuVoices::DestroyInstance"),
    QV_STEP("HylAccomplishment::DestroyInstance"),
    QV_STEP("HylStats::DestroyInstance"),
    QV_STEP("HylCutSceneMgr::DestroyInstance"),
    QV_STEP("Tz5CameraAnimationManager::DestroyInstance"),
    QV_STEP("HylAchievementTracker::Delete"),
    QV_STEP("HylHUD::Unlink"),
    QV_STEP("HylCarLoader::Destroy"),
    QV_STEP("ZVRGameEngine::DestroyGameManagers"),
    QV_STEP("UxMsgBoxContainer::ClearMessageBoxFactory"),
    QV_STEP("MotionSeat::Stop"),
    QV_STEP("HylUxPool::DestroyInstance"),
};

#undef QV_STEP
#undef QV_STEP_IF

struct PhaseTable {
  const HylGameStepSlot* pSlots;
  int iCount;
  const char* pFunction;  // what the phase's lines are logged under
  bool bDestroy;
};

template <size_t N>
constexpr PhaseTable MakePhase(const HylGameStepSlot (&slots)[N], const char* function, bool destroy) {
  return PhaseTable{slots, static_cast<int>(N), function, destroy};
}

constexpr PhaseTable c_aPhases[E_HYL_PHASE_COUNT] = {
    MakePhase(c_aCreate, "HylGameEngine::CreateGameManagers", false),
    MakePhase(c_aDestroy, "HylGameEngine::DestroyGameManagers", true),
};

struct Registration {
  const char* pName;
  HylGameStepFunction pfnFunction;
};

// Built on first use: registrations run before main, from any file.
Arvenne::Array<Registration, 0, Arvenne::Memory::OT_CoreLib>& GetRegistrations() {
  static Arvenne::Array<Registration, 0, Arvenne::Memory::OT_CoreLib> s_aRegistrations;
  return s_aRegistrations;
}

Registration* FindRegistration(const char* name) {
  for (Registration& registration : GetRegistrations())
    if (std::strcmp(registration.pName, name) == 0) return &registration;
  return nullptr;
}

bool ReadGameBoolean(const char* key) {
  Core::LuaScript* script = Core::LuaScript::GetInstance();
  bool value = false;
  if (script == nullptr || !script->OpenTable("Game")) return false;
  script->GetBoolean(key, value);
  script->CloseTable();
  return value;
}

bool ConditionHolds(HylGameEngine& engine, HylGameStepCondition condition) {
  using Arvenne::SystemInfo::SystemLanguages;
  switch (condition) {
    case E_HYL_STEP_ALWAYS:
      return true;
    case E_HYL_STEP_CAR_CAMERA_EDITOR: {
      const auto* variable =
          dynamic_cast<const Core::CVar<bool>*>(Core::CVarManager::FindCVar("HYL.Tools.CarCameraEditor"));
      return variable != nullptr && variable->Get();
    }
    case E_HYL_STEP_LIVERY_MANAGER:
      return ReadGameBoolean("LiveryManager");
    case E_HYL_STEP_EDITOR_HOSTED:
      return engine.GetEngineInitDesc().bEditor;
    case E_HYL_STEP_CJK_LOCALE: {
      const Arvenne::SystemInfo::SystemInfo* system = Arvenne::SystemInfo::SystemInfo::GetSystemInfo();
      if (system == nullptr) return false;
      const int language = system->GetSystemLocaleLanguage().GetIntValue();
      return language == SystemLanguages::CH_T || language == SystemLanguages::CH_S ||
             language == SystemLanguages::JA || language == SystemLanguages::KO;
    }
  }
  return false;
}

}  // namespace

const HylGameStepSlot* HylGameSteps::GetPhase(HylGamePhase phase, int& count) {
  if (phase < 0 || phase >= E_HYL_PHASE_COUNT) {
    count = 0;
    return nullptr;
  }
  count = c_aPhases[phase].iCount;
  return c_aPhases[phase].pSlots;
}

int HylGameSteps::IndexOf(HylGamePhase phase, const char* name) {
  int count = 0;
  const HylGameStepSlot* slots = GetPhase(phase, count);
  for (int i = 0; i < count; ++i)
    if (name != nullptr && std::strcmp(slots[i].pName, name) == 0) return i;
  return -1;
}

bool HylGameSteps::IsKnown(const char* name) {
  for (int phase = 0; phase < E_HYL_PHASE_COUNT; ++phase)
    if (IndexOf(HylGamePhase(phase), name) >= 0) return true;
  return false;
}

bool HylGameSteps::Register(const char* name, HylGameStepFunction function) {
  if (name == nullptr || !IsKnown(name)) {
    QV_LOG_ERROR(Core::LOG_COMMON, "HylGameSteps::Register", "No game step is named %s", name ? name : "(null)");
    return false;
  }
  if (function == nullptr) {
    QV_LOG_ERROR(Core::LOG_COMMON, "HylGameSteps::Register", "No function for the step %s", name);
    return false;
  }
  if (FindRegistration(name) != nullptr) {
    QV_LOG_ERROR(Core::LOG_COMMON, "HylGameSteps::Register", "The game step %s is registered twice", name);
    return false;
  }
  GetRegistrations().push_back(Registration{name, function});
  return true;
}

HylGameStepFunction HylGameSteps::Replace(const char* name, HylGameStepFunction function) {
  if (name == nullptr || !IsKnown(name)) {
    QV_LOG_ERROR(Core::LOG_COMMON, "HylGameSteps::Replace", "No game step is named %s", name ? name : "(null)");
    return nullptr;
  }
  auto& registrations = GetRegistrations();
  for (int i = 0; i < registrations.size(); ++i) {
    if (std::strcmp(registrations[i].pName, name) != 0) continue;
    const HylGameStepFunction previous = registrations[i].pfnFunction;
    if (function != nullptr)
      registrations[i].pfnFunction = function;
    else
      registrations.RemoveAt(i);
    return previous;
  }
  if (function != nullptr) registrations.push_back(Registration{name, function});
  return nullptr;
}

HylGameStepFunction HylGameSteps::Find(const char* name) {
  if (name == nullptr) return nullptr;
  const Registration* registration = FindRegistration(name);
  return registration != nullptr ? registration->pfnFunction : nullptr;
}

int HylGameSteps::Run(HylGameEngine& engine, HylGamePhase phase) {
  if (phase < 0 || phase >= E_HYL_PHASE_COUNT) return Arvenne::c_iResultFail;
  const PhaseTable& table = c_aPhases[phase];
  int firstFailure = c_iResultOk;
  for (int i = 0; i < table.iCount; ++i) {
    const HylGameStepSlot& slot = table.pSlots[i];
    if (!ConditionHolds(engine, slot.eCondition)) continue;
    const HylGameStepFunction function = Find(slot.pName);
    if (function == nullptr) {
      QV_LOG_INFO(Core::LOG_COMMON, table.pFunction, "%s skipped", slot.pName);
      continue;
    }
    const int result = function(engine);
    if (result == c_iResultOk) continue;
    QV_LOG_ERROR(Core::LOG_COMMON, table.pFunction, "%s failed : 0x%X", slot.pName, unsigned(result));
    if (!table.bDestroy) return result;
    if (firstFailure == c_iResultOk) firstFailure = result;
  }
  return firstFailure;
}
