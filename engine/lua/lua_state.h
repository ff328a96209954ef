// LuaState: the object view of a lua_State. A LuaState pointer is the
// lua_State pointer itself (the class holds no data), so the two convert into
// one another freely. States are made with the process-wide allocation
// defaults (engine allocator, tag OT_LUA) and get the engine's bookkeeping
// (handle list, protected-call runner) and panic handler.
//
// Running chunks never ends the process: load and run failures come back as
// statuses with the message on the stack, and are logged.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/lua/lua_core.h"
#include "engine/lua/lua_dump.h"
#include "engine/lua/lua_object.h"

namespace LuaPlus {

class LuaState {
 public:
  LuaState() = delete;
  LuaState(const LuaState&) = delete;
  LuaState& operator=(const LuaState&) = delete;

  static LuaState* CastState(lua_State* L) { return reinterpret_cast<LuaState*>(L); }
  lua_State* GetCState() { return reinterpret_cast<lua_State*>(this); }

  // --- life ------------------------------------------------------------------
  // Null when the state cannot be allocated.
  static LuaState* Create();
  // With openLibraries: the standard libraries, "wstring" and the engine's
  // globals (GetTickCount, LuaDumpGlobals, LuaDumpObject, LuaDumpFile).
  static LuaState* Create(bool openLibraries);
  // Closes a main state; handles still bound to it are reported and detached.
  // A thread is left to the collector.
  static void Destroy(LuaState* state);
  // A handle holding a new thread of parent, bound to that thread.
  static LuaObject CreateThread(LuaState* parent);
  // Returns false (and logs) when a library fails to open.
  bool OpenLibs();

  // --- globals, registry, locals ------------------------------------------------
  LuaObject GetGlobals();
  // Raw read of the globals table.
  LuaObject GetGlobal(const char* name);
  LuaObject GetRegistry();
  // A local of the function running at level; nil when there is none.
  LuaObject GetLocalByName(int level, const char* name);
  // A fresh environment for settings and configuration files: see
  // luaL_pushsandbox. Nil (and a logged error) when it cannot be made.
  LuaObject NewSandboxEnvironment();

  // --- running chunks in an environment table (results stay on the stack) -----
  // Return the core's status: 0 ok, 2 run-time error, 3 syntax error,
  // 4 memory, 6 file. On failure the message is on the stack. Precompiled
  // chunks are refused; an env that holds no table is refused with status 2.
  int DoFile(const char* path, const LuaObject& env);
  int DoString(const char* text, const LuaObject& env);
  int DoBuffer(const char* buffer, size_t size, const char* name, const LuaObject& env);
  // Compiles text (chunk name: the text); function or message on the stack.
  int LoadString(const char* text);

  // --- running chunks in the globals: 0 success, 1 failure (message on the stack)
  int DoString(const char* text);  // results stay on the stack
  int DoFile(const char* path);    // results stay on the stack
  int DoBuffer(const char* buffer, size_t size, const char* name);  // results discarded
  int DoWBuffer(const char16_t* buffer, size_t size, const char* name);
  int DoWString(const char16_t* text, const char* name);
  int LoadStringA(const char* text) { return LoadBuffer(text, std::strlen(text), text); }
  int LoadWString(const char16_t* text);

  // --- comparisons of handles (1 or 0; errors are logged and give 0) -----------
  int Equal(const LuaObject& a, const LuaObject& b);
  int LessThan(const LuaObject& a, const LuaObject& b);

  LuaObject NewUserDataBox(void* p);
  LuaStackObject PushCClosure(LuaStateCFunction f, int nupvalues);
  LuaStackObject PushFString(const char* format, ...);
  LuaStackObject PushVFString(const char* format, va_list args);

  // --- text dumps ----------------------------------------------------------------
  bool DumpObject(LuaStateOutFile& writer, const LuaObject& key, const LuaObject& value,
                  unsigned int flags = c_uiDumpAlphabetical, int level = 0,
                  unsigned int maxLevel = 0xFFFFFFFFu);
  bool DumpObject(LuaStateOutFile& writer, const char* name, const LuaObject& value,
                  unsigned int flags = c_uiDumpAlphabetical, int level = 0,
                  unsigned int maxLevel = 0xFFFFFFFFu);
  // fileName "@" writes to the engine log.
  bool DumpObject(const char* fileName, const char* name, const LuaObject& value,
                  unsigned int flags = c_uiDumpAlphabetical, int level = 0,
                  unsigned int maxLevel = 0xFFFFFFFFu);
  bool DumpObject(const char* fileName, const LuaObject& key, const LuaObject& value,
                  unsigned int flags = c_uiDumpAlphabetical, int level = 0,
                  unsigned int maxLevel = 0xFFFFFFFFu);
  bool DumpGlobals(LuaStateOutFile& writer, unsigned int flags = c_uiDumpAlphabetical,
                   unsigned int maxLevel = 0xFFFFFFFFu);
  bool DumpGlobals(const char* fileName, unsigned int flags = c_uiDumpAlphabetical,
                   unsigned int maxLevel = 0xFFFFFFFFu);

  // --- the C interface, one to one -----------------------------------------------
  int ArgError(int arg, const char* message) { return luaL_argerror(L(), arg, message); }
  void ArgCheck(bool condition, int arg, const char* message) {
    if (!condition) luaL_argerror(L(), arg, message);
  }
  int CPCall(lua_CFunction f, void* ud) { return lua_cpcall(L(), f, ud); }
  void Call(int nargs, int nresults) { lua_call(L(), nargs, nresults); }
  int PCall(int nargs, int nresults, int errfunc) { return lua_pcall(L(), nargs, nresults, errfunc); }
  void CheckAny(int arg) { luaL_checkany(L(), arg); }
  int CheckInt(int arg) { return static_cast<int>(luaL_checkinteger(L(), arg)); }
  lua_Integer CheckInteger(int arg) { return luaL_checkinteger(L(), arg); }
  long CheckLong(int arg) { return static_cast<long>(luaL_checkinteger(L(), arg)); }
  const char* CheckLString(int arg, size_t* len) { return luaL_checklstring(L(), arg, len); }
  const char* CheckString(int arg) { return luaL_checklstring(L(), arg, nullptr); }
  lua_Number CheckNumber(int arg) { return luaL_checknumber(L(), arg); }
  int CheckStack(int size) { return lua_checkstack(L(), size); }
  void CheckStack(int size, const char* message) { luaL_checkstack(L(), size, message); }
  void CheckType(int arg, int type) { luaL_checktype(L(), arg, type); }
  void* CheckUData(int arg, const char* name) { return luaL_checkudata(L(), arg, name); }
  int OptInt(int arg, int def) { return static_cast<int>(luaL_optinteger(L(), arg, def)); }
  int OptLong(int arg, int def) { return OptInt(arg, def); }
  lua_Integer OptInteger(int arg, lua_Integer def) { return luaL_optinteger(L(), arg, def); }
  const char* OptLString(int arg, const char* def, size_t* len) {
    return luaL_optlstring(L(), arg, def, len);
  }
  const char* OptString(int arg, const char* def) { return luaL_optlstring(L(), arg, def, nullptr); }
  lua_Number OptNumber(int arg, lua_Number def) { return luaL_optnumber(L(), arg, def); }
  int TypeError(int arg, const char* type) { return luaL_typerror(L(), arg, type); }
  int CoResume(int nargs) { return lua_resume(L(), nargs); }
  int CoStatus() { return lua_status(L()); }
  int CoYield(int nresults) { return lua_yield(L(), nresults); }
  void Concat(int n) { lua_concat(L(), n); }
  int Equal(int a, int b) { return lua_equal(L(), a, b); }
  int LessThan(int a, int b) { return lua_lessthan(L(), a, b); }
  int RawEqual(int a, int b) { return lua_rawequal(L(), a, b); }
  int Error() { return lua_error(L()); }
  const char* FindTable(int index, const char* name, int sizeHint) {
    return luaL_findtable(L(), index, name, sizeHint);
  }
  int GC(int what, int data) { return lua_gc(L(), what, data); }
  const char* GSub(const char* s, const char* pattern, const char* replacement) {
    return luaL_gsub(L(), s, pattern, replacement);
  }
  int GetHookMask() { return lua_gethookmask(L()); }
  int SetHook(lua_Hook f, int mask, int count) { return lua_sethook(L(), f, mask, count); }
  int GetInfo(const char* what, lua_Debug* ar) { return lua_getinfo(L(), what, ar); }
  const char* GetLocal(const lua_Debug* ar, int n) { return lua_getlocal(L(), ar, n); }
  const char* SetLocal(const lua_Debug* ar, int n) { return lua_setlocal(L(), ar, n); }
  int GetStack(int level, lua_Debug* ar) { return lua_getstack(L(), level, ar); }
  void GetTable(int index) { lua_gettable(L(), index); }
  void SetTable(int index) { lua_settable(L(), index); }
  void RawGet(int index) { lua_rawget(L(), index); }
  void RawGetI(int index, int n) { lua_rawgeti(L(), index, n); }
  void RawSet(int index) { lua_rawset(L(), index); }
  void RawSetI(int index, int n) { lua_rawseti(L(), index, n); }
  int GetTop() { return lua_gettop(L()); }
  void SetTop(int index) { lua_settop(L(), index); }
  void Insert(int index) { lua_insert(L(), index); }
  void Remove(int index) { lua_remove(L(), index); }
  void Replace(int index) { lua_replace(L(), index); }
  int Next(int index) { return lua_next(L(), index); }
  void PushValue(int index) { lua_pushvalue(L(), index); }
  void PushValue(const LuaStackObject& so) { lua_pushvalue(L(), so.GetIndex()); }
  int Ref(int table) { return luaL_ref(L(), table); }
  void Unref(int table, int ref) { luaL_unref(L(), table, ref); }
  void SetAllocF(lua_Alloc f, void* ud) { lua_setallocf(L(), f, ud); }
  int SetFEnv(int index) { return lua_setfenv(L(), index); }
  int SetMetaTable(int index) { return lua_setmetatable(L(), index); }
  void XMove(LuaState* to, int n) { lua_xmove(L(), to->GetCState(), n); }
  void Pop(int n) { lua_settop(L(), -(n + 1)); }
  void Pop() { lua_settop(L(), -2); }
  // Loaders: wide literals are rewritten; precompiled chunks are accepted.
  int Load(lua_Reader reader, void* data, const char* name);
  int LoadBuffer(const char* buffer, size_t size, const char* name) {
    return luaL_loadchunk(L(), buffer, size, name, true);
  }
  int LoadFile(const char* path) { return luaL_loadchunkfile(L(), path, true); }
  int LoadWBuffer(const char16_t* buffer, size_t size, const char* name) {
    return luaL_loadwbuffer(L(), buffer, size, name);
  }
  int WLoad(lua_Reader reader, void* data, const char* name) { return lua_wload(L(), reader, data, name); }
  // The stock core writes precompiled chunks in the machine's byte order
  // (little-endian here) and cannot strip them: a big-endian request fails
  // with 1, strip is ignored. 0 on success.
  int Dump(lua_Writer writer, void* data, int strip, int bigEndian);

  // --- pushes: the stack object of the new top ----------------------------------
  LuaStackObject PushBoolean(bool value) { lua_pushboolean(L(), value); return StackTop(); }
  LuaStackObject PushCClosure(lua_CFunction f, int nupvalues) {
    lua_pushcclosure(L(), f, nupvalues);
    return StackTop();
  }
  LuaStackObject PushCFunction(lua_CFunction f) { return PushCClosure(f, 0); }
  LuaStackObject PushInteger(int value) { lua_pushnumber(L(), value); return StackTop(); }
  LuaStackObject PushLString(const char* s, size_t n) { lua_pushlstring(L(), s, n); return StackTop(); }
  LuaStackObject PushLWString(const char16_t* s, size_t n) {
    lua_pushlwstring(L(), s, n);
    return StackTop();
  }
  LuaStackObject PushLightUserData(void* p) { lua_pushlightuserdata(L(), p); return StackTop(); }
  LuaStackObject PushNil() { lua_pushnil(L()); return StackTop(); }
  LuaStackObject PushNumber(lua_Number value) { lua_pushnumber(L(), value); return StackTop(); }
  LuaStackObject PushString(const char* s) { lua_pushstring(L(), s); return StackTop(); }
  LuaStackObject PushThread() { lua_pushthread(L()); return StackTop(); }
  LuaStackObject PushWString(const char16_t* s) { lua_pushwstring(L(), s); return StackTop(); }
  LuaStackObject CreateTable(int narray = 0, int nhash = 0) {
    lua_createtable(L(), narray, nhash);
    return StackTop();
  }
  LuaStackObject NewMetaTable(const char* name) { luaL_newmetatable(L(), name); return StackTop(); }
  LuaStackObject NewUserData(size_t size) { lua_newuserdata(L(), size); return StackTop(); }
  // Pushes the metatable of the value at index, or nil when it has none.
  LuaStackObject GetMetaTable(int index) {
    if (!lua_getmetatable(L(), index)) lua_pushnil(L());
    return StackTop();
  }
  LuaStackObject GetGlobal_Stack(const char* name) {
    lua_getfield(L(), LUA_GLOBALSINDEX, name);
    return StackTop();
  }
  LuaStackObject Stack(int index) { return LuaStackObject(this, index); }
  LuaStackObject StackTop() { return LuaStackObject(this, lua_gettop(L())); }
  LuaStackObject GetGlobals_Stack() { return LuaStackObject(this, LUA_GLOBALSINDEX); }
  LuaStackObject GetRegistry_Stack() { return LuaStackObject(this, LUA_REGISTRYINDEX); }
  static int UpValueIndex(int i) { return lua_upvalueindex(i); }
  LuaStackObject BoxPointer(void* p) {
    *static_cast<void**>(lua_newuserdata(L(), sizeof(void*))) = p;
    return StackTop();
  }
  void* UnBoxPointer(int index) {
    void** box = static_cast<void**>(lua_touserdata(L(), index));
    return box ? *box : nullptr;
  }
  int Where(int level) {
    luaL_where(L(), level);
    return lua_gettop(L());
  }

 private:
  lua_State* L() { return reinterpret_cast<lua_State*>(this); }
  int RunLoaded(int status, const LuaObject* env, int nresults, const char* where);
};

}  // namespace LuaPlus
