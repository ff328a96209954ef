#include "engine/lua/lua_plus_wrapper.h"

#include <map>

#include "engine/core/intrusive.h"
#include "engine/core/log.h"
#include "engine/lua/lua_object.h"
#include "engine/lua/lua_script.h"
#include "engine/lua/lua_state.h"

namespace LuaPlus {

namespace {

struct FunctionSetData {
  std::map<Arvenne::String, lua_CFunction> xFunctions;
  Arvenne::Array<Arvenne::String> xRegistered;
};

FunctionSetData& Set(int set) {
  static FunctionSetData s_aSets[3];
  return s_aSets[set < 0 ? 0 : set > 2 ? 2 : set];
}

lua_CFunction s_pfnCompileError = &LuaPlusWrapper::DefaultCompileError;

}  // namespace

void LuaPlusWrapper::AddFunction(FunctionSet set, const char* name, lua_CFunction fn) {
  if (name && fn) Set(set).xFunctions[Arvenne::String(name)] = fn;
}

void LuaPlusWrapper::ClearFunctions() {
  for (int i = 0; i < 3; ++i) {
    Set(i).xFunctions.clear();
    Set(i).xRegistered.clear();
  }
}

const Arvenne::Array<Arvenne::String>& LuaPlusWrapper::GetRegisteredNames(FunctionSet set) {
  return Set(set).xRegistered;
}

void LuaPlusWrapper::SetCompileErrorCallback(lua_CFunction callback) {
  s_pfnCompileError = callback ? callback : &DefaultCompileError;
}

bool LuaPlusWrapper::InitLuaInstance(LuaState*& state, bool create, bool setA, bool setB, bool setC,
                                     bool libraries) {
  if (create) {
    if (state) LuaState::Destroy(state);
    state = LuaState::Create(setA && setB && setC && libraries);
  }
  if (!state) return true;
  const bool sets[3] = {setA, setB, setC};
  for (int i = 0; i < 3; ++i) {
    if (!sets[i]) continue;
    LuaObject globals = state->GetGlobals();
    for (const auto& [name, fn] : Set(i).xFunctions) {
      globals.Register(name.c_str(), fn, 0);
      Set(i).xRegistered.push_back(name);
    }
  }
  return true;
}

bool LuaPlusWrapper::DoFile(LuaState* state, const Arvenne::Core::VirtualPath& path, bool warnOutsideLoading) {
  if (!state) return false;
  const Arvenne::Core::StrongPtr<Arvenne::Core::CodeBuffer> buffer =
      Arvenne::Core::CodeBuffer::ReadFile(path, warnOutsideLoading);
  if (!buffer) return false;
  lua_State* L = state->GetCState();
  const int top = lua_gettop(L);
  int status = luaL_loadchunk(L, buffer->GetBuffer(), buffer->GetSize(), "", false);
  if (status == 0) status = lua_pcall(L, 0, 0, 0);
  if (status != 0) {
    // The callback reads the error text as the only value of its stack.
    lua_pushcfunction(L, s_pfnCompileError);
    lua_insert(L, -2);
    if (lua_pcall(L, 1, 0, 0) != 0) lua_pop(L, 1);
  }
  lua_settop(L, top);
  return status == 0;
}

int LuaPlusWrapper::DefaultCompileError(lua_State* L) {
  Arvenne::String message;
  if (lua_gettop(L) > 0 && lua_isstring(L, 1)) {
    const Arvenne::String error(lua_tostring(L, -1));
    message += error;
    message += "\r\n";
    if (!error.empty() && !error.starts_with("cannot open")) {
      const uint64_t last = error.rfind(':');
      const uint64_t before = last == Arvenne::String::npos || last == 0 ? Arvenne::String::npos
                                                                          : error.rfind(':', last - 1);
      if (before != Arvenne::String::npos) {
        message += "\tSource File : ";
        message += error.substr(0, before);
        message += "\r\n";
        message += "\tLine : ";
        message += error.substr(before + 1, last - before - 1);
      }
    }
  }
  QV_LOG_ERROR(Arvenne::Core::LOG_COMMON, "LuaPlusWrapper::DefaultCompileError", "Lua Compile Error : %s",
               message.c_str());
  return 1;
}

}  // namespace LuaPlus
