// Helpers for code that keeps a private Lua state beside the script host:
// preparing the state with registered native functions, running a script
// file of the virtual drives in it, and reporting its load and run errors.
#pragma once

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/filesystem/path.h"
#include "engine/lua/lua_core.h"

namespace LuaPlus {

class LuaState;

class LuaPlusWrapper {
 public:
  // The three sets of native functions that InitLuaInstance can register.
  enum FunctionSet : int { E_SET_A = 0, E_SET_B = 1, E_SET_C = 2 };

  // With create, replaces the state held by `state` by a new one, with the
  // standard libraries only when all four flags are set; then registers each
  // asked-for set in the globals, in name order. Always true.
  static bool InitLuaInstance(LuaState*& state, bool create, bool setA, bool setB, bool setC, bool libraries);
  // Runs a file of the virtual drives (source text only) in the state; false
  // when it does not open, reads short, or fails to load or run (the
  // compile-error callback reports those).
  static bool DoFile(LuaState* state, const Arvenne::Core::VirtualPath& path, bool warnOutsideLoading);
  // Logs the error text on the stack with its source and line; returns 1 and
  // leaves the text on the stack.
  static int DefaultCompileError(lua_State* L);

  static void AddFunction(FunctionSet set, const char* name, lua_CFunction fn);
  static void ClearFunctions();
  static const Arvenne::Array<Arvenne::String>& GetRegisteredNames(FunctionSet set);
  static void SetCompileErrorCallback(lua_CFunction callback);
};

}  // namespace LuaPlus
