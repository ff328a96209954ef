// The race tuning files the race manager reads beside the factories: the
// damage model's scales and curves, and the off-road camera shake; with the
// script list readers they share.
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/path.h"
#include "engine/lua/lua_object.h"
#include "engine/lua/lua_script.h"
#include "game/race/hyl_race_manager.h"

using Arvenne::c_iResultFail;
using Arvenne::c_iResultOk;
namespace Core = Arvenne::Core;

namespace {

constexpr const char* c_szDamageFile = "TUNING:/DAMAGESETTINGS.CFG";
constexpr const char* c_szDamageNamespace = "TempHylDamageSettings";
constexpr const char* c_szShakeFile = "TUNING:/OFFROADSHAKECAMCONFIG.CFG";
constexpr const char* c_szShakeNamespace = "OffroadShakeCamConfigTemp";
constexpr const char* c_aszDamageRows[3] = {"MasterScaleRatio", "CarDamageRatio", "BreakablesRatio"};
constexpr float c_fDegreesToRadians = 0.017453292f;

// Reads the five shake values present in the table; the others stay.
void ReadShake(const LuaPlus::LuaObject& table, HylOffroadShake& shake) {
  const struct {
    const char* key;
    float* value;
  } keys[] = {{"StartStrength", &shake.fStartStrength},
              {"EndStrength", &shake.fEndStrength},
              {"StartVehicleSpeed", &shake.fStartVehicleSpeed},
              {"EndVehicleSpeed", &shake.fEndVehicleSpeed},
              {"Duration", &shake.fDuration}};
  for (const auto& key : keys) {
    const LuaPlus::LuaObject value = table.RawGetByName(key.key);
    if (value.IsNumber()) *key.value = value.GetFloat();
  }
}

}  // namespace

bool ReadIntList(const LuaPlus::LuaObject& value, Arvenne::Array<int>& out) {
  if (!value.IsTable()) return false;
  out.clear();
  out.reserve(value.GetTableCount());
  for (LuaPlus::LuaTableIterator it(value); it; it.Next())
    if (it.GetValue().IsInteger()) out.push_back(it.GetValue().GetInteger());
  return true;
}

bool ReadPointList(const LuaPlus::LuaObject& value, Arvenne::Array<Arvenne::Math::Vector2>& out) {
  if (!value.IsTable()) return false;
  out.clear();
  out.reserve(value.GetTableCount());
  for (LuaPlus::LuaTableIterator it(value); it; it.Next()) {
    const LuaPlus::LuaObject& point = it.GetValue();
    if (!point.IsTable()) continue;
    float coordinates[2] = {0.0f, 0.0f};
    int count = 0;
    for (LuaPlus::LuaTableIterator inner(point); inner && count < 2; inner.Next())
      coordinates[count++] = inner.GetValue().GetFloat();
    if (count == 2) out.push_back(Arvenne::Math::Vector2(coordinates[0], coordinates[1]));
  }
  return true;
}

HylDamageModel& HylDamageModel::Get() {
  static HylDamageModel s_oModel;
  return s_oModel;
}

float HylRaceManager::GetDamageSetting(int row, int difficulty) const {
  if (row < 0 || row >= 3 || difficulty < 0 || difficulty >= c_iDifficultyCount) return -1.0f;
  return m_afDamage[row][difficulty];
}

int HylRaceManager::LoadDamageSettings() {
  Core::LuaScript* script = Core::LuaScript::GetInstance();
  if (script == nullptr) return c_iResultFail;
  // A namespace left by an earlier failed read would lend its keys.
  script->DoString(Arvenne::Sprintf("%s = nil", c_szDamageNamespace));
  if (const int result = script->DoFile(Core::VirtualPath(c_szDamageFile), c_szDamageNamespace); result != c_iResultOk)
    return result;
  const LuaPlus::LuaObject settings = script->GetGlobal(c_szDamageNamespace);
  if (!settings.IsTable()) return c_iResultFail;
  for (int row = 0; row < 3; ++row) {
    const LuaPlus::LuaObject table = settings.RawGetByName(c_aszDamageRows[row]);
    if (table.IsNil()) continue;
    if (!table.IsTable()) return c_iResultFail;
    for (int d = 0; d < c_iDifficultyCount; ++d) {
      const LuaPlus::LuaObject value = table.RawGetByName(HylDamageDifficulty::FromValue(d).c_str());
      if (!value.IsNumber()) return c_iResultFail;
      m_afDamage[row][d] = value.GetFloat();
    }
  }
  HylDamageModel& model = HylDamageModel::Get();
  const LuaPlus::LuaObject minimum = settings.RawGetByName("MinimumDamageToHandleCollision");
  if (!minimum.IsNumber()) return c_iResultFail;
  model.fMinimumDamageToHandleCollision = minimum.GetFloat();
  if (!ReadPointList(settings.RawGetByName("ImpactSpeedRatio"), model.aImpactSpeedRatio)) return c_iResultFail;
  if (!ReadPointList(settings.RawGetByName("ImpactMassRatio"), model.aImpactMassRatio)) return c_iResultFail;
  Arvenne::Array<Arvenne::Math::Vector2> angles;
  if (!ReadPointList(settings.RawGetByName("ImpactAngleRatio"), angles)) return c_iResultFail;
  model.aImpactAngleRatio.clear();
  for (int i = angles.size() - 1; i >= 0; --i)
    model.aImpactAngleRatio.push_back(
        Arvenne::Math::Vector2(std::fabs(std::cos(angles[i].x * c_fDegreesToRadians)), angles[i].y));
  script->DoString(Arvenne::Sprintf("%s = nil", c_szDamageNamespace));
  return c_iResultOk;
}

void HylRaceManager::SetDamageLevel(const HylDamageDifficulty& difficulty) {
  const int d = difficulty.GetIntValue();
  if (d < 0 || d >= c_iDifficultyCount) {
    QV_LOG_WARNING(Core::LOG_COMMON, "HylRaceManager::SetDamageLevel", "Damage difficulty %d out of range; kept", d);
    return;
  }
  HylDamageModel& model = HylDamageModel::Get();
  model.fMasterScale = m_afDamage[0][d];
  model.fCarDamageRatio = m_afDamage[1][d];
  model.fBreakablesRatio = m_afDamage[2][d];
}

void HylRaceManager::ReloadDamageSettings() {
  Core::FileSystemController* files = Core::FileSystemController::GetInstance();
  const bool warning = files != nullptr && files->IsAsyncLoaderWarningEnabled();
  if (files != nullptr) {
    files->EnableAsyncLoaderWarning(false);
    files->RemoveCachedFileEntry(Core::VirtualPath(c_szDamageFile));
  }
  LoadDamageSettings();
  SetDamageLevel(GetDamageDifficulty());
  if (files != nullptr) files->EnableAsyncLoaderWarning(warning);
}

int HylRaceManager::LoadOffroadShakeCamConfig() {
  Core::LuaScript* script = Core::LuaScript::GetInstance();
  if (script == nullptr) return c_iResultFail;
  script->DoString(Arvenne::Sprintf("%s = nil", c_szShakeNamespace));
  if (const int result = script->DoFile(Core::VirtualPath(c_szShakeFile), c_szShakeNamespace); result != c_iResultOk)
    return result;
  const LuaPlus::LuaObject config = script->GetGlobal(c_szShakeNamespace);
  if (!config.IsTable()) return c_iResultFail;
  const LuaPlus::LuaObject inside = config.RawGetByName("Inside");
  if (!inside.IsTable()) return c_iResultFail;
  ReadShake(inside, m_xInsideShake);
  const LuaPlus::LuaObject outside = config.RawGetByName("Outside");
  if (!outside.IsTable()) return c_iResultFail;
  ReadShake(outside, m_xOutsideShake);
  return c_iResultOk;
}

int HylRaceManager::ReloadOffroadShakeCamConfig() {
  if (Core::FileSystemController* files = Core::FileSystemController::GetInstance())
    files->RemoveCachedFileEntry(Core::VirtualPath(c_szShakeFile));
  return LoadOffroadShakeCamConfig();
}

bool HylRepairData::Load(const LuaPlus::LuaObject& element) {
  if (!element.IsTable()) return false;
  const LuaPlus::LuaObject part = element.RawGetByName("RepairPart");
  if (!part.IsNumber()) return false;
  const int value = part.GetInteger();
  if (value < 0 || value >= static_cast<int>(HylRepairPart::GetCount()) - 1 ||
      HylRepairPart::FromValue(value).GetIntValue() != value)
    return false;
  const LuaPlus::LuaObject oneShot = element.RawGetByName("OneShotRepair");
  const bool once = oneShot.IsBoolean() && oneShot.GetBoolean();
  const LuaPlus::LuaObject time = element.RawGetByName(once ? "RepairTime" : "RepairTimePerPercent");
  const LuaPlus::LuaObject cost = element.RawGetByName(once ? "RepairCost" : "RepairCostPerPercent");
  if (!time.IsNumber() || !cost.IsNumber()) return false;
  ePart = HylRepairPart::FromValue(value);
  bOneShotRepair = once;
  iRepairTime = time.GetInteger();
  iRepairCost = cost.GetInteger();
  return true;
}

int HylRaceManager::LoadRepairData(const LuaPlus::LuaObject& table) {
  if (!table.IsTable()) return c_iResultFail;
  const LuaPlus::LuaObject list = table.RawGetByName("RepairData");
  if (!list.IsTable()) return Arvenne::c_iResultFileOpen;
  m_aRepairData.clear();
  m_aRepairData.reserve(list.GetTableCount());
  for (LuaPlus::LuaTableIterator it(list); it; it.Next()) {
    HylRepairData repair;
    if (repair.Load(it.GetValue())) m_aRepairData.push_back(repair);
  }
  return c_iResultOk;
}
