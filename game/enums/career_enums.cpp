#include "game/enums/career_enums.h"

#include <cstdio>

#include "game/enums/enum_rows.h"

using Arvenne::Core::PlainNameTable;
using HylEnumRows::AddComposed;
using HylEnumRows::Counted;

namespace {

// Rank1 to Rank<ranks> valued from 0, then DNF.
PlainNameTable Ranks(int ranks) {
  PlainNameTable table;
  char name[16];
  for (int rank = 1; rank <= ranks; ++rank) {
    std::snprintf(name, sizeof(name), "Rank%d", rank);
    AddComposed(table, name);
  }
  AddComposed(table, "DNF");
  table.Close();
  return table;
}

}  // namespace

QV_DEFINE_NAME_TABLE(HylCareerState, Counted({"Uninitialized", "CareerIntro", "CareerHeadQuarters", "CareerFreeRoaming",
                                              "CareerInRally", "CareerInTraining", "CareerInExtreme",
                                              "CareerInHistoric", "CareerInTryout", "CareerInChallenge",
                                              "CareerInBurnIn", "CareerRallyResults", "CareerSeasonResults"}))
QV_DEFINE_NAME_TABLE(HylCareerStartStep,
                     Counted({"Uninitialized", "CharacterCreation", "DifficultyChoice", "StartingCategorySelection",
                              "OPTIONAL_Hyl3Exam", "ContractSelection", "QivTutorialQuestion", "Done"}))
QV_DEFINE_NAME_TABLE(HylCareerEventType, Counted({"Resting", "Rally", "Training", "Extreme", "Historic",
                                                  "ManufacturerTryout", "ManufacturerChallenge", "BurnIn"}))
QV_DEFINE_NAME_TABLE(HylFreeRoamingActivityType, Counted({"BurnIn", "DrivingTest", "Training", "TutorialTrack"}))
QV_DEFINE_NAME_TABLE(HylRestingResult, Counted({"Success"}))
QV_DEFINE_NAME_TABLE(HylRallyResult, Ranks(30))
QV_DEFINE_NAME_TABLE(HylTrainingResult, Counted({"Gold", "Silver", "Bronze", "Failure", "DNF"}))
QV_DEFINE_NAME_TABLE(HylExtremeResult, Counted({"Success", "Failure", "DNF"}))
QV_DEFINE_NAME_TABLE(HylHistoricResult, Ranks(20))
QV_DEFINE_NAME_TABLE(HylTryoutResult, Counted({"Success", "Failure"}))
QV_DEFINE_NAME_TABLE(HylChallengeResult, Counted({"Success", "Failure"}))
QV_DEFINE_NAME_TABLE(HylBurnInResult, Counted({"Success"}))
QV_DEFINE_NAME_TABLE(HylMoraleComputeMode, Counted({"PerResult", "PerResultExpectation", "Reset"}))
QV_DEFINE_NAME_TABLE(HylReputationComputeMode, Counted({"PerResult", "PerCurve", "PerCalculation"}))
QV_DEFINE_NAME_TABLE(HylXPComputeMode, Counted({"PerResult", "PerCurve"}))
QV_DEFINE_NAME_TABLE(HylCarHealthComputeMode, Counted({"PerCalculation", "PerCurve"}))
QV_DEFINE_NAME_TABLE(HylAwardAnimState, Counted({"eStarted", "eFinished"}))
QV_DEFINE_NAME_TABLE(HylAwardType, Counted({"eEXP", "eMoney", "eReputation", "eCrewCard"}))
QV_DEFINE_NAME_TABLE(HylCareerRecordType,
                     Counted({"eRallyVictories", "eRallyPodiums", "eSpecialVictories", "eSpecialPodiums"}))
QV_DEFINE_NAME_TABLE(HylRewardPanel, Counted({"eObjective", "eMoney", "eEXP", "eReputation", "eCarHealth", "eMorale",
                                              "eCrewCard01", "eCrewCard02"}))
QV_DEFINE_NAME_TABLE(HylRewardStep,
                     Counted({"eResult", "eEventRewards", "eSeasonObjectivesReward", "eShortTermObjectiveReward",
                              "eMidTermObjectiveReward", "eCardsReward", "eEnd"}))
