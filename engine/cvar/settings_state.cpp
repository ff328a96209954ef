#include "engine/cvar/settings_state.h"

#include "engine/core/array.h"
#include "engine/core/log.h"
#include "engine/core/string_functions.h"
#include "engine/cvar/settings_filter.h"
#include "engine/lua/lua_state.h"

namespace Arvenne::Core {

struct CVarSettingsState::Tables {
  LuaPlus::LuaObject xEnv;
  Array<LuaPlus::LuaObject> aOpen;
  Array<int> aOpenGroups;  // tables opened by each successful open
};

const char* const CVarSettingsState::c_szPrologue =
    "setmetatable(_G, {\n\t__index = function(t, key)\n\t\tif nil == rawget(t,key) then\n"
    "\t\t\trawset(t,key, {})\n\t\t\tsetmetatable(rawget(t,key), getmetatable(t))\n\t\tend\n"
    "\t\treturn rawget(t,key)\n\tend\n})\n";

CVarSettingsState::~CVarSettingsState() { Destroy(); }

void CVarSettingsState::Destroy() {
  // The handles go before the state they are bound to.
  delete m_pTables;
  m_pTables = nullptr;
  if (m_pState != nullptr) LuaPlus::LuaState::Destroy(m_pState);
  m_pState = nullptr;
}

int CVarSettingsState::GetOpenDepth() const { return m_pTables != nullptr ? m_pTables->aOpen.size() : 0; }

int CVarSettingsState::Create() {
  Destroy();
  m_pState = LuaPlus::LuaState::Create(true);
  if (m_pState == nullptr) {
    QV_LOG_ERROR(LOG_SCRIPT, "CVarSettingsState::Create", "Cannot create a settings state");
    return 0x10000;
  }
  m_pTables = QV_NEW(Memory::OT_LUA) Tables();
  m_pTables->xEnv = m_pState->NewSandboxEnvironment();
  if (!m_pTables->xEnv.IsTable()) {
    Destroy();
    return 0x10000;
  }
  const int top = m_pState->GetTop();
  const int status = m_pState->DoString(c_szPrologue, m_pTables->xEnv);
  m_pState->SetTop(top);
  if (status != 0) {
    Destroy();
    return 0x10000;
  }
  return 0;
}

int CVarSettingsState::RunTrusted(const String& text, const char* chunkName) {
  if (m_pState == nullptr) return 0x10000;
  const int top = m_pState->GetTop();
  const int status = m_pState->DoBuffer(text.data(), text.size(), chunkName, m_pTables->xEnv);
  m_pState->SetTop(top);
  if (status != 0) {
    QV_LOG_ERROR(LOG_SCRIPT, "CVarSettingsState::RunTrusted", "Settings script %s failed",
                 chunkName[0] == '=' ? chunkName + 1 : chunkName);
    return 0x10000;
  }
  return 0;
}

int CVarSettingsState::RunUser(const String& text) {
  if (m_pState == nullptr) return 0x10000;
  Array<SettingsStatement> statements;
  int result = SettingsFilter::Filter(text, statements) == 0 ? 0 : 0x10000;
  for (const SettingsStatement& statement : statements) {
    const String name = Sprintf("=settings line %d", statement.iLine);
    const int top = m_pState->GetTop();
    const int status =
        m_pState->DoBuffer(statement.sText.data(), statement.sText.size(), name.c_str(), m_pTables->xEnv);
    m_pState->SetTop(top);
    if (status != 0) result = 0x10000;
  }
  return result;
}

LuaPlus::LuaObject CVarSettingsState::GetCurrentTable() const {
  if (m_pTables == nullptr) return {};
  return m_pTables->aOpen.empty() ? m_pTables->xEnv : m_pTables->aOpen.back();
}

LuaPlus::LuaObject CVarSettingsState::GetGlobal(const char* name) const {
  if (m_pState == nullptr) return {};
  return m_pTables->xEnv.RawGetByName(name);
}

bool CVarSettingsState::OpenTable(const char* name, bool create) {
  if (m_pState == nullptr || name == nullptr) return false;
  LuaPlus::LuaObject current = GetCurrentTable();
  LuaPlus::LuaObject field = current.RawGetByName(name);
  if (field.IsNil() && create) field = current.CreateTable(name);
  if (!field.IsTable()) return false;
  m_pTables->aOpen.push_back(field);
  m_pTables->aOpenGroups.push_back(1);
  return true;
}

bool CVarSettingsState::OpenTable(int index) {
  if (m_pState == nullptr) return false;
  LuaPlus::LuaObject field = GetCurrentTable().RawGetByIndex(index);
  if (!field.IsTable()) return false;
  m_pTables->aOpen.push_back(field);
  m_pTables->aOpenGroups.push_back(1);
  return true;
}

bool CVarSettingsState::OpenMultiTable(const char* path) {
  if (m_pState == nullptr || path == nullptr) return false;
  const String text(path);
  int opened = 0;
  uint64_t start = 0;
  bool ok = true;
  while (ok) {
    const uint64_t dot = text.find('.', start);
    const String segment = text.substr(start, dot == String::npos ? String::npos : dot - start);
    ok = !segment.empty() && OpenTable(segment.c_str());
    if (ok) {
      m_pTables->aOpenGroups.pop_back();
      ++opened;
    }
    if (dot == String::npos) break;
    start = dot + 1;
  }
  if (!ok) {
    m_pTables->aOpen.shrink(m_pTables->aOpen.size() - opened);
    return false;
  }
  m_pTables->aOpenGroups.push_back(opened);
  return true;
}

bool CVarSettingsState::CloseTable() {
  if (m_pTables->aOpenGroups.empty()) return false;
  const int count = m_pTables->aOpenGroups.back();
  m_pTables->aOpenGroups.pop_back();
  m_pTables->aOpen.shrink(m_pTables->aOpen.size() - count);
  return true;
}

bool CVarSettingsState::SetNewTable(const char* name) {
  if (m_pState == nullptr || name == nullptr) return false;
  return GetCurrentTable().CreateTable(name).IsTable();
}

bool CVarSettingsState::ReadBool(const char* name, bool& out) const {
  if (m_pState == nullptr) return false;
  const LuaPlus::LuaObject field = GetCurrentTable().RawGetByName(name);
  if (!field.IsBoolean()) return false;
  out = field.GetBoolean();
  return true;
}

bool CVarSettingsState::ReadNumber(const char* name, double& out) const {
  if (m_pState == nullptr) return false;
  const LuaPlus::LuaObject field = GetCurrentTable().RawGetByName(name);
  if (!field.IsNumber()) return false;
  out = field.GetNumber();
  return true;
}

bool CVarSettingsState::ReadString(const char* name, String& out) const {
  if (m_pState == nullptr) return false;
  const LuaPlus::LuaObject field = GetCurrentTable().RawGetByName(name);
  if (!field.IsString()) return false;
  out.assign(field.GetString(), field.StrLen());
  return true;
}

void CVarSettingsState::WriteBool(const char* name, bool value) {
  if (m_pState != nullptr) GetCurrentTable().RawSetBoolean(name, value);
}

void CVarSettingsState::WriteNumber(const char* name, double value) {
  if (m_pState != nullptr) GetCurrentTable().RawSetNumber(name, value);
}

void CVarSettingsState::WriteString(const char* name, const String& value) {
  if (m_pState != nullptr) GetCurrentTable().RawSetString(name, value.data(), int(value.size()));
}

}  // namespace Arvenne::Core
