// Voice languages, language substitution and the game's texts on a runtime
// folder that each case builds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/string_id.h"
#include "engine/locale/locale_manager.h"
#include "engine/system/system_info.h"
#include "game/application/hyl_game_engine.h"
#include "game/application/hyl_localisation_keys.h"
#include "tests/game/application/game_fixture.h"

using Arvenne::SystemInfo::SystemLanguages;

namespace {

class LanguagesTest : public GameFixture::GameTest {};

}  // namespace

TEST(HylLanguageTest, SubstitutionMapsThreeRegionalLanguages) {
  HylGameEngine engine;
  const struct {
    SystemLanguages::Value eGiven, eReturned;
  } cases[] = {{SystemLanguages::SP_MX, SystemLanguages::SP}, {SystemLanguages::EN_US, SystemLanguages::EN},
               {SystemLanguages::POR, SystemLanguages::POR_B}, {SystemLanguages::EN, SystemLanguages::EN},
               {SystemLanguages::POR_B, SystemLanguages::POR_B}, {SystemLanguages::FR, SystemLanguages::FR},
               {SystemLanguages::JA, SystemLanguages::JA}};
  for (const auto& c : cases)
    EXPECT_EQ(engine.GetSubstituteLanguage(SystemLanguages(c.eGiven)).GetIntValue(), int(c.eReturned))
        << SystemLanguages(c.eGiven).c_str();
}

TEST_F(LanguagesTest, TheVoiceLanguagesAreThoseWhoseFolderExists) {
  AddVoiceFolder("EN");
  AddVoiceFolder("IT");
  HylGameEngine engine;
  ASSERT_EQ(Start(engine), 0) << Log();
  // FR and GE are both missing: SP after them is still tested.
  ASSERT_EQ(engine.GetVoiceLanguages().size(), 2);
  EXPECT_EQ(engine.GetVoiceLanguages()[0].eLanguage.GetIntValue(), SystemLanguages::EN);
  EXPECT_EQ(engine.GetVoiceLanguages()[0].iTextId, 2537);
  EXPECT_EQ(engine.GetVoiceLanguages()[1].eLanguage.GetIntValue(), SystemLanguages::IT);
  EXPECT_EQ(engine.GetVoiceLanguages()[1].iTextId, 2546);
  EXPECT_TRUE(engine.IsVoiceLanguageAvailable(SystemLanguages(SystemLanguages::EN)));
  EXPECT_TRUE(engine.IsVoiceLanguageAvailable(SystemLanguages(SystemLanguages::IT)));
  EXPECT_FALSE(engine.IsVoiceLanguageAvailable(SystemLanguages(SystemLanguages::FR)));
  EXPECT_FALSE(engine.IsVoiceLanguageAvailable(SystemLanguages(SystemLanguages::COUNT)));

  // Every folder but SP's: the list follows the candidates' order.
  AddVoiceFolder("FR");
  AddVoiceFolder("GE");
  engine.BuildVoiceLanguages();
  ASSERT_EQ(engine.GetVoiceLanguages().size(), 4);
  const int order[] = {SystemLanguages::EN, SystemLanguages::FR, SystemLanguages::GE, SystemLanguages::IT};
  const int ids[] = {2537, 2536, 2527, 2546};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(engine.GetVoiceLanguages()[i].eLanguage.GetIntValue(), order[i]);
    EXPECT_EQ(engine.GetVoiceLanguages()[i].iTextId, ids[i]);
  }
  EXPECT_EQ(engine.Destroy(), 0);
}

TEST_F(LanguagesTest, WithoutVoiceFoldersTheListIsEmpty) {
  HylGameEngine engine;
  ASSERT_EQ(Start(engine), 0) << Log();
  EXPECT_TRUE(engine.GetVoiceLanguages().empty());
  EXPECT_FALSE(engine.IsVoiceLanguageAvailable(SystemLanguages(SystemLanguages::EN)));
  EXPECT_EQ(engine.GetStartupVoiceLanguage(), "EN");
  EXPECT_EQ(engine.Destroy(), 0);
}

TEST_F(LanguagesTest, TheTextsOfALanguageLoadOnceWithTheGamesKeys) {
  HylGameEngine engine;
  ASSERT_EQ(Start(engine), 0) << Log();
  Arvenne::Core::LocaleManager* locale = Arvenne::Core::LocaleManager::GetInstance();
  ASSERT_NE(locale, nullptr);
  // English loaded at start-up, with the key table.
  EXPECT_EQ(GameFixture::Narrow(locale->GetString16("EN", 3)), "EN 3");
  EXPECT_EQ(locale->GetLocaId("EN", HylLocalisationKeys::GetKey(5)), 5);

  Arvenne::SystemInfo::SystemInfo* system = Arvenne::SystemInfo::SystemInfo::GetSystemInfo();
  system->SetAppLocaleLanguage(SystemLanguages(SystemLanguages::FR));
  const std::filesystem::path french = m_oRoot / "COMMON/LOCALISATION/LOCALISATION_FR.QLOC";
  EngineFixture::WriteFile(french, GameFixture::MakeLocalisation(4, "FR "));
  EXPECT_EQ(engine.LoadLocalization(), 0);
  EXPECT_EQ(GameFixture::Narrow(locale->GetString16("FR", 2)), "FR 2");
  EXPECT_EQ(locale->GetLocaId("FR", HylLocalisationKeys::GetKey(1)), 1);
  // A second load of French reads no file.
  std::filesystem::remove(french);
  EXPECT_EQ(engine.LoadLocalization(), 0);
  EXPECT_EQ(GameFixture::Narrow(locale->GetString16("FR", 2)), "FR 2");
  // A language without its file: the locale manager's error, nothing kept.
  system->SetAppLocaleLanguage(SystemLanguages(SystemLanguages::GE));
  EXPECT_NE(engine.LoadLocalization(), 0);
  EXPECT_EQ(locale->GetLocaBanks().count("GE"), 0u);
  system->SetAppLocaleLanguage(SystemLanguages(SystemLanguages::EN));
  EXPECT_EQ(engine.Destroy(), 0);
}

TEST(HylLocalisationKeysTest, TheKeysStandAtTheirTextIds) {
  const Arvenne::StringId* table = HylLocalisationKeys::GetTable();
  const struct {
    int iId;
    const char* pKey;
  } cases[] = {{2491, "MSGBOX_TITLE_NETWORK_ERROR"},
               {1142, "LUMO_COONECTION_FAIL_EPIC"},
               {4462, "PROMPT_MSG_HYL_SERVER_ERROR_SHORT"}};
  for (const auto& c : cases) {
    EXPECT_EQ(table[c.iId], c.pKey);
    EXPECT_EQ(HylLocalisationKeys::GetKey(c.iId), c.pKey);
    EXPECT_EQ(HylLocalisationKeys::GetTextId(c.pKey), c.iId);
  }
  // No empty key before the end: the locale manager's table ends there.
  for (int i = 0; i < HylLocalisationKeys::c_iCount; ++i) ASSERT_FALSE(table[i].empty()) << i;
  EXPECT_TRUE(table[HylLocalisationKeys::c_iCount].empty());
  EXPECT_TRUE(HylLocalisationKeys::GetKey(-1).empty());
  EXPECT_TRUE(HylLocalisationKeys::GetKey(4589).empty());
  EXPECT_EQ(HylLocalisationKeys::GetTextId("NO_SUCH_KEY"), -1);
}
