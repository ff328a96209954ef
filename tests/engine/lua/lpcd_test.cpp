#include "engine/lua/lpcd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/devtools/deferred_callback.h"
#include "tests/engine/lua/lua_test_support.h"

using namespace LuaPlus;
using LuaTest::LuaFixture;

namespace {

int g_iCalls = 0;

double Scale(const char* label, double value) {
  ++g_iCalls;
  return std::string(label) == "double" ? value * 2 : value;
}

Arvenne::String Greet(const Arvenne::String& name, bool loud) {
  ++g_iCalls;
  Arvenne::String s("hello ");
  s.append(name);
  if (loud) s.append("!");
  return s;
}

int WideLength(const Arvenne::WString& text) { return static_cast<int>(text.size()); }

struct Counter {
  int value = 0;
  void Add(int n) { value += n; }
  int Get() const { return value; }
};

using LuaBinding = LuaFixture;

TEST_F(LuaBinding, WrongArgumentTypesRaiseTheArgumentErrorAndDoNotCall) {
  LPCD::Register(L, LUA_GLOBALSINDEX, "Scale", &Scale);
  LPCD::Register(L, LUA_GLOBALSINDEX, "Greet", &Greet);
  LPCD::Register(L, LUA_GLOBALSINDEX, "WideLength", &WideLength);
  struct Case {
    const char* call;
    const char* message;  // null: the call succeeds
  };
  const Case cases[] = {
      {"Scale('a', '5')", "bad argument #2 to 'Scale' (number expected, got string)"},
      {"Scale(5, 5)", "bad argument #1 to 'Scale' (string expected, got number)"},
      {"Scale('a')", "bad argument #2 to 'Scale' (number expected, got no value)"},
      {"Greet('x', nil)", "bad argument #2 to 'Greet' (boolean expected, got nil)"},
      {"WideLength('abc')", "bad argument #1 to 'WideLength' (wstring expected, got string)"},
  };
  for (const Case& c : cases) {
    g_iCalls = 0;
    lua_settop(L, 0);
    ASSERT_EQ(m_pState->DoString(c.call, m_pState->GetGlobals()), LUA_ERRRUN) << c.call;
    EXPECT_NE(std::string(lua_tostring(L, -1)).find(c.message), std::string::npos) << lua_tostring(L, -1);
    EXPECT_EQ(g_iCalls, 0) << c.call;
  }
  lua_settop(L, 0);
  EXPECT_DOUBLE_EQ(Eval("Scale('double', 2.5)").GetDouble(), 5.0);
  EXPECT_STREQ(Eval("Greet('you', true)").GetString(), "hello you!");
  EXPECT_EQ(Eval("WideLength(L'h\\195\\169')").GetInteger(), 2);
}

TEST_F(LuaBinding, MemberFunctionsFindTheirObject) {
  Counter counter;
  LPCD::Register(L, LUA_GLOBALSINDEX, "Add", &Counter::Add);
  LPCD::Register(L, LUA_GLOBALSINDEX, "Get", &Counter::Get);
  lua_pushlightuserdata(L, &counter);
  lua_setglobal(L, "light");
  m_pState->BoxPointer(&counter);
  lua_setglobal(L, "boxed");
  ASSERT_EQ(m_pState->DoString("Add(boxed, 2) Add({__object = light}, 3) return Get(boxed)"), 0);
  EXPECT_EQ(lua_tointeger(L, -1), 5);
  lua_settop(L, 0);
  struct Case {
    const char* call;
    const char* message;
  };
  const Case cases[] = {
      {"Add({}, 1)", "The table does not have a userdata member called __object."},
      {"Add(3, 1)", "must be userdata or a table with a userdata member called __object"},
      {"Add(L'text', 1)", "must be userdata or a table with a userdata member called __object"},
      {"Add(boxed, 'one')", "bad argument #2 to 'Add'"},
  };
  for (const Case& c : cases) {
    lua_settop(L, 0);
    EXPECT_EQ(m_pState->DoString(c.call, m_pState->GetGlobals()), LUA_ERRRUN);
    EXPECT_NE(std::string(lua_tostring(L, -1)).find(c.message), std::string::npos) << lua_tostring(L, -1);
  }
  EXPECT_EQ(counter.value, 5);
}

TEST_F(LuaBinding, ConversionsTruncateAndKeepWideRanges) {
  auto get = [&](auto& out, const char* expr) {
    lua_settop(L, 0);
    ASSERT_EQ(m_pState->DoString((std::string("return ") + expr).c_str()), 0);
    LPCD::Get(out, L, 1);
  };
  int i;
  get(i, "2.9");
  EXPECT_EQ(i, 2);
  get(i, "-2.9");
  EXPECT_EQ(i, -2);
  unsigned int u;
  get(u, "4294967295");
  EXPECT_EQ(u, 4294967295u);
  get(u, "-1");
  EXPECT_EQ(u, 4294967295u);
  unsigned long long big;
  get(big, "2^63");
  EXPECT_EQ(big, 9223372036854775808ull);
  short narrow;
  get(narrow, "70000");
  EXPECT_EQ(narrow, static_cast<short>(70000));
  Arvenne::String text("old");
  get(text, "nil");
  EXPECT_TRUE(text.empty());
  get(text, "12");
  EXPECT_EQ(text, "12");
  Arvenne::WString wide;
  get(wide, "L'w'");
  EXPECT_EQ(wide, u"w");
  Arvenne::Math::Vector3 v(9.0f);
  get(v, "{1, 2}");
  EXPECT_EQ(v, Arvenne::Math::Vector3(1, 2, 0));
  get(v, "{1, 'two', 3}");
  EXPECT_EQ(v, Arvenne::Math::Vector3(1, 0, 3));

  ASSERT_EQ(m_pState->DoString("Vector3 = {}"), 0);
  lua_settop(L, 0);
  LPCD::Push(L, Arvenne::Math::Vector3(1, 2, 3));
  LuaObject pushed(L, -1);
  EXPECT_EQ(pushed[3].GetInteger(), 3);
  EXPECT_EQ(pushed.GetMetaTable().GetLuaPointer(), m_pState->GetGlobal("Vector3").GetLuaPointer());
  ASSERT_EQ(m_pState->DoString("Vector2 = 5"), 0);
  LPCD::Push(L, Arvenne::Math::Vector2(1, 2));
  EXPECT_TRUE(LuaObject(L, -1).GetMetaTable().IsNil()) << "only a table becomes the metatable";

  struct Record : Arvenne::Core::LuaCustomLoader {
    int loaded = 0;
    bool Load(lua_State* S, int index) override {
      loaded = static_cast<int>(lua_tointeger(S, index));
      return true;
    }
    void Push(lua_State* S) const override { lua_pushinteger(S, loaded); }
  } record;
  lua_settop(L, 0);
  lua_pushinteger(L, 1);
  lua_pushinteger(L, 2);
  lua_pushinteger(L, 3);
  LPCD::Get(record, L, -2);
  EXPECT_EQ(record.loaded, 0) << "only the top value is read";
  LPCD::Get(record, L, -1);
  EXPECT_EQ(record.loaded, 3);
  LPCD::Push(L, record);
  EXPECT_EQ(lua_tointeger(L, -1), 3);
  lua_settop(L, 0);
}

// Colours cross as four-number tables; a function's name given for a
// callback arrives as a script callback that runs it.
TEST_F(LuaBinding, ColoursAndCallbacksCrossTheBinding) {
  using Arvenne::Graphics::Color;
  EXPECT_EQ(LPCD::ExpectedType(static_cast<Color*>(nullptr)), LUA_TTABLE);
  static Color s_xSeen;
  void (*paint)(Color) = [](Color c) { s_xSeen = c; };
  LPCD::Register(L, LUA_GLOBALSINDEX, "Paint", paint);
  ASSERT_EQ(m_pState->DoString("Paint({0.25, 0.5, 0.75, 1})"), 0);
  EXPECT_EQ(s_xSeen, Color(0.25f, 0.5f, 0.75f, 1.0f));
  EXPECT_NE(m_pState->DoString("Paint(1)"), 0);  // a number is no colour
  lua_settop(L, 0);
  ASSERT_EQ(m_pState->DoString("Vector4 = {}"), 0);
  LPCD::Push(L, Color(1, 0, 0.5f, 0.25f));
  LuaObject pushed(L, -1);
  EXPECT_EQ(pushed[4].GetNumber(), 0.25);
  EXPECT_EQ(pushed.GetMetaTable().GetLuaPointer(), m_pState->GetGlobal("Vector4").GetLuaPointer());
  Color colour;
  LPCD::Get(colour, L, -1);
  EXPECT_EQ(colour, Color(1, 0, 0.5f, 0.25f));
  lua_settop(L, 0);

  Arvenne::Core::StrongPtr<Arvenne::CallbackBase> callback;
  lua_pushstring(L, "Done()");
  LPCD::Get(callback, L, -1);
  auto* script = dynamic_cast<Arvenne::ScriptCallback*>(callback.Get());
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(script->GetScript(), "Done()");
  lua_pushstring(L, "");
  LPCD::Get(callback, L, -1);
  EXPECT_FALSE(callback);
  lua_pushnil(L);
  LPCD::Get(callback, L, -1);
  EXPECT_FALSE(callback);
  lua_settop(L, 0);
}

}  // namespace
