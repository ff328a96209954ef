#include "game/factory/tyre_data.h"

#include "engine/core/hash.h"
#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/core/string_functions.h"
#include "engine/filesystem/path.h"
#include "engine/lua/lua_object.h"
#include "engine/lua/lua_script.h"
#include "game/factory/car_data.h"
#include "game/factory/hyl_factory_context.h"

using Arvenne::Game::FactoryElement;

namespace {

constexpr FactoryElement::Need c_eRequired = FactoryElement::E_REQUIRED;

struct Kind {
  const char* pDisplayName;
  const char* pId;
  const char16_t* pPrefix;
  const char* pTextTag;
};

constexpr Kind c_aKinds[8] = {
    {"Tarmac Soft", "Tarmac_Soft", u"T", "%%TarmacSoft%%"}, {"Tarmac Hard", "Tarmac_Hard", u"T", "%%TarmacHard%%"},
    {"Tarmac Wet", "Tarmac_Wet", u"T", "%%TarmacWet%%"},    {"Tarmac Snow", "Tarmac_Snow", u"T", "%%TarmacSnow%%"},
    {"Gravel Soft", "Gravel_Soft", u"G", "%%GravelSoft%%"}, {"Gravel Hard", "Gravel_Hard", u"G", "%%GravelHard%%"},
    {"Snow", "Snow", u"S", "%%Snow%%"},                     {"default", "default", u"", "default"},
};

}  // namespace

uint8_t PackTyreChoice(const HylTyreType& type, const HylTyreCompound& compound) {
  const int t = type.GetIntValue();
  const int c = compound.GetIntValue();
  if (t < 0 || t > 2 || c < 0 || c > 6) return 0;
  return static_cast<uint8_t>((t << 4) | c);
}

void UnpackTyreChoice(uint8_t packed, HylTyreType& type, HylTyreCompound& compound) {
  int t = packed >> 4;
  int c = packed & 0xF;
  if (t > 2 || c > 6) {
    t = 0;
    c = 0;
  }
  type = HylTyreType::FromValue(t);
  compound = HylTyreCompound::FromValue(c);
}

void TyreData::Reset() {
  m_iHash = 0;
  m_oName = Arvenne::StringId();
  m_eType = HylTyreType::FromValue(3);
  m_eSubType = HylTyreSubType::FromValue(6);
  m_eCompound = HylTyreCompound::FromValue(7);
  m_sDynaPath.clear();
  m_aMeshes.clear();
  m_fRevolutionsPerKm = 0.0f;
  m_aCars.clear();
  m_iName = 0;
  m_aAvailability.clear();
}

bool TyreData::LoadFields(const FactoryElement& element, int depth) {
  if (element.Get("Base").IsTable()) {
    if (depth >= c_iMaxBaseDepth) {
      element.Note("Base", Arvenne::Sprintf("chain loops or runs deeper than %d tables", c_iMaxBaseDepth));
      return false;
    }
    if (!LoadFields(element.Sub("Base"), depth + 1)) return false;
  }
  element.ReadEnum("Type", m_eType, FactoryElement::E_CHECKED);
  element.ReadEnum("SubType", m_eSubType, FactoryElement::E_CHECKED);
  element.ReadEnum("Compound", m_eCompound, FactoryElement::E_CHECKED);
  element.ReadString("DynaPath", m_sDynaPath);
  m_aMeshes.clear();
  Arvenne::String mesh;
  if (element.ReadString("TyreMesh", mesh)) {
    if (!mesh.empty()) m_aMeshes.push_back(mesh);
  } else {
    element.ReadStringList("TyreMesh", m_aMeshes);
  }
  element.ReadFloat("RevolutionsPerKm", m_fRevolutionsPerKm);

  Arvenne::Array<HylChampionships> availability;
  const LuaPlus::LuaObject classes = element.Get("Availability");
  if (classes.IsTable()) {
    for (LuaPlus::LuaTableIterator it(classes); it; it.Next()) {
      if (!it.GetValue().IsNumber()) continue;
      const HylChampionships category = HylChampionships::FromValue(it.GetValue().GetInteger());
      if (category.IsSet() && category.GetIntValue() < 6) availability.push_back(category);
    }
  }
  m_aAvailability = availability;

  const HylFactoryContext* context = HylFactoryContext::Get();
  const Arvenne::Game::ZVFactory<CarData>* cars = context ? context->GetCarFactory() : nullptr;
  auto addCar = [&](const char* name) {
    const Arvenne::String wanted = Arvenne::ToUpper(Arvenne::String(name));
    const CarData* found = nullptr;
    if (cars != nullptr)
      for (const auto& entry : *cars)
        if (entry.second != nullptr && Arvenne::ToUpper(Arvenne::String(entry.first.c_str())) == wanted) {
          found = entry.second;
          break;
        }
    // A name that matches no car keeps its place as an entry that fits no
    // car; said, as the data is likely wrong.
    if (found == nullptr)
      QV_LOG_WARNING(Arvenne::Core::LOG_COMMON, "TyreData::LoadFields", "Tyre %s: car \"%s\" is not loaded",
                     m_oName.c_str(), name);
    m_aCars.push_back(found);
  };
  Arvenne::String car;
  if (element.ReadString("Car", car) && !car.empty()) {
    addCar(car.c_str());
  } else {
    const LuaPlus::LuaObject list = element.Get("Cars");
    if (list.IsTable())
      for (LuaPlus::LuaTableIterator it(list); it; it.Next())
        if (it.GetValue().IsString()) addCar(it.GetValue().GetString());
  }
  m_iHash = static_cast<int32_t>(Arvenne::Core::FNVHash(m_oName.c_str() ? m_oName.c_str() : "", 0));
  element.ReadLocaId("Name", m_iName);
  return true;
}

bool TyreData::Load(const FactoryElement& element, Arvenne::StringId name) {
  m_oName = name;
  if (!LoadFields(element)) return false;
  const char* rule = nullptr;
  if (m_eType.GetIntValue() == 3 || !m_eType.IsSet())
    rule = "needs a \"Type\" (a HylTyreType value)";
  else if (m_eSubType.GetIntValue() == 6 || !m_eSubType.IsSet())
    rule = "needs a \"SubType\" (a HylTyreSubType value)";
  else if (m_eCompound.GetIntValue() == 7 || !m_eCompound.IsSet())
    rule = "needs a \"Compound\" (a HylTyreCompound value)";
  else if (m_sDynaPath.empty())
    rule = "needs a \"DynaPath\"";
  else if (m_aMeshes.empty())
    rule = "needs its own \"TyreMesh\"";
  else if (m_fRevolutionsPerKm == 0.0f)
    rule = "needs \"RevolutionsPerKm\"";
  else if (m_aAvailability.empty() && m_aCars.empty())
    rule = "needs its own \"Availability\" or \"Car\"/\"Cars\"";
  else if (m_iName == 0)
    rule = "needs a \"Name\" text id";
  if (rule == nullptr) return true;
  element.Note("", rule);
  return false;
}

bool TyreData::IsAllowedForCar(const CarData* car) const {
  if (car == nullptr) return false;
  for (const CarData* allowed : m_aCars)
    if (allowed == car) return true;
  for (const HylChampionships& category : m_aAvailability)
    if (category.GetIntValue() == car->m_eCategory.GetIntValue()) return true;
  return false;
}

bool TyreData::Matches(const HylTyreType& type, const HylTyreSubType& subType, const CarData* car) const {
  return type.GetIntValue() == m_eType.GetIntValue() && subType.GetIntValue() == m_eSubType.GetIntValue() &&
         IsAllowedForCar(car);
}

bool TyreData::IsCompatible(const HylTyreType& type, const HylTyreSubType& subType, const HylTyreCompound& compound,
                            const CarData* car) const {
  return type.GetIntValue() == m_eType.GetIntValue() &&
         (subType.GetIntValue() == 6 || subType.GetIntValue() == m_eSubType.GetIntValue()) &&
         (compound.GetIntValue() == 7 || compound.GetIntValue() == m_eCompound.GetIntValue()) && IsAllowedForCar(car);
}

int TyreData::GetKind() const {
  const int compound = m_eCompound.GetIntValue();
  switch (m_eSubType.GetIntValue()) {
    case 0:  // SUBTYPE_DRY
      return compound == 0 ? 0 : compound == 2 ? 1 : 7;
    case 1:  // SUBTYPE_WET
      return 2;
    case 2:  // SUBTYPE_SNOW_MC
      return 3;
    case 3:  // SUBTYPE_GRAVEL
      return compound == 0 ? 4 : compound == 2 ? 5 : 7;
    case 4:  // SUBTYPE_SNOW
      return 6;
    default:
      return 7;
  }
}

const char* TyreData::GetDisplayName() const { return c_aKinds[GetKind()].pDisplayName; }

const char* TyreData::GetKindId(Arvenne::WString& prefix) const {
  const int kind = GetKind();
  prefix.clear();
  if (kind != 7) {
    prefix = c_aKinds[kind].pPrefix;
  } else if (m_eSubType.GetIntValue() == 0) {
    prefix = u"T";
  } else if (m_eSubType.GetIntValue() == 3) {
    prefix = u"G";
  }
  return c_aKinds[kind].pId;
}

const char* TyreData::GetTextTag() const { return c_aKinds[GetKind()].pTextTag; }

Arvenne::String TyreData::GetMeshPath(const HylTyrePosition& position, const CarData* car) const {
  Arvenne::String path(c_szMeshFolder);
  if (car != nullptr) path += car->m_sTyresBrand;
  path += "/";
  const int wheel = position.GetIntValue();
  const bool rear = wheel == 2 || wheel == 3;
  if (m_aMeshes.size() >= 2 && rear)
    path += m_aMeshes[1];
  else if (!m_aMeshes.empty())
    path += m_aMeshes[0];
  return path;
}

Arvenne::String TyreData::GetMeshPathForCarIndex(const HylTyrePosition& position, int carIndex) const {
  const HylFactoryContext* context = HylFactoryContext::Get();
  const Arvenne::Game::ZVFactory<CarData>* cars = context ? context->GetCarFactory() : nullptr;
  const CarData* car = cars && carIndex >= 0 ? cars->GetByIndex(static_cast<uint32_t>(carIndex)) : nullptr;
  if (car == nullptr) {
    QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, "TyreData::GetMeshPathForCarIndex", "Tyre %s: no car at index %d",
                 m_oName.c_str(), carIndex);
    return Arvenne::String();
  }
  return GetMeshPath(position, car);
}

// ---- automatic tyre choice ------------------------------------------------------

bool TyreSurfaceConfig::Load(lua_State* L, int index) { return Load(FactoryElement(LuaPlus::LuaObject(L, index))); }

bool TyreSurfaceConfig::Load(const FactoryElement& element) {
  if (!element.ReadEnum("Type", m_eType, c_eRequired)) return false;
  if (!element.ReadFloat("BaseLength", m_fBaseLength, c_eRequired)) return false;
  const LuaPlus::LuaObject skills = element.Get("Skills");
  const LuaPlus::LuaObject shares = element.Get("LengthPercentAdded");
  if (!skills.IsTable() || !shares.IsTable()) return false;
  Arvenne::Array<int32_t> skillList;
  Arvenne::Array<float> shareList;
  for (LuaPlus::LuaTableIterator it(skills); it; it.Next())
    if (it.GetValue().IsNumber()) skillList.push_back(it.GetValue().GetInteger());
  for (LuaPlus::LuaTableIterator it(shares); it; it.Next())
    if (it.GetValue().IsNumber()) shareList.push_back(it.GetValue().GetFloat());
  if (skillList.size() != shareList.size()) return false;
  for (int i = 0; i < skillList.size(); ++i) m_aSkillSteps.push_back(SkillStep{skillList[i], shareList[i]});
  return true;
}

int TyreAutoSelectConfig::Load(const char* path) {
  Arvenne::Core::LuaScript* script = Arvenne::Core::LuaScript::GetInstance();
  if (script == nullptr) return Arvenne::c_iResultFail;
  if (const int result = script->DoFile(Arvenne::Core::VirtualPath(path), c_szNamespace); result != 0) return result;
  const LuaPlus::LuaObject root = script->GetGlobal(c_szNamespace);
  const LuaPlus::LuaObject config = root.IsTable() ? root.RawGetByName("AutoSelectConfig") : LuaPlus::LuaObject();
  if (!config.IsTable()) return Arvenne::c_iResultFileOpen;
  const LuaPlus::LuaObject wetness = config.RawGetByName("MinWetnessForWetTyres");
  if (!wetness.IsNumber()) return Arvenne::c_iResultFileOpen;
  m_fMinWetnessForWetTyres = wetness.GetFloat();
  const LuaPlus::LuaObject surfaces = config.RawGetByName("SurfacesConfig");
  if (!surfaces.IsTable()) return Arvenne::c_iResultFileOpen;
  m_aSurfaces.clear();
  m_aSurfaces.reserve(surfaces.GetTableCount());
  for (LuaPlus::LuaTableIterator it(surfaces); it; it.Next()) {
    TyreSurfaceConfig entry;
    if (entry.Load(FactoryElement(it.GetValue()))) m_aSurfaces.push_back(entry);
  }
  script->DoString((Arvenne::String(c_szNamespace) + " = nil").c_str());
  return Arvenne::c_iResultOk;
}
