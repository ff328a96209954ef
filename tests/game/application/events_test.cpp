// The game's event definitions: every one registered before main, found by
// its identifier with its signature.
#include "game/application/hyl_events.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "engine/core/hash.h"

namespace {

struct Definition {
  const char* pName;
  const char* pSignature;
};

// The 87 facts of the game's areas, then the 42 menu-navigation events.
constexpr Definition c_aDefinitions[] = {
      {"HylAltEnterEvent", ""},
      {"CameraForceAfterPhysicsStep", ""},
      {"ChangeCameraView", "i"},
      {"HylDeferredConfigurePhysic", ""},
      {"ForceCameraEdition", "b"},
      {"HylLostDevicePlayer2DismissedMenu", ""},
      {"HylPauseStateChanged", "i"},
      {"HylSignedInUserChanged", "i"},
      {"HylSigninCanceledDismissed", ""},
      {"SplitscreenWaitForOtherPlayer", "i"},
      {"UpdateCameraChaseDistance", "f"},
      {"UpdateCameraCockpitDistance", "f"},
      {"UpdateCameraData", "iif"},
      {"UpdateCameraFovDynamic", "b"},
      {"UpdateCameraHeightCockpit", "f"},
      {"UpdateHUDItemsVisibility", "i"},
      {"UpdateHUDSpeed", ""},
      {"UpdateNewCameraShake", "b"},
      {"CheckOnAccomplishment", ""},
      {"CheckOnCameraChange", ""},
      {"CheckOnCriticalDamageDeath", ""},
      {"CheckOnJump", ""},
      {"CheckOnPuddleCrossed", ""},
      {"CheckOnRaceFinish", ""},
      {"CheckOnSeasonWin", ""},
      {"CheckOnSurfaceDistanceSend", ""},
      {"CheckOnHylWin", ""},
      {"DebugUnlockAccomplishment", "i"},
      {"EarnAccomplishment", "i"},
      {"Accomplishment", "i"},
      {"UpdateAccomplishment", "ii"},
      {"BadgeGranted", "wi"},
      {"EventScoreGranted", "wi"},
      {"RankingGranted", "wi"},
      {"RankChanged", "i"},
      {"RefreshDriverCard", ""},
      {"OnSeasonFinish", "i"},
      {"Victory", "i"},
      {"WinHyl", ""},
      {"WinHyl2", ""},
      {"WinJHyl", ""},
      {"AccelerationFinished", "f"},
      {"OnBrakeTimeUpdate", "ii"},
      {"OnGearTimeUpdate", "izz"},
      {"CameraChange", "ii"},
      {"CareerGainMoney", "ii"},
      {"CareerProfileDelete", "i"},
      {"CareerRallyFinish", "i"},
      {"Collision", ""},
      {"CriticalDamageDeath", ""},
      {"Drift", "f"},
      {"EnterDrivingTest", "iiii"},
      {"EnterMenu", ""},
      {"EnterRace", "iiii"},
      {"EnterTutorial", "iiii"},
      {"FalseStart", ""},
      {"Jump", "f"},
      {"Podium", "ii"},
      {"PrepareRace", ""},
      {"PuddleCrossed", ""},
      {"Puncture", ""},
      {"RaceBegin", ""},
      {"RaceFinish", "iifii"},
      {"RallyFinish", "iii"},
      {"Respawn", "i"},
      {"StuntRoll", ""},
      {"SurfaceDistanceSend", "ffff"},
      {"DiscardNotificationTrigger", "if"},
      {"SendNotificationTrigger", "if"},
      {"PlayVoiceOverClip", "ib"},
      {"VoiceOverClipEnded", "ii"},
      {"HylCookAllScenaricCameras", ""},
      {"HylRemoveAllScenaricCameras", ""},
      {"HylRemoveGeneratedScenaricCameras", ""},
      {"DelayedEndEvent", ""},
      {"CheckObjectiveOutcome", "iiff"},
      {"UpdateObjectiveProgress", "iff"},
      {"LoadWeeklyRace", "i"},
      {"LobbyCoDriverSetRole", "b"},
      {"LobbyTrackInfo", "iiiv"},
      {"LobbyRefreshTrackInfo", ""},
      {"EnableNetworkRankingsInputs", ""},
      {"UpdateNetworkRankings", ""},
      {"HylPenaltyApplied", "pii"},
      {"HylPenaltyTimeTaken", "ii"},
      {"HylRespawnAtStart", "i"},
      {"HylUxValidateButton", "i"},
      {"BackFromClubEvent", ""},
      {"BackFromVoviziDuzuForCareer", ""},
      {"BackFromOnline", ""},
      {"BackFromQuickRace", ""},
      {"BackFromQuickRaceLeaderboard", "s"},
      {"BackFromSeason", ""},
      {"BackFromSplitscreen", ""},
      {"BackFromWeekly", ""},
      {"BackScreen", "i"},
      {"JoinLobbyAfterInvite", ""},
      {"LeaveLobbyState", ""},
      {"PopAllState", ""},
      {"PopMenuState", ""},
      {"PopPauseState", "i"},
      {"ReturnToAPreviousScreenOnTheStack", "i"},
      {"SetSelectedWeekly", "i"},
      {"ValidateButton", "is"},
      {"PushCarSetupScreen", "i"},
      {"PushCareerMenuState", "b"},
      {"PushCategorySelectionScreen", "ppzb"},
      {"PushClubRallySelectionScreen", ""},
      {"PushClubsDetailsScreen", "p"},
      {"PushClubsSumUpScreen", "p"},
      {"PushDifficultySelectionScreen", "b"},
      {"PushDriversSelectionScreen", "pii"},
      {"PushEsportLeaderboardRaceScreen", "bp"},
      {"PushEsportLeaderboardScreen", "b"},
      {"PushLeaderboardState", "si"},
      {"PushMenuState", "i"},
      {"PushNetworkRankingScreen", "ib"},
      {"PushRallySelectionScreen", "iisiv"},
      {"PushScreenWithPlayerId", "ii"},
      {"PushShowroomState", "i"},
      {"PushSpecialSelectionScreen", "pivb"},
      {"PushTeamSelectionScreen", "ppiii"},
      {"PushTrainingScreen", "i"},
      {"PushTyresSelectionScreen", "bpi"},
      {"PushWeatherConfigScreen", "piv"},
      {"PushWeeklyChampionshipRankingsState", "sp"},
      {"PushWeeklyLeaderboardState", "pii"},
      {"PushWeeklyRankingsState", "p"},
      {"PushWeeklyState", "pb"},
};

}  // namespace

TEST(HylEventsTest, EveryDefinitionIsRegisteredBeforeMainWithItsSignature) {
  ASSERT_EQ(std::size(c_aDefinitions), 129u);
  std::set<uint32_t> identifiers;
  // Looked up by identifier before anything asks for a definition itself.
  for (const Definition& d : c_aDefinitions) {
    const uint32_t uid = Arvenne::Core::FNVHash(d.pName, 0);
    identifiers.insert(uid);
    const Arvenne::Core::EventDef* found = Arvenne::Core::EventDef::GetByUid(uid);
    ASSERT_NE(found, nullptr) << d.pName;
    EXPECT_STREQ(found->GetName(), d.pName);
    EXPECT_STREQ(found->GetSignature() != nullptr ? found->GetSignature() : "", d.pSignature) << d.pName;
    EXPECT_EQ(found->GetArgumentCount(), int(std::strlen(d.pSignature))) << d.pName;
    EXPECT_EQ(found->GetExtra(), nullptr) << d.pName;
    EXPECT_LE(found->GetArgumentCount(), 5) << d.pName;
  }
  EXPECT_EQ(identifiers.size(), 129u);
  EXPECT_EQ(HylGameEvents::GetCount(), 87);
  EXPECT_EQ(HylMenuEvents::GetCount(), 42);
}

TEST(HylEventsTest, TheAccessorsGiveTheRegisteredDefinitions) {
  EXPECT_EQ(&HylGameEvents::HylAltEnterEvent(),
            Arvenne::Core::EventDef::GetByUid(Arvenne::Core::FNVHash("HylAltEnterEvent", 0)));
  EXPECT_EQ(&HylMenuEvents::PushMenuState(),
            Arvenne::Core::EventDef::GetByUid(Arvenne::Core::FNVHash("PushMenuState", 0)));
  EXPECT_STREQ(HylMenuEvents::PushRallySelectionScreen().GetSignature(), "iisiv");
  EXPECT_STREQ(HylGameEvents::RaceFinish().GetSignature(), "iifii");
  EXPECT_EQ(HylGameEvents::CheckOnSeasonWin().GetArgumentCount(), 0);
}
