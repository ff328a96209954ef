#include "tests/game/enums/enum_catalogue.h"

#include <cstring>

#include "game/enums/camera_enums.h"
#include "game/enums/car_enums.h"
#include "game/enums/career_crew_enums.h"
#include "game/enums/career_enums.h"
#include "game/enums/flag_enums.h"
#include "game/enums/force_feedback_enums.h"
#include "game/enums/game_mode_enums.h"
#include "game/enums/menu_enums.h"
#include "game/enums/menu_info_enums.h"
#include "game/enums/online_enums.h"
#include "game/enums/race_enums.h"
#include "game/enums/roster_enums.h"
#include "game/enums/sound_enums.h"
#include "game/enums/surface_enums.h"

namespace HylEnumTest {

namespace {

template <typename E>
int Register() {
  if constexpr (E::HasScriptName()) {
    return E::LuaRegister();
  } else {
    return -1;
  }
}

template <typename E>
EnumCase Make(const char* cls, uint32_t count, const char* first, int firstValue, const char* last, int endValue,
              const char* script) {
  return EnumCase{cls,
                  count,
                  first,
                  firstValue,
                  last,
                  endValue,
                  script,
                  E::c_pClassName,
                  E::GetScriptName(),
                  &E::GetStart,
                  &E::GetCount,
                  [](int value) {
                    E e;
                    e = value;
                    return e.GetIndex();
                  },
                  [](uint32_t index) { return E(index).GetIntValue(); },
                  &E::FindName,
                  E::HasScriptName() ? &Register<E> : nullptr};
}

#define HYL_CASE(Class, ...) Make<Class>(#Class, __VA_ARGS__)

}  // namespace

const std::vector<EnumCase>& Catalogue() {
  static const std::vector<EnumCase> s_aCases = {
      // Modes, difficulties, championships, categories and content.
      HYL_CASE(HylGameMode, 11, "NONE", 0, "CLUB_EVENT", 10, nullptr),
      HYL_CASE(HylGameplayMode, 6, "NONE", 0, "EXTREMECONDITION", 5, nullptr),
      HYL_CASE(HylMainMenuMode, 11, "Career", 0, "Contests", 10, nullptr),
      HYL_CASE(HylGameModeInfoType, 16, "QUICKPLAY", 0, "CONTESTS", 15, nullptr),
      HYL_CASE(HylDifficulty, 5, "EASY", 0, "EXPERT", 4, nullptr),
      HYL_CASE(HylDamageDifficulty, 6, "VISUAL", 0, "EXPERT", 5, nullptr),
      HYL_CASE(HylChampionships, 7, "HYL", 0, "Bonus", 6, "HylChampionships"),
      HYL_CASE(HylCarCategory, 6, "HYL", 0, "Bonus", 5, "HylCarCategory"),
      HYL_CASE(HYLLegendCategory, 16, "Stratos", 0, "ToyotaGR4", 15, "HYLLegendCategory"),
      HYL_CASE(HylContentType, 5, "MASTER", 0, "PATCH_M2", 4, "HylContentType"),
      // Cars, tuning, repairs and tyres.
      HYL_CASE(HylCarShape, 26, "Veloro_Strada_HYL", 0, "Fennic_Quill_2023", 25, "HylCarShape"),
      HYL_CASE(HylCarTuningCategory, 5, "Suspensions", 0, "Transmission", 4, "HylCarTuningCategory"),
      HYL_CASE(HylCarTuningParameter, 34, "FrontStrength", 0, "Gear6Ratio", 33, "HylCarTuningParameter"),
      HYL_CASE(HylDynaModifierProp, 19, "MaxBrakeTorque", 0, "FrontAeroCz", 18, "HylDynaModifierProp"),
      HYL_CASE(HylRepairPart, 13, "Brakes", 0, "Tyres", 12, "HylRepairPart"),
      HYL_CASE(HylWheelDrive, 4, "FourWheels", 0, "RearPropulsion", 3, "HylWheelDrive"),
      HYL_CASE(HylTyreType, 4, "TYPE_TARMAC", 0, "TYPE_SNOW", 3, "HylTyreType"),
      HYL_CASE(HylTyreSubType, 7, "SUBTYPE_DRY", 0, "SUBTYPE_NONE", 6, "HylTyreSubType"),
      HYL_CASE(HylTyreCompound, 8, "SOFT", 0, "eCompoundUndef", 7, "HylTyreCompound"),
      HYL_CASE(HylTyrePosition, 5, "front_left_wheel", 0, "rear_right_wheel", 4, "HylTyrePosition"),
      // Surfaces, weather and time of day.
      HYL_CASE(HylSurfaceTypes, 40, "GRAVEL", 0, "METALSTATIC", 39, "HylSurfaceTypes"),
      HYL_CASE(HylDirtType, 4, "DIRT", 0, "SNOW", 3, "HylDirtType"),
      HYL_CASE(HylWeather, 10, "Clear", 0, "SnowStorm", 9, "HylWeather"),
      HYL_CASE(HylWeatherType, 4, "Rain", 0, "Sand", 3, "HylWeatherType"),
      HYL_CASE(HylWeatherScenarioType, 4, "Static", 0, "Random", 3, "HylWeatherScenarioType"),
      HYL_CASE(HylWeatherScenarioFilter, 4, "All", 0, "Classic", 3, nullptr),
      HYL_CASE(HylTemperature, 4, "COLD", 0, "HOT", 3, "HylTemperature"),
      HYL_CASE(HylTimeOfDay, 5, "Dawn", 0, "Night", 4, "HylTimeofDay"),
      // Race, stages, pace notes and camera views.
      HYL_CASE(HylRaceInfoEvent, 6, "Start Game", 0, "Career WeekEvent Start", 5, nullptr),
      HYL_CASE(HylRaceEnding, 6, "Finish", 0, "QuitToMainMenu", 5, nullptr),
      HYL_CASE(HylRespawnType, 13, "Manual", 0, "WrongCheckpoint", 12, nullptr),
      HYL_CASE(HylPenaltyType, 7, "ePenaltyPublic", 0, "ePenaltyRepairTyre", 6, nullptr),
      HYL_CASE(HylRaceOutcome, 6, "Win", 0, "Quit", 5, nullptr),
      HYL_CASE(HylAITimeRandomMode, 5, "REAL_RANDOM", 0, "UNLUCKY", 4, "HylAITimeRandomMode"),
      HYL_CASE(HylStageTypes, 4, "ES", 0, "SSS", 3, "HylStageTypes"),
      HYL_CASE(HylStageVariant, 14, "SS1", 0, "ESR", 13, nullptr),
      HYL_CASE(HylSpeedPerCountry, 4, "HIGH", 0, "LOW", 3, "HylSpeedPerCountry"),
      HYL_CASE(HylPaceNoteTiming, 6, "VeryEarly", 0, "VeryLate", 5, nullptr),
      HYL_CASE(HylPaceNoteCategory, 4, "DEFAULT", 0, "DANGER", 3, nullptr),
      HYL_CASE(HylPaceNoteStyle, 3, "Detailed", 0, "Accessible", 2, nullptr),
      HYL_CASE(HylPaceNoteMode, 4, "ALL_PACENOTES", 0, "NO_PACENOTES", 3, nullptr),
      HYL_CASE(GameCameraViews, 25, "FollowFar", 0, "eGameCameraUndef", 24, "GameCameraViews"),
      // Accomplishments, nationalities, teams and manufacturers.
      HYL_CASE(HylAccomplishmentId, 44, "eNEW_CAREER", 0, "ePLAY_STAGE_MULTI_ONLINE", 43, nullptr),
      HYL_CASE(HylNationality, 85, "DZ", 0, "WORLD", 84, "HylNationality"),
      HYL_CASE(HylTeamDriversId, 227, "eTeamAldecott", 0, "eTeamUndef", 226, "HylTeamDriversId"),
      HYL_CASE(HylManufacturersId, 18, "eVeloro", 0, "eManufacturerUndef", 17, "HylManufacturersId"),
      HYL_CASE(HylTrainingCategory, 5, "CategoryA", 0, "CategoryD", 4, "HylTrainingCategory"),
      // Stage-variant flags, pause reasons and race enumerations.
      HYL_CASE(HylSelectiveLoadMask, 97, "ES1", 0, "NotInRuntime_IMPL", 32, nullptr),
      HYL_CASE(HylForcePauseReason, 7, "E_FORCE_PAUSE_CONTROLLER_LOST", 0, "E_FORCE_PAUSE_FOCUS_LOST_IMPL", 2,
               nullptr),
      HYL_CASE(HylEventRestriction, 10, "E_NO_PLAY_AGAINST_GHOST", 0, "E_ONLY_ONE_TABLE_IMPL", 3, nullptr),
      HYL_CASE(HylBonusMalusType, 6, "E_DRIFT", 0, "E_PENALTY", 5, nullptr),
      HYL_CASE(HylPodiumState, 8, "PodiumStateNone", 0, "PodiumShowSeasonRanking", 7, nullptr),
      HYL_CASE(HylWheelId, 5, "front_left_wheel", 0, "rear_right_wheel", 4, nullptr),
      HYL_CASE(HylCarPartGroup, 9, "Tyres", 0, "Brakes", 8, nullptr),
      // Menus, screens, notifications and the driver card.
      HYL_CASE(HylMenuStateID, 85, "PressStartScreen", 0, "eMenuStateUndef", 84, nullptr),
      HYL_CASE(HylMenuEntryId, 89, "eMenuMainSolo", 0, "eMenuEntryUndef", 88, "HylMenuEntryId"),
      HYL_CASE(HylCarPreviewScene, 7, "Unused", -1, "CarRepairs", 5, nullptr),
      HYL_CASE(HylCareerTutoStepTrigger, 5, "OnValidateButton", 0, "OnVoiceClipEnd", 4, nullptr),
      HYL_CASE(HylNotifTrigger, 15, "Subtitle", 0, "NewSeasonSoon", 14, nullptr),
      HYL_CASE(HylNotifTriggerMode, 4, "HigherThanThreshold", 0, "Equals", 3, nullptr),
      HYL_CASE(HylLobbySetting, 10, "eGameVisibility", 0, "eCoDriverLanguage", 9, nullptr),
      HYL_CASE(HylStatSurface, 5, "eStatSurfaceGravel", 0, "eStatSurfaceOther", 4, nullptr),
      HYL_CASE(HylDriverTitle, 21, "Man", 0, "Co-Driver", 20, nullptr),
      HYL_CASE(HylDisplayOption, 6, "eWindowStyle", 0, "eVersion", 5, nullptr),
      HYL_CASE(HylVolumeChannel, 8, "eVolumeMaster", 0, "eVolumeChat", 7, nullptr),
      HYL_CASE(HylCareerHub, 2, "HEADQUARTERS", 0, "HEADQUARTERS", 1, nullptr),
      HYL_CASE(HylPlayerSlot, 4, "PLAYER_1", 0, "ANY_PLAYER", 3, nullptr),
      // Career flow, results and rewards.
      HYL_CASE(HylCareerState, 14, "Uninitialized", 0, "CareerSeasonResults", 13, nullptr),
      HYL_CASE(HylCareerStartStep, 9, "Uninitialized", 0, "Done", 8, nullptr),
      HYL_CASE(HylCareerEventType, 9, "Resting", 0, "BurnIn", 8, "HylCareerEventType"),
      HYL_CASE(HylFreeRoamingActivityType, 5, "BurnIn", 0, "TutorialTrack", 4, nullptr),
      HYL_CASE(HylRestingResult, 2, "Success", 0, "Success", 1, nullptr),
      HYL_CASE(HylRallyResult, 32, "Rank1", 0, "DNF", 31, nullptr),
      HYL_CASE(HylTrainingResult, 6, "Gold", 0, "DNF", 5, nullptr),
      HYL_CASE(HylExtremeResult, 4, "Success", 0, "DNF", 3, nullptr),
      HYL_CASE(HylHistoricResult, 22, "Rank1", 0, "DNF", 21, nullptr),
      HYL_CASE(HylTryoutResult, 3, "Success", 0, "Failure", 2, nullptr),
      HYL_CASE(HylChallengeResult, 3, "Success", 0, "Failure", 2, nullptr),
      HYL_CASE(HylBurnInResult, 2, "Success", 0, "Success", 1, nullptr),
      HYL_CASE(HylMoraleComputeMode, 4, "PerResult", 0, "Reset", 3, "HylMoraleComputeMode"),
      HYL_CASE(HylReputationComputeMode, 4, "PerResult", 0, "PerCalculation", 3, "HylReputationComputeMode"),
      HYL_CASE(HylXPComputeMode, 3, "PerResult", 0, "PerCurve", 2, "HylXPComputeMode"),
      HYL_CASE(HylCarHealthComputeMode, 3, "PerCalculation", 0, "PerCurve", 2, "HylCarHealthComputeMode"),
      HYL_CASE(HylAwardAnimState, 3, "eStarted", 0, "eFinished", 2, nullptr),
      HYL_CASE(HylAwardType, 5, "eEXP", 0, "eCrewCard", 4, nullptr),
      HYL_CASE(HylCareerRecordType, 5, "eRallyVictories", 0, "eSpecialPodiums", 4, nullptr),
      HYL_CASE(HylRewardPanel, 9, "eObjective", 0, "eCrewCard02", 8, nullptr),
      HYL_CASE(HylRewardStep, 8, "eResult", 0, "eEnd", 7, nullptr),
      // Career crew, mail, objectives and skill tree.
      HYL_CASE(HylCrewJob, 7, "Mechanic", 0, "Engineer", 6, nullptr),
      HYL_CASE(HylCrewSkill, 9, "Mec_Reparation", 0, "Eng_AugEarnExp", 8, nullptr),
      HYL_CASE(CrewRarity, 5, "Common", 0, "Legendary", 4, "CrewRarity"),
      HYL_CASE(HylSkillTreeUnlock, 13, "Physiotherapist", 0, "FirstSpecialImmunity", 12, nullptr),
      HYL_CASE(HylCareerMailAnswerType, 5, "None", 0, "CrewPrime", 4, "HylCareerMailAnswerType"),
      HYL_CASE(HylCareerMailId, 43, "Contract", 0, "HighMorale", 42, nullptr),
      HYL_CASE(HylCareerMailLabel, 8, "All", 0, "Stable", 7, "HylCareerMailLabel"),
      HYL_CASE(HylCareerMailType, 13, "Contract", 0, "Other", 12, "HylCareerMailType"),
      HYL_CASE(HylObjectiveStatus, 6, "Pending", 0, "Cooldown_Fail", 5, nullptr),
      HYL_CASE(HylObjectiveTerm, 4, "Seasonal", 0, "MidTerm", 3, nullptr),
      HYL_CASE(HylObjectiveCategory, 21, "RallyRepairCost", 0, "PowerStagePoint", 20, "HylObjectiveCategory"),
      HYL_CASE(HylObjectiveCompareMode, 7, "Equals", 0, "NotEquals", 6, "HylObjectiveCompareMode"),
      HYL_CASE(HylObjectiveTermMode, 4, "WaitForTermToSucceed", 0, "AlwaysWaitForTerm", 3, "HylObjectiveTermMode"),
      HYL_CASE(HylSkillTreeCategory, 5, "Stable", 0, "Fiability", 4, nullptr),
      HYL_CASE(HylSkillCarGameplay, 34, "WearGravelTyres", 0, "SoftTyresEffectiveness", 33, "HylSkillCarGameplay"),
      HYL_CASE(HylSkillCareerGameplay, 37, "BurnInHealthBonus", 0, "RareEventChanceCounter", 36,
               "HylSkillCareerGameplay"),
      HYL_CASE(HylSkillUnlockMode, 3, "AllParents", 0, "OneParent", 2, "HylSkillUnlockMode"),
      // Force feedback and vibration.
      HYL_CASE(HylFFBSoftwareParameter, 38, "SATSmoothFactor", 0, "RoadSuspensionFactor", 37, nullptr),
      HYL_CASE(HylFFBStrength, 14, "OverallForce", 0, "BrakePedalVibration", 13, nullptr),
      HYL_CASE(HylFFBHardwareParameter, 8, "ConstantForce", 0, "VibrationThrottlePedal", 7, nullptr),
      HYL_CASE(HylVibrationMotor, 5, "LowFrequency", 0, "RightTrigger", 4, nullptr),
      HYL_CASE(HylVibrationEvent, 10, "Drift", 0, "Collision", 9, nullptr),
      HYL_CASE(HylFFBTestItem, 4, "eTestVibration", 0, "eWheelMaxAngle", 3, nullptr),
      HYL_CASE(HylFFBForceItem, 6, "eOverallForces", 0, "eCenterForce", 5, nullptr),
      HYL_CASE(HylFFBVibrationItem, 9, "eOverallVibration", 0, "eBrakePedal", 8, nullptr),
      HYL_CASE(HylControlsSection, 3, "eBindings", 0, "eSettings", 2, nullptr),
      // Online events, challenges, clubs and the driver's rank.
      HYL_CASE(HylChallengeRequest, 12, "/challenges/getChallenges", 0, "/news/getActiveNews", 11, nullptr),
      HYL_CASE(HylClubRequest, 13, "/clubs/getClubs", 0, "/clubs/deleteChallenge", 12, nullptr),
      HYL_CASE(HylChallengeError, 13, "E_NO_ERROR", 0, "E_SERVERTIME_NOT_VALIDE", 12, nullptr),
      HYL_CASE(HylOnlineEventType, 6, "Weekly", 0, "Special", 5, nullptr),
      HYL_CASE(HylOnlineEventImageType, 4, "UI_PLATE", 0, "INGAME_BRANDING", 3, nullptr),
      HYL_CASE(HylBrandingImageSlot, 11, "MAIN_MENU_TILE", 0, "PANEL_CANVAS", 10, nullptr),
      HYL_CASE(HylClubChampionship, 7, "E_ANY", 0, "E_BONUS", 6, nullptr),
      HYL_CASE(HylClubChallengeDuration, 8, "E_1D", 0, "E_7D", 7, nullptr),
      HYL_CASE(HylClubChallengeStartDelay, 9, "E_5MIN", 0, "E_24H", 8, nullptr),
      HYL_CASE(HylClubJoinType, 4, "E_FREE_FOR_ALL", 0, "E_INVITATION", 3, nullptr),
      HYL_CASE(HylBadge, 9, "NoBadge", 0, "DriversChampion", 8, nullptr),
      HYL_CASE(HylGrade, 12, "Grade0", 0, "Grade10", 11, nullptr),
      HYL_CASE(HylLeaderboardPlatformFilter, 3, "All", 0, "Platform", 2, nullptr),
      HYL_CASE(HylSynchronisationEvents, 4, "HaveVoted", 4, "RallyResultReady", 7, nullptr),
      // Menus, tutorials, statistics and the race information.
      HYL_CASE(HylMainMenuTab, 6, "Home", 0, "Showroom", 5, nullptr),
      HYL_CASE(HylHomeTile, 6, "ContinueCareer", 0, "Club", 5, nullptr),
      HYL_CASE(HylDriveTile, 7, "NewCareer", 0, "Challenges", 6, nullptr),
      HYL_CASE(HylCompetitionTile, 6, "Online", 0, "SplitScreen", 5, nullptr),
      HYL_CASE(HylOptionsTile, 7, "Gameplay", 0, "Data", 6, nullptr),
      HYL_CASE(HylTutorialStep, 13, "Welcome", 0, "CoreGPTutoAdvanced", 12, nullptr),
      HYL_CASE(HylCoreGPTutoStep, 10, "E_WELCOME", 0, "E_DONE", 9, "HylCoreGPTutoStep"),
      HYL_CASE(HylCoreGPAdvancedTutoStep, 4, "E_START", 0, "E_DONE", 3, "HylCoreGPAdvancedTutoStep"),
      HYL_CASE(HylStatsGameType, 5, "Solo", 0, "OnlineMultiplayer", 4, nullptr),
      HYL_CASE(HylStatsGearbox, 3, "Manual", 0, "Automatic", 2, nullptr),
      HYL_CASE(HylStatId, 65, "eOnlineRallyVictory", 0, "eTotalTimeBrake", 64, nullptr),
      HYL_CASE(HylRaceInfoField, 59, "GameMode", 0, "TestArea Time", 58, nullptr),
      // Cameras, cut-scenes and the photo mode.
      HYL_CASE(HylCameraViewType, 6, "Fixed", 0, "PhotoCamera", 5, nullptr),
      HYL_CASE(HylCameraReferencePoint, 5, "Body", 0, "Hood", 4, nullptr),
      HYL_CASE(HylCameraTargetOffsetMode, 5, "Standard", 0, "CarSpeed", 4, nullptr),
      HYL_CASE(HylCurveStopReason, 4, "Curve end found", 0, "Spline finished", 3, nullptr),
      HYL_CASE(HylPaceNoteEventType, 8, "ePNCurve", 0, "ePNCrest", 7, nullptr),
      HYL_CASE(HylPaceNoteWord, 50, "", 0, "CREST", 49, nullptr),
      HYL_CASE(HylCutSceneCarView, 19, "Follow", 0, "Top", 18, nullptr),
      HYL_CASE(HylCutSceneCameraType, 23, "Follow", 0, "eCameraCutSceneUndef", 22, nullptr),
      HYL_CASE(HylPhotoModeSetting, 19, "Aperture", 0, "BorderWidth", 18, nullptr),
      HYL_CASE(HylPhotoCameraControl, 8, "Translate", 0, "RollAngle", 7, nullptr),
      HYL_CASE(HylPhotoBorderColor, 4, "eNone", 0, "eWhite", 3, nullptr),
      HYL_CASE(HylPhotoLogoPosition, 6, "eNone", 0, "eBottomRight", 5, nullptr),
      // Sounds, particles, impact materials and dirt maps.
      HYL_CASE(HylMusic, 6, "MUSIC/MainTheme", 0, "MUSIC/Lose", 5, nullptr),
      HYL_CASE(HylGuiSound, 34, "GUI/Start", 0, "GUI/Pop-up", 33, nullptr),
      HYL_CASE(HylParticleSpawner, 44, "PARTICLES/VEHICLE/TARMAC/V_TARMAC_BRAKE.PKFX/Spawner", 0,
               "PARTICLES/Environnement/Weather/E_SplashGround.PKFX/Spawner", 43, nullptr),
      HYL_CASE(HylImpactMaterial, 15, "All", 0, "Ice", 14, "HylImpactMaterial"),
      HYL_CASE(HylDirtMapSlot, 4, "DirtMap", 0, "DirtStructureMap", 3, nullptr),
      HYL_CASE(HylBaseDirtMapSlot, 4, "BaseDirtMap", 0, "BaseDirtStructMap", 3, nullptr),
      HYL_CASE(HylBaseDirtWetMapSlot, 4, "BaseDirtWetMap", 0, "BaseDirtWetStructMap", 3, nullptr),
  };
  return s_aCases;
}

const EnumCase* FindCase(const char* className) {
  for (const EnumCase& c : Catalogue())
    if (std::strcmp(c.pClass, className) == 0) return &c;
  return nullptr;
}

}  // namespace HylEnumTest
