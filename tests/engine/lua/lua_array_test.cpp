#include "engine/lua/lua_array.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/string_functions.h"
#include "engine/lua/lua_plus_wrapper.h"
#include "engine/lua/lua_state.h"
#include "tests/engine/lua/script_host_support.h"

using Arvenne::String;
using Arvenne::Game::LuaArray;
using Arvenne::Core::VirtualPath;
using ScriptTest::FolderController;
using ScriptTest::LogRecord;

namespace {

constexpr int c_iFail = 0x10000;

std::string Str(const String& s) { return std::string(s.c_str(), s.size()); }

TEST(LuaArray, StatementsNeedTheirSemicolonsButTablesDoNot) {
  struct Case {
    const char* text;
    bool ok;
  };
  const Case cases[] = {
      {"a = 1", false},          {"a = 1;", true},           {"a = { 1, 2, }", true},
      {"a = {};", true},         {"{ 1 }", true},            {"a.b = 2;", true},
      {"a.b = 2", false},        {"a = { true }", false},    {"a = { x = 1 y = 2 }", false},
      {"a = 'open;", false},     {"a = \"x -- y\";", false}, {"", true},
      {"-- only a comment", true}, {"a = 1.2.3;", false},    {"a = [[long\n text]];", true},
  };
  for (const Case& c : cases) {
    LuaArray array;
    EXPECT_EQ(array.Build(String(c.text)), c.ok ? 0 : c_iFail) << c.text;
    EXPECT_EQ(array.IsValid(), c.ok) << c.text;
  }
}

TEST(LuaArray, KeepsTheSourceTextOfEveryValue) {
  LuaArray root;
  ASSERT_EQ(root.Build(String("a = { 1, 2, }\n"
                              "plain = 1 -- one\n;\n"
                              "Two words = 5;\n"
                              "text = \"hello world\"; wide = L'w';\n"
                              "expr = -2 * (3 + 4);\n"
                              "cfg.sub.deep = 3;\n"
                              "cfg = { name = 'x', list = { 7, { 8 } }, inner.leaf = 9, flag = true }\n"
                              "empty = {}")),
            0);
  const LuaArray& c = root;
  EXPECT_EQ(Str(c["a"].Value()), "a");
  EXPECT_EQ(c["a"].GetIndexedCount(), 2);
  EXPECT_EQ(Str(c["a"][0].Value()), "1");
  EXPECT_EQ(Str(c["a"][1].Value()), "2");
  EXPECT_EQ(Str(c["plain"].Value()), "1");
  EXPECT_EQ(Str(c["Two"].Value()), "5");
  EXPECT_EQ(Str(c["text"].Value()), "\"hello world\"");
  EXPECT_EQ(Str(c["wide"].Value()), "L'w'");
  EXPECT_EQ(Str(c["expr"].Value()), "-2 * (3 + 4)");
  EXPECT_EQ(Str(c["cfg"]["sub"]["deep"].Value()), "3");
  EXPECT_EQ(Str(c["cfg"]["name"].Value()), "'x'");
  EXPECT_EQ(Str(c["cfg"]["list"][0].Value()), "7");
  EXPECT_EQ(Str(c["cfg"]["list"][1][0].Value()), "8");
  EXPECT_EQ(Str(c["cfg"]["inner"]["leaf"].Value()), "9");
  EXPECT_EQ(Str(c["cfg"]["flag"].Value()), "true");
  EXPECT_EQ(Str(c["empty"].Value()), "empty");
  EXPECT_TRUE(c["empty"].Empty());

  // Building again adds positions after the existing ones.
  ASSERT_EQ(root.Build(String("a = { 3 }")), 0);
  EXPECT_EQ(Str(c["a"][2].Value()), "3");
}

// A text that cannot be read leaves the tree as it was before the call, not
// half of the text's nodes in it.
TEST(LuaArray, AFailedBuildKeepsThePreviousTree) {
  LuaArray root;
  ASSERT_EQ(root.Build(String("keep = 1; t = { x = 2 }")), 0);
  const LuaArray before(root);
  for (const char* text : {"t = { true }", "t.y = 3; a = 'open", "n = { 1, 2 ", "x = 1"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(root.Build(String(text)), c_iFail);
    EXPECT_FALSE(root.IsValid());
    EXPECT_TRUE(root == before);
    EXPECT_EQ(root.GetNamed().count(String("t")), 1u);
    EXPECT_EQ(root.at(String("t")).GetNamedCount(), 1);
  }
  ASSERT_EQ(root.Build(String("t.y = 3;")), 0);
  EXPECT_TRUE(root.IsValid());
  EXPECT_EQ(root.at(String("t")).GetNamedCount(), 2);
}

TEST(LuaArray, LooksUpWithoutCreatingWhenConstant) {
  LuaArray root;
  const LuaArray& constant = root;
  EXPECT_EQ(&constant[String("missing")], &LuaArray::s_oEmptyArray);
  EXPECT_EQ(&constant[3], &LuaArray::s_oEmptyArray);
  EXPECT_TRUE(root.Empty());
  EXPECT_EQ(Str(root[String("made")].Value()), "made");
  EXPECT_EQ(Str(root.at(String("bare")).Value()), "");
  EXPECT_EQ(root.GetNamedCount(), 2);

  // Copies are deep; the valid flag is the target's own.
  ASSERT_EQ(root.Build(String("x = { 1 }")), 0);
  LuaArray copy(root);
  EXPECT_FALSE(copy.IsValid());
  copy[String("x")][0] = String("changed");
  EXPECT_EQ(Str(root[String("x")][0].Value()), "1");
  copy = copy[String("x")];
  EXPECT_EQ(Str(copy[0].Value()), "changed");
  copy.Clean();
  EXPECT_TRUE(copy.Empty());
  EXPECT_TRUE(copy.Value().empty());

  // An empty text only normalises what is there.
  LuaArray loose;
  loose.at(String("v")) = String("  5 -- five");
  ASSERT_EQ(loose.Build(String()), 0);
  EXPECT_EQ(Str(loose[String("v")].Value()), "5");
}

TEST(LuaArray, DumpsAsTablesAndAsLines) {
  LuaArray root;
  LuaArray& t = root[String("t")];
  t[String("x")] = String("1");
  t[String("y")][0] = String("2");
  EXPECT_EQ(Str(root.Dump()), "t = \n{\n\tx = 1,\n\ty = \n\t{\n\t\t2\n\t}\n}\n");
  String lines;
  root.LineDump(lines);
  EXPECT_EQ(Str(lines), "t.x = 1;\n");

  // A dump reads back, a last top-level plain value included.
  LuaArray back;
  EXPECT_EQ(back.Build(root.Dump()), 0);
  EXPECT_EQ(Str(back.Dump()), Str(root.Dump()));
  LuaArray plain;
  plain[String("a")] = String("1");
  plain[String("b")] = String("2");
  EXPECT_EQ(Str(plain.Dump()), "a = 1;\nb = 2;\n");
  LuaArray plainBack;
  EXPECT_EQ(plainBack.Build(plain.Dump()), 0);
  EXPECT_TRUE(plainBack == plain);

  // An empty table is written as one.
  LuaArray named;
  ASSERT_EQ(named.Build(String("e = {}")), 0);
  EXPECT_EQ(Str(named.Dump()), "e = \n{\n}\n");
  LuaArray top;
  top = String("Root");
  top[0] = String("'v'");
  EXPECT_EQ(Str(top.Dump()), "Root = \n{\n\t'v'\n}\n");
}

TEST(LuaArray, ReadsFilesOfBothKinds) {
  FolderController files;
  files.Put("cfg.lua", std::string("a = 1;\nb = 2;\0c = 3;", 20));
  LuaArray array;
  ASSERT_EQ(array.Build(VirtualPath("TEST:/CFG.LUA")), 0);
  EXPECT_EQ(Str(array[String("b")].Value()), "2");
  EXPECT_EQ(array.GetNamedCount(), 2);  // the zero byte ended the text
  LuaArray untouched;
  untouched = String("kept");
  EXPECT_EQ(untouched.Build(VirtualPath("TEST:/NONE.LUA")), c_iFail);
  EXPECT_EQ(Str(untouched.Value()), "kept");

  LuaArray host;
  const Arvenne::WString path = Arvenne::ConvertUTF8ToWideChar(String(files.Folder().Path("cfg.lua").c_str()));
  ASSERT_EQ(host.BuildFromFile(path), 0);
  EXPECT_EQ(Str(host[String("c")].Value()), "3");  // zero bytes are dropped here
  LuaArray missing;
  EXPECT_EQ(missing.BuildFromFile(Arvenne::ConvertUTF8ToWideChar(String("C:\\no\\such.lua"))), 0);
  EXPECT_TRUE(missing.Empty());
}

int Seven(lua_State* L) {
  lua_pushnumber(L, 7);
  return 1;
}

TEST(LuaPlusWrapper, PreparesStatesAndRunsFiles) {
  LogRecord log;
  FolderController files;
  files.Put("ok.lua", "Result = Seven() + 1");
  files.Put("bad.lua", "x = 1\ny = = 2");
  files.Put("fails.lua", "local t = nil\nt.x = 1");
  using LuaPlus::LuaPlusWrapper;
  LuaPlusWrapper::ClearFunctions();
  LuaPlusWrapper::AddFunction(LuaPlusWrapper::E_SET_B, "Seven", Seven);
  LuaPlus::LuaState* state = nullptr;
  EXPECT_TRUE(LuaPlusWrapper::InitLuaInstance(state, true, false, true, false, false));
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(state->GetGlobal("string").IsNil());  // libraries only with every flag
  ASSERT_EQ(LuaPlusWrapper::GetRegisteredNames(LuaPlusWrapper::E_SET_B).size(), 1);

  EXPECT_TRUE(LuaPlusWrapper::DoFile(state, VirtualPath("TEST:/OK.LUA"), false));
  EXPECT_EQ(state->GetGlobal("Result").GetInteger(), 8);
  EXPECT_FALSE(LuaPlusWrapper::DoFile(state, VirtualPath("TEST:/MISSING.LUA"), false));
  log.Clear();  // the file system reports the missing file itself

  const int top = lua_gettop(state->GetCState());
  EXPECT_FALSE(LuaPlusWrapper::DoFile(state, VirtualPath("TEST:/BAD.LUA"), false));
  ASSERT_EQ(log.Events().size(), 1u);
  EXPECT_EQ(log.Events()[0].iCategory, Arvenne::Core::LOG_COMMON);
  EXPECT_EQ(log.Events()[0].sMessage.rfind("Lua Compile Error : [string \"\"]:2: unexpected symbol near '='\r\n"
                                           "\tSource File : [string \"\"]\r\n\tLine : 2",
                                           0),
            0u)
      << log.Events()[0].sMessage;
  log.Clear();
  EXPECT_FALSE(LuaPlusWrapper::DoFile(state, VirtualPath("TEST:/FAILS.LUA"), false));
  ASSERT_EQ(log.Events().size(), 1u);
  EXPECT_EQ(log.Events()[0].sMessage.rfind("Lua Compile Error : [string \"\"]:2: attempt to index local 't'", 0), 0u);
  // Texts without two colons, or about a file that did not open, get no parts.
  for (const char* text : {"broken", "cannot open a:1: b"}) {
    log.Clear();
    lua_pushstring(state->GetCState(), text);
    EXPECT_EQ(LuaPlusWrapper::DefaultCompileError(state->GetCState()), 1);
    lua_pop(state->GetCState(), 1);
    ASSERT_EQ(log.Events().size(), 1u);
    EXPECT_EQ(log.Events()[0].sMessage, std::string("Lua Compile Error : ") + text + "\r\n");
  }
  EXPECT_EQ(lua_gettop(state->GetCState()), top);

  EXPECT_TRUE(LuaPlusWrapper::InitLuaInstance(state, true, true, true, true, true));
  EXPECT_TRUE(state->GetGlobal("string").IsTable());
  LuaPlus::LuaState::Destroy(state);
  LuaPlusWrapper::ClearFunctions();
}

}  // namespace

// Texts that the reader takes, some of them found by fuzzing the reader: what
// Dump writes of each tree reads back into an equal tree, and dumps the same.
TEST(LuaArray, WhatDumpWritesReadsBackEqual) {
  const char* const texts[] = {
      "{0}",
      "{ {}, {} }",
      "B = {}",
      "a = { b = {}, c = { {} } }",
      "a = 1; b = 2;",
      "a = { 1, x = 2, 3 }",
      "a = 5; a.b = 1;",
      "a.b.c = 'x'; a = { 7 }",
      "{ 1 } { 2 } t = { 3 }",
      "s = [[long\n text]]; w = L\"wide\"; e = -(1 + 2) * 3;",
      "t = { flag = true, off = false, n = -.5 }",
      "x = 1 -- a comment\n;",
      "q = \"a--b\n\";",
      "",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    LuaArray tree;
    ASSERT_EQ(tree.Build(String(text)), 0);
    const String dump = tree.Dump();
    LuaArray back;
    ASSERT_EQ(back.Build(dump), 0) << Str(dump);
    EXPECT_TRUE(back == tree) << Str(dump) << "\n---\n" << Str(back.Dump());
    EXPECT_EQ(Str(back.Dump()), Str(dump));
  }
}
