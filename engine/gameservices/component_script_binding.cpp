#include "engine/gameservices/component_script_binding.h"

#include <cstdio>

#include "engine/core/log.h"
#include "engine/gameservices/actor.h"
#include "engine/lua/lpcd.h"
#include "engine/lua/lua_core.h"
#include "engine/lua/member_binding.h"

namespace Arvenne::GameServices::LuaBinding {

namespace {

// Global names are built in a fixed buffer: lite type names longer than
// this lose their tail (no engine class comes near it).
constexpr int c_iGlobalNameSize = 256;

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
  // The cache exists while a level is loaded; outside that window the table
  // is built afresh, and indexing a missing cache must not raise an error
  // outside any protected call.
  lua_getglobal(L, "ActorInstances");
  const bool cached = lua_istable(L, -1);
  if (cached) {
    lua_getfield(L, -1, key);
    if (lua_istable(L, -1)) {
      lua_remove(L, -2);
      return 1;
    }
    lua_pop(L, 1);
  }
  lua_pop(L, 1);

  lua_newtable(L);
  lua_getglobal(L, "Actor_mt");
  if (lua_istable(L, -1))
    lua_setmetatable(L, -2);
  else
    lua_pop(L, 1);
  lua_pushlightuserdata(L, static_cast<Core::MemberRegistry*>(const_cast<Actor*>(actor)));
  lua_setfield(L, -2, "__object");
  for (const Core::StrongPtr<Component>& component : actor->GetComponents()) {
    if (!component) continue;
    const char* liteName = component->GetTypeInfo()->GetLiteTypeName().c_str();
    lua_newtable(L);
    char metatable[c_iGlobalNameSize];
    MetatableName(metatable, liteName);
    lua_getglobal(L, metatable);
    if (lua_istable(L, -1))
      lua_setmetatable(L, -2);
    else
      lua_pop(L, 1);
    lua_pushlightuserdata(L, static_cast<Core::MemberRegistry*>(component.Get()));
    lua_setfield(L, -2, "__object");
    lua_setfield(L, -2, liteName);
  }
  if (cached) {
    lua_getglobal(L, "ActorInstances");
    if (lua_istable(L, -1)) {
      lua_pushvalue(L, -2);
      lua_setfield(L, -2, key);
    }
    lua_pop(L, 1);
  }
  return 1;
}

}  // namespace Arvenne::GameServices::LuaBinding
