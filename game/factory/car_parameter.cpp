#include "game/factory/car_parameter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/string_functions.h"
#include "engine/lua/lua_object.h"

using Arvenne::Game::FactoryElement;

namespace {

constexpr FactoryElement::Need c_eRequired = FactoryElement::E_REQUIRED;
constexpr float c_fTolerance = 0.00001f;

// Min plus `steps` additions of `step`, added one at a time in floats, lands
// on Max within the tolerance.
bool StepsReach(float min, float max, float step, int32_t steps) {
  float sum = min;
  for (int32_t i = 0; i < steps; ++i) sum += step;
  return std::fabs(sum - max) < c_fTolerance;
}

}  // namespace

// ---- CarParameter ----------------------------------------------------------------

bool CarParameter::Load(const FactoryElement& element, Arvenne::StringId name) {
  m_oName = name;
  if (!element.ReadLocaId("Name", m_iName, c_eRequired)) return false;
  if (!element.ReadLocaId("Description", m_iDescription, c_eRequired)) return false;
  if (!element.ReadEnum("Category", m_eCategory, c_eRequired)) return false;
  if (!element.ReadInt("SubCategory", m_iSubCategory)) m_iSubCategory = 0;
  if (!element.ReadStringId("Camera", m_oCamera, c_eRequired)) return false;
  return element.ReadEnum("ID", m_eID, c_eRequired);
}

// ---- CarParameterRange ---------------------------------------------------------

bool CarParameterRange::Load(lua_State* L, int index) {
  return Load(FactoryElement(LuaPlus::LuaObject(L, index)));
}

bool CarParameterRange::Load(const FactoryElement& element) {
  if (!element.ReadFloat("Min", m_fMin, c_eRequired)) return false;
  if (!element.ReadFloat("Max", m_fMax, c_eRequired)) return false;
  m_fStepValue = -1.0f;
  element.ReadFloat("StepValue", m_fStepValue);
  m_iNbSteps = -1;
  element.ReadInt("NbSteps", m_iNbSteps);
  m_iPropIndex = -1;
  element.ReadInt("PropIndex", m_iPropIndex);
  return true;
}

void CarParameterRange::Push(lua_State* L) const {
  lua_createtable(L, 0, 5);
  lua_pushnumber(L, m_fMin);
  lua_setfield(L, -2, "Min");
  lua_pushnumber(L, m_fMax);
  lua_setfield(L, -2, "Max");
  lua_pushnumber(L, m_fStepValue);
  lua_setfield(L, -2, "StepValue");
  lua_pushnumber(L, m_iNbSteps);
  lua_setfield(L, -2, "NbSteps");
  lua_pushnumber(L, m_iPropIndex);
  lua_setfield(L, -2, "PropIndex");
}

float CarParameterRange::GetValueForStep(int32_t step) const {
  int32_t s = step;
  if (step < 1)
    s = 0;
  else if (step > m_iNbSteps)
    s = m_iNbSteps;
  return m_fMin + m_fStepValue * static_cast<float>(s);
}

int32_t CarParameterRange::GetNearestStep(float value) const {
  if (m_iNbSteps < 0) return -1;
  int32_t best = 0;
  float bestDistance = std::fabs(GetValueForStep(0) - value);
  for (int32_t j = 1; j <= m_iNbSteps; ++j) {
    const float distance = std::fabs(GetValueForStep(j) - value);
    if (distance < bestDistance) {
      best = j;
      bestDistance = distance;
    }
  }
  return best;
}

float CarParameterRange::SnapValue(float value) const {
  const int32_t step = GetNearestStep(value);
  return GetValueForStep(step < 0 ? 0 : step);
}

float CarParameterRangeEntry::GetDynaValueForStep(int32_t step, int32_t dynaIndex) const {
  if (dynaIndex < 0 || dynaIndex >= m_aDynaRanges.size()) return 0.0f;
  return m_aDynaRanges[dynaIndex].GetValueForStep(step);
}

int32_t CarParameterRangeEntry::GetNearestDynaStep(float value, int32_t dynaIndex) const {
  if (dynaIndex < 0 || dynaIndex >= m_aDynaRanges.size()) return -1;
  return m_aDynaRanges[dynaIndex].GetNearestStep(value);
}

// ---- CarParameterRanges --------------------------------------------------------

bool CarParameterRanges::AppliesTo(const HylChampionships& category) const {
  for (const HylChampionships& c : m_aCarCategories)
    if (c == category) return true;
  return false;
}

bool CarParameterRanges::Load(const FactoryElement& element, Arvenne::StringId name) {
  m_oName = name;
  const LuaPlus::LuaObject categories = element.Get("CarCategories");
  if (!categories.IsTable()) {
    element.Note("CarCategories", categories.IsNil() ? "missing" : "is no list of HylChampionships");
    return false;
  }
  m_aCarCategories.clear();
  for (LuaPlus::LuaTableIterator it(categories); it; it.Next()) {
    if (!it.GetValue().IsNumber()) continue;
    HylChampionships category = HylChampionships::FromValue(it.GetValue().GetInteger());
    if (category.IsSet()) m_aCarCategories.push_back(category);
  }

  for (LuaPlus::LuaTableIterator it(element.GetTable()); it; it.Next()) {
    const LuaPlus::LuaObject& value = it.GetValue();
    if (!value.IsTable()) continue;
    const FactoryElement entryElement = element.Wrap(value, it.GetKey().IsString() ? it.GetKey().GetString() : "");
    HylCarTuningParameter parameter;
    if (!entryElement.ReadEnum("Param", parameter)) continue;
    const int p = parameter.GetIntValue();
    if (p < 0 || p >= c_iParameterCount) continue;
    CarParameterRangeEntry& entry = m_aEntries[p];
    if (!entry.m_xPlayerRange.Load(entryElement.Sub("PlayerRange"))) {
      entryElement.Note("PlayerRange", "is no range with \"Min\" and \"Max\"");
      return false;
    }
    const LuaPlus::LuaObject dynaRanges = entryElement.Get("DynaRanges");
    if (!dynaRanges.IsTable()) {
      entry.m_aDynaRanges.resize(1);
      if (!entry.m_aDynaRanges[0].Load(entryElement.Sub("DynaRange"))) {
        entryElement.Note("DynaRange", "is no range with \"Min\" and \"Max\"");
        return false;
      }
    } else {
      entry.m_aDynaRanges.clear();
      for (LuaPlus::LuaTableIterator r(dynaRanges); r; r.Next()) {
        CarParameterRange range;
        if (range.Load(FactoryElement(r.GetValue()))) entry.m_aDynaRanges.push_back(range);
      }
    }
    // Stable, so ranges of one property keep the file's order.
    std::stable_sort(entry.m_aDynaRanges.begin(), entry.m_aDynaRanges.end(),
                     [](const CarParameterRange& a, const CarParameterRange& b) {
                       return a.m_iPropIndex < b.m_iPropIndex;
                     });
    entry.m_bIsSet = true;
  }

  // The rear axle takes the front's ranges, the upper gears the first gear's.
  for (int i = 0; i < 6; ++i) m_aEntries[6 + i] = m_aEntries[i];
  for (int i = 28; i <= 32; ++i) m_aEntries[i] = m_aEntries[27];
  for (CarParameterRangeEntry& category : m_aCategoryRanges) {
    category.m_xPlayerRange.m_fMin = 0.0f;
    category.m_xPlayerRange.m_fMax = 10.0f;
    category.m_xPlayerRange.m_fStepValue = 1.0f;
    category.m_xPlayerRange.m_iNbSteps = 10;
    category.m_bIsSet = true;
  }
  return Validate(element);
}

bool CarParameterRanges::Validate(const FactoryElement& element) {
  for (int p = 0; p < c_iParameterCount; ++p) {
    CarParameterRangeEntry& entry = m_aEntries[p];
    if (!entry.m_bIsSet) continue;
    const char* parameter = HylCarTuningParameter::FromValue(p).c_str();
    int32_t steps = 0;
    for (const CarParameterRange& range : entry.m_aDynaRanges) {
      if (range.IsAbsent()) continue;
      steps = range.m_iNbSteps;
      if (!StepsReach(range.m_fMin, range.m_fMax, range.m_fStepValue, range.m_iNbSteps)) {
        element.Note(parameter, Arvenne::Sprintf("physics range %g + %d x %g does not reach %g", range.m_fMin,
                                                 range.m_iNbSteps, range.m_fStepValue, range.m_fMax));
        return false;
      }
    }
    CarParameterRange& player = entry.m_xPlayerRange;
    player.m_iNbSteps = steps;
    // No step at all leaves a range that holds only its minimum.
    player.m_fStepValue = steps != 0 ? (player.m_fMax - player.m_fMin) / static_cast<float>(steps) : 0.0f;
    if (!StepsReach(player.m_fMin, player.m_fMax, player.m_fStepValue, steps)) {
      element.Note(parameter, Arvenne::Sprintf("player range %g .. %g does not fit %d steps", player.m_fMin,
                                               player.m_fMax, steps));
      return false;
    }
  }
  for (const CarParameterRangeEntry& category : m_aCategoryRanges) {
    const CarParameterRange& r = category.m_xPlayerRange;
    if (!StepsReach(r.m_fMin, r.m_fMax, r.m_fStepValue, r.m_iNbSteps)) return false;
  }
  return true;
}
