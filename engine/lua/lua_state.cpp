#include "engine/lua/lua_state.h"

#include <time.h>

#include <cstring>

#include "engine/core/log.h"
#include "engine/core/string.h"
#include "engine/lua/lua_state_data.h"

using Arvenne::Core::LOG_SCRIPT;

namespace LuaPlus {

namespace {

// Seconds of a monotonic clock, for scripts that time themselves.
int GetTickCountFunction(lua_State* L) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  lua_pushnumber(L, static_cast<lua_Number>(now.tv_sec) + static_cast<lua_Number>(now.tv_nsec) * 1e-9);
  return 1;
}

int OpenAll(lua_State* L) {
  luaL_openlibs(L);
  luaopen_wstring(L);
  luaL_replacebaseloaders(L);
  detail::InstallDumpingToString(L);
  lua_register(L, "GetTickCount", GetTickCountFunction);
  lua_register(L, "LuaDumpGlobals", detail::LuaDumpGlobalsFunction);
  lua_pushcfunction(L, detail::LuaDumpObjectFunction);
  lua_pushvalue(L, -1);
  lua_setglobal(L, "LuaDumpObject");
  lua_setglobal(L, "LuaDumpFile");
  return 0;
}

int PushSandbox(lua_State* L, void*) {
  luaL_pushsandbox(L);
  return 1;
}

}  // namespace

// --- life ----------------------------------------------------------------------

LuaState* LuaState::Create() { return CastState(lua_newstatedefault()); }

LuaState* LuaState::Create(bool openLibraries) {
  LuaState* state = Create();
  if (state && openLibraries) state->OpenLibs();
  return state;
}

void LuaState::Destroy(LuaState* state) {
  if (state) detail::CloseState(state->GetCState());
}

LuaObject LuaState::CreateThread(LuaState* parent) {
  lua_State* P = parent->GetCState();
  lua_State* T = lua_newthread(P);
  lua_pushthread(T);
  LuaObject thread(T, -1);
  lua_pop(T, 1);
  lua_pop(P, 1);
  return thread;
}

bool LuaState::OpenLibs() {
  const int top = lua_gettop(L());
  const int status = lua_cpcall(L(), OpenAll, nullptr);
  if (status != 0)
    QV_LOG_ERROR(LOG_SCRIPT, "LuaState::OpenLibs", "cannot open the libraries: %s",
                 lua_tostring(L(), -1));
  lua_settop(L(), top);
  return status == 0;
}

// --- globals, registry, locals ------------------------------------------------

LuaObject LuaState::GetGlobals() { return LuaObject(L(), LUA_GLOBALSINDEX); }

LuaObject LuaState::GetGlobal(const char* name) {
  if (!name) return LuaObject(L());
  lua_pushstring(L(), name);
  lua_rawget(L(), LUA_GLOBALSINDEX);
  LuaObject value(L(), -1);
  lua_pop(L(), 1);
  return value;
}

LuaObject LuaState::GetRegistry() { return LuaObject(L(), LUA_REGISTRYINDEX); }

LuaObject LuaState::GetLocalByName(int level, const char* name) {
  lua_Debug ar;
  if (!name || !lua_getstack(L(), level, &ar)) return LuaObject(L());
  for (int n = 1;; ++n) {
    const char* local = lua_getlocal(L(), &ar, n);
    if (!local) break;
    if (std::strcmp(local, name) == 0) {
      LuaObject value(L(), -1);
      lua_pop(L(), 1);
      return value;
    }
    lua_pop(L(), 1);
  }
  return LuaObject(L());
}

LuaObject LuaState::NewSandboxEnvironment() {
  LuaObject env(L());
  if (detail::ProtectedCall(L(), "LuaState::NewSandboxEnvironment", 0, 1, PushSandbox, nullptr) == 0) {
    env = LuaObject(L(), -1);
    lua_pop(L(), 1);
  }
  return env;
}

// --- running chunks ---------------------------------------------------------------

int LuaState::RunLoaded(int status, const LuaObject* env, int nresults, const char* where) {
  if (status == 0 && env) {
    if (!env->IsTable()) {
      lua_pop(L(), 1);
      lua_pushfstring(L(), "the environment of a chunk must be a table, not %s", env->TypeName());
      status = LUA_ERRRUN;
    } else {
      env->PushValue(L());
      lua_setfenv(L(), -2);
    }
  }
  if (status == 0) status = lua_pcall(L(), 0, nresults, 0);
  if (status != 0) {
    const char* message = lua_tostring(L(), -1);
    QV_LOG_ERROR(LOG_SCRIPT, where, "%s", message ? message : "(error object is not a string)");
  }
  return status;
}

int LuaState::DoFile(const char* path, const LuaObject& env) {
  return RunLoaded(luaL_loadchunkfile(L(), path, false), &env, LUA_MULTRET, "LuaState::DoFile");
}

int LuaState::DoString(const char* text, const LuaObject& env) {
  if (!text) text = "";
  return RunLoaded(luaL_loadchunk(L(), text, std::strlen(text), text, false), &env, LUA_MULTRET,
                   "LuaState::DoString");
}

int LuaState::DoBuffer(const char* buffer, size_t size, const char* name, const LuaObject& env) {
  return RunLoaded(luaL_loadchunk(L(), buffer, size, name, false), &env, LUA_MULTRET,
                   "LuaState::DoBuffer");
}

int LuaState::LoadString(const char* text) {
  if (!text) text = "";
  return luaL_loadchunk(L(), text, std::strlen(text), text, false);
}

int LuaState::DoString(const char* text) {
  if (!text) text = "";
  const int status = luaL_loadchunk(L(), text, std::strlen(text), text, false);
  return RunLoaded(status, nullptr, LUA_MULTRET, "LuaState::DoString") ? 1 : 0;
}

int LuaState::DoFile(const char* path) {
  return RunLoaded(luaL_loadchunkfile(L(), path, false), nullptr, LUA_MULTRET, "LuaState::DoFile")
             ? 1
             : 0;
}

int LuaState::DoBuffer(const char* buffer, size_t size, const char* name) {
  return RunLoaded(luaL_loadchunk(L(), buffer, size, name, false), nullptr, 0,
                   "LuaState::DoBuffer")
             ? 1
             : 0;
}

int LuaState::DoWBuffer(const char16_t* buffer, size_t size, const char* name) {
  return RunLoaded(luaL_loadwbuffer(L(), buffer, size, name), nullptr, 0, "LuaState::DoWBuffer")
             ? 1
             : 0;
}

int LuaState::DoWString(const char16_t* text, const char* /*name*/) {
  return RunLoaded(luaL_loadwstring(L(), text), nullptr, 0, "LuaState::DoWString") ? 1 : 0;
}

int LuaState::LoadWString(const char16_t* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return luaL_loadwbuffer(L(), text, n, "name");
}

int LuaState::Load(lua_Reader reader, void* data, const char* name) {
  Arvenne::String text;
  for (;;) {
    size_t size = 0;
    const char* piece = reader(L(), data, &size);
    if (!piece || size == 0) break;
    text.append(piece, size);
  }
  return luaL_loadchunk(L(), text.data(), text.size(), name, true);
}

int LuaState::Dump(lua_Writer writer, void* data, int /*strip*/, int bigEndian) {
  if (bigEndian) {
    QV_LOG_ERROR(LOG_SCRIPT, "LuaState::Dump", "big-endian precompiled chunks are not supported");
    return 1;
  }
  return lua_dump(L(), writer, data);
}

// --- handles and pushes --------------------------------------------------------------

int LuaState::Equal(const LuaObject& a, const LuaObject& b) {
  return a.m_iType == b.m_iType && a == b ? 1 : 0;
}

int LuaState::LessThan(const LuaObject& a, const LuaObject& b) { return a < b ? 1 : 0; }

LuaObject LuaState::NewUserDataBox(void* p) {
  LuaObject box(L());
  box.AssignUserData(this, p);
  return box;
}

LuaStackObject LuaState::PushCClosure(LuaStateCFunction f, int nupvalues) {
  *static_cast<LuaStateCFunction*>(lua_newuserdata(L(), sizeof(f))) = f;
  lua_insert(L(), -(nupvalues + 1));
  lua_pushcclosure(L(), detail::StateFunctionTrampoline, nupvalues + 1);
  return StackTop();
}

LuaStackObject LuaState::PushFString(const char* format, ...) {
  va_list args;
  va_start(args, format);
  lua_pushvfstring(L(), format, args);
  va_end(args);
  return StackTop();
}

LuaStackObject LuaState::PushVFString(const char* format, va_list args) {
  lua_pushvfstring(L(), format, args);
  return StackTop();
}

}  // namespace LuaPlus
