#include "game/factory/special_data.h"

#include "engine/core/log.h"
#include "engine/core/string_functions.h"
#include "engine/lua/lua_object.h"
#include "game/factory/hyl_factory_context.h"

using Arvenne::Game::FactoryElement;

namespace {

constexpr FactoryElement::Need c_eRequired = FactoryElement::E_REQUIRED;
constexpr int c_iSurfaceCount = 39;

}  // namespace

SpecialData::SpecialData()
    : m_eTyreType(HylTyreType::FromValue(3)),
      m_eSurface(HylSurfaceTypes::FromValue(c_iSurfaceCount)),
      m_eSurface2(HylSurfaceTypes::FromValue(c_iSurfaceCount)),
      m_eStageType(HylStageTypes::FromValue(3)),
      m_eContentType(HylContentType::FromValue(4)) {}

bool SpecialData::Load(lua_State* L, int index) { return Load(FactoryElement(LuaPlus::LuaObject(L, index))); }

void SpecialData::Push(lua_State* L) const { lua_pushnil(L); }

bool SpecialData::SetScriptLua() {
  QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, "SpecialData::SetScriptLua", "SpecialData::SetScriptLua not implemented");
  return false;
}

bool SpecialData::Load(const FactoryElement& element) {
  if (!element.ReadLocaId("Name", m_iName, c_eRequired)) return false;
  if (!element.ReadLocaId("NameShort", m_iNameShort, c_eRequired)) return false;
  if (!element.ReadInt("SelectiveLoadId", m_iSelectiveLoadId, c_eRequired)) return false;
  if (!element.ReadEnum("TyreType", m_eTyreType, c_eRequired)) return false;
  const LuaPlus::LuaObject subTypes = element.Get("TyresSubTypes");
  if (!subTypes.IsTable()) {
    element.Note("TyresSubTypes", subTypes.IsNil() ? "missing" : "is no list of HylTyreSubType");
    return false;
  }
  m_aTyresSubTypes.clear();
  for (LuaPlus::LuaTableIterator it(subTypes); it; it.Next()) {
    if (!it.GetValue().IsNumber()) continue;
    const HylTyreSubType subType = HylTyreSubType::FromValue(it.GetValue().GetInteger());
    if (subType.IsSet()) m_aTyresSubTypes.push_back(subType);
  }
  if (!element.ReadFloat("Length", m_fLength, c_eRequired)) return false;
  if (!element.ReadInt("MaxHeight", m_iMaxHeight, c_eRequired)) return false;
  if (!element.ReadEnum("Surface", m_eSurface, c_eRequired)) return false;
  if (!element.ReadInt("SurfaceRatio", m_iSurfaceRatio, c_eRequired)) return false;

  element.ReadString("OverRideLeaderBoardTable", m_sLeaderboardTable);
  element.ReadString("PodiumChunk", m_sPodiumChunk);
  m_eStageType = HylStageTypes::FromValue(1);
  element.ReadEnum("StageType", m_eStageType);
  m_eContentType = HylContentType::FromValue(0);
  element.ReadEnum("ContentType", m_eContentType);
  m_bReverse = false;
  element.ReadBool("Reverse", m_bReverse);
  m_sLoadingTexture.clear();
  element.ReadString("LoadingTexture", m_sLoadingTexture);
  m_sScreenshotSkin.clear();
  element.ReadString("ScreenshotSkin", m_sScreenshotSkin);
  m_sHeightSkin.clear();
  element.ReadString("HeightSkin", m_sHeightSkin);
  m_sTrackSkin.clear();
  element.ReadString("TrackSkin", m_sTrackSkin);
  if (element.ReadString("Level", m_sLevel) && !m_sLevel.empty()) Arvenne::ToUpper(m_sLevel);

  for (int c = 0; c < c_iClassCount; ++c) m_aiPar[c] = m_aiBasePar[c] = 0;
  if (m_fLength <= 0.0f) m_fLength = 1.0f;
  for (int c = 0; c < c_iClassCount; ++c) {
    m_aiPar[c] = 1;
    const Arvenne::String key = Arvenne::Sprintf("%sPar", HylCarCategory::FromValue(c).c_str());
    element.ReadInt(key.c_str(), m_aiPar[c]);
    m_aiBasePar[c] = static_cast<int32_t>(m_fLength * 2000.0f) + m_aiPar[c];
  }

  const LuaPlus::LuaObject modifier = element.Get("DifficultyModifier");
  if (modifier.IsNil()) {
    const HylFactoryContext* context = HylFactoryContext::Get();
    const HylCurve* curve = context ? context->GetParModifierCurve() : nullptr;
    if (curve != nullptr) m_xDifficultyModifier = *curve;
  } else {
    lua_State* L = modifier.GetCState();
    modifier.PushValue(L);
    m_xDifficultyModifier.Load(L, -1);
    lua_pop(L, 1);
  }

  m_aiPar[3] = m_aiPar[4] = m_aiPar[0];
  m_aiBasePar[3] = m_aiBasePar[4] = m_aiBasePar[0];

  if (m_iSurfaceRatio == 100) {
    m_eSurface2 = HylSurfaceTypes::FromValue(c_iSurfaceCount);
    return true;
  }
  return element.ReadEnum("Surface2", m_eSurface2, c_eRequired);
}

HylTyreType SpecialData::GetSurfaceShareClass(const HylSurfaceTypes& surface) {
  switch (surface.GetIntValue()) {
    // Tarmac, kerbs and paving.
    case 6:
    case 7:
    case 8:
    case 9:
    case 20:
    case 21:
    case 27:
    case 28:
      return HylTyreType::FromValue(0);
    // Snow and ice.
    case 18:
    case 19:
    case 22:
      return HylTyreType::FromValue(2);
    default:
      return HylTyreType::FromValue(1);
  }
}

void SpecialData::SetSections(const HylSpecialSectionStats& stats) {
  SectionSummary& summary = m_xSections;
  summary.fTotalLength = stats.fTotalLength;
  summary.fLapLength = stats.fLapLength;
  summary.iSectionCount = stats.iSectionCount;
  summary.fGravelShare = summary.fSnowShare = summary.fTarmacShare = 0.0f;
  summary.eMainTyreType = HylTyreType::FromValue(0);
  summary.aSections.clear();
  const int count = stats.aSections.size();
  float distance = 0.0f;
  auto valid = [](const HylSurfaceTypes& s) { return s.IsSet() && s.GetIntValue() < c_iSurfaceCount; };
  for (int i = 0; i < count; ++i) {
    HylSurfaceTypes surface = stats.aSections[i].eSurface;
    if (!valid(surface)) {
      // Only neighbours that exist are read.
      if (i > 0)
        surface = stats.aSections[i - 1].eSurface;
      else if (i + 1 < count)
        surface = stats.aSections[i + 1].eSurface;
      if (!valid(surface)) surface = HylSurfaceTypes::FromValue(0);
    }
    const float length = stats.aSections[i].fLength;
    switch (GetSurfaceShareClass(surface).GetIntValue()) {
      case 0:
        summary.fTarmacShare += length;
        break;
      case 2:
        summary.fSnowShare += length;
        break;
      default:
        summary.fGravelShare += length;
        break;
    }
    summary.aSections.push_back(SectionSummary::Section{surface, distance, distance + length});
    distance += length;
  }
  if (summary.fTotalLength != 0.0f) {
    summary.fGravelShare /= summary.fTotalLength;
    summary.fSnowShare /= summary.fTotalLength;
    summary.fTarmacShare /= summary.fTotalLength;
  }
  if (summary.fGravelShare > summary.fSnowShare && summary.fGravelShare > summary.fTarmacShare)
    summary.eMainTyreType = HylTyreType::FromValue(1);
  else if (summary.fSnowShare > summary.fGravelShare && summary.fSnowShare > summary.fTarmacShare)
    summary.eMainTyreType = HylTyreType::FromValue(2);
}

Arvenne::Array<SpecialData::TyreChoice> SpecialData::GetTyreChoices() const {
  Arvenne::Array<TyreChoice> choices;
  auto add = [&choices](int type, int compound) {
    choices.push_back(TyreChoice{HylTyreType::FromValue(type), HylTyreCompound::FromValue(compound)});
  };
  // Compounds: SOFT 0, HARD 2, STUDDED 3, WET 4.
  if (m_aTyresSubTypes.empty()) {
    add(1, 2);
    add(1, 0);
    return choices;
  }
  for (const HylTyreSubType& subType : m_aTyresSubTypes) {
    switch (subType.GetIntValue()) {
      case 0:  // SUBTYPE_DRY
        add(0, 2);
        add(0, 0);
        break;
      case 1:  // SUBTYPE_WET
        add(0, 4);
        break;
      case 3:  // SUBTYPE_GRAVEL
        add(1, 2);
        add(1, 0);
        break;
      case 4:  // SUBTYPE_SNOW
        add(2, 3);
        break;
      default:
        break;
    }
  }
  return choices;
}

HylSurfaceTypes SpecialData::GetSurfaceAt(float distance) const {
  const Arvenne::Array<SectionSummary::Section>& sections = m_xSections.aSections;
  if (sections.empty()) return HylSurfaceTypes::FromValue(0);
  for (const SectionSummary::Section& section : sections)
    if (section.fStart <= distance && distance < section.fEnd) return section.eSurface;
  return sections[sections.size() - 1].eSurface;
}
