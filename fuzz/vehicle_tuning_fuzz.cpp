// Feeds arbitrary text to the vehicle tuning readers as a tuning file (the
// surface noise file, TUNING:/SURFACENOISE.LUA, and the input filtering
// tables): the text runs in a settings host within its limits, as the
// engine runs these files, then every table it made is read as surface
// noise records and as input filtering, strictly and not. A damaged file
// must give refusals, never a crash, a hang or a value outside its range.
// Seeds: data/COMMON/TUNING (see README).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/lua/lua_object.h"
#include "engine/lua/lua_script.h"
#include "racing/controls/input_filter.h"
#include "racing/vehicle/surface_noise.h"

using namespace Arvenne;
using namespace Arvenne::Racing;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

void ReadNoise(const LuaPlus::LuaObject& table) {
  Tz5SurfaceNoiseParams record;
  if (ReadSurfaceNoiseParams(record, table) != 0) return;
  // A record read holds numbers within their ranges.
  Check(record.m_fWheelSuspRatio >= 0.0f && record.m_fWheelSuspRatio <= 1.0f);
  Check(record.m_fAmplitude >= 0.0f && record.m_fAmplitude <= 1.0f);
  Check(record.m_fUpRatio >= 0.0f && record.m_fUpRatio <= 1.0f);
  Check(std::isfinite(record.m_fGranularity));
}

// What the surface noise loader reads of a file's "SurfaceNoiseParams".
void ReadNoiseFile(const LuaPlus::LuaObject& params) {
  if (!params.IsTable()) return;
  float maxSpeed = 0.0f;
  ReadOptionalNumber(params.RawGetByName("NoiseMaxSpeedKPH"), maxSpeed, 200.0f, "NoiseMaxSpeedKPH");
  Check(std::isfinite(maxSpeed));
  for (const char* list : {"Surfaces", "SurfacesPresets"}) {
    const LuaPlus::LuaObject entries = params.RawGetByName(list);
    if (!entries.IsTable()) continue;
    for (LuaPlus::LuaTableIterator it(entries); it; it.Next()) ReadNoise(it.GetValue());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  UserLogCallback = nullptr;  // refusals are expected by the thousand
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > Core::LuaScript::c_uiSettingsFileSizeLimit) return 0;
  Core::LuaScript host(Core::LuaScript::E_ENV_SETTINGS);
  if (host.Create() != 0) return 0;
  // What ran before a failure stays in the tables, as it does for the engine.
  host.DoSettingsString(String(reinterpret_cast<const char*>(data), size), "tuning",
                        Core::LuaScript::E_SETTINGS_GAME_DATA);
  ReadNoiseFile(host.GetGlobal("SurfaceNoiseParams"));
  int tables = 0;
  for (LuaPlus::LuaTableIterator it(host.GetGlobal("_G")); it && tables < 16; it.Next()) {
    if (!it.GetValue().IsTable() || !it.GetKey().IsString()) continue;
    ++tables;
    ReadNoise(it.GetValue());
    for (bool strict : {true, false}) {
      Tz5InputFilter filter;
      filter.LoadFromLua(it.GetValue(), it.GetKey().GetString(), strict);
    }
  }
  return 0;
}
