// The AI crews' results on the sample special: reference times followed
// exactly by a crew alone in its class, crashes and breakdowns at section
// ends, a race's checkpoints as sections, and repeatable draws.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "engine/filesystem/memory_file.h"
#include "tests/game/factory/factory_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using FactoryTest::TestDatabase;

constexpr int c_aReference[3] = {11200, 21300, 31400};

class AIParTimes : public FactoryTest::FactoryTest {
 protected:
  void SetUp() override {
    FactoryTest::SetUp();
    MountSampleData();
    ASSERT_EQ(m_xDb.LoadAll(), 0);
    m_pRally = m_xDb.oRallies.FindByName("SAMPLE_RALLY");
    ASSERT_NE(m_pRally, nullptr);
    m_pSpecial = m_pRally->GetSpecial(0);
    // The reference list of AIPARS.CFG for every class.
    for (const int time : c_aReference) {
      m_xDb.oPars.m_aHYL.push_back(time);
      m_xDb.oPars.m_aHYL2.push_back(time);
      m_xDb.oPars.m_aJHYL.push_back(time);
      for (Arvenne::Array<int32_t>& legend : m_xDb.oPars.m_aLegend) legend.push_back(time);
    }
    m_xDb.bHasPars = true;
    m_xDb.SeedAIGenerator(0);
  }

  Arvenne::Array<AIStageResult> Generate(const HylRace* race = nullptr, int excluded = 1) {
    Arvenne::Array<AIStageResult> results;
    m_pSpecial->GenerateAITimes(results, 0.5f, race, HylTeamDriversId::FromValue(excluded), m_pRally,
                                HylTimeOfDay::FromValue(1), HylWeather::FromValue(0), 0);
    return results;
  }
  // TEAM_B alone, with a divider that makes the random term vanish.
  void AloneInClass() {
    m_xDb.aTeams = {m_xDb.oTeams.FindByName("TEAM_B")};
    m_xDb.fQ = 1e9f;
  }

  TestDatabase m_xDb;
  const RallyData* m_pRally = nullptr;
  const SpecialData* m_pSpecial = nullptr;
};

TEST_F(AIParTimes, ACrewAloneInItsClassFollowsTheReferenceTimes) {
  AloneInClass();
  const Arvenne::Array<AIStageResult> results = Generate();
  ASSERT_EQ(results.size(), 1);
  ASSERT_EQ(results[0].aSections.size(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(results[0].aSections[i].m_iTime, c_aReference[i], 100) << i;
  EXPECT_NEAR(results[0].iTime, 31400, 100);
  EXPECT_EQ(results[0].uiTyreChoice, PackTyreChoice(HylTyreType::FromValue(0), HylTyreCompound::FromValue(2)));
  EXPECT_EQ(results[0].auiPartsLife[0], 200);
}

TEST_F(AIParTimes, CrashesAndBreakdownsAtSectionEnds) {
  AloneInClass();
  struct Case {
    const char* name;
    int randomMode;
    float crashLoss;
    int breakAtSection;  // -1: never
    std::vector<int> expected;
    int expectedTotal;
  };
  const Case cases[] = {
      // Every section end crashes (reliability 90: threshold 0.01 > 0): the
      // crew waits 5 s after each earlier end, the last one's loss is added.
      {"unlucky", 3, 5000.0f, -1, {11200, 21300 + 5000, 31400 + 15000}, 31400 + 15000},
      // A draw of 1 never falls below 0.01.
      {"lucky", 2, 5000.0f, -1, {11200, 21300, 31400}, 31400},
      // Worn out at the second section's end: that section reads -1 and so
      // does the result.
      {"breaks", 3, 0.0f, 1, {11200, -1}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_xDb.eRandomMode = HylAITimeRandomMode::FromValue(c.randomMode);
    m_xDb.fCrashLoss = c.crashLoss;
    const int breakAt = c.breakAtSection;
    m_xDb.fnWear = [breakAt](AITimeCalculation& crew) {
      const bool atEnd = crew.m_fDistance >= crew.m_aSections[crew.m_iSection].fEnd * 1000.0f;
      return atEnd && crew.m_iSection == breakAt ? -1.0f : 0.0f;
    };
    const Arvenne::Array<AIStageResult> results = Generate();
    ASSERT_EQ(results.size(), 1);
    ASSERT_EQ(results[0].aSections.size(), int(c.expected.size()));
    for (int i = 0; i < results[0].aSections.size(); ++i) {
      if (c.expected[i] < 0)
        EXPECT_EQ(results[0].aSections[i].m_iTime, -1) << i;
      else
        EXPECT_NEAR(results[0].aSections[i].m_iTime, c.expected[i], 100) << i;
    }
    if (c.expectedTotal < 0)
      EXPECT_EQ(results[0].iTime, -1);
    else
      EXPECT_NEAR(results[0].iTime, c.expectedTotal, 100);
  }
}

TEST_F(AIParTimes, ARaceOfThreeCheckpointsHasFourSections) {
  AloneInClass();
  m_xDb.bHasPars = false;
  m_xDb.aCheckpoints = {400.0f, 800.0f, 1200.0f};
  m_xDb.fRaceLength = 1500.0f;
  int raceStandIn = 0;
  const Arvenne::Array<AIStageResult> results = Generate(reinterpret_cast<const HylRace*>(&raceStandIn));
  ASSERT_EQ(results.size(), 1);
  ASSERT_EQ(results[0].aSections.size(), 4);
  // The special's HYL par spread over the sections by their ends.
  const int expected[4] = {31400 * 400 / 1500, 31400 * 800 / 1500, 31400 * 1200 / 1500, 31400};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(results[0].aSections[i].m_iTime, expected[i], 100) << i;
}

TEST_F(AIParTimes, TheSampleOpponentsRepeatUnderTheSameSeed) {
  m_xDb.UseFactoryTeams();
  LogCapture log;
  const Arvenne::Array<AIStageResult> first = Generate();
  EXPECT_TRUE(log.Errors().empty()) << log.Take();
  // The player's team 1 is left out; the others in the list's order.
  ASSERT_EQ(first.size(), 3);
  const char* const names[3] = {"TEAM_B", "TEAM_C", "FAKE_01"};
  for (int r = 0; r < 3; ++r) {
    SCOPED_TRACE(names[r]);
    EXPECT_STREQ(first[r].pTeam->GetName().c_str(), names[r]);
    ASSERT_EQ(first[r].aSections.size(), 3);
    EXPECT_LT(first[r].aSections[0].m_iTime, first[r].aSections[1].m_iTime);
    EXPECT_LT(first[r].aSections[1].m_iTime, first[r].aSections[2].m_iTime);
    EXPECT_EQ(first[r].aSections[2].m_iTime, first[r].iTime);
    EXPECT_GE(first[r].iTime, int(0.95 * 31400 - 300));
    EXPECT_LE(first[r].iTime, int(1.55 * 31400 + 300));
  }
  m_xDb.SeedAIGenerator(0);
  const Arvenne::Array<AIStageResult> second = Generate();
  ASSERT_EQ(second.size(), 3);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(second[r].iTime, first[r].iTime);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(second[r].aSections[i].m_iTime, first[r].aSections[i].m_iTime);
  }
}

}  // namespace

namespace {

// Faults the computation meets with a plain context: no rally, no section, a
// crew that cannot move, a divider of 0, a class whose best score is 0.
TEST_F(AIParTimes, FaultsEndInADidNotFinishOrNothing) {
  AloneInClass();
  LogCapture log;
  Arvenne::Array<AIStageResult> results;
  m_pSpecial->GenerateAITimes(results, 0.5f, nullptr, HylTeamDriversId::FromValue(1), nullptr,
                              HylTimeOfDay::FromValue(1), HylWeather::FromValue(0), 0);
  EXPECT_EQ(results.size(), 0);
  EXPECT_EQ(log.Errors().size(), 1u);

  // An entry with an empty list leaves no section to simulate.
  m_xDb.oPars = HylAIPars();
  log.Clear();
  EXPECT_EQ(Generate().size(), 0);
  EXPECT_EQ(log.Errors().size(), 1u);
  m_xDb.bHasPars = false;

  // Q 0: no random term; the crew still follows its par (31400 ms spread).
  m_xDb.fQ = 0.0f;
  Arvenne::Array<AIStageResult> noDivider = Generate();
  ASSERT_EQ(noDivider.size(), 1);
  EXPECT_NEAR(noDivider[0].iTime, 31400, 100);
  EXPECT_EQ(noDivider[0].aSections.size(), 10);

  // A condition factor that stops the crew: it does not finish, said.
  struct Stopped : TestDatabase {
    void GetAIConditionFactors(const HylCarCategory&, const HylTyreType&, const HylTyreCompound&,
                               const HylSurfaceTypes&, float, const HylTimeOfDay&, const HylWeather&, float& time,
                               float& crash) const override {
      time = -1.0f;
      crash = 0.0f;
    }
  };
  {
    Stopped stopped;
    ASSERT_EQ(stopped.LoadAll(), 0);
    stopped.aTeams = {stopped.oTeams.FindByName("TEAM_B")};
    log.Clear();
    Arvenne::Array<AIStageResult> none;
    const RallyData* rally = stopped.oRallies.FindByName("SAMPLE_RALLY");
    rally->GetSpecial(0)->GenerateAITimes(none, 0.5f, nullptr, HylTeamDriversId::FromValue(1), rally,
                                          HylTimeOfDay::FromValue(1), HylWeather::FromValue(0), 0);
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none[0].iTime, -1);
    EXPECT_EQ(CountOccurrences(log.Take(), "cannot advance"), 1);
  }

  // A crew that crawls: the clock gives up at 100 times the longest estimate.
  struct Crawling : TestDatabase {
    void GetAIConditionFactors(const HylCarCategory&, const HylTyreType&, const HylTyreCompound&,
                               const HylSurfaceTypes&, float, const HylTimeOfDay&, const HylWeather&, float& time,
                               float& crash) const override {
      time = 1e6f;
      crash = 0.0f;
    }
  };
  {
    Crawling crawling;
    ASSERT_EQ(crawling.LoadAll(), 0);
    crawling.aTeams = {crawling.oTeams.FindByName("TEAM_B")};
    log.Clear();
    Arvenne::Array<AIStageResult> slow;
    const RallyData* rally = crawling.oRallies.FindByName("SAMPLE_RALLY");
    rally->GetSpecial(0)->GenerateAITimes(slow, 0.5f, nullptr, HylTeamDriversId::FromValue(1), rally,
                                          HylTimeOfDay::FromValue(1), HylWeather::FromValue(0), 0);
    ASSERT_EQ(slow.size(), 1);
    EXPECT_EQ(slow[0].iTime, -1);
    EXPECT_EQ(CountOccurrences(log.Take(), "100 times the longest estimate"), 1);
  }
}

TEST_F(AIParTimes, ParMultiplierAndSectionRecords) {
  AITimeCalculation crew;
  crew.m_aSections.push_back(AITimeCalculation::DriverSection{10.0f, 100.0f, 100.0f});
  crew.m_fPilotScore = 50.0f;
  crew.m_fScoreModifier = 0.5f;
  struct Case {
    float best;
    float divider;
    float duration;
  };
  // (1 - 50/best) * M + 1 times 10, plus 10 * 0.5 / Q.
  const Case cases[] = {{100.0f, 10.0f, 15.0f + 0.5f}, {0.0f, 10.0f, 10.0f + 0.5f}, {100.0f, 0.0f, 15.0f}};
  for (const Case& c : cases) {
    crew.SetMyParDuration(1.0f, c.best, c.divider);
    EXPECT_FLOAT_EQ(crew.m_fMyParDuration, c.duration) << c.best << " " << c.divider;
  }
  // Below zero: the ten lines that say why.
  LogCapture log;
  crew.m_fScoreModifier = -1.0f;
  crew.SetMyParDuration(0.0f, 100.0f, 0.5f);
  EXPECT_EQ(log.Records().size(), 10u);
  EXPECT_EQ(crew.DrawPilotLevel(0), crew.m_fGlobalLevel);

  float parts[c_iHylRepairPartCount];
  for (int i = 0; i < c_iHylRepairPartCount; ++i) parts[i] = 100.0f - float(i);
  parts[11] = std::numeric_limits<float>::infinity();
  uint8_t packed[c_iHylRepairPartCount];
  PackPartsLife(parts, packed);
  EXPECT_EQ(packed[0], 200);
  EXPECT_EQ(packed[3], 194);
  EXPECT_EQ(packed[11], 0);

  // The par entry spread over other sections.
  HylAIPars pars;
  for (const int t : {1000, 2000, 3000, 4000}) {
    pars.m_aHYL.push_back(t);
    pars.m_aJHYL.push_back(t);
  }
  Arvenne::Array<float> ends;
  ends.push_back(200.0f);
  ends.push_back(400.0f);
  pars.ResampleToSections(ends);
  ASSERT_EQ(pars.m_aHYL.size(), 2);
  EXPECT_EQ(pars.m_aHYL[0], 2000);
  EXPECT_EQ(pars.m_aHYL[1], 4000);
  EXPECT_EQ(pars.m_aHYL2.size(), 0);
}

}  // namespace

namespace {

// A section's result goes to a file as its time, then its twelve bytes, and
// reads back the same.
TEST(AISectionTimeFile, WritesAndReadsBack) {
  Arvenne::Core::StrongPtr<Arvenne::Core::MemoryFile> file(Arvenne::Core::MemoryFile::New());
  Arvenne::Core::MemoryFile::Desc desc;
  ASSERT_EQ(file->Create(&desc), 0);
  AISectionTime written;
  written.m_iTime = 123456;
  for (int i = 0; i < c_iHylRepairPartCount; ++i) written.m_auiPartsLife[i] = uint8_t(200 - i);
  ASSERT_EQ(written.Write(*file), 0);
  EXPECT_EQ(file->GetSize(), 16u);
  file->Seek(0, Arvenne::Core::VirtualFile::FROM_START);
  AISectionTime read;
  ASSERT_EQ(read.Read(*file), 0);
  EXPECT_EQ(read.m_iTime, 123456);
  for (int i = 0; i < c_iHylRepairPartCount; ++i) EXPECT_EQ(read.m_auiPartsLife[i], 200 - i);
  // Past the end: the read fails.
  EXPECT_NE(read.Read(*file), 0);
}

}  // namespace
