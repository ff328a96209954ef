// The sample database under data/COMMON/TUNING: the race manager's fourteen
// loads pass on it without an error, with the records the game's sample
// stage and car need.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/game/factory/factory_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using FactoryTest::TestDatabase;

class SampleDatabase : public FactoryTest::FactoryTest {};

TEST_F(SampleDatabase, LoadsInTheRaceManagersOrderWithoutAnError) {
  MountSampleData();
  LogCapture log;
  TestDatabase db;
  ASSERT_EQ(db.LoadAll(), 0) << log.Take();
  EXPECT_TRUE(log.Errors().empty()) << log.Take();

  struct Count {
    const char* table;
    int count;
    int expected;
  };
  const Count counts[] = {
      {"ImpactSounds", db.oImpactSounds.size(), 2},
      {"Rallies", db.oRallies.size(), 1},
      {"Constructors", db.oConstructors.size(), 2},
      {"Cars", db.oCars.size(), 2},
      {"Setups", db.oTyres.size(), 4},
      {"Teams", db.oTeams.size(), 3},
      {"FakeLegendTeams", db.oFakeTeams.size(), 1},
      {"CarTuningParameters", db.oCarParameters.size(), 33},
      {"CarTuningParametersRanges", db.oCarParameterRanges.size(), 1},
      {"PaceNotes", db.oPaceNotes.size(), 3},
      {"AdditionalInformation", db.oAdditionalInformation.size(), 1},
      {"PaceNotesMerging", db.oPaceNotesMerging.size(), 1},
  };
  for (const Count& c : counts) EXPECT_EQ(c.count, c.expected) << c.table;

  // The par modifiers, and the special that takes them.
  ASSERT_EQ(db.oParModifiers.GetPoints().size(), 3);
  EXPECT_FLOAT_EQ(HylUtils::EvaluateClampedCurve(db.oParModifiers, 0.0f), 1.2f);
  EXPECT_FLOAT_EQ(HylUtils::EvaluateClampedCurve(db.oParModifiers, 0.5f), 1.0f);
  const RallyData* rally = db.oRallies.FindByName("SAMPLE_RALLY");
  ASSERT_NE(rally, nullptr);
  EXPECT_EQ(rally->m_iIndex, 0);
  EXPECT_FALSE(rally->m_bIsBonus);
  ASSERT_EQ(rally->GetSpecialCount(), 1);
  const SpecialData* special = rally->GetSpecial(0);
  EXPECT_STREQ(special->m_sLeaderboardTable.c_str(), "SAMPLE_RALLYSS1");
  EXPECT_STREQ(special->m_sLevel.c_str(), "DATA:/LEVELS/RACESTAGE/RACESTAGE_SS1.QLM");
  EXPECT_STREQ(special->m_sPodiumChunk.c_str(), "PODIUM");
  EXPECT_EQ(special->m_aiPar[0], 31400);
  EXPECT_EQ(special->m_aiBasePar[0], 3000 + 31400);
  EXPECT_EQ(special->m_xDifficultyModifier.GetPoints().size(), 3);
  const Arvenne::Array<SpecialData::TyreChoice> choices = special->GetTyreChoices();
  ASSERT_EQ(choices.size(), 2);
  EXPECT_STREQ(choices[0].eType.c_str(), "TYPE_TARMAC");
  EXPECT_STREQ(choices[0].eCompound.c_str(), "HARD");
  EXPECT_STREQ(choices[1].eCompound.c_str(), "SOFT");
  EXPECT_EQ(rally->GetValidSpecial(1), nullptr);

  // The car, its maker, the ghost.
  const CarData* car = db.oCars.FindByName("SAMPLERALLYCAR");
  ASSERT_NE(car, nullptr);
  EXPECT_STREQ(car->m_sSkin.c_str(), "Cars.SAMPLERALLYCAR");
  EXPECT_EQ(car->m_pConstructor, db.oConstructors.FindByName("SAMPLEMAKER"));
  EXPECT_EQ(car->m_eShape.GetIntValue(), 3);
  EXPECT_STREQ(car->m_sDynaPath.c_str(), "DATA:/VEHICLES/SAMPLERALLYCAR");
  EXPECT_STREQ(car->m_sDynaPathGravel.c_str(), "DATA:/VEHICLES/SAMPLERALLYCAR/GRAVEL.DYN");
  EXPECT_EQ(car->m_iWeight, 1300);
  EXPECT_EQ(car->m_iTorqueNm, 420);
  EXPECT_FLOAT_EQ(car->m_xBottomColliderPos.z, 0.4f);
  EXPECT_FLOAT_EQ(car->m_xBottomColliderSize.y, 3.8f);
  const CarData* ghost = db.oCars.FindByName("Ghost");
  ASSERT_NE(ghost, nullptr);
  EXPECT_EQ(ghost->m_eShape.GetIntValue(), 25);
  EXPECT_STREQ(ghost->m_sSkin.c_str(), "Cars.SAMPLERALLYCAR");
  EXPECT_EQ(db.oCars.FindEnumerator("Ghost")->m_iValue, 0);

  // Teams: the derived team takes its reference's car.
  const TeamData* fake = db.oFakeTeams.FindByName("FAKE_01");
  ASSERT_NE(fake, nullptr);
  EXPECT_EQ(fake->m_pReferenceTeam, db.oTeams.FindByName("TEAM_B"));
  EXPECT_EQ(fake->GetCar(), car);
  EXPECT_EQ(fake->m_eTeamId.GetIntValue(), 104);
  const TeamData* sample = db.oTeams.FindByName("SAMPLE_TEAM");
  ASSERT_NE(sample, nullptr);
  EXPECT_EQ(sample->m_eTeamId.GetIntValue(), 1);
  EXPECT_TRUE(sample->m_xRallies.IsSet(0));
  EXPECT_EQ(sample->m_xTeamColor.m_uiRed, 0x28);

  // Tyres for the stage, and the automatic choice's table.
  EXPECT_TRUE(db.oTyres.FindByName("TARMAC_HARD")->IsAllowedForCar(car));
  EXPECT_FLOAT_EQ(db.oAutoSelect.m_fMinWetnessForWetTyres, 0.5f);
  ASSERT_EQ(db.oAutoSelect.m_aSurfaces.size(), 2);
  EXPECT_FLOAT_EQ(db.oAutoSelect.m_aSurfaces[0].m_fBaseLength, 10.0f);

  // The ranges apply to four classes and copied the front to the rear.
  const CarParameterRanges* ranges = db.oCarParameterRanges.GetByIndex(0);
  ASSERT_NE(ranges, nullptr);
  EXPECT_EQ(ranges->m_aCarCategories.size(), 4);
  EXPECT_FLOAT_EQ(ranges->m_aEntries[6].m_aDynaRanges[0].m_fMin, ranges->m_aEntries[0].m_aDynaRanges[0].m_fMin);
  EXPECT_EQ(ranges->m_aEntries[25].m_aDynaRanges[0].m_iPropIndex, 0);

  EXPECT_TRUE(db.oPaceNotes.FindByName("FINISH")->m_bIsFinish);
  EXPECT_TRUE(db.oImpactSounds.FindByName("Rock")->Matches(0x10, 100.0f));
}

}  // namespace

namespace {

// The sample files copied to a fixture folder, with one file replaced.
class ChangedSample : public FactoryTest::FactoryTest {
 protected:
  void CopySample() {
    MountFixture();
    const std::filesystem::path from = std::filesystem::path(ARVENNE_DATA_DIR) / "COMMON/TUNING";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(from)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      Put(std::filesystem::relative(entry.path(), from).string(),
          std::string(std::istreambuf_iterator<char>(in), {}));
    }
  }
};

TEST_F(ChangedSample, StartUpOutcomes) {
  const std::string rally =
      " = { Name = 1, CountryLoca = 1, DescLoca = 1, SkinName = 'S', Date = 1, Country = 0, DirtType = 0,"
      " SkinSet = 'S', Level = 'L', LeaderboardTable = 'T', Specials = {},"
      " LevelVariations = { { TempName = 'A', Name = 1, Chunks = { 'C' } }, { TempName = 'B' } } }";
  struct Case {
    const char* name;
    const char* file;
    std::string text;
    int result;
  };
  const Case cases[] = {
      // A bonus rally must sort after every main rally.
      {"bonus after", "FACTORIES/BONUS_RALLIES.CFG", "Rallies = { ZZ_BONUS" + rally + " }", 0},
      {"bonus before", "FACTORIES/BONUS_RALLIES.CFG", "Rallies = { AA_BONUS" + rally + " }", 0x10000},
      {"no ghost", "FACTORIES/CARS.CFG", "Cars = {}", 0x10000},
      {"32 parameters", "FACTORIES/CARPARAMETERS.CFG",
       "CarTuningParameters = { A = { Name = 1, Description = 2, Category = 0, Camera = 'C', ID = 0 } }", 0x10000},
      {"curve from 0.1", "FACTORIES/RALLIES.CFG", "ParModifiers = { { 0.1, 1 }, { 1, 1 } }\nRallies = {}", 0x10002},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TearDown();
    SetUp();
    CopySample();
    Put(c.file, c.text);
    LogCapture log;
    TestDatabase db;
    EXPECT_EQ(db.LoadAll(), c.result) << log.Take();
    if (c.result == 0) {
      const RallyData* bonus = db.oRallies.FindByName("ZZ_BONUS");
      ASSERT_NE(bonus, nullptr);
      EXPECT_TRUE(bonus->m_bIsBonus);
      EXPECT_EQ(bonus->m_iIndex, 1);
      // The variation that does not read is said and left out.
      EXPECT_EQ(bonus->m_aLevelVariations.size(), 1);
      EXPECT_EQ(CountOccurrences(log.Take(), "Rally ZZ_BONUS: level variation 2 does not read"), 1);
    }
  }
}

}  // namespace
