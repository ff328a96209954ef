// Shared fixture of the Lua layer tests: a state with the engine libraries
// and a record of the error lines the layer logs.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/lua/lua_state.h"

namespace LuaTest {

inline std::vector<std::string> g_xErrors;

inline void RecordLog(uint16_t level, uint16_t category, const char*, const char*, int,
                      const char* message) {
  if (level == Arvenne::Core::LOG_ERROR && category == Arvenne::Core::LOG_SCRIPT)
    g_xErrors.emplace_back(message);
}

class LuaFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    g_xErrors.clear();
    m_pfnPreviousLog = Arvenne::UserLogCallback;
    Arvenne::UserLogCallback = &RecordLog;
    m_pState = LuaPlus::LuaState::Create(true);
    ASSERT_NE(m_pState, nullptr);
    L = m_pState->GetCState();
  }
  void TearDown() override {
    LuaPlus::LuaState::Destroy(m_pState);
    Arvenne::UserLogCallback = m_pfnPreviousLog;
  }

  // Runs text in the globals and returns the handle of its first result.
  LuaPlus::LuaObject Eval(const char* text) {
    const int top = lua_gettop(L);
    std::string chunk = std::string("return ") + text;
    EXPECT_EQ(m_pState->DoString(chunk.c_str()), 0) << lua_tostring(L, -1);
    LuaPlus::LuaObject result(L, top + 1);
    lua_settop(L, top);
    return result;
  }

  LuaPlus::LuaState* m_pState = nullptr;
  lua_State* L = nullptr;
  Arvenne::LogCallback m_pfnPreviousLog = nullptr;
};

}  // namespace LuaTest
