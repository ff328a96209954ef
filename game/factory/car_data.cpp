#include "game/factory/car_data.h"

#include "engine/core/string_functions.h"
#include "game/factory/hyl_factory_context.h"
#include "game/utils/hyl_string_utils.h"

using Arvenne::Game::FactoryElement;

namespace {

constexpr FactoryElement::Need c_eRequired = FactoryElement::E_REQUIRED;

// The enumeration value object of a number.
template <class E>
E Value(int value) {
  return E::FromValue(value);
}

}  // namespace

// ---- ConstructorData ---------------------------------------------------------------

void ConstructorData::Reset() {
  m_oName = Arvenne::StringId();
  m_iName = c_iHylLocaIdEmpty;
  m_sSkin.clear();
  m_sSkinset.clear();
  m_eID = Value<HylManufacturersId>(16);
  m_xStatColor = Arvenne::Core::O_WHITE;
}

bool ConstructorData::Load(const FactoryElement& element, Arvenne::StringId name) {
  m_oName = name;
  if (!element.ReadLocaId("Name", m_iName, c_eRequired)) return false;
  if (!element.ReadString("Skin", m_sSkin, c_eRequired)) return false;
  if (!element.ReadString("Skinset", m_sSkinset, c_eRequired)) return false;
  if (!element.ReadEnum("ID", m_eID, c_eRequired)) return false;
  const LuaPlus::LuaObject color = element.Get("StatColor");
  if (!color.IsTable()) {
    element.Note("StatColor", color.IsNil() ? "missing" : "is no table of red, green, blue");
    return false;
  }
  uint8_t* channels[4] = {&m_xStatColor.m_uiRed, &m_xStatColor.m_uiGreen, &m_xStatColor.m_uiBlue,
                          &m_xStatColor.m_uiAlpha};
  int count = 0;
  for (LuaPlus::LuaTableIterator it(color); it && count < 4; it.Next())
    *channels[count++] = static_cast<uint8_t>(it.GetValue().ToInteger() & 0xFF);
  if (count < 3) {
    element.Note("StatColor", Arvenne::Sprintf("holds %d of red, green and blue", count));
    return false;
  }
  return true;
}

// ---- CarData ---------------------------------------------------------------------------

void CarData::Reset() {
  m_oName = Arvenne::StringId();
  m_iName = c_iHylLocaIdEmpty;
  m_iShortName = c_iHylLocaIdEmpty;
  m_pConstructor = nullptr;
  m_eCategory = Value<HylChampionships>(6);
  m_eCarCategory = Value<HylCarCategory>(5);
  m_eLegendCategory = Value<HYLLegendCategory>(15);
  m_sDynaPath.clear();
  m_sDynaPathTarmac.clear();
  m_sDynaPathGravel.clear();
  m_aWheels.clear();
  m_iHorsePower = -1;
  m_eWheelDrive = Value<HylWheelDrive>(3);
  m_iWeight = -1;
  m_iTorqueNm = -1;
  m_iTorqueRpm = -1;
  m_sCockpitHud.clear();
  m_fCockpitHudScale = 0.1f;
  m_sDirtPac.clear();
  m_aWipersLimit.clear();
  m_sTyresBrand.clear();
  m_iHudMaxRpm = 8000;
  m_iHudRedRpm = 7000;
  m_iHudMinTurbo = -1;
  m_iHudMiddleTurbo = 0;
  m_iHudMaxTurbo = 4;
  m_bFlag = false;
  m_bHasTurbo = true;
  m_eShape = Value<HylCarShape>(25);
  m_sCustomPacName.clear();
  m_sArchetypeName.clear();
  m_sSkin.clear();
  m_sLiveryQaclog.clear();
  m_sStickerIntLivery.clear();
  m_xBottomColliderPos = Arvenne::Math::Vector3(0.0f, 0.0f, 0.25f);
  m_xBottomColliderSize = Arvenne::Math::Vector3(1.9f, 4.1f, 0.5f);
}

bool CarData::LoadFields(const FactoryElement& element, int depth) {
  if (element.Get("BaseCar").IsTable()) {
    if (depth >= c_iMaxBaseDepth) {
      element.Note("BaseCar", Arvenne::Sprintf("chain loops or runs deeper than %d tables", c_iMaxBaseDepth));
      return false;
    }
    if (!LoadFields(element.Sub("BaseCar"), depth + 1)) return false;
  }
  if (!IsGhost()) element.ReadEnum("Shape", m_eShape, FactoryElement::E_CHECKED);
  element.ReadLocaId("Name", m_iName);
  element.ReadLocaId("ShortName", m_iShortName);
  element.ReadString("ArchetypeName", m_sArchetypeName);
  element.ReadString("CustomPacName", m_sCustomPacName);
  element.ReadString("Skin", m_sSkin);
  element.ReadString("DirtPac", m_sDirtPac);
  element.ReadString("StickerIntLivery", m_sStickerIntLivery);

  // An absent "Constructor" reads as the empty name, which no maker has.
  Arvenne::String maker;
  element.ReadString("Constructor", maker);
  const HylFactoryContext* context = HylFactoryContext::Get();
  const Arvenne::Game::ZVFactory<ConstructorData>* makers = context ? context->GetConstructorFactory() : nullptr;
  if (makers != nullptr && !maker.empty()) {
    if (const ConstructorData* found = makers->FindByName(maker.c_str()))
      m_pConstructor = found;
    else
      element.Note("Constructor", Arvenne::Sprintf("names no maker (\"%s\")", maker.c_str()));
  }

  element.ReadEnum("Category", m_eCategory, FactoryElement::E_CHECKED);
  static constexpr int c_aCarCategoryOf[6] = {0, 1, 1, 2, 3, 4};
  const int category = m_eCategory.GetIntValue();
  if (category >= 0 && category < 6) m_eCarCategory = Value<HylCarCategory>(c_aCarCategoryOf[category]);
  m_eLegendCategory = Value<HYLLegendCategory>(15);
  if (category == 4 || category == 5) element.ReadEnum("LegendCategory", m_eLegendCategory, FactoryElement::E_CHECKED);

  element.ReadString("CockpitHud", m_sCockpitHud);
  element.ReadFloat("CockpitHudScale", m_fCockpitHudScale);
  element.ReadInt("HorsePower", m_iHorsePower);
  element.ReadEnum("WheelDrive", m_eWheelDrive, FactoryElement::E_CHECKED);
  element.ReadInt("TorqueNm", m_iTorqueNm);
  element.ReadInt("TorqueRpm", m_iTorqueRpm);
  element.ReadInt("Weight", m_iWeight);

  element.ReadStringList("Wheels", m_aWheels);
  const LuaPlus::LuaObject wipers = element.Get("WipersLimit");
  if (wipers.IsTable()) {
    m_aWipersLimit.clear();
    for (LuaPlus::LuaTableIterator it(wipers); it; it.Next())
      if (!it.GetValue().IsNil()) m_aWipersLimit.push_back(static_cast<float>(it.GetValue().ToNumber()));
  }

  element.ReadString("DynaPath", m_sDynaPath);
  element.ReadString("DynaPathTarmac", m_sDynaPathTarmac);
  element.ReadString("DynaPathGravel", m_sDynaPathGravel);
  if (m_sDynaPath.empty()) m_sDynaPath = HylUtils::TruncateAtChar(m_sDynaPathTarmac, '/', false);
  if (m_sDynaPathTarmac.empty() && !m_sDynaPath.empty()) m_sDynaPathTarmac = m_sDynaPath + "/TARMAC.DYN";
  if (m_sDynaPathGravel.empty() && !m_sDynaPath.empty()) m_sDynaPathGravel = m_sDynaPath + "/GRAVEL.DYN";

  element.ReadString("TyresBrand", m_sTyresBrand);
  element.ReadInt("HudMaxRpm", m_iHudMaxRpm);
  element.ReadInt("HudRedRpm", m_iHudRedRpm);
  element.ReadBool("HasTurbo", m_bHasTurbo);
  element.ReadInt("HudMinTurbo", m_iHudMinTurbo);
  element.ReadInt("HudMiddleTurbo", m_iHudMiddleTurbo);
  element.ReadInt("HudMaxTurbo", m_iHudMaxTurbo);
  element.ReadString("LiveryQaclog", m_sLiveryQaclog);
  element.ReadVector("BottomColliderPos", m_xBottomColliderPos);
  element.ReadVector("BottomColliderSize", m_xBottomColliderSize);
  return true;
}

bool CarData::Load(const FactoryElement& element, Arvenne::StringId name) {
  m_oName = name;
  if (!LoadFields(element)) return false;
  // The skin names a skin of the cars' set; an inherited skin is prefixed
  // once, after the whole chain has been read.
  if (!m_sSkin.empty()) m_sSkin = "Cars." + m_sSkin;
  if (const char* rule = CheckValidity()) {
    element.Note("", rule);
    return false;
  }
  return true;
}

const char* CarData::CheckValidity() const {
  if (!IsGhost()) {
    if (m_eShape.GetIntValue() == 25 || !m_eShape.IsSet()) return "needs a \"Shape\" (a HylCarShape model)";
    if (m_sDirtPac.empty()) return "needs a \"DirtPac\"";
    if (m_sTyresBrand.empty()) return "needs a \"TyresBrand\"";
  }
  if (m_iName == c_iHylLocaIdEmpty) return "needs a \"Name\" text id";
  if (m_iShortName == c_iHylLocaIdEmpty) return "needs a \"ShortName\" text id";
  if (m_sArchetypeName.empty()) return "needs an \"ArchetypeName\"";
  if (m_sCustomPacName.empty()) return "needs a \"CustomPacName\"";
  if (m_sSkin.empty()) return "needs a \"Skin\"";
  if (m_pConstructor == nullptr) return "needs a \"Constructor\" naming a loaded maker";
  if (m_eCategory.GetIntValue() == 6 || !m_eCategory.IsSet() || m_eCarCategory.GetIntValue() == 5)
    return "needs a \"Category\" (a HylChampionships class)";
  const int category = m_eCategory.GetIntValue();
  if ((category == 4 || category == 5) && (m_eLegendCategory.GetIntValue() == 15 || !m_eLegendCategory.IsSet()))
    return "needs a \"LegendCategory\" of its own (a HYLLegendCategory model)";
  if (m_sCockpitHud.empty()) return "needs a \"CockpitHud\"";
  if (m_iHorsePower == -1) return "needs \"HorsePower\"";
  if (m_iTorqueNm == -1) return "needs \"TorqueNm\"";
  if (m_iTorqueRpm == -1) return "needs \"TorqueRpm\"";
  if (m_iWeight == -1) return "needs \"Weight\"";
  if (m_eWheelDrive.GetIntValue() == 3 || !m_eWheelDrive.IsSet()) return "needs a \"WheelDrive\"";
  if (!(m_fCockpitHudScale > 0.0f)) return "needs a \"CockpitHudScale\" above 0";
  if (m_aWheels.empty()) return "needs \"Wheels\"";
  if (m_aWipersLimit.empty()) return "needs \"WipersLimit\"";
  return nullptr;
}
