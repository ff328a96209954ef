#include "engine/game/supported_languages.h"

#include <gtest/gtest.h>

#include "engine/core/result.h"
#include "engine/lua/lua_script.h"

using namespace Arvenne;
using namespace Arvenne::Game;
using SystemInfo::SystemLanguages;
using SystemInfo::SystemRegions;

namespace {

class SupportedLanguagesTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Core::LuaScript::CreateGlobalInstance(), c_iResultOk); }
  void TearDown() override { Core::LuaScript::DestroyGlobalInstance(); }
  void Settings(const char* text) {
    ASSERT_EQ(Core::LuaScript::GetInstance()->DoSettingsString(text, "settings", Core::LuaScript::E_SETTINGS_GAME_DATA), c_iResultOk);
  }
};

SystemRegions Region(int value) { return SystemRegions(value); }
SystemLanguages Language(int value) { return SystemLanguages(value); }

}  // namespace

TEST_F(SupportedLanguagesTest, RegionsListTheirLanguagesDefaultFirst) {
  Settings(
      "Engine = { Locale = { SupportedLanguages = {\n"
      "  { Region = \"EUROPE\", Languages = { \"FR\", \"EN\", \"GE\" } },\n"
      "  { Region = \"JAPAN\", Languages = { \"JA\" } },\n"
      "  { Region = \"KOREA\", Languages = { \"Korean\", \"KO\" } },\n"
      "  { Region = \"EUROPE\", Languages = { \"IT\" } } } } }");
  SupportedLanguages languages;
  languages.Init();
  ASSERT_EQ(languages.GetRegions().size(), 4);
  const Array<StringId> europe = languages.GetSupportedLanguages(Region(SystemRegions::EUROPE));
  ASSERT_EQ(europe.size(), 3);  // the first entry of the region
  EXPECT_STREQ(europe[1].c_str(), "EN");
  EXPECT_EQ(languages.GetDefaultLanguageForRegion(Region(SystemRegions::EUROPE)).GetIntValue(), SystemLanguages::FR);
  EXPECT_TRUE(languages.IsSupported(Region(SystemRegions::EUROPE), Language(SystemLanguages::GE)));
  EXPECT_FALSE(languages.IsSupported(Region(SystemRegions::EUROPE), Language(SystemLanguages::IT)));
  EXPECT_FALSE(languages.IsSupported(Region(SystemRegions::CHINA), Language(SystemLanguages::EN)));
  EXPECT_TRUE(languages.GetSupportedLanguages(Region(SystemRegions::CHINA)).empty());
  EXPECT_EQ(languages.GetDefaultLanguageForRegion(Region(SystemRegions::CHINA)).GetIntValue(), 0);
  // A misspelt first name gives value 0, however good the later ones are.
  EXPECT_EQ(languages.GetDefaultLanguageForRegion(Region(SystemRegions::KOREA)).GetIntValue(), 0);
}

TEST_F(SupportedLanguagesTest, APlatformListReplacesTheGeneralOne) {
  Settings(
      "Engine = { Locale = {\n"
      "  SupportedLanguages = { { Region = \"EUROPE\", Languages = { \"EN\" } },\n"
      "                         { Region = \"JAPAN\", Languages = { \"JA\" } },\n"
      "                         { Region = \"CHINA\", Languages = { \"CH_S\" } } },\n"
      "  PC = { SupportedLanguages = { { Region = \"KOREA\", Languages = { \"KO\", \"EN\" } } } } } }");
  SupportedLanguages languages;
  languages.Init();
  ASSERT_EQ(languages.GetRegions().size(), 1);
  EXPECT_TRUE(languages.IsSupported(Region(SystemRegions::KOREA), Language(SystemLanguages::EN)));
  EXPECT_FALSE(languages.IsSupported(Region(SystemRegions::JAPAN), Language(SystemLanguages::JA)));
}

TEST_F(SupportedLanguagesTest, MissingTablesLeaveTheListsAlone) {
  SupportedLanguages languages;
  languages.Init();  // no Engine table
  EXPECT_TRUE(languages.GetRegions().empty());
  Settings("Engine = { Locale = { SupportedLanguages = { { Region = \"EUROPE\", Languages = { \"EN\" } } } } }");
  languages.Init();
  ASSERT_EQ(languages.GetRegions().size(), 1);
  Settings("Engine = { Locale = { SupportedLanguages = \"none\" } }");
  languages.Init();
  EXPECT_EQ(languages.GetRegions().size(), 1);
  Core::LuaScript::DestroyGlobalInstance();
  languages.Init();  // no script host
  EXPECT_EQ(languages.GetRegions().size(), 1);
  ASSERT_EQ(Core::LuaScript::CreateGlobalInstance(), c_iResultOk);
}
