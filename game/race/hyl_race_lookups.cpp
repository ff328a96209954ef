// The race manager's read-only questions over the loaded game database.
#include <algorithm>
#include <cmath>

#include "engine/core/random.h"
#include "engine/core/string_functions.h"
#include "game/race/hyl_race_manager.h"

using Arvenne::String;

namespace {

// The team-driver id of a record as an int.
int TeamId(const TeamData* team) { return team->m_eTeamId.GetIntValue(); }

}  // namespace

// ---- rallies and specials -----------------------------------------------------------

const RallyData* HylRaceManager::GetRallyData(int position) const {
  return position >= 0 ? m_oRallies.GetByIndex(static_cast<uint32_t>(position)) : nullptr;
}

int HylRaceManager::GetRallyIndex(const RallyData* rally) const {
  if (rally == nullptr) return -1;
  int position = 0;
  for (const auto& entry : m_oRallies) {
    if (entry.second == rally) return position;
    ++position;
  }
  return -1;
}

const RallyData* HylRaceManager::FindRallyByCountry(const HylNationality& country) const {
  for (const auto& entry : m_oRallies)
    if (entry.second != nullptr && !entry.second->m_bIsBonus &&
        entry.second->m_eCountry.GetIntValue() == country.GetIntValue())
      return entry.second;
  return nullptr;
}

const RallyData* HylRaceManager::FindRallyByLevel(const String& levelName) const {
  String name = levelName;
  const char* at = std::strchr(name.c_str(), '@');
  if (at != nullptr) name = String(name.c_str(), static_cast<size_t>(at - name.c_str()));
  Arvenne::ToUpper(name);
  for (const auto& entry : m_oRallies) {
    if (entry.second == nullptr) continue;
    for (const String& level : entry.second->m_aLevels)
      if (std::strcmp(level.c_str(), name.c_str()) == 0) return entry.second;
  }
  return nullptr;
}

bool HylRaceManager::FindSpecialIndicesByLeaderboardTable(String tableName, int& rallyIndex,
                                                          int& specialIndex) const {
  int position = 0;
  for (const auto& entry : m_oRallies) {
    const RallyData* rally = entry.second;
    if (rally != nullptr) {
      for (int j = 0; j < rally->GetSpecialCount(); ++j) {
        const SpecialData* special = rally->GetValidSpecial(j);
        if (special != nullptr && std::strcmp(special->m_sLeaderboardTable.c_str(), tableName.c_str()) == 0) {
          rallyIndex = position;
          specialIndex = j;
          return true;
        }
      }
    }
    ++position;
  }
  return false;
}

bool HylRaceManager::FindSpecialByLeaderboardTable(String tableName, const RallyData*& rally,
                                                   const SpecialData*& special) const {
  rally = nullptr;
  special = nullptr;
  int rallyIndex = -1;
  int specialIndex = -1;
  if (!FindSpecialIndicesByLeaderboardTable(tableName, rallyIndex, specialIndex)) return false;
  rally = GetRallyData(rallyIndex);
  special = rally != nullptr ? rally->GetValidSpecial(specialIndex) : nullptr;
  if (rally == nullptr || special == nullptr) {
    rally = nullptr;
    special = nullptr;
    return false;
  }
  return true;
}

// ---- teams, cars, constructors ----------------------------------------------------------

const TeamData* HylRaceManager::FindTeamData(uint32_t teamDriverId) const {
  const Arvenne::Game::ZVFactory<TeamData>& factory =
      teamDriverId < c_uiFakeLegendFirstId ? m_oTeams : m_oFakeLegendTeams;
  for (const auto& entry : factory)
    if (entry.second != nullptr && static_cast<uint32_t>(TeamId(entry.second)) == teamDriverId) return entry.second;
  return nullptr;
}

const TeamData* HylRaceManager::GetCarData(int teamDriverId) const {
  if (const TeamData* team = FindTeamData(static_cast<uint32_t>(teamDriverId))) return team;
  // The default record; null when the database holds none.
  return FindTeamData(1);
}

const CarData* HylRaceManager::GetFallbackCar() const {
  const TeamData* team = GetCarData(1);
  return team != nullptr ? team->GetCar() : nullptr;
}

const TeamData* HylRaceManager::FindTeamOfCar(const CarData* car) const {
  for (const auto& entry : m_oTeams)
    if (entry.second != nullptr && entry.second->GetCar() == car) return entry.second;
  return nullptr;
}

bool HylRaceManager::GetTeamGroup(int teamDriverId, HylTeamGroup& out) const {
  const TeamData* team = GetCarData(teamDriverId);
  if (team == nullptr) return false;
  const int category = team->GetCarCategory().GetIntValue();
  if (category < 0 || category >= c_iCarCategoryCount) return false;
  for (const HylTeamGroup& group : m_aTeamGroups[category]) {
    if (std::find(group.aTeams.begin(), group.aTeams.end(), team) == group.aTeams.end()) continue;
    out.iTeamName = group.iTeamName;
    out.aTeams = group.aTeams;
    return true;
  }
  return false;
}

void HylRaceManager::GetOpponentCandidates(Arvenne::Array<const TeamData*>& out) const {
  out.clear();
  for (const auto& entry : m_oTeams) {
    const TeamData* team = entry.second;
    if (team == nullptr || team->GetCar() == nullptr) continue;
    const int championship = team->GetCar()->m_eCategory.GetIntValue();
    if (championship != 4 && championship != 5) out.push_back(team);
  }
  for (const auto& entry : m_oFakeLegendTeams)
    if (entry.second != nullptr) out.push_back(entry.second);
}

const TeamData* HylRaceManager::PickRandomTeamOfChampionship(const HylChampionships& championship,
                                                             Arvenne::Array<int>& excluded) {
  const int c = championship.GetIntValue();
  Arvenne::Array<const TeamData*> candidates;
  if (c >= 0 && c < m_aTeamsByChampionship.size()) {
    for (const TeamData* team : m_aTeamsByChampionship[c]) {
      if (team->GetCar() == nullptr || team->GetCar()->m_pConstructor == nullptr) continue;
      if (std::find(excluded.begin(), excluded.end(), TeamId(team)) != excluded.end()) continue;
      if (!IsCarAvailable(TeamId(team))) continue;
      candidates.push_back(team);
    }
  }
  excluded.clear();
  if (candidates.empty()) return nullptr;
  const uint32_t u = static_cast<uint32_t>(Arvenne::Core::Random::s_oInstance.Next());
  const double scaled = static_cast<double>(u) * (1.0 / 4294967296.0) * (candidates.size() - 1) + 0.5;
  const int index = std::min(static_cast<int>(scaled), candidates.size() - 1);
  return candidates[index];
}

const TeamData* HylRaceManager::PickAnyTeamOfChampionship(const HylChampionships& championship) {
  Arvenne::Array<int> none;
  return PickRandomTeamOfChampionship(championship, none);
}

const TeamData* HylRaceManager::PickRandomOpponentTeam(const TeamData* player) const {
  if (player == nullptr) return nullptr;
  const int category = player->GetCarCategory().GetIntValue();
  // Legend and bonus cars race against teams derived from the player's.
  const bool derivedOnly = category == 3 || category == 4;
  Arvenne::Array<const TeamData*> sameCar;
  if (derivedOnly && category < m_aTeamsByCarCategory.size())
    for (const TeamData* team : m_aTeamsByCarCategory[category])
      if (team != player && team->GetCar() == player->GetCar()) sameCar.push_back(team);
  const auto isSameCar = [&](const TeamData* team) {
    return std::find(sameCar.begin(), sameCar.end(), team) != sameCar.end();
  };
  Arvenne::Array<const TeamData*> candidates;
  GetOpponentCandidates(candidates);
  Arvenne::Array<const TeamData*> qualifying;
  for (const TeamData* team : candidates) {
    if (team == player || isSameCar(team) || team->GetCarCategory().GetIntValue() != category) continue;
    if (!IsCarAvailable(TeamId(team))) continue;
    if (derivedOnly && team->m_pReferenceTeam != player && !isSameCar(team->m_pReferenceTeam)) continue;
    qualifying.push_back(team);
  }
  if (qualifying.empty()) return nullptr;
  const uint32_t u = static_cast<uint32_t>(Arvenne::Core::Random::s_oInstance.Next());
  return qualifying[static_cast<int>(u % static_cast<uint32_t>(qualifying.size()))];
}

bool HylRaceManager::IsCarAvailable(int teamDriverId) const {
  if (teamDriverId < 0 || teamDriverId >= c_iTeamDriverIdCount) return false;
  const TeamData* team = GetCarData(teamDriverId);
  return team != nullptr && team->GetCar() != nullptr;
}

const CarData* HylRaceManager::FindCarByName(Arvenne::StringId name) const {
  if (!name.IsValid()) return nullptr;
  for (const auto& entry : m_oCars)
    if (Arvenne::Core::StrICmp(entry.first.c_str(), name.c_str()) == 0) return entry.second;
  return nullptr;
}

const CarParameterRanges* HylRaceManager::GetCarTuningRanges(const CarData* car) const {
  return car != nullptr ? FindCarTuningRangesByChampionship(car->m_eCategory) : nullptr;
}

const CarParameterRanges* HylRaceManager::FindCarTuningRangesByChampionship(
    const HylChampionships& championship) const {
  for (const auto& entry : m_oCarParameterRanges) {
    const CarParameterRanges* ranges = entry.second;
    if (ranges == nullptr) continue;
    for (int i = ranges->m_aCarCategories.size() - 1; i >= 0; --i)
      if (ranges->m_aCarCategories[i].GetIntValue() == championship.GetIntValue()) return ranges;
  }
  return nullptr;
}

const ConstructorData* HylRaceManager::GetConstructorOfTeam(const TeamData* team) const {
  return team != nullptr && team->GetCar() != nullptr ? team->GetCar()->m_pConstructor : nullptr;
}

const ConstructorData* HylRaceManager::FindConstructorByManufacturer(int manufacturer) const {
  for (const auto& entry : m_oConstructors)
    if (entry.second != nullptr && entry.second->m_eID.GetIntValue() == manufacturer) return entry.second;
  return nullptr;
}

String HylRaceManager::GetWheelName(const CarData* car, int wheelPosition, int tyreType) const {
  if (car == nullptr) return String();
  int index = tyreType;
  if (car->m_aWheels.size() >= 4 && (wheelPosition == 2 || wheelPosition == 3)) index += 3;
  if (index < 0 || index >= car->m_aWheels.size()) return String();
  return car->m_aWheels[index];
}

String HylRaceManager::GetWheelNameByCarIndex(int carIndex, int wheelPosition, int tyreType) const {
  const CarData* car = carIndex >= 0 ? m_oCars.GetByIndex(static_cast<uint32_t>(carIndex)) : nullptr;
  return GetWheelName(car, wheelPosition, tyreType);
}

void HylRaceManager::GetCarWipersLimit(int carIndex, float out[4]) const {
  const CarData* car = carIndex >= 0 ? m_oCars.GetByIndex(static_cast<uint32_t>(carIndex)) : nullptr;
  const bool four = car != nullptr && car->m_aWipersLimit.size() == 4;
  for (int i = 0; i < 4; ++i) out[i] = four ? car->m_aWipersLimit[i] : 0.0f;
}

// ---- tyres ------------------------------------------------------------------------------------

const TyreData* HylRaceManager::FindTyreData(const HylTyreType& type, const CarData* car, const HylTyreSubType& subType,
                                             const HylTyreCompound& compound) const {
  for (const auto& entry : m_oTyres)
    if (entry.second != nullptr && entry.second->IsCompatible(type, subType, compound, car)) return entry.second;
  return nullptr;
}

const TyreData* HylRaceManager::GetDefaultTyreData(int tyreType, const CarData* car) const {
  const HylTyreSubType any = HylTyreSubType::FromValue(6);
  switch (tyreType) {
    case 0:
    case 1:
      return FindTyreData(HylTyreType::FromValue(tyreType), car, any, HylTyreCompound::FromValue(0));
    case 2:
      return FindTyreData(HylTyreType::FromValue(2), car, any, HylTyreCompound::FromValue(3));
    default:
      return nullptr;
  }
}

const TyreData* HylRaceManager::PickTyre(const SpecialData* special, const CarData* car) const {
  Arvenne::Array<const SpecialData*> specials;
  if (special != nullptr) specials.push_back(special);
  return PickTyreForSpecials(specials, car);
}

const TyreData* HylRaceManager::PickTyreForSpecials(const Arvenne::Array<const SpecialData*>& specials,
                                                    const CarData* car) const {
  if (specials.empty() || specials[0] == nullptr) return nullptr;
  const int type = specials[0]->m_eTyreType.GetIntValue();
  // The soft-tyre range: no career, so no skill bonus.
  float range = 0.0f;
  for (const TyreSurfaceConfig& surface : m_xAutoSelect.m_aSurfaces)
    if (surface.m_eType.GetIntValue() == type) {
      range = surface.m_fBaseLength;
      break;
    }
  const float wetness = GetEventMaxWetness();
  float length = 0.0f;
  for (const SpecialData* special : specials)
    if (special != nullptr) length += special->m_fLength;
  HylTyreSubType subType = HylTyreSubType::FromValue(6);
  HylTyreCompound compound = HylTyreCompound::FromValue(7);
  if (type == 2) {
    compound = HylTyreCompound::FromValue(3);
  } else if (wetness >= m_xAutoSelect.m_fMinWetnessForWetTyres && type == 0) {
    subType = HylTyreSubType::FromValue(1);
  } else {
    compound = HylTyreCompound::FromValue(range > 0.0f && range <= length ? 2 : 0);
  }
  return FindTyreData(HylTyreType::FromValue(type), car, subType, compound);
}

// ---- other values ----------------------------------------------------------------------------

HylDamageDifficulty HylRaceManager::GetDamageDifficulty() const {
  if (m_eGameMode.GetIntValue() == 7) return m_eOnlineDamageDifficulty;
  return HylDamageDifficulty::FromValue(2);
}

Arvenne::Math::Vector3 HylRaceManager::GetVelocityLossRatios(float carSpeed) const {
  for (int i = 0; i + 1 < m_aVelocityLoss.size(); ++i) {
    const HylVelocityLossKey& a = m_aVelocityLoss[i];
    const HylVelocityLossKey& b = m_aVelocityLoss[i + 1];
    if (!(a.fCarSpeed <= carSpeed && carSpeed < b.fCarSpeed)) continue;
    const float t = (carSpeed - a.fCarSpeed) / (b.fCarSpeed - a.fCarSpeed);
    const auto mix = [t](float from, float to) {
      return std::clamp(from + (to - from) * t, std::min(from, to), std::max(from, to));
    };
    return Arvenne::Math::Vector3(mix(a.fRatioA, b.fRatioA), mix(a.fRatioB, b.fRatioB), mix(a.fRatioC, b.fRatioC));
  }
  return Arvenne::Math::V_VECTOR3_0;
}
