#include "engine/cvar/host_settings.h"

#include <gtest/gtest.h>

#include "engine/core/result.h"
#include "engine/lua/lua_script.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Core;

namespace {

class HostSettingsTest : public testing::Test {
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

TEST_F(HostSettingsTest, SettingsTablesBecomeTablesOfTheHost) {
  EXPECT_EQ(HostSettings::RunTrusted(Host(), "Engine = { Device = { Width = 1280 } }\nEngine.Device.PC.Height = 720\n",
                                     "=settings"),
            c_iResultOk);
  EXPECT_EQ(Number("Engine.Device", "Width"), 1280.0);
  // A deep assignment needs no declarations.
  EXPECT_EQ(Number("Engine.Device.PC", "Height"), 720.0);
  // The host's own scripts see the same tables.
  EXPECT_EQ(Host().DoString("Engine.Device.Width = Engine.Device.Width + 1"), c_iResultOk);
  EXPECT_EQ(Number("Engine.Device", "Width"), 1281.0);

  // A later text sees the earlier texts' globals, and replacing a table
  // reaches the host too.
  EXPECT_EQ(HostSettings::RunTrusted(Host(), "Engine = { Scale = Engine.Device.Width * 2 }", "=second"), c_iResultOk);
  EXPECT_EQ(Number("Engine", "Scale"), 2562.0);
  EXPECT_EQ(Number("Engine.Device", "Width"), -1.0);

  // Outside a settings run, a missing table stays missing for the host.
  EXPECT_FALSE(Host().OpenMultiTable("Engine.Missing.Deeper"));
  EXPECT_EQ(Host().GetOpenedTableCount(), 0u);
}

TEST_F(HostSettingsTest, SettingsRunWithoutTheHostsLibrariesAndNeverReplaceItsNames) {
  LogCapture log;
  EXPECT_EQ(HostSettings::RunTrusted(Host(), "Escape = os.getenv('HOME')", "=os"), 0x10000);
  EXPECT_EQ(HostSettings::RunTrusted(Host(), "Escape = io.open('/tmp/x', 'w')", "=io"), 0x10000);
  EXPECT_EQ(log.Errors().size(), 4u);  // each failure and each script named
  EXPECT_EQ(Host().GetType("Escape"), LuaScript::E_VAR_NIL);
  // The host's file loader is out of reach: the name reads as a new table.
  EXPECT_EQ(HostSettings::RunTrusted(Host(), "Kind = type(dofile)", "=dofile"), c_iResultOk);
  String kind;
  EXPECT_TRUE(Host().GetStringVar("Kind", kind));
  EXPECT_EQ(kind, "table");
  EXPECT_EQ(Host().GetType("dofile"), LuaScript::E_VAR_FUNCTION);

  EXPECT_EQ(HostSettings::RunTrusted(Host(), "print = 5\nstring = {}\nmath.pi = 3\nTaken = 1", "=names"),
            c_iResultOk);
  EXPECT_EQ(Host().GetType("print"), LuaScript::E_VAR_FUNCTION);
  EXPECT_EQ(Host().DoString("assert(type(string.format) == 'function' and math.pi > 3.1)"), c_iResultOk);
  EXPECT_EQ(Host().GetType("Taken"), LuaScript::E_VAR_NUMBER);
  // A text that fails to compile runs nothing.
  EXPECT_EQ(HostSettings::RunTrusted(Host(), "Broken = 1 +", "=broken"), 0x10000);
  EXPECT_EQ(Host().GetType("Broken"), LuaScript::E_VAR_NIL);
  // A precompiled chunk is never taken.
  EXPECT_EQ(HostSettings::RunTrusted(Host(), String("\x1bLua\x51", 5), "=binary"), 0x10000);
}

TEST_F(HostSettingsTest, FilteredLinesOnlyAssignValues) {
  EXPECT_EQ(HostSettings::RunTrusted(Host(), "Engine = { Device = { PC = { Fullscreen = 1 } } }", "=settings"),
            c_iResultOk);
  LogCapture log;
  EXPECT_EQ(HostSettings::RunFiltered(Host(), "Engine.Device.PC.Fullscreen = 0;", "=command line"), c_iResultOk);
  EXPECT_EQ(Number("Engine.Device.PC", "Fullscreen"), 0.0);
  // Calls and expressions are refused, whatever they would do.
  for (const char* line : {"os.exit(1)", "Engine.Device = print", "A = setmetatable({}, nil)"}) {
    EXPECT_EQ(HostSettings::RunFiltered(Host(), line, "=command line"), 0x10000) << line;
  }
  EXPECT_EQ(Number("Engine.Device.PC", "Fullscreen"), 0.0);
  EXPECT_EQ(Host().GetType("A"), LuaScript::E_VAR_NIL);
  // Deeper than the settings' own tables went.
  EXPECT_EQ(HostSettings::RunFiltered(Host(), "Engine.Device.Split.Mode = \"VERTICAL\";", "=command line"),
            c_iResultOk);
  String mode;
  ASSERT_TRUE(Host().OpenMultiTable("Engine.Device.Split"));
  EXPECT_TRUE(Host().GetStringVar("Mode", mode));
  Host().CloseTable();
  EXPECT_EQ(mode, "VERTICAL");
  // Names the environment needs cannot be taken away from it.
  EXPECT_EQ(HostSettings::RunFiltered(Host(), "rawget = 1\nsetmetatable = 2\nNew.Deep.Value = 3\n", "=lines"),
            c_iResultOk);
  EXPECT_EQ(Number("New.Deep", "Value"), 3.0);
}
