#include "engine/cvar/host_settings.h"

#include <cstring>

#include "engine/core/array.h"
#include "engine/core/log.h"
#include "engine/core/string_functions.h"
#include "engine/cvar/settings_filter.h"
#include "engine/lua/lua_core.h"
#include "engine/lua/lua_script.h"

namespace Arvenne::Core {

namespace {

constexpr const char* c_szEnvironmentKey = "Arvenne.HostSettingsEnvironment";
constexpr const char* c_szSwitchKey = "Arvenne.HostSettingsSwitch";

// Runs once in the new sandbox, with the host's globals as its argument. The
// helpers it needs are taken before any settings text can rebind them. The
// settings' globals live in `values`, never in the sandbox itself, so that
// assigning a name again (a whole table replaced) passes through __newindex
// and reaches the host as well. Every table a settings text builds is
// adopted (given the metatable that makes missing fields tables), so a later
// dotted assignment may go deeper than the table's constructor did. Missing
// fields become tables only while a settings text runs: the host's readers,
// which share these tables, must still find a missing table missing.
constexpr const char* c_szPrologue =
    "local hostGlobals = ...\n"
    "local rawget, rawset, setmetatable, getmetatable, next, type =\n"
    "  rawget, rawset, setmetatable, getmetatable, next, type\n"
    "local values, published, active = {}, {}, false\n"
    "local function publish(key, value)\n"
    "  if rawget(hostGlobals, key) == nil or published[key] then\n"
    "    rawset(hostGlobals, key, value)\n"
    "    published[key] = true\n"
    "  end\n"
    "end\n"
    "local vivify = {}\n"
    "local function adopt(value)\n"
    "  if type(value) ~= 'table' or getmetatable(value) ~= nil then return end\n"
    "  setmetatable(value, vivify)\n"
    "  for _, field in next, value do adopt(field) end\n"
    "end\n"
    "vivify.__index = function(t, key)\n"
    "  if not active then return nil end\n"
    "  local v = setmetatable({}, vivify)\n"
    "  rawset(t, key, v)\n"
    "  return v\n"
    "end\n"
    "vivify.__newindex = function(t, key, value)\n"
    "  rawset(t, key, value)\n"
    "  adopt(value)\n"
    "end\n"
    "setmetatable(_G, {\n"
    "  __index = function(t, key)\n"
    "    local v = rawget(values, key)\n"
    "    if v == nil and active then\n"
    "      v = setmetatable({}, vivify)\n"
    "      rawset(values, key, v)\n"
    "      publish(key, v)\n"
    "    end\n"
    "    return v\n"
    "  end,\n"
    "  __newindex = function(t, key, value)\n"
    "    adopt(value)\n"
    "    rawset(values, key, value)\n"
    "    publish(key, value)\n"
    "  end,\n"
    "})\n"
    "return function(on) active = on end\n";

// Pushes the host's settings environment, made on first use; false (nothing
// pushed) when it cannot be made.
bool PushEnvironment(LuaScript& host) {
  lua_State* L = host.GetLuaState();
  lua_getfield(L, LUA_REGISTRYINDEX, c_szEnvironmentKey);
  if (lua_istable(L, -1)) return true;
  lua_pop(L, 1);
  luaL_pushsandbox(L);
  int status = luaL_loadchunk(L, c_szPrologue, std::strlen(c_szPrologue), "=settings environment", false);
  if (status == 0) {
    lua_pushvalue(L, -2);
    lua_setfenv(L, -2);
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    status = lua_pcall(L, 1, 1, 0);
  }
  if (status != 0) {
    host.CheckError(status);
    lua_pop(L, 1);
    return false;
  }
  lua_setfield(L, LUA_REGISTRYINDEX, c_szSwitchKey);
  lua_pushvalue(L, -1);
  lua_setfield(L, LUA_REGISTRYINDEX, c_szEnvironmentKey);
  return true;
}

// Turns the making of missing tables on or off.
void SetActive(lua_State* L, bool active) {
  lua_getfield(L, LUA_REGISTRYINDEX, c_szSwitchKey);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return;
  }
  lua_pushboolean(L, active);
  if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
}

// Compiles and runs one text in the environment on top of the stack.
int RunInEnvironment(LuaScript& host, const char* text, size_t size, const char* chunkName) {
  lua_State* L = host.GetLuaState();
  int status = luaL_loadchunk(L, text, size, chunkName, false);
  if (status == 0) {
    lua_pushvalue(L, -2);
    lua_setfenv(L, -2);
    SetActive(L, true);
    status = lua_pcall(L, 0, 0, 0);
    SetActive(L, false);
  }
  if (status != 0) {
    host.CheckError(status);
    return 0x10000;
  }
  return 0;
}

}  // namespace

int HostSettings::RunTrusted(LuaScript& host, const String& text, const char* chunkName) {
  lua_State* L = host.GetLuaState();
  if (L == nullptr || !lua_checkstack(L, 8)) return 0x10000;
  const int top = lua_gettop(L);
  int result = 0x10000;
  if (PushEnvironment(host)) result = RunInEnvironment(host, text.data(), text.size(), chunkName);
  lua_settop(L, top);
  if (result != 0)
    QV_LOG_ERROR(LOG_SCRIPT, "Arvenne::Core::HostSettings::RunTrusted", "Settings script %s failed",
                 chunkName[0] == '=' || chunkName[0] == '@' ? chunkName + 1 : chunkName);
  return result;
}

int HostSettings::RunFiltered(LuaScript& host, const String& text, const char* chunkName) {
  lua_State* L = host.GetLuaState();
  if (L == nullptr || !lua_checkstack(L, 8)) return 0x10000;
  Array<SettingsStatement> statements;
  int result = SettingsFilter::Filter(text, statements) == 0 ? 0 : 0x10000;
  const int top = lua_gettop(L);
  if (!PushEnvironment(host)) return 0x10000;
  for (const SettingsStatement& statement : statements) {
    const String name = Sprintf("%s line %d", chunkName, statement.iLine);
    if (RunInEnvironment(host, statement.sText.data(), statement.sText.size(), name.c_str()) != 0) result = 0x10000;
  }
  lua_settop(L, top);
  return result;
}

}  // namespace Arvenne::Core
