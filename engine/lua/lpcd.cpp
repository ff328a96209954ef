#include "engine/lua/lpcd.h"

#include "engine/devtools/deferred_callback.h"

namespace LPCD {

void* LuaGetBoundObject(lua_State* L, int index) {
  constexpr const char* c_szNotAnObject = "must be userdata or a table with a userdata member called __object";
  void* object = nullptr;
  switch (lua_type(L, index)) {
    case LUA_TUSERDATA:
      // Wide strings are user data too, but hold text, not an object.
      if (lua_iswstringvalue(L, index) || lua_objlen(L, index) < sizeof(void*)) break;
      object = *static_cast<void**>(lua_touserdata(L, index));
      break;
    case LUA_TTABLE: {
      lua_getfield(L, index, "__object");
      const int type = lua_type(L, -1);
      if (type == LUA_TLIGHTUSERDATA) {
        object = lua_touserdata(L, -1);
      } else if (type == LUA_TUSERDATA && !lua_iswstringvalue(L, -1) &&
                 lua_objlen(L, -1) >= sizeof(void*)) {
        object = *static_cast<void**>(lua_touserdata(L, -1));
      } else {
        luaL_error(L, "The table does not have a userdata member called __object.");
      }
      lua_pop(L, 1);
      break;
    }
    default:
      break;
  }
  if (!object) luaL_argerror(L, index, c_szNotAnObject);
  return object;
}

void detail::GetComponents(lua_State* L, int index, float* out, int n) {
  const bool isTable = lua_istable(L, index);
  for (int i = 0; i < n; ++i) {
    out[i] = 0.0f;
    if (!isTable) continue;
    lua_rawgeti(L, index, i + 1);
    if (lua_type(L, -1) == LUA_TNUMBER) out[i] = Arvenne::Core::NarrowToFloat(lua_tonumber(L, -1));
    lua_pop(L, 1);
  }
}

void detail::PushComponents(lua_State* L, const float* in, int n, const char* metatableGlobal) {
  lua_createtable(L, n, 0);
  for (int i = 0; i < n; ++i) {
    lua_pushnumber(L, in[i]);
    lua_rawseti(L, -2, i + 1);
  }
  lua_getglobal(L, metatableGlobal);
  if (lua_istable(L, -1))
    lua_setmetatable(L, -2);
  else
    lua_pop(L, 1);
}

void Value<Arvenne::Core::StrongPtr<Arvenne::CallbackBase>>::Get(Arvenne::Core::StrongPtr<Arvenne::CallbackBase>& out,
                                                                   lua_State* L, int index) {
  size_t length = 0;
  const char* name = lua_tolstring(L, index, &length);
  out = Arvenne::ScriptCallback::FromString(name != nullptr ? Arvenne::String(name, length) : Arvenne::String());
}

const char* detail::TypeNameOf(lua_State* L, int type) {
  if (type == LUA_TWSTRING) return "wstring";
  return lua_typename(L, type);
}

}  // namespace LPCD
