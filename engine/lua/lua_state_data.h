// Engine bookkeeping attached to every state made by lua_newstatedefault:
// the allocation function it forwards to, its main thread, the list of live
// value handles and the protected-call runner. Internal to engine/lua.
#pragma once

#include <cstdint>

#include "engine/lua/lua_core.h"

namespace LuaPlus {
class LuaObject;
}

namespace LuaPlus::detail {

struct StateData {
  lua_DefaultAllocFunction pfnAlloc = nullptr;
  void* pUser = nullptr;
  lua_State* pMain = nullptr;
  LuaObject* pFirstHandle = nullptr;  // intrusive list of bound handles
  int iRunnerRef = LUA_NOREF;         // registry slot of the protected-call runner
  int iBindingRef = LUA_NOREF;        // registry slot the script binding keeps (lua_getbindingref)
  size_t uiMemoryUsed = 0;            // bytes the state holds
  size_t uiMemoryLimit = 0;           // the most it may hold; 0 for no limit
  bool bBudgetSpent = false;          // the budget (or another limit) of the running settings text ran out
  bool bBudgetActive = false;         // a settings text runs within its budget
  int64_t iBudgetLeft = 0;            // instructions it may still run
  int64_t iBudgetDeadline = 0;        // thread processor time (ns) it must end by
};

// Null for states made some other way.
StateData* GetStateData(lua_State* L);
// Closes a main state made by lua_newstatedefault and frees its bookkeeping;
// a thread of such a state is left alone. A state made some other way is
// closed as it is.
void CloseState(lua_State* L);
// The native function behind closures of LuaStateCFunction: the function
// pointer is in the block of upvalue 1.
int StateFunctionTrampoline(lua_State* L);
// The script globals of the text dump.
int LuaDumpGlobalsFunction(lua_State* L);
int LuaDumpObjectFunction(lua_State* L);
// tostring that appends the dump of a plain table; installed over the stock
// one (kept as its upvalue) by the library openers.
int ToStringFunction(lua_State* L);
void InstallDumpingToString(lua_State* L);

}  // namespace LuaPlus::detail
