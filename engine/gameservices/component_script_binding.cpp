#include "engine/gameservices/component_script_binding.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/gameservices/actor.h"
#include "engine/lua/lpcd.h"
#include "engine/lua/lua_core.h"
#include "engine/lua/lua_script.h"
#include "engine/lua/member_binding.h"

namespace Arvenne::GameServices::LuaBinding {

namespace {

// Global names are built in a fixed buffer: lite type names longer than
// this lose their tail (no engine class comes near it).
constexpr int c_iGlobalNameSize = 256;

// The registry key of the table that lists, per object pointer, the tables
// made for it (a set with weak keys, so tables scripts dropped go away).
char s_cBoundTablesKey = 0;
// Set once a table was tracked: until then no destructor looks into Lua.
bool s_bTracking = false;

// Records that the table at `tableIndex` holds `object` in "__object".
void TrackBoundTable(lua_State* L, int tableIndex, Core::MemberRegistry* object) {
  if (tableIndex < 0 && tableIndex > LUA_REGISTRYINDEX) tableIndex = lua_gettop(L) + tableIndex + 1;
  lua_pushlightuserdata(L, &s_cBoundTablesKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushlightuserdata(L, &s_cBoundTablesKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
  lua_pushlightuserdata(L, object);
  lua_rawget(L, -2);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushstring(L, "k");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_pushlightuserdata(L, object);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4);
  }
  lua_pushvalue(L, tableIndex);
  lua_pushboolean(L, 1);
  lua_rawset(L, -3);
  lua_pop(L, 2);
  s_bTracking = true;
}

void PushRawGlobal(lua_State* L, const char* name) {
  lua_pushstring(L, name);
  lua_rawget(L, LUA_GLOBALSINDEX);
}

void MetatableName(char (&out)[c_iGlobalNameSize], const char* liteName) {
  std::snprintf(out, sizeof(out), "%s_mt", liteName);
}

// A new table whose "__index" is itself, with the member access functions;
// left on the top of the stack.
void PushMemberTable(lua_State* L) {
  lua_newtable(L);
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, &MemberGetter);
  lua_setfield(L, -2, "GetValue");
  lua_pushcfunction(L, &MemberSetter);
  lua_setfield(L, -2, "SetValue");
}

}  // namespace

void BindComponentClass(lua_State* L, const TYPE_INFO* type, void (*registerScriptFunction)(lua_State*),
                        const char* globalName) {
  if (L == nullptr || type == nullptr) return;
  PushMemberTable(L);
  if (registerScriptFunction != nullptr) registerScriptFunction(L);
  char name[c_iGlobalNameSize];
  if (globalName != nullptr)
    std::snprintf(name, sizeof(name), "%s", globalName);
  else
    MetatableName(name, type->GetLiteTypeName().c_str());
  lua_setglobal(L, name);
}

void BindActorMetatable(lua_State* L) {
  if (L == nullptr) return;
  PushMemberTable(L);
  LPCD::Register(L, -1, "Start", &Actor::Start);
  LPCD::Register(L, -1, "Stop", &Actor::Stop);
  LPCD::Register(L, -1, "GetName", &Actor::GetName);
  LPCD::Register(L, -1, "SetPos", &Actor::SetPos);
  LPCD::Register(L, -1, "GetPos", &Actor::GetPos);
  LPCD::Register(L, -1, "SetRot", &Actor::SetRotDeg);
  LPCD::Register(L, -1, "GetRot", &Actor::GetRotDeg);
  LPCD::Register(L, -1, "IsStarted", &Actor::IsStarted);
  LPCD::Register(L, -1, "LinkToCam", &Actor::LinkToCam);
  lua_setglobal(L, "Actor_mt");
}

int PushActorInstance(lua_State* L, const Actor* actor) {
  if (actor == nullptr) {
    lua_pushnil(L);
    return 1;
  }
  char key[16];
  std::snprintf(key, sizeof(key), "%u", actor->GetUID());
  // Raw accesses only: the engine pushes actors outside any protected call,
  // and no metamethod a script set may run (or raise) here. The cache exists
  // while a level is loaded; outside that window the table is built afresh.
  PushRawGlobal(L, "ActorInstances");
  const bool cached = lua_istable(L, -1);
  if (cached) {
    lua_pushstring(L, key);
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
      lua_remove(L, -2);
      return 1;
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);

  lua_newtable(L);
  PushRawGlobal(L, "Actor_mt");
  if (lua_istable(L, -1))
    lua_setmetatable(L, -2);
  else
    lua_pop(L, 1);
  Core::MemberRegistry* actorObject = static_cast<Core::MemberRegistry*>(const_cast<Actor*>(actor));
  lua_pushstring(L, "__object");
  lua_pushlightuserdata(L, actorObject);
  lua_rawset(L, -3);
  TrackBoundTable(L, -1, actorObject);
  for (const Core::StrongPtr<Component>& component : actor->GetComponents()) {
    if (!component) continue;
    const char* liteName = component->GetTypeInfo()->GetLiteTypeName().c_str();
    lua_pushstring(L, liteName);
    lua_newtable(L);
    char metatable[c_iGlobalNameSize];
    MetatableName(metatable, liteName);
    PushRawGlobal(L, metatable);
    if (lua_istable(L, -1))
      lua_setmetatable(L, -2);
    else
      lua_pop(L, 1);
    Core::MemberRegistry* componentObject = static_cast<Core::MemberRegistry*>(component.Get());
    lua_pushstring(L, "__object");
    lua_pushlightuserdata(L, componentObject);
    lua_rawset(L, -3);
    TrackBoundTable(L, -1, componentObject);
    lua_rawset(L, -3);
  }
  if (cached) {
    PushRawGlobal(L, "ActorInstances");
    if (lua_istable(L, -1)) {
      lua_pushstring(L, key);
      lua_pushvalue(L, -3);
      lua_rawset(L, -3);
    }
    lua_pop(L, 1);
  }
  return 1;
}

void ForgetBoundObject(Core::MemberRegistry* object, uint32_t actorUID, bool isActor) {
  if (!s_bTracking || object == nullptr) return;
  Core::LuaScript* host = Core::LuaScript::GetInstance();
  lua_State* L = host != nullptr ? host->GetLuaState() : nullptr;
  if (L == nullptr || !lua_checkstack(L, 6)) return;
  // Raw accesses only: nothing here can raise or run a script.
  lua_pushlightuserdata(L, &s_cBoundTablesKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) {
    lua_pushlightuserdata(L, object);
    lua_rawget(L, -2);
    if (lua_istable(L, -1)) {
      lua_pushnil(L);
      while (lua_next(L, -2) != 0) {
        lua_pop(L, 1);
        if (lua_istable(L, -1)) {
          lua_pushstring(L, "__object");
          lua_rawget(L, -2);
          const bool same = lua_touserdata(L, -1) == object;
          lua_pop(L, 1);
          if (same) {
            lua_pushstring(L, "__object");
            lua_pushnil(L);
            lua_rawset(L, -3);
          }
        }
      }
    }
    lua_pop(L, 1);
    lua_pushlightuserdata(L, object);
    lua_pushnil(L);
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
  if (!isActor) return;
  lua_pushstring(L, "ActorInstances");
  lua_rawget(L, LUA_GLOBALSINDEX);
  if (lua_istable(L, -1)) {
    char key[16];
    std::snprintf(key, sizeof(key), "%u", actorUID);
    lua_pushstring(L, key);
    lua_pushnil(L);
    lua_rawset(L, -3);
  }
  lua_pop(L, 1);
}

}  // namespace Arvenne::GameServices::LuaBinding
