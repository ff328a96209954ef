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

namespace {

// The per-state cache of the actor pushes, in the registry: the interned
// names they use and the decimal key of each UID pushed so far, so that a
// push formats and hashes no text once an actor was seen.
char s_cPushCacheKey = 0;
enum PushCacheSlot : int {
  E_SLOT_ACTOR_INSTANCES = 1,
  E_SLOT_ACTOR_MT = 2,
  E_SLOT_OBJECT = 3,
  E_SLOT_UID_KEYS = 4,
  E_SLOT_LEVEL = 5,
};

// Pushes the cache table; its index. States made by the engine keep a
// reference to it: one array read instead of a hashed one.
int PushPushCache(lua_State* L) {
  int* ref = lua_getbindingref(L);
  if (ref != nullptr && *ref != LUA_NOREF) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, *ref);
    if (lua_istable(L, -1)) return lua_gettop(L);
    lua_pop(L, 1);
  }
  lua_pushlightuserdata(L, &s_cPushCacheKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    lua_createtable(L, 5, 0);
    lua_pushstring(L, "ActorInstances");
    lua_rawseti(L, -2, E_SLOT_ACTOR_INSTANCES);
    lua_pushstring(L, "Actor_mt");
    lua_rawseti(L, -2, E_SLOT_ACTOR_MT);
    lua_pushstring(L, "__object");
    lua_rawseti(L, -2, E_SLOT_OBJECT);
    lua_newtable(L);
    lua_rawseti(L, -2, E_SLOT_UID_KEYS);
    lua_pushstring(L, "Level");
    lua_rawseti(L, -2, E_SLOT_LEVEL);
    lua_pushlightuserdata(L, &s_cPushCacheKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
  if (ref != nullptr) {
    // A slot something else overwrote is let go.
    if (*ref != LUA_NOREF) luaL_unref(L, LUA_REGISTRYINDEX, *ref);
    lua_pushvalue(L, -1);
    *ref = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  return lua_gettop(L);
}

// Pushes the global whose interned name is in the cache slot.
void PushCachedGlobal(lua_State* L, int cache, PushCacheSlot slot) {
  lua_rawgeti(L, cache, slot);
  lua_rawget(L, LUA_GLOBALSINDEX);
}

// The index of a UID in the cache's table of keys: the UID's 32 bits as a
// signed integer, so that lua_rawgeti reaches every UID.
int UidIndex(uint32_t uid) { return static_cast<int>(uid); }

// Pushes the actor's key in "ActorInstances": its UID in decimal.
void PushUidKey(lua_State* L, int cache, uint32_t uid) {
  lua_rawgeti(L, cache, E_SLOT_UID_KEYS);
  lua_rawgeti(L, -1, UidIndex(uid));
  if (lua_type(L, -1) != LUA_TSTRING) {
    lua_pop(L, 1);
    char key[16];
    std::snprintf(key, sizeof(key), "%u", uid);
    lua_pushstring(L, key);
    lua_pushvalue(L, -1);
    lua_rawseti(L, -3, UidIndex(uid));
  }
  lua_remove(L, -2);
}

// Pushes the actor's table, with the cache at `cache` and the value of
// "ActorInstances" at `instances`: the cached one, else a new one, cached
// when "ActorInstances" is a table.
void PushActorTable(lua_State* L, int cache, int instances, const Actor* actor) {
  const bool cached = lua_istable(L, instances);
  PushUidKey(L, cache, actor->GetUID());
  const int key = lua_gettop(L);
  if (cached) {
    lua_pushvalue(L, key);
    lua_rawget(L, instances);
    if (lua_istable(L, -1)) {
      lua_remove(L, key);
      return;
    }
    lua_pop(L, 1);
  }

  lua_newtable(L);
  PushCachedGlobal(L, cache, E_SLOT_ACTOR_MT);
  if (lua_istable(L, -1))
    lua_setmetatable(L, -2);
  else
    lua_pop(L, 1);
  Core::MemberRegistry* actorObject = static_cast<Core::MemberRegistry*>(const_cast<Actor*>(actor));
  lua_rawgeti(L, cache, E_SLOT_OBJECT);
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
    lua_rawgeti(L, cache, E_SLOT_OBJECT);
    lua_pushlightuserdata(L, componentObject);
    lua_rawset(L, -3);
    TrackBoundTable(L, -1, componentObject);
    lua_rawset(L, -3);
  }
  if (cached) {
    lua_pushvalue(L, key);
    lua_pushvalue(L, -2);
    lua_rawset(L, instances);
  }
  lua_remove(L, key);
}

}  // namespace

// Raw accesses only: the engine pushes actors outside any protected call,
// and no metamethod a script set may run (or raise) here. The cache
// "ActorInstances" exists while a level is loaded; outside that window the
// table is built afresh.
ActorTablePusher::ActorTablePusher(lua_State* L) : m_pState(L) {
  m_iCache = PushPushCache(L);
  PushCachedGlobal(L, m_iCache, E_SLOT_ACTOR_INSTANCES);
  m_bCached = lua_istable(L, m_iCache + 1);
  lua_rawgeti(L, m_iCache, E_SLOT_UID_KEYS);
}

void ActorTablePusher::Push(const Actor* actor) {
  lua_State* L = m_pState;
  if (actor == nullptr) {
    lua_pushnil(L);
    return;
  }
  // An actor seen before has its key; its table is the one cached under it.
  if (m_bCached) {
    // A nil key (not seen yet) reads nil.
    lua_rawgeti(L, m_iCache + 2, UidIndex(actor->GetUID()));
    lua_rawget(L, m_iCache + 1);
    if (lua_istable(L, -1)) return;
    lua_pop(L, 1);
  }
  PushActorTable(L, m_iCache, m_iCache + 1, actor);
}

void ActorTablePusher::PushRawLevel() {
  lua_rawgeti(m_pState, m_iCache, E_SLOT_LEVEL);
  lua_rawget(m_pState, LUA_GLOBALSINDEX);
}

void ActorTablePusher::MoveDown(int count) {
  lua_State* L = m_pState;
  // Three shared values below `count` (at most 3) results: each result
  // takes a shared value's place, from the top down.
  for (int i = count; i > 0; --i) lua_replace(L, m_iCache + i - 1);
  lua_pop(L, 3 - count);
}

int PushActorInstance(lua_State* L, const Actor* actor) {
  if (actor == nullptr) {
    lua_pushnil(L);
    return 1;
  }
  PushActorInstances(L, actor, nullptr, 1);
  return 1;
}

void PushActorInstances(lua_State* L, const Actor* first, const Actor* second, int count) {
  ActorTablePusher pusher(L);
  pusher.Push(first);
  if (count > 1) pusher.Push(second);
  pusher.MoveDown(count > 1 ? 2 : 1);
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
  lua_pushlightuserdata(L, &s_cPushCacheKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) {
    lua_rawgeti(L, -1, E_SLOT_UID_KEYS);
    if (lua_istable(L, -1)) {
      lua_pushnil(L);
      lua_rawseti(L, -2, UidIndex(actorUID));
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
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
