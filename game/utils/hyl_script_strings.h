// Readers of single script values of a known kind: a wide string (player and
// team names, menu texts) and a narrow string interned as a string id (the
// keys of message-box definitions). Both take the value over, release it
// before returning, and leave the target unchanged when the value has
// another kind, so a missing or mistyped key keeps the caller's default.
#pragma once

#include "engine/core/string.h"
#include "engine/core/string_id.h"
#include "engine/lua/lua_object.h"

// Only a wide script string is taken (a narrow one is not).
bool ReadLuaWideString(LuaPlus::LuaObject value, Arvenne::WString& target);
// Only a narrow script string is taken (a number, a wide string or nil is
// not); its text is copied into the id pool.
bool ReadLuaStringId(LuaPlus::LuaObject value, Arvenne::StringId& target);
