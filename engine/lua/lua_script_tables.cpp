// The host's table stack, typed-read helpers and libraries. Field reads and
// writes go through the tables' metamethods (enumeration proxies answer that
// way) under protected calls, so a failing metamethod is a logged nil rather
// than an error outside any protected call, which would end the process.
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/string_functions.h"
#include "engine/lua/lua_object.h"
#include "engine/lua/lua_script.h"

namespace Arvenne::Core {

namespace {

constexpr int c_iFail = 0x10000;
// Longest segment of a dotted path.
constexpr size_t c_uiMaxSegment = 254;

const char* s_pPlatformTable = "PC";
const char* s_pPlatformFamilyTable = "PC";

// Splits a dotted path into its segments (maximal runs of characters other
// than "."); false when a segment is longer than the limit or there is none.
bool SplitPath(const char* path, Array<String>& segments) {
  segments.clear();
  if (!path) return false;
  for (const char* p = path; *p;) {
    while (*p == '.') ++p;
    const char* end = p;
    while (*end && *end != '.') ++end;
    if (end == p) break;
    if (static_cast<size_t>(end - p) > c_uiMaxSegment) return false;
    segments.push_back(String(p, static_cast<uint64_t>(end - p)));
    p = end;
  }
  return !segments.empty();
}

struct FieldAccess {
  const char* name;
};

// Arguments: the table (and the value to store).
int GetFieldProtected(lua_State* L, void* ctx) {
  lua_getfield(L, 1, static_cast<FieldAccess*>(ctx)->name);
  return 1;
}

int SetFieldProtected(lua_State* L, void* ctx) {
  lua_setfield(L, 1, static_cast<FieldAccess*>(ctx)->name);
  return 0;
}

}  // namespace

void LuaScript::SetPlatformTableNames(const char* platform, const char* family) {
  s_pPlatformTable = platform ? platform : "PC";
  s_pPlatformFamilyTable = family ? family : s_pPlatformTable;
}

int LuaScript::CurrentTableIndex() const { return m_uiOpenedTableCount == 0 ? LUA_GLOBALSINDEX : -1; }

void LuaScript::ReportRefusedValue(const char* name, const char* why) const {
  const char* table = m_xTableStack.empty() ? "the globals" : m_xTableStack.back().sPath.c_str();
  QV_LOG_ERROR(LOG_SCRIPT, "LuaScript::GetValue", "%s, key \"%s\": value refused: %s", table, name, why);
}

void LuaScript::PushField(int tableIndex, const char* name) {
  lua_State* L = m_pLuaState;
  if (tableIndex < 0 && tableIndex > LUA_REGISTRYINDEX) tableIndex = lua_gettop(L) + tableIndex + 1;
  if (!lua_istable(L, tableIndex)) {
    lua_pushnil(L);
    return;
  }
  if (m_eEnvironment == E_ENV_SETTINGS) {
    // Raw: the settings prologue answers every missing field with a new
    // table, and reading a setting must not change the settings.
    lua_pushstring(L, name);
    lua_rawget(L, tableIndex);
    return;
  }
  lua_pushvalue(L, tableIndex);
  FieldAccess access{name};
  if (LuaPlus::detail::ProtectedCall(L, "LuaScript::GetField", 1, 1, GetFieldProtected, &access) != 0)
    lua_pushnil(L);
}

bool LuaScript::SetField(int tableIndex, const char* name) {
  lua_State* L = m_pLuaState;
  if (tableIndex < 0 && tableIndex > LUA_REGISTRYINDEX) tableIndex = lua_gettop(L) + tableIndex + 1;
  if (!lua_istable(L, tableIndex)) {
    lua_pop(L, 1);
    return false;
  }
  if (m_eEnvironment == E_ENV_SETTINGS) {
    lua_pushstring(L, name);
    lua_insert(L, -2);
    lua_rawset(L, tableIndex);
    return true;
  }
  lua_pushvalue(L, tableIndex);
  lua_insert(L, -2);
  FieldAccess access{name};
  return LuaPlus::detail::ProtectedCall(L, "LuaScript::SetField", 2, 0, SetFieldProtected, &access) == 0;
}

bool LuaScript::SetBoolean(const char* name, bool value) {
  if (!m_pLuaState || !name || !lua_checkstack(m_pLuaState, 4)) return false;
  // The current table is the top of the stack until the value goes on it.
  const int table = m_uiOpenedTableCount == 0 ? LUA_GLOBALSINDEX : lua_gettop(m_pLuaState);
  lua_pushboolean(m_pLuaState, value);
  return SetField(table, name);
}

bool LuaScript::SetNumber(const char* name, double value) {
  if (!m_pLuaState || !name || !lua_checkstack(m_pLuaState, 4)) return false;
  const int table = m_uiOpenedTableCount == 0 ? LUA_GLOBALSINDEX : lua_gettop(m_pLuaState);
  lua_pushnumber(m_pLuaState, value);
  return SetField(table, name);
}

bool LuaScript::SetString(const char* name, const String& value) {
  if (!m_pLuaState || !name || !lua_checkstack(m_pLuaState, 4)) return false;
  const int table = m_uiOpenedTableCount == 0 ? LUA_GLOBALSINDEX : lua_gettop(m_pLuaState);
  lua_pushlstring(m_pLuaState, value.data(), value.size());
  return SetField(table, name);
}

LuaPlus::LuaObject LuaScript::GetCurrentTable() const {
  if (!m_pLuaPlusState) return LuaPlus::LuaObject();
  return LuaPlus::LuaObject(m_pLuaPlusState, CurrentTableIndex());
}

LuaPlus::LuaObject LuaScript::GetGlobal(const char* name) const {
  if (!m_pLuaPlusState || !name) return LuaPlus::LuaObject();
  return LuaPlus::LuaObject(m_pLuaPlusState, LUA_GLOBALSINDEX).RawGetByName(name);
}

// ---- opening and closing ------------------------------------------------------------------

bool LuaScript::OpenTable(const char* name, bool fallbackToGlobals) {
  lua_State* L = m_pLuaState;
  if (!L || !name || !lua_checkstack(L, 4)) return false;
  PushField(CurrentTableIndex(), name);
  if (!lua_istable(L, -1) && fallbackToGlobals && m_uiOpenedTableCount > 0) {
    lua_pop(L, 1);
    PushField(LUA_GLOBALSINDEX, name);
  }
  if (!lua_istable(L, -1)) {
    if (!lua_isnil(L, -1)) QV_LOG_WARNING(LOG_COMMON, "LuaScript::OpenTable", "Could not find table \"%s\"", name);
    lua_pop(L, 1);
    return false;
  }
  m_xTableStack.push_back(TableEntry{String(name), 1});
  ++m_uiOpenedTableCount;
  return true;
}

bool LuaScript::OpenTable(int index) {
  lua_State* L = m_pLuaState;
  if (!L || !lua_checkstack(L, 4)) return false;
  const int table = CurrentTableIndex();
  if (lua_istable(L, table))
    lua_rawgeti(L, table, index);
  else
    lua_pushnil(L);
  if (!lua_istable(L, -1)) {
    QV_LOG_WARNING(LOG_COMMON, "LuaScript::OpenTable", "Could not find table \"%d\"", index);
    lua_pop(L, 1);
    return false;
  }
  m_xTableStack.push_back(TableEntry{Sprintf("[%d]", index), 1});
  ++m_uiOpenedTableCount;
  return true;
}

void LuaScript::MergeEntries(int n, const char* path) {
  if (n <= 0) return;
  int values = 0;
  for (int i = 0; i < n; ++i) {
    values += m_xTableStack.back().iCount;
    m_xTableStack.pop_back();
  }
  m_xTableStack.push_back(TableEntry{String(path), values});
}

bool LuaScript::OpenMultiTable(const char* path) {
  Array<String> segments;
  if (!m_pLuaState || !SplitPath(path, segments)) return false;
  int opened = 0;
  for (int i = 0; i < segments.size(); ++i) {
    if (!OpenTable(segments[i].c_str(), i == 0)) {
      MergeEntries(opened, path);
      if (opened) CloseTable();
      return false;
    }
    ++opened;
  }
  MergeEntries(opened, path);
  return true;
}

int LuaScript::RawOpenMultiTable(const char* path) {
  lua_State* L = m_pLuaState;
  Array<String> segments;
  if (!L || !SplitPath(path, segments) || !lua_checkstack(L, segments.size() + 4)) return 0;
  for (int i = 0; i < segments.size(); ++i) {
    PushField(i == 0 ? LUA_GLOBALSINDEX : -1, segments[i].c_str());
    if (!lua_istable(L, -1)) {
      QV_LOG_WARNING(LOG_COMMON, "LuaScript::RawOpenMultiTable", "Could not find table \"%s\"", path);
      lua_pop(L, i + 1);
      return 0;
    }
  }
  return segments.size();
}

bool LuaScript::CloseTable() {
  if (!m_pLuaState || m_xTableStack.empty()) return false;
  const int count = m_xTableStack.back().iCount;
  if (count < 0 || m_uiOpenedTableCount < static_cast<unsigned>(count)) return false;
  m_xTableStack.pop_back();
  lua_pop(m_pLuaState, count);
  m_uiOpenedTableCount -= static_cast<unsigned>(count);
  return true;
}

bool LuaScript::CreateTable(const char* name, bool open) {
  lua_State* L = m_pLuaState;
  if (!L || !name || !lua_checkstack(L, 4)) return false;
  PushField(CurrentTableIndex(), name);
  const int type = lua_type(L, -1);
  lua_pop(L, 1);
  if (type == LUA_TNIL) {
    lua_newtable(L);
    if (!SetField(CurrentTableIndex() == -1 ? -2 : LUA_GLOBALSINDEX, name)) return false;
  } else if (type != LUA_TTABLE) {
    return false;
  }
  return open ? OpenTable(name, false) : true;
}

bool LuaScript::CreateMultiTable(const char* path, bool keepOpen) {
  lua_State* L = m_pLuaState;
  Array<String> segments;
  if (!L || !SplitPath(path, segments)) return false;
  int opened = 0;
  bool ok = true;
  for (int i = 0; i < segments.size() && ok; ++i) {
    ok = CreateTable(segments[i].c_str(), true);
    if (ok) ++opened;
  }
  MergeEntries(opened, path);
  if ((!keepOpen || !ok) && opened) CloseTable();
  return ok;
}

void LuaScript::PushTable() {
  if (!m_pLuaState || !lua_checkstack(m_pLuaState, 4)) return;
  lua_newtable(m_pLuaState);
  ++m_uiOpenedTableCount;
}

void LuaScript::DeleteVar(const char* name, bool collect) {
  lua_State* L = m_pLuaState;
  if (!L || !name) return;
  lua_pushnil(L);
  SetField(CurrentTableIndex() == -1 ? -2 : LUA_GLOBALSINDEX, name);
  if (!collect) return;
  // A finaliser may raise: the collection runs protected.
  auto fullCollection = [](lua_State* S) {
    lua_gc(S, LUA_GCCOLLECT, 0);
    return 0;
  };
  LuaPlus::detail::Protected(L, "LuaScript::DeleteVar", 0, 0, fullCollection);
}

LuaScript::VarType LuaScript::GetType(int index) const {
  if (!m_pLuaState) return E_VAR_NIL;
  switch (lua_exttype(m_pLuaState, index)) {
    case LUA_TBOOLEAN: return E_VAR_BOOLEAN;
    case LUA_TNUMBER: return E_VAR_NUMBER;
    case LUA_TSTRING: return E_VAR_STRING;
    case LUA_TWSTRING: return E_VAR_WSTRING;
    case LUA_TTABLE: return E_VAR_TABLE;
    case LUA_TFUNCTION: return E_VAR_FUNCTION;
    default: return E_VAR_NIL;
  }
}

LuaScript::VarType LuaScript::GetType(const char* name) {
  if (!m_pLuaState || !name || !lua_checkstack(m_pLuaState, 4)) return E_VAR_NIL;
  PushField(CurrentTableIndex(), name);
  const VarType type = GetType(-1);
  lua_pop(m_pLuaState, 1);
  return type;
}

void LuaScript::RegisterStaticLuaFunc(lua_CFunction fn, const char* name) {
  if (!m_pLuaState || !fn || !name) return;
  lua_pushcfunction(m_pLuaState, fn);
  SetField(LUA_GLOBALSINDEX, name);
}

void LuaScript::RegisterStaticLuaTableFunc(lua_CFunction fn, const char* name) {
  if (!m_pLuaState || !fn || !name) return;
  lua_pushcfunction(m_pLuaState, fn);
  SetField(CurrentTableIndex() == -1 ? -2 : LUA_GLOBALSINDEX, name);
}

int LuaScript::CheckTableDepth(const char* path) {
  lua_State* L = m_pLuaState;
  Array<String> segments;
  if (!L || !SplitPath(path, segments) || !lua_checkstack(L, segments.size() + 4)) return 0;
  int pushed = 0;
  int missing = 0;
  for (int i = 0; i < segments.size(); ++i) {
    if (missing) {
      ++missing;
      continue;
    }
    PushField(i == 0 ? CurrentTableIndex() : -1, segments[i].c_str());
    ++pushed;
    if (!lua_istable(L, -1)) missing = 1;
  }
  lua_pop(L, pushed);
  return missing ? segments.size() - (pushed - 1) : 0;
}

bool LuaScript::GetPlatformBoolean(const char* name, bool& out) {
  const bool found = GetBoolean(name, out);
  if (OpenTable(s_pPlatformTable, false) || OpenTable(s_pPlatformFamilyTable, false)) {
    GetBoolean(name, out);
    CloseTable();
  }
  return found;
}

void LuaScript::SettingsLoaded() {
  if (!m_pLuaState) return;
  if (!OpenTable("Engine", false)) return;
  if (!OpenTable("Script", false)) {
    CloseTable();
    return;
  }
  bool checkLibs = m_bCheckLibs;
  if (GetBoolean("CheckLibs", checkLibs)) m_bCheckLibs = checkLibs;
  CloseTable();
  CloseTable();
}

// ---- libraries ---------------------------------------------------------------------------

int LuaScript::GetLibRefCount(const String& name) const {
  const LibEntry* entry = m_xLibraries.GetValue(name);
  return entry ? entry->iRefCount : 0;
}

int LuaScript::AddLibRef(const String& name, const VirtualPath& path) {
  if (LibEntry* entry = m_xLibraries.GetValue(name)) {
    if (!path.empty() && !(path == entry->sPath)) {
      if (m_bCheckLibs)
        QV_LOG_ERROR(LOG_SCRIPT, "LuaScript::AddLibRef",
                     "Trying to load lua lib %s twice from different files! Original file %s, new file %s",
                     name.c_str(), entry->sPath.c_str(), path.c_str());
      return c_iFail;
    }
    ++entry->iRefCount;
    return 0;
  }
  if (!path.empty()) return LoadLib(path, name);
  const int depth = CheckTableDepth(name.c_str());
  if (depth == 0) {
    if (m_bCheckLibs)
      QV_LOG_WARNING(LOG_SCRIPT, "LuaScript::AddLibRef", "Cannot create lua lib %s! Table already exists!",
                     name.c_str());
    return c_iFail;
  }
  if (depth >= 2) {
    if (m_bCheckLibs)
      QV_LOG_WARNING(LOG_SCRIPT, "LuaScript::AddLibRef",
                     "Cannot create lua lib %s! %d Parent table(s) do(es) not exist!", name.c_str(), depth - 1);
    return c_iFail;
  }
  const int result = RunStatement("declareNamespace", name.c_str(), nullptr);
  if (result != 0) return result;
  m_xLibraries.insert(name, LibEntry{name, name, String(), 1});
  return 0;
}

int LuaScript::LoadLib(const VirtualPath& path, const String& name) {
  if (const LibEntry* entry = m_xLibraries.GetValue(name)) {
    if (m_bCheckLibs)
      QV_LOG_ERROR(LOG_SCRIPT, "LuaScript::LoadLib", "Trying to load lua lib %s twice! Original file %s, new file %s",
                   name.c_str(), entry->sPath.c_str(), path.c_str());
    return c_iFail;
  }
  const int depth = CheckTableDepth(name.c_str());
  if (depth == 0) {
    if (m_bCheckLibs)
      QV_LOG_ERROR(LOG_SCRIPT, "LuaScript::LoadLib", "Cannot create lua lib %s! Table already exists!", name.c_str());
    return c_iFail;
  }
  if (depth >= 2) {
    if (m_bCheckLibs)
      QV_LOG_ERROR(LOG_SCRIPT, "LuaScript::LoadLib", "Cannot create lua lib %s! %d Parent table(s) do not exist!",
                   name.c_str(), depth - 1);
    return c_iFail;
  }
  m_xLibraries.insert(name, LibEntry{name, name, path.AsString(), 1});
  return DoFile(path, name.c_str());
}

int LuaScript::ReleaseLibRef(const String& name) {
  LibEntry* entry = m_xLibraries.GetValue(name);
  if (!entry) {
    QV_LOG_ERROR(LOG_SCRIPT, "LuaScript::ReleaseLibRef", "Cannot unload lib %s, it does not exist", name.c_str());
    return c_iFail;
  }
  if (entry->iRefCount-- > 1) return 0;
  if (m_uiOpenedTableCount != 0) {
    QV_LOG_ERROR(LOG_SCRIPT, "LuaScript::ReleaseLibRef",
                 "Cannot create unload lib %s! LuaScript currently has %d opened tables!", name.c_str(),
                 static_cast<int>(m_uiOpenedTableCount));
    return c_iFail;
  }
  if (RunStatement("destroyNamespace", name.c_str(), nullptr) != 0) return c_iFail;
  m_xLibraries.EraseKey(name);
  return 0;
}

}  // namespace Arvenne::Core
