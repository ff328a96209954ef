// The game's event definitions: the facts its areas tell each other (a jump,
// a puncture, a finished rally, a changed camera setting) and the
// menu-navigation vocabulary through which screens ask the menu manager to
// push, pop or return to screens. Each definition is built on first use and
// all of them before main (hyl_events_startup.cpp), so every one can be found
// by its identifier from the first frame.
//
// Raisers build an Event from the definition, set every parameter of the
// signature in order and send it on the definition's channel; handlers
// compare Event::GetID with the definition's GetID.
#pragma once

#include "engine/core/events/event.h"

// Each row: the event's name, and its signature of one letter per parameter
// (null: none).
#define QV_HYL_GAME_EVENTS(X)                         \
  X(HylAltEnterEvent, nullptr)                        \
  X(CameraForceAfterPhysicsStep, nullptr)             \
  X(ChangeCameraView, "i")                            \
  X(HylDeferredConfigurePhysic, nullptr)              \
  X(ForceCameraEdition, "b")                          \
  X(HylLostDevicePlayer2DismissedMenu, nullptr)       \
  X(HylPauseStateChanged, "i")                        \
  X(HylSignedInUserChanged, "i")                      \
  X(HylSigninCanceledDismissed, nullptr)              \
  X(SplitscreenWaitForOtherPlayer, "i")               \
  X(UpdateCameraChaseDistance, "f")                   \
  X(UpdateCameraCockpitDistance, "f")                 \
  X(UpdateCameraData, "iif")                          \
  X(UpdateCameraFovDynamic, "b")                      \
  X(UpdateCameraHeightCockpit, "f")                   \
  X(UpdateHUDItemsVisibility, "i")                    \
  X(UpdateHUDSpeed, nullptr)                          \
  X(UpdateNewCameraShake, "b")                        \
  X(CheckOnAccomplishment, nullptr)                   \
  X(CheckOnCameraChange, nullptr)                     \
  X(CheckOnCriticalDamageDeath, nullptr)              \
  X(CheckOnJump, nullptr)                             \
  X(CheckOnPuddleCrossed, nullptr)                    \
  X(CheckOnRaceFinish, nullptr)                       \
  X(CheckOnSeasonWin, nullptr)                        \
  X(CheckOnSurfaceDistanceSend, nullptr)              \
  X(CheckOnHylWin, nullptr)                           \
  X(DebugUnlockAccomplishment, "i")                   \
  X(EarnAccomplishment, "i")                          \
  X(Accomplishment, "i")                              \
  X(UpdateAccomplishment, "ii")                       \
  X(BadgeGranted, "wi")                               \
  X(EventScoreGranted, "wi")                          \
  X(RankingGranted, "wi")                             \
  X(RankChanged, "i")                                 \
  X(RefreshDriverCard, nullptr)                       \
  X(OnSeasonFinish, "i")                              \
  X(Victory, "i")                                     \
  X(WinHyl, nullptr)                                  \
  X(WinHyl2, nullptr)                                 \
  X(WinJHyl, nullptr)                                 \
  X(AccelerationFinished, "f")                        \
  X(OnBrakeTimeUpdate, "ii")                          \
  X(OnGearTimeUpdate, "izz")                          \
  X(CameraChange, "ii")                               \
  X(CareerGainMoney, "ii")                            \
  X(CareerProfileDelete, "i")                         \
  X(CareerRallyFinish, "i")                           \
  X(Collision, nullptr)                               \
  X(CriticalDamageDeath, nullptr)                     \
  X(Drift, "f")                                       \
  X(EnterDrivingTest, "iiii")                         \
  X(EnterMenu, nullptr)                               \
  X(EnterRace, "iiii")                                \
  X(EnterTutorial, "iiii")                            \
  X(FalseStart, nullptr)                              \
  X(Jump, "f")                                        \
  X(Podium, "ii")                                     \
  X(PrepareRace, nullptr)                             \
  X(PuddleCrossed, nullptr)                           \
  X(Puncture, nullptr)                                \
  X(RaceBegin, nullptr)                               \
  X(RaceFinish, "iifii")                              \
  X(RallyFinish, "iii")                               \
  X(Respawn, "i")                                     \
  X(StuntRoll, nullptr)                               \
  X(SurfaceDistanceSend, "ffff")                      \
  X(DiscardNotificationTrigger, "if")                 \
  X(SendNotificationTrigger, "if")                    \
  X(PlayVoiceOverClip, "ib")                          \
  X(VoiceOverClipEnded, "ii")                         \
  X(HylCookAllScenaricCameras, nullptr)               \
  X(HylRemoveAllScenaricCameras, nullptr)             \
  X(HylRemoveGeneratedScenaricCameras, nullptr)       \
  X(DelayedEndEvent, nullptr)                         \
  X(CheckObjectiveOutcome, "iiff")                    \
  X(UpdateObjectiveProgress, "iff")                   \
  X(LoadWeeklyRace, "i")                              \
  X(LobbyCoDriverSetRole, "b")                        \
  X(LobbyTrackInfo, "iiiv")                           \
  X(LobbyRefreshTrackInfo, nullptr)                   \
  X(EnableNetworkRankingsInputs, nullptr)             \
  X(UpdateNetworkRankings, nullptr)                   \
  X(HylPenaltyApplied, "pii")                         \
  X(HylPenaltyTimeTaken, "ii")                        \
  X(HylRespawnAtStart, "i")                           \
  X(HylUxValidateButton, "i")

#define QV_HYL_MENU_EVENTS(X)                         \
  X(BackFromClubEvent, nullptr)                       \
  X(BackFromVoviziDuzuForCareer, nullptr)             \
  X(BackFromOnline, nullptr)                          \
  X(BackFromQuickRace, nullptr)                       \
  X(BackFromQuickRaceLeaderboard, "s")                \
  X(BackFromSeason, nullptr)                          \
  X(BackFromSplitscreen, nullptr)                     \
  X(BackFromWeekly, nullptr)                          \
  X(BackScreen, "i")                                  \
  X(JoinLobbyAfterInvite, nullptr)                    \
  X(LeaveLobbyState, nullptr)                         \
  X(PopAllState, nullptr)                             \
  X(PopMenuState, nullptr)                            \
  X(PopPauseState, "i")                               \
  X(ReturnToAPreviousScreenOnTheStack, "i")           \
  X(SetSelectedWeekly, "i")                           \
  X(ValidateButton, "is")                             \
  X(PushCarSetupScreen, "i")                          \
  X(PushCareerMenuState, "b")                         \
  X(PushCategorySelectionScreen, "ppzb")              \
  X(PushClubRallySelectionScreen, nullptr)            \
  X(PushClubsDetailsScreen, "p")                      \
  X(PushClubsSumUpScreen, "p")                        \
  X(PushDifficultySelectionScreen, "b")               \
  X(PushDriversSelectionScreen, "pii")                \
  X(PushEsportLeaderboardRaceScreen, "bp")            \
  X(PushEsportLeaderboardScreen, "b")                 \
  X(PushLeaderboardState, "si")                       \
  X(PushMenuState, "i")                               \
  X(PushNetworkRankingScreen, "ib")                   \
  X(PushRallySelectionScreen, "iisiv")                \
  X(PushScreenWithPlayerId, "ii")                     \
  X(PushShowroomState, "i")                           \
  X(PushSpecialSelectionScreen, "pivb")               \
  X(PushTeamSelectionScreen, "ppiii")                 \
  X(PushTrainingScreen, "i")                          \
  X(PushTyresSelectionScreen, "bpi")                  \
  X(PushWeatherConfigScreen, "piv")                   \
  X(PushWeeklyChampionshipRankingsState, "sp")        \
  X(PushWeeklyLeaderboardState, "pii")                \
  X(PushWeeklyRankingsState, "p")                     \
  X(PushWeeklyState, "pb")

// The facts of the game's areas.
namespace HylGameEvents {
#define QV_HYL_DECLARE_EVENT(name, signature) const Arvenne::Core::EventDef& name();
QV_HYL_GAME_EVENTS(QV_HYL_DECLARE_EVENT)
#undef QV_HYL_DECLARE_EVENT
// Builds every definition (start-up).
void RegisterAll();
// How many there are.
int GetCount();
}  // namespace HylGameEvents

// The menu-navigation events, all raised on the menu channel.
namespace HylMenuEvents {
#define QV_HYL_DECLARE_EVENT(name, signature) const Arvenne::Core::EventDef& name();
QV_HYL_MENU_EVENTS(QV_HYL_DECLARE_EVENT)
#undef QV_HYL_DECLARE_EVENT
void RegisterAll();
int GetCount();
}  // namespace HylMenuEvents
