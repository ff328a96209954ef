// The value objects of the game's enumerations and each table's own edge
// cases: rows looked up by name, value and index, text ids and other data.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/bitfield.h"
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
#include "tests/game/enums/enum_catalogue.h"

using Arvenne::Core::StringEnumeration;
using Arvenne::Core::StringEnumerator;

namespace {

constexpr uint32_t c_uiNoRow = StringEnumeration::c_uiInvalidIndex;

// One row looked up by name: its value, data and index.
struct NamedCase {
  const char* pClass;
  const char* pName;
  int iValue;
  uint64_t uiData;
  uint32_t uiIndex;
};

void CheckNamed(const NamedCase& c) {
  SCOPED_TRACE(std::string(c.pClass) + " " + c.pName);
  const HylEnumTest::EnumCase* table = HylEnumTest::FindCase(c.pClass);
  ASSERT_NE(table, nullptr);
  const StringEnumerator* row = table->pFindName(c.pName);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row - table->pStart(), std::ptrdiff_t(c.uiIndex));
  EXPECT_EQ(row->m_iValue, c.iValue);
  EXPECT_EQ(row->m_uiData, c.uiData);
}

TEST(GameEnumValues, ANewValueObjectIsOnTheFirstRowAndReadsIt) {
  const HylGameMode mode;
  EXPECT_EQ(mode.GetIndex(), 0u);
  EXPECT_STREQ(mode.GetName(), "NONE");
  EXPECT_EQ(mode.GetIntValue(), 0);
  // Made on a row to read that row.
  const HylChampionships hyl2(1u);
  EXPECT_STREQ(hyl2.GetName(), "HYL2");
  EXPECT_STREQ(hyl2.GetDescription(), "HYL2");
  EXPECT_EQ(hyl2.GetData(), 480u);
  EXPECT_EQ(int(hyl2), 1);
  // Values compare by index.
  EXPECT_TRUE(HylDifficulty(0u) < HylDifficulty(3u));
  EXPECT_TRUE(HylDifficulty(3u) > HylDifficulty(0u));
  EXPECT_TRUE(HylDifficulty(1u) != HylDifficulty(2u));
}

TEST(GameEnumValues, AssigningAValueSelectsItsFirstRowOrNone) {
  struct Case {
    const char* what;
    uint32_t index;
    bool valid, set;
    int value;
    const char* name;
  };
  auto probe = [](const char* what, const StringEnumeration& e, int value) {
    return Case{what, e.GetIndex(), e.CheckEnumIsValid(), e.IsSet(), value, e.GetName()};
  };
  HylGameplayMode gameplay;
  gameplay = 7;  // no row has 7
  HylGameplayMode unset;
  unset = 5;  // the end row: the race manager's "not chosen yet"
  HylDamageDifficulty damage;
  damage = 2;
  HylForcePauseReason pause;
  pause = 2;  // the flag row of the focus comes before the end row
  HylForcePauseReason controller;
  controller = 1;  // its own bit number comes before the mask row
  const Case cases[] = {
      probe("gameplay 7", gameplay, gameplay.GetIntValue()),
      probe("gameplay 5", unset, unset.GetIntValue()),
      probe("damage 2", damage, damage.GetIntValue()),
      probe("pause 2", pause, pause.GetIntValue()),
      probe("pause 1", controller, controller.GetIntValue()),
  };
  const Case expected[] = {
      {"gameplay 7", c_uiNoRow, false, false, -1, nullptr},
      {"gameplay 5", 5, true, true, 5, "The end"},
      {"damage 2", 2, true, true, 2, "MEDIUM"},
      {"pause 2", 4, true, true, 2, "E_FORCE_PAUSE_FOCUS_LOST_FLAG"},
      {"pause 1", 1, true, true, 1, "E_FORCE_PAUSE_CONTROLLER_LOST_FLAG"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(expected[i].what);
    EXPECT_EQ(cases[i].index, expected[i].index);
    EXPECT_EQ(cases[i].valid, expected[i].valid);
    EXPECT_EQ(cases[i].set, expected[i].set);
    EXPECT_EQ(cases[i].value, expected[i].value);
    if (expected[i].name) {
      EXPECT_STREQ(cases[i].name, expected[i].name);
    } else {
      EXPECT_EQ(cases[i].name, nullptr);
    }
  }
  // Assigning from a value object copies its row.
  HylGameplayMode copy = unset;
  EXPECT_EQ(copy.GetIndex(), 5u);
}

TEST(GameEnumValues, IndicesPastTheTableReadNothing) {
  // The end row is a row; one past it and "no row" read nothing.
  const HylDamageDifficulty end(5u);
  EXPECT_TRUE(end.CheckEnumIsValid());
  EXPECT_STREQ(end.GetName(), "The end");
  EXPECT_EQ(end.GetIntValue(), 5);
  for (uint32_t index : {6u, c_uiNoRow}) {
    SCOPED_TRACE(index);
    const HylDamageDifficulty none(index);
    EXPECT_FALSE(none.IsSet());
    EXPECT_EQ(none.GetName(), nullptr);
    EXPECT_STREQ(none.c_str(), "");
    EXPECT_EQ(none.GetDescription(), nullptr);
    EXPECT_EQ(none.GetData(), 0u);
    EXPECT_EQ(none.GetIntValue(), -1);
    EXPECT_EQ(int(none), -1);
  }
  EXPECT_TRUE(HylDamageDifficulty(6u).CheckEnumIsValid());  // where an iteration ends
  EXPECT_FALSE(HylDamageDifficulty(c_uiNoRow).CheckEnumIsValid());
}

TEST(GameEnumValues, StepsCountWithoutWrapping) {
  HylDifficulty difficulty(3u);
  ++difficulty;
  EXPECT_EQ(difficulty.GetIndex(), 4u);
  EXPECT_STREQ(difficulty.GetName(), "The end");
  ++difficulty;
  EXPECT_EQ(difficulty.GetIndex(), 5u);
  EXPECT_EQ(difficulty.GetName(), nullptr);
  --difficulty;
  EXPECT_EQ(difficulty.GetIndex(), 4u);
  // Stepping a whole table as the configuration readers do, end row skipped.
  int rows = 0;
  for (HylTyrePosition wheel; wheel.GetIndex() < wheel.GetElementCount() - 1; ++wheel) ++rows;
  EXPECT_EQ(rows, 4);
}

TEST(GameEnumValues, LookupsByNameIgnoreCaseAndSetValueKeepsTheRowOnAMiss) {
  HylChampionships championship;
  EXPECT_TRUE(championship.SetValue("hyl2"));
  EXPECT_STREQ(championship.GetName(), "HYL2");
  EXPECT_FALSE(championship.SetValue("HYL4"));
  EXPECT_STREQ(championship.GetName(), "HYL2");
  EXPECT_EQ(championship.FindElement("nothing"), nullptr);
  EXPECT_EQ(HylChampionships::FromName("legend").GetIntValue(), 4);
  EXPECT_EQ(HylChampionships::FromName("HYL4").GetIndex(), c_uiNoRow);
  EXPECT_STREQ(HylChampionships::FromValue(6).GetName(), "The end");
}

TEST(GameEnumValues, ModesChampionshipsCategoriesAndContent) {
  const NamedCase cases[] = {
      {"HylChampionships", "hyl2", 1, 480, 1},
      {"HylChampionships", "HYL3", 2, 484, 2},
      {"HylChampionships", "The end", 6, 0, 6},
      {"HylCarCategory", "HYL2", 1, 481, 1},
      {"HylCarCategory", "Bonus", 4, 482, 4},
      {"HylContentType", "MASTER", 0, 1, 0},
      {"HylContentType", "PATCH_D1", 1, 2, 1},
      {"HylContentType", "PATCH_M1", 2, 4, 2},
      {"HylContentType", "PATCH_M2", 3, 8, 3},
      {"HylMainMenuMode", "Contests", 9, 0, 9},
      {"HylGameModeInfoType", "LEADERBOARD", 13, 0, 13},
      {"HYLLegendCategory", "TOYOTAGR4", 14, 0, 14},
  };
  for (const NamedCase& c : cases) CheckNamed(c);
  EXPECT_EQ(HylCarCategory::FindName("HYL3"), nullptr);
  // The content types' data make a mask: 5 holds MASTER and PATCH_M1.
  std::string held;
  for (HylContentType type; type.GetIndex() < type.GetElementCount() - 1; ++type)
    if (type.GetData() & 5u) held += std::string(type.GetName()) + " ";
  EXPECT_EQ(held, "MASTER PATCH_M1 ");
}

TEST(GameEnumValues, CarsTuningRepairsAndTyres) {
  const NamedCase cases[] = {
      {"HylCarShape", "Sample_Rally_2020", 3, 399, 3},
      {"HylCarShape", "The end", 25, 0, 25},
      {"HylCarTuningCategory", "Suspensions", 0, 2319, 0},
      {"HylRepairPart", "Suspension", 1, 2319, 1},
      {"HylRepairPart", "Tyres", 11, 2326, 11},
      {"HylCarTuningParameter", "Gear6Ratio", 32, 0, 32},
      {"HylCarTuningParameter", "The end", 33, 0, 33},
      {"HylDynaModifierProp", "TurboActivated", 9, 0, 9},
      {"HylTyreType", "TYPE_GRAVEL", 1, 3617, 1},
      {"HylTyreCompound", "WET", 4, 3810, 4},
      {"HylTyreCompound", "eCompoundCount", 5, 0, 5},
      {"HylTyreCompound", "eCompoundUndef", 6, 0, 6},
      {"HylTyrePosition", "REAR_LEFT_WHEEL", 2, 0, 2},
      {"HylWheelDrive", "RearPropulsion", 2, 0, 2},
  };
  for (const NamedCase& c : cases) CheckNamed(c);
  // A car record that read no shape keeps the end row.
  HylCarShape shape;
  shape = 25;
  EXPECT_STREQ(shape.GetName(), "The end");
  // The models' display names: 396 on for the first twenty, 4007 on after.
  for (HylCarShape model; model.GetIndex() < 25; ++model) {
    SCOPED_TRACE(model.GetName());
    const uint64_t id = model.GetData();
    EXPECT_TRUE(model.GetIndex() < 20 ? (id >= 396 && id <= 416) : (id >= 4007 && id <= 4027));
  }
}

TEST(GameEnumValues, SurfacesWeatherAndTimeOfDay) {
  const NamedCase cases[] = {
      {"HylSurfaceTypes", "METALSTATIC", 38, 0, 38},
      {"HylSurfaceTypes", "PUDDLE", 36, 0, 36},
      {"HylSurfaceTypes", "The end", 39, 0, 39},
      {"HylTimeOfDay", "Noon", 1, 3718, 1},
      {"HylTimeOfDay", "Evening", 2, 3716, 2},
      {"HylWeather", "Snow", 7, 0, 7},
      {"HylWeatherType", "Snow", 1, 0, 1},
      {"HylWeatherScenarioType", "Random", 2, 0, 2},
      {"HylWeatherScenarioFilter", "Random", 1, 0, 1},
  };
  for (const NamedCase& c : cases) CheckNamed(c);
  // A wet surface is the dry one's name after WET, an off-road one the name
  // before OFF, wherever the table has both.
  for (HylSurfaceTypes surface; surface.GetIndex() < surface.GetElementCount() - 1; ++surface) {
    const std::string name = surface.GetName();
    if (name.rfind("WET", 0) == 0) {
      EXPECT_NE(HylSurfaceTypes::FindName(name.substr(3).c_str()), nullptr) << name;
    }
    if (name.size() > 3 && name.compare(name.size() - 3, 3, "OFF") == 0) {
      EXPECT_NE(HylSurfaceTypes::FindName(name.substr(0, name.size() - 3).c_str()), nullptr) << name;
    }
  }
}

TEST(GameEnumValues, RaceStagesPaceNotesAndCameraViews) {
  const NamedCase cases[] = {
      {"HylRaceInfoEvent", "Race End2", 2, 0, 2},
      {"HylRaceInfoEvent", "career weekevent start", 4, 0, 4},
      {"GameCameraViews", "#Scenaric", 8, 0, 8},
      {"GameCameraViews", "Top", 21, 0, 21},
      {"GameCameraViews", "eGameCameraCount", 22, 0, 22},
      {"GameCameraViews", "eGameCameraUndef", 23, 0, 23},
      {"HylStageVariant", "SSS", 10, 0, 10},
      {"HylStageVariant", "ES", 11, 0, 11},
      {"HylStageVariant", "ESR", 12, 0, 12},
      {"HylStageTypes", "SS", 1, 0, 1},
      {"HylPaceNoteCategory", "hairpin", 1, 0, 1},
      {"HylRaceOutcome", "Lose", 1, 0, 1},
  };
  for (const NamedCase& c : cases) CheckNamed(c);
  EXPECT_EQ(HylRaceInfoEvent::FindName("Race End"), nullptr);
}

TEST(GameEnumValues, AccomplishmentsCarryTheirDescriptors) {
  struct Case {
    const char* name;
    uint32_t platform, target, step;
  };
  constexpr uint32_t none = HylAccomplishmentDesc::c_uiNone;
  const Case cases[] = {
      {"eNEW_CAREER", 1, none, none},
      {"eWIN_25_STAGES", 2, 25, 2},
      {"eWIN_HYL1", 10, none, none},
      {"eREACH_LEVEL_10", 24, 10, 5},
      {"eHAVE_4_LEGENDAIRY_CARD", 29, none, none},
      {"eSWITCH_3_TEAMS", 30, 3, none},
      {"eDO_25_CALENDAR_EVENTS", 32, 25, 5},
      {"eDRIVE_200KM", 37, 200000, 20000},
      {"eDRIVE_1000KM", 39, 1000000, 100000},
      {"eJUMP_30M", 41, 30, none},
      {"eWIN_STAGE_WHITOUT_REP", 42, none, none},
      {"ePLAY_STAGE_MULTI_ONLINE", 43, none, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HylAccomplishmentId id = HylAccomplishmentId::FromName(c.name);
    ASSERT_TRUE(id.IsSet());
    const HylAccomplishmentDesc* desc = HylGetAccomplishmentDesc(id);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->iTitleTextId, 4559);
    EXPECT_EQ(desc->iSecondTextId, 4559);
    EXPECT_EQ(desc->uiPlatformId, c.platform);
    EXPECT_EQ(desc->uiTarget, c.target);
    EXPECT_EQ(desc->uiStep, c.step);
  }
  // Every row has its own descriptor, numbered from 1; the end row and no
  // row have none.
  for (HylAccomplishmentId id; id.GetIndex() < 43; ++id) {
    const HylAccomplishmentDesc* desc = HylGetAccomplishmentDesc(id);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(desc->uiPlatformId, id.GetIndex() + 1);
  }
  EXPECT_EQ(HylGetAccomplishmentDesc(HylAccomplishmentId(43u)), nullptr);
  EXPECT_EQ(HylGetAccomplishmentDesc(HylAccomplishmentId(c_uiNoRow)), nullptr);
  // The season calendar's rallies fill rows 10 to 22.
  for (uint32_t row = 10; row <= 22; ++row) {
    const std::string name = HylAccomplishmentId(row).GetName();
    EXPECT_EQ(name.rfind("eWIN_", 0), 0u) << name;
  }
}

TEST(GameEnumValues, NationalitiesTeamsAndManufacturers) {
  const NamedCase cases[] = {
      {"HylNationality", "WORLD", 83, 0, 83},
      {"HylNationality", "GB", 8, 0, 8},
      {"HylNationality", "gb", 8, 0, 8},
      {"HylNationality", "ZI", 76, 0, 76},
      {"HylNationality", "AFRICA", 77, 0, 77},
      {"HylTeamDriversId", "ePlayableTeamsEND", 103, 0, 103},
      {"HylTeamDriversId", "eTeamCount", 224, 0, 224},
      {"HylTeamDriversId", "eTeamUndef", 225, 0, 225},
      {"HylManufacturersId", "eHYLPromoter", 5, 0, 5},
      {"HylManufacturersId", "eManufacturerUndef", 16, 0, 16},
      {"HylTrainingCategory", "CategoryD", 3, 0, 3},
  };
  for (const NamedCase& c : cases) CheckNamed(c);
  // The teams' blocks: drivers' teams, the fifteen legend and bonus cars'
  // teams twice, the end of the playable teams, nine legend models and six
  // other models with eight filler teams each.
  auto name = [](uint32_t index) { return std::string(HylTeamDriversId(index).GetName()); };
  for (uint32_t i = 0; i < 73; ++i) EXPECT_EQ(name(i).rfind("eTeam", 0), 0u) << name(i);
  for (uint32_t i = 73; i < 88; ++i) {
    EXPECT_EQ(name(i).rfind("eTeam", 0), 0u) << name(i);
    EXPECT_EQ(name(i + 15), name(i) + "_2");
  }
  for (uint32_t i = 104; i < 176; ++i) {
    EXPECT_EQ(name(i).rfind("eFake", 0), 0u) << name(i);
    EXPECT_EQ(name(i).substr(name(i).size() - 3), "_0" + std::to_string((i - 104) % 8 + 1)) << name(i);
  }
  for (uint32_t i = 176; i < 224; ++i) {
    EXPECT_EQ(name(i).rfind("eTeamFake", 0), 0u) << name(i);
    EXPECT_EQ(name(i).substr(name(i).size() - 3), "_0" + std::to_string((i - 176) % 8 + 1)) << name(i);
  }
  // The legend cars' teams are named after the legend categories.
  EXPECT_NE(name(73).find(HYLLegendCategory(0u).GetName()), std::string::npos);
  EXPECT_NE(name(87).find(HYLLegendCategory(14u).GetName()), std::string::npos);
}

TEST(GameEnumValues, FlagTablesNameBitsAndMasks) {
  const NamedCase cases[] = {
      {"HylSelectiveLoadMask", "ES1", 0, 1, 0},
      {"HylSelectiveLoadMask", "ES1_FLAG", 1, 0, 1},
      {"HylSelectiveLoadMask", "ES1_IMPL", 0, 0, 2},
      {"HylSelectiveLoadMask", "ES1R", 1, 2, 3},
      {"HylSelectiveLoadMask", "SS1", 4, 16, 12},
      {"HylSelectiveLoadMask", "SS1_FLAG", 16, 0, 13},
      {"HylSelectiveLoadMask", "SS1_IMPL", 4, 0, 14},
      {"HylSelectiveLoadMask", "Podium", 19, 1u << 19, 57},
      {"HylSelectiveLoadMask", "TimeNight_FLAG", 1 << 27, 0, 82},
      {"HylSelectiveLoadMask", "NotInRuntime", 31, 0x80000000u, 93},
      {"HylSelectiveLoadMask", "NotInRuntime_FLAG", -2147483647 - 1, 0, 94},
      {"HylSelectiveLoadMask", "The end", 32, 0, 96},
      {"HylForcePauseReason", "E_FORCE_PAUSE_FOCUS_LOST", 1, 2, 3},
      {"HylForcePauseReason", "E_FORCE_PAUSE_FOCUS_LOST_FLAG", 2, 0, 4},
      {"HylEventRestriction", "E_ONLY_ONE_TABLE", 2, 4, 6},
      {"HylEventRestriction", "E_ONLY_ONE_TABLE_FLAG", 4, 0, 7},
      {"HylWheelId", "rear_right_wheel", 3, 0, 3},
      {"HylCarPartGroup", "Brakes", 7, 0, 7},
      {"HylPodiumState", "PodiumShowSeasonRanking", 6, 0, 6},
  };
  for (const NamedCase& c : cases) CheckNamed(c);
  // A bit set named by the stage variants lists the flag rows only.
  const Arvenne::Core::Bitfield variants(0x30u, &HylSelectiveLoadMask::s_oFlags);
  EXPECT_EQ(variants.GetAvailableFlags().size(), 32u);
  EXPECT_EQ(HylSelectiveLoadMask::s_oFlags.GetIndex(), 0u);
  EXPECT_EQ(HylForcePauseReason::s_oFlags.GetElementCount(), 7u);
  EXPECT_EQ(HylEventRestriction::s_oFlags.GetElementCount(), 10u);
}

TEST(GameEnumValues, MenusScreensAndTheDriverCard) {
  const NamedCase cases[] = {
      {"HylMenuStateID", "GameModeInfosScreen", 59, 0, 59},
      {"HylMenuStateID", "ClubsDetailsScreen", 81, 0, 81},
      {"HylMenuStateID", "eMenuStateCount", 82, 0, 82},
      {"HylMenuStateID", "eMenuStateUndef", 83, 0, 83},
      {"HylMenuStateID", "The end", 84, 0, 84},
      {"HylMenuEntryId", "eMenuEntryUndef", 87, 0, 87},
      {"HylMenuEntryId", "eGameTutorial", 86, 0, 86},
      {"HylCarPreviewScene", "Unused", -1, 0, 0},
      {"HylCarPreviewScene", "CarTuning", 3, 0, 4},
      {"HylCarPreviewScene", "The end", 5, 0, 6},
      {"HylDriverTitle", "rally fan", 16, 3736, 16},
      {"HylDriverTitle", "RALLY FAN", 16, 3736, 16},
      {"HylDriverTitle", "Beginner", 11, 3731, 11},
      {"HylDriverTitle", "Co-Driver", 19, 3739, 19},
      {"HylCareerTutoStepTrigger", "Timer", 2, 0, 2},
      {"HylLobbySetting", "eGameVisibility", 0, 1712, 0},
      {"HylLobbySetting", "eCoDriverLanguage", 8, 4146, 8},
      {"HylNotifTriggerMode", "Equals", 2, 0, 2},
  };
  for (const NamedCase& c : cases) CheckNamed(c);
  EXPECT_EQ(HylDriverTitle::FindName("RallyFan"), nullptr);
  // The car preview's values run from -1: index and value differ by one.
  struct Case {
    int value;
    uint32_t index;
  };
  for (const Case c : {Case{-1, 0}, Case{0, 1}, Case{4, 5}, Case{5, 6}, Case{6, c_uiNoRow}}) {
    HylCarPreviewScene scene;
    scene = c.value;
    EXPECT_EQ(scene.GetIndex(), c.index) << c.value;
    EXPECT_EQ(scene.GetIntValue(), c.index == c_uiNoRow ? -1 : c.value) << c.value;
  }
  EXPECT_EQ(HylCarPreviewScene().GetIntValue(), -1);  // a new one is on Unused
}

TEST(GameEnumValues, CareerFlowResultsCrewAndMail) {
  const NamedCase cases[] = {
      {"HylRallyResult", "DNF", 30, 0, 30},
      {"HylRallyResult", "Rank1", 0, 0, 0},
      {"HylRallyResult", "Rank30", 29, 0, 29},
      {"HylHistoricResult", "Rank20", 19, 0, 19},
      {"HylHistoricResult", "DNF", 20, 0, 20},
      {"HylCareerState", "The end", 13, 0, 13},
      {"HylRestingResult", "Success", 0, 0, 0},
      {"HylBurnInResult", "The end", 1, 0, 1},
      {"HylCareerEventType", "ManufacturerChallenge", 6, 0, 6},
      {"HylCareerMailLabel", "Medias", 1, 0, 1},
      {"HylCareerMailLabel", "All", 0, 0, 0},
      {"HylCareerMailId", "NewManufacturer", 20, 0, 20},
      {"HylCareerMailId", "SeasonReport", 35, 0, 35},
      {"HylCareerMailId", "HighMorale", 41, 0, 41},
      {"HylObjectiveCategory", "PowerStagePoint", 19, 0, 19},
      {"HylObjectiveCategory", "The end", 20, 0, 20},
      {"HylSkillCarGameplay", "SoftTyresEffectiveness", 32, 0, 32},
      {"HylSkillCareerGameplay", "RareEventChanceCounter", 35, 0, 35},
      {"HylCrewSkill", "Eng_AugEarnExp", 7, 0, 7},
  };
  for (const NamedCase& c : cases) CheckNamed(c);
  EXPECT_EQ(HylRallyResult::FindName("Rank31"), nullptr);
  EXPECT_EQ(HylRallyResult::FindName("Rank0"), nullptr);
  // An objective's category is one of the twenty before the end row.
  HylObjectiveCategory category;
  category = 20;
  EXPECT_STREQ(category.GetName(), "The end");
  // The calendar announcements hold rows 21 to 34, each with a country.
  for (uint32_t row = 21; row <= 34; ++row) {
    const std::string name = HylCareerMailId(row).GetName();
    ASSERT_EQ(name.rfind("NextRallyeInfo", 0), 0u) << name;
    EXPECT_NE(HylNationality::FindName(name.substr(14).c_str()), nullptr) << name;
    EXPECT_EQ(name.size(), 16u) << name;
  }
}

TEST(GameEnumValues, ForceFeedbackAndVibration) {
  const NamedCase cases[] = {
      {"HylVibrationMotor", "LowFrequency", 0, 1, 0},
      {"HylVibrationMotor", "RightTrigger", 3, 4, 3},
      {"HylVibrationMotor", "The end", 4, 0, 4},
      {"HylFFBSoftwareParameter", "SelfCenterFade", 6, 0, 6},
      {"HylFFBStrength", "OverallVibration", 5, 0, 5},
      {"HylFFBHardwareParameter", "VibrationBrakePedal", 5, 0, 5},
      {"HylVibrationEvent", "Collision", 8, 0, 8},
  };
  for (const NamedCase& c : cases) CheckNamed(c);
  // The readers step from value 0 to the row before the end row.
  std::string keys;
  for (HylFFBTestItem item; item.GetIndex() < item.GetElementCount() - 1; ++item) keys += item.c_str() + std::string(" ");
  EXPECT_EQ(keys, "eTestVibration eTestForces eWheelMaxAngle ");
}

TEST(GameEnumValues, OnlineRequestsClubsBadgesAndGrades) {
  const NamedCase cases[] = {
      {"HylChallengeRequest", "/challenges/getPastChallenges", 1, 0, 1},
      {"HylChallengeRequest", "/news/getActiveNews", 10, 0, 10},
      {"HylClubRequest", "/clubs/deleteChallenge", 11, 0, 11},
      {"HylChallengeError", "E_SERVERTIME_NOT_VALIDE", 11, 0, 11},
      {"HylClubChampionship", "E_HYL2_3", 2, 481, 2},
      {"HylClubChallengeStartDelay", "E_5MIN", 0, 4465, 0},
      {"HylBadge", "NotRanked", 1, 612, 1},
      {"HylBadge", "DriversChampion", 7, 772, 7},
      {"HylGrade", "Grade10", 10, 85000, 10},
      {"HylSynchronisationEvents", "HaveVoted", 4, 0, 0},
      {"HylSynchronisationEvents", "The end", 7, 0, 3},
      {"HylOnlineEventType", "The end", 5, 0, 5},
  };
  for (const NamedCase& c : cases) CheckNamed(c);
  for (uint32_t request : {1u, 2u, 3u})
    EXPECT_STREQ(HylChallengeRequest(request).GetName(), "/challenges/getPastChallenges");
  // The synchronisation events continue the engine's four.
  HylSynchronisationEvents event;
  event = 3;
  EXPECT_EQ(event.GetIndex(), c_uiNoRow);
  event = 4;
  EXPECT_EQ(event.GetIndex(), 0u);
  EXPECT_EQ(HylSynchronisationEvents().GetIntValue(), 4);
  // A grade is the highest whose threshold the points reach.
  struct Grade {
    int64_t points;
    const char* grade;
    int64_t needed;
  };
  const Grade grades[] = {{-10, "Grade0", 1510},  {0, "Grade0", 1500},         {1499, "Grade0", 1},
                          {1500, "Grade1", 2000}, {84999, "Grade9", 1},        {85000, "Grade10", 0},
                          {200000, "Grade10", 0}, {int64_t(1) << 40, "Grade10", 0}};
  for (const Grade& g : grades) {
    SCOPED_TRACE(g.points);
    EXPECT_STREQ(HylGetGrade(g.points).GetName(), g.grade);
    EXPECT_EQ(HylGetPointsToNextGrade(g.points), g.needed);
  }
}

TEST(GameEnumValues, TutorialsStatisticsAndRaceInformation) {
  const NamedCase cases[] = {
      {"HylRaceInfoField", "Weather Scenario", 9, 0, 9},
      {"HylRaceInfoField", "TestArea Time", 57, 0, 57},
      {"HylRaceInfoField", "skilltree crew", 49, 0, 49},
      {"HylTutorialStep", "End", 7, 0, 7},
      {"HylTutorialStep", "QuickPlayDrivingTest", 8, 0, 8},
      {"HylStatId", "eTotalTimeBrake", 63, 0, 63},
      {"HylStatId", "The end", 64, 0, 64},
      {"HylCoreGPTutoStep", "E_DONE", 8, 0, 8},
      {"HylCoreGPAdvancedTutoStep", "E_DONE", 2, 0, 2},
  };
  for (const NamedCase& c : cases) CheckNamed(c);
  // The field names with a space, as they are reported.
  std::string spaced;
  for (HylRaceInfoField field; field.GetIndex() < field.GetElementCount() - 1; ++field)
    if (std::string(field.GetName()).find(' ') != std::string::npos) spaced += std::to_string(field.GetIntValue()) + " ";
  EXPECT_EQ(spaced, "9 47 48 49 50 51 52 53 54 55 56 57 ");
}

TEST(GameEnumValues, CamerasCutScenesAndPhotoMode) {
  const NamedCase cases[] = {
      {"HylPaceNoteWord", "", 0, 0, 0},
      {"HylPaceNoteWord", "HAIRPIN_LEFT", 8, 0, 8},
      {"HylPaceNoteWord", "HAIRPIN_RIGHT", 18, 0, 18},
      {"HylPaceNoteWord", "square_left", 5, 0, 5},
      {"HylCutSceneCameraType", "Animated", 18, 0, 18},
      {"HylCutSceneCameraType", "Fixed", 19, 0, 19},
      {"HylCutSceneCameraType", "eCameraCutSceneUndef", 21, 0, 21},
      {"HylCurveStopReason", "Direction changed", 1, 0, 1},
      {"HylPhotoBorderColor", "eNone", 0, 4524, 0},
      {"HylPhotoLogoPosition", "eNone", 0, 4524, 0},
      {"HylPhotoCameraControl", "RollAngle", 6, 4482, 6},
      {"HylCameraTargetOffsetMode", "CarMaxDistance", 1, 0, 1},
  };
  for (const NamedCase& c : cases) CheckNamed(c);
  // The rows with the empty name.
  std::string empty;
  for (HylPaceNoteWord word; word.GetIndex() < word.GetElementCount(); ++word)
    if (!*word.GetName()) empty += std::to_string(word.GetIndex()) + " ";
  EXPECT_EQ(empty, "0 9 10 19 20 24 ");
  // The cut-scene cameras begin with the car views, value for value.
  for (uint32_t i = 0; i < 18; ++i) {
    EXPECT_STREQ(HylCutSceneCameraType(i).GetName(), HylCutSceneCarView(i).GetName());
    EXPECT_EQ(HylCutSceneCameraType(i).GetIntValue(), HylCutSceneCarView(i).GetIntValue());
  }
  // No camera type creates a parameter record until the cameras exist.
  for (HylCameraViewType type; type.IsSet(); ++type) EXPECT_EQ(type.GetData(), 0u) << type.GetName();
}

TEST(GameEnumValues, SoundsParticlesAndImpactMaterials) {
  const NamedCase cases[] = {
      {"HylGuiSound", "GUI/Pop-up", 11, 0, 11},
      {"HylGuiSound", "GUI/Set", 4, 0, 4},
      {"HylGuiSound", "GUI/MainMoveHorizontal", 1, 0, 1},
      {"HylMusic", "MUSIC/Menu", 1, 0, 1},
      {"HylImpactMaterial", "All", 0, 0xFFFFFFFFu, 0},
      {"HylImpactMaterial", "Tarmac", 10, 0x4000, 10},
      {"HylImpactMaterial", "Ice", 13, 0x40000, 13},
      {"HylImpactMaterial", "The end", 14, 0, 14},
      {"HylParticleSpawner", "PARTICLES/VEHICLE/IMPACTS/V_VehiculeDebris.PKFX/Spawner", 40, 1, 40},
      {"HylParticleSpawner", "PARTICLES/VEHICLE/IMPACTS/V_CHASSIS_FRICTIONS.PKFX/Spawner", 8, 20, 8},
      {"HylParticleSpawner", "PARTICLES/VEHICLE/MULTISURFACES/V_Wheel_FX.PKFX/Spawner", 3, 4, 3},
      {"HylBaseDirtWetMapSlot", "BaseDirtWetStructMap", 2, 0, 2},
  };
  for (const NamedCase& c : cases) CheckNamed(c);
  EXPECT_STREQ(HylGuiSound(32u).GetName(), "GUI/Pop-up");
  // Rows 3 to 5 are one spawner as three kinds, each with its own pool.
  EXPECT_EQ(HylParticleSpawner(5u).GetData(), 8u);
  EXPECT_STREQ(HylParticleSpawner(5u).GetName(), HylParticleSpawner(3u).GetName());
  EXPECT_STREQ(HylParticleSpawner(29u).GetName(), "PARTICLES/VEHICLE/Multisurfaces/V_MUDDECAL.PKFX/Spawner");
  EXPECT_STREQ(HylParticleSpawner(37u).GetName(), "PARTICLES/VEHICLE/IMPACTS/V_IMPACT_LIGHT.pkfx/Spawner");
  // A material matches an impact sharing a bit: All every material, the end
  // row none.
  const uint64_t gravel = HylImpactMaterial::FromName("Gravel").GetData();
  EXPECT_NE(HylImpactMaterial::FromName("All").GetData() & gravel, 0u);
  EXPECT_EQ(HylImpactMaterial(14u).GetData() & gravel, 0u);
  uint64_t all = 0;
  for (HylImpactMaterial m(1u); m.GetIndex() < 14; ++m) {
    EXPECT_EQ(all & m.GetData(), 0u) << m.GetName();  // one bit each, none shared
    all |= m.GetData();
  }
  EXPECT_EQ(all, 0x5DFF0u);
}

}  // namespace
