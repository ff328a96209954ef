#include "engine/lua/lua_dump.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/engine/lua/lua_test_support.h"

using namespace LuaPlus;
using LuaTest::LuaFixture;

namespace {

using LuaDump = LuaFixture;

// What a dump writes must come back as the same data when run again.
TEST_F(LuaDump, DumpedTablesReadBackAsTheSameData) {
  ASSERT_EQ(m_pState->DoString(
                "Saved = { 1, 2.5, 'three', nested = { deep = { true, false } },"
                "  ['end'] = 'reserved word', [''] = 'empty key', ['with space'] = 1,"
                "  text = 'quote \" backslash \\\\ tab \\t nul \\0 bell \\7 utf8 \\195\\169 ' .. ('x'):rep(900),"
                "  wide = L'caf\\195\\169 \\240\\159\\152\\128', huge = 1/0, [10] = -0.125,"
                "  fn = print }"),
            0);
  LuaObject saved = m_pState->GetGlobal("Saved");
  LuaStateOutString out;
  ASSERT_TRUE(m_pState->DumpObject(out, "Copy", saved, c_uiDumpAlphabetical));
  ASSERT_NE(out.GetBuffer(), nullptr);
  ASSERT_EQ(m_pState->DoString(out.GetBuffer()), 0) << lua_tostring(L, -1) << "\n" << out.GetBuffer();
  const char* check =
      "local a, b = Saved, Copy "
      "return b[1] == 1 and b[2] == 2.5 and b[3] == 'three' and b.nested.deep[1] == true"
      " and b.nested.deep[2] == false and b['end'] == a['end'] and b[''] == a['']"
      " and b['with space'] == 1 and b.text == a.text and b.wide == a.wide"
      " and b.huge == 1/0 and b[10] == -0.125 and b.fn == nil";
  ASSERT_EQ(m_pState->DoString(check), 0);
  EXPECT_TRUE(lua_toboolean(L, -1)) << out.GetBuffer();
}

TEST_F(LuaDump, AlphabeticalOrderPutsNumbersThenStrings) {
  LuaObject t = Eval("{ zeta = 1, alpha = 2, [3.5] = 3, [-1] = 4, beta = 5 }");
  LuaStateOutString out;
  m_pState->DumpObject(out, LuaObject(L), t, c_uiDumpAlphabetical, 0, 0xFFFFFFFFu);
  const std::string text = out.GetBuffer();
  const size_t order[] = {text.find("[-1]"), text.find("[3.5]"), text.find("alpha"), text.find("beta"),
                          text.find("zeta")};
  for (size_t i = 1; i < 5; ++i) EXPECT_LT(order[i - 1], order[i]) << text;
}

TEST_F(LuaDump, CyclesAndScriptGlobalsAreSafe) {
  ASSERT_EQ(m_pState->DoString("Loop = {name = 'loop'} Loop.self = Loop "
                               "Text = LuaDumpObject(Loop) "
                               "Named = LuaDumpObject(':string', 'Loop', Loop)"),
            0);
  const LuaObject text = m_pState->GetGlobal("Text");
  ASSERT_TRUE(text.IsString());
  EXPECT_NE(std::string(text.GetString()).find("name = \"loop\""), std::string::npos);
  ASSERT_TRUE(m_pState->GetGlobal("Named").IsString());
  EXPECT_EQ(m_pState->DoString("LuaDumpObject(':string', 'k', {}, 'not a boolean', 'x', {}, 7)"), 0);

  const std::string path = ::testing::TempDir() + "lua_dump_globals.lua";
  EXPECT_TRUE(m_pState->DumpGlobals(path.c_str(), c_uiDumpAlphabetical | c_uiDumpWriteAll));
  LuaState* reader = LuaState::Create(true);
  EXPECT_EQ(reader->DoFile(path.c_str()), 0) << lua_tostring(reader->GetCState(), -1);
  EXPECT_STREQ(reader->GetGlobal("Text").GetString(), text.GetString());
  LuaState::Destroy(reader);
  std::remove(path.c_str());
  EXPECT_FALSE(m_pState->DumpGlobals("/nonexistent/dir/out.lua"));
}

}  // namespace
