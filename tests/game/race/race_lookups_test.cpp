// The race manager's look-ups over the sample database, as one table of
// questions and the answers expected, and the velocity-loss ratios.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "engine/core/string_id.h"
#include "tests/game/race/race_manager_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using RaceManagerTest::RaceManagerFixture;
using RaceManagerTest::ReadSample;

class RaceLookups : public RaceManagerFixture {
 protected:
  void SetUp() override {
    RaceManagerFixture::SetUp();
    MountSampleCopy();
    // A second car with six wheels and three wiper limits.
    Put("FACTORIES/CARS.CFG",
        ReadSample("FACTORIES/CARS.CFG") +
            "Cars.SIXWHEELS = { BaseCar = SampleRallyCar, Shape = HylCarShape.Sample_Rally_2020,\n"
            "  Wheels = { 'FT', 'FG', 'FS', 'RT', 'RG', 'RS' }, WipersLimit = { 0.1, 0.2, 0.3 } }\n"
            "Cars.SAMPLERALLYCAR.WipersLimit = { 0.1, 0.2, 0.3, 0.4 }\n");
    // Snow sets: a soft one sorting first, and a studded one.
    Put("FACTORIES/TYRES.CFG",
        ReadSample("FACTORIES/TYRES.CFG") +
            "local Snow = { Type = HylTyreType.TYPE_SNOW, SubType = HylTyreSubType.SUBTYPE_SNOW,\n"
            "  DynaPath = 'DATA:/VEHICLES/SAMPLERALLYCAR/SNOW.TYR', RevolutionsPerKm = 500 }\n"
            "Setups.SNOW_A_SOFT = { Base = Snow, Compound = HylTyreCompound.SOFT, Name = 3204, TyreMesh = 'S.Q3D',\n"
            "  Availability = { HylChampionships.HYL } }\n"
            "Setups.SNOW_STUDDED = { Base = Snow, Compound = HylTyreCompound.STUDDED, Name = 3205, TyreMesh = 'T.Q3D',\n"
            "  Availability = { HylChampionships.HYL } }\n");
    ASSERT_EQ(CreateManager(), 0);
  }
  const CarData* Car(const char* name) { return Manager().GetCars().FindByName(name); }
};

std::string NameOf(const TeamData* team) { return team != nullptr ? team->GetName().c_str() : "null"; }
std::string NameOf(const RallyData* rally) { return rally != nullptr ? rally->GetName().c_str() : "null"; }
std::string NameOf(const CarData* car) { return car != nullptr ? car->GetName().c_str() : "null"; }
std::string NameOf(const TyreData* tyre) { return tyre != nullptr ? tyre->GetName().c_str() : "null"; }
std::string NameOf(const ConstructorData* maker) { return maker != nullptr ? maker->GetName().c_str() : "null"; }

TEST_F(RaceLookups, AnswerTable) {
  HylRaceManager& m = Manager();
  const RallyData* rally = m.GetRallyData(0);
  ASSERT_NE(rally, nullptr);
  const SpecialData* special = rally->GetValidSpecial(0);
  ASSERT_NE(special, nullptr);
  // Car order: Ghost 0, SAMPLERALLYCAR 1, SIXWHEELS 2.
  struct Case {
    const char* question;
    std::function<std::string()> ask;
    std::string expected;
  };
  const auto specials = [&](int count) {
    Arvenne::Array<const SpecialData*> list;
    for (int i = 0; i < count; ++i) list.push_back(special);
    return list;
  };
  const Case cases[] = {
      {"rally at 0", [&] { return NameOf(m.GetRallyData(0)); }, "SAMPLE_RALLY"},
      {"rally past the end", [&] { return NameOf(m.GetRallyData(1)); }, "null"},
      {"rally at -1", [&] { return NameOf(m.GetRallyData(-1)); }, "null"},
      {"rally index", [&] { return std::to_string(m.GetRallyIndex(rally)); }, "0"},
      {"rally index of null", [&] { return std::to_string(m.GetRallyIndex(nullptr)); }, "-1"},
      {"rally by country", [&] { return NameOf(m.FindRallyByCountry(HylNationality::FromName("FI"))); },
       "SAMPLE_RALLY"},
      {"rally by level with a suffix, any case",
       [&] { return NameOf(m.FindRallyByLevel("data:/levels/racestage/racestage_ss1.qlm@NIGHT")); }, "SAMPLE_RALLY"},
      {"rally by an unknown level", [&] { return NameOf(m.FindRallyByLevel("DATA:/LEVELS/OTHER.QLM")); }, "null"},
      {"special by its leaderboard table",
       [&] {
         int r = -1, s = -1;
         const bool found = m.FindSpecialIndicesByLeaderboardTable("SAMPLE_RALLYSS1", r, s);
         return std::to_string(found) + " " + std::to_string(r) + " " + std::to_string(s);
       },
       "1 0 0"},
      {"special by an unknown table",
       [&] {
         const RallyData* r = rally;
         const SpecialData* s = special;
         const bool found = m.FindSpecialByLeaderboardTable("NONE", r, s);
         return std::to_string(found) + NameOf(r) + (s == nullptr ? " null" : " special");
       },
       "0null null"},
      {"team 2", [&] { return NameOf(m.GetCarData(2)); }, "TEAM_B"},
      {"team 104 is a fake legend", [&] { return NameOf(m.GetCarData(104)); }, "FAKE_01"},
      {"team 105 falls back to 1", [&] { return NameOf(m.GetCarData(105)); }, "SAMPLE_TEAM"},
      {"team 50 without fall-back", [&] { return NameOf(m.FindTeamData(50)); }, "null"},
      {"fall-back car", [&] { return NameOf(m.GetFallbackCar()); }, "SAMPLERALLYCAR"},
      {"team of a car", [&] { return NameOf(m.FindTeamOfCar(Car("SAMPLERALLYCAR"))); }, "SAMPLE_TEAM"},
      {"team of the ghost", [&] { return NameOf(m.FindTeamOfCar(Car("Ghost"))); }, "null"},
      {"constructor of a team", [&] { return NameOf(m.GetConstructorOfTeam(m.GetCarData(1))); }, "SAMPLEMAKER"},
      {"constructor of no team", [&] { return NameOf(m.GetConstructorOfTeam(nullptr)); }, "null"},
      {"constructor by maker", [&] { return NameOf(m.FindConstructorByManufacturer(1)); }, "OTHERMAKER"},
      {"car by name, any case", [&] { return NameOf(m.FindCarByName(Arvenne::StringId("SampleRallyCar"))); },
       "SAMPLERALLYCAR"},
      {"car by an unknown name", [&] { return NameOf(m.FindCarByName(Arvenne::StringId("NOCAR"))); }, "null"},
      {"available car", [&] { return std::to_string(m.IsCarAvailable(1)); }, "1"},
      {"no car past the ids", [&] { return std::to_string(m.IsCarAvailable(226)); }, "0"},
      {"tuning ranges of a car",
       [&] {
         const CarParameterRanges* r = m.GetCarTuningRanges(Car("SAMPLERALLYCAR"));
         return std::string(r != nullptr ? r->GetName().c_str() : "null");
       },
       "SAMPLE_RANGES"},
      {"tuning ranges of no car", [&] { return std::to_string(m.GetCarTuningRanges(nullptr) == nullptr); }, "1"},
      {"front wheel of four", [&] { return std::string(m.GetWheelName(Car("SAMPLERALLYCAR"), 0, 0).c_str()); }, "front_left_wheel"},
      {"rear wheel of four", [&] { return std::string(m.GetWheelName(Car("SAMPLERALLYCAR"), 2, 0).c_str()); }, "rear_right_wheel"},
      {"rear gravel wheel of six", [&] { return std::string(m.GetWheelNameByCarIndex(2, 3, 1).c_str()); }, "RG"},
      {"front snow wheel of six", [&] { return std::string(m.GetWheelNameByCarIndex(2, 1, 2).c_str()); }, "FS"},
      {"wheel past the list", [&] { return std::string(m.GetWheelName(Car("SAMPLERALLYCAR"), 3, 2).c_str()); }, ""},
      {"wheel of a negative type", [&] { return std::string(m.GetWheelName(Car("SAMPLERALLYCAR"), 0, -1).c_str()); }, ""},
      {"four wiper limits",
       [&] {
         float w[4];
         m.GetCarWipersLimit(1, w);
         return std::to_string(w[0] + w[1] + w[2] + w[3]).substr(0, 4);
       },
       "1.00"},
      {"three wiper limits give zeros",
       [&] {
         float w[4] = {1, 1, 1, 1};
         m.GetCarWipersLimit(2, w);
         return std::to_string(w[0] + w[1] + w[2] + w[3]).substr(0, 4);
       },
       "0.00"},
      {"default tarmac tyre", [&] { return NameOf(m.GetDefaultTyreData(0, Car("SAMPLERALLYCAR"))); }, "TARMAC_SOFT"},
      {"default gravel tyre", [&] { return NameOf(m.GetDefaultTyreData(1, Car("SAMPLERALLYCAR"))); }, "GRAVEL_SOFT"},
      {"default snow tyre is studded", [&] { return NameOf(m.GetDefaultTyreData(2, Car("SAMPLERALLYCAR"))); },
       "SNOW_STUDDED"},
      {"snow stages take studded tyres",
       [&] {
         SpecialData snow = *special;
         snow.m_eTyreType = HylTyreType::FromValue(2);
         return NameOf(m.PickTyre(&snow, Car("SAMPLERALLYCAR")));
       },
       "SNOW_STUDDED"},
      {"no default for type 3", [&] { return NameOf(m.GetDefaultTyreData(3, Car("SAMPLERALLYCAR"))); }, "null"},
      {"short stages take soft tyres", [&] { return NameOf(m.PickTyre(special, Car("SAMPLERALLYCAR"))); },
       "TARMAC_SOFT"},
      {"stages as long as the range take hard tyres",
       [&] { return NameOf(m.PickTyreForSpecials(specials(7), Car("SAMPLERALLYCAR"))); }, "TARMAC_HARD"},
      {"no stage, no tyre", [&] { return NameOf(m.PickTyreForSpecials(specials(0), Car("SAMPLERALLYCAR"))); },
       "null"},
      {"no weather, no wetness", [&] { return std::to_string(m.GetEventMaxWetness()); }, "0.000000"},
      {"damage difficulty without a profile", [&] { return std::string(m.GetDamageDifficulty().c_str()); }, "MEDIUM"},
      {"pace note past the end", [&] { return std::to_string(m.GetPaceNote(99) == nullptr); }, "1"},
      {"pace-note merging rule", [&] { return std::to_string(m.GetPaceNoteMerging(0) != nullptr); }, "1"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.ask(), c.expected) << c.question;
}

TEST_F(RaceLookups, RandomTeamsSkipTheExcludedAndEmptyTheList) {
  HylRaceManager& m = Manager();
  Arvenne::Array<int> excluded;
  excluded.push_back(1);
  excluded.push_back(2);
  for (int i = 0; i < 8; ++i) {
    Arvenne::Array<int> copy = excluded;
    EXPECT_EQ(NameOf(m.PickRandomTeamOfChampionship(HylChampionships::FromValue(0), copy)), "TEAM_C");
    EXPECT_TRUE(copy.empty());
  }
  Arvenne::Array<int> all;
  for (int id : {1, 2, 3}) all.push_back(id);
  EXPECT_EQ(m.PickRandomTeamOfChampionship(HylChampionships::FromValue(0), all), nullptr);
  EXPECT_TRUE(all.empty());
  EXPECT_EQ(m.PickAnyTeamOfChampionship(HylChampionships::FromValue(2)), nullptr);
  EXPECT_NE(m.PickAnyTeamOfChampionship(HylChampionships::FromValue(0)), nullptr);
}

TEST_F(RaceLookups, OpponentCandidatesAreTheTeamsThenTheFakeLegends) {
  Arvenne::Array<const TeamData*> candidates;
  Manager().GetOpponentCandidates(candidates);
  ASSERT_EQ(candidates.size(), 4);
  EXPECT_EQ(NameOf(candidates[3]), "FAKE_01");
}

TEST_F(RaceLookups, VelocityLossRatiosBetweenKeys) {
  HylRaceManager& m = Manager();
  Arvenne::Array<HylVelocityLossKey>& table = m.GetVelocityLossTable();
  struct Case {
    const char* what;
    float speed;
    float expectedA;
  };
  // No key, then one key: never a ratio.
  EXPECT_EQ(m.GetVelocityLossRatios(10.0f).x, 0.0f);
  table.push_back(HylVelocityLossKey{0.2f, 0.4f, 0.6f, 10.0f});
  EXPECT_EQ(m.GetVelocityLossRatios(10.0f).x, 0.0f);
  table.push_back(HylVelocityLossKey{0.6f, 0.0f, 0.6f, 30.0f});
  table.push_back(HylVelocityLossKey{1.0f, 0.0f, 0.6f, 50.0f});
  const Case cases[] = {
      {"below the first key", 5.0f, 0.0f}, {"on the first key", 10.0f, 0.2f}, {"between keys", 20.0f, 0.4f},
      {"on a middle key", 30.0f, 0.6f},    {"on the last key", 50.0f, 0.0f},  {"past the last key", 60.0f, 0.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(m.GetVelocityLossRatios(c.speed).x, c.expectedA, 1e-6f) << c.what;
  const Arvenne::Math::Vector3 between = m.GetVelocityLossRatios(20.0f);
  EXPECT_NEAR(between.y, 0.2f, 1e-6f);
  EXPECT_NEAR(between.z, 0.6f, 1e-6f);
}

// Two legend teams sharing one legend car, and fake legends standing on each
// of them and on a base team.
class RaceOpponents : public RaceManagerFixture {
 protected:
  void SetUp() override {
    RaceManagerFixture::SetUp();
    MountSampleCopy();
    Put("FACTORIES/CARS.CFG", ReadSample("FACTORIES/CARS.CFG") +
                                  "Cars.LEGENDCAR = { BaseCar = SampleRallyCar, Category = HylChampionships.Legend,\n"
                                  "  Shape = HylCarShape.Sample_Rally_2020, LegendCategory = 0 }\n");
    const std::string crew =
        "PilotInfo = { Country = HylNationality.FI, FirstName = L'A', LastName = L'B', Skin = 'PILOT_A' },\n"
        "  CopilotInfo = { Country = HylNationality.FI, FirstName = L'C', LastName = L'D' },\n"
        "  PilotLevel = { Global = 70, Limit = 80, Fiability = 80, LevelTarmac = 70, LevelGravel = 70,\n"
        "                 LevelSnow = 70, HighSpeed = 70, MiddleSpeed = 70, LowSpeed = 70 } }\n";
    Put("FACTORIES/TEAMS.CFG",
        ReadSample("FACTORIES/TEAMS.CFG") +
            "Teams.LEGEND_A = { TeamName = 3310, TeamID = 10, Car = 'LEGENDCAR', LegendIndex = 10,\n"
            "  HeadQuartersChunk = 'HQ_L', ServicePark = 'SP_L', StickerNumber = 7, " + crew +
            "Teams.LEGEND_B = { TeamName = 3311, TeamID = 11, Car = 'LEGENDCAR', LegendIndex = 11,\n"
            "  HeadQuartersChunk = 'HQ_L', ServicePark = 'SP_L', StickerNumber = 7, " + crew +
            "FakeLegendTeams.FAKE_L1 = { ReferenceTeam = 'LEGEND_A', TeamID = 105,\n  " + crew +
            "FakeLegendTeams.FAKE_L2 = { ReferenceTeam = 'LEGEND_B', TeamID = 106,\n  " + crew);
    LogCapture log;
    ASSERT_EQ(CreateManager(), 0);
    EXPECT_TRUE(log.Errors().empty()) << log.Take();
  }
  const TeamData* Team(const char* name) {
    const TeamData* team = Manager().GetTeams().FindByName(name);
    return team != nullptr ? team : Manager().GetFakeLegendTeams().FindByName(name);
  }
  // Every answer of many draws.
  std::set<std::string> Draws(const TeamData* player) {
    std::set<std::string> answers;
    for (int i = 0; i < 64; ++i) answers.insert(NameOf(Manager().PickRandomOpponentTeam(player)));
    return answers;
  }
};

TEST_F(RaceOpponents, NeverThePlayersRecordAndInLegendsOnlyTeamsDerivedFromThePlayersCar) {
  ASSERT_NE(Team("LEGEND_A"), nullptr);
  ASSERT_NE(Team("FAKE_L2"), nullptr);
  const struct {
    const char* player;
    std::set<std::string> answers;
  } cases[] = {
      // A base category: every candidate of the category but the player,
      // the fake legend standing on a base team among them.
      {"SAMPLE_TEAM", {"TEAM_B", "TEAM_C", "FAKE_01"}},
      {"TEAM_B", {"SAMPLE_TEAM", "TEAM_C", "FAKE_01"}},
      // Legends: only the fake legends derived from the player's record or
      // from a record with the player's car.
      {"LEGEND_A", {"FAKE_L1", "FAKE_L2"}},
      {"LEGEND_B", {"FAKE_L1", "FAKE_L2"}},
      // A fake legend as the player: every legend team has its car, so the
      // other fake legend qualifies.
      {"FAKE_L1", {"FAKE_L2"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Draws(Team(c.player)), c.answers) << c.player;
  EXPECT_EQ(Manager().PickRandomOpponentTeam(nullptr), nullptr);
}

class RaceLookupsWithoutTheDefaultTeam : public RaceManagerFixture {};

TEST_F(RaceLookupsWithoutTheDefaultTeam, AnUnknownTeamThenAnswersNull) {
  MountSampleCopy();
  std::string teams = ReadSample("FACTORIES/TEAMS.CFG");
  const size_t at = teams.find("TeamID = 1,");
  ASSERT_NE(at, std::string::npos);
  teams.replace(at, 11, "TeamID = 7,");
  Put("FACTORIES/TEAMS.CFG", teams);
  ASSERT_EQ(CreateManager(), 0);
  HylRaceManager& m = Manager();
  EXPECT_EQ(NameOf(m.GetCarData(7)), "SAMPLE_TEAM");
  EXPECT_EQ(m.GetCarData(50), nullptr);
  EXPECT_EQ(m.GetDefaultCarData(), nullptr);
  EXPECT_EQ(m.GetFallbackCar(), nullptr);
  EXPECT_FALSE(m.IsCarAvailable(50));
  HylTeamGroup group;
  group.iTeamName = 42;
  EXPECT_FALSE(m.GetTeamGroup(50, group));
  EXPECT_EQ(group.iTeamName, 42);
}

}  // namespace
