// Script access to reflected members: obj:GetValue("Name") and
// obj:SetValue("Name", value) on any engine object with a member registry,
// so that a property published once to the reflection system is reachable
// from scripts without a binding of its own.
//
// The object is argument 1 as the call binding finds it (a full user data
// holding the pointer, or a table whose "__object" field holds it); the
// pointer must be that of the object's MemberRegistry. Members of type bool,
// float, int, String and Vector2/3/4 cross; any other type, a missing member,
// a member read-only to scripts (MF_ReadOnly) and an argument 1 without an
// object are Lua errors raised in the calling script, and leave the object as
// it was.
#pragma once

#include "engine/lua/lua_core.h"

namespace Arvenne::GameServices::LuaBinding {

// (object, name) -> the member's value.
int MemberGetter(lua_State* L);
// (object, name, value) -> nothing. The value is converted, not checked: a
// bool takes Lua truth, numbers take lua_tonumber (0 for a non-number; int
// truncates toward zero), a string takes the value's text and a vector the
// numbers at keys 1..n. The object is notified as for any reflected change.
int MemberSetter(lua_State* L);

}  // namespace Arvenne::GameServices::LuaBinding
