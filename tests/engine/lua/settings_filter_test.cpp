#include "engine/lua/settings_filter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/lua/lua_core.h"
#include "engine/lua/lua_state.h"

#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Core;

namespace {

TEST(SettingsFilter, AcceptsOnlyAssignmentsOfValues) {
  const struct {
    const char* pText;
    bool bAccepted;
  } cases[] = {
      {"A.B.C = 80;", true},
      {"A = -0.5", true},
      {"A.B = 'text'", true},
      {"A.B = \"a \\\"quoted\\\"\\\nline\"", true},
      {"A.B = [[long\ntext]]", true},
      {"A[\"odd name\"].X = true", true},
      {"A.B = nil", true},
      {"A.B = { X = 1, [\"y z\"] = { 2, 3 }; Split = { X = false } }", true},
      {"A.B = 0x10", true},
      {"-- a comment only", true},
      {"os.execute(\"ls\")", false},
      {"A.B = io.open(\"x\")", false},
      {"A.B = C.D", false},
      {"A.B = 1 + 2", false},
      {"A.B = \"a\" .. \"b\"", false},
      {"local x = 1", false},
      {"function f() end", false},
      {"while true do end", false},
      {"A, B = 1, 2", false},
      {"A.B = function() end", false},
      {"A.B == 1", false},
      {"A.B = \"unterminated", false},
      {"A.B = { f() }", false},
      {"A:B(1)", false},
      {"return 1", false},
  };
  for (const auto& c : cases) {
    LogCapture log;
    Array<SettingsStatement> accepted;
    const int refused = SettingsFilter::Filter(c.pText, accepted);
    EXPECT_EQ(refused == 0, c.bAccepted) << c.pText;
    EXPECT_EQ(log.Errors().size(), c.bAccepted ? 0u : 1u) << c.pText;
    if (!c.bAccepted) {
      EXPECT_TRUE(accepted.empty()) << c.pText;  // no valid-looking head runs alone
    }
  }
}

// A refused part takes back the statements it may belong to: those earlier on
// its line, and the one right before it when it goes on as an expression.
// Otherwise "A = 1 + 1" would be refused and still set A to 1.
TEST(SettingsFilter, ARefusedPartTakesBackTheStatementItContinues) {
  const struct {
    const char* pText;
    int iRefused;
    const char* pAccepted;  // the accepted statements, joined by '|'
  } cases[] = {
      {"Engine.Device.PC.Fullscreen = 1 + 1", 2, ""},
      {"A = 1 x()\nB = 2", 2, "B = 2"},
      {"A = 1; B = 'x' .. 'y'\nC = 3", 3, "C = 3"},
      {"A = 1\n+ 1\nB = 2", 2, "B = 2"},
      {"A = 1\n-- the operator comes later\n* 2\nB = 2", 2, "B = 2"},
      {"A = 1\nand f()\nB = 2", 2, "B = 2"},
      {"A = {\n1 } + 1\nB = 2", 2, "B = 2"},
      {"A = [[x\ny]] .. 1\nB = 2", 2, "B = 2"},
      {"A = 1;\n+ 1\nB = 2", 1, "A = 1|B = 2"},
      {"A = 1\nos.exit()\nB = 2", 1, "A = 1|B = 2"},
      {"A = 1\n(f)()\nB = 2", 1, "A = 1|B = 2"},
      {"A = 1\nlocal x = f()\nB = 2", 1, "A = 1|B = 2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.pText)));
    LogCapture log;
    Array<SettingsStatement> accepted;
    EXPECT_EQ(SettingsFilter::Filter(c.pText, accepted), c.iRefused);
    std::string joined;
    for (const SettingsStatement& statement : accepted) joined += (joined.empty() ? "" : "|") + std::string(statement.sText.c_str());
    EXPECT_EQ(joined, c.pAccepted);
  }
}

TEST(SettingsFilter, RefusedLinesAreSkippedAndTheRestKept) {
  LogCapture log;
  Array<SettingsStatement> accepted;
  const String text = "A = 1; B = 2\nos.exit()\nC = \"x\\\ny\"; D = 4\n  E = {\n 1,\n 2 }\nprint(1) F = 6\nG = 7";
  EXPECT_EQ(SettingsFilter::Filter(text, accepted), 2);
  ASSERT_EQ(accepted.size(), 6);
  EXPECT_STREQ(accepted[0].sText.c_str(), "A = 1");
  EXPECT_STREQ(accepted[1].sText.c_str(), "B = 2");
  EXPECT_STREQ(accepted[2].sText.c_str(), "C = \"x\\\ny\"");
  EXPECT_EQ(accepted[2].iLine, 3);
  EXPECT_STREQ(accepted[3].sText.c_str(), "D = 4");
  EXPECT_EQ(accepted[3].iLine, 4);
  EXPECT_EQ(accepted[4].iLine, 5);
  EXPECT_STREQ(accepted[5].sText.c_str(), "G = 7");
  EXPECT_EQ(accepted[5].iLine, 9);
  const std::string messages = log.Take();
  EXPECT_EQ(CountOccurrences(messages, "Settings line 2 refused"), 1);
  EXPECT_EQ(CountOccurrences(messages, "Settings line 8 refused"), 1);
}

TEST(SettingsFilter, DeepTablesAreRefusedWithoutRecursingWithoutEnd) {
  LogCapture log;
  Array<SettingsStatement> accepted;
  std::string deep = "A = ";
  deep += std::string(100000, '{');
  EXPECT_EQ(SettingsFilter::Filter(deep.c_str(), accepted), 1);
  std::string ok = "A = " + std::string(SettingsFilter::c_iMaxNesting, '{') + std::string(SettingsFilter::c_iMaxNesting, '}');
  EXPECT_EQ(SettingsFilter::Filter(ok.c_str(), accepted), 0);
}

// Lua ends a line at "\n", "\r", "\r\n" and "\n\r", in comments, escapes
// and the counting of lines alike; the filter reads the text the same way, so
// a comment cannot hide code from it.
TEST(SettingsFilter, ReadsTheTextByLuasLexicalRules) {
  const struct {
    const char* pText;
    int iRefused;
    const char* pFirst;  // the first accepted statement, or null
    int iFirstLine;
  } cases[] = {
      {"A = --\rprint\n\"x\"", 2, nullptr, 0},
      {"A = { --\r(function() while true do end end)()\n}", 2, nullptr, 0},
      {"A = 1 --\rB = 2", 0, "A = 1", 1},
      {"-- comment\rA = 2", 0, "A = 2", 2},
      {"\r\nA = 3", 0, "A = 3", 2},
      {"\n\rA = 4", 0, "A = 4", 2},
      {"\r\rA = 5", 0, "A = 5", 3},
      {"\n\n\r\rA = 6", 0, "A = 6", 4},
      {"--[==[ long\r\ncomment ]] still ]==] A = 7", 0, "A = 7", 2},
      {"--[[ unfinished\nA = 8", 0, nullptr, 0},
      {"A = \"escaped\\\r\nend\"", 0, "A = \"escaped\\\r\nend\"", 1},
      {"A = \"raw\rend\"", 2, nullptr, 0},
      {"A = [=[ x ]] y ]=]", 0, "A = [=[ x ]] y ]=]", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.pText)));
    LogCapture log;
    Array<SettingsStatement> accepted;
    EXPECT_EQ(SettingsFilter::Filter(c.pText, accepted), c.iRefused);
    if (c.pFirst == nullptr) {
      EXPECT_TRUE(accepted.empty());
      continue;
    }
    ASSERT_FALSE(accepted.empty());
    EXPECT_STREQ(accepted[0].sText.c_str(), c.pFirst);
    EXPECT_EQ(accepted[0].iLine, c.iFirstLine);
  }
}

// A compiled statement passes only when its code stores constants.
TEST(SettingsFilter, CompiledChunksPassOnlyWhenTheyStoreConstants) {
  const struct {
    const char* pText;
    bool bConstantStores;
  } cases[] = {
      {"A = 1", true},
      {"A = nil", true},
      {"A = -0.5", true},
      {"A.B.C = 'text'", true},
      {"A[\"odd key\"][2] = true", true},
      {"A.B = { X = 1, [\"y\"] = { 2, 3 }, { false } }", true},
      {"A.B = nil", true},
      {"A = print", false},
      {"A = B", false},
      {"A.B = C.D", false},
      {"A = { B }", false},
      {"A = -B", false},
      {"A = 1 + B", false},
      {"A = 'a' .. B", false},
      {"A = #B", false},
      {"A = B and 1", false},
      {"A = f()", false},
      {"f()", false},
      {"A:f()", false},
      {"local x = 1", true},  // harmless: the constant goes nowhere
      {"A = function() end", false},
      {"return 1", false},
      {"while true do end", false},
      {"for i = 1, 2 do end", false},
      {"if A then B = 1 end", false},
      {"A = ...", false},
      {"A = { ... }", false},
      {"A = { f() }", false},
      {"A[B] = 1", false},
      {"A[{}] = 1", false},
  };
  LuaPlus::LuaState* state = LuaPlus::LuaState::Create(false);
  lua_State* L = state->GetCState();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pText);
    ASSERT_EQ(luaL_loadbuffer(L, c.pText, std::strlen(c.pText), "=case"), 0) << lua_tostring(L, -1);
    String why;
    EXPECT_EQ(SettingsFilter::IsConstantStoreChunk(L, &why), c.bConstantStores) << why.c_str();
    EXPECT_EQ(why.empty(), c.bConstantStores);
    lua_pop(L, 1);
  }
  // A list longer than one flush of the constructor, and a long one.
  for (int count : {49, 50, 51, 2000}) {
    std::string list = "A = {";
    for (int i = 0; i < count; ++i) list += std::to_string(i) + ",";
    list += "}";
    ASSERT_EQ(luaL_loadbuffer(L, list.c_str(), list.size(), "=list"), 0);
    EXPECT_TRUE(SettingsFilter::IsConstantStoreChunk(L)) << count;
    lua_pop(L, 1);
  }
  lua_pushcfunction(L, [](lua_State*) { return 0; });
  EXPECT_FALSE(SettingsFilter::IsConstantStoreChunk(L));
  lua_pop(L, 1);
  LuaPlus::LuaState::Destroy(state);
}

}  // namespace
