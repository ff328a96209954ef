#include "game/enums/online_enums.h"

#include "game/enums/enum_rows.h"

using HylEnumRows::Counted;
using HylEnumRows::CountedWithData;

QV_DEFINE_NAME_TABLE(HylChallengeRequest,
                     Counted({"/challenges/getChallenges", "/challenges/getPastChallenges",
                              "/challenges/getPastChallenges", "/challenges/getPastChallenges",
                              "/challenges/getPlayerScore", "/challenges/eSportResults",
                              "/challenges/getESportChallenges", "/challenges/canPlayerTry",
                              "/challenges/startPlayerTry", "/challenges/endPlayerTry", "/news/getActiveNews"}))
QV_DEFINE_NAME_TABLE(HylClubRequest,
                     Counted({"/clubs/getClubs", "/clubs/getMyClubs", "/clubs/createClub", "/clubs/joinClub",
                              "/clubs/quitClub", "/clubs/deleteClub", "/clubs/createChallenge",
                              "/clubs/refreshClubData", "/clubs/answerApplication", "/clubs/finishSpecialNotice",
                              "/clubs/startChallengeSpecial", "/clubs/deleteChallenge"}))
QV_DEFINE_NAME_TABLE(HylChallengeError, Counted({"E_NO_ERROR", "E_INTERNAL_ERROR", "E_DATASTORE_ERROR",
                                                 "E_REQUEST_PARSING_ERROR", "E_TOCKEN_ERROR", "E_UNKNOW_REQUEST",
                                                 "E_EVENT_NOT_EXIST", "E_EVENT_NOT_ACTIVE", "E_EVENT_ALLREADY_DONE",
                                                 "E_RACE_NOT_STARTED", "E_RACE_TOO_LONG", "E_SERVERTIME_NOT_VALIDE"}))
QV_DEFINE_NAME_TABLE(HylOnlineEventType, Counted({"Weekly", "ESport", "Daily", "Club", "Special"}))
QV_DEFINE_NAME_TABLE(HylOnlineEventImageType, Counted({"UI_PLATE", "UI_IMAGE", "INGAME_BRANDING"}))
QV_DEFINE_NAME_TABLE(HylBrandingImageSlot,
                     Counted({"MAIN_MENU_TILE", "UI", "ARCH", "CAR_FRONT", "CAR_BACK", "CAR_RIGHT", "CAR_LEFT",
                              "CAR_TOP", "PANEL_ROADSIDE", "PANEL_CANVAS"}))
QV_DEFINE_NAME_TABLE(
    HylClubChampionship,
    CountedWithData(
        {{"E_ANY", 1705}, {"E_HYL", 479}, {"E_HYL2_3", 481}, {"E_JHYL", 476}, {"E_LEGENDS", 478}, {"E_BONUS", 482}}))
QV_DEFINE_NAME_TABLE(HylClubChallengeDuration, CountedWithData({{"E_1D", 4371},
                                                                {"E_2D", 4372},
                                                                {"E_3D", 4373},
                                                                {"E_4D", 4374},
                                                                {"E_5D", 4375},
                                                                {"E_6D", 4376},
                                                                {"E_7D", 4377}}))
QV_DEFINE_NAME_TABLE(HylClubChallengeStartDelay, CountedWithData({{"E_5MIN", 4465},
                                                                  {"E_20MIN", 4378},
                                                                  {"E_30MIN", 4379},
                                                                  {"E_1H", 4380},
                                                                  {"E_4H", 4381},
                                                                  {"E_8H", 4382},
                                                                  {"E_12H", 4383},
                                                                  {"E_24H", 4384}}))
QV_DEFINE_NAME_TABLE(HylClubJoinType, Counted({"E_FREE_FOR_ALL", "E_APPLICATION", "E_INVITATION"}))
QV_DEFINE_NAME_TABLE(HylBadge, CountedWithData({{"NoBadge", 612},
                                                {"NotRanked", 612},
                                                {"Steel", 771},
                                                {"Bronze", 776},
                                                {"Silver", 774},
                                                {"Gold", 775},
                                                {"Platinum", 773},
                                                {"DriversChampion", 772}}))
QV_DEFINE_NAME_TABLE(HylGrade, CountedWithData({{"Grade0", 0},
                                                {"Grade1", 1500},
                                                {"Grade2", 3500},
                                                {"Grade3", 5500},
                                                {"Grade4", 8500},
                                                {"Grade5", 12000},
                                                {"Grade6", 17500},
                                                {"Grade7", 26000},
                                                {"Grade8", 35000},
                                                {"Grade9", 50000},
                                                {"Grade10", 85000}}))
QV_DEFINE_NAME_TABLE(HylLeaderboardPlatformFilter, Counted({"All", "Platform"}))
QV_DEFINE_NAME_TABLE(HylSynchronisationEvents, Counted({"HaveVoted", "RecieveAllPlayerVote", "RallyResultReady"}, 4))

HylGrade HylGetGrade(int64_t points) {
  // The end row's threshold is 0: only the grades before it count.
  const uint32_t grades = HylGrade::GetCount() - 1;
  uint32_t grade = 0;
  while (grade + 1 < grades && points >= int64_t(HylGrade(grade + 1).GetData())) ++grade;
  return HylGrade(grade);
}

int64_t HylGetPointsToNextGrade(int64_t points) {
  const HylGrade next(HylGetGrade(points).GetIndex() + 1);
  // On the end row the data is 0, so nothing is needed at the highest grade.
  return next.GetData() == 0 ? 0 : int64_t(next.GetData()) - points;
}
