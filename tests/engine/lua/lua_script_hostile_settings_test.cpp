// Hostile settings texts: each must end, refused, well within its limits
// (C library calls included), on a settings host and on a game host, in a
// text and in a file run with DoFile; then a sound text still loads.
#include <gtest/gtest.h>

#include <time.h>

#include <string>

#include "engine/lua/lua_core.h"
#include "engine/lua/lua_script.h"
#include "tests/engine/lua/script_host_support.h"

namespace {

using Arvenne::String;
using Arvenne::Core::LuaScript;
using Arvenne::Core::VirtualPath;

constexpr int c_iFail = 0x10000;

// Processor time of this thread, in seconds: what a text costs, whatever
// else the machine runs.
double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// A global as text, read raw ("nil" when absent): a settings host makes a
// table of every missing global it is asked for.
std::string RawGlobal(LuaScript& host, const char* name) {
  lua_State* L = host.GetLuaState();
  lua_pushstring(L, name);
  lua_rawget(L, LUA_GLOBALSINDEX);
  const char* text = lua_isnil(L, -1) ? "nil" : lua_tostring(L, -1);
  std::string out = text != nullptr ? text : lua_typename(L, lua_type(L, -1));
  lua_pop(L, 1);
  return out;
}

struct Hostile {
  const char* what;
  const char* text;
  bool finishes = false;  // a sound text after all, that must end at once
};

// Texts that would run for minutes or hours, or overflow the C stack.
const Hostile c_aHostile[] = {
    {"a backtracking pattern",
     "local s = string.rep('a', 40) .. 'b'\nBad = string.find(s, string.rep('a*', 30) .. 'c')"},
    {"a backtracking pattern as a method", "local s = ('a'):rep(40)\nBad = s:find(('a*'):rep(30) .. 'c')"},
    {"a pattern through the strings' metatable",
     "local m = getmetatable('')\nBad = m.__index.find(('a'):rep(40), ('a*'):rep(30) .. 'c')"},
    {"a deep pattern", "Bad = string.match('a', ('a?'):rep(200000))"},
    {"a pattern iterator", "for w in string.gmatch(('a'):rep(1000), ('a*'):rep(20) .. 'c') do end"},
    {"repeating nothing", "Bad = string.rep('', 1e15)", true},
    {"repeating nothing wide", "Bad = wstring.rep(wstring.fromutf8(''), 1e15)", true},
    {"a repetition bomb", "Bad = string.rep('x', 2^40)"},
    {"a concatenation bomb", "local s = 'x'\nfor i = 1, 60 do s = s .. s end\nBad = s"},
    {"an endless loop", "while true do end"},
    {"a tail-call loop", "local function f() return f() end\nf()"},
    {"an endless loop that catches its errors", "while true do pcall(function() while true do end end) end"},
    {"a loop over coroutines",
     "while true do coroutine.resume(coroutine.create(function() for i = 1, 1e6 do end end)) end"},
    {"a loop of costly library calls",
     "local t = {}\nfor i = 1, 1e5 do t[i] = i end\nwhile true do table.maxn(t) end"},
};

// Runs every hostile text through `run`, expecting each refused within a
// second of processor time, then the sound text loaded.
template <class Run>
void ExpectAllRefused(LuaScript& host, Run run) {
  for (const Hostile& c : c_aHostile) {
    SCOPED_TRACE(c.what);
    host.DoString("Bad = nil");
    ScriptTest::LogRecord log;
    const double start = ThreadSeconds();
    EXPECT_EQ(run(c.text), c.finishes ? 0 : c_iFail);
    EXPECT_LT(ThreadSeconds() - start, 1.0);
    if (!c.finishes) {
      EXPECT_FALSE(log.Events().empty());  // the refusal is logged
      EXPECT_EQ(RawGlobal(host, "Bad"), "nil");
    }
    EXPECT_EQ(run("Good = 7"), 0);
    double good = 0;
    EXPECT_EQ(host.DoString("return Good", 1, good), 0);
    EXPECT_EQ(good, 7);
    host.DoString("Good = nil");
  }
}

}  // namespace

TEST(HostileSettings, TextsOnASettingsHostAreRefusedWithinTheirLimits) {
  LuaScript host(LuaScript::E_ENV_SETTINGS);
  ASSERT_EQ(host.Create(), 0);
  ExpectAllRefused(host, [&](const char* text) {
    return host.DoSettingsString(text, "engine settings", LuaScript::E_SETTINGS_GAME_DATA);
  });
}

TEST(HostileSettings, TextsOnAGameHostAreRefusedAndItsScriptsKeepTheirLibrary) {
  LuaScript host(LuaScript::E_ENV_GAME_SCRIPTS);
  ASSERT_EQ(host.Create(), 0);
  ExpectAllRefused(host, [&](const char* text) {
    return host.DoSettingsString(text, "engine settings", LuaScript::E_SETTINGS_GAME_DATA);
  });
  // The host's own scripts still have the whole string library, as methods too.
  double found = 0;
  EXPECT_EQ(host.DoString("return ('rally'):find('l+')", 1, found), 0);
  EXPECT_EQ(found, 3);
  EXPECT_EQ(host.DoString("return getmetatable('') ~= false and 1 or 0", 1, found), 0);
  EXPECT_EQ(found, 1);
  // Nor has the memory limit of the settings run stayed on.
  EXPECT_EQ(lua_getmemorylimit(host.GetLuaState()), 0u);
}

TEST(HostileSettings, FilesRunByASettingsHostAreRefusedWithinTheirLimits) {
  ScriptTest::FolderController files;
  LuaScript host(LuaScript::E_ENV_SETTINGS);
  ASSERT_EQ(host.Create(), 0);
  int index = 0;
  ExpectAllRefused(host, [&](const char* text) {
    // A new name each time: the host keeps the files it has read.
    const std::string name = "FILE" + std::to_string(index++) + ".LUA";
    files.Put(name, text);
    return host.DoFile(VirtualPath(("TEST:/" + name).c_str()));
  });
}

// A file past the size limit is refused before a byte of it is read.
TEST(HostileSettings, AFileLargerThanTheLimitIsRefusedUnread) {
  ScriptTest::FolderController files;
  std::string big = "Big = 1\n";
  big.resize(LuaScript::c_uiSettingsFileSizeLimit + 1, ' ');
  files.Put("BIG.LUA", big);
  files.Put("FITS.LUA", "Fits = 1\n" + std::string(LuaScript::c_uiSettingsFileSizeLimit - 9, ' '));
  LuaScript host(LuaScript::E_ENV_SETTINGS);
  ASSERT_EQ(host.Create(), 0);
  ScriptTest::LogRecord log;
  EXPECT_EQ(host.DoFile(VirtualPath("TEST:/BIG.LUA")), c_iFail);
  EXPECT_TRUE(log.Has("TEST:/BIG.LUA is refused unread"));
  EXPECT_EQ(RawGlobal(host, "Big"), "nil");
  EXPECT_EQ(host.DoFile(VirtualPath("TEST:/FITS.LUA")), 0);
  EXPECT_EQ(RawGlobal(host, "Fits"), "1");
}

// What the sandbox keeps of the string library still works.
TEST(HostileSettings, TheSandboxesStringLibraryKeepsWhatSettingsUse) {
  LuaScript host(LuaScript::E_ENV_SETTINGS);
  ASSERT_EQ(host.Create(), 0);
  ASSERT_EQ(host.DoSettingsString("A = string.rep('ab', 3)\nB = ('x'):rep(2) .. string.format('%d', 5)\n"
                                  "C = string.rep('x', 0) .. string.upper('q')\n"
                                  "D = wstring.toutf8(wstring.rep(wstring.fromutf8('w'), 3))\n"
                                  "E = wstring.find(wstring.fromutf8('aababc'), wstring.fromutf8('abc'))\n"
                                  "F = string.find == nil and string.gsub == nil\n"
                                  // Quadratic for a naive search: hours at these lengths.
                                  "local w = wstring.fromutf8(('a'):rep(2000000))\n"
                                  "G = wstring.find(w, wstring.fromutf8(('a'):rep(1000000) .. 'b')) or 'none'",
                                  "engine settings", LuaScript::E_SETTINGS_GAME_DATA),
            0);
  EXPECT_EQ(RawGlobal(host, "A"), "ababab");
  EXPECT_EQ(RawGlobal(host, "B"), "xx5");
  EXPECT_EQ(RawGlobal(host, "C"), "Q");
  EXPECT_EQ(RawGlobal(host, "D"), "www");
  EXPECT_EQ(RawGlobal(host, "E"), "4");
  EXPECT_EQ(RawGlobal(host, "F"), "boolean");
  EXPECT_EQ(RawGlobal(host, "G"), "none");
}

// The typed reads refuse, with the table and key named, a number its
// destination cannot hold and a text holding a NUL byte; the destination
// keeps its value.
TEST(HostileSettings, TypedReadsRefuseNumbersOutOfRangeAndNamesWithNulBytes) {
  LuaScript host(LuaScript::E_ENV_SETTINGS);
  ASSERT_EQ(host.Create(), 0);
  ASSERT_EQ(host.DoSettingsString("Engine.Huge = 1e300\nEngine.Big = 2^40\nEngine.Fits = 3.5\nEngine.Low = -2^31\n"
                                  "Engine.Name = 'ACTION_MENU_VALIDATE\\0EVIL'\nEngine.Plain = 'rally'",
                                  "engine settings", LuaScript::E_SETTINGS_GAME_DATA),
            0);
  ASSERT_TRUE(host.OpenMultiTable("Engine"));
  ScriptTest::LogRecord log;
  float f = 1.0f;
  EXPECT_FALSE(host.GetNumber("Huge", f));
  EXPECT_EQ(f, 1.0f);
  EXPECT_TRUE(log.Has("Engine, key \"Huge\": value refused: 1.0000000000000001e+300 does not fit a float"));
  int i = 1;
  EXPECT_FALSE(host.GetNumber("Big", i));
  EXPECT_EQ(i, 1);
  EXPECT_TRUE(log.Has("key \"Big\": value refused: 1099511627776 does not fit a 32-bit integer"));
  unsigned u = 1;
  EXPECT_FALSE(host.GetNumber("Low", u));
  EXPECT_TRUE(host.GetNumber("Low", i));
  EXPECT_EQ(i, -2147483647 - 1);
  double d = 0;
  EXPECT_TRUE(host.GetNumber("Huge", d));
  EXPECT_EQ(d, 1e300);
  EXPECT_TRUE(host.GetNumber("Fits", f));
  EXPECT_EQ(f, 3.5f);
  EXPECT_TRUE(host.GetNumber("Fits", i));
  EXPECT_EQ(i, 3);
  String name("kept");
  EXPECT_FALSE(host.GetStringVar("Name", name));
  EXPECT_EQ(name, String("kept"));
  EXPECT_TRUE(log.Has("key \"Name\": value refused: the text holds a NUL byte"));
  EXPECT_TRUE(host.GetStringVar("Plain", name));
  EXPECT_EQ(name, String("rally"));
  host.CloseTable();
}
