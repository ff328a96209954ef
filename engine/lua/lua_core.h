// The engine's Lua 5.1 core: Debian's stock library plus the extensions the
// engine's scripts rely on, all built on the public C interface.
//
// - A six-argument allocation function held process-wide; every state made by
//   lua_newstatedefault gets a small adapter that forwards to it, so Lua's
//   memory goes through the engine allocator (tag OT_LUA) by default.
// - Wide strings: UTF-16 texts held as full user data under the registry
//   metatable "wstring" and interned through a weak-valued cache, so equal
//   texts are one object and behave like strings as table keys.
// - Wide literals L"..." in sources: every loader of the engine rewrites them
//   before the stock compiler sees the text.
//
// This header is the one place outside engine/lua/*.cpp that pulls in the Lua
// headers; the rest of the engine reaches Lua through the files of this folder.
#pragma once

#include <lua.hpp>

#include <cstddef>
#include <cstdint>

// Type tag that handles and the binding layer give wide strings. The stock
// core sees them as full user data.
#define LUA_TWSTRING 9

// The process-wide allocation function: returns the new block, or null when
// newSize is 0 (the block is then freed). allocName may be empty.
using lua_DefaultAllocFunction = void* (*)(void* userPointer, void* block, size_t oldSize,
                                           size_t newSize, const char* allocName,
                                           unsigned int flags);

// Null restores the built-in function, which uses the engine allocator.
void lua_setdefaultallocfunction(lua_DefaultAllocFunction fn, void* userPointer);
void lua_getdefaultallocfunction(lua_DefaultAllocFunction* fn, void** userPointer);
// A new main state that allocates through the current defaults; null when the
// state cannot be allocated. Close it with LuaPlus::LuaState::Destroy, which
// also frees the engine's bookkeeping of the state.
lua_State* lua_newstatedefault();
// The most memory a state made by lua_newstatedefault may hold (0: no limit).
// An allocation past it fails, which the running chunk sees as a memory
// error. The bytes the state holds now (lua_getmemoryused) count from its
// creation.
void lua_setmemorylimit(lua_State* L, size_t bytes);
size_t lua_getmemorylimit(lua_State* L);
size_t lua_getmemoryused(lua_State* L);
// A registry reference the engine's script binding keeps per state made by
// lua_newstatedefault (its threads share it), so that a lookup it makes on
// every call is one lua_rawgeti; LUA_NOREF until the binding sets it, and
// gone with the state. Null for states made some other way.
int* lua_getbindingref(lua_State* L);

// --- Wide strings ---------------------------------------------------------

void lua_pushlwstring(lua_State* L, const char16_t* s, size_t n);
// A null text pushes nil.
void lua_pushwstring(lua_State* L, const char16_t* s);
// True for a wide string (not for a number): the exact type test.
bool lua_iswstringvalue(lua_State* L, int index);
// 1 for a wide string or a number.
int lua_iswstring(lua_State* L, int index);
// A wide string gives its units; a number is replaced in its slot by its wide
// text first; anything else gives null and a length of 0. len may be null.
const char16_t* lua_tolwstring(lua_State* L, int index, size_t* len);
inline const char16_t* lua_towstring(lua_State* L, int index) {
  return lua_tolwstring(L, index, nullptr);
}
// Raises the argument type error (expected "wstring") when not convertible.
const char16_t* luaL_checklwstring(lua_State* L, int arg, size_t* len);
// The type tag the engine reports: LUA_TWSTRING for wide strings, else lua_type.
int lua_exttype(lua_State* L, int index);

// Wide buffers: a stock luaL_Buffer collecting UTF-16 units as bytes;
// luaL_pushwresult pushes the collected text as a wide string.
void luaL_wbuffinit(lua_State* L, luaL_Buffer* B);
void luaL_addlwstring(luaL_Buffer* B, const char16_t* s, size_t n);
void luaL_addwstring(luaL_Buffer* B, const char16_t* s);
void luaL_pushwresult(luaL_Buffer* B);

// --- Loaders ----------------------------------------------------------------
// All of them rewrite wide literals before compiling; they return the core's
// status and leave the function or the error message on the stack.

// A chunk from memory, as luaL_loadbuffer. Precompiled chunks are refused
// (LUA_ERRSYNTAX) unless allowed: the stock core does not verify bytecode
// soundly, so text from files or users must never be taken as bytecode.
int luaL_loadchunk(lua_State* L, const char* buffer, size_t size, const char* name,
                   bool allowPrecompiled);
// A file (chunk name "@path"); a first line starting with '#' is skipped.
// A file that cannot be read gives LUA_ERRFILE.
int luaL_loadchunkfile(lua_State* L, const char* path, bool allowPrecompiled);
// Wide sources are converted to UTF-8 and loaded as text; chunk name "?" when null.
int luaL_loadwbuffer(lua_State* L, const char16_t* buffer, size_t n, const char* name);
int luaL_loadwstring(lua_State* L, const char16_t* s);
int lua_wload(lua_State* L, lua_Reader reader, void* data, const char* name);

// Opens the engine's "wstring" library (also done by LuaState::OpenLibs).
int luaopen_wstring(lua_State* L);
// Replaces the base library's loadstring, loadfile and dofile by versions
// that understand wide literals.
void luaL_replacebaseloaders(lua_State* L);
// Pushes a new environment table for settings and configuration files: the
// safe part of the globals (library tables copied), without os, io, package,
// debug, require, module, dofile, loadfile, getfenv, setfenv or
// collectgarbage, and with the string library of luaL_pushsandboxstring
// (copied); its loadstring compiles text only and binds the result to
// the environment, and _G is the environment itself.
void luaL_pushsandbox(lua_State* L);
// The string library of a sandbox: without the pattern functions (find,
// match, gmatch, gsub), whose work no budget can stop, and with a string.rep
// that never loops over nothing. Strings' methods come from it while a
// sandboxed text runs. One per state, made on first use from the globals'
// "string" (so before any sandboxed text runs).
void luaL_pushsandboxstring(lua_State* L);

namespace LuaPlus::detail {

// Results of the UTF-8 decoder.
enum ConversionResult : int {
  c_iConversionOk = 0,
  c_iSourceExhausted = 1,
  c_iTargetExhausted = 2,
  c_iSourceIllegal = 3,
};
enum ConversionFlags : int { c_iStrictConversion = 0, c_iLenientConversion = 1 };

// Converts UTF-8 bytes to UTF-16 units. Both start positions advance past
// what was converted; on a problem they stay on the first unconverted
// sequence and the first free unit. Never reads or writes out of range.
int ConvertUtf8ToUtf16(const unsigned char** sourceStart, const unsigned char* sourceEnd,
                       char16_t** targetStart, char16_t* targetEnd, int flags);

// The message and the limit of wide literals.
constexpr const char* c_szWideLiteralError =
    "Error converting utf8 string, be sure to use utf-8 encoding";
constexpr size_t c_uWideLiteralMaxUnits = 1024;

// The core's string-to-number rule (leading and trailing white space, decimal
// or 0x hexadecimal), applied to 8-bit or 16-bit text.
bool StringToNumber(const char* s, size_t n, double* out);
bool WideToNumber(const char16_t* s, size_t n, double* out);

// Truncation toward zero with the x86 result for values out of range or NaN
// (the lowest value of the type), so no conversion is undefined.
int32_t TruncateToInt32(double d);
int64_t TruncateToInt64(double d);

// Runs fn(L, ctx) inside lua_pcall. The nargs values on top of the stack are
// passed to it as its arguments 1..nargs; fn returns how many values it leaves.
// On success nresults values are left (LUA_MULTRET: all). On an error the
// message is logged under `where`, nothing is left and the status returned.
int ProtectedCall(lua_State* L, const char* where, int nargs, int nresults,
                  int (*fn)(lua_State* L, void* ctx), void* ctx);

// Same with any callable; it must not leave C++ objects with destructors on
// the frames a Lua error can unwind.
template <class F>
int Protected(lua_State* L, const char* where, int nargs, int nresults, F& f) {
  return ProtectedCall(
      L, where, nargs, nresults, [](lua_State* S, void* c) { return (*static_cast<F*>(c))(S); }, &f);
}

}  // namespace LuaPlus::detail
