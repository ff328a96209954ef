// The race manager's start-up: the game database loaded in its fixed order,
// with the checks the rest of the game relies on, and the team tables.
#include "game/race/hyl_race_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/core/string_enumeration.h"
#include "engine/filesystem/path.h"
#include "engine/lua/lua_object.h"
#include "engine/lua/lua_script.h"
#include "engine/memory/memory.h"
#include "game/enums/sound_enums.h"
#include "racing/vehicle/vehicle.h"

using Arvenne::String;
using Arvenne::StringId;
using Arvenne::c_iResultFail;
using Arvenne::c_iResultFileOpen;
using Arvenne::c_iResultOk;
namespace Core = Arvenne::Core;

HylRaceManager* HylRaceManager::s_pSingletonInstance = nullptr;

namespace {

constexpr const char* c_szFunction = "HylRaceManager::Create";

// Where a collision touched a car, as scripts name it.
const Core::StringEnumerator c_aCollisionLocations[] = {
    {0, "Right"},          {1, "Left"},           {2, "Front"},           {3, "Rear"},           {4, "FrontLeft"},
    {5, "FrontRight"},     {6, "RearLeft"},       {7, "RearRight"},       {8, "WheelFrontLeft"}, {9, "WheelFrontRight"},
    {10, "WheelRearLeft"}, {11, "WheelRearRight"}, {12, "Top"},          {13, "Bottom"},        {14, "The end"},
};

template <class T>
bool LoadFactory(Arvenne::Game::ZVFactory<T>& factory, const char* file, const char* table) {
  return factory.MorphLoadFromFile(String(file), String(table), false);
}

// Sets a script global to nil.
void ClearGlobal(const char* name) {
  if (Core::LuaScript* script = Core::LuaScript::GetInstance()) script->DoString(Arvenne::Sprintf("%s = nil", name));
}

}  // namespace

HylRaceManager::HylRaceManager() {
  for (auto& row : m_afDamage)
    for (float& value : row) value = -1.0f;
}

HylRaceManager::~HylRaceManager() {
  if (s_pSingletonInstance == this) s_pSingletonInstance = nullptr;
  if (m_bContextInstalled && HylFactoryContext::Get() == this) HylFactoryContext::Install(m_pPreviousContext);
  delete m_pImpactSounds;
}

void HylRaceManager::RegisterScriptEnumerations(bool late) {
  if (!late) {
    // The tyre tables scripts and configuration files name.
    HylTyreType::LuaRegister();
    HylTyreSubType::LuaRegister();
    HylTyreCompound::LuaRegister();
    HylTrainingCategory::LuaRegister();
    HylCarShape::LuaRegister();
    HylContentType::LuaRegister();
    // The value tables the factory files name their values through; the
    // game publishes them nowhere before its database loads.
    HylImpactMaterial::LuaRegister();
    HylSurfaceTypes::LuaRegister();
    HylNationality::LuaRegister();
    HylDirtType::LuaRegister();
    HylChampionships::LuaRegister();
    HylCarCategory::LuaRegister();
    HYLLegendCategory::LuaRegister();
    HylWheelDrive::LuaRegister();
    HylManufacturersId::LuaRegister();
    HylStageTypes::LuaRegister();
    HylSpeedPerCountry::LuaRegister();
    HylTeamDriversId::LuaRegister();
    // The set-up tables too: the parameter files name them.
    HylCarTuningCategory::LuaRegister();
    HylCarTuningParameter::LuaRegister();
    return;
  }
  HylCarTuningCategory::LuaRegister();
  HylCarTuningParameter::LuaRegister();
  Core::StringEnumeration::LuaRegister("CollisionLocation", c_aCollisionLocations,
                                       static_cast<uint32_t>(std::size(c_aCollisionLocations)));
  HylTyrePosition::LuaRegister();
  HylDynaModifierProp::LuaRegister();
}

int HylRaceManager::Create(Arvenne::Game::BaseObject* parent, const Desc* desc) {
  if (const int result = Tz5RaceManager::Create(parent, desc); result != c_iResultOk) return result;
  s_pSingletonInstance = this;
  if (!m_bContextInstalled) {
    m_pPreviousContext = HylFactoryContext::Install(this);
    m_bContextInstalled = true;
  }
  const char* file = "";
  const char* table = "";
  const int result = RunCreateSteps(file, table);
  if (result != c_iResultOk)
    QV_LOG_ERROR(Core::LOG_COMMON, c_szFunction, "Start-up failed (0x%x) reading %s%s%s", result, file,
                 table[0] != '\0' ? ", table " : "", table);
  return result;
}

int HylRaceManager::RunCreateSteps(const char*& file, const char*& table) {
  const auto step = [&](const char* stepFile, const char* stepTable) {
    file = stepFile;
    table = stepTable;
  };
  const auto skipped = [](const char* what) {
    QV_LOG_INFO(Core::LOG_COMMON, c_szFunction, "%s skipped: not built", what);
  };
  RegisterScriptEnumerations(false);

  step("TUNING:/FACTORIES/IMPACTSOUNDS.CFG", "ImpactSounds");
  if (m_pImpactSounds == nullptr)
    m_pImpactSounds = QV_NEW(Arvenne::Memory::OT_GameProject) Arvenne::Game::ZVFactory<HylImpactSoundParameter>();
  if (!LoadFactory(*m_pImpactSounds, file, table)) return c_iResultFail;

  step("TUNING:/FACTORIES/RALLIES.CFG", "ParModifiers");
  if (const int result = LoadParModifiers(); result != c_iResultOk) return result;

  step("TUNING:/FACTORIES/RALLIES.CFG", "Rallies");
  if (!LoadFactory(m_oRallies, file, table)) return c_iResultFail;
  Arvenne::Array<const RallyData*> baseRallies;
  for (const auto& entry : m_oRallies) baseRallies.push_back(entry.second);
  step("TUNING:/FACTORIES/BONUS_RALLIES.CFG", "Rallies");
  if (!LoadFactory(m_oRallies, file, table) || m_oRallies.empty()) return c_iResultFail;
  int position = 0;
  for (const auto& entry : m_oRallies) {
    RallyData* rally = entry.second;
    if (rally != nullptr) {
      rally->m_iIndex = position;
      if (std::find(baseRallies.begin(), baseRallies.end(), rally) == baseRallies.end()) {
        rally->m_bIsBonus = true;
        // Every base rally sorts before every bonus rally.
        if (position < baseRallies.size()) return c_iResultFail;
      }
    }
    ++position;
  }

  step("TUNING:/FACTORIES/CONSTRUCTORS.CFG", "Constructors");
  if (!LoadFactory(m_oConstructors, file, table) || m_oConstructors.empty()) return c_iResultFail;

  step("TUNING:/FACTORIES/CARS.CFG", "Cars");
  if (!LoadFactory(m_oCars, file, table) || m_oCars.empty()) return c_iResultFail;
  const Core::StringEnumerator* ghost = m_oCars.FindEnumerator(CarData::c_szGhostName);
  if (ghost == nullptr) return c_iResultFail;
  m_iGhostCarIndex = ghost->m_iValue;

  step("TUNING:/FACTORIES/TYRES.CFG", "Setups");
  if (!LoadFactory(m_oTyres, file, table) || m_oTyres.empty()) return c_iResultFail;
  step("TUNING:/FACTORIES/TYRES.CFG", "AutoSelectConfig");
  if (const int result = m_xAutoSelect.Load(file); result != c_iResultOk) return result;

  skipped("The local ghost buffer");

  m_aTeamsByChampionship.resize(c_iChampionshipCount);
  m_aTeamsByCarCategory.resize(c_iCarCategoryCount);
  m_aConstructorsByChampionship.resize(c_iChampionshipCount);

  step("TUNING:/FACTORIES/TEAMS.CFG", "Teams");
  if (!LoadFactory(m_oTeams, file, table) || m_oTeams.empty()) return c_iResultFail;
  step("TUNING:/FACTORIES/TEAMS.CFG", "FakeLegendTeams");
  if (!LoadFactory(m_oFakeLegendTeams, file, table) || m_oFakeLegendTeams.empty()) return c_iResultFail;

  skipped("The tyre gameplay settings (TUNING:/TYRESGAMEPLAYSETTINGS.CFG) and the gameplay settings "
          "(TUNING:/GAMEPLAYSETTINGS.CFG)");

  BuildTeamTables();
  RegisterScriptEnumerations(true);

  step("TUNING:/FACTORIES/CARPARAMETERS.CFG", "CarTuningParameters");
  if (!LoadFactory(m_oCarParameters, file, table) || m_oCarParameters.size() != c_iCarParameterCount)
    return c_iResultFail;
  step("TUNING:/FACTORIES/CARPARAMETERSRANGES.CFG", "CarTuningParametersRanges");
  if (!LoadFactory(m_oCarParameterRanges, file, table)) return c_iResultFail;
  CompleteCarParameterRanges();

  step("TUNING:/FACTORIES/PACENOTES/PACENOTES.CFG", "PaceNotes");
  if (!LoadFactory(m_oPaceNotes, file, table) || m_oPaceNotes.empty()) return c_iResultFail;
  step("TUNING:/FACTORIES/PACENOTES/PACENOTES.CFG", "AdditionalInformation");
  if (!LoadFactory(m_oAdditionalInformation, file, table) || m_oAdditionalInformation.empty()) return c_iResultFail;
  step("TUNING:/FACTORIES/PACENOTES/PACENOTES.CFG", "PaceNotesMerging");
  if (!LoadFactory(m_oPaceNotesMerging, file, table) || m_oPaceNotesMerging.empty()) return c_iResultFail;

  skipped("The pace-note blocks (TUNING:/FACTORIES/PACENOTES/PACENOTEBLOCKS.CFG)");

  step("", "CarFactory");
  if (const int result = m_oCars.LuaRegister("CarFactory"); result != c_iResultOk) return result;

  step("TUNING:/Dev_PlayerRaceProfile.cfg", "Dev_PlayerRaceProfile");
  if (const int result = LoadDevPlayerProfile(); result != c_iResultOk) return result;

  step("TUNING:/OFFROADSHAKECAMCONFIG.CFG", "OffroadShakeCamConfigTemp");
  if (const int result = LoadOffroadShakeCamConfig(); result != c_iResultOk) return result;

  // The developer profile is held by its values until race player profiles
  // exist; its id is 0 and no game profile renames it.
  ClearGlobal("TempHylDevPlayerProfile");

  step("TUNING:/DAMAGESETTINGS.CFG", "TempHylDamageSettings");
  if (const int result = LoadDamageSettings(); result != c_iResultOk) return result;
  for (const auto& row : m_afDamage)
    for (const float value : row)
      if (!(value >= 0.0f)) return c_iResultFail;

  skipped("The AI delta times (TUNING:/AIDELTATIMES.CFG), the stats sections (TUNING:/STATS/SECTIONS.CFG) "
          "and the AI par times (TUNING:/AIPARS.CFG)");
  skipped("The collide modifiers (TUNING:/COLLIDEMODIFIERS.CFG)");
  file = "";
  table = "";
  return c_iResultOk;
}

int HylRaceManager::LoadParModifiers() {
  Core::LuaScript* script = Core::LuaScript::GetInstance();
  if (script == nullptr) return c_iResultFail;
  if (const int result = script->DoFile(Core::VirtualPath("TUNING:/FACTORIES/RALLIES.CFG"), "TempParModifiers");
      result != c_iResultOk)
    return result;
  const LuaPlus::LuaObject curve = script->GetGlobal("TempParModifiers").RawGetByName("ParModifiers");
  lua_State* L = curve.GetCState();
  m_bParModifiersRead = false;
  if (L != nullptr) {
    curve.PushValue(L);
    m_bParModifiersRead = m_oParModifiers.Load(L, -1);
    lua_pop(L, 1);
  }
  if (!m_bParModifiersRead) return c_iResultFileOpen;
  ClearGlobal("TempParModifiers");
  return c_iResultOk;
}

int HylRaceManager::LoadDevPlayerProfile() {
  Core::LuaScript* script = Core::LuaScript::GetInstance();
  if (script == nullptr) return c_iResultFail;
  if (const int result = script->DoFile(Core::VirtualPath("TUNING:/Dev_PlayerRaceProfile.cfg"),
                                        "TempHylDevPlayerProfile");
      result != c_iResultOk)
    return result;
  const LuaPlus::LuaObject profile = script->GetGlobal("TempHylDevPlayerProfile").RawGetByName("Dev_PlayerRaceProfile");
  if (!profile.IsTable()) return c_iResultOk;
  const LuaPlus::LuaObject name = profile.RawGetByName("Name");
  if (name.IsWString()) m_sDevPlayerName = Arvenne::WString(name.GetWString());
  const LuaPlus::LuaObject car = profile.RawGetByName("Car");
  if (car.IsInteger()) {
    const int index = car.GetInteger();
    m_pDevPlayerCar = index >= 0 ? m_oCars.GetByIndex(static_cast<uint32_t>(index)) : nullptr;
    m_pDevPlayerTyre = GetDefaultTyreData(0, m_pDevPlayerCar);
  }
  return c_iResultOk;
}

void HylRaceManager::BuildTeamTables() {
  for (auto& groups : m_aTeamGroups) groups.clear();
  for (auto& list : m_aTeamsByChampionship) list.clear();
  for (auto& list : m_aTeamsByCarCategory) list.clear();
  for (auto& list : m_aConstructorsByChampionship) list.clear();
  for (const auto& entry : m_oTeams) {
    const TeamData* team = entry.second;
    if (team == nullptr || team->GetCar() == nullptr) continue;
    const int championship = team->GetCar()->m_eCategory.GetIntValue();
    if (championship < 0 || championship >= c_iChampionshipCount) continue;
    m_aTeamsByChampionship[championship].push_back(team);
    const int category = team->GetCarCategory().GetIntValue();
    if (category >= 0 && category < c_iCarCategoryCount) {
      m_aTeamsByCarCategory[category].push_back(team);
      Arvenne::Array<HylTeamGroup>& groups = m_aTeamGroups[category];
      HylTeamGroup* group = nullptr;
      for (HylTeamGroup& candidate : groups)
        if (candidate.iTeamName == team->m_iTeamName) group = &candidate;
      if (group != nullptr) {
        group->aTeams.push_back(team);
      } else {
        HylTeamGroup added;
        added.iTeamName = team->m_iTeamName;
        added.aTeams.push_back(team);
        groups.push_back(added);
      }
    }
    const ConstructorData* constructor = team->GetCar()->m_pConstructor;
    if (championship != 0 && constructor != nullptr) {
      Arvenne::Array<const ConstructorData*>& list = m_aConstructorsByChampionship[championship];
      if (std::find(list.begin(), list.end(), constructor) == list.end()) list.push_back(constructor);
    }
  }
  // Stable sorts: equal keys keep the team factory's order.
  const auto memberKey = [](const TeamData* team) {
    return team->m_bHighlighted ? -1LL : static_cast<long long>(team->m_iPilotIndexInTeam);
  };
  const auto smallestOrder = [](const HylTeamGroup& group) {
    int32_t smallest = TeamData::c_iUnsetIndex;
    for (const TeamData* team : group.aTeams) smallest = std::min(smallest, team->m_iOrderIndex);
    return smallest;
  };
  for (auto& groups : m_aTeamGroups) {
    for (HylTeamGroup& group : groups)
      std::stable_sort(group.aTeams.begin(), group.aTeams.end(),
                       [&](const TeamData* a, const TeamData* b) { return memberKey(a) < memberKey(b); });
    std::stable_sort(groups.begin(), groups.end(), [&](const HylTeamGroup& a, const HylTeamGroup& b) {
      return smallestOrder(a) < smallestOrder(b);
    });
  }
}

void HylRaceManager::CompleteCarParameterRanges() {
  // Only when every championship is listed by exactly one ranges record.
  CarParameterRanges* byChampionship[c_iChampionshipCount] = {};
  for (const auto& entry : m_oCarParameterRanges) {
    CarParameterRanges* ranges = entry.second;
    if (ranges == nullptr) continue;
    for (const HylChampionships& championship : ranges->m_aCarCategories) {
      const int value = championship.GetIntValue();
      if (value < 0 || value >= c_iChampionshipCount) continue;
      if (byChampionship[value] != nullptr && byChampionship[value] != ranges) return;
      byChampionship[value] = ranges;
    }
  }
  for (CarParameterRanges* ranges : byChampionship)
    if (ranges == nullptr) return;
  const CarParameterRanges* base = byChampionship[0];
  for (int c = 1; c < c_iChampionshipCount; ++c) {
    CarParameterRanges* ranges = byChampionship[c];
    if (ranges == base) continue;
    for (int p = 0; p < c_iCarParameterCount; ++p)
      if (!ranges->m_aEntries[p].m_bIsSet) ranges->m_aEntries[p] = base->m_aEntries[p];
  }
}

int HylRaceManager::Destroy() {
  if (const int result = Tz5RaceManager::Destroy(); result != c_iResultOk) return result;
  if (s_pSingletonInstance == this) s_pSingletonInstance = nullptr;
  if (m_bContextInstalled) {
    if (HylFactoryContext::Get() == this) HylFactoryContext::Install(m_pPreviousContext);
    m_bContextInstalled = false;
    m_pPreviousContext = nullptr;
  }
  delete m_pImpactSounds;
  m_pImpactSounds = nullptr;
  return c_iResultOk;
}

Arvenne::Racing::Tz5Vehicle* HylRaceManager::GetVehicleById(int id) {
  for (Arvenne::Racing::Tz5Vehicle* vehicle : GetVehicles())
    if (vehicle != nullptr && vehicle->GetIdentifier() == id) return vehicle;
  return nullptr;
}

Arvenne::Racing::Tz5Vehicle* HylRaceManager::GetVehicleByPlayerIndex(int playerIndex) {
  for (Arvenne::Racing::Tz5Vehicle* vehicle : GetVehicles())
    if (vehicle != nullptr && vehicle->GetPlayerIndex() == playerIndex) return vehicle;
  return nullptr;
}
