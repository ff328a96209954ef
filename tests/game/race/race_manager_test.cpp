// The race manager's start-up over the sample data and over changed tuning
// files, its step among the game's managers, and the team tables.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/result.h"
#include "game/application/hyl_game_steps.h"
#include "tests/game/race/race_manager_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using RaceManagerTest::RaceManagerFixture;
using RaceManagerTest::ReadSample;

class RaceManagerCreate : public RaceManagerFixture {};

TEST_F(RaceManagerCreate, LoadsTheSampleDatabase) {
  MountSampleData();
  LogCapture log;
  EXPECT_EQ(HylRaceManager::GetInstance(), nullptr);
  ASSERT_EQ(CreateManager(), 0) << log.Take();
  EXPECT_TRUE(log.Errors().empty()) << log.Take();
  HylRaceManager& manager = Manager();
  EXPECT_EQ(HylRaceManager::GetInstance(), &manager);
  EXPECT_EQ(HylFactoryContext::Get(), static_cast<HylFactoryContext*>(&manager));

  // The ghost car's value in the car enumeration ("Ghost" sorts first).
  const Arvenne::Core::StringEnumerator* ghost = manager.GetCars().FindEnumerator("Ghost");
  ASSERT_NE(ghost, nullptr);
  EXPECT_EQ(manager.GetGhostCarIndex(), ghost->m_iValue);
  EXPECT_EQ(manager.GetGhostCarIndex(), 0);

  // The developer profile: its name, its car and that car's tarmac tyre.
  EXPECT_TRUE(manager.GetDevPlayerName() == Arvenne::WString(u"Dev Driver"));
  ASSERT_NE(manager.GetDevPlayerCar(), nullptr);
  EXPECT_STREQ(manager.GetDevPlayerCar()->GetName().c_str(), "SAMPLERALLYCAR");
  ASSERT_NE(manager.GetDevPlayerTyre(), nullptr);
  EXPECT_STREQ(manager.GetDevPlayerTyre()->GetName().c_str(), "TARMAC_SOFT");

  // The fifteen damage values, and the curves.
  for (int row = 0; row < 3; ++row)
    for (int d = 0; d < HylRaceManager::c_iDifficultyCount; ++d)
      EXPECT_GE(manager.GetDamageSetting(row, d), 0.0f) << row << " " << d;
  EXPECT_EQ(HylDamageModel::Get().aImpactAngleRatio.size(), 3);
  EXPECT_GT(manager.GetInsideShake().fDuration, 0.0f);
  EXPECT_GT(manager.GetOutsideShake().fEndStrength, 0.0f);

  // The temporary namespaces are gone; the published tables are there.
  EXPECT_TRUE(IsGlobalNil("TempParModifiers"));
  EXPECT_TRUE(IsGlobalNil("TempHylDevPlayerProfile"));
  EXPECT_TRUE(IsGlobalNil("TempHylDamageSettings"));
  EXPECT_EQ(Evaluate("HylCarShape.Sample_Rally_2020"), 3.0);
  EXPECT_EQ(Evaluate("CarFactory.Ghost"), 0.0);
  EXPECT_EQ(Evaluate("CarFactory.SAMPLERALLYCAR"), 1.0);
  EXPECT_EQ(Evaluate("CollisionLocation.Bottom"), 13.0);
  EXPECT_EQ(Evaluate("HylTyrePosition.rear_right_wheel"), 3.0);

  // The database as the rest of the game reads it.
  EXPECT_EQ(manager.GetCarParameters().size(), 33);
  ASSERT_NE(manager.GetRallyData(0), nullptr);
  EXPECT_EQ(manager.GetRallyData(0)->m_iIndex, 0);
  EXPECT_NE(manager.GetParModifierCurve(), nullptr);
  EXPECT_NE(manager.GetImpactSounds(), nullptr);

  EXPECT_EQ(manager.Destroy(), 0);
  EXPECT_EQ(HylRaceManager::GetInstance(), nullptr);
  EXPECT_EQ(HylFactoryContext::Get(), nullptr);
  EXPECT_EQ(manager.GetImpactSounds(), nullptr);
}

TEST_F(RaceManagerCreate, SkipsTheStepsWithoutTheirReadersWithOneLineEach) {
  MountSampleData();
  LogCapture log;
  ASSERT_EQ(CreateManager(), 0);
  const std::string text = log.Take();
  for (const char* what : {"ghost buffer", "(TUNING:/GAMEPLAYSETTINGS.CFG)", "PACENOTEBLOCKS.CFG", "AIDELTATIMES.CFG",
                           "COLLIDEMODIFIERS.CFG"}) {
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
    EXPECT_EQ(count, 1u) << what << "\n" << text;
  }
}

TEST_F(RaceManagerCreate, IsAGameManagerStep) {
  EXPECT_NE(HylGameSteps::Find("HylRaceManager"), nullptr);
  EXPECT_LT(HylGameSteps::IndexOf(E_HYL_PHASE_CREATE, "HylUxManager"),
            HylGameSteps::IndexOf(E_HYL_PHASE_CREATE, "HylRaceManager"));
  EXPECT_LT(HylGameSteps::IndexOf(E_HYL_PHASE_CREATE, "HylRaceManager"),
            HylGameSteps::IndexOf(E_HYL_PHASE_CREATE, "HylWeatherManager"));
}

// Start-up over the sample files with one file changed.
struct Outcome {
  const char* name;
  const char* file;
  // The changed file starts from this sample file's text (null: its own).
  const char* source;
  // `find` replaced by `replace`; an empty `find` appends `replace`; no
  // `find` makes `replace` the whole file.
  const char* find;
  const char* replace;
  int expected;
  // What the failing step's message names (null for success).
  const char* logged;
  // Whether the steps before the damage settings all ran.
  bool reachedDamage;
};

void PrintTo(const Outcome& outcome, std::ostream* out) { *out << outcome.name; }

class RaceManagerOutcome : public RaceManagerFixture, public ::testing::WithParamInterface<Outcome> {};

TEST_P(RaceManagerOutcome, StartUpOnChangedFiles) {
  const Outcome& outcome = GetParam();
  MountSampleCopy();
  std::string text = ReadSample(outcome.source != nullptr ? outcome.source : outcome.file);
  if (outcome.find == nullptr) {
    text = outcome.replace;
  } else if (outcome.find[0] == '\0') {
    text += outcome.replace;
  } else {
    const size_t at = text.find(outcome.find);
    ASSERT_NE(at, std::string::npos) << outcome.find;
    text.replace(at, std::string(outcome.find).size(), outcome.replace);
  }
  Put(outcome.file, text);
  LogCapture log;
  EXPECT_EQ(CreateManager(), outcome.expected) << log.Take();
  if (outcome.logged != nullptr) {
    int named = 0;
    int others = 0;
    for (const std::string& error : log.Errors()) {
      if (error.find("Start-up failed") == std::string::npos) continue;
      if (error.find(outcome.logged) != std::string::npos)
        ++named;
      else
        ++others;
    }
    EXPECT_EQ(named, 1) << log.Take();
    EXPECT_EQ(others, 0) << log.Take();
  }
  if (outcome.reachedDamage) {
    EXPECT_NE(Manager().GetDevPlayerCar(), nullptr);
    EXPECT_GT(Manager().GetOutsideShake().fDuration, 0.0f);
    EXPECT_EQ(Manager().GetCarParameters().size(), 33);
  }
}

constexpr int c_iFail = Arvenne::c_iResultFail;
constexpr const char* c_szWholeFile = nullptr;
constexpr const char* c_szAppend = "";

INSTANTIATE_TEST_SUITE_P(
    Files, RaceManagerOutcome,
    ::testing::Values(
        Outcome{"BonusRallySortsBeforeABaseOne", "FACTORIES/BONUS_RALLIES.CFG", "FACTORIES/RALLIES.CFG",
                "SAMPLE_RALLY = {", "AAA_BONUS = {", c_iFail, "BONUS_RALLIES.CFG, table Rallies", false},
        Outcome{"BonusRallySortingAfterLoads", "FACTORIES/BONUS_RALLIES.CFG", "FACTORIES/RALLIES.CFG",
                "SAMPLE_RALLY = {", "ZZZ_BONUS = {", 0, nullptr, false},
        Outcome{"NoGhost", "FACTORIES/CARS.CFG", nullptr, c_szAppend, "Cars.Ghost = nil\n", c_iFail,
                "CARS.CFG, table Cars", false},
        Outcome{"ThirtyTwoCarParameters", "FACTORIES/CARPARAMETERS.CFG", nullptr, c_szAppend,
                "CarTuningParameters.FrontStrength = nil\n", c_iFail, "CARPARAMETERS.CFG", false},
        Outcome{"ThirtyFourCarParameters", "FACTORIES/CARPARAMETERS.CFG", nullptr, c_szAppend,
                "CarTuningParameters.Extra = CarTuningParameters.FrontStrength\n", c_iFail, "CARPARAMETERS.CFG",
                false},
        Outcome{"EmptyConstructors", "FACTORIES/CONSTRUCTORS.CFG", nullptr, c_szWholeFile, "Constructors = {}\n",
                c_iFail, "CONSTRUCTORS.CFG, table Constructors", false},
        Outcome{"NoFakeLegendTeams", "FACTORIES/TEAMS.CFG", nullptr, c_szAppend, "FakeLegendTeams = nil\n", c_iFail,
                "TEAMS.CFG, table FakeLegendTeams", false},
        Outcome{"ParCurveNotFromZero", "FACTORIES/RALLIES.CFG", nullptr, "{ 0, 1.2 }", "{ 0.1, 1.2 }",
                Arvenne::c_iResultFileOpen, "RALLIES.CFG, table ParModifiers", false},
        Outcome{"RallySyntaxError", "FACTORIES/RALLIES.CFG", nullptr, c_szWholeFile, "Rallies = {\n",
                Arvenne::c_iResultFail, "RALLIES.CFG, table ParModifiers", false},
        Outcome{"DamageMissingOneValue", "DAMAGESETTINGS.CFG", nullptr, "HARD = 1.3, ", "", c_iFail,
                "DAMAGESETTINGS.CFG", true},
        Outcome{"DamageMissingARatioTable", "DAMAGESETTINGS.CFG", nullptr, "BreakablesRatio =", "UnusedRatio =",
                c_iFail, "DAMAGESETTINGS.CFG", true},
        Outcome{"DamageCurveNotATable", "DAMAGESETTINGS.CFG", nullptr, c_szAppend, "ImpactMassRatio = 3\n", c_iFail,
                "DAMAGESETTINGS.CFG", true},
        Outcome{"DevProfileWithoutItsTable", "Dev_PlayerRaceProfile.cfg", nullptr, c_szWholeFile, "-- none\n", 0,
                nullptr, false},
        Outcome{"ShakeWithoutOutside", "OFFROADSHAKECAMCONFIG.CFG", nullptr, "Outside =", "Elsewhere =", c_iFail,
                "OFFROADSHAKECAMCONFIG.CFG", false}),
    [](const ::testing::TestParamInfo<Outcome>& info) { return std::string(info.param.name); });

TEST_F(RaceManagerCreate, ADevProfileWithoutItsTableKeepsTheDefaults) {
  MountSampleCopy();
  Put("Dev_PlayerRaceProfile.cfg", "Other = { Car = 1 }\n");
  ASSERT_EQ(CreateManager(), 0);
  EXPECT_TRUE(Manager().GetDevPlayerName().empty());
  EXPECT_EQ(Manager().GetDevPlayerCar(), nullptr);
  EXPECT_EQ(Manager().GetDevPlayerTyre(), nullptr);
}

// ---- team tables ---------------------------------------------------------------------

// A team record of the fixture database; the crew is the same for all.
std::string TeamEntry(const std::string& name, int teamName, int id, const std::string& car, int order,
                      const std::string& extra) {
  return "  " + name + " = Team { TeamName = " + std::to_string(teamName) + ", TeamID = " + std::to_string(id) +
         ", Car = \"" + car + "\", TeamOrderIndex = " + std::to_string(order) + extra + " },\n";
}

class RaceManagerTeams : public RaceManagerFixture {
 protected:
  void SetUp() override {
    RaceManagerFixture::SetUp();
    MountSampleCopy();
    // A second car, of the second championship, by the other maker.
    Put("FACTORIES/CARS.CFG", ReadSample("FACTORIES/CARS.CFG") +
                                  "Cars.SECONDCAR = { BaseCar = SampleRallyCar, Category = HylChampionships.HYL2, "
                                  "Constructor = \"OTHERMAKER\", Shape = HylCarShape.Sample_Rally_2020 }\n");
    std::string teams =
        "local function Team(t)\n"
        "  t.HeadQuartersChunk = 'HQ'; t.ServicePark = 'SP'; t.StickerNumber = 1; t.TeamColor = '#102030'\n"
        "  t.PilotInfo = { Country = HylNationality.FI, FirstName = L\"A\", LastName = L\"B\", Skin = 'PILOT_A' }\n"
        "  t.CopilotInfo = { Country = HylNationality.FI, FirstName = L\"C\", LastName = L\"D\" }\n"
        "  t.PilotLevel = { Global = 70, Limit = 80, Fiability = 80, LevelTarmac = 70, LevelGravel = 70,\n"
        "                   LevelSnow = 70, HighSpeed = 70, MiddleSpeed = 70, LowSpeed = 70 }\n"
        "  return t\n"
        "end\n"
        "Teams = {\n";
    // Group 3300 in both categories; group 3301 orders before it in HYL.
    teams += TeamEntry("T1_LATE", 3300, 1, "SAMPLERALLYCAR", 5, ", PilotIndexInTeam = 2");
    teams += TeamEntry("T2_UNSET", 3300, 2, "SAMPLERALLYCAR", 7, "");
    teams += TeamEntry("T3_HIGHLIGHT", 3300, 3, "SAMPLERALLYCAR", 9, ", HighlightedTeam = true, PilotIndexInTeam = 9");
    teams += TeamEntry("T4_FIRST", 3300, 4, "SAMPLERALLYCAR", 6, ", PilotIndexInTeam = 1");
    teams += TeamEntry("T5_OTHERGROUP", 3301, 5, "SAMPLERALLYCAR", 2, "");
    teams += TeamEntry("T6_SECONDCAR", 3300, 6, "SECONDCAR", 1, "");
    teams += TeamEntry("T7_EQUAL_A", 3302, 7, "SECONDCAR", 3, ", PilotIndexInTeam = 4");
    teams += TeamEntry("T8_EQUAL_B", 3302, 8, "SECONDCAR", 3, ", PilotIndexInTeam = 4");
    teams += TeamEntry("T9_SECONDCAR_AGAIN", 3300, 9, "SECONDCAR", 4, "");
    teams += "}\nFakeLegendTeams = {\n  FAKE_01 = Team { ReferenceTeam = 'T1_LATE', TeamID = 104 },\n}\n";
    Put("FACTORIES/TEAMS.CFG", teams);
  }
};

std::vector<std::string> Names(const Arvenne::Array<const TeamData*>& teams) {
  std::vector<std::string> names;
  for (const TeamData* team : teams) names.push_back(team->GetName().c_str());
  return names;
}

TEST_F(RaceManagerTeams, GroupsSortAndListsFollowTheCars) {
  LogCapture log;
  ASSERT_EQ(CreateManager(), 0) << log.Take();
  const HylRaceManager& manager = Manager();

  // HYL: group 3301 (order 2) before group 3300 (smallest order 5); in 3300
  // the highlighted team, then by pilot index, the unset one last.
  const Arvenne::Array<HylTeamGroup>& hyl = manager.GetTeamGroups(0);
  ASSERT_EQ(hyl.size(), 2);
  EXPECT_EQ(hyl[0].iTeamName, 3301);
  EXPECT_EQ(hyl[1].iTeamName, 3300);
  EXPECT_EQ(Names(hyl[1].aTeams), (std::vector<std::string>{"T3_HIGHLIGHT", "T4_FIRST", "T1_LATE", "T2_UNSET"}));

  // HYL2: the same "TeamName" is a group of its own; equal keys keep the
  // factory's order.
  const Arvenne::Array<HylTeamGroup>& hyl2 = manager.GetTeamGroups(1);
  ASSERT_EQ(hyl2.size(), 2);
  EXPECT_EQ(hyl2[0].iTeamName, 3300);
  EXPECT_EQ(Names(hyl2[0].aTeams), (std::vector<std::string>{"T6_SECONDCAR", "T9_SECONDCAR_AGAIN"}));
  EXPECT_EQ(hyl2[1].iTeamName, 3302);
  EXPECT_EQ(Names(hyl2[1].aTeams), (std::vector<std::string>{"T7_EQUAL_A", "T8_EQUAL_B"}));
  for (int category = 2; category < HylRaceManager::c_iCarCategoryCount; ++category)
    EXPECT_TRUE(manager.GetTeamGroups(category).empty()) << category;

  // The lists in team-factory order.
  ASSERT_EQ(manager.GetTeamsByChampionship().size(), 6);
  ASSERT_EQ(manager.GetTeamsByCarCategory().size(), 5);
  EXPECT_EQ(Names(manager.GetTeamsByChampionship()[0]),
            (std::vector<std::string>{"T1_LATE", "T2_UNSET", "T3_HIGHLIGHT", "T4_FIRST", "T5_OTHERGROUP"}));
  EXPECT_EQ(Names(manager.GetTeamsByCarCategory()[1]),
            (std::vector<std::string>{"T6_SECONDCAR", "T7_EQUAL_A", "T8_EQUAL_B", "T9_SECONDCAR_AGAIN"}));

  // Constructors: none for championship 0, each once for the others.
  const auto& constructors = manager.GetConstructorsByChampionship();
  ASSERT_EQ(constructors.size(), 6);
  EXPECT_TRUE(constructors[0].empty());
  ASSERT_EQ(constructors[1].size(), 1);
  EXPECT_STREQ(constructors[1][0]->GetName().c_str(), "OTHERMAKER");
  for (int c = 2; c < 6; ++c) EXPECT_TRUE(constructors[c].empty()) << c;

  // A team's group.
  HylTeamGroup group;
  ASSERT_TRUE(manager.GetTeamGroup(2, group));
  EXPECT_EQ(group.iTeamName, 3300);
  EXPECT_EQ(group.aTeams.size(), 4);
}

// ---- parameter ranges -------------------------------------------------------------------

// Ranges records of the championships listed, each setting the parameters
// named (FrontStrength from `low`, FrontHeight from 0.3).
std::string RangesRecord(const char* name, const std::vector<const char*>& championships,
                         const std::vector<const char*>& parameters, int low) {
  std::string text = std::string("  ") + name + " = {\n    CarCategories = {";
  for (const char* c : championships) text += std::string(" HylChampionships.") + c + ",";
  text += " },\n";
  for (const std::string parameter : parameters) {
    const bool strength = parameter == "FrontStrength";
    text += "    { Param = HylCarTuningParameter." + parameter + ", PlayerRange = { Min = 0, Max = 10 }, DynaRange = " +
            (strength ? "{ Min = " + std::to_string(low) + ", Max = " + std::to_string(low + 20000) +
                            ", StepValue = 2000, NbSteps = 10, PropIndex = 4 } },\n"
                      : std::string("{ Min = 0.3, Max = 0.4, StepValue = 0.01, NbSteps = 10, PropIndex = 1 } },\n"));
  }
  return text + "  },\n";
}

TEST_F(RaceManagerCreate, TheChampionshipsRangesTakeTheUnsetOnesFromTheFirstChampionships) {
  const std::vector<const char*> others{"HYL2", "HYL3", "JHYL", "Legend", "Bonus"};
  const struct {
    const char* name;
    std::string file;
    // Whether OTHER's FrontHeight was completed from BASE's.
    bool completed;
  } cases[] = {
      {"every championship in exactly one record",
       RangesRecord("BASE", {"HYL"}, {"FrontStrength", "FrontHeight"}, 40000) +
           RangesRecord("OTHER", others, {"FrontStrength"}, 10000),
       true},
      {"a championship in two records",
       RangesRecord("BASE", {"HYL", "HYL2"}, {"FrontStrength", "FrontHeight"}, 40000) +
           RangesRecord("OTHER", others, {"FrontStrength"}, 10000),
       false},
      {"a championship in no record",
       RangesRecord("BASE", {"HYL"}, {"FrontStrength", "FrontHeight"}, 40000) +
           RangesRecord("OTHER", {"HYL2", "HYL3", "JHYL", "Legend"}, {"FrontStrength"}, 10000),
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MountSampleCopy();
    Put("FACTORIES/CARPARAMETERSRANGES.CFG", "CarTuningParametersRanges = {\n" + c.file + "}\n");
    ASSERT_EQ(CreateManager(), 0);
    const CarParameterRanges* base = Manager().GetCarParameterRanges().FindByName("BASE");
    const CarParameterRanges* other = Manager().GetCarParameterRanges().FindByName("OTHER");
    ASSERT_NE(base, nullptr);
    ASSERT_NE(other, nullptr);
    // Their rows in HylCarTuningParameter.
    const int strength = 0;
    const int height = 3;
    const int camber = 4;
    // What a record sets stays its own; what no record sets stays unset.
    ASSERT_EQ(other->m_aEntries[strength].m_aDynaRanges.size(), 1);
    EXPECT_EQ(other->m_aEntries[strength].m_aDynaRanges[0].m_fMin, 10000.0f);
    EXPECT_EQ(base->m_aEntries[strength].m_aDynaRanges[0].m_fMin, 40000.0f);
    EXPECT_FALSE(other->m_aEntries[camber].m_bIsSet);
    EXPECT_EQ(other->m_aEntries[height].m_bIsSet, c.completed);
    if (c.completed) {
      ASSERT_EQ(other->m_aEntries[height].m_aDynaRanges.size(), 1);
      EXPECT_FLOAT_EQ(other->m_aEntries[height].m_aDynaRanges[0].m_fMin, 0.3f);
    }
    Manager().Destroy();
    m_xManager = Arvenne::Core::StrongPtr<HylRaceManager>();
  }
}

}  // namespace
