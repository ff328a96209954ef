// Feeds arbitrary text to the input manager as its bindings file: the text
// runs in a settings host (sandboxed, within its instruction budget) as the
// engine runs the file, then the manager loads its actions, presets and key
// bindings from the host. A load is all or nothing: one that fails must leave
// the manager as it was, one that succeeds must hold what it says. Seeds: the
// sample bindings file, data/COMMON/SETTINGS/INPUTBINDINGS.LUA.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "drivers/input/input_driver_null.h"
#include "engine/input/input_manager.h"
#include "engine/lua/lua_script.h"

using namespace Arvenne;
using namespace Arvenne::Input;

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// The manager starts from a small valid file, so that a failed load has
// something to keep.
constexpr const char* c_szStart =
    "InputActions = { { Name = 'Accelerate' } }\n"
    "InputCommonActions = {}\nInputPresets = {}\nInputKeyBindings = {}\n";

bool RunAndLoad(InputManager& manager, const String& text) {
  Core::LuaScript host(Core::LuaScript::E_ENV_SETTINGS);
  if (host.Create() != 0) return false;
  host.DoSettingsString(text, "InputBindings", Core::LuaScript::E_SETTINGS_GAME_DATA);
  return manager.LoadConfig(host, "fuzz") == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1 << 16) return 0;
  InputDriverNull driver;
  Check(driver.Create(InputDriverDesc()) == 0);
  InputManager manager;
  Check(manager.Create(&driver, false, -1.0f) == 0);
  RunAndLoad(manager, String(c_szStart));
  const int presets = manager.GetPresets().size();
  const int groups = manager.GetKeyBindingGroups().size();

  const String text(reinterpret_cast<const char*>(data), uint64_t(size));
  if (!RunAndLoad(manager, text)) {
    Check(manager.GetPresets().size() == presets);
    Check(manager.GetKeyBindingGroups().size() == groups);
    return 0;
  }
  // What was loaded answers its own look-ups.
  for (const Preset& preset : manager.GetPresets()) Check(manager.FindPresetByName(preset.Name) != nullptr);
  return 0;
}
