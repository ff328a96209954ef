#include "engine/lua/lua_state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

#include "tests/engine/lua/lua_test_support.h"

using namespace LuaPlus;
using LuaTest::LuaFixture;

namespace {

constexpr const char* c_aEngineGlobals[] = {"string", "table",   "io",           "os",
                                            "math",   "debug",   "package",      "wstring",
                                            "GetTickCount", "LuaDumpGlobals", "LuaDumpObject",
                                            "LuaDumpFile"};

TEST(LuaStateLife, EngineLibrariesArePresentOnlyWhenAskedFor) {
  LuaState* full = LuaState::Create(true);
  LuaState* bare = LuaState::Create();
  ASSERT_TRUE(full && bare);
  for (const char* name : c_aEngineGlobals) {
    EXPECT_FALSE(full->GetGlobal(name).IsNil()) << name;
    EXPECT_TRUE(bare->GetGlobal(name).IsNil()) << name;
  }
  EXPECT_TRUE(full->GetGlobal("LuaDumpFile") == full->GetGlobal("LuaDumpObject"));
  LuaState::Destroy(full);
  LuaState::Destroy(bare);
}

struct CountingAllocator {
  int calls = 0;
  static void* Alloc(void* user, void* block, size_t, size_t newSize, const char*, unsigned) {
    ++static_cast<CountingAllocator*>(user)->calls;
    if (newSize == 0) {
      std::free(block);
      return nullptr;
    }
    return std::realloc(block, newSize);
  }
  static void* Refuse(void*, void* block, size_t, size_t newSize, const char*, unsigned) {
    if (newSize == 0) std::free(block);
    return nullptr;
  }
};

TEST(LuaStateLife, StatesAllocateThroughTheProcessDefault) {
  CountingAllocator counter;
  lua_setdefaultallocfunction(&CountingAllocator::Alloc, &counter);
  LuaState* state = LuaState::Create(true);
  ASSERT_NE(state, nullptr);
  const int afterCreate = counter.calls;
  EXPECT_GT(afterCreate, 0);
  EXPECT_EQ(state->DoString("local t = {} for i = 1, 100 do t[i] = {} end"), 0);
  EXPECT_GT(counter.calls, afterCreate);
  LuaState::Destroy(state);

  lua_setdefaultallocfunction(&CountingAllocator::Refuse, nullptr);
  EXPECT_EQ(LuaState::Create(), nullptr);
  lua_setdefaultallocfunction(nullptr, nullptr);
  lua_DefaultAllocFunction fn = nullptr;
  void* user = &counter;
  lua_getdefaultallocfunction(&fn, &user);
  EXPECT_NE(fn, nullptr);
  EXPECT_EQ(user, nullptr);
  LuaState* engine = LuaState::Create(true);
  ASSERT_NE(engine, nullptr);
  LuaState::Destroy(engine);
}

// Each engine state has its own binding slot, shared with its threads and
// empty when made; other states have none.
TEST(LuaStateLife, EngineStatesKeepABindingSlotOfTheirOwn) {
  LuaState* first = LuaState::Create();
  LuaState* second = LuaState::Create();
  ASSERT_TRUE(first && second);
  lua_State* L = first->GetCState();
  int* slot = lua_getbindingref(L);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(*slot, LUA_NOREF);
  EXPECT_NE(lua_getbindingref(second->GetCState()), slot);
  lua_State* thread = lua_newthread(L);
  EXPECT_EQ(lua_getbindingref(thread), slot);
  lua_pop(L, 1);
  LuaState::Destroy(second);
  LuaState::Destroy(first);
  lua_State* stock = luaL_newstate();
  ASSERT_NE(stock, nullptr);
  EXPECT_EQ(lua_getbindingref(stock), nullptr);
  lua_close(stock);
}

using LuaRun = LuaFixture;

TEST_F(LuaRun, ChunksRunInTheirEnvironmentAndFailWithDistinctStatuses) {
  LuaObject env(L);
  env.AssignNewTable(m_pState);
  EXPECT_EQ(m_pState->DoString("x = 1", env), 0);
  EXPECT_EQ(env["x"].GetInteger(), 1);
  EXPECT_TRUE(m_pState->GetGlobal("x").IsNil());

  EXPECT_EQ(m_pState->DoString("x = = 2", env), LUA_ERRSYNTAX);
  EXPECT_TRUE(lua_isstring(L, -1));
  EXPECT_EQ(env["x"].GetInteger(), 1) << "a chunk that does not compile touches nothing";
  lua_settop(L, 0);
  EXPECT_EQ(m_pState->DoString("error('at run time')", env), LUA_ERRRUN);
  EXPECT_NE(std::string(lua_tostring(L, -1)).find("at run time"), std::string::npos);
  lua_settop(L, 0);
  EXPECT_EQ(m_pState->DoFile("/nonexistent/settings.lua", env), LUA_ERRFILE);
  lua_settop(L, 0);
  LuaObject notATable = Eval("42");
  EXPECT_EQ(m_pState->DoString("x = 3", notATable), LUA_ERRRUN);
  lua_settop(L, 0);
  EXPECT_FALSE(LuaTest::g_xErrors.empty()) << "failures are logged";
}

TEST_F(LuaRun, MalformedChunksNeverEndTheProcess) {
  const std::string deep(300, '(');
  const std::string sources[] = {
      "\x1bLua\x51garbage",        // a precompiled chunk where text is expected
      "return " + deep,            // too many nested levels
      "local s = [[never closed",  // unfinished long string
      "return 'unfinished",        //
      "return L\"unfinished",      //
      "string.rep('x', -1):foo()", //
      "local t = setmetatable({}, {__index = function(t, k) return t[k] end}) return t.x",
      "return ('x'):rep(3) .. nil",
  };
  for (const std::string& source : sources) {
    lua_settop(L, 0);
    EXPECT_NE(m_pState->DoBuffer(source.data(), source.size(), "=fuzz", m_pState->GetGlobals()), 0)
        << source;
  }
  std::mt19937 random(7);
  for (int round = 0; round < 300; ++round) {
    std::string bytes(random() % 64, '\0');
    for (char& c : bytes) c = static_cast<char>("L\"'[]=-\\x(){}.,;0aZ\n\xC3\xFF"[random() % 22]);
    lua_settop(L, 0);
    m_pState->DoBuffer(bytes.data(), bytes.size(), "=random", m_pState->GetGlobals());
  }
  lua_settop(L, 0);
  EXPECT_EQ(Eval("1 + 1").GetInteger(), 2) << "the state is still usable";
}

TEST_F(LuaRun, SandboxLeavesOutTheDangerousPartsAndCannotBeEscaped) {
  LuaObject sandbox = m_pState->NewSandboxEnvironment();
  ASSERT_TRUE(sandbox.IsTable());
  for (const char* name : {"os", "io", "package", "debug", "dofile", "loadfile", "require",
                           "getfenv", "setfenv", "module"})
    EXPECT_TRUE(sandbox[name].IsNil()) << name;
  const char* script =
      "Volume = math.max(3, 7)\n"
      "Name = string.upper('abc')\n"
      "Escaped = loadstring('return os')()\n"
      "string.upper = nil\n"
      "_G.Through = true\n";
  ASSERT_EQ(m_pState->DoString(script, sandbox), 0) << lua_tostring(L, -1);
  EXPECT_EQ(sandbox["Volume"].GetInteger(), 7);
  EXPECT_STREQ(sandbox["Name"].GetString(), "ABC");
  EXPECT_TRUE(sandbox["Escaped"].IsNil());
  EXPECT_TRUE(sandbox["Through"].GetBoolean());
  EXPECT_FALSE(m_pState->GetGlobal("string")["upper"].IsNil()) << "the real library is untouched";
  EXPECT_TRUE(m_pState->GetGlobal("Volume").IsNil());
  lua_settop(L, 0);
  ASSERT_EQ(m_pState->DoString("Refused = loadstring('\\27Lua') == nil", sandbox), 0);
  EXPECT_TRUE(sandbox["Refused"].GetBoolean()) << "no bytecode through the sandbox";
}

TEST_F(LuaRun, StackOperationsOfTheWrapper) {
  EXPECT_EQ(LuaState::UpValueIndex(1), -10003);
  lua_settop(L, 0);
  for (int i = 0; i < 5; ++i) lua_pushinteger(L, i);
  m_pState->Pop(3);
  EXPECT_EQ(lua_gettop(L), 2);
  m_pState->Pop();
  EXPECT_EQ(lua_gettop(L), 1);
  lua_settop(L, 0);
  EXPECT_EQ(m_pState->DoString("return 1, 2"), 0);
  EXPECT_EQ(lua_gettop(L), 2);
  lua_settop(L, 0);
  EXPECT_EQ(m_pState->DoBuffer("return 1, 2", 11, "chunk"), 0);
  EXPECT_EQ(lua_gettop(L), 0);
  EXPECT_EQ(m_pState->DoString("error('x')"), 1);
  lua_settop(L, 0);
  int value = 5;
  m_pState->BoxPointer(&value);
  EXPECT_EQ(m_pState->UnBoxPointer(-1), &value);
  lua_settop(L, 0);
  EXPECT_STREQ(m_pState->PushFString("%s-%d", "a", 3).GetString(), "a-3");
  EXPECT_TRUE(m_pState->GetLocalByName(50, "x").IsNil());
  lua_settop(L, 0);
}

TEST_F(LuaRun, ThreadsShareTheStateAndDestroyingOneLeavesItUsable) {
  {
    LuaObject thread = LuaState::CreateThread(m_pState);
    EXPECT_TRUE(thread.IsNil() == false && thread.Type() == LUA_TTHREAD);
    LuaState* co = thread.GetState();
    EXPECT_NE(co, m_pState);
    EXPECT_EQ(co->DoString("shared = 7"), 0);
    LuaState::Destroy(co);
  }
  lua_gc(L, LUA_GCCOLLECT, 0);
  EXPECT_EQ(m_pState->GetGlobal("shared").GetInteger(), 7);
}

TEST_F(LuaRun, GetTickCountCountsSeconds) {
  const double a = Eval("GetTickCount()").GetDouble();
  timespec pause{0, 50 * 1000 * 1000};
  nanosleep(&pause, nullptr);
  const double b = Eval("GetTickCount()").GetDouble();
  EXPECT_GT(b - a, 0.04);
  EXPECT_LT(b - a, 5.0);
}

}  // namespace
