#include "engine/cvar/settings_manager.h"

#include "engine/core/log.h"
#include "engine/core/string_functions.h"
#include "engine/cvar/cvar.h"
#include "engine/cvar/cvar_manager.h"
#include "engine/lua/lua_script.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/memory_buffer.h"
#include "engine/filesystem/memory_file.h"
#include "engine/filesystem/physical_file_system.h"
#include "engine/locale/locale_manager.h"
#include "engine/lua/lua_object.h"
#include "engine/memory/budget.h"

namespace Arvenne::Core {

namespace {

constexpr int c_iResultDamagedSave = 0x10001;

// Opens the level of a preset list when there is one: the end of a list is
// no error worth a warning.
bool OpenLevel(LuaScript& lua, int level) { return lua.GetCurrentTable()[level].IsTable() && lua.OpenTable(level); }

String& CurrentPlatform() {
  static String s_sPlatform(CVarManager::c_szPlatformTable);
  return s_sPlatform;
}

int FindLocaId(const String& text) {
  LocaleManager* locale = LocaleManager::GetInstance();
  if (locale == nullptr || text.empty()) return -1;
  return locale->GetLocaId(StringId(text));
}

// Each localisation identifier of a Lua list of texts.
void ReadLocaList(const LuaPlus::LuaObject& list, Array<int>& ids) {
  if (!list.IsTable()) return;
  for (int i = 1; i <= int(list.GetCount()); ++i) {
    const LuaPlus::LuaObject entry = list[i];
    ids.push_back(entry.IsString() ? FindLocaId(entry.GetString()) : -1);
  }
}

uint32_t StringSize(const char* text) { return 4u + uint32_t(StrLen(text)); }

int WriteString(VirtualFile& file, const String& text) { return file.Write(text, nullptr); }

int ReadU8(VirtualFile& file, uint8_t& value) {
  uint32_t got = 0;
  if (file.Read(&value, 1, &got) != 0 || got != 1) return c_iResultDamagedSave;
  return 0;
}

int ReadName(VirtualFile& file, String& name) {
  return file.Read(name, nullptr) == 0 ? 0 : c_iResultDamagedSave;
}

// Steps over `size` bytes that must be there.
int Skip(VirtualFile& file, uint32_t size) {
  if (size > file.GetSize() - file.Tell()) return c_iResultDamagedSave;
  file.Seek(int(size), VirtualFile::FROM_CURRENT);
  return 0;
}

void LogDamaged(const char* what) {
  QV_LOG_ERROR(LOG_COMMON, "SettingsManager::ReadSave", "Damaged settings block: %s runs past its end", what);
}

// The variable of that value type, or null.
template <class T>
CVar<T>* As(ICVar* variable) {
  return dynamic_cast<CVar<T>*>(variable);
}

ICVar* FindNamed(const Array<ICVar*>& variables, const String& name) {
  for (ICVar* variable : variables)
    if (name == variable->GetName()) return variable;
  return nullptr;
}

}  // namespace

// ---- ISetting -------------------------------------------------------------------

void ISetting::SetSetting(SettingValue value) {
  m_xCurrent = value;
  CallSettingCallbacks();
  if (m_bRealTimeApply) SetValue(value);
}

void ISetting::Revert(int mask) {
  if ((m_iMessageFlags & mask) == 0) return;
  m_xCurrent = m_xApplied;
  CallSettingCallbacks();
  if (m_bRealTimeApply) SetValue(m_xCurrent);
}

void ISetting::Apply(bool keep) {
  if (keep) m_xApplied = m_xCurrent;
  SetValue(m_xCurrent);
}

void ISetting::AddCVarCallback(SettingCVarCallback* callback) {
  if (callback == nullptr) return;
  for (const StrongPtr<SettingCVarCallback>& held : m_aCVarCallbacks)
    if (held.Get() == callback) return;
  m_aCVarCallbacks.push_back(StrongPtr<SettingCVarCallback>(callback));
}

void ISetting::AddSettingCallback(SettingCallback* callback) {
  if (callback == nullptr) return;
  for (const StrongPtr<SettingCallback>& held : m_aSettingCallbacks)
    if (held.Get() == callback) return;
  m_aSettingCallbacks.push_back(StrongPtr<SettingCallback>(callback));
}

void ISetting::CallCVarCallbacks() {
  // A copy: a listener may add callbacks while being told.
  const Array<StrongPtr<SettingCVarCallback>> callbacks = m_aCVarCallbacks;
  for (const StrongPtr<SettingCVarCallback>& callback : callbacks) callback->Call(CVarInfo{});
}

void ISetting::CallSettingCallbacks() {
  const Array<StrongPtr<SettingCallback>> callbacks = m_aSettingCallbacks;
  for (const StrongPtr<SettingCallback>& callback : callbacks) callback->Call(*this);
}

void ISetting::SetSetting(LuaScript* lua) {
  if (lua == nullptr) return;
  const char* name = m_sName.c_str();
  switch (m_eType) {
    case E_BOOL: {
      bool value = false;
      lua->GetBoolean(name, value);
      m_xCurrent = SettingValue::Bool(value);
      break;
    }
    case E_FLOAT: {
      double value = 0.0;
      lua->GetNumber(name, value);
      m_xCurrent = SettingValue::Float(float(value));
      break;
    }
    case E_GLOBAL_PRESET:
    case E_PRESET:
    case E_INT: {
      double number = 0.0;
      int value = 0;
      if (lua->GetNumber(name, number)) Detail::NumberToInt(number, value);
      m_xCurrent = SettingValue::Int(value);
      break;
    }
    default:
      break;
  }
}

void ISetting::SetMetaInfo(LuaScript& lua) {
  String text;
  if (lua.GetStringVar("LocaName", text)) m_iNameLocaId = FindLocaId(text);
  if (m_iNameLocaId == -1)
    QV_LOG_WARNING(LOG_COMMON, "ISetting::SetMetaInfo", "Localisation not found for identifier %s", text.c_str());
  String tip;
  if (lua.GetStringVar("LocaTip", tip)) m_iTipLocaId = FindLocaId(tip);
  double message = 0.0;
  int flags = 0;
  if (lua.GetNumber("Message", message) && Detail::NumberToInt(message, flags)) m_iMessageFlags = flags;
  bool flag = false;
  m_bRealTimeApply = lua.GetBoolean("RealTimeApply", flag) && flag;
  flag = false;
  m_bRebuild = lua.GetBoolean("Rebuild", flag) && flag;
}

// ---- bool, integer and float settings ----------------------------------------------

SettingValueBase::SettingValueBase(const char* name, Type type, LuaScript& lua) : ISetting(name, type) {
  if (lua.OpenTable("MetaInfo")) {
    SetMetaInfo(lua);
    lua.GetStringVar("Path", m_sPath);
    String form;
    m_bPercentage = type != E_BOOL && lua.GetStringVar("Form", form) && form == "Percentage";
    lua.CloseTable();
  }
  const LuaPlus::LuaObject list = lua.GetCurrentTable()["CVar"];
  for (int i = 1; list.IsTable() && i <= int(list.GetCount()); ++i) {
    const LuaPlus::LuaObject entry = list[i];
    if (!entry.IsString()) continue;
    const String shortName(entry.GetString());
    const String fullName = Sprintf("%s.%s", m_sPath.c_str(), shortName.c_str());
    ICVar* variable = CVarManager::FindCVar(fullName);
    if (variable == nullptr) {
      QV_LOG_ERROR(LOG_COMMON, "SettingValueBase", "CVar %s not found",
                   type == E_FLOAT ? fullName.c_str() : shortName.c_str());
      continue;
    }
    m_aCVars.push_back(variable);
    m_aShortNames.push_back(shortName);
  }
}

unsigned SettingValueBase::GetChunkSizeByte() const {
  unsigned size = StringSize(m_sName.c_str()) + 1;
  for (ICVar* variable : m_aCVars) size += StringSize(variable->GetName()) + 1 + unsigned(variable->GetTypeSize());
  return size;
}

int SettingValueBase::WriteSave(VirtualFile& file) const {
  int result = WriteString(file, m_sName);
  if (result == 0) result = file.Write(uint8_t(m_aCVars.size()));
  for (ICVar* variable : m_aCVars) {
    if (result == 0) result = WriteString(file, variable->GetName());
    if (result == 0) result = file.Write(uint8_t(variable->GetTypeSize()));
    if (result == 0) result = WriteVariable(file, variable);
    if (result != 0) break;
  }
  return result;
}

int SettingValueBase::ReadSave(VirtualFile& file) {
  uint8_t count = 0;
  int result = ReadU8(file, count);
  for (unsigned i = 0; result == 0 && i < count; ++i) {
    String name;
    uint8_t size = 0;
    result = ReadName(file, name);
    if (result == 0) result = ReadU8(file, size);
    if (result == 0 && size > file.GetSize() - file.Tell()) result = c_iResultDamagedSave;
    if (result != 0) break;
    ICVar* variable = FindNamed(m_aCVars, name);
    if (variable == nullptr || size != variable->GetTypeSize()) {
      result = Skip(file, size);
      continue;
    }
    result = ReadVariable(file, variable);
  }
  Reload();
  return result;
}

// ---- the value types ------------------------------------------------------------------

namespace {

// What differs between the bool, integer and float settings.
template <class T>
struct SettingKind;

template <>
struct SettingKind<bool> {
  static constexpr ISetting::Type c_eType = ISetting::E_BOOL;
  static constexpr const char* c_szClass = "SettingBool";
  static constexpr const char* c_szTypeName = "bool";
  static bool Of(SettingValue value) { return value.b; }
  static SettingValue Make(bool value) { return SettingValue::Bool(value); }
  static int Write(VirtualFile& file, bool value) { return file.Write(uint8_t(value ? 1 : 0)); }
  static int Read(VirtualFile& file, bool& value) {
    uint8_t byte = 0;
    const int result = ReadU8(file, byte);
    value = byte != 0;
    return result;
  }
  static bool FromLua(LuaScript& lua, const char* name) {
    bool value = false;
    lua.GetBoolean(name, value);
    return value;
  }
};

template <>
struct SettingKind<int> {
  static constexpr ISetting::Type c_eType = ISetting::E_INT;
  static constexpr const char* c_szClass = "SettingInt";
  static constexpr const char* c_szTypeName = "int";
  static int Of(SettingValue value) { return value.i; }
  static SettingValue Make(int value) { return SettingValue::Int(value); }
  static int Write(VirtualFile& file, int value) { return file.Write(int32_t(value)); }
  static int Read(VirtualFile& file, int& value) {
    int32_t read = 0;
    const int result = file.Read(read) == 0 ? 0 : c_iResultDamagedSave;
    value = read;
    return result;
  }
  static int FromLua(LuaScript& lua, const char* name) {
    double number = 0.0;
    int value = 0;
    if (lua.GetNumber(name, number)) Detail::NumberToInt(number, value);
    return value;
  }
};

template <>
struct SettingKind<float> {
  static constexpr ISetting::Type c_eType = ISetting::E_FLOAT;
  static constexpr const char* c_szClass = "SettingFloat";
  static constexpr const char* c_szTypeName = "float";
  static float Of(SettingValue value) { return value.f; }
  static SettingValue Make(float value) { return SettingValue::Float(value); }
  static int Write(VirtualFile& file, float value) { return file.Write(value); }
  static int Read(VirtualFile& file, float& value) { return file.Read(value) == 0 ? 0 : c_iResultDamagedSave; }
  static float FromLua(LuaScript& lua, const char* name) {
    double number = 0.0;
    lua.GetNumber(name, number);
    return float(number);
  }
};

}  // namespace

template <class T>
SettingValueOf<T>::SettingValueOf(const char* name, LuaScript& lua)
    : SettingValueBase(name, SettingKind<T>::c_eType, lua) {
  for (int i = 0; i < m_aCVars.size();) {
    if (As<T>(m_aCVars[i]) != nullptr) {
      ++i;
      continue;
    }
    const String& shown = SettingKind<T>::c_eType == E_FLOAT
                              ? Sprintf("%s.%s", m_sPath.c_str(), m_aShortNames[i].c_str())
                              : m_aShortNames[i];
    QV_LOG_ERROR(LOG_COMMON, SettingKind<T>::c_szClass, "CVar %s not %s type", shown.c_str(),
                 SettingKind<T>::c_szTypeName);
    m_aCVars.RemoveAt(i);
    m_aShortNames.RemoveAt(i);
  }
  for (ICVar* variable : m_aCVars) AddCVarCallback(variable->GetCVarCallback());
  if (m_aCVars.size() != 1)
    QV_LOG_ERROR(LOG_COMMON, "SettingValueBase", "The system is not compatible yet for multiple CVar");
  Reload();
}

template <class T>
void SettingValueOf<T>::Reload() {
  m_xCurrent = m_xApplied =
      m_aCVars.empty() ? SettingValue() : SettingKind<T>::Make(As<T>(m_aCVars[0])->GetSetting());
  SetValue(m_xCurrent);
}

template <class T>
bool SettingValueOf<T>::HasValueChanged() const {
  return SettingKind<T>::Of(m_xCurrent) != SettingKind<T>::Of(m_xApplied);
}

template <class T>
bool SettingValueOf<T>::IsSettingSameAsLua(LuaScript* lua) const {
  return lua != nullptr && SettingKind<T>::FromLua(*lua, m_sName.c_str()) == SettingKind<T>::Of(m_xCurrent);
}

template <class T>
void SettingValueOf<T>::SetValue(SettingValue value) {
  // The variables' own setters keep the constant rule and log the clamping.
  for (ICVar* variable : m_aCVars) As<T>(variable)->SetSetting(SettingKind<T>::Of(value), false);
  CallCVarCallbacks();
}

template <class T>
int SettingValueOf<T>::WriteVariable(VirtualFile& file, ICVar* variable) const {
  return SettingKind<T>::Write(file, As<T>(variable)->GetSetting());
}

template <class T>
int SettingValueOf<T>::ReadVariable(VirtualFile& file, ICVar* variable) {
  T value{};
  const int result = SettingKind<T>::Read(file, value);
  if (result == 0) As<T>(variable)->SetSetting(value, true);
  return result;
}

template <class T>
const T* SettingValueOf<T>::GetMin() const {
  return m_aCVars.empty() ? nullptr : As<T>(m_aCVars[0])->GetMin();
}

template <class T>
const T* SettingValueOf<T>::GetMax() const {
  return m_aCVars.empty() ? nullptr : As<T>(m_aCVars[0])->GetMax();
}

template class SettingValueOf<bool>;
template class SettingValueOf<int>;
template class SettingValueOf<float>;

// ---- presets --------------------------------------------------------------------------

SettingPreset::SettingPreset(const char* name, LuaScript& lua, const String& categoryTable)
    : ISetting(name, E_PRESET), m_pLua(&lua), m_sCategoryTable(categoryTable) {
  String path;
  if (lua.OpenTable("MetaInfo")) {
    SetMetaInfo(lua);
    lua.GetStringVar("Path", path);
    ReadLocaList(lua.GetCurrentTable()["LocaPreset"], m_aLocaPresets);
    lua.CloseTable();
  }
  const LuaPlus::LuaObject levels = lua.GetCurrentTable()["Preset"];
  const LuaPlus::LuaObject first = levels.IsTable() ? levels[1] : LuaPlus::LuaObject();
  if (first.IsTable()) {
    for (LuaPlus::LuaTableIterator it(first); it; ++it) {
      if (!it.GetKey().IsString()) continue;
      const String fullName = Sprintf("%s.%s", path.c_str(), it.GetKey().GetString());
      ICVar* variable = CVarManager::FindCVar(fullName);
      if (variable == nullptr || variable->GetType() == E_CVAR_TYPE_FOLDER) {
        QV_LOG_ERROR(LOG_COMMON, "SettingPreset", "CVar %s not found", fullName.c_str());
        continue;
      }
      AddCVarCallback(variable->GetCVarCallback());
      m_aCVars.push_back(variable);
    }
  }
}

String SettingPreset::PresetPath() const {
  return Sprintf("%s.Settings.%s.Preset", m_sCategoryTable.c_str(), m_sName.c_str());
}

void SettingPreset::AutoSetValue() {
  m_xCurrent = SettingValue::Int(int(m_aLocaPresets.size()));
  if (!m_pLua->OpenMultiTable(PresetPath().c_str())) return;
  for (int level = 1; OpenLevel(*m_pLua, level); ++level) {
    bool same = true;
    for (ICVar* variable : m_aCVars) same = same && variable->IsSettingSameAsLua(m_pLua);
    m_pLua->CloseTable();
    if (same) {
      m_xCurrent = SettingValue::Int(level - 1);
      break;
    }
  }
  m_pLua->CloseTable();
}

void SettingPreset::SetValue(SettingValue value) {
  if (value.i >= 0 && value.i < 0x7fffffff && m_pLua->OpenMultiTable(PresetPath().c_str())) {
    if (OpenLevel(*m_pLua, value.i + 1)) {
      for (ICVar* variable : m_aCVars) variable->SetSettingFromLua(m_pLua, false);
      m_pLua->CloseTable();
    }
    m_pLua->CloseTable();
  }
  CallCVarCallbacks();
}

bool SettingPreset::IsSettingSameAsLua(LuaScript* lua) const {
  if (lua == nullptr) return false;
  double number = 0.0;
  int value = 0;
  if (lua->GetNumber(m_sName.c_str(), number)) Detail::NumberToInt(number, value);
  return value == m_xCurrent.i;
}

unsigned SettingPreset::GetChunkSizeByte() const {
  unsigned size = StringSize(m_sName.c_str()) + 1;
  for (ICVar* variable : m_aCVars) size += StringSize(variable->GetName()) + 1 + unsigned(variable->GetTypeSize());
  return size;
}

int SettingPreset::WriteSave(VirtualFile& file) const {
  int result = WriteString(file, m_sName);
  if (result == 0) result = file.Write(uint8_t(m_aCVars.size()));
  for (ICVar* variable : m_aCVars) {
    if (result == 0) result = WriteString(file, variable->GetName());
    if (result == 0) result = file.Write(uint8_t(variable->GetTypeSize()));
    if (result != 0) break;
    // The record always holds the announced size, whatever the variable wrote.
    const uint32_t start = file.Tell();
    variable->Write(file);
    const uint32_t end = start + uint32_t(variable->GetTypeSize());
    if (file.Tell() != end) file.Seek(int(end), VirtualFile::FROM_START);
  }
  return result;
}

int SettingPreset::ReadSave(VirtualFile& file) {
  uint8_t count = 0;
  int result = ReadU8(file, count);
  for (unsigned i = 0; result == 0 && i < count; ++i) {
    String name;
    uint8_t size = 0;
    result = ReadName(file, name);
    if (result == 0) result = ReadU8(file, size);
    if (result == 0 && size > file.GetSize() - file.Tell()) result = c_iResultDamagedSave;
    if (result != 0) break;
    ICVar* variable = FindNamed(m_aCVars, name);
    const uint32_t end = file.Tell() + size;
    if (variable != nullptr && size == variable->GetTypeSize()) {
      variable->Read(file);
      variable->UpdateValue(0, true);
      variable->UpdateValue(1, true);
    }
    file.Seek(int(end), VirtualFile::FROM_START);
  }
  AutoSetValue();
  m_xApplied = m_xCurrent;
  SetValue(m_xCurrent);
  return result;
}

// ---- the global preset ---------------------------------------------------------------

Preset::Preset(LuaScript& lua, const String& categoryTable, const Array<ISetting*>& settings)
    : ISetting("GlobalPreset", E_GLOBAL_PRESET), m_pLua(&lua), m_sCategoryTable(categoryTable) {
  if (lua.OpenTable("MetaInfo")) {
    SetMetaInfo(lua);
    ReadLocaList(lua.GetCurrentTable()["LocaPreset"], m_aLocaPresets);
    lua.CloseTable();
  }
  const LuaPlus::LuaObject levels = lua.GetCurrentTable()["Preset"];
  const LuaPlus::LuaObject first = levels.IsTable() ? levels[1] : LuaPlus::LuaObject();
  // The children in the category's order, whatever the order of the level's keys.
  for (ISetting* setting : settings)
    if (first.IsTable() && !first[setting->GetName().c_str()].IsNil()) m_aChildren.push_back(setting);
}

void Preset::AutoSetValue() {
  if (Budget::IsBudgetPresetActive()) {
    if (m_pLua->OpenMultiTable(Sprintf("%s.GlobalPreset.Budget", m_sCategoryTable.c_str()).c_str())) {
      for (ISetting* child : m_aChildren) child->SetSetting(m_pLua);
      m_pLua->CloseTable();
    } else {
      QV_LOG_INFO(LOG_COMMON, "Preset::AutoSetValue", "No budget preset found, Settings.cfg values used");
    }
  }
  m_xCurrent = SettingValue::Int(int(m_aLocaPresets.size()));
  if (!m_pLua->OpenMultiTable(Sprintf("%s.GlobalPreset.Preset", m_sCategoryTable.c_str()).c_str())) return;
  for (int level = 1; OpenLevel(*m_pLua, level); ++level) {
    bool same = true;
    for (ISetting* child : m_aChildren) same = same && child->IsSettingSameAsLua(m_pLua);
    m_pLua->CloseTable();
    if (same) {
      m_xCurrent = SettingValue::Int(level - 1);
      break;
    }
  }
  m_pLua->CloseTable();
}

void Preset::SetSetting(SettingValue value) {
  m_xCurrent = value;
  if (value.i < 0 || value.i == 0x7fffffff) return;
  if (!m_pLua->OpenMultiTable(Sprintf("%s.GlobalPreset.Preset", m_sCategoryTable.c_str()).c_str())) return;
  if (OpenLevel(*m_pLua, value.i + 1)) {
    for (ISetting* child : m_aChildren) child->SetSetting(m_pLua);
    m_pLua->CloseTable();
  }
  m_pLua->CloseTable();
}

unsigned Preset::GetChunkSizeByte() const { return StringSize(m_sName.c_str()); }

int Preset::WriteSave(VirtualFile& file) const { return WriteString(file, m_sName); }

// ---- the video device's presets ----------------------------------------------------------

namespace {

WString Widen(const String& text) {
  WString wide;
  for (uint64_t i = 0; i < text.length(); ++i) wide += char16_t(static_cast<unsigned char>(text[i]));
  return wide;
}

int IndexOf(const Array<int>& values, int value) {
  for (int i = 0; i < int(values.size()); ++i)
    if (values[i] == value) return i;
  return 0;
}

// A value record of one int variable: its name, 8-bit size, the value.
unsigned IntRecordSize(const ICVar* variable) { return StringSize(variable->GetName()) + 1 + 4; }

}  // namespace

void SettingPresetIndexed::SetPossibleValues(const Array<int>& values) {
  m_aValues = values;
  m_aTexts.clear();
  for (int i = 0; i < int(m_aValues.size()); ++i) {
    // Screens are shown from 1.
    const int shown = m_eType == E_PRESET_SCREEN_INDEX ? i + 1 : m_aValues[i];
    m_aTexts.push_back(Widen(Sprintf(m_szTextFormat, shown)));
  }
  AutoSetValue();
}

void SettingPresetIndexed::AutoSetValue() {
  m_xCurrent = SettingValue::Int(m_pCVar != nullptr ? IndexOf(m_aValues, m_pCVar->GetSetting()) : 0);
}

void SettingPresetIndexed::SetSetting(SettingValue value) {
  m_xCurrent = value;
  if (m_pCVar != nullptr && value.i >= 0 && value.i < int(m_aValues.size())) {
    m_pCVar->SetSetting(m_aValues[value.i], false);
  }
  CallSettingCallbacks();
}

void SettingPresetIndexed::SetValue(SettingValue value) {
  m_xCurrent = value;
  if (m_pCVar != nullptr) {
    int index = value.i;
    // A rate out of range falls back on the first one.
    if ((index < 0 || index >= int(m_aValues.size())) && m_eType == E_PRESET_REFRESH_RATE) index = 0;
    if (index >= 0 && index < int(m_aValues.size())) m_pCVar->SetSetting(m_aValues[index], true);
  }
  CallSettingCallbacks();
  CallCVarCallbacks();
}

void SettingPresetIndexed::Revert(int mask) {
  if ((m_iMessageFlags & mask) == 0) return;
  m_iRevertMask = mask;
  SetValue(m_xApplied);
  m_iRevertMask = 0;
}

unsigned SettingPresetIndexed::GetChunkSizeByte() const {
  return StringSize(m_sName.c_str()) + (m_pCVar != nullptr ? IntRecordSize(m_pCVar) : StringSize("") + 1 + 4);
}

int SettingPresetIndexed::WriteSave(VirtualFile& file) const {
  int result = WriteString(file, m_sName);
  if (result == 0) result = WriteString(file, m_pCVar != nullptr ? String(m_pCVar->GetName()) : String());
  if (result == 0) result = file.Write(uint8_t(4));
  if (result == 0) result = file.Write(int32_t(m_pCVar != nullptr ? m_pCVar->GetSetting() : 0));
  return result;
}

int SettingPresetIndexed::ReadSave(VirtualFile& file) {
  // The device decides these values: the record is only stepped over.
  String name;
  uint8_t size = 0;
  int result = ReadName(file, name);
  if (result == 0) result = ReadU8(file, size);
  if (result == 0) result = Skip(file, size);
  return result;
}

SettingPresetResolution::~SettingPresetResolution() { delete m_pMaximizeCallback; }

void SettingPresetResolution::SetMaximizeCallback(SettingCallback* callback) {
  if (callback == m_pMaximizeCallback) return;
  delete m_pMaximizeCallback;
  m_pMaximizeCallback = callback;
}

void SettingPresetResolution::SetPossibleValues(const Array<std::pair<int, int>>& sizes) {
  m_aSizes = sizes;
  m_aTexts.clear();
  for (const std::pair<int, int>& size : m_aSizes) m_aTexts.push_back(Widen(Sprintf("%dx%d", size.first, size.second)));
  AutoSetValue();
}

void SettingPresetResolution::AutoSetValue() {
  int index = 0;
  for (int i = 0; m_pWidth != nullptr && m_pHeight != nullptr && i < int(m_aSizes.size()); ++i) {
    if (m_aSizes[i].first == m_pWidth->GetSetting() && m_aSizes[i].second == m_pHeight->GetSetting()) {
      index = i;
      break;
    }
  }
  m_xCurrent = SettingValue::Int(index);
}

void SettingPresetResolution::SetSetting(SettingValue value) {
  m_xCurrent = value;
  if (m_pWidth != nullptr && m_pHeight != nullptr && value.i >= 0 && value.i < int(m_aSizes.size())) {
    m_pWidth->SetSetting(m_aSizes[value.i].first, false);
    m_pHeight->SetSetting(m_aSizes[value.i].second, false);
  }
  CallSettingCallbacks();
}

void SettingPresetResolution::SetValue(SettingValue value) {
  m_xCurrent = value;
  if (m_pWidth != nullptr && m_pHeight != nullptr && value.i >= 0 && value.i < int(m_aSizes.size())) {
    m_pWidth->SetSetting(m_aSizes[value.i].first, true);
    m_pHeight->SetSetting(m_aSizes[value.i].second, true);
  }
  m_bWasMaximized = false;
  CallSettingCallbacks();
  CallCVarCallbacks();
}

void SettingPresetResolution::Revert(int mask) {
  if ((m_iMessageFlags & mask) == 0) return;
  if (mask != -1 && m_bWasMaximized && m_pMaximizeCallback != nullptr) m_pMaximizeCallback->Call(*this);
  m_iRevertMask = mask;
  SetValue(m_xApplied);
  m_iRevertMask = 0;
}

unsigned SettingPresetResolution::GetChunkSizeByte() const {
  const unsigned width = StringSize(m_pWidth != nullptr ? m_pWidth->GetName() : "");
  const unsigned height = StringSize(m_pHeight != nullptr ? m_pHeight->GetName() : "");
  return StringSize(m_sName.c_str()) + width + 1 + height + 1 + 8;
}

int SettingPresetResolution::WriteSave(VirtualFile& file) const {
  int result = WriteString(file, m_sName);
  if (result == 0) result = WriteString(file, m_pWidth != nullptr ? String(m_pWidth->GetName()) : String());
  if (result == 0) result = file.Write(uint8_t(4));
  if (result == 0) result = WriteString(file, m_pHeight != nullptr ? String(m_pHeight->GetName()) : String());
  if (result == 0) result = file.Write(uint8_t(4));
  if (result == 0) result = file.Write(int32_t(m_pWidth != nullptr ? m_pWidth->GetSetting() : 0));
  if (result == 0) result = file.Write(int32_t(m_pHeight != nullptr ? m_pHeight->GetSetting() : 0));
  return result;
}

int SettingPresetResolution::ReadSave(VirtualFile& file) {
  String name;
  uint8_t widthSize = 0, heightSize = 0;
  int result = ReadName(file, name);
  if (result == 0) result = ReadU8(file, widthSize);
  if (result == 0) result = ReadName(file, name);
  if (result == 0) result = ReadU8(file, heightSize);
  if (result == 0) result = Skip(file, uint32_t(widthSize) + heightSize);
  return result;
}

// ---- a category -------------------------------------------------------------------------

Settings::Settings(const char* name) : m_sName(name) {}

Settings::~Settings() {
  for (ISetting* setting : m_aSettings)
    if (setting->GetType() < ISetting::E_PRESET_RESOLUTION) delete setting;
  if (m_pLua != nullptr) delete m_pLua;
}

int Settings::Parse(const String& text) {
  m_pLua = QV_NEW(Memory::OT_CoreLib) LuaScript(LuaScript::E_ENV_SETTINGS);
  if (m_pLua->Create() != 0) return 0x10000;
  const String chunk = Sprintf("%s%s.cfg", SettingsManager::c_szOptionFolder, m_sName.c_str());
  if (m_pLua->DoSettingsString(text, chunk.c_str(), LuaScript::E_SETTINGS_GAME_DATA) != 0) return 0x10000;
  const String categoryTable = Sprintf("%sSettings", m_sName.c_str());
  const LuaPlus::LuaObject table = m_pLua->GetGlobal(categoryTable.c_str());
  if (!table.IsTable()) return 0x10000;
  const LuaPlus::LuaObject order = table["Order"];
  for (int i = 1; order.IsTable() && i <= int(order.GetCount()); ++i) {
    const LuaPlus::LuaObject name = order[i];
    if (!name.IsString()) continue;
    // Each setting reads its entry from the current table; nothing else is open.
    if (!m_pLua->OpenMultiTable(Sprintf("%s.Settings.%s", categoryTable.c_str(), name.GetString()).c_str())) continue;
    ISetting* setting = CreateSetting(name.GetString(), categoryTable);
    m_pLua->CloseTable();
    if (setting == nullptr) continue;
    m_aSettings.push_back(setting);
    if (setting->GetType() == ISetting::E_PRESET) {
      SettingPreset* preset = static_cast<SettingPreset*>(setting);
      preset->AutoSetValue();
      preset->Apply(true);
      if (setting->GetName() == "ScreenMode" && SettingsManager::GetInstance() != nullptr)
        SettingsManager::GetInstance()->m_pScreenMode = setting;
    }
  }
  const LuaPlus::LuaObject global = table["GlobalPreset"];
  if (global.IsTable() && !global["Preset"].IsNil() &&
      m_pLua->OpenMultiTable(Sprintf("%s.GlobalPreset", categoryTable.c_str()).c_str())) {
    m_pGlobalPreset = QV_NEW(Memory::OT_CoreLib) Preset(*m_pLua, categoryTable, m_aSettings);
    m_pLua->CloseTable();
    m_aSettings.insert(m_aSettings.begin(), m_pGlobalPreset);
    m_pGlobalPreset->AutoSetValue();
    m_pGlobalPreset->Apply(true);
  }
  return 0;
}

ISetting* Settings::CreateSetting(const char* name, const String& categoryTable) {
  String type;
  bool shown = true;
  if (m_pLua->OpenTable("MetaInfo")) {
    m_pLua->GetStringVar("Type", type);
    const LuaPlus::LuaObject platforms = m_pLua->GetCurrentTable()["Platform"];
    if (platforms.IsTable()) {
      shown = false;
      for (int i = 1; i <= int(platforms.GetCount()); ++i) {
        const LuaPlus::LuaObject platform = platforms[i];
        shown = shown || (platform.IsString() && SettingsManager::GetCurrentPlatform() == platform.GetString());
      }
    }
    m_pLua->CloseTable();
  }
  if (!shown) return nullptr;
  SettingsManager* manager = SettingsManager::GetInstance();
  if (manager != nullptr && type.length() > 7 && String(type.c_str(), 7) == "PRESET_") {
    ISetting* device = nullptr;
    if (type == "PRESET_RESOLUTION" && manager->m_pResolution != nullptr) {
      device = manager->m_pResolution;
      if (m_pLua->OpenTable("MetaInfo")) {
        device->SetMetaInfo(*m_pLua);
        m_pLua->CloseTable();
      }
      manager->m_pResolution->Init();
      return device;
    }
    SettingPresetIndexed* indexed = nullptr;
    if (type == "PRESET_REFRESH_RATE") indexed = manager->m_pRefreshRate;
    if (type == "PRESET_SCREEN_INDEX") indexed = manager->m_pScreenIndex;
    if (indexed == nullptr) return nullptr;
    if (m_pLua->OpenTable("MetaInfo")) {
      indexed->SetMetaInfo(*m_pLua);
      m_pLua->CloseTable();
    }
    if (indexed->GetCVar() != nullptr) indexed->AddCVarCallback(indexed->GetCVar()->GetCVarCallback());
    indexed->AutoSetValue();
    indexed->Apply(true);
    return indexed;
  }
  if (type == "PRESET") return QV_NEW(Memory::OT_CoreLib) SettingPreset(name, *m_pLua, categoryTable);
  if (type == "BOOL") return QV_NEW(Memory::OT_CoreLib) SettingBool(name, *m_pLua);
  if (type == "INT") return QV_NEW(Memory::OT_CoreLib) SettingInt(name, *m_pLua);
  if (type == "FLOAT") return QV_NEW(Memory::OT_CoreLib) SettingFloat(name, *m_pLua);
  return nullptr;
}

ISetting* Settings::GetSetting(const String& name) const {
  for (ISetting* setting : m_aSettings)
    if (setting->GetName() == name) return setting;
  return nullptr;
}

ISetting* Settings::GetSetting(int index) const {
  if (index < 0 || index >= int(m_aSettings.size())) return nullptr;
  return m_aSettings[index];
}

void Settings::SetSetting(int index, SettingValue value) {
  ISetting* setting = GetSetting(index);
  if (setting == nullptr) return;
  setting->SetSetting(value);
  if (m_pGlobalPreset != nullptr) m_pGlobalPreset->AutoSetValue();
}

void Settings::Apply(bool keep) {
  for (ISetting* setting : m_aSettings) setting->Apply(keep);
}

void Settings::Revert(int mask) {
  for (ISetting* setting : m_aSettings) setting->Revert(mask);
}

int Settings::GetFlags() const {
  int flags = 1;
  for (ISetting* setting : m_aSettings) flags |= setting->GetFlags();
  return flags;
}

unsigned Settings::GetChunkSizeByte() const {
  unsigned size = StringSize(m_sName.c_str()) + 1;
  for (ISetting* setting : m_aSettings) size += setting->GetChunkSizeByte();
  return size;
}

int Settings::WriteSave(VirtualFile& file) const {
  int result = WriteString(file, m_sName);
  if (result == 0) result = file.Write(uint8_t(m_aSettings.size()));
  for (ISetting* setting : m_aSettings)
    if (result == 0) result = setting->WriteSave(file);
  return result;
}

int Settings::ReadSave(VirtualFile& file) {
  uint8_t count = 0;
  int result = ReadU8(file, count);
  for (unsigned i = 0; result == 0 && i < count; ++i) {
    String name;
    result = ReadName(file, name);
    if (result != 0) break;
    ISetting* setting = GetSetting(name);
    result = setting != nullptr ? setting->ReadSave(file) : ReadNullSetting(file);
  }
  if (m_pGlobalPreset != nullptr) {
    m_pGlobalPreset->AutoSetValue();
    m_pGlobalPreset->Apply(true);
  }
  return result;
}

int Settings::ReadNullSetting(VirtualFile& file) {
  uint8_t count = 0;
  int result = ReadU8(file, count);
  for (unsigned i = 0; result == 0 && i < count; ++i) {
    String name;
    uint8_t size = 0;
    result = ReadName(file, name);
    if (result == 0) result = ReadU8(file, size);
    if (result == 0) result = Skip(file, size);
  }
  return result;
}

// ---- the manager ----------------------------------------------------------------------------

int SettingsManager::CreateInstance() {
  if (s_pInstance != nullptr) return 0x10000;
  s_pInstance = QV_NEW(Memory::OT_CoreLib) SettingsManager();
  return s_pInstance->Create();
}

int SettingsManager::DestroyInstance() {
  if (s_pInstance == nullptr) return 0x10000;
  s_pInstance->Destroy();
  delete s_pInstance;
  s_pInstance = nullptr;
  return 0;
}

int SettingsManager::ReplaceInstance(SettingsManager* manager) {
  if (s_pInstance == nullptr) return 0x10000;
  s_pInstance = manager;
  return 0;
}

SettingsManager::~SettingsManager() {
  for (Settings* category : m_aCategories) delete category;
}

void SettingsManager::SetCurrentPlatform(const char* name) { CurrentPlatform() = name; }
const String& SettingsManager::GetCurrentPlatform() { return CurrentPlatform(); }

int SettingsManager::ParseSettings(const char* category) {
  String text;
  const String path = Sprintf("%s%s.cfg", c_szOptionFolder, category);
  FileSystemController* controller = FileSystemController::GetInstance();
  StrongPtr<VirtualFile> file;
  if (controller == nullptr || controller->OpenFile(VirtualPath(path.c_str()), file, OpenFileDesc()) != 0 || !file) {
    QV_LOG_ERROR(LOG_COMMON, "SettingsManager::ParseSettings", "Cannot open %s", path.c_str());
  } else {
    const uint32_t size = file->GetSize();
    text.resize(size);
    uint32_t read = 0;
    if (size != 0 && (file->Read(text.data(), size, &read) != 0 || read != size)) text.clear();
    file->Close();
  }
  return ParseSettingsText(category, text);
}

int SettingsManager::ParseSettingsText(const char* category, const String& text) {
  Settings* settings = QV_NEW(Memory::OT_CoreLib) Settings(category);
  settings->Parse(text);
  m_aCategories.push_back(settings);
  return int(m_aCategories.size()) - 1;
}

Settings* SettingsManager::GetSettings(const String& category) const {
  for (Settings* settings : m_aCategories)
    if (settings->GetName() == category) return settings;
  return nullptr;
}

const Array<ISetting*>* SettingsManager::GetSettings(int index) const {
  if (index < 0 || index >= int(m_aCategories.size())) return nullptr;
  return &m_aCategories[index]->GetSettings();
}

ISetting* SettingsManager::GetSetting(const String& category, const String& name) const {
  Settings* settings = GetSettings(category);
  return settings != nullptr ? settings->GetSetting(name) : nullptr;
}

ISetting* SettingsManager::GetSetting(int category, int index) const {
  if (category < 0 || category >= int(m_aCategories.size())) return nullptr;
  return m_aCategories[category]->GetSetting(index);
}

void SettingsManager::SetSetting(int category, int index, SettingValue value) {
  if (category >= 0 && category < int(m_aCategories.size())) m_aCategories[category]->SetSetting(index, value);
}

void SettingsManager::Apply(int category, bool keep) {
  if (category >= 0 && category < int(m_aCategories.size())) m_aCategories[category]->Apply(keep);
}

void SettingsManager::Revert(int category, int mask) {
  if (category >= 0 && category < int(m_aCategories.size())) m_aCategories[category]->Revert(mask);
}

int SettingsManager::GetFlags(int category) const {
  if (category < 0 || category >= int(m_aCategories.size())) return 1;
  return m_aCategories[category]->GetFlags();
}

unsigned SettingsManager::GetSaveSizeByte() const {
  unsigned size = 4;
  for (Settings* settings : m_aCategories) size += settings->GetChunkSizeByte();
  return size;
}

int SettingsManager::WriteSave(void* buffer) const {
  if (buffer == nullptr) return 0x10000;
  const unsigned size = GetSaveSizeByte();
  StrongPtr<MemoryFile> file(MemoryFile::New());
  MemoryFile::Desc desc;
  desc.oPath = MemoryFile::s_oMemoryDrive;
  desc.pData = buffer;
  desc.uiSize = size;
  desc.bInPlace = true;
  int result = file->Create(&desc);
  if (result == 0) result = file->Write(uint16_t(0));
  if (result == 0) result = file->Write(uint16_t(m_aCategories.size()));
  for (Settings* settings : m_aCategories)
    if (result == 0) result = settings->WriteSave(*file);
  if (result == 0 && file->Tell() != size) result = 0x10000;
  return result;
}

int SettingsManager::ReadSave(const void* buffer, unsigned size) {
  if (buffer == nullptr) return 0x10000;
  StrongPtr<MemoryFile> file(MemoryFile::New());
  MemoryFile::Desc desc;
  desc.oPath = MemoryFile::s_oMemoryDrive;
  desc.pData = const_cast<void*>(buffer);
  desc.uiSize = size;
  desc.bInPlace = true;
  if (file->Create(&desc) != 0) return 0x10000;
  uint16_t ignored = 0, count = 0;
  uint32_t got = 0, got2 = 0;
  int result = c_iResultDamagedSave;
  if (file->Read16(&ignored, 2, &got) == 0 && file->Read16(&count, 2, &got2) == 0 && got == 2 && got2 == 2) result = 0;
  for (unsigned i = 0; result == 0 && i < count; ++i) {
    String name;
    result = ReadName(*file, name);
    if (result != 0) break;
    Settings* settings = GetSettings(name);
    if (settings != nullptr) {
      result = settings->ReadSave(*file);
      continue;
    }
    uint8_t settingCount = 0;
    result = ReadU8(*file, settingCount);
    for (unsigned s = 0; result == 0 && s < settingCount; ++s) {
      String settingName;
      result = ReadName(*file, settingName);
      if (result == 0) result = ReadNullSetting(*file);
    }
  }
  if (result != 0) LogDamaged("a count or a length");
  return result;
}

int SettingsManager::SaveToFile(const PhysicalPath& path) const {
  String bytes;
  bytes.resize(GetSaveSizeByte());
  const int result = WriteSave(bytes.data());
  if (result != 0) return result;
  return PhysicalFileSystem::WriteAllText(path, bytes);
}

int SettingsManager::LoadFromFile(const PhysicalPath& path) {
  MemoryBuffer buffer;
  const int result = PhysicalFileSystem::ReadAllMemoryBuffer(path, buffer);
  if (result != 0) return result;
  return ReadSave(buffer.GetBuffer(), buffer.GetSize());
}

}  // namespace Arvenne::Core
