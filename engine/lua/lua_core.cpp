// Allocation defaults, per-state bookkeeping, protected calls, number rules
// and the UTF-8 decoder of the engine's Lua core. Wide strings and loaders
// live in lua_wide.cpp and lua_loader.cpp.
#include "engine/lua/lua_core.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/string.h"
#include "engine/lua/lua_state_data.h"
#include "engine/memory/memory.h"

using Arvenne::Core::LOG_SCRIPT;

namespace {

void* EngineAlloc(void* /*userPointer*/, void* block, size_t /*oldSize*/, size_t newSize,
                  const char* /*allocName*/, unsigned int /*flags*/) {
  if (newSize == 0) {
    Arvenne::Memory::FreeAlignedInfo(block);
    return nullptr;
  }
  return Arvenne::Memory::ReAllocAlignedInfo(
      block, newSize, 16, Arvenne::Memory::MakeTag(Arvenne::Memory::OT_LUA), __FILE__, __LINE__);
}

lua_DefaultAllocFunction s_pfnDefaultAlloc = &EngineAlloc;
void* s_pDefaultUser = nullptr;

// Fallback way to the bookkeeping when the allocation function of a state was
// replaced (lua_setallocf) after it was made.
char s_cStateDataKey;

void* AllocAdapter(void* ud, void* block, size_t oldSize, size_t newSize) {
  auto* data = static_cast<LuaPlus::detail::StateData*>(ud);
  // Lua gives the old size of every block it passes (0 for none), so the
  // count is exact. Growth past the limit fails, which Lua reports as a
  // memory error of the running chunk; shrinking never fails.
  const size_t held = data->uiMemoryUsed - (block ? oldSize : 0);
  if (data->uiMemoryLimit != 0 && newSize > oldSize && newSize > data->uiMemoryLimit - std::min(held, data->uiMemoryLimit))
    return nullptr;
  void* result = data->pfnAlloc(data->pUser, block, oldSize, newSize, "", 0);
  if (result != nullptr || newSize == 0) data->uiMemoryUsed = held + newSize;
  return result;
}

struct RunnerCall {
  int (*fn)(lua_State*, void*);
  void* ctx;
};

int Runner(lua_State* L) {
  auto* call = static_cast<RunnerCall*>(lua_touserdata(L, 1));
  lua_remove(L, 1);
  return call->fn(L, call->ctx);
}

// Errors outside any protected call end up here. The engine keeps its own
// calls protected, so this is reached only by memory exhaustion in an
// unprotected push or by code that calls the raw interface without pcall.
int Panic(lua_State* L) {
  const char* message = lua_tostring(L, -1);
  QV_LOG_ERROR(LOG_SCRIPT, "LuaState::Panic", "unprotected Lua error: %s",
               message ? message : "(error object is not a string)");
  return 0;
}

int SetUpState(lua_State* L) {
  auto* data = static_cast<LuaPlus::detail::StateData*>(lua_touserdata(L, 1));
  lua_pushlightuserdata(L, &s_cStateDataKey);
  lua_pushlightuserdata(L, data);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_pushcfunction(L, Runner);
  data->iRunnerRef = luaL_ref(L, LUA_REGISTRYINDEX);
  return 0;
}

}  // namespace

void lua_setdefaultallocfunction(lua_DefaultAllocFunction fn, void* userPointer) {
  s_pfnDefaultAlloc = fn ? fn : &EngineAlloc;
  s_pDefaultUser = userPointer;
}

void lua_getdefaultallocfunction(lua_DefaultAllocFunction* fn, void** userPointer) {
  if (fn) *fn = s_pfnDefaultAlloc;
  if (userPointer) *userPointer = s_pDefaultUser;
}

lua_State* lua_newstatedefault() {
  auto* data = QV_NEW(Arvenne::Memory::OT_LUA) LuaPlus::detail::StateData;
  data->pfnAlloc = s_pfnDefaultAlloc;
  data->pUser = s_pDefaultUser;
  lua_State* L = lua_newstate(&AllocAdapter, data);
  if (!L) {
    QV_LOG_ERROR(LOG_SCRIPT, "LuaState::Create", "cannot allocate a Lua state");
    delete data;
    return nullptr;
  }
  data->pMain = L;
  lua_atpanic(L, &Panic);
  if (lua_cpcall(L, &SetUpState, data) != 0) {
    QV_LOG_ERROR(LOG_SCRIPT, "LuaState::Create", "cannot set up a Lua state: %s",
                 lua_tostring(L, -1));
    lua_close(L);
    delete data;
    return nullptr;
  }
  return L;
}

void lua_setmemorylimit(lua_State* L, size_t bytes) {
  if (LuaPlus::detail::StateData* data = LuaPlus::detail::GetStateData(L)) data->uiMemoryLimit = bytes;
}

size_t lua_getmemorylimit(lua_State* L) {
  const LuaPlus::detail::StateData* data = LuaPlus::detail::GetStateData(L);
  return data ? data->uiMemoryLimit : 0;
}

size_t lua_getmemoryused(lua_State* L) {
  const LuaPlus::detail::StateData* data = LuaPlus::detail::GetStateData(L);
  return data ? data->uiMemoryUsed : 0;
}

int* lua_getbindingref(lua_State* L) {
  void* ud = nullptr;
  if (lua_getallocf(L, &ud) != &AllocAdapter) return nullptr;
  return &static_cast<LuaPlus::detail::StateData*>(ud)->iBindingRef;
}

namespace LuaPlus::detail {

StateData* GetStateData(lua_State* L) {
  void* ud = nullptr;
  if (lua_getallocf(L, &ud) == &AllocAdapter) return static_cast<StateData*>(ud);
  lua_pushlightuserdata(L, &s_cStateDataKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  auto* data = static_cast<StateData*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return data;
}

int ProtectedCall(lua_State* L, const char* where, int nargs, int nresults,
                  int (*fn)(lua_State* L, void* ctx), void* ctx) {
  if (!lua_checkstack(L, 3)) {
    QV_LOG_ERROR(LOG_SCRIPT, where, "Lua stack overflow");
    lua_pop(L, nargs);
    return LUA_ERRMEM;
  }
  RunnerCall call{fn, ctx};
  StateData* data = GetStateData(L);
  if (data && data->iRunnerRef != LUA_NOREF)
    lua_rawgeti(L, LUA_REGISTRYINDEX, data->iRunnerRef);
  else
    lua_pushcfunction(L, Runner);
  lua_insert(L, -(nargs + 1));
  lua_pushlightuserdata(L, &call);
  lua_insert(L, -(nargs + 1));
  const int status = lua_pcall(L, nargs + 1, nresults, 0);
  if (status != 0) {
    const char* message = lua_tostring(L, -1);
    QV_LOG_ERROR(LOG_SCRIPT, where, "%s", message ? message : "(error object is not a string)");
    lua_pop(L, 1);
  }
  return status;
}

bool StringToNumber(const char* s, size_t n, double* out) {
  // strtod needs a terminated text; numbers are short, long texts are copied.
  char local[128];
  Arvenne::String heap;
  const char* text;
  if (n < sizeof(local)) {
    std::memcpy(local, s, n);
    local[n] = 0;
    text = local;
  } else {
    heap.assign(s, n);
    text = heap.c_str();
  }
  if (std::strlen(text) != n) return false;  // an embedded zero is not a number
  char* end = nullptr;
  double value = std::strtod(text, &end);
  if (end == text) return false;
  if (*end == 'x' || *end == 'X') value = static_cast<double>(std::strtoul(text, &end, 16));
  while (*end == ' ' || (*end >= '\t' && *end <= '\r')) ++end;
  if (*end != 0) return false;
  *out = value;
  return true;
}

bool WideToNumber(const char16_t* s, size_t n, double* out) {
  char local[128];
  if (n >= sizeof(local)) return false;  // no number is that long
  for (size_t i = 0; i < n; ++i) {
    if (s[i] == 0 || s[i] > 0x7F) return false;
    local[i] = static_cast<char>(s[i]);
  }
  return StringToNumber(local, n, out);
}

int32_t TruncateToInt32(double d) {
  if (!(d > -2147483649.0 && d < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(d);
}

int64_t TruncateToInt64(double d) {
  if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) return INT64_MIN;
  return static_cast<int64_t>(d);
}

namespace {

unsigned TrailingBytes(unsigned char lead) {
  if (lead < 0xC0) return 0;
  if (lead < 0xE0) return 1;
  if (lead < 0xF0) return 2;
  if (lead < 0xF8) return 3;
  if (lead < 0xFC) return 4;
  return 5;
}

constexpr uint32_t c_aUtf8Offsets[6] = {0x00000000u, 0x00003080u, 0x000E2080u,
                                        0x03C82080u, 0xFA082080u, 0x82082080u};

bool IsLegalUtf8(const unsigned char* s, unsigned length) {
  if (length > 4) return false;
  const unsigned char lead = s[0];
  if ((lead >= 0x80 && lead < 0xC2) || lead > 0xF4) return false;
  for (unsigned i = 1; i < length; ++i)
    if (s[i] < 0x80 || s[i] > 0xBF) return false;
  if (length >= 2) {
    const unsigned char second = s[1];
    if (lead == 0xE0 && second < 0xA0) return false;
    if (lead == 0xED && second > 0x9F) return false;
    if (lead == 0xF0 && second < 0x90) return false;
    if (lead == 0xF4 && second > 0x8F) return false;
  }
  return true;
}

}  // namespace

int ConvertUtf8ToUtf16(const unsigned char** sourceStart, const unsigned char* sourceEnd,
                       char16_t** targetStart, char16_t* targetEnd, int flags) {
  int result = c_iConversionOk;
  const unsigned char* source = *sourceStart;
  char16_t* target = *targetStart;
  while (source < sourceEnd) {
    const unsigned trailing = TrailingBytes(*source);
    if (trailing >= static_cast<size_t>(sourceEnd - source)) {
      result = c_iSourceExhausted;
      break;
    }
    if (!IsLegalUtf8(source, trailing + 1)) {
      result = c_iSourceIllegal;
      break;
    }
    uint32_t ch = 0;
    for (unsigned i = 0; i <= trailing; ++i) ch = (ch << 6) + source[i];
    ch -= c_aUtf8Offsets[trailing];
    if (target >= targetEnd) {
      result = c_iTargetExhausted;
      break;
    }
    if (ch <= 0xFFFF) {
      if (ch >= 0xD800 && ch <= 0xDFFF) {
        if (flags == c_iStrictConversion) {
          result = c_iSourceIllegal;
          break;
        }
        *target++ = 0xFFFD;
      } else {
        *target++ = static_cast<char16_t>(ch);
      }
    } else if (ch > 0x10FFFF) {
      if (flags == c_iStrictConversion) {
        result = c_iSourceIllegal;
        break;
      }
      *target++ = 0xFFFD;
    } else {
      if (targetEnd - target < 2) {
        result = c_iTargetExhausted;
        break;
      }
      ch -= 0x10000;
      *target++ = static_cast<char16_t>(0xD800 + (ch >> 10));
      *target++ = static_cast<char16_t>(0xDC00 + (ch & 0x3FF));
    }
    source += trailing + 1;
  }
  *sourceStart = source;
  *targetStart = target;
  return result;
}

}  // namespace LuaPlus::detail
