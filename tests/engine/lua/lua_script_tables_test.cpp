#include <gtest/gtest.h>

#include <string>

#include "engine/lua/lua_script.h"
#include "tests/engine/lua/script_host_support.h"

using namespace Arvenne::Core;
using Arvenne::String;
using Arvenne::WString;
using ScriptTest::FolderController;
using ScriptTest::Global;
using ScriptTest::LogRecord;

namespace {

constexpr int c_iFail = 0x10000;

class ScriptTables : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(m_xHost.Create(), 0);
    L = m_xHost.GetLuaState();
    m_iBaseTop = lua_gettop(L);
  }
  // The stack holds exactly the opened tables.
  void ExpectBalanced() {
    EXPECT_EQ(lua_gettop(L), m_iBaseTop + static_cast<int>(m_xHost.GetOpenedTableCount()));
  }
  LuaScript m_xHost{LuaScript::E_ENV_GAME_SCRIPTS};
  lua_State* L = nullptr;
  int m_iBaseTop = 0;
};

TEST_F(ScriptTables, OpeningAnAbsentTableIsSilentAndAWrongTypeWarns) {
  LogRecord log;
  ASSERT_EQ(m_xHost.DoString("Number = 5 A = { X = {} } Global = {}"), 0);
  EXPECT_FALSE(m_xHost.OpenTable("Absent"));
  EXPECT_TRUE(log.Events().empty());
  EXPECT_EQ(m_xHost.GetOpenedTableCount(), 0u);

  EXPECT_FALSE(m_xHost.OpenTable("Number"));
  ASSERT_EQ(log.Events().size(), 1u);
  EXPECT_EQ(log.Events()[0].iLevel, LOG_WARNING);
  EXPECT_EQ(log.Events()[0].iCategory, LOG_COMMON);
  EXPECT_EQ(log.Events()[0].sMessage, "Could not find table \"Number\"");
  ExpectBalanced();

  // With A open, the global table is found only with the fallback.
  ASSERT_TRUE(m_xHost.OpenTable("A"));
  EXPECT_FALSE(m_xHost.OpenTable("Global", false));
  EXPECT_EQ(m_xHost.GetOpenedTableCount(), 1u);
  ASSERT_TRUE(m_xHost.OpenTable("Global", true));
  EXPECT_EQ(m_xHost.GetOpenedTableCount(), 2u);
  ExpectBalanced();
  EXPECT_TRUE(m_xHost.CloseTable());
  EXPECT_TRUE(m_xHost.CloseTable());
  EXPECT_FALSE(m_xHost.CloseTable());
  ExpectBalanced();
}

TEST_F(ScriptTables, IndexedTablesWarnEvenWhenAbsent) {
  LogRecord log;
  ASSERT_EQ(m_xHost.DoString("List = { {Name = 'first'}, 7 }"), 0);
  ASSERT_TRUE(m_xHost.OpenTable("List"));
  ASSERT_TRUE(m_xHost.OpenTable(1));
  String name;
  EXPECT_TRUE(m_xHost.GetStringVar("Name", name));
  EXPECT_EQ(name, "first");
  EXPECT_TRUE(m_xHost.CloseTable());
  EXPECT_FALSE(m_xHost.OpenTable(2));
  EXPECT_FALSE(m_xHost.OpenTable(3));
  ASSERT_EQ(log.Events().size(), 2u);
  EXPECT_EQ(log.Events()[0].sMessage, "Could not find table \"2\"");
  EXPECT_EQ(log.Events()[1].sMessage, "Could not find table \"3\"");
  EXPECT_TRUE(m_xHost.CloseTable());
  ExpectBalanced();
}

TEST_F(ScriptTables, MultiLevelOpensAreOneEntryOrNothing) {
  ASSERT_EQ(m_xHost.DoString("A = { B = { C = { Deep = 3 } }, N = 1 } Z = {}"), 0);
  ASSERT_TRUE(m_xHost.OpenTable("Z"));
  // The first level falls back to the globals; later ones do not.
  ASSERT_TRUE(m_xHost.OpenMultiTable("A.B.C"));
  EXPECT_EQ(m_xHost.GetOpenedTableCount(), 4u);
  int deep = 0;
  EXPECT_TRUE(m_xHost.GetNumber("Deep", deep));
  EXPECT_EQ(deep, 3);
  ExpectBalanced();
  EXPECT_TRUE(m_xHost.CloseTable());
  EXPECT_EQ(m_xHost.GetOpenedTableCount(), 1u);

  const char* failing[] = {"A.Missing.C", "A.N.C", "A.B.C.Deep", "", "...", "Missing"};
  for (const char* path : failing) {
    EXPECT_FALSE(m_xHost.OpenMultiTable(path)) << path;
    EXPECT_EQ(m_xHost.GetOpenedTableCount(), 1u) << path;
    ExpectBalanced();
  }
  EXPECT_FALSE(m_xHost.OpenMultiTable((std::string("A.") + std::string(255, 'x')).c_str()));
  EXPECT_TRUE(m_xHost.CloseTable());
  EXPECT_FALSE(m_xHost.CloseTable());

  // Raw opens leave the tables on the stack without an entry.
  EXPECT_EQ(m_xHost.RawOpenMultiTable("A.B.C"), 3);
  EXPECT_EQ(lua_gettop(L), m_iBaseTop + 3);
  lua_settop(L, m_iBaseTop);
  LogRecord log;
  EXPECT_EQ(m_xHost.RawOpenMultiTable("A.N.C"), 0);
  EXPECT_TRUE(log.Has("Could not find table \"A.N.C\""));
  ExpectBalanced();
}

TEST_F(ScriptTables, CreatesMissingLevelsOnly) {
  EXPECT_TRUE(m_xHost.CreateMultiTable("A.B", false));
  EXPECT_EQ(m_xHost.GetOpenedTableCount(), 0u);
  EXPECT_EQ(m_xHost.CheckTableDepth("A.B"), 0);
  EXPECT_EQ(m_xHost.CheckTableDepth("A.B.C"), 1);
  EXPECT_EQ(m_xHost.CheckTableDepth("A.X.Y.Z"), 3);
  EXPECT_EQ(m_xHost.CheckTableDepth("Q.R"), 2);

  ASSERT_EQ(m_xHost.DoString("N = 5"), 0);
  EXPECT_FALSE(m_xHost.CreateMultiTable("N.B", true));
  EXPECT_EQ(Global(m_xHost, "N"), "5");
  EXPECT_FALSE(m_xHost.CreateTable("N", true));
  ExpectBalanced();

  ASSERT_TRUE(m_xHost.CreateMultiTable("A.B.C", true));
  EXPECT_EQ(m_xHost.GetOpenedTableCount(), 3u);
  m_xHost.RegisterStaticLuaTableFunc([](lua_State* S) {
    lua_pushnumber(S, 99);
    return 1;
  }, "Answer");
  ASSERT_TRUE(m_xHost.CreateTable("Inner", false));
  EXPECT_EQ(m_xHost.GetType("Inner"), LuaScript::E_VAR_TABLE);
  m_xHost.DeleteVar("Inner", true);
  EXPECT_EQ(m_xHost.GetType("Inner"), LuaScript::E_VAR_NIL);
  EXPECT_TRUE(m_xHost.CloseTable());
  ExpectBalanced();
  double answer = 0;
  ASSERT_EQ(m_xHost.DoString("return A.B.C.Answer()", 1, answer), 0);
  EXPECT_EQ(answer, 99);

  m_xHost.PushTable();
  EXPECT_EQ(m_xHost.GetOpenedTableCount(), 1u);
  EXPECT_FALSE(m_xHost.CloseTable());  // no entry to close
  lua_pop(L, 1);
}

TEST_F(ScriptTables, ReportsTheEngineTypeOfValues) {
  ASSERT_EQ(m_xHost.DoString("B = true N = 1 S = 's' W = L'w' T = {} F = print"), 0);
  const std::pair<const char*, LuaScript::VarType> cases[] = {
      {"B", LuaScript::E_VAR_BOOLEAN}, {"N", LuaScript::E_VAR_NUMBER},  {"S", LuaScript::E_VAR_STRING},
      {"W", LuaScript::E_VAR_WSTRING}, {"T", LuaScript::E_VAR_TABLE},   {"F", LuaScript::E_VAR_FUNCTION},
      {"Missing", LuaScript::E_VAR_NIL}};
  for (const auto& [name, type] : cases) EXPECT_EQ(m_xHost.GetType(name), type) << name;
  lua_pushlightuserdata(L, this);
  EXPECT_EQ(m_xHost.GetType(-1), LuaScript::E_VAR_NIL);
  lua_newuserdata(L, 8);
  EXPECT_EQ(m_xHost.GetType(-1), LuaScript::E_VAR_NIL);
  lua_pop(L, 2);
}

TEST_F(ScriptTables, TypedReadsAreStrict) {
  ASSERT_EQ(m_xHost.DoString("Cfg = { Int = 42.9, Digits = '12', Text = 'abc', Flag = false, Neg = -3,"
                             "        Wide = L'w', Big = 4000000000 }"),
            0);
  ASSERT_TRUE(m_xHost.OpenTable("Cfg"));
  int i = -1;
  EXPECT_TRUE(m_xHost.GetNumber("Int", i));
  EXPECT_EQ(i, 42);
  i = -1;
  EXPECT_FALSE(m_xHost.GetNumber("Digits", i));
  EXPECT_FALSE(m_xHost.GetNumber("Text", i));
  EXPECT_FALSE(m_xHost.GetNumber("Missing", i));
  EXPECT_EQ(i, -1);
  float f = 0.5f;
  EXPECT_TRUE(m_xHost.GetFloatVar("Int", f));
  EXPECT_FLOAT_EQ(f, 42.9f);
  unsigned u = 0;
  EXPECT_TRUE(m_xHost.GetNumber("Big", u));
  EXPECT_EQ(u, 4000000000u);
  String s("default");
  EXPECT_FALSE(m_xHost.GetStringVar("Int", s));
  EXPECT_EQ(s, "default");
  EXPECT_TRUE(m_xHost.GetStringVar("Digits", s));
  EXPECT_EQ(s, "12");
  bool b = true;
  EXPECT_TRUE(m_xHost.GetBoolean("Flag", b));
  EXPECT_FALSE(b);
  b = true;
  EXPECT_FALSE(m_xHost.GetBoolean("Neg", b));
  EXPECT_TRUE(b);
  WString w;
  EXPECT_FALSE(m_xHost.GetWStringVar("Text", w));
  EXPECT_TRUE(m_xHost.GetWStringVar("Wide", w));
  EXPECT_EQ(w, WString(u"w"));
  ExpectBalanced();
  EXPECT_TRUE(m_xHost.CloseTable());

  // The explicit form reads a table wherever it is on the stack.
  lua_getfield(L, LUA_GLOBALSINDEX, "Cfg");
  lua_pushnil(L);
  i = 0;
  EXPECT_TRUE(m_xHost.GetNumber(-2, "Neg", i));
  EXPECT_EQ(i, -3);
  EXPECT_FALSE(m_xHost.GetNumber(-1, "Neg", i));
  lua_pop(L, 2);
  // Without an open table the reads take globals.
  ASSERT_EQ(m_xHost.DoString("Top = 8"), 0);
  EXPECT_TRUE(m_xHost.GetNumber("Top", i));
  EXPECT_EQ(i, 8);
  ExpectBalanced();
}

TEST_F(ScriptTables, FailingMetamethodsAreLoggedNotFatal) {
  LogRecord log;
  ASSERT_EQ(m_xHost.DoString("Trap = setmetatable({}, { __index = function() error('trapped') end,"
                             "                         __newindex = function() error('refused') end })"),
            0);
  ASSERT_TRUE(m_xHost.OpenTable("Trap"));
  EXPECT_FALSE(m_xHost.OpenTable("Anything"));
  int i = 3;
  EXPECT_FALSE(m_xHost.GetNumber("Anything", i));
  EXPECT_EQ(i, 3);
  EXPECT_FALSE(m_xHost.CreateTable("New", false));
  EXPECT_TRUE(log.Has("trapped"));
  EXPECT_TRUE(log.Has("refused"));
  EXPECT_TRUE(m_xHost.CloseTable());
  ExpectBalanced();
}

TEST_F(ScriptTables, PlatformTablesOverrideSettings) {
  ASSERT_EQ(m_xHost.DoString("Engine = { Script = { CheckLibs = true },"
                             "  Video = { VSync = false, PC = { VSync = true } }, Audio = { PC = { Mute = true } } }"),
            0);
  EXPECT_FALSE(m_xHost.GetCheckLibs());
  m_xHost.SettingsLoaded();
  EXPECT_TRUE(m_xHost.GetCheckLibs());
  ExpectBalanced();

  ASSERT_TRUE(m_xHost.OpenMultiTable("Engine.Video"));
  bool vsync = false;
  EXPECT_TRUE(m_xHost.GetPlatformBoolean("VSync", vsync));
  EXPECT_TRUE(vsync);
  EXPECT_TRUE(m_xHost.CloseTable());
  ASSERT_TRUE(m_xHost.OpenMultiTable("Engine.Audio"));
  bool mute = false;
  EXPECT_FALSE(m_xHost.GetPlatformBoolean("Mute", mute));
  EXPECT_TRUE(mute);
  EXPECT_TRUE(m_xHost.CloseTable());
  ExpectBalanced();
}

TEST_F(ScriptTables, LibrariesAreSharedByReferenceCount) {
  LogRecord log;
  FolderController files;
  files.Put("tools.lua", "function Double(x) return 2 * x end");
  files.Put("other.lua", "");
  ASSERT_EQ(m_xHost.DoString("Libs = {}"), 0);
  const String name("Libs.Tools");
  EXPECT_EQ(m_xHost.AddLibRef(name, VirtualPath("TEST:/TOOLS.LUA")), 0);
  EXPECT_EQ(m_xHost.AddLibRef(name, VirtualPath("TEST:/TOOLS.LUA")), 0);
  EXPECT_EQ(m_xHost.AddLibRef(name, VirtualPath()), 0);
  EXPECT_EQ(m_xHost.GetLibRefCount(name), 3);
  double doubled = 0;
  ASSERT_EQ(m_xHost.DoString("return Libs.Tools.Double(4)", 1, doubled), 0);
  EXPECT_EQ(doubled, 8);

  // Another file under the same name fails, logged only when asked for.
  EXPECT_EQ(m_xHost.AddLibRef(name, VirtualPath("TEST:/OTHER.LUA")), c_iFail);
  EXPECT_FALSE(log.Has("twice"));
  ASSERT_EQ(m_xHost.DoString("Engine = { Script = { CheckLibs = true } }"), 0);
  m_xHost.SettingsLoaded();
  EXPECT_EQ(m_xHost.AddLibRef(name, VirtualPath("TEST:/OTHER.LUA")), c_iFail);
  EXPECT_TRUE(log.Has("Trying to load lua lib Libs.Tools twice from different files! Original file TEST:/TOOLS.LUA, "
                      "new file TEST:/OTHER.LUA"));
  EXPECT_EQ(m_xHost.LoadLib(VirtualPath("TEST:/OTHER.LUA"), name), c_iFail);
  EXPECT_TRUE(log.Has("Trying to load lua lib Libs.Tools twice! Original file TEST:/TOOLS.LUA"));

  EXPECT_EQ(m_xHost.ReleaseLibRef(name), 0);
  EXPECT_EQ(m_xHost.ReleaseLibRef(name), 0);
  EXPECT_EQ(m_xHost.GetType("Libs") , LuaScript::E_VAR_TABLE);
  EXPECT_EQ(m_xHost.CheckTableDepth("Libs.Tools"), 0);
  EXPECT_EQ(m_xHost.ReleaseLibRef(name), 0);
  EXPECT_EQ(m_xHost.CheckTableDepth("Libs.Tools"), 1);
  EXPECT_EQ(m_xHost.ReleaseLibRef(name), c_iFail);
  EXPECT_TRUE(log.Has("Cannot unload lib Libs.Tools, it does not exist"));

  // Declared namespaces need their parent and no table of their own yet.
  const std::pair<const char*, const char*> refused[] = {
      {"Libs", "Cannot create lua lib Libs! Table already exists!"},
      {"No.Parent.Here", "Cannot create lua lib No.Parent.Here! 2 Parent table(s) do(es) not exist!"},
  };
  for (const auto& [lib, message] : refused) {
    EXPECT_EQ(m_xHost.AddLibRef(String(lib), VirtualPath()), c_iFail) << lib;
    EXPECT_TRUE(log.Has(message)) << lib;
  }
  EXPECT_EQ(m_xHost.AddLibRef(String("Libs.Empty"), VirtualPath()), 0);
  EXPECT_EQ(m_xHost.CheckTableDepth("Libs.Empty"), 0);
  ASSERT_TRUE(m_xHost.OpenTable("Libs"));
  EXPECT_EQ(m_xHost.ReleaseLibRef(String("Libs.Empty")), c_iFail);
  EXPECT_TRUE(log.Has("Cannot create unload lib Libs.Empty! LuaScript currently has 1 opened tables!"));
  EXPECT_TRUE(m_xHost.CloseTable());
  ExpectBalanced();

  // A new state starts without the libraries of the old one.
  m_xHost.Destroy();
  EXPECT_EQ(m_xHost.GetLibRefCount(String("Libs.Empty")), 0);
  ASSERT_EQ(m_xHost.Create(), 0);
  EXPECT_EQ(m_xHost.AddLibRef(String("Fresh"), VirtualPath()), 0);
}

}  // namespace
