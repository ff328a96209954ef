#include "game/enums/game_mode_enums.h"

#include "game/enums/enum_rows.h"

using HylEnumRows::Counted;
using HylEnumRows::CountedWithData;

QV_DEFINE_NAME_TABLE(HylGameMode, Counted({"NONE", "TUTORIAL", "QUICKRACE", "CAREER", "CONTESTS", "SPLITSCREEN",
                                           "HOTSEAT", "ONLINE_MULTIPLAYER", "ONLINE_EVENT", "CLUB_EVENT"}))
QV_DEFINE_NAME_TABLE(HylGameplayMode, Counted({"NONE", "RALLY", "CHRONO", "FREEROAMING", "EXTREMECONDITION"}))
QV_DEFINE_NAME_TABLE(HylMainMenuMode, Counted({"Career", "Quickplay", "Season", "Freeroaming", "Training", "Online",
                                               "Weekly", "Esport", "SplitScreen", "Contests"}))
QV_DEFINE_NAME_TABLE(HylGameModeInfoType,
                     Counted({"QUICKPLAY", "RALLY", "EXTREME", "HISTORIC", "FREEROAMING", "TRAINING",
                              "MANUFACTURER_CHALLENGE", "MANUFACTURER_TRYOUT", "SERVICE_PARK", "BURNIN", "CAREER",
                              "SPLITSCREEN", "ONLINE_MULTIPLAYER", "LEADERBOARD", "CONTESTS"}))
QV_DEFINE_NAME_TABLE(HylDifficulty, Counted({"EASY", "MEDIUM", "HARD", "EXPERT"}))
QV_DEFINE_NAME_TABLE(HylDamageDifficulty, Counted({"VISUAL", "EASY", "MEDIUM", "HARD", "EXPERT"}))
QV_DEFINE_NAME_TABLE(HylChampionships, CountedWithData({{"HYL", 479},
                                                        {"HYL2", 480},
                                                        {"HYL3", 484},
                                                        {"JHYL", 476},
                                                        {"Legend", 478},
                                                        {"Bonus", 482}}))
QV_DEFINE_NAME_TABLE(HylCarCategory,
                     CountedWithData({{"HYL", 479}, {"HYL2", 481}, {"JHYL", 476}, {"Legend", 478}, {"Bonus", 482}}))
QV_DEFINE_NAME_TABLE(HYLLegendCategory,
                     Counted({"Stratos", "Fulvia", "Delta", "Lancia037", "AlpineA110", "PorscheGT3", "EscortMkII",
                              "Polo2016", "Proton", "CitroenXsara", "CitroenC3HYL", "FordFocus", "ToyotaCorolla",
                              "AudiQuattro", "ToyotaGR4"}))
QV_DEFINE_NAME_TABLE(HylContentType,
                     CountedWithData({{"MASTER", 1}, {"PATCH_D1", 2}, {"PATCH_M1", 4}, {"PATCH_M2", 8}}))
