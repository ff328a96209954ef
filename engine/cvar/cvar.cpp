#include "engine/cvar/cvar.h"

#include <cfloat>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/lua/lua_script.h"

namespace Arvenne::Core {

// ---- ICVar -----------------------------------------------------------------------

ICVar::ICVar(const char* name, const char* folderPath, int flags) : m_uiFlags(uint32_t(flags)) {
  ICVar* parent = nullptr;
  if (folderPath != nullptr && folderPath[0] != 0) parent = CVarManager::FindCVarFolder(folderPath, true);
  m_bSerializable = !CVarManager::s_bInitialized || (m_uiFlags & E_CVAR_FLAG_LATE_SETTING) != 0;
  Init(name, parent);
}

ICVar::ICVar(const char* name, ICVar* parent, int flags) : m_uiFlags(uint32_t(flags)) {
  m_bSerializable = !CVarManager::s_bInitialized || (m_uiFlags & E_CVAR_FLAG_LATE_SETTING) != 0;
  if (parent != nullptr && parent->GetType() != E_CVAR_TYPE_FOLDER) parent = nullptr;
  Init(name, parent);
}

ICVar::~ICVar() {
  if (!m_bDetached) {
    ICVar* parent = m_pParent;
    Detach();
    if (parent != nullptr) static_cast<CVarFolder*>(parent)->CleanUp();
  }
  m_evOnChange.Clear();
  m_xCallback = nullptr;
}

void ICVar::Init(const char* name, ICVar* parent) {
  SetName(name);
  SetParent(parent);
  m_bVisible = true;
  if (m_uiFlags & E_CVAR_FLAG_USER_SETTING) m_uiFlags |= E_CVAR_FLAG_SETTING;
}

void ICVar::SetName(const char* name) {
  std::memset(m_szName, 0, sizeof(m_szName));
  if (name != nullptr) std::strncpy(m_szName, name, s_iNameMaxLength - 1);
}

void ICVar::SetParent(ICVar* parent) {
  m_pParent = parent;
  Array<ICVar*>* list = parent != nullptr ? parent->GetChildrens() : &CVarManager::GetGlobals();
  list->push_back(this);
}

void ICVar::CheckPathIsFree() const {
  // Two variables on one path both load the same settings field, but a look-up
  // by path finds only the first: the second is a registration error.
  const Array<ICVar*>* list = m_pParent != nullptr ? m_pParent->GetChildrensConst() : &CVarManager::GetGlobals();
  for (const ICVar* sibling : *list) {
    if (sibling == this) break;  // only those registered before
    if (sibling->GetType() != E_CVAR_TYPE_FOLDER && std::strcmp(sibling->GetName(), m_szName) == 0) {
      QV_LOG_ERROR(LOG_COMMON, "ICVar::CheckPathIsFree", "CVar %s is registered twice", GetFullPath().c_str());
      return;
    }
  }
}

void ICVar::Detach() {
  Array<ICVar*>* list = m_pParent != nullptr ? m_pParent->GetChildrens() : &CVarManager::GetGlobals();
  // The most recent nodes are the likeliest to go first.
  for (int i = list->size() - 1; i >= 0; --i) {
    if ((*list)[i] == this) {
      list->RemoveAt(i);
      break;
    }
  }
  m_pParent = nullptr;
  m_bDetached = true;
}

bool ICVar::IsSerializable(bool user) const {
  if (!m_bSerializable || !HasFlag(E_CVAR_FLAG_SETTING)) return false;
  return !user || HasFlag(E_CVAR_FLAG_USER_SETTING);
}

void ICVar::OnChange() {
  if (m_bInOnChange) return;
  m_bInOnChange = true;
  m_evOnChange.Raise(this);
  m_bInOnChange = false;
}

String ICVar::GetFullPath() const {
  const ICVar* chain[CVarManager::s_iFolderDepth + 1];
  int depth = 0;
  for (const ICVar* node = this; node != nullptr && depth <= CVarManager::s_iFolderDepth; node = node->m_pParent)
    chain[depth++] = node;
  String path;
  while (depth > 0) {
    path += chain[--depth]->m_szName;
    if (depth > 0) path += '.';
  }
  return path;
}

String ICVar::GetFlagsAsString() const {
  static constexpr struct {
    uint32_t uiFlag;
    const char* pName;
  } c_aNames[] = {{E_CVAR_FLAG_SETTING, "E_CVAR_FLAG_SETTING"},
                  {E_CVAR_FLAG_USER_SETTING, "E_CVAR_FLAG_USER_SETTING"},
                  {E_CVAR_FLAG_CONST, "E_CVAR_FLAG_CONST"},
                  {E_CVAR_FLAG_DEPRECATED, "E_CVAR_FLAG_DEPRECATED"},
                  {E_CVAR_FLAG_PER_CAMERA, "E_CVAR_FLAG_PER_CAMERA"},
                  {E_CVAR_FLAG_MODIFIABLE, "E_CVAR_FLAG_MODIFIABLE"},
                  {E_CVAR_FLAG_WARNING_NOT_SET, "E_CVAR_FLAG_WARNING_NOT_SET"}};
  String text;
  for (const auto& entry : c_aNames) {
    if (!HasFlag(entry.uiFlag)) continue;
    if (!text.empty()) text += '\n';
    text += entry.pName;
  }
  return text;
}

void ICVar::LoadValue() {
  if (!HasFlag(E_CVAR_FLAG_LATE_SETTING)) return;
  for (const bool user : {false, true}) {
    LuaScript* state = CVarManager::GetSettingsState(user);
    if (state == nullptr) continue;
    const bool previous = CVarManager::s_bLoadingConfig;
    CVarManager::s_bLoadingConfig = true;
    if (m_pParent == nullptr) {
      LoadFromState(*state, user);
    } else if (state->OpenMultiTable(m_pParent->GetFullPath().c_str())) {
      LoadFromState(*state, user);
      state->CloseTable();
    }
    CVarManager::s_bLoadingConfig = previous;
  }
}

bool ICVar::IsInConfigLoading() { return CVarManager::s_bLoadingConfig; }

// ---- CVarFolder -------------------------------------------------------------------

CVarFolder::~CVarFolder() {
  // The children move up to this folder's parent (or become roots).
  ICVar* parent = m_pParent;
  Array<ICVar*>* target = parent != nullptr ? parent->GetChildrens() : &CVarManager::GetGlobals();
  for (ICVar* child : m_aChildren) {
    child->m_pParent = parent;
    target->push_back(child);
  }
  m_aChildren.Free();
  Detach();
  if (parent != nullptr) static_cast<CVarFolder*>(parent)->CleanUp();
}

bool CVarFolder::IsSerializable(bool user) const {
  for (const ICVar* child : m_aChildren)
    if (child->IsSerializable(user)) return true;
  return false;
}

void CVarFolder::CleanUp() {
  if (IsUnused()) delete this;
}

bool CVarFolder::LoadFromState(LuaScript& state, bool user) {
  if (!IsSerializable(user)) return false;
  if (!state.CreateTable(GetName(), true)) return false;
  // A child may be deleted by a listener while loading: walk a copy.
  const Array<ICVar*> children(m_aChildren.begin(), m_aChildren.end());
  for (ICVar* child : children) child->LoadFromState(state, user);
  state.CloseTable();
  return false;
}

bool CVarFolder::WriteToState(LuaScript& state, bool user) const {
  if (!IsSerializable(user)) return true;
  if (!state.CreateTable(GetName(), true)) return false;
  for (const ICVar* child : m_aChildren) child->WriteToState(state, user);
  state.CloseTable();
  return true;
}

// ---- handles ------------------------------------------------------------------------

CVarFolderRef::CVarFolderRef(const char* path) {
  ICVar* folder = CVarManager::FindCVarFolder(path != nullptr ? path : "", true);
  if (folder == nullptr) return;
  m_pFolder = static_cast<CVarFolder*>(folder);
  m_pFolder->AddRef();
}

CVarFolderRef::~CVarFolderRef() {
  if (m_pFolder == nullptr) return;
  m_pFolder->RemoveRef();
  m_pFolder->CleanUp();
}

CVarRefBase::~CVarRefBase() {
  if (!CVarManager::s_bInitialized) CVarManager::GetDeferredCVarRefInit().erase(this);
}

void CVarRefBase::Init() {
  if (CVarManager::s_bInitialized)
    Resolve();
  else
    CVarManager::GetDeferredCVarRefInit().push_back(this);
}

// ---- value helpers ------------------------------------------------------------------

namespace Detail {

void LogClampLow(const ICVar& variable) {
  QV_LOG_WARNING(LOG_SCRIPT, "core/cvar", "CVar '%s' new value is lower than minimum value, clamp it",
                 variable.GetName());
}

void LogClampHigh(const ICVar& variable) {
  QV_LOG_WARNING(LOG_SCRIPT, "core/cvar", "CVar '%s' new value is upper than maximum value, clamp it",
                 variable.GetName());
}

void LogInvalidValue(const String& text, const ICVar& variable) {
  QV_LOG_ERROR(LOG_COMMON, "core/cvar", "Invalid CVar value '%s' for CVar '%s'", text.c_str(),
               variable.GetName());
}

bool NumberToInt(double number, int& out) {
  if (std::isnan(number)) return false;
  out = number <= double(INT_MIN) ? INT_MIN : number >= double(INT_MAX) ? INT_MAX : int(number);
  return true;
}

bool NumberToUInt(double number, unsigned int& out) {
  if (std::isnan(number)) return false;
  out = number <= 0.0 ? 0u : number >= double(UINT_MAX) ? UINT_MAX : unsigned(number);
  return true;
}

double FloatToSettingNumber(float value) {
  if (!std::isfinite(value)) return value;
  char text[64];
  for (int digits = 6; digits <= 9; ++digits) {
    std::snprintf(text, sizeof(text), "%.*g", digits, double(value));
    if (std::strtof(text, nullptr) == value) break;
  }
  return std::strtod(text, nullptr);
}

bool ReadSetting(LuaScript& state, const char* name, bool& value) { return state.GetBoolean(name, value); }
bool ReadSetting(LuaScript& state, const char* name, double& value) { return state.GetNumber(name, value); }
bool ReadSetting(LuaScript& state, const char* name, String& value) { return state.GetStringVar(name, value); }
void WriteSetting(LuaScript& state, const char* name, bool value) { state.SetBoolean(name, value); }
void WriteSetting(LuaScript& state, const char* name, double value) { state.SetNumber(name, value); }
void WriteSetting(LuaScript& state, const char* name, const String& value) { state.SetString(name, value); }
bool OpenSettingTable(LuaScript& state, const char* name) { return state.OpenTable(name, false); }
void CloseSettingTable(LuaScript& state) { state.CloseTable(); }

}  // namespace Detail

}  // namespace Arvenne::Core
