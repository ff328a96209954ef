#include "engine/lua/lua_script.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/string_enumeration.h"
#include "engine/lua/lua_state.h"
#include "engine/lua/script_debugger.h"
#include "tests/engine/lua/script_host_support.h"

using namespace Arvenne::Core;
using ScriptTest::FolderController;
using ScriptTest::Global;
using ScriptTest::LogRecord;
using Arvenne::String;

namespace {

constexpr int c_iFail = 0x10000;

// A host for the game's own scripts, made and destroyed with the test.
class GameHost : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(m_xHost.Create(), 0); }
  LuaScript m_xHost{LuaScript::E_ENV_GAME_SCRIPTS};
};

TEST(LuaScriptLife, EachKindOfHostGetsItsOwnLibraries) {
  LuaScript game(LuaScript::E_ENV_GAME_SCRIPTS), settings;
  ASSERT_EQ(game.Create(), 0);
  ASSERT_EQ(settings.Create(), 0);
  EXPECT_EQ(game.GetErrorFuncIndex(), 1);
  EXPECT_EQ(settings.GetErrorFuncIndex(), 1);
  struct Case {
    const char* name;
    bool inGame, inSettings;
  };
  const Case cases[] = {
      {"print", true, true},          {"printWarn", true, true},       {"printError", true, true},
      {"string", true, true},         {"math", true, true},            {"table", true, true},
      {"wstring", true, true},        {"setmetatable", true, true},    {"loadstring", true, true},
      {"debug", true, false},         {"loadfile", true, false},       {"dofile", true, false},
      {"loadphysicalfile", true, false}, {"dophysicalfile", true, false}, {"loadNamespace", true, false},
      {"loadNamespaceByString", true, false}, {"loadNamespaceFromPhysicalFile", true, false},
      {"declareNamespace", true, false}, {"destroyNamespace", true, false}, {"setfenv", true, false},
      {"getfenv", true, false},       {"load", true, false},           {"collectgarbage", true, false},
      {"_ERRORMSG", true, true},      {"_ALERT", true, true},          {"io", false, false},
      {"os", false, false},           {"package", false, false},       {"require", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Global(game, c.name) != "nil", c.inGame) << c.name;
    EXPECT_EQ(Global(settings, c.name) != "nil", c.inSettings) << c.name;
  }
  // A second creation keeps the first state.
  lua_State* first = game.GetLuaState();
  EXPECT_EQ(game.Create(), c_iFail);
  EXPECT_EQ(game.GetLuaState(), first);
}

TEST(LuaScriptLife, SettingsTextsCanOnlyComputeAndAssign) {
  LogRecord log;
  LuaScript settings;
  ASSERT_EQ(settings.Create(), 0);
  // The settings prologue of the console variables works in the sandbox.
  ASSERT_EQ(settings.DoString("setmetatable(_G, {\n\t__index = function(t, key)\n\t\tif nil == rawget(t,key) then\n"
                              "\t\t\trawset(t,key, {})\n\t\t\tsetmetatable(rawget(t,key), getmetatable(t))\n\t\tend\n"
                              "\t\treturn rawget(t,key)\n\tend\n})\nEngine.Renderer.Width = 1280;"),
            0);
  int width = 0;
  ASSERT_TRUE(settings.OpenMultiTable("Engine.Renderer"));
  EXPECT_TRUE(settings.GetNumber("Width", width));
  EXPECT_EQ(width, 1280);
  EXPECT_TRUE(settings.CloseTable());
  // No way back to the full globals, no precompiled chunks, no host files.
  const char* escapes[] = {
      "return (rawget(_G, 'debug') or rawget(_G, 'os') or rawget(_G, 'io') or rawget(_G, 'getfenv')) and 1 or 0",
      "return loadstring(getmetatable('').__index.dump(function() end)) and 1 or 0",
      "return pcall(setmetatable, _G, nil) and rawget(_G, 'debug') and 1 or 0",
  };
  for (const char* text : escapes) {
    double found = -1;
    EXPECT_EQ(settings.DoString(text, 1, found), 0) << text;
    EXPECT_EQ(found, 0) << text;
  }
  EXPECT_EQ(settings.DoPhysicalFile(PhysicalPath("C:\\etc\\passwd")), c_iFail);
}

TEST(LuaScriptLife, GlobalHostCountsTheMemoryOfEveryLaterState) {
  ASSERT_TRUE(LuaScript::IsNull());
  ASSERT_EQ(LuaScript::CreateGlobalInstance(), 0);
  LuaScript* host = LuaScript::GetInstance();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(LuaScript::CreateGlobalInstance(), c_iFail);
  EXPECT_EQ(LuaScript::GetInstance(), host);
  const int64_t own = host->GetScriptMemory();
  EXPECT_GT(own, 0);
  LuaPlus::LuaState* other = LuaPlus::LuaState::Create(true);
  ASSERT_NE(other, nullptr);
  EXPECT_GT(host->GetScriptMemory(), own);
  LuaPlus::LuaState::Destroy(other);
  EXPECT_EQ(host->GetScriptMemory(), own);
  EXPECT_NE(GetEnumScriptHost(), nullptr);
  LuaScript::DestroyGlobalInstance();
  EXPECT_TRUE(LuaScript::IsNull());
  EXPECT_EQ(GetEnumScriptHost(), nullptr);
  // Later states no longer reach the freed host.
  lua_DefaultAllocFunction fn = nullptr;
  void* user = reinterpret_cast<void*>(1);
  lua_getdefaultallocfunction(&fn, &user);
  EXPECT_EQ(user, nullptr);
  LuaScript::DestroyGlobalInstance();
}

TEST(LuaScriptLife, EnumerationsAreReadOnlyProxiesInScripts) {
  LogRecord log;
  static const StringEnumerator table[] = {{0, "Low"}, {1, "Medium"}, {2, "High"}, {3, "The end"}};
  EXPECT_NE(StringEnumeration::LuaRegister("Quality", table, 4), 0);  // no host yet
  ASSERT_EQ(LuaScript::CreateGlobalInstance(), 0);
  LuaScript& host = *LuaScript::GetInstance();
  ASSERT_EQ(StringEnumeration::LuaRegister("Quality", table, 4), 0);
  EXPECT_EQ(host.GetOpenedTableCount(), 0u);
  log.Clear();
  double value = 0;
  ASSERT_EQ(host.DoString("return Quality.High", 1, value), 0);
  EXPECT_EQ(value, 2);
  ASSERT_EQ(host.DoString("return Quality['The end']", 1, value), 0);
  EXPECT_EQ(value, 3);
  EXPECT_TRUE(log.Events().empty());
  ASSERT_EQ(host.DoString("return Quality.Ultra", 1, value), 0);
  EXPECT_EQ(value, -1);
  const ScriptTest::LogEvent* line = log.Find("Invalid Quality id : Ultra");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->iLevel, LOG_ERROR);
  EXPECT_EQ(line->sMessage, "Invalid Quality id : Ultra");
  LuaScript::DestroyGlobalInstance();
}

TEST(LuaScriptLife, EnumerationGuardsReportAnyKeyAndSurviveASecondPublication) {
  LogRecord log;
  static const StringEnumerator table[] = {{0, "Low"}, {1, "Medium"}, {2, "High"}, {3, "The end"}};
  ASSERT_EQ(LuaScript::CreateGlobalInstance(), 0);
  LuaScript& host = *LuaScript::GetInstance();
  ASSERT_EQ(StringEnumeration::LuaRegister("Quality", table, 4), 0);
  // A misspelt variable used as index is a nil key; a comparison gives a
  // boolean one. Both are reported and read as -1, and the script goes on.
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {{"return Quality[undefinedVariable]", "Invalid Quality id : nil"},
                        {"return Quality[1 == 1]", "Invalid Quality id : true"},
                        {"return Quality[7]", "Invalid Quality id : 7"}};
  for (const Case& c : cases) {
    log.Clear();
    double value = 0;
    ASSERT_EQ(host.DoString(c.script, 1, value), 0) << c.script;
    EXPECT_EQ(value, -1) << c.script;
    EXPECT_TRUE(log.Has(c.message)) << c.script;
  }
  // Published again with the same rows, the table answers as before,
  // unknown names included.
  ASSERT_EQ(StringEnumeration::LuaRegister("Quality", table, 4), 0);
  log.Clear();
  double value = 0;
  ASSERT_EQ(host.DoString("return Quality.Medium", 1, value), 0);
  EXPECT_EQ(value, 1);
  ASSERT_EQ(host.DoString("return Quality['The end']", 1, value), 0);
  EXPECT_EQ(value, 3);
  EXPECT_TRUE(log.Events().empty());
  ASSERT_EQ(host.DoString("return Quality.Ultra", 1, value), 0);
  EXPECT_EQ(value, -1);
  EXPECT_TRUE(log.Has("Invalid Quality id : Ultra"));
  ASSERT_EQ(host.DoString("return _Quality.High", 1, value), 0);
  EXPECT_EQ(value, 2);
  LuaScript::DestroyGlobalInstance();
}

// ---- running texts -----------------------------------------------------------------------

TEST_F(GameHost, ErrorsAreReportedWithTheirStatus) {
  LogRecord log;
  ASSERT_TRUE(m_xHost.CreateTable("Open", true));
  const int top = lua_gettop(m_xHost.GetLuaState());

  EXPECT_EQ(m_xHost.DoString("Ran = true x = = 1"), c_iFail);
  EXPECT_EQ(m_xHost.GetLastErrorCode(), 3);
  EXPECT_EQ(Global(m_xHost, "Ran"), "nil");
  ASSERT_EQ(log.Events().size(), 1u);
  EXPECT_EQ(log.Events()[0].iLevel, LOG_ERROR);
  EXPECT_EQ(log.Events()[0].iCategory, LOG_SCRIPT);
  EXPECT_EQ(log.Events()[0].sMessage.rfind("LuaScript Syntax Error: \n[string \"Ran = true x = = 1\"]:1:", 0), 0u)
      << log.Events()[0].sMessage;
  ASSERT_NE(m_xHost.GetLastErrorName(), nullptr);

  log.Clear();
  EXPECT_EQ(m_xHost.DoString("local function inner() error('boom') end inner()"), c_iFail);
  EXPECT_EQ(m_xHost.GetLastErrorCode(), 2);
  ASSERT_EQ(log.Events().size(), 1u);
  const std::string& run = log.Events()[0].sMessage;
  EXPECT_EQ(run.rfind("LuaScript Run Error: \n", 0), 0u) << run;
  EXPECT_NE(run.find("boom"), std::string::npos);
  EXPECT_NE(run.find("stack traceback:"), std::string::npos);

  // Failures leave the table stack and the stack as they were; results too.
  EXPECT_EQ(lua_gettop(m_xHost.GetLuaState()), top);
  EXPECT_EQ(m_xHost.DoString("return 1, 2, 3"), 0);
  EXPECT_EQ(lua_gettop(m_xHost.GetLuaState()), top);
  EXPECT_EQ(m_xHost.GetLastErrorCode(), 0);
  EXPECT_EQ(m_xHost.GetLastErrorName(), nullptr);
  EXPECT_EQ(m_xHost.GetOpenedTableCount(), 1u);
  EXPECT_TRUE(m_xHost.CloseTable());
}

TEST_F(GameHost, ReadsOneResultOfAText) {
  double out = 7;
  EXPECT_EQ(m_xHost.DoString("return 'a', 2.5", 2, out), 0);
  EXPECT_EQ(out, 2.5);
  EXPECT_EQ(m_xHost.DoString("return 'a', 2.5", 1, out), c_iFail);
  EXPECT_EQ(m_xHost.DoString("return 'a', 2.5", 3, out), c_iFail);
  EXPECT_EQ(m_xHost.DoString("return 1", 0, out), c_iFail);
  EXPECT_EQ(out, 2.5);
}

TEST_F(GameHost, PrintersWriteTheirLevelsAndCallStacks) {
  LogRecord log;
  ASSERT_EQ(m_xHost.DoString("print() print(1, nil, true)"), 0);
  ASSERT_EQ(log.Events().size(), 2u);
  for (const ScriptTest::LogEvent& e : log.Events()) {
    EXPECT_EQ(e.iLevel, LOG_INFO);
    EXPECT_EQ(e.iCategory, LOG_SCRIPT);
  }
  EXPECT_EQ(log.Events()[0].sMessage, "");
  EXPECT_EQ(log.Events()[1].sMessage, "1\tnil\ttrue");

  log.Clear();
  ASSERT_EQ(m_xHost.DoString("local function f() printWarn('careful', 2) end f()"), 0);
  ASSERT_EQ(log.Events().size(), 2u);
  EXPECT_EQ(log.Events()[0].iLevel, LOG_WARNING);
  EXPECT_EQ(log.Events()[0].sMessage, "careful\t2");
  EXPECT_EQ(log.Events()[1].iLevel, LOG_WARNING);
  EXPECT_EQ(log.Events()[1].sMessage, "  [0] [C]:-1 -- printWarn [C]\n");

  log.Clear();
  ASSERT_EQ(m_xHost.DoString("function f()\n printError('bad') end f()"), 0);
  ASSERT_GE(log.Events().size(), 4u);  // the text, the printer, f, the chunk
  EXPECT_EQ(log.Events()[0].sMessage, "bad");
  EXPECT_EQ(log.Events()[2].sMessage, "  [1] [string \"function f()...\"]:2 -- f [Lua]\n");
  for (const ScriptTest::LogEvent& e : log.Events()) EXPECT_EQ(e.iLevel, LOG_ERROR);

  // Long texts are kept whole; a tostring that gives no text is an error.
  log.Clear();
  ASSERT_EQ(m_xHost.DoString("print(string.rep('x', 3000))"), 0);
  EXPECT_EQ(log.Events()[0].sMessage.size(), 3000u);
  EXPECT_EQ(m_xHost.DoString("tostring = function() return {} end print(1)"), c_iFail);
  EXPECT_TRUE(log.Has("'tostring' must return a string to 'print'"));
}

TEST_F(GameHost, ErrorReportersFormatTheirBlocks) {
  LogRecord log;
  ASSERT_EQ(m_xHost.DoString("_ALERT('DATA:/A.LUA:12: unexpected symbol')"), 0);
  EXPECT_EQ(log.Events().at(0).sMessage,
            "SCRIPT COMPILATION ERROR !!!\r\n\r\nDATA:/A.LUA:12: unexpected symbol\r\n\r\n"
            "Source File : DATA:/A.LUA\r\n\r\nLine : 12 \r\n");
  log.Clear();
  ASSERT_EQ(m_xHost.DoString("_ALERT('single: colon')"), 0);
  EXPECT_EQ(log.Events().at(0).sMessage, "SCRIPT COMPILATION ERROR !!!\r\n\r\nsingle: colon\r\n\r\n");
  log.Clear();
  ASSERT_EQ(m_xHost.DoString("function Raise()\n  _ERRORMSG('oops')\nend\nRaise()"), 0);
  const std::string& text = log.Events().at(0).sMessage;
  EXPECT_EQ(text.rfind("SCRIPT RUNTIME ERROR !!!\r\n\r\noops\r\n\r\nSource File : [string \"function Raise()...\"]\r\n"
                       "Function Name : Raise\r\nLine : 2 \r\n",
                       0),
            0u)
      << text;
}

// ---- files ----------------------------------------------------------------------------------

TEST_F(GameHost, RunsFilesOfTheVirtualDrives) {
  LogRecord log;
  FolderController files;
  files.Put("plain.lua", "Plain = 'yes'\nGreeting = L\"caf\\195\\169\"");
  files.Put("ns.lua", "Speed = 12\nfunction Twice() return Speed * 2 end");
  files.Put("broken.lua", "x = \n");
  files.Put("fails.lua", "local a = nil\nlocal b = a.field");

  EXPECT_EQ(m_xHost.DoFile(VirtualPath("TEST:/PLAIN.LUA")), 0);
  EXPECT_EQ(Global(m_xHost, "Plain"), "yes");
  EXPECT_EQ(m_xHost.GetType("Greeting"), LuaScript::E_VAR_WSTRING);

  // A namespace reads the globals through and refuses new names afterwards.
  ASSERT_EQ(m_xHost.DoString("Outer = {}"), 0);
  ASSERT_EQ(m_xHost.DoFile(VirtualPath("TEST:/NS.LUA"), "Outer.Car"), 0);
  EXPECT_EQ(Global(m_xHost, "Speed"), "nil");
  double twice = 0;
  ASSERT_EQ(m_xHost.DoString("return Outer.Car.Twice()", 1, twice), 0);
  EXPECT_EQ(twice, 24);
  log.Clear();
  EXPECT_EQ(m_xHost.DoString("Outer.Car.Speed = 5"), 0);
  EXPECT_EQ(m_xHost.DoString("Outer.Car.Extra = 1"), c_iFail);
  EXPECT_TRUE(log.Has("Creating a global var at runtime. Outer.Car:Extra"));

  struct Case {
    const char* path;
    const char* message;
  };
  const Case failures[] = {
      {"TEST:/MISSING.LUA", "Error: cannot load file TEST:/MISSING.LUA"},
      {"TEST:/BROKEN.LUA", "TEST:/BROKEN.LUA:2:"},
      {"TEST:/FAILS.LUA", "TEST:/FAILS.LUA:2: attempt to index local 'a'"},
  };
  for (const Case& c : failures) {
    log.Clear();
    EXPECT_EQ(m_xHost.DoFile(VirtualPath(c.path)), c_iFail) << c.path;
    EXPECT_EQ(m_xHost.GetLastErrorCode(), 2) << c.path;
    const ScriptTest::LogEvent* event = log.Find(c.message);
    ASSERT_NE(event, nullptr) << c.path;
    EXPECT_EQ(event->sMessage.rfind("LuaScript Run Error: \n", 0), 0u);
  }
}

// A debugger link without a socket: files are registered, nothing is sent.
class SilentDebugger final : public IScriptDebuggerConnection {
 public:
  uint64_t* GetChannelSocket(const char*) override { return nullptr; }
  void SendCommand(const char*, const char*) override {}
  void Update(Arvenne::Game::GameContext*) override {}
  void Release(int) override {}
};

TEST_F(GameHost, HandsTheFilesItRunsToAnAttachedDebugger) {
  FolderController files;
  files.Put("dbg.lua", "Seen = true");
  SilentDebugger debugger;
  SetScriptDebuggerConnection(&debugger);
  EXPECT_EQ(m_xHost.DoFile(VirtualPath("TEST:/DBG.LUA")), 0);
  EXPECT_EQ(m_xHost.DoFile(VirtualPath("TEST:/DBG.LUA")), 0);
  EXPECT_EQ(GetScriptDebuggerFileCount(), 1);
  size_t size = 0;
  const void* bytes = FindScriptDebuggerFile("TEST:/DBG.LUA", &size);
  ASSERT_NE(bytes, nullptr);
  EXPECT_EQ(std::string(static_cast<const char*>(bytes), size), "Seen = true");
  ShutdownScriptDebugger();
  SetScriptDebuggerConnection(nullptr);
}

TEST_F(GameHost, NamesAndPathsCannotBreakOutOfTheirStatements) {
  LogRecord log;
  FolderController files;
  files.Put("a.lua", "Value = 1");
  // Pasted as it is, this name would end the statement and run a print.
  m_xHost.DoFile(VirtualPath("TEST:/A.LUA"), "X\", \"TEST:/A.LUA\" ) print( \"injected\" ) --");
  m_xHost.AddLibRef(String("Y\" ) print( \"injected\" ) --"), VirtualPath());
  for (const ScriptTest::LogEvent& e : log.Events()) EXPECT_NE(e.sMessage, "injected");
}

TEST_F(GameHost, FileLoadersAnswerNilAndAMessage) {
  FolderController files;
  files.Put("ok.lua", "return 42");
  struct Case {
    const char* call;
    const char* message;
  };
  const Case cases[] = {
      {"loadfile('not a path')", "Error: invalid path format not a path"},
      {"loadfile('TEST:/NOPE.LUA')", "Error: cannot load file TEST:/NOPE.LUA"},
      {"loadphysicalfile('C:\\\\no\\\\such\\\\file.lua')", "Error: cannot load file C:\\no\\such\\file.lua"},
      {"loadphysicalfile('a/\\\\b')", "Error: invalid path format a/\\b"},
  };
  lua_State* L = m_xHost.GetLuaState();
  for (const Case& c : cases) {
    ASSERT_EQ(m_xHost.DoString((std::string("Chunk, Message = ") + c.call).c_str()), 0) << c.call;
    EXPECT_EQ(Global(m_xHost, "Chunk"), "nil") << c.call;
    EXPECT_EQ(Global(m_xHost, "Message"), c.message) << c.call;
  }
  double value = 0;
  ASSERT_EQ(m_xHost.DoString("return loadfile('TEST:/OK.LUA')()", 1, value), 0);
  EXPECT_EQ(value, 42);
  const std::string host = files.Folder().Path("ok.lua").c_str();
  ASSERT_EQ(m_xHost.DoPhysicalFile(PhysicalPath(host.c_str()), "Physical"), 0);
  (void)L;
}

TEST_F(GameHost, RunsAFolderInPathOrderUntilAFileFails) {
  LogRecord log;
  FolderController files;
  files.Put("empty/.keep_dir/x", "");
  EXPECT_EQ(m_xHost.DoPath(VirtualPath("TEST:/EMPTY"), false), c_iFail);
  EXPECT_EQ(m_xHost.DoPath(VirtualPath("TEST:/NOWHERE"), false), c_iFail);

  ASSERT_EQ(m_xHost.DoString("Order = ''"), 0);
  files.Put("scripts/b.lua", "Order = Order .. 'b'");
  files.Put("scripts/a.lua", "Order = Order .. 'a'");
  files.Put("scripts/sub/c.lua", "Order = Order .. 'c'");
  EXPECT_EQ(m_xHost.DoPath(VirtualPath("TEST:/SCRIPTS"), false), 0);
  EXPECT_EQ(Global(m_xHost, "Order"), "ab");
  ASSERT_EQ(m_xHost.DoString("Order = ''"), 0);
  EXPECT_EQ(m_xHost.DoPath(VirtualPath("TEST:/SCRIPTS"), true), 0);
  EXPECT_EQ(Global(m_xHost, "Order"), "abc");

  ASSERT_EQ(m_xHost.DoString("Order = ''"), 0);
  files.Put("two/1.lua", "Order = Order .. '1'");
  files.Put("two/2.lua", "Order = Order .. '2' error('stop')");
  files.Put("two/3.lua", "Order = Order .. '3'");
  EXPECT_EQ(m_xHost.DoPath(VirtualPath("TEST:/TWO"), false), c_iFail);
  EXPECT_EQ(Global(m_xHost, "Order"), "12");
}

TEST(LuaScriptFiles, SettingsHostsRunFilesAsTextOnly) {
  LogRecord log;
  FolderController files;
  files.Put("cfg.lua", "Width = 800\nfunction Half() return Width / 2 end");
  files.Put("bin.lua", std::string("\x1bLua\x51", 5));
  LuaScript settings;
  ASSERT_EQ(settings.Create(), 0);
  EXPECT_EQ(settings.DoFile(VirtualPath("TEST:/CFG.LUA")), 0);
  EXPECT_EQ(Global(settings, "Width"), "800");
  EXPECT_EQ(settings.DoFile(VirtualPath("TEST:/CFG.LUA"), "Video.Options"), c_iFail);  // no parent
  ASSERT_EQ(settings.DoString("Video = {}"), 0);
  EXPECT_EQ(settings.DoFile(VirtualPath("TEST:/CFG.LUA"), "Video.Options"), 0);
  double half = 0;
  ASSERT_EQ(settings.DoString("return Video.Options.Half()", 1, half), 0);
  EXPECT_EQ(half, 400);
  EXPECT_EQ(settings.DoFile(VirtualPath("TEST:/BIN.LUA")), c_iFail);
  EXPECT_EQ(settings.GetLastErrorCode(), 3);
  EXPECT_EQ(settings.DoFile(VirtualPath("TEST:/MISSING.LUA")), c_iFail);
  EXPECT_TRUE(log.Has("Error: cannot load file TEST:/MISSING.LUA"));
}

}  // namespace
