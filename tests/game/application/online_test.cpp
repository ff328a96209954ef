// The game's online set-up: the wrapper's failure texts, the back end's
// connection record, and online services that are never ready without a
// store platform.
#include <gtest/gtest.h>

#include "game/application/hyl_game_engine.h"
#include "game/application/hyl_localisation_keys.h"
#include "tests/game/application/game_fixture.h"
#include "tests/support/log_capture.h"

namespace {
class OnlineTest : public GameFixture::GameTest {};
}  // namespace

TEST(HylOnlineTest, TheBackEndsRecordCarriesTheGamesConnection) {
  HylGameEngine::ServerManagerDesc desc;
  EXPECT_EQ(desc.iPort, 80);
  HylGameEngine::FillServerManagerDesc(desc);
  EXPECT_EQ(desc.oName, "LumoServerManager");
  EXPECT_EQ(desc.iPort, 443);
  EXPECT_EQ(desc.sGameId, u"hyl9");
  EXPECT_EQ(desc.sEnvironment, u"prod");
  EXPECT_EQ(desc.sApiVersion, u"v1");
  EXPECT_EQ(desc.sAnalyticsPath, u"/2/httpapi");
  // Hosts and keys are settings of the build: empty in this one.
  EXPECT_TRUE(desc.sHost.empty());
  EXPECT_TRUE(desc.sAnalyticsHost.empty());
  EXPECT_TRUE(desc.sServerManagerKey.empty());
  EXPECT_TRUE(desc.sAnalyticsKey.empty());
  ASSERT_NE(desc.pBackEndKey, nullptr);
  EXPECT_STREQ(desc.pBackEndKey, "");
}

TEST_F(OnlineTest, TheWrappersTextsAreSetAndNothingIsReadyWithoutAPlatform) {
  LogCapture capture;
  HylGameEngine engine;
  EXPECT_FALSE(engine.IsOnlineServicesReady());
  ASSERT_EQ(Start(engine), 0) << Log();
  EXPECT_EQ(HylGameEngine::s_iNetworkErrorTitleId, 2491);
  EXPECT_EQ(HylGameEngine::s_iEpicConnectionFailId, 1142);
  EXPECT_EQ(HylGameEngine::s_iServerErrorId, 4462);
  EXPECT_EQ(HylLocalisationKeys::GetKey(HylGameEngine::s_iNetworkErrorTitleId), "MSGBOX_TITLE_NETWORK_ERROR");
  EXPECT_EQ(HylLocalisationKeys::GetKey(HylGameEngine::s_iEpicConnectionFailId), "LUMO_COONECTION_FAIL_EPIC");
  EXPECT_EQ(HylLocalisationKeys::GetKey(HylGameEngine::s_iServerErrorId), "PROMPT_MSG_HYL_SERVER_ERROR_SHORT");
  EXPECT_NE(capture.Take().find("Init of OnlineServicesWrapper win32 \n"), std::string::npos);
  EXPECT_NE(engine.GetPlatformWrapper(), nullptr);
  EXPECT_FALSE(engine.IsOnlineServicesReady());
  EXPECT_EQ(engine.Destroy(), 0);
}
