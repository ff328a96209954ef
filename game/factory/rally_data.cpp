#include "game/factory/rally_data.h"

#include <cstring>

#include "engine/core/log.h"
#include "engine/core/string_functions.h"
#include "engine/filesystem/path.h"
#include "engine/lua/lua_object.h"
#include "game/factory/hyl_factory_context.h"

using Arvenne::Game::FactoryElement;
using Arvenne::Game::FactoryReport;

namespace {

constexpr FactoryElement::Need c_eRequired = FactoryElement::E_REQUIRED;
constexpr int c_iSuperSpecial = 2;

}  // namespace

bool HylLevelVariation::Load(lua_State* L, int index) { return Load(FactoryElement(LuaPlus::LuaObject(L, index))); }

bool HylLevelVariation::Load(const FactoryElement& element) {
  return element.ReadString("TempName", m_sTempName, c_eRequired) &&
         element.ReadLocaId("Name", m_iName, c_eRequired) &&
         element.ReadStringList("Chunks", m_aChunks, c_eRequired);
}

RallyData::RallyData()
    : m_eCountry(HylNationality::FromValue(84)),
      m_eDirtType(HylDirtType::FromValue(3)),
      m_eSpeedPerCountry(HylSpeedPerCountry::FromValue(1)) {}

bool RallyData::Load(const FactoryElement& element, Arvenne::StringId name) {
  m_oName = name;
  if (!element.ReadLocaId("Name", m_iName, c_eRequired)) return false;
  if (!element.ReadLocaId("CountryLoca", m_iCountryLoca, c_eRequired)) return false;
  if (!element.ReadLocaId("DescLoca", m_iDescLoca, c_eRequired)) return false;
  if (!element.ReadString("SkinName", m_sSkinName, c_eRequired)) return false;
  if (!element.ReadInt("Date", m_iDate, c_eRequired)) return false;
  if (!element.ReadEnum("Country", m_eCountry, c_eRequired)) return false;
  if (!element.ReadEnum("DirtType", m_eDirtType, c_eRequired)) return false;
  const LuaPlus::LuaObject specials = element.Get("Specials");
  if (!specials.IsTable()) {
    element.Note("Specials", specials.IsNil() ? "missing" : "is no table of specials");
    return false;
  }
  if (!element.ReadString("SkinSet", m_sSkinSet, c_eRequired)) return false;

  m_aSpecials.clear();
  int position = 0;
  for (LuaPlus::LuaTableIterator it(specials); it; it.Next(), ++position) {
    SpecialData special;
    // A special that does not read is dropped; the rally reads on.
    FactoryReport report;
    if (it.GetValue().IsTable() && special.Load(FactoryElement(it.GetValue(), &report))) {
      m_aSpecials.push_back(special);
      continue;
    }
    QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, "RallyData::Load", "Rally %s: special %d does not read (%s%s%s); skipped",
                 name.c_str(), position + 1, report.GetKey().c_str(), report.GetKey().empty() ? "" : ": ",
                 report.HasFailure() ? report.GetReason().c_str() : "not a table");
  }

  m_sTrackSkinSet.clear();
  element.ReadString("TrackSkinSet", m_sTrackSkinSet);

  Arvenne::String level;
  if (!element.ReadString("Level", level, c_eRequired)) return false;
  Arvenne::ToUpper(level);
  m_aLevels.clear();
  m_aLevels.push_back(level);
  if (!element.ReadString("LeaderboardTable", m_sLeaderboardTable, c_eRequired)) return false;
  Arvenne::String podiumChunk;
  element.ReadString("PodiumChunk", podiumChunk);

  for (int i = 0; i < m_aSpecials.size(); ++i) {
    SpecialData& special = m_aSpecials[i];
    special.m_iIndex = i;
    if (special.m_sLeaderboardTable.empty()) special.m_sLeaderboardTable = m_sLeaderboardTable + GetSpecialTableSuffix(i);
    if (special.m_sLevel.empty()) {
      special.m_sLevel = level;
    } else {
      bool known = false;
      for (const Arvenne::String& held : m_aLevels) known = known || held == special.m_sLevel;
      if (!known) m_aLevels.push_back(special.m_sLevel);
    }
    if (special.m_sPodiumChunk.empty()) special.m_sPodiumChunk = podiumChunk;
    if (special.m_eStageType.GetIntValue() != c_iSuperSpecial && special.m_sPodiumChunk.empty()) {
      element.Note("PodiumChunk", Arvenne::Sprintf("missing for special %d and the rally", i));
      return false;
    }
  }

  m_sLoadingVideo.clear();
  element.ReadString("LoadingVideo", m_sLoadingVideo);

  if (element.Has("DLC")) {
    const FactoryElement dlc = element.Sub("DLC");
    // The extra special counts only when it reads: it then takes the index
    // after the last special, so GetValidSpecial finds it.
    if (dlc.IsTable() && m_xExtraSpecial.Load(FactoryElement(dlc.GetTable()))) {
      m_xExtraSpecial.m_iIndex = m_aSpecials.size();
    } else {
      m_xExtraSpecial.m_iIndex = -1;
      QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, "RallyData::Load", "Rally %s: its \"DLC\" special does not read",
                   name.c_str());
    }
  }

  element.ReadEnum("SpeedPerCountry", m_eSpeedPerCountry);
  element.ReadBool("SSNeedOpponent", m_bSSNeedOpponent);
  element.ReadString("FullSkinset", m_sFullSkinset);
  element.ReadStringList("WeatherCfg", m_aWeatherCfg);
  const LuaPlus::LuaObject variations = element.Get("LevelVariations");
  if (variations.IsTable()) {
    m_aLevelVariations.clear();
    int variationPosition = 0;
    for (LuaPlus::LuaTableIterator it(variations); it; it.Next(), ++variationPosition) {
      HylLevelVariation variation;
      if (it.GetValue().IsTable() && variation.Load(FactoryElement(it.GetValue())))
        m_aLevelVariations.push_back(variation);
      else
        QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, "RallyData::Load",
                     "Rally %s: level variation %d does not read (\"TempName\", \"Name\", \"Chunks\"); skipped",
                     name.c_str(), variationPosition + 1);
    }
  }
  return true;
}

const SpecialData* RallyData::GetSpecial(int index) const {
  if (index >= 0 && index < m_aSpecials.size()) return &m_aSpecials[index];
  if (index == m_aSpecials.size()) return &m_xExtraSpecial;
  return nullptr;
}

SpecialData* RallyData::GetSpecial(int index) {
  return const_cast<SpecialData*>(static_cast<const RallyData*>(this)->GetSpecial(index));
}

const SpecialData* RallyData::GetValidSpecial(int index) const {
  if (index == m_aSpecials.size() && m_xExtraSpecial.m_iIndex == -1) return nullptr;
  return GetSpecial(index);
}

const SpecialData* RallyData::GetSuperSpecial() const {
  const int index = GetSuperSpecialIndex();
  return index >= 0 ? &m_aSpecials[index] : nullptr;
}

int RallyData::FindSpecialIndexOfType(const HylStageTypes& type) const {
  for (int i = 0; i < m_aSpecials.size(); ++i)
    if (m_aSpecials[i].m_eStageType.GetIntValue() == type.GetIntValue()) return i;
  return -1;
}

const SpecialData* RallyData::FindSpecialForSelectiveLoad(const Arvenne::Core::Bitfield& flags) const {
  for (const SpecialData& special : m_aSpecials) {
    if (special.m_eStageType.GetIntValue() == c_iSuperSpecial) continue;
    const int bit = special.m_iSelectiveLoadId;
    if (bit >= 0 && bit < 32 && flags.IsSet(bit)) return &special;
  }
  return nullptr;
}

bool RallyData::UsesLevel(const Arvenne::String& level) const {
  for (const SpecialData& special : m_aSpecials)
    if (special.m_sLevel == level) return true;
  return false;
}

Arvenne::String RallyData::GetFirstSpecialLeaderboardTable() const {
  return m_aSpecials.empty() ? Arvenne::String() : m_aSpecials[0].m_sLeaderboardTable;
}

Arvenne::String RallyData::GetSpecialTableSuffix(int index) const {
  const int count = m_aSpecials.size();
  if (index < 0 || index > count || (index == count && m_xExtraSpecial.m_iIndex == -1)) return Arvenne::String();
  const SpecialData& special = index == count ? m_xExtraSpecial : m_aSpecials[index];
  if (special.m_eStageType.GetIntValue() == c_iSuperSpecial) return Arvenne::String("SSS");
  int n = 0;
  for (int j = 0; j < count; ++j) {
    const SpecialData& other = m_aSpecials[j];
    if (other.m_eStageType.GetIntValue() == special.m_eStageType.GetIntValue() && !other.m_bReverse) ++n;
    if (j == index)
      return Arvenne::Sprintf("%s%d%s", special.m_eStageType.c_str(), n, special.m_bReverse ? "R" : "");
  }
  return Arvenne::String();
}

Arvenne::String RallyData::GetLevelAssetBatchPath(const Arvenne::String& level) {
  const char* text = level.c_str();
  const char* qlm = std::strstr(text, ".QLM");
  const Arvenne::String stem = qlm ? Arvenne::String(text, static_cast<uint64_t>(qlm - text)) : level;
  const Arvenne::Core::VirtualPath path(stem.c_str());
  return "DATA:/QACLOG/" + path.GetDriveRelative() + ".QACLOG";
}

bool RallyData::IsInstalled(const Arvenne::String& level) {
  const HylFactoryContext* context = HylFactoryContext::Get();
  return context == nullptr || context->IsAssetBatchInstalled(GetLevelAssetBatchPath(level));
}

bool RallyData::IsSpecialPlayable(int index) const {
  if (index < 0 || index >= m_aSpecials.size()) return false;
  const SpecialData& special = m_aSpecials[index];
  return IsInstalled(special.m_sLevel) && (special.m_eContentType.GetData() & 3u) != 0;
}

bool RallyData::IsSpecialInstalled(int index) const {
  return index >= 0 && index < m_aSpecials.size() && IsInstalled(m_aSpecials[index].m_sLevel);
}

bool RallyData::HasInstalledSpecialOfType(const HylStageTypes& type) const {
  for (const SpecialData& special : m_aSpecials)
    if (special.m_eStageType.GetIntValue() == type.GetIntValue() && IsInstalled(special.m_sLevel)) return true;
  return false;
}

bool RallyData::AreLevelsInstalled() const {
  for (const Arvenne::String& level : m_aLevels)
    if (!IsInstalled(level)) return false;
  return true;
}

bool RallyData::HasInstalledLevelInUse() const {
  for (const Arvenne::String& level : m_aLevels)
    if (IsInstalled(level) && UsesLevel(level)) return true;
  return false;
}
