// The game engine's hooks that run before the game's own managers exist: the
// game's enumerations published to the scripts, the game's defines run after
// the engine managers, and the LAN settings read before the network manager.
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/cvar/cvar_manager.h"
#include "engine/lua/lua_script.h"
#include "engine/lua/lua_state.h"
#include "game/application/hyl_game_engine.h"
#include "game/enums/car_enums.h"
#include "game/enums/career_crew_enums.h"
#include "game/enums/career_enums.h"
#include "game/enums/game_mode_enums.h"
#include "game/enums/menu_enums.h"
#include "game/enums/menu_info_enums.h"
#include "game/enums/race_enums.h"
#include "game/enums/roster_enums.h"
#include "game/enums/sound_enums.h"
#include "game/enums/surface_enums.h"
#include "game/utils/hyl_script_strings.h"

namespace {

using Arvenne::c_iResultOk;
namespace Core = Arvenne::Core;

constexpr const char* c_szDefinesFile = "TUNING:/OPTIONS/DEFINES.cfg";
constexpr const char* c_szLanSettingsFile = "COMMON:/SETTINGS/LANSETTINGS.cfg";

#define QV_SCRIPT_ENUM(Class) {Class::c_pScriptName, &Class::GetStart, &Class::GetCount}

constexpr HylGameEngine::ScriptEnumeration c_aScriptEnumerations[] = {
    QV_SCRIPT_ENUM(HylChampionships),
    QV_SCRIPT_ENUM(HylCarCategory),
    QV_SCRIPT_ENUM(HYLLegendCategory),
    QV_SCRIPT_ENUM(HylNationality),
    QV_SCRIPT_ENUM(HylTyreType),
    QV_SCRIPT_ENUM(HylSurfaceTypes),
    QV_SCRIPT_ENUM(HylDirtType),
    QV_SCRIPT_ENUM(HylTimeOfDay),
    QV_SCRIPT_ENUM(HylWeather),
    QV_SCRIPT_ENUM(HylWeatherType),
    QV_SCRIPT_ENUM(HylTemperature),
    QV_SCRIPT_ENUM(HylRepairPart),
    QV_SCRIPT_ENUM(HylMenuEntryId),
    QV_SCRIPT_ENUM(HylTeamDriversId),
    QV_SCRIPT_ENUM(HylManufacturersId),
    QV_SCRIPT_ENUM(HylStageTypes),
    QV_SCRIPT_ENUM(HylImpactMaterial),
    QV_SCRIPT_ENUM(HylMoraleComputeMode),
    QV_SCRIPT_ENUM(HylReputationComputeMode),
    QV_SCRIPT_ENUM(HylXPComputeMode),
    QV_SCRIPT_ENUM(HylCarHealthComputeMode),
    QV_SCRIPT_ENUM(HylCareerEventType),
    QV_SCRIPT_ENUM(HylSpeedPerCountry),
    QV_SCRIPT_ENUM(HylAITimeRandomMode),
    QV_SCRIPT_ENUM(HylCareerMailLabel),
    QV_SCRIPT_ENUM(HylCareerMailType),
    QV_SCRIPT_ENUM(HylCareerMailAnswerType),
    QV_SCRIPT_ENUM(HylWheelDrive),
    QV_SCRIPT_ENUM(GameCameraViews),
    QV_SCRIPT_ENUM(HylCoreGPTutoStep),
    QV_SCRIPT_ENUM(HylCoreGPAdvancedTutoStep),
};

#undef QV_SCRIPT_ENUM

// Runs a game configuration file in the global host's settings sandbox: its
// globals become the host's globals. 0, or the host's failure code.
int RunGameSettingsFile(const char* path, const char* function) {
  Core::LuaScript* host = Core::LuaScript::GetInstance();
  if (host == nullptr) {
    QV_LOG_ERROR(Core::LOG_GAME, function, "No script host to run %s", path);
    return Arvenne::Game::c_iResultEngineFailed;
  }
  const Core::StrongPtr<Core::CodeBuffer> code = Core::CodeBuffer::ReadFile(Core::VirtualPath(path), false);
  if (!code) {
    QV_LOG_ERROR(Core::LOG_GAME, function, "Cannot read %s", path);
    return Arvenne::Game::c_iResultEngineFailed;
  }
  return host->DoSettingsString(Arvenne::String(code->GetBuffer(), code->GetSize()), path,
                                Core::LuaScript::E_SETTINGS_GAME_DATA);
}

bool IsLanNetworkUsed() {
  const auto* variable = dynamic_cast<const Core::CVar<bool>*>(Core::CVarManager::FindCVar("HYL.UseLanNetwork"));
  return variable != nullptr && variable->Get();
}

}  // namespace

const HylGameEngine::ScriptEnumeration* HylGameEngine::GetScriptEnumerations(int& count) {
  count = static_cast<int>(sizeof c_aScriptEnumerations / sizeof c_aScriptEnumerations[0]);
  return c_aScriptEnumerations;
}

int HylGameEngine::CreateApplication() {
  QV_LOG_INFO(Core::LOG_GAME, "HylGameEngine::CreateApplication", "HylGameEngine::CreateApplication");
  if (const int result = GameEngine::CreateApplication(); result != c_iResultOk) return result;
  for (const ScriptEnumeration& entry : c_aScriptEnumerations)
    Core::StringEnumeration::LuaRegister(entry.pName, entry.pfnGetStart(), entry.pfnGetCount());
  // The input bindings are loaded by the engine's own input step; the motion
  // seat's output does not exist on this platform.
  QV_LOG_INFO(Core::LOG_GAME, "HylGameEngine::CreateApplication", "Motion seat output skipped");
  return c_iResultOk;
}

int HylGameEngine::CreateEngineManagers(const EngineInitDesc& desc) {
  if (const int result = GameEngine::CreateEngineManagers(desc); result != c_iResultOk) return result;
  const int result = RunGameSettingsFile(c_szDefinesFile, "HylGameEngine::CreateEngineManagers");
  if (result != c_iResultOk)
    QV_LOG_ERROR(Core::LOG_GAME, "HylGameEngine::CreateEngineManagers", "The game's defines %s failed: %d",
                 c_szDefinesFile, result);
  return result;
}

int HylGameEngine::CreateNetworkManager() {
  if (const int result = LoadLanSettings(m_iLanNationality, c_szLanSettingsFile); result != c_iResultOk) return result;
  return GameEngine::CreateNetworkManager();
}

int HylGameEngine::LoadLanSettings(int32_t& nationality, const char* path) {
  static constexpr const char* c_pFunction = "HylGameEngine::LoadLanSettings";
  constexpr int c_iFailed = Arvenne::Game::c_iResultEngineFailed;
  if (!IsLanNetworkUsed()) return c_iResultOk;
  // A table left by an earlier read must not stand in for a file without one.
  if (Core::LuaScript* host = Core::LuaScript::GetInstance(); host != nullptr)
    host->GetLuaPlusState()->GetGlobals().SetNil("LanSettings");
  if (RunGameSettingsFile(path, c_pFunction) != c_iResultOk) return c_iFailed;
  const LuaPlus::LuaObject settings = Core::LuaScript::GetInstance()->GetLuaPlusState()->GetGlobals()["LanSettings"];
  if (!settings.IsTable()) {
    QV_LOG_ERROR(Core::LOG_GAME, c_pFunction, "%s has no table LanSettings", path);
    return c_iFailed;
  }
  const LuaPlus::LuaObject value = settings["Nationality"];
  bool valid = false;
  if (value.IsNumber() && std::trunc(value.GetNumber()) == value.GetNumber()) {
    HylNationality chosen;
    chosen = value.GetInteger();
    // The closing row is no nationality.
    valid = chosen.GetIndex() < HylNationality::GetCount() - 1;
    if (valid) nationality = value.GetInteger();
  }
  if (!valid) {
    QV_LOG_ERROR(Core::LOG_GAME, c_pFunction, "%s: LanSettings.Nationality must be a nationality's number", path);
    return c_iFailed;
  }
  if (!ReadLuaWideString(settings["PilotName"], m_sLanPilotName) ||
      !ReadLuaWideString(settings["CopilotName"], m_sLanCoPilotName)) {
    QV_LOG_ERROR(Core::LOG_GAME, c_pFunction, "%s: LanSettings.PilotName and CopilotName must be wide strings (L\"...\")",
                 path);
    return c_iFailed;
  }
  return c_iResultOk;
}
