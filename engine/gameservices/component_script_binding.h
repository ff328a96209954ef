// The script faces of actors and components. Each component class has a
// global table "<lite type name>_mt" (its "__index" is itself) holding
// "GetValue", "SetValue" and the class's own script functions; actors share
// the global "Actor_mt" with the member access and a few actor methods.
// PushActorInstance gives a script the table that stands for an actor: its
// "__object" is the actor, and one field per component, named by the
// component's lite type name, holds the component's table.
#pragma once

#include <cstdint>

#include "engine/core/type_info.h"

struct lua_State;

namespace Arvenne::Core {
class MemberRegistry;
}

namespace Arvenne::GameServices {

class Actor;

namespace LuaBinding {

// Builds the class's table on `L` (the class's script functions are added by
// `registerScriptFunction`, which finds the table on the top of the stack and
// leaves the stack as it found it) and publishes it under `globalName`, or
// under the class's lite type name followed by "_mt". A table published
// before under that name is replaced.
void BindComponentClass(lua_State* L, const TYPE_INFO* type, void (*registerScriptFunction)(lua_State*),
                        const char* globalName = nullptr);
// Builds the global "Actor_mt".
void BindActorMetatable(lua_State* L);
// Pushes the actor's table (nil for null) and returns 1. Tables are cached
// in the global "ActorInstances" under the actor's UID in decimal while that
// table exists; without it a fresh table is pushed and not cached.
int PushActorInstance(lua_State* L, const Actor* actor);
// Pushes the tables of `count` (1 or 2) actors in one go, as a call passes
// them.
void PushActorInstances(lua_State* L, const Actor* first, const Actor* second, int count);

// Pushes actors' tables for a call being built, with the lookups they share
// made once: the constructor pushes three values (the push cache,
// "ActorInstances", the UID keys) that the caller keeps below what it
// builds (lua_settop to GetBase() drops them with it), Push pushes one
// actor's table (nil for null) as PushActorInstance does, and MoveDown
// moves the last `count` (at most 3) values pushed down over the three.
class ActorTablePusher {
 public:
  explicit ActorTablePusher(lua_State* L);
  ActorTablePusher(const ActorTablePusher&) = delete;
  ActorTablePusher& operator=(const ActorTablePusher&) = delete;

  void Push(const Actor* actor);
  // Pushes the global "Level", read raw.
  void PushRawLevel();
  void MoveDown(int count);
  // The stack height before the constructor.
  int GetBase() const { return m_iCache - 1; }

 private:
  lua_State* m_pState;
  int m_iCache = 0;
  bool m_bCached = false;
};

// The tables pushed for actors and components hold them as raw pointers in
// "__object". When one of them is destroyed, every table made for it in the
// global script host loses its "__object" (later use is a Lua error of the
// script, never a use of freed memory) and an actor leaves "ActorInstances".
// Called by the actor's and the component's destructors; cheap when no
// table was ever made.
void ForgetBoundObject(Core::MemberRegistry* object, uint32_t actorUID, bool isActor);

}  // namespace LuaBinding
}  // namespace Arvenne::GameServices
