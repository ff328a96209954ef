#include "game/factory/team_data.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/string_functions.h"
#include "engine/locale/locale_manager.h"
#include "engine/lua/lua_object.h"
#include "game/enums/car_enums.h"
#include "game/factory/car_data.h"
#include "game/factory/hyl_factory_context.h"
#include "game/factory/rally_data.h"

using Arvenne::Game::FactoryElement;

namespace {

constexpr FactoryElement::Need c_eRequired = FactoryElement::E_REQUIRED;
constexpr int c_iGameModeCareer = 3;

}  // namespace

void TeamData::Reset() {
  m_oName = Arvenne::StringId();
  m_eTeamId = HylTeamDriversId::FromValue(0);
  m_iTeamName = 0;
  m_xPilot = TeamMemberInfo();
  m_xCopilot = TeamMemberInfo();
  m_eChampionship = HylChampionships::FromValue(0);
  m_sServicePark.clear();
  m_sHeadQuartersChunk.clear();
  m_xRallies.ClearFlags();
  m_iStickerNumber = 0;
  m_xTeamColor = Arvenne::Core::O_WHITE;
  m_bHighlighted = false;
  m_iOrderIndex = c_iUnsetIndex;
  m_iPilotIndexInTeam = c_iUnsetIndex;
  m_pReferenceTeam = nullptr;
  m_xPilotLevels = HylPilotLevels();
  m_pCar = nullptr;
}

bool TeamData::Load(const FactoryElement& element, Arvenne::StringId name) {
  m_oName = name;
  const HylFactoryContext* context = HylFactoryContext::Get();

  Arvenne::String reference;
  if (element.ReadString("ReferenceTeam", reference)) {
    const Arvenne::Game::ZVFactory<TeamData>* teams = context ? context->GetTeamFactory() : nullptr;
    const TeamData* base = teams ? teams->FindByName(reference.c_str()) : nullptr;
    if (base == nullptr) {
      element.Note("ReferenceTeam", Arvenne::Sprintf("names no loaded team (\"%s\")", reference.c_str()));
      return false;
    }
    *this = *base;
    m_pReferenceTeam = base;
    m_oName = name;
    if (!element.ReadEnum("TeamID", m_eTeamId, c_eRequired)) return false;
    if (!BuildPilotCopilot(element, false)) return false;
    if (!BuildPilotLevels(element)) return false;
    return BuildTeamColor(element, name);
  }

  if (!element.ReadLocaId("TeamName", m_iTeamName, c_eRequired)) return false;
  if (!element.ReadEnum("TeamID", m_eTeamId, c_eRequired)) return false;
  element.ReadBool("HighlightedTeam", m_bHighlighted);
  element.ReadInt("PilotIndexInTeam", m_iPilotIndexInTeam);
  Arvenne::String car;
  if (!element.ReadString("Car", car, c_eRequired)) return false;
  const Arvenne::Game::ZVFactory<CarData>* cars = context ? context->GetCarFactory() : nullptr;
  m_pCar = cars ? cars->FindByName(car.c_str()) : nullptr;
  if (m_pCar == nullptr) {
    element.Note("Car", Arvenne::Sprintf("names no loaded car (\"%s\")", car.c_str()));
    return false;
  }
  m_eChampionship = m_pCar->m_eCategory;
  element.ReadInt("TeamOrderIndex", m_iOrderIndex);
  const int championship = m_eChampionship.GetIntValue();
  if ((championship == 4 || championship == 5) && !element.ReadInt("LegendIndex", m_iOrderIndex, c_eRequired))
    return false;
  if (!element.ReadString("HeadQuartersChunk", m_sHeadQuartersChunk, c_eRequired)) return false;
  if (!element.ReadString("ServicePark", m_sServicePark, c_eRequired)) return false;
  if (!BuildPilotCopilot(element, true)) return false;

  const LuaPlus::LuaObject rallies = element.Get("Rallies");
  bool anyName = false;
  if (rallies.IsTable())
    for (LuaPlus::LuaTableIterator it(rallies); it; it.Next()) anyName = anyName || it.GetValue().IsString();
  if (anyName) {
    m_xRallies.ClearFlags();
    const Arvenne::Game::ZVFactory<RallyData>* factory = context ? context->GetRallyFactory() : nullptr;
    for (LuaPlus::LuaTableIterator it(rallies); it; it.Next()) {
      if (!it.GetValue().IsString()) continue;
      const char* rally = it.GetValue().GetString();
      const int position = factory ? factory->IndexOf(Arvenne::StringId(rally)) : -1;
      if (position < 0) {
        element.Note("Rallies", Arvenne::Sprintf("names no loaded rally (\"%s\")", rally));
        return false;
      }
      // The set holds 32 rallies; a later one cannot be entered.
      if (position >= 32) {
        element.Note("Rallies", Arvenne::Sprintf("rally \"%s\" is rally %d; the set holds 32", rally, position + 1));
        return false;
      }
      m_xRallies.RaiseFlagId(static_cast<uint32_t>(position));
    }
  } else {
    m_xRallies.RaiseFlag(0xFFFFFFFFu);
  }

  if (!element.ReadInt("StickerNumber", m_iStickerNumber, c_eRequired)) return false;
  if (!BuildPilotLevels(element)) return false;
  return BuildTeamColor(element, name);
}

bool TeamData::BuildMember(const FactoryElement& member, TeamMemberInfo& info, bool pilot, bool readSkin) {
  if (!member.IsTable()) {
    member.Note("", "missing");
    return false;
  }
  if (!member.ReadEnum("Country", info.eNationality, c_eRequired)) return false;
  const LuaPlus::LuaObject localised = member.Get("Name");
  if (localised.IsNumber()) {
    QV_LOG_WARNING(Arvenne::Core::LOG_COMMON, "TeamData::BuildPilotCopilot",
                   "TEAMS.CFG: Do not use loca Name. Set directly FirstName and LastName (%s)", m_oName.c_str());
    const Arvenne::Core::LocaleManager* locale = Arvenne::Core::LocaleManager::GetInstance();
    const char16_t* text = locale ? locale->GetString16(localised.GetInteger()) : nullptr;
    info.sFullName = text ? Arvenne::WString(text) : Arvenne::WString();
    const uint64_t blank = info.sFullName.find(u' ');
    if (blank != Arvenne::WString::npos) {
      info.sFirstName = Arvenne::WString(info.sFullName.c_str(), static_cast<uint64_t>(blank));
      info.sLastName = Arvenne::WString(info.sFullName.c_str() + blank + 1);
    } else {
      info.sFirstName = info.sLastName = info.sFullName;
    }
  } else {
    if (!member.ReadWString("FirstName", info.sFirstName, c_eRequired)) return false;
    if (!member.ReadWString("LastName", info.sLastName, c_eRequired)) return false;
    member.ReadString("PathLastName", info.sPathName);
    if (info.sPathName.empty()) info.sPathName = Arvenne::ConvertWideCharToASCII(info.sLastName);
    info.sFullName = info.sFirstName;
    info.sFullName += u' ';
    info.sFullName += info.sLastName;
  }
  if (pilot && readSkin && !member.ReadString("Skin", info.sSkin, c_eRequired)) return false;
  if (!pilot) member.ReadBool("Female", info.bFemale);
  return true;
}

bool TeamData::BuildPilotCopilot(const FactoryElement& element, bool readSkin) {
  return BuildMember(element.Sub("PilotInfo"), m_xPilot, true, readSkin) &&
         BuildMember(element.Sub("CopilotInfo"), m_xCopilot, false, readSkin);
}

bool TeamData::BuildPilotLevels(const FactoryElement& element) {
  const FactoryElement levels = element.Sub("PilotLevel");
  if (!levels.IsTable()) {
    element.Note("PilotLevel", "missing");
    return false;
  }
  HylPilotLevels& l = m_xPilotLevels;
  return levels.ReadInt("Global", l.iGlobal, c_eRequired) && levels.ReadInt("Limit", l.iLimit, c_eRequired) &&
         levels.ReadInt("LevelSnow", l.iLevelSnow, c_eRequired) &&
         levels.ReadInt("LevelTarmac", l.iLevelTarmac, c_eRequired) &&
         levels.ReadInt("LevelGravel", l.iLevelGravel, c_eRequired) &&
         levels.ReadInt("HighSpeed", l.iHighSpeed, c_eRequired) &&
         levels.ReadInt("MiddleSpeed", l.iMiddleSpeed, c_eRequired) &&
         levels.ReadInt("LowSpeed", l.iLowSpeed, c_eRequired) &&
         levels.ReadInt("Fiability", l.iFiability, c_eRequired);
}

bool TeamData::BuildTeamColor(const FactoryElement& element, Arvenne::StringId name) {
  Arvenne::String text;
  if (!element.ReadString("TeamColor", text)) return true;
  const char* digits = text.c_str();
  if (*digits == '#') ++digits;
  if (std::strlen(digits) != 6) {
    QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, "TeamData::BuildTeamColor", "Wrong TeamColor for team %s", name.c_str());
    return true;
  }
  Arvenne::Core::Color32 color(0, 0, 0, 255);
  uint8_t* channels[3] = {&color.m_uiRed, &color.m_uiGreen, &color.m_uiBlue};
  for (int i = 0; i < 3; ++i) {
    const char pair[3] = {digits[2 * i], digits[2 * i + 1], '\0'};
    *channels[i] = static_cast<uint8_t>(std::strtol(pair, nullptr, 16));
  }
  m_xTeamColor = color;
  return true;
}

HylCarCategory TeamData::GetCarCategory() const {
  if (m_pCar != nullptr) return m_pCar->m_eCarCategory;
  if (m_pReferenceTeam != nullptr && m_pReferenceTeam->m_pCar != nullptr)
    return m_pReferenceTeam->m_pCar->m_eCarCategory;
  return HylCarCategory::FromValue(5);
}

bool TeamData::MatchesCarCategory(const HylCarCategory& category, const HYLLegendCategory& legendCategory,
                                  const TeamData* other) const {
  const int asked = category.GetIntValue();
  if (asked == 5) return true;
  if (m_pCar == nullptr || m_pCar->m_eCarCategory.GetIntValue() != asked) return false;
  bool otherMatches = false;
  if (other != nullptr) otherMatches = other->GetCarCategory().GetIntValue() == asked;
  if ((asked == 3 || asked == 4) && legendCategory.GetIntValue() != 15 && otherMatches)
    return m_pCar->m_eLegendCategory.GetIntValue() == legendCategory.GetIntValue();
  return true;
}

bool TeamData::TakesPartInRally(int32_t rallyIndex) const {
  const HylFactoryContext* context = HylFactoryContext::Get();
  if (context == nullptr || context->GetGameMode().GetIntValue() != c_iGameModeCareer) return true;
  return rallyIndex >= 0 && rallyIndex < 32 && m_xRallies.IsSet(rallyIndex);
}

Arvenne::WString TeamData::GetDisplayLabel() const {
  const Arvenne::Core::LocaleManager* locale = Arvenne::Core::LocaleManager::GetInstance();
  if (locale == nullptr || m_pCar == nullptr) return Arvenne::WString();
  const char16_t* shape = locale->GetString16(static_cast<int>(m_pCar->m_eShape.GetData()));
  Arvenne::WString label = shape ? Arvenne::WString(shape) : Arvenne::WString();
  label += u" - ";
  label += m_xPilot.sLastName;
  return label;
}

Arvenne::String TeamData::GetCarPackName() const {
  if (m_pCar == nullptr) return Arvenne::String();
  return Arvenne::ToUpper(m_pCar->m_sLiveryQaclog.empty() ? m_pCar->m_sCustomPacName : m_pCar->m_sLiveryQaclog);
}
