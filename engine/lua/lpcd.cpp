#include "engine/lua/lpcd.h"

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

const char* detail::TypeNameOf(lua_State* L, int type) {
  if (type == LUA_TWSTRING) return "wstring";
  return lua_typename(L, type);
}

}  // namespace LPCD
