// A manager over the test driver, loaded from bindings texts run in a
// settings host as the engine runs the bindings file.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/lua/lua_script.h"
#include "tests/engine/input/input_manager_fixture.h"

namespace Arvenne::Input::Testing {

// The smallest sound file: one action, no preset, no group.
inline const char* const c_szEmptyTables =
    "InputActions = {}\nInputCommonActions = {}\nInputPresets = {}\nInputKeyBindings = {}\n";

// The repository's sample bindings file.
inline std::string ReadSampleBindings() {
  std::ifstream file(ARVENNE_DATA_DIR "/COMMON/SETTINGS/INPUTBINDINGS.LUA", std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class InputConfigTest : public InputManagerTest {
 protected:
  // Runs the text and loads the manager from it; the load's result.
  int Load(const std::string& text) {
    Core::LuaScript host(Core::LuaScript::E_ENV_SETTINGS);
    EXPECT_EQ(host.Create(), 0);
    EXPECT_EQ(host.DoSettingsString(String(text.c_str()), "InputBindings", Core::LuaScript::E_SETTINGS_GAME_DATA), 0)
        << text;
    return m_oManager.LoadConfig(host, "INPUTBINDINGS.LUA");
  }

  const Preset* FindPreset(const char* name) { return m_oManager.FindPresetByName(String(name)); }

  // The system keyboard and mouse as drivers give them.
  void PlugSystemKeyboardAndMouse() {
    m_oDriver.Plug(c_uiKeyboard, 1, c_uiSystemKeyboardProductId, 0, "Keyboard");
    m_oDriver.Plug(c_uiMouse, 2, c_uiSystemMouseProductId, 0, "Mouse");
  }
};

}  // namespace Arvenne::Input::Testing
