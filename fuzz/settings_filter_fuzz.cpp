// Feeds arbitrary text to the settings filter, compiles every statement it
// accepts and checks that the compiled code only stores constants: anything
// the filter lets through must be something Lua itself reads as a plain
// assignment of values. A statement that does not compile is no finding (Lua
// refuses it on its own); one that compiles to anything else is, and so is a
// statement kept from a line the filter refused.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/core/log.h"
#include "engine/lua/lua_core.h"
#include "engine/lua/lua_state.h"
#include "engine/lua/settings_filter.h"

namespace {

LuaPlus::LuaState* s_pState = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Arvenne::UserLogCallback = nullptr;  // refused lines are logged by the thousand
  s_pState = LuaPlus::LuaState::Create(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Arvenne::String text(reinterpret_cast<const char*>(data), size);
  Arvenne::Array<Arvenne::Core::SettingsStatement> accepted;
  const int refused = Arvenne::Core::SettingsFilter::Filter(text, accepted);
  // A refused line is refused whole: nothing of a one-line text with a
  // refused part may run.
  if (refused > 0 && !accepted.empty() && text.find_first_of("\r\n") == Arvenne::String::npos) std::abort();
  lua_State* L = s_pState->GetCState();
  for (const Arvenne::Core::SettingsStatement& statement : accepted) {
    if (luaL_loadbuffer(L, statement.sText.data(), statement.sText.size(), "=statement") != 0) {
      lua_pop(L, 1);
      continue;
    }
    if (!Arvenne::Core::SettingsFilter::IsConstantStoreChunk(L)) std::abort();
    lua_pop(L, 1);
  }
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}
