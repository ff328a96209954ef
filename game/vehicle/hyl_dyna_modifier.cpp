#include "game/vehicle/hyl_dyna_modifier.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/narrow_number.h"
#include "engine/core/result.h"
#include "engine/lua/lua_object.h"
#include "engine/reflection/member_registry.h"
#include "racing/vehicle/physic_wheel.h"
#include "racing/vehicle/vehicle_sdk.h"

HylDynaModifierManager* HylDynaModifierManager::s_pInstance = nullptr;

namespace {

using Arvenne::StringId;
using Arvenne::Core::MemberRegistry;
using Arvenne::Core::MemberTraitsInterface;

// The property each parameter is read and written through, in parameter
// order: the wheel's for 0 to 5, the vehicle dynamics component's after.
constexpr const char* c_apPropertyNames[HylDynaModifier::c_iPropCount] = {
    "Max Brake Torque",
    "Suspension MaxCompression",
    "Suspension compression Damping",
    "Suspension extension Damping",
    "Suspension Spring Strength",
    "Wheel Max Steer angle",
    "Turbo Inertia",
    "Turbo max Pressure",
    "Turbo Load Damping",
    "Turbo Activated",
    "Engine Peak torque",
    "Engine Moment of inertia",
    "EngineDampingRateFullThrottle",
    "Gearbox switch time",
    "AeroRearWingCx",
    "AeroRearWingCz",
    "AeroFrontWingCx",
    "AeroFrontWingCz",
};

constexpr float c_fEngineDampingMin = 0.001f;
constexpr float c_fEngineDampingMax = 3.0f;

}  // namespace

// ---- the set ---------------------------------------------------------------------------------

HylDynaModifier::HylDynaModifier() {
  if (HylDynaModifierManager* manager = HylDynaModifierManager::GetInstance()) manager->Add(this);
}

HylDynaModifier::~HylDynaModifier() {
  if (HylDynaModifierManager* manager = HylDynaModifierManager::GetInstance()) manager->Remove(this);
}

const char* HylDynaModifier::GetPropertyName(int prop) {
  return prop >= 0 && prop < c_iPropCount ? c_apPropertyNames[prop] : nullptr;
}

int HylDynaModifier::PropFromPropertyName(const StringId& name) {
  if (name == StringId("Brake Bias")) return E_MAX_BRAKE_TORQUE;
  for (int prop = 0; prop < c_iPropCount; ++prop)
    if (name == StringId(c_apPropertyNames[prop])) return prop;
  return c_iPropNone;
}

bool HylDynaModifier::AddFromLua(const LuaPlus::LuaObject& entry, float startLife, float endLife, bool atLife) {
  constexpr const char* c_szFunction = "HylDynaModifier::AddFromLua";
  if (!entry.IsTable()) {
    QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, c_szFunction, "A modifier entry must be a table");
    return false;
  }
  const LuaPlus::LuaObject type = entry.GetByName("PropType");
  int prop = c_iPropNone;
  if (!type.IsNumber() || std::trunc(type.GetNumber()) != type.GetNumber() ||
      !Arvenne::Core::NarrowNumber(type.GetNumber(), prop) || prop < 0 || prop >= c_iPropCount) {
    QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, c_szFunction,
                 "\"PropType\" must be a whole number from 0 to %d (a HylDynaModifierProp)", c_iPropCount - 1);
    return false;
  }
  const LuaPlus::LuaObject value = entry.GetByName("Value");
  float factor = 0.0f;
  if (!value.IsNumber() || !Arvenne::Core::NarrowNumber(value.GetNumber(), factor)) {
    QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, c_szFunction, "\"Value\" of %s must be a finite number",
                 HylDynaModifierProp::FromValue(prop).GetName());
    return false;
  }
  AddItem(prop, factor, 1.0f - startLife, 1.0f - endLife, !atLife);
  return true;
}

void HylDynaModifier::AddItem(int prop, float value, float from, float to, bool interpolated) {
  Item item;
  item.m_eProp = prop;
  item.m_fValue = value;
  item.m_bInterpolated = interpolated;
  item.m_fFrom = from;
  item.m_fTo = to;
  item.m_fBase = 0.0f;
  m_aItems.push_back(item);
}

void HylDynaModifier::Finalize() {
  std::stable_sort(m_aItems.begin(), m_aItems.end(),
                   [](const Item& a, const Item& b) { return a.m_fFrom < b.m_fFrom; });
  for (int prop = 0; prop < c_iPropCount; ++prop) {
    Item* previous = nullptr;
    for (Item& item : m_aItems) {
      if (item.m_eProp != prop) continue;
      if (previous != nullptr) previous->m_fTo = item.m_fFrom;
      previous = &item;
    }
  }
}

void HylDynaModifier::Bind(Arvenne::Racing::TZ5VehicleSDK* sdk) {
  m_pVehicleSDK = sdk;
  m_pWheel = nullptr;
  RefreshBaseValues();
}

void HylDynaModifier::RefreshBaseValues() {
  if (m_pVehicleSDK != nullptr && m_iWheelIndex >= 0 && m_pWheel == nullptr)
    m_pWheel = m_pVehicleSDK->GetWheel(m_iWheelIndex);
  if (!HasTarget()) {
    m_bBound = false;
    return;
  }
  m_bBound = true;
  for (Item& item : m_aItems) item.m_fBase = ReadValue(item.m_eProp);
}

void HylDynaModifier::Unbind() {
  m_bBound = false;
  RefreshBaseValues();
}

void HylDynaModifier::Clear() {
  m_aItems.clear();
  m_bBound = false;
  m_iWheelIndex = -1;
  m_pVehicleSDK = nullptr;
  m_pWheel = nullptr;
}

bool HylDynaModifier::Evaluate(int index, float wear, float& out) const {
  if (index < 0 || index >= m_aItems.size()) return false;
  const Item& item = m_aItems[index];
  int rank = 0;
  const Item* previous = nullptr;
  for (int i = 0; i < index; ++i) {
    if (m_aItems[i].m_eProp != item.m_eProp) continue;
    ++rank;
    previous = &m_aItems[i];
  }
  float c = 0.0f;
  if (item.m_bInterpolated) {
    if (wear >= item.m_fFrom) {
      c = (wear - item.m_fFrom) / (item.m_fTo - item.m_fFrom);
      c = std::isnan(c) ? 0.0f : std::clamp(c, 0.0f, 1.0f);
    } else if (rank > 0) {
      return false;
    }
  } else if (item.m_fFrom <= wear && wear <= item.m_fTo) {
    c = 1.0f;
  } else if (rank > 0) {
    return false;
  }
  float start = item.m_eProp == E_WHEEL_REFERENCE_TURN_ANGLE ? 0.0f : 1.0f;
  if (previous != nullptr) start = previous->m_fValue;
  out = ((item.m_fValue - start) * c + start) * item.m_fBase;
  return true;
}

void HylDynaModifier::Apply(int index, float wear) {
  if (!HasTarget() || !m_bBound) return;
  float value = 0.0f;
  if (!Evaluate(index, wear, value)) return;
  WriteValue(m_aItems[index].m_eProp, value);
}

void HylDynaModifier::ApplyAll(float wear) {
  for (int i = 0; i < m_aItems.size(); ++i) Apply(i, wear);
}

void HylDynaModifier::OnVehiclePropertyModified(const StringId& property, const MemberRegistry* owner) {
  const int prop = PropFromPropertyName(property);
  if (prop == c_iPropNone) return;
  const bool ownTarget = owner != nullptr && (owner == m_pVehicleSDK || owner == m_pWheel);
  if (!ownTarget && !(prop == E_MAX_BRAKE_TORQUE && m_iWheelIndex >= 0)) return;
  if (!HasTarget()) return;
  for (Item& item : m_aItems)
    if (item.m_eProp == prop) item.m_fBase = ReadValue(prop);
}

MemberRegistry* HylDynaModifier::TargetOf(int prop) const {
  if (IsWheelProp(prop)) return m_pWheel;
  return m_pVehicleSDK;
}

float HylDynaModifier::ReadValue(int prop) const {
  MemberRegistry* target = TargetOf(prop);
  const char* name = GetPropertyName(prop);
  if (target == nullptr || name == nullptr) return 0.0f;
  if (prop == E_TURBO_ACTIVATED) return m_pVehicleSDK->GetTurboBlock().m_uiActivated != 0 ? 1.0f : 0.0f;
  MemberTraitsInterface* member = target->FindMember(StringId(name));
  if (member == nullptr) return 0.0f;
  float value = 0.0f;
  member->GetValue(&value, target);
  return value;
}

void HylDynaModifier::WriteValue(int prop, float value) {
  MemberRegistry* target = TargetOf(prop);
  const char* name = GetPropertyName(prop);
  if (target == nullptr || name == nullptr) return;
  if (prop == E_TURBO_ACTIVATED) {
    m_pVehicleSDK->SetTurboActivated(value != 0.0f);  // NaN counts as on
    return;
  }
  MemberTraitsInterface* member = target->FindMember(StringId(name));
  if (member == nullptr) return;
  switch (prop) {
    case E_TURBO_INERTIA:
    case E_TURBO_MAX_PRESSURE:
    case E_TURBO_DAMPING:
    case E_ENGINE_MOMENT_OF_INERTIA:
      value = std::max(value, 0.0f);
      break;
    case E_ENGINE_DAMPING_RATE_FULL_THROTTLE:
      value = std::clamp(value, c_fEngineDampingMin, c_fEngineDampingMax);
      break;
    default:
      break;
  }
  member->SetValue(target, &value, true);
}

// ---- the manager -----------------------------------------------------------------------------

HylDynaModifierManager::HylDynaModifierManager() = default;

HylDynaModifierManager::~HylDynaModifierManager() {
  if (s_pInstance == this) s_pInstance = nullptr;
}

int HylDynaModifierManager::Create(Arvenne::Game::BaseObject* parent, const Desc* desc) {
  if (const int result = BaseObject::Create(parent, desc); result != Arvenne::c_iResultOk) return result;
  s_pInstance = this;
  return Arvenne::c_iResultOk;
}

int HylDynaModifierManager::Destroy() {
  if (s_pInstance == this) s_pInstance = nullptr;
  return BaseObject::Destroy();
}

void HylDynaModifierManager::Remove(HylDynaModifier* modifier) {
  for (int i = m_aModifiers.size() - 1; i >= 0; --i) {
    if (m_aModifiers[i] == modifier) {
      m_aModifiers.RemoveAt(i);
      return;
    }
  }
}

void HylDynaModifierManager::OnVehiclePropertyModified(const Arvenne::StringId& property,
                                                       const Arvenne::Core::MemberRegistry* owner) {
  for (HylDynaModifier* modifier : m_aModifiers) modifier->OnVehiclePropertyModified(property, owner);
}
