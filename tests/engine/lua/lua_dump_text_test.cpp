// The exact text of dumps, and what of it reads back.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "engine/lua/lua_dump.h"
#include "engine/lua/lua_state.h"
#include "tests/engine/lua/lua_test_support.h"
#include "tests/engine/lua/script_host_support.h"

using namespace LuaPlus;
using LuaTest::LuaFixture;

namespace {

using DumpText = LuaFixture;

std::string Text(const LuaStateOutString& out) { return out.GetBuffer() ? out.GetBuffer() : ""; }

TEST(DumpTextGlobals, TablesAndValuesFollowTheLayout) {
  LuaState* state = LuaState::Create(false);
  ASSERT_NE(state, nullptr);
  ASSERT_EQ(state->DoString("x = 5 t = { 10, 20, [5] = true, name = 'a' }"), 0);
  const std::string x = "x = 5\r\n";
  const std::string t = "t = \r\n{\r\n\t10,\r\n\t20, \r\n\t[5] = true,\r\n\tname = \"a\",\r\n}\r\n\r\n\r\n";
  LuaStateOutString all;
  EXPECT_TRUE(state->DumpGlobals(all, c_uiDumpAlphabetical, 0xFFFFFFFFu));
  EXPECT_TRUE(Text(all) == x + t || Text(all) == t + x) << Text(all);

  // With a maximum level of 1 a table goes on one line.
  LuaStateOutString line;
  EXPECT_TRUE(state->DumpGlobals(line, c_uiDumpAlphabetical, 1));
  const std::string flat = "t = { 10, 20,  [5] = true, name = \"a\",}\r\n";
  EXPECT_TRUE(Text(line) == "x = 5\r\n" + flat || Text(line) == flat + "x = 5\r\n") << Text(line);
  LuaState::Destroy(state);
}

TEST_F(DumpText, NestedTablesIndentByLevel) {
  LuaStateOutString out;
  m_pState->DumpObject(out, LuaObject(L), Eval("{ sub = { 1 } }"), c_uiDumpAlphabetical, 0, 0xFFFFFFFFu);
  EXPECT_EQ(Text(out), "\r\n{\r\n\tsub = \r\n\t{\r\n\t\t1,\r\n\t},\r\n}\r\n\r\n\r\n");
}

TEST_F(DumpText, KeysAndStringsAreWrittenAsLiterals) {
  struct Case {
    const char* expression;
    const char* text;
  };
  const Case cases[] = {
      {"{ ['with space'] = 1 }", "[\"with space\"] = 1"},
      {"{ ['1abc'] = 1 }", "[\"1abc\"] = 1"},
      {"{ _ok9 = 1 }", "_ok9 = 1"},
      {"{ ['end'] = 1 }", "[\"end\"] = 1"},
      {"{ [true] = 1 }", "[true] = 1"},
      {"{ [2.5] = 1 }", "[2.5] = 1"},
      {"{ s = 'a\\0b\\200\"\\\\\\n' }", "s = \"a\\000b\\200\\\"\\\\\\n\""},
      {"{ w = L'abc' }", "w = L\"abc\""},
      {"{ w = L'caf\\195\\169' }", "w = L\"caf\\195\\169\""},
  };
  for (const Case& c : cases) {
    LuaStateOutString out;
    m_pState->DumpObject(out, LuaObject(L), Eval(c.expression), c_uiDumpAlphabetical, 0, 0xFFFFFFFFu);
    EXPECT_NE(Text(out).find(std::string("\t") + c.text + ",\r\n"), std::string::npos)
        << c.expression << "\n" << Text(out);
  }
}

TEST_F(DumpText, WideStringsOfAnyLengthReadBack) {
  ASSERT_EQ(m_pState->DoString("local piece = L'\\240\\159\\152\\128 \\195\\169t\\195\\169 x'\n"
                               "Long = piece\n"
                               "for i = 1, 9 do Long = Long .. Long end\n"
                               "Short = L'\\240\\159\\152\\128'"),
            0);
  ASSERT_GT(m_pState->GetGlobal("Long").StrLen(), 1024u);
  for (const char* name : {"Long", "Short"}) {
    LuaStateOutString out;
    ASSERT_TRUE(m_pState->DumpObject(out, (std::string(name) + "Copy").c_str(), m_pState->GetGlobal(name)));
    ASSERT_EQ(m_pState->DoString(out.GetBuffer()), 0) << lua_tostring(L, -1);
    EXPECT_TRUE(m_pState->GetGlobal((std::string(name) + "Copy").c_str()) == m_pState->GetGlobal(name)) << name;
  }
}

TEST_F(DumpText, TablesThatContainThemselvesAreCutAndReported) {
  ScriptTest::LogRecord log;
  ASSERT_EQ(m_pState->DoString("A = { name = 'a' } B = { A } A.b = B A.self = A"), 0);
  LuaStateOutString out;
  ASSERT_TRUE(m_pState->DumpObject(out, "Copy", m_pState->GetGlobal("A")));
  EXPECT_TRUE(log.Has("A table that contains itself was dumped as nil"));
  ASSERT_EQ(m_pState->DoString(out.GetBuffer()), 0) << out.GetBuffer();
  ASSERT_EQ(m_pState->DoString("return Copy.name == 'a' and Copy.self == nil and Copy.b[1] == nil"), 0);
  EXPECT_TRUE(lua_toboolean(L, -1)) << out.GetBuffer();
  lua_pop(L, 1);
}

TEST_F(DumpText, FunctionsAreLeftOutOrCommented) {
  LuaStateOutString out;
  m_pState->DumpObject(out, LuaObject(L), Eval("{ 1, print, 3 }"), c_uiDumpAlphabetical, 0, 0xFFFFFFFFu);
  // A placeholder keeps the positions of what follows.
  EXPECT_EQ(Text(out), "\r\n{\r\n\t1,\r\n\tnil,\r\n\t3,\r\n}\r\n\r\n\r\n");

  LuaStateOutString named;
  EXPECT_TRUE(m_pState->DumpObject(named, "fn", Eval("print"), c_uiDumpWriteAll));
  EXPECT_EQ(Text(named), "-- fn = '!!!CFUNCTION!!!'\r\n");
}

TEST_F(DumpText, ScriptsSeeTablesThroughTheDump) {
  ASSERT_EQ(m_pState->DoString("Text = LuaDumpObject({ 1 })\n"
                               "Plain = tostring({ k = 'v' })\n"
                               "Own = tostring(setmetatable({}, { __tostring = function() return 'mine' end }))\n"
                               "Number = tostring(5)"),
            0);
  EXPECT_EQ(std::string(m_pState->GetGlobal("Text").GetString()), "\r\n{\r\n\t1,\r\n}\r\n\r\n\r\n\r\n");
  const std::string plain = m_pState->GetGlobal("Plain").GetString();
  EXPECT_EQ(plain.rfind("table: 0x", 0), 0u) << plain;
  EXPECT_NE(plain.find("\r\n{\r\n\tk = \"v\",\r\n}\r\n"), std::string::npos) << plain;
  EXPECT_STREQ(m_pState->GetGlobal("Own").GetString(), "mine");
  EXPECT_STREQ(m_pState->GetGlobal("Number").GetString(), "5");
}

TEST_F(DumpText, FileNamesAppendWithAPlusAndAnAtWritesTheLog) {
  const std::string path = ::testing::TempDir() + "lua_dump_append.lua";
  std::remove(path.c_str());
  LuaObject one = Eval("1");
  EXPECT_TRUE(m_pState->DumpObject(path.c_str(), "A", one));
  EXPECT_TRUE(m_pState->DumpObject(("+" + path).c_str(), "B", one));
  std::ifstream in(path, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "A = 1\r\n\nB = 1\r\n\n");
  std::remove(path.c_str());
  EXPECT_FALSE(m_pState->DumpObject("/no/such/folder/x.lua", "A", one));

  ScriptTest::LogRecord log;
  EXPECT_TRUE(m_pState->DumpObject("@", "Logged", Eval("{ 5 }")));
  EXPECT_TRUE(log.Has("Logged = "));
  EXPECT_TRUE(log.Has("\t5,"));
}

}  // namespace
