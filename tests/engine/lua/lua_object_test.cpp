#include "engine/lua/lua_object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/lua/lua_test_support.h"

using namespace LuaPlus;
using LuaTest::LuaFixture;

namespace {

using LuaHandle = LuaFixture;

TEST_F(LuaHandle, NumberConversionsLeaveTheHandleAsItWas) {
  struct Case {
    const char* expr;
    int integer;
    bool convertible;
  };
  const Case cases[] = {{"'12'", 12, true},   {"'0x10'", 16, true}, {"'12abc'", 0, false},
                        {"3.9", 3, true},     {"-3.9", -3, true},   {"true", 0, false},
                        {"L'42'", 42, true},  {"' 7 '", 7, true},   {"{}", 0, false}};
  for (const Case& c : cases) {
    LuaObject value = Eval(c.expr);
    const int type = value.Type();
    EXPECT_EQ(value.ToInteger(), c.integer) << c.expr;
    EXPECT_EQ(value.IsConvertibleToInteger(), c.convertible) << c.expr;
    EXPECT_EQ(value.Type(), type) << c.expr;
  }
  EXPECT_DOUBLE_EQ(Eval("'0.25'").ToNumber(), 0.25);
}

TEST_F(LuaHandle, ToStringReplacesANumberByItsText) {
  LuaObject value(L);
  value.AssignNumber(m_pState, 0.1);
  EXPECT_STREQ(value.ToString(), "0.1");
  EXPECT_TRUE(value.IsString());
  EXPECT_FALSE(value.IsInteger());
  value.AssignNumber(m_pState, 12);
  EXPECT_EQ(std::u16string(value.ToWString()), u"12");
  EXPECT_TRUE(value.IsWString());
  EXPECT_EQ(value.StrLen(), 2u);
  EXPECT_EQ(Eval("{}").ToString(), nullptr);
}

TEST_F(LuaHandle, TypeTestsAndTruthFollowTheValue) {
  struct Case {
    const char* expr;
    int type;
    const char* name;
    bool truth;
  };
  const Case cases[] = {{"nil", LUA_TNIL, "nil", false},          {"false", LUA_TBOOLEAN, "boolean", false},
                        {"0", LUA_TNUMBER, "number", true},        {"''", LUA_TSTRING, "string", true},
                        {"L'x'", LUA_TWSTRING, "wstring", true},   {"{}", LUA_TTABLE, "table", true},
                        {"print", LUA_TFUNCTION, "function", true}, {"coroutine.create(function() end)", LUA_TTHREAD, "thread", true}};
  for (const Case& c : cases) {
    LuaObject value = Eval(c.expr);
    EXPECT_EQ(value.Type(), c.type) << c.expr;
    EXPECT_STREQ(value.TypeName(), c.name) << c.expr;
    EXPECT_EQ(value.GetBoolean(), c.truth) << c.expr;
  }
  EXPECT_TRUE(Eval("print").IsCFunction());
  EXPECT_FALSE(Eval("function() end").IsCFunction());
  LuaObject unbound;
  EXPECT_TRUE(unbound.IsNil());
  EXPECT_EQ(unbound.GetCState(), nullptr);
  LuaObject copy(unbound);
  EXPECT_EQ(copy.GetCState(), nullptr);
}

TEST_F(LuaHandle, AHandleKeepsATableAliveUntilItLetsGo) {
  ASSERT_EQ(m_pState->DoString("probe = setmetatable({}, {__mode = 'v'})"), 0);
  LuaObject table(L);
  table.AssignNewTable(m_pState);
  LuaObject probe = m_pState->GetGlobal("probe");
  probe.RawSetObject(1, table);
  LuaObject copy(table);
  table.Reset();
  lua_gc(L, LUA_GCCOLLECT, 0);
  EXPECT_TRUE(probe[1].IsTable()) << "the copy still holds it";
  copy.AssignNil(m_pState);
  lua_gc(L, LUA_GCCOLLECT, 0);
  EXPECT_TRUE(probe[1].IsNil());
}

TEST_F(LuaHandle, ReadsAndWritesOfTables) {
  LuaObject t = Eval("setmetatable({a = {2, {b = 'deep'}}, n = 3}, {__index = function(_, k) return 'meta:' .. tostring(k) end})");
  EXPECT_STREQ(t.GetByName("zzz_never_seen").GetString(), "meta:zzz_never_seen");
  EXPECT_TRUE(t["zzz_never_seen"].IsNil()) << "raw reads skip __index";
  EXPECT_STREQ(t.Lookup("a.2.b").GetString(), "deep");
  EXPECT_TRUE(t.Lookup("n.x").IsNil());
  EXPECT_TRUE(t.Lookup("a.9.b").IsNil());

  t.SetString("s", "text").SetInteger(5, 50).SetWString("w", u"wide");
  EXPECT_STREQ(t["s"].GetString(), "text");
  EXPECT_EQ(t[5].GetInteger(), 50);
  EXPECT_EQ(t["w"].StrLen(), 4u);
  t.SetString("s", nullptr);
  EXPECT_TRUE(t["s"].IsNil()) << "a null string removes the key";

  int boxed = 0;
  t.SetUserData("box", &boxed);
  LuaObject box = t["box"];
  EXPECT_NE(box.GetUserData(), &boxed) << "the block, not the boxed pointer";
  EXPECT_EQ(*static_cast<void**>(box.GetUserData()), &boxed);
  EXPECT_EQ(Eval("'abc'").StrLen(), 3u);
  LuaObject light(L);
  light.AssignLightUserData(m_pState, &boxed);
  EXPECT_EQ(light.StrLen(), 0u);

  LuaObject sub = t.CreateTable("sub");
  sub.SetNumber(1, 1.5);
  EXPECT_EQ(t["sub"]["1"].IsNil(), true);
  EXPECT_DOUBLE_EQ(t["sub"][1].GetDouble(), 1.5);
}

TEST_F(LuaHandle, ErrorsInsideHandleOperationsBecomeLoggedResults) {
  LuaObject number = Eval("5");
  LuaObject table = Eval("setmetatable({}, {__index = function() error('index hook failed') end, "
                         "__newindex = function() error('newindex hook failed') end})");
  LuaObject nilKey(L);
  LuaObject nanKey = Eval("0/0");

  EXPECT_TRUE(number.GetByName("x").IsNil());
  EXPECT_TRUE(number["x"].IsNil());
  number.SetInteger("x", 1);
  number.RawSetInteger("x", 1);
  EXPECT_TRUE(table.GetByName("x").IsNil());
  table.SetInteger("x", 1);
  table.RawSetObject(nilKey, number);
  table.RawSetObject(nanKey, number);
  table.SetObject(nilKey, number);
  EXPECT_EQ(table.GetTableCount(), 0);
  LuaObject a = Eval("{}"), b = Eval("{}");
  EXPECT_FALSE(a < b);
  number.Insert(number);  // table.insert on a number

  const std::string all = [] {
    std::string s;
    for (const std::string& e : LuaTest::g_xErrors) s += e + "\n";
    return s;
  }();
  for (const char* expected : {"index hook failed", "newindex hook failed", "table index is nil",
                               "table index is NaN", "attempt to index", "attempt to compare"})
    EXPECT_NE(all.find(expected), std::string::npos) << expected << " not logged in:\n" << all;
  EXPECT_EQ(lua_gettop(L), 0) << "no error leaves anything on the stack";
}

TEST_F(LuaHandle, IterationVisitsArrayThenHashAndSurvivesClearing) {
  LuaObject t = Eval("{10, 20, 30, x = 'X'}");
  std::vector<std::string> seen;
  for (LuaTableIterator it(t); it; it.Next()) {
    const LuaObject& k = it.GetKey();
    seen.push_back(k.IsNumber() ? std::to_string(k.GetInteger()) : k.GetString());
    it.GetKey().IsNumber() ? t.SetNil(it.GetKey()) : t.SetNil("x");  // clearing as we go
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3", "x"}));
  EXPECT_EQ(t.GetTableCount(), 0);

  EXPECT_EQ(Eval("{1, nil, 3}").GetTableCount(), 2);
  LuaTableIterator empty(Eval("{}"));
  EXPECT_FALSE(empty.IsValid());

  LuaTableIterator it(Eval("{'only'}"));
  EXPECT_FALSE(it.Next());
  EXPECT_FALSE(it);
  EXPECT_STREQ(it.GetValue().GetString(), "only") << "the last entry stays";
  it.Reset();
  EXPECT_TRUE(it);
  EXPECT_EQ(it.GetKey().GetInteger(), 1);
}

TEST_F(LuaHandle, ClonesCopyTablesAndStopAtCycles) {
  LuaObject t = Eval("(function() local t = {1, {2}, f = print, s = 'x', [true] = L'w'} t.self = t return t end)()");
  LuaObject clone = t.Clone();
  EXPECT_NE(clone.GetLuaPointer(), t.GetLuaPointer());
  EXPECT_NE(clone[2].GetLuaPointer(), t[2].GetLuaPointer());
  EXPECT_EQ(clone["self"].GetLuaPointer(), clone.GetLuaPointer()) << "the cycle is kept, not followed";

  LuaState* other = LuaState::Create(true);
  {
    LuaObject dest(other->GetCState());
    t.DeepClone(dest);
    EXPECT_EQ(dest.GetCState(), other->GetCState());
    EXPECT_TRUE(dest["f"].IsNil()) << "functions are left out";
    EXPECT_STREQ(dest["s"].GetString(), "x");
    EXPECT_EQ(dest[2][1].GetInteger(), 2);
    LuaObject key(other->GetCState());
    key.AssignBoolean(other, true);
    EXPECT_TRUE(dest[key].IsWString());
    EXPECT_EQ(dest["self"].GetLuaPointer(), dest.GetLuaPointer());
  }
  LuaState::Destroy(other);
}

TEST_F(LuaHandle, HandlesMoveBetweenStatesAndAreDetachedWhenTheirStateCloses) {
  LuaState* other = LuaState::Create();
  LuaObject survivor(other->GetCState());
  survivor.AssignString(other, "held by a closed state");
  LuaObject moved(L);
  moved.AssignString(m_pState, "here");
  moved = survivor;
  EXPECT_EQ(moved.GetCState(), other->GetCState());
  LuaState::Destroy(other);
  EXPECT_TRUE(survivor.IsNil());
  EXPECT_EQ(survivor.GetCState(), nullptr);
  EXPECT_EQ(moved.GetCState(), nullptr);
  ASSERT_FALSE(LuaTest::g_xErrors.empty());
  EXPECT_NE(LuaTest::g_xErrors.back().find("2 value handles"), std::string::npos) << LuaTest::g_xErrors.back();
}

TEST_F(LuaHandle, RegisteredStateFunctionsSeeTheirUpvalues) {
  LuaObject globals = m_pState->GetGlobals();
  lua_pushinteger(L, 40);
  globals.Register("addUp", [](LuaState* state) {
    lua_State* S = state->GetCState();
    lua_pushnumber(S, lua_tonumber(S, lua_upvalueindex(2)) + lua_tonumber(S, 1));
    return 1;
  }, 1);
  EXPECT_EQ(Eval("addUp(2)").GetInteger(), 42);
  globals.Unregister("addUp");
  EXPECT_TRUE(m_pState->GetGlobal("addUp").IsNil());
  EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
