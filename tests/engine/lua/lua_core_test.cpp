#include "engine/lua/lua_core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/engine/lua/lua_test_support.h"

using namespace LuaPlus;
using LuaTest::LuaFixture;

namespace {

struct DecodeCase {
  std::vector<unsigned char> bytes;
  int flags;
  int result;
  std::u16string units;  // what was written before the result
  size_t consumed;       // bytes the source position advanced
};

TEST(LuaUtf8Decoder, ConvertsAndRefusesAsTheTableSays) {
  using namespace LuaPlus::detail;
  const DecodeCase cases[] = {
      {{0xF0, 0x9F, 0x98, 0x80}, c_iStrictConversion, c_iConversionOk, u"\xD83D\xDE00", 4},
      {{'a', 0xC3, 0xA9}, c_iStrictConversion, c_iConversionOk, u"a\u00E9", 3},
      {{0xED, 0xA0, 0x80}, c_iStrictConversion, c_iSourceIllegal, u"", 0},  // encoded surrogate
      {{0xED, 0xA0, 0x80}, c_iLenientConversion, c_iSourceIllegal, u"", 0},
      {{'x', 0x80, 'y'}, c_iStrictConversion, c_iSourceIllegal, u"x", 1},    // stray trail byte
      {{0xC0, 0xAF}, c_iStrictConversion, c_iSourceIllegal, u"", 0},         // overlong
      {{0xF4, 0x90, 0x80, 0x80}, c_iStrictConversion, c_iSourceIllegal, u"", 0},  // > U+10FFFF
      {{0xF8, 0x88, 0x80, 0x80, 0x80}, c_iLenientConversion, c_iSourceIllegal, u"", 0},
      {{'a', 0xC3}, c_iStrictConversion, c_iSourceExhausted, u"a", 1},
      {{0xE2, 0x82}, c_iStrictConversion, c_iSourceExhausted, u"", 0},
  };
  for (const DecodeCase& c : cases) {
    char16_t out[8] = {};
    const unsigned char* source = c.bytes.data();
    char16_t* target = out;
    const int result = ConvertUtf8ToUtf16(&source, source + c.bytes.size(), &target, out + 8, c.flags);
    EXPECT_EQ(result, c.result) << "case starting " << int(c.bytes[0]);
    EXPECT_EQ(std::u16string(out, target), c.units);
    EXPECT_EQ(size_t(source - c.bytes.data()), c.consumed);
  }
}

TEST(LuaUtf8Decoder, StopsAtAFullTargetWithoutWritingPastIt) {
  using namespace LuaPlus::detail;
  const unsigned char bytes[] = {'a', 0xF0, 0x9F, 0x98, 0x80};
  char16_t out[3] = {0, 0, 0x7777};
  const unsigned char* source = bytes;
  char16_t* target = out;
  // Room for 'a' and one unit: the surrogate pair does not fit.
  EXPECT_EQ(ConvertUtf8ToUtf16(&source, bytes + 5, &target, out + 2, c_iStrictConversion),
            c_iTargetExhausted);
  EXPECT_EQ(target - out, 1);
  EXPECT_EQ(source - bytes, 1);
  EXPECT_EQ(out[2], 0x7777);
}

TEST(LuaNumberRule, MatchesTheCoreForTextAndWideText) {
  struct Case {
    const char* text;
    bool converts;
    double value;
  };
  const Case cases[] = {{"12", true, 12},     {"0x10", true, 16},   {" 2.5e1 ", true, 25},
                        {"12abc", false, 0},  {"", false, 0},       {"  ", false, 0},
                        {"-3.9", true, -3.9}, {"0X1f", true, 31},   {"1 2", false, 0}};
  for (const Case& c : cases) {
    double d = 0;
    EXPECT_EQ(detail::StringToNumber(c.text, std::strlen(c.text), &d), c.converts) << c.text;
    if (c.converts) {
      EXPECT_EQ(d, c.value) << c.text;
    }
    std::u16string wide(c.text, c.text + std::strlen(c.text));
    double w = 0;
    EXPECT_EQ(detail::WideToNumber(wide.data(), wide.size(), &w), c.converts) << c.text;
    if (c.converts) {
      EXPECT_EQ(w, c.value);
    }
  }
  double d;
  EXPECT_FALSE(detail::StringToNumber("1\0002", 3, &d)) << "an embedded zero is not a number";
  EXPECT_EQ(detail::TruncateToInt32(-3.9), -3);
  EXPECT_EQ(detail::TruncateToInt32(1e300), INT32_MIN);
  EXPECT_EQ(detail::TruncateToInt32(std::nan("")), INT32_MIN);
}

using LuaWide = LuaFixture;

TEST_F(LuaWide, EqualTextsAreOneInternedValueThatWorksAsTableKey) {
  lua_pushwstring(L, u"caf\u00E9");
  lua_pushlwstring(L, u"caf\u00E9!", 4);
  lua_pushwstring(L, u"other");
  EXPECT_TRUE(lua_rawequal(L, -3, -2));
  EXPECT_FALSE(lua_rawequal(L, -3, -1));
  EXPECT_EQ(lua_exttype(L, -1), LUA_TWSTRING);
  // As a table key: written with one, read with the other.
  lua_newtable(L);
  lua_pushvalue(L, -4);
  lua_pushinteger(L, 7);
  lua_rawset(L, -3);
  lua_pushvalue(L, -3);
  lua_rawget(L, -2);
  EXPECT_EQ(lua_tointeger(L, -1), 7);
  lua_settop(L, 0);
  lua_pushwstring(L, nullptr);
  EXPECT_TRUE(lua_isnil(L, -1));
}

TEST_F(LuaWide, NumbersConvertInPlaceAndOtherValuesDoNot) {
  lua_pushnumber(L, 2.5);
  size_t n = 99;
  const char16_t* s = lua_tolwstring(L, -1, &n);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(std::u16string(s, n), u"2.5");
  EXPECT_EQ(lua_exttype(L, -1), LUA_TWSTRING);
  lua_pushboolean(L, 1);
  EXPECT_EQ(lua_tolwstring(L, -1, &n), nullptr);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(lua_iswstring(L, -1), 0);
}

TEST_F(LuaWide, UnusedWideStringsAreCollected) {
  const int before = lua_gc(L, LUA_GCCOUNT, 0);
  for (int i = 0; i < 20000; ++i) {
    char16_t text[16];
    for (int k = 0; k < 15; ++k) text[k] = char16_t('a' + (i >> k) % 26);
    lua_pushlwstring(L, text, 15);
    lua_pop(L, 1);
  }
  lua_gc(L, LUA_GCCOLLECT, 0);
  lua_gc(L, LUA_GCCOLLECT, 0);
  EXPECT_LT(lua_gc(L, LUA_GCCOUNT, 0), before + 256);  // kilobytes
}

TEST_F(LuaWide, ScriptLibraryWorksOnWideText) {
  EXPECT_TRUE(Eval("wstring.len(L\"h\\195\\169llo\") == 5").GetBoolean());
  EXPECT_TRUE(Eval("L\"abc\":sub(2) == L\"bc\"").GetBoolean());
  EXPECT_TRUE(Eval("tostring(L\"\\xC3\\xA9t\\xC3\\xA9\") == \"\\195\\169t\\195\\169\"").GetBoolean());
  EXPECT_TRUE(Eval("(L\"a\" .. 1 .. \"b\") == L\"a1b\"").GetBoolean());
  EXPECT_TRUE(Eval("L\"abc\" < L\"abd\" and #L\"abcd\" == 4").GetBoolean());
  EXPECT_TRUE(Eval("wstring.fromutf8(\"\\237\\160\\128\") == nil").GetBoolean());
}

struct LiteralCase {
  const char* source;  // a chunk that returns one wide literal
  int status;
  std::u16string units;
};

TEST_F(LuaWide, WideLiteralsCompileWithTheirEscapesOrFailWithTheUtf8Message) {
  const LiteralCase cases[] = {
      {"return L\"\"", 0, u""},
      {"return L\"\\xC3\\xA9\"", 0, u"\u00E9"},
      {"return L'caf\xC3\xA9'", 0, u"caf\u00E9"},
      {"return L\"\xF0\x9F\x98\x80\"", 0, u"\xD83D\xDE00"},
      {"return L\"a\\tb\\65\\\"\"", 0, u"a\tbA\""},
      {"return L\"\xFF\"", LUA_ERRSYNTAX, u""},
      {"return L\"\\xED\\xA0\\x80\"", LUA_ERRSYNTAX, u""},
      {"return L\"\\300\"", LUA_ERRSYNTAX, u""},
      {"-- L\"\xFF\" in a comment\nreturn L\"x\"", 0, u"x"},
      {"return (\"L\\\"\xFF\") and L\"y\"", 0, u"y"},
      {"return [[L\"\xFF\"]] and L\"z\"", 0, u"z"},
  };
  for (const LiteralCase& c : cases) {
    lua_settop(L, 0);
    const int status = m_pState->DoString(c.source, m_pState->GetGlobals());
    ASSERT_EQ(status, c.status) << c.source << ": " << lua_tostring(L, -1);
    if (status == 0) {
      size_t n = 0;
      const char16_t* s = lua_tolwstring(L, 1, &n);
      ASSERT_NE(s, nullptr) << c.source;
      EXPECT_EQ(std::u16string(s, n), c.units) << c.source;
    }
  }
  lua_settop(L, 0);
  EXPECT_EQ(m_pState->DoString("local a = 1\nreturn L\"\xC3\"", m_pState->GetGlobals()), LUA_ERRSYNTAX);
  EXPECT_STREQ(lua_tostring(L, -1),
               "[string \"local a = 1...\"]:2: Error converting utf8 string, be sure to use utf-8 encoding");
}

TEST_F(LuaWide, WideLiteralsHaveALengthCapAndKeepLineNumbersVarargsAndEnvironments) {
  std::string source = "return L\"" + std::string(1023, 'a') + "\"";
  EXPECT_EQ(m_pState->DoString(source.c_str(), m_pState->GetGlobals()), 0);
  lua_settop(L, 0);
  source = "return L\"" + std::string(1024, 'a') + "\"";
  EXPECT_EQ(m_pState->DoString(source.c_str(), m_pState->GetGlobals()), LUA_ERRSYNTAX);
  lua_settop(L, 0);

  // A run-time error three lines down still names line 3; ... still works.
  EXPECT_EQ(m_pState->DoString("local w = L\"w\"\nlocal n = select('#', ...)\nerror('boom')",
                               m_pState->GetGlobals()),
            LUA_ERRRUN);
  EXPECT_NE(std::string(lua_tostring(L, -1)).find(":3: boom"), std::string::npos) << lua_tostring(L, -1);
  lua_settop(L, 0);
  LuaObject env(L);
  env.AssignNewTable(m_pState);
  ASSERT_EQ(m_pState->DoString("greeting = L\"hi\"", env), 0);
  EXPECT_TRUE(env["greeting"].IsWString());
  EXPECT_TRUE(m_pState->GetGlobal("greeting").IsNil());
}

TEST_F(LuaWide, ScriptLoadersOfTheBaseLibraryUnderstandWideLiterals) {
  EXPECT_TRUE(Eval("loadstring('return L\"\\\\xC3\\\\xA9\"')() == wstring.fromutf8('\\195\\169')").GetBoolean());
  EXPECT_TRUE(Eval("select(2, loadstring('return L\"\\255\"')):find('utf-8') ~= nil").GetBoolean());
}

// Wide literals stand wherever a string literal may: as the sole argument of
// a call too, and behind a comment ended by a carriage return; type() names
// them; errors in code around them never show the loader's own names.
TEST_F(LuaWide, WideLiteralsBehaveAsStringLiteralsDo) {
  EXPECT_TRUE(Eval("type(L\"x\") == 'wstring' and type('x') == 'string' and type(nil) == 'nil'").GetBoolean());
  ASSERT_EQ(m_pState->DoString("function Twice(w) return w .. w end\nresult = Twice L\"ab\"", m_pState->GetGlobals()), 0);
  EXPECT_EQ(std::u16string(m_pState->GetGlobal("result").GetWString()), u"abab");
  lua_settop(L, 0);
  ASSERT_EQ(m_pState->DoString("-- note\rafter = L\"cr\"", m_pState->GetGlobals()), 0);
  EXPECT_EQ(std::u16string(m_pState->GetGlobal("after").GetWString()), u"cr");
  lua_settop(L, 0);
  ASSERT_EQ(m_pState->DoString("method = L\"abc\":sub(2)", m_pState->GetGlobals()), 0);
  EXPECT_EQ(std::u16string(m_pState->GetGlobal("method").GetWString()), u"bc");
  lua_settop(L, 0);

  const char* const broken[] = {
      "local L\"x\" = 1",           "x = L\"a\" +",       "x.L\"y\" = 1",
      "L\"a\" = 1",                 "x = L\"a\"()",       "x = #L\"a\" + nil",
      "x = { [L\"k\"] = }",         "x = L\"a\"[1].b",    "x = L\"a\" .. {}",
  };
  for (const char* text : broken) {
    SCOPED_TRACE(text);
    EXPECT_NE(m_pState->DoString(text, m_pState->GetGlobals()), 0);
    const char* message = lua_tostring(L, -1);
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(std::string(message).find("arvenne"), std::string::npos) << message;
    lua_settop(L, 0);
  }
}

// A number read as a wide string is replaced by one in its slot; the core
// then runs a collector step when one is due.
TEST_F(LuaWide, ReadingANumberAsAWideStringStepsTheCollectorWhenDue) {
  // The wide text of 7 already exists (kept alive), so converting 7 again
  // makes nothing new that would step the collector by itself.
  lua_pushnumber(L, 7);
  ASSERT_NE(lua_tolwstring(L, -1, nullptr), nullptr);
  lua_setglobal(L, "seven");
  lua_gc(L, LUA_GCCOLLECT, 0);
  lua_gc(L, LUA_GCSTOP, 0);
  for (int i = 0; i < 2000; ++i) {
    lua_createtable(L, 0, 4);
    lua_pop(L, 1);
  }
  const int withGarbage = lua_gc(L, LUA_GCCOUNT, 0);
  // A step is due from now on, and one step is a whole cycle.
  const int stepMultiplier = lua_gc(L, LUA_GCSETSTEPMUL, 1000000);
  lua_gc(L, LUA_GCRESTART, 0);
  lua_pushnumber(L, 7);
  ASSERT_NE(lua_tolwstring(L, -1, nullptr), nullptr);
  lua_pop(L, 1);
  EXPECT_LT(lua_gc(L, LUA_GCCOUNT, 0), withGarbage);
  lua_gc(L, LUA_GCSETSTEPMUL, stepMultiplier);
}

}  // namespace
