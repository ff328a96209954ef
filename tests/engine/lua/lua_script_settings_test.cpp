// Settings texts on a script host: what the user's texts may do, and the
// bounds every settings chunk runs within.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "engine/lua/lua_core.h"
#include "engine/lua/lua_script.h"
#include "tests/support/log_capture.h"

namespace {

using Arvenne::String;
using Arvenne::Core::LuaScript;

constexpr int c_iFail = 0x10000;

double Number(LuaScript& host, const char* expression) {
  double value = -1;
  EXPECT_EQ(host.DoString((std::string("return ") + expression).c_str(), 1, value), 0) << expression;
  return value;
}

class SettingsHostTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(m_xHost.Create(), 0); }
  LuaScript m_xHost{LuaScript::E_ENV_SETTINGS};
};

}  // namespace

// Texts where a comment ends at a carriage return, as Lua ends it: each hides
// code from a reader that ends comments at line feeds only.
TEST_F(SettingsHostTest, UserTextsRunNoCodeWhateverTheLineEnds) {
  const char* const texts[] = {
      "A = --\rprint\n\"x\"",
      "A = { --\r(function() while true do end end)()\n}",
      "A = { --\rstring.rep('x', 1e9)\n}",
      "A = --\n\rprint\r\n\"x\"",
      "A = 1\rprint(\"x\")\nB = 2",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(m_xHost.DoSettingsString(text, "user settings", LuaScript::E_SETTINGS_USER), c_iFail);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    const std::string logged = log.Take();
    EXPECT_EQ(logged.find("x\n"), std::string::npos) << logged;  // print never ran
    EXPECT_NE(Number(m_xHost, "type(A) == 'function' and 1 or 0"), 1);
  }
  EXPECT_EQ(Number(m_xHost, "B"), 2);
}

// The user's statements pass the filter and still run only when their code
// stores constants; names the settings prologue uses may be set like any other.
TEST_F(SettingsHostTest, UserTextsSetValuesOnly) {
  LogCapture log;
  const char* text =
      "rawget = 1\n"
      "setmetatable = 2; getmetatable = 3; rawset = 4\n"
      "Engine.Renderer.Shadow.LightCount = 80\n"
      "Engine.Renderer[\"Odd name\"].X = 'x'\n"
      "Engine.List = { 1, 2, { Nested = true } }\n";
  EXPECT_EQ(m_xHost.DoSettingsString(text, "user settings", LuaScript::E_SETTINGS_USER), 0);
  EXPECT_TRUE(log.Errors().empty());
  ASSERT_TRUE(m_xHost.OpenMultiTable("Engine.Renderer.Shadow"));
  int count = 0;
  EXPECT_TRUE(m_xHost.GetNumber("LightCount", count));
  EXPECT_EQ(count, 80);
  m_xHost.CloseTable();
  EXPECT_EQ(Number(m_xHost, "Engine.List[3].Nested and 1 or 0"), 1);
  EXPECT_EQ(Number(m_xHost, "rawget + setmetatable + getmetatable + rawset"), 10);
  // Reading a missing setting finds it missing, and creates nothing.
  ASSERT_TRUE(m_xHost.OpenMultiTable("Engine.Renderer"));
  bool flag = false;
  EXPECT_FALSE(m_xHost.GetBoolean("Missing", flag));
  EXPECT_EQ(m_xHost.GetType("Missing"), LuaScript::E_VAR_NIL);
  m_xHost.CloseTable();
}

// Every settings chunk stops after its instruction budget, and a settings
// host's state stops growing at its memory limit: the text's remaining lines
// are refused, with an error, and the host goes on.
TEST_F(SettingsHostTest, ChunksStopAtTheirInstructionAndMemoryLimits) {
  struct Case {
    const char* what;
    const char* text;
  };
  const Case cases[] = {
      {"an endless loop", "Before = 1\nwhile true do end\nAfter = 1"},
      {"a loop through a metamethod", "Before = 1\nsetmetatable(_G, {__index = function(t, k) return t[k] end})\n"
                                      "local x = Missing\nAfter = 1"},
      {"a string too long", "Before = 1\nlocal s = string.rep('x', 1e9)\nAfter = 1"},
      {"a table without end", "Before = 1\nlocal t = {}\nfor i = 1, 1e9 do t[i] = i end\nAfter = 1"},
      {"strings doubling", "Before = 1\nlocal s = 'x'\nwhile true do s = s .. s end\nAfter = 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LuaScript host(LuaScript::E_ENV_SETTINGS);
    ASSERT_EQ(host.Create(), 0);
    LogCapture log;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(host.DoSettingsString(c.text, "engine settings", LuaScript::E_SETTINGS_GAME_DATA), c_iFail);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_LE(lua_getmemoryused(host.GetLuaState()), LuaScript::c_uiSettingsMemoryLimit + (size_t(1) << 20));
    EXPECT_NE(log.Take().find("engine settings was stopped"), std::string::npos);
    // The host is still usable.
    EXPECT_EQ(host.DoSettingsString("Later = 7", "engine settings", LuaScript::E_SETTINGS_GAME_DATA), 0);
    double later = 0;
    EXPECT_EQ(host.DoString("return Later", 1, later), 0);
    EXPECT_EQ(later, 7);
    double after = 0;
    EXPECT_NE(host.DoString("return After", 1, after), 0);
  }
}

// On a game host the budget holds too, and the values set reach the host's
// own globals without the host's libraries being reachable from the text.
TEST(SettingsOnAGameHost, RunInASandboxWithinTheBudget) {
  LuaScript host(LuaScript::E_ENV_GAME_SCRIPTS);
  ASSERT_EQ(host.Create(), 0);
  LogCapture log;
  EXPECT_EQ(host.DoSettingsString("Engine.Script.CheckLibs = true\nEngine.Name = 'rally'", "engine settings",
                                  LuaScript::E_SETTINGS_GAME_DATA),
            0);
  double found = 0;
  ASSERT_EQ(host.DoString("return Engine.Script.CheckLibs and 1 or 0", 1, found), 0);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(host.DoSettingsString("Leak = (rawget(_G, 'debug') or rawget(_G, 'io') or rawget(_G, 'os')) ~= nil", "engine settings",
                                  LuaScript::E_SETTINGS_GAME_DATA),
            0);
  ASSERT_EQ(host.DoString("return Leak and 1 or 0", 1, found), 0);
  EXPECT_EQ(found, 0);
  EXPECT_EQ(host.DoSettingsString("while true do end", "engine settings", LuaScript::E_SETTINGS_GAME_DATA), c_iFail);
  EXPECT_EQ(host.DoSettingsString("Engine.Width = 640\nos.exit()", "command line", LuaScript::E_SETTINGS_USER),
            c_iFail);
  ASSERT_EQ(host.DoString("return Engine.Width", 1, found), 0);
  EXPECT_EQ(found, 640);
}
