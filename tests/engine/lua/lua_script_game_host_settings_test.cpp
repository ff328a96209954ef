// Settings texts on the global (game) host: they run in the host's settings
// environment and what they set becomes the host's.
#include <gtest/gtest.h>

#include "engine/core/result.h"
#include "engine/lua/lua_script.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Core;

namespace {

class GameHostSettingsTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(LuaScript::CreateGlobalInstance(), c_iResultOk); }
  void TearDown() override { LuaScript::DestroyGlobalInstance(); }

  LuaScript& Host() { return *LuaScript::GetInstance(); }

  // A number of a dotted table path as the host reads it, or -1.
  double Number(const char* table, const char* key) {
    double value = -1.0;
    if (!Host().OpenMultiTable(table)) return value;
    Host().GetNumber(key, value);
    Host().CloseTable();
    return value;
  }
};

}  // namespace

TEST_F(GameHostSettingsTest, SettingsTablesBecomeTablesOfTheHost) {
  EXPECT_EQ(Host().DoSettingsString("Engine = { Device = { Width = 1280 } }\nEngine.Device.PC.Height = 720\n",
                                    "settings", LuaScript::E_SETTINGS_GAME_DATA),
            c_iResultOk);
  EXPECT_EQ(Number("Engine.Device", "Width"), 1280.0);
  // A deep assignment needs no declarations.
  EXPECT_EQ(Number("Engine.Device.PC", "Height"), 720.0);
  // The host's own scripts see the same tables.
  EXPECT_EQ(Host().DoString("Engine.Device.Width = Engine.Device.Width + 1"), c_iResultOk);
  EXPECT_EQ(Number("Engine.Device", "Width"), 1281.0);

  // A later text sees the earlier texts' globals, and replacing a table
  // reaches the host too.
  EXPECT_EQ(Host().DoSettingsString("Engine = { Scale = Engine.Device.Width * 2 }", "second",
                                    LuaScript::E_SETTINGS_GAME_DATA),
            c_iResultOk);
  EXPECT_EQ(Number("Engine", "Scale"), 2562.0);
  EXPECT_EQ(Number("Engine.Device", "Width"), -1.0);

  // Outside a settings run, a missing table stays missing for the host.
  EXPECT_FALSE(Host().OpenMultiTable("Engine.Missing.Deeper"));
  EXPECT_EQ(Host().GetOpenedTableCount(), 0u);
}

TEST_F(GameHostSettingsTest, SettingsRunWithoutTheHostsLibrariesAndNeverReplaceItsNames) {
  LogCapture log;
  EXPECT_EQ(Host().DoSettingsString("Escape = os.getenv('HOME')", "os", LuaScript::E_SETTINGS_GAME_DATA), 0x10000);
  EXPECT_EQ(Host().DoSettingsString("Escape = io.open('/tmp/x', 'w')", "io", LuaScript::E_SETTINGS_GAME_DATA), 0x10000);
  EXPECT_EQ(log.Errors().size(), 4u);  // each failure and each script named
  EXPECT_EQ(Host().GetType("Escape"), LuaScript::E_VAR_NIL);
  // The host's file loader is out of reach: the name reads as a new table.
  EXPECT_EQ(Host().DoSettingsString("Kind = type(dofile)", "dofile", LuaScript::E_SETTINGS_GAME_DATA), c_iResultOk);
  String kind;
  EXPECT_TRUE(Host().GetStringVar("Kind", kind));
  EXPECT_EQ(kind, "table");
  EXPECT_EQ(Host().GetType("dofile"), LuaScript::E_VAR_FUNCTION);

  EXPECT_EQ(Host().DoSettingsString("print = 5\nstring = {}\nmath.pi = 3\nTaken = 1", "names", LuaScript::E_SETTINGS_GAME_DATA),
            c_iResultOk);
  EXPECT_EQ(Host().GetType("print"), LuaScript::E_VAR_FUNCTION);
  EXPECT_EQ(Host().DoString("assert(type(string.format) == 'function' and math.pi > 3.1)"), c_iResultOk);
  EXPECT_EQ(Host().GetType("Taken"), LuaScript::E_VAR_NUMBER);
  // A text that fails to compile runs nothing.
  EXPECT_EQ(Host().DoSettingsString("Broken = 1 +", "broken", LuaScript::E_SETTINGS_GAME_DATA), 0x10000);
  EXPECT_EQ(Host().GetType("Broken"), LuaScript::E_VAR_NIL);
  // A precompiled chunk is never taken.
  EXPECT_EQ(Host().DoSettingsString(String("\x1bLua\x51", 5), "binary", LuaScript::E_SETTINGS_GAME_DATA), 0x10000);
}

TEST_F(GameHostSettingsTest, FilteredLinesOnlyAssignValues) {
  EXPECT_EQ(Host().DoSettingsString("Engine = { Device = { PC = { Fullscreen = 1 } } }", "settings", LuaScript::E_SETTINGS_GAME_DATA),
            c_iResultOk);
  LogCapture log;
  EXPECT_EQ(Host().DoSettingsString("Engine.Device.PC.Fullscreen = 0;", "command line", LuaScript::E_SETTINGS_USER), c_iResultOk);
  EXPECT_EQ(Number("Engine.Device.PC", "Fullscreen"), 0.0);
  // Calls and expressions are refused, whatever they would do.
  for (const char* line : {"os.exit(1)", "Engine.Device = print", "A = setmetatable({}, nil)"}) {
    EXPECT_EQ(Host().DoSettingsString(line, "command line", LuaScript::E_SETTINGS_USER), 0x10000) << line;
  }
  EXPECT_EQ(Number("Engine.Device.PC", "Fullscreen"), 0.0);
  EXPECT_EQ(Host().GetType("A"), LuaScript::E_VAR_NIL);
  // A refused line changes nothing, not even through the assignment it starts with.
  for (const char* line : {"Engine.Device.PC.Fullscreen = 1 + 1", "Engine.Device.PC.Fullscreen = 1\n+ 1",
                           "Engine.Device.PC.Fullscreen = 1 Engine.Device = nil()"}) {
    EXPECT_EQ(Host().DoSettingsString(line, "command line", LuaScript::E_SETTINGS_USER), 0x10000) << line;
    EXPECT_EQ(Number("Engine.Device.PC", "Fullscreen"), 0.0) << line;
  }
  // Deeper than the settings' own tables went.
  EXPECT_EQ(Host().DoSettingsString("Engine.Device.Split.Mode = \"VERTICAL\";", "command line", LuaScript::E_SETTINGS_USER),
            c_iResultOk);
  String mode;
  ASSERT_TRUE(Host().OpenMultiTable("Engine.Device.Split"));
  EXPECT_TRUE(Host().GetStringVar("Mode", mode));
  Host().CloseTable();
  EXPECT_EQ(mode, "VERTICAL");
  // Names the environment needs cannot be taken away from it.
  EXPECT_EQ(Host().DoSettingsString("rawget = 1\nsetmetatable = 2\nNew.Deep.Value = 3\n", "lines", LuaScript::E_SETTINGS_USER),
            c_iResultOk);
  EXPECT_EQ(Number("New.Deep", "Value"), 3.0);
}
