#include "game/utils/hyl_script_strings.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/lua/lua_state.h"

namespace {

class ScriptStrings : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pState = LuaPlus::LuaState::Create(true);
    ASSERT_NE(m_pState, nullptr);
    LuaPlus::LuaObject globals = m_pState->GetGlobals();
    globals.SetString("narrow", "Pilot");
    globals.SetWString("wide", u"P\u00EFlote");
    globals.SetWString("widezero", u"ab\0c", 4);
    globals.SetNumber("number", 7);
  }
  void TearDown() override { LuaPlus::LuaState::Destroy(m_pState); }

  LuaPlus::LuaObject Global(const char* name) { return m_pState->GetGlobals()[name]; }

  LuaPlus::LuaState* m_pState = nullptr;
};

TEST_F(ScriptStrings, WideStringsOnly) {
  struct Case {
    const char* global;
    bool ok;
    std::u16string expected;
  };
  const Case cases[] = {
      {"wide", true, u"P\u00EFlote"},
      {"widezero", true, std::u16string(u"ab\0c", 4)},
      {"narrow", false, u"keep"},
      {"number", false, u"keep"},
      {"missing", false, u"keep"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.global);
    Arvenne::WString target(u"keep");
    EXPECT_EQ(ReadLuaWideString(Global(c.global), target), c.ok);
    EXPECT_EQ(std::u16string(target.c_str(), target.size()), c.expected);
  }
}

TEST_F(ScriptStrings, StringIdsFromNarrowStringsOnly) {
  const Arvenne::StringId kept("Kept");
  struct Case {
    const char* global;
    bool ok;
    const char* expected;
  };
  const Case cases[] = {
      {"narrow", true, "Pilot"},
      {"wide", false, "Kept"},
      {"number", false, "Kept"},
      {"missing", false, "Kept"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.global);
    Arvenne::StringId target = kept;
    EXPECT_EQ(ReadLuaStringId(Global(c.global), target), c.ok);
    EXPECT_STREQ(target.c_str(), c.expected);
  }
  // The same text gives the same id, and the id outlives the script value.
  Arvenne::StringId first;
  Arvenne::StringId second;
  ASSERT_TRUE(ReadLuaStringId(Global("narrow"), first));
  m_pState->GetGlobals().SetNil("narrow");
  ASSERT_EQ(m_pState->DoString("collectgarbage() again = 'Pi' .. 'lot'"), 0);
  ASSERT_TRUE(ReadLuaStringId(Global("again"), second));
  EXPECT_EQ(first, second);
  EXPECT_EQ(first, Arvenne::StringId("Pilot"));
  EXPECT_STREQ(first.c_str(), "Pilot");
}

}  // namespace
