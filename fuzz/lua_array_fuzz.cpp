// Feeds arbitrary text to the LuaArray reader (see lua_array_fuzz.h). Seeds:
// the sample data's Lua and settings files (data/COMMON/SETTINGS,
// data/COMMON/TUNING).
#include <cstdlib>

#include "fuzz/lua_array_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  if (!LuaArrayFuzz::RoundTrips(data, size)) std::abort();
  return 0;
}
