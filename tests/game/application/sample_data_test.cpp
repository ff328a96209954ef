// The game engine started on the sample data: its English texts under the
// game's keys, its one voice language, its settings and the cars' dynamics
// batch.
#include <gtest/gtest.h>

#include <string>

#include "engine/filesystem/host_path.h"
#include "engine/locale/locale_manager.h"
#include "game/application/hyl_game_engine.h"
#include "tests/engine/game/engine_fixture.h"
#include "tests/game/application/game_fixture.h"

namespace {

class SampleDataTest : public EngineFixture::EngineTest {};

}  // namespace

TEST_F(SampleDataTest, TheGameStartsOnTheSampleData) {
  HylGameEngine engine;
  const Arvenne::String root = Arvenne::Core::HostPath::FromPosix(ARVENNE_DATA_DIR).AsString();
  ASSERT_EQ(engine.Create(nullptr, root, Arvenne::Core::E_DEFAULT), 0) << Log();
  Arvenne::Core::LocaleManager* locale = Arvenne::Core::LocaleManager::GetInstance();
  ASSERT_NE(locale, nullptr);
  EXPECT_EQ(GameFixture::Narrow(locale->GetString16(Arvenne::StringId("MSGBOX_TITLE_NETWORK_ERROR"))),
            "Network error");
  EXPECT_EQ(GameFixture::Narrow(locale->GetString16(2537)), "English");
  ASSERT_EQ(engine.GetVoiceLanguages().size(), 1);
  EXPECT_EQ(engine.GetVoiceLanguages()[0].iTextId, 2537);
  EXPECT_EQ(engine.GetVoiceLanguage(), "EN");
  EXPECT_EQ(engine.GetFadeRespawn(), 0.5f);
  EXPECT_EQ(engine.GetFadeStartRace(), 1.0f);
  EXPECT_EQ(engine.GetDisplayedVersionNumber(), u"1.0.0");
  EXPECT_TRUE(engine.GetDynaQacLog().IsValid());
  const std::string log = Log();
  EXPECT_EQ(log.find(": error :"), std::string::npos) << log;
  EXPECT_EQ(log.find("HylLiveryManager"), std::string::npos);
  EXPECT_EQ(engine.Destroy(), 0);
  EXPECT_FALSE(engine.GetDynaQacLog().IsValid());
}
