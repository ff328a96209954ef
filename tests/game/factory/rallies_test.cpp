// Rallies and their special stages on fixture files: the special's keys and
// derived par values, the rally's completion of its specials, leaderboard
// suffixes, levels, the extra special and the installed-content queries, and
// the section summary.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/factory/factory_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using FactoryTest::TestDatabase;

// Special{changes} is a complete special with changes ("DELETE" removes a
// key); Rally{changes} a complete rally.
constexpr const char* c_szHelpers = R"(
local function Copy(base, changes)
  local t = {}
  for k, v in pairs(base) do t[k] = v end
  for k, v in pairs(changes or {}) do if v == "DELETE" then t[k] = nil else t[k] = v end end
  return t
end
local function Special(changes)
  return Copy({ Name = 10, NameShort = 11, TyreType = HylTyreType.TYPE_TARMAC, TyresSubTypes = { 0 },
                SelectiveLoadId = 4, Length = 12.5, MaxHeight = 100, Surface = HylSurfaceTypes.TARMAC,
                SurfaceRatio = 100, HYLPar = 300000 }, changes)
end
local function Rally(changes)
  return Copy({ Name = 1, CountryLoca = 2, DescLoca = 3, SkinName = "S", Date = 1, Country = HylNationality.FI,
                DirtType = HylDirtType.DIRT, SkinSet = "SET", Level = "DATA:/LEVELS/R/R.QLM",
                LeaderboardTable = "TABLE", PodiumChunk = "POD", Specials = { Special() } }, changes)
end
)";

class InstalledOnly : public TestDatabase {
 public:
  bool IsAssetBatchInstalled(const Arvenne::String& path) const override {
    return Arvenne::String(path) != "DATA:/QACLOG/LEVELS/MISSING/MISSING.QACLOG";
  }
};

class Rallies : public FactoryTest::FactoryTest {
 protected:
  void SetUp() override {
    FactoryTest::SetUp();
    MountFixture();
  }
  void LoadRallies(const std::string& body, const std::string& extra = "") {
    Put("FACTORIES/RALLIES.CFG",
        std::string(c_szHelpers) + "ParModifiers = { { 0, 2 }, { 1, 1 } }\nRallies = {\n" + body + "\n}\n" + extra);
    m_xDb.oParModifiers = HylCurve({{0.0f, 2.0f}, {1.0f, 1.0f}});
    m_xDb.bParModifiersRead = true;
    ASSERT_TRUE(m_xDb.oRallies.MorphLoadFromFile(Arvenne::String("TUNING:/FACTORIES/RALLIES.CFG"),
                                                 Arvenne::String("Rallies"), false));
  }
  const SpecialData* Special(const char* rally, int index) {
    const RallyData* r = m_xDb.oRallies.FindByName(rally);
    return r ? r->GetSpecial(index) : nullptr;
  }
  InstalledOnly m_xDb;
};

TEST_F(Rallies, SpecialKeys) {
  struct Case {
    const char* name;
    const char* changes;
    bool loads;
  };
  const Case cases[] = {
      {"Complete", "{}", true},
      {"NoHyl2Par", "{ HYL2Par = 'DELETE' }", true},
      {"LegendPar", "{ LegendPar = 5 }", true},
      {"NegativeLength", "{ Length = -2 }", true},
      {"Ratio99NoSurface2", "{ SurfaceRatio = 99 }", false},
      {"Ratio99Surface2", "{ SurfaceRatio = 99, Surface2 = HylSurfaceTypes.GRAVEL }", true},
      {"NoTyreType", "{ TyreType = 'DELETE' }", false},
      {"BadTyreType", "{ TyreType = 12 }", false},
      {"NoSubTypes", "{ TyresSubTypes = 'DELETE' }", false},
      {"TwoDry", "{ TyresSubTypes = { 0, 0 } }", true},
      {"OwnCurve", "{ DifficultyModifier = { { 0, 3 }, { 1, 0.5 } } }", true},
  };
  std::string body;
  for (const Case& c : cases) body += std::string("  ") + c.name + " = Rally({ Specials = { Special(" + c.changes + ") } }),\n";
  LogCapture log;
  LoadRallies(body);
  const std::string text = log.Take();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RallyData* rally = m_xDb.oRallies.FindByName(c.name);
    ASSERT_NE(rally, nullptr);
    EXPECT_EQ(rally->GetSpecialCount(), c.loads ? 1 : 0);
    // A special that does not read is said, with its rally and position.
    if (!c.loads) {
      EXPECT_NE(text.find(std::string("Rally ") + c.name + ": special 1 does not read"), std::string::npos);
    }
  }
  const SpecialData* complete = Special("Complete", 0);
  EXPECT_EQ(complete->m_aiBasePar[0], 25000 + 300000);
  EXPECT_EQ(complete->m_eStageType.GetIntValue(), 1);
  EXPECT_EQ(complete->m_eContentType.GetIntValue(), 0);
  EXPECT_EQ(complete->m_eSurface2.GetIntValue(), 39);
  // Without a curve of its own a special takes the par modifiers.
  EXPECT_FLOAT_EQ(HylUtils::EvaluateClampedCurve(complete->m_xDifficultyModifier, 0.0f), 2.0f);
  EXPECT_FLOAT_EQ(HylUtils::EvaluateClampedCurve(Special("OwnCurve", 0)->m_xDifficultyModifier, 0.0f), 3.0f);
  EXPECT_EQ(Special("NoHyl2Par", 0)->m_aiBasePar[1], 25001);
  EXPECT_EQ(Special("LegendPar", 0)->m_aiPar[3], 300000);
  EXPECT_FLOAT_EQ(Special("NegativeLength", 0)->m_fLength, 1.0f);
  EXPECT_EQ(Special("NegativeLength", 0)->m_aiBasePar[0], 2000 + 300000);
  EXPECT_EQ(Special("TwoDry", 0)->GetTyreChoices().size(), 4);
  LogCapture scriptLog;
  EXPECT_FALSE(SpecialData().SetScriptLua());
  EXPECT_NE(scriptLog.Take().find("SpecialData::SetScriptLua not implemented"), std::string::npos);
}

TEST_F(Rallies, RalliesCompleteTheirSpecials) {
  LogCapture log;
  LoadRallies(R"(
    Suffixes = Rally({ Specials = { Special(), Special(), Special({ Reverse = true }),
                                    Special({ StageType = HylStageTypes.ES }), Special(),
                                    Special({ StageType = HylStageTypes.SSS }) } }),
    Levels = Rally({ Specials = { Special({ Level = "data:/levels/r/r.qlm" }),
                                  Special({ Level = "DATA:/LEVELS/MISSING/MISSING.QLM" }),
                                  Special({ Level = "DATA:/LEVELS/MISSING/MISSING.QLM", ContentType = 2 }) } }),
    AllSuper = Rally({ PodiumChunk = "DELETE", Specials = { Special({ StageType = HylStageTypes.SSS }) } }),
    NoPodium = Rally({ PodiumChunk = "DELETE" }),
    WithDlc = Rally({ DLC = Special({ Name = 99 }) }),
    BadDlc = Rally({ DLC = Special({ Surface = "DELETE" }) }),
    NoSpecials = Rally({ Specials = "DELETE" }),
  )");
  const RallyData* suffixes = m_xDb.oRallies.FindByName("Suffixes");
  ASSERT_NE(suffixes, nullptr);
  const char* const expected[6] = {"SS1", "SS2", "SS2R", "ES1", "SS3", "SSS"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_STREQ(suffixes->GetSpecialTableSuffix(i).c_str(), expected[i]) << i;
    EXPECT_EQ(suffixes->GetSpecial(i)->m_iIndex, i);
    EXPECT_STREQ(suffixes->GetSpecial(i)->m_sLeaderboardTable.c_str(), (std::string("TABLE") + expected[i]).c_str());
  }
  EXPECT_STREQ(suffixes->GetSpecialTableSuffix(6).c_str(), "");
  EXPECT_EQ(suffixes->GetSuperSpecialIndex(), 5);
  EXPECT_EQ(suffixes->FindSpecialIndexOfType(HylStageTypes::FromValue(0)), 3);
  EXPECT_STREQ(suffixes->GetSpecial(0)->m_sLevel.c_str(), "DATA:/LEVELS/R/R.QLM");
  EXPECT_STREQ(suffixes->GetSpecial(0)->m_sPodiumChunk.c_str(), "POD");
  // Selective load: bit 4, never the super special.
  EXPECT_EQ(suffixes->FindSpecialForSelectiveLoad(Arvenne::Core::Bitfield(1u << 4)), suffixes->GetSpecial(0));
  EXPECT_EQ(suffixes->FindSpecialForSelectiveLoad(Arvenne::Core::Bitfield(1u << 5)), nullptr);

  const RallyData* levels = m_xDb.oRallies.FindByName("Levels");
  ASSERT_EQ(levels->m_aLevels.size(), 2);
  EXPECT_STREQ(levels->m_aLevels[1].c_str(), "DATA:/LEVELS/MISSING/MISSING.QLM");
  EXPECT_TRUE(levels->IsSpecialPlayable(0));
  EXPECT_FALSE(levels->IsSpecialPlayable(1));
  EXPECT_FALSE(levels->IsSpecialInstalled(1));
  EXPECT_FALSE(levels->AreLevelsInstalled());
  EXPECT_TRUE(levels->HasInstalledLevelInUse());
  EXPECT_FALSE(levels->IsSpecialPlayable(3));
  EXPECT_TRUE(levels->UsesLevel(Arvenne::String("DATA:/LEVELS/R/R.QLM")));
  EXPECT_STREQ(RallyData::GetLevelAssetBatchPath(Arvenne::String("DATA:/LEVELS/R/R.QLM")).c_str(),
               "DATA:/QACLOG/LEVELS/R/R.QACLOG");
  EXPECT_STREQ(RallyData::GetLevelAssetBatchPath(Arvenne::String("DATA:/LEVELS/R/R")).c_str(),
               "DATA:/QACLOG/LEVELS/R/R.QACLOG");

  EXPECT_NE(m_xDb.oRallies.FindByName("AllSuper"), nullptr);
  EXPECT_EQ(m_xDb.oRallies.FindByName("NoPodium"), nullptr);
  EXPECT_EQ(m_xDb.oRallies.FindByName("NoSpecials"), nullptr);

  // The extra special: only one that reads counts, at the index after the
  // last special.
  const RallyData* dlc = m_xDb.oRallies.FindByName("WithDlc");
  ASSERT_NE(dlc->GetValidSpecial(1), nullptr);
  EXPECT_EQ(dlc->GetValidSpecial(1)->m_iIndex, 1);
  EXPECT_EQ(dlc->GetValidSpecial(1)->m_iName, 99);
  EXPECT_EQ(dlc->GetValidSpecial(2), nullptr);
  const RallyData* bad = m_xDb.oRallies.FindByName("BadDlc");
  EXPECT_EQ(bad->GetValidSpecial(1), nullptr);
  EXPECT_NE(bad->GetSpecial(1), nullptr);
  EXPECT_STREQ(bad->GetSpecialTableSuffix(1).c_str(), "");
  EXPECT_NE(log.Take().find("Rally BadDlc: its \"DLC\" special does not read"), std::string::npos);
}

TEST_F(Rallies, SectionSummary) {
  SpecialData special;
  HylSpecialSectionStats stats;
  stats.fTotalLength = 3000.0f;
  stats.fLapLength = 3000.0f;
  stats.iSectionCount = 3;
  // An invalid surface takes its neighbour's: the first section the next
  // one's, any other the previous one's.
  stats.aSections.push_back({HylSurfaceTypes::FromValue(39), 1000.0f});
  stats.aSections.push_back({HylSurfaceTypes::FromValue(6), 1000.0f});
  stats.aSections.push_back({HylSurfaceTypes::FromValue(99), 1000.0f});
  special.SetSections(stats);
  const SpecialData::SectionSummary& summary = special.m_xSections;
  ASSERT_EQ(summary.aSections.size(), 3);
  EXPECT_EQ(summary.aSections[0].eSurface.GetIntValue(), 6);
  EXPECT_EQ(summary.aSections[2].eSurface.GetIntValue(), 6);
  EXPECT_FLOAT_EQ(summary.fTarmacShare, 1.0f);
  EXPECT_EQ(summary.eMainTyreType.GetIntValue(), 0);
  EXPECT_FLOAT_EQ(summary.aSections[2].fEnd, 3000.0f);

  struct Case {
    int first;
    int second;
    int mainType;
  };
  // Gravel and tarmac halves tie: tarmac. Gravel and snow: gravel ties too,
  // so neither is above both and tarmac stays.
  const Case cases[] = {{0, 6, 0}, {0, 0, 1}, {18, 18, 2}, {0, 18, 0}};
  for (const Case& c : cases) {
    HylSpecialSectionStats two;
    two.fTotalLength = 2000.0f;
    two.aSections.push_back({HylSurfaceTypes::FromValue(c.first), 1000.0f});
    two.aSections.push_back({HylSurfaceTypes::FromValue(c.second), 1000.0f});
    special.SetSections(two);
    EXPECT_EQ(special.m_xSections.eMainTyreType.GetIntValue(), c.mainType) << c.first << " " << c.second;
  }
  HylSpecialSectionStats lone;
  lone.aSections.push_back({HylSurfaceTypes::FromValue(45), 500.0f});
  special.SetSections(lone);
  EXPECT_EQ(special.m_xSections.aSections[0].eSurface.GetIntValue(), 0);

  special.SetSections(stats);
  struct At {
    float distance;
    int surface;
  };
  HylSpecialSectionStats mixed;
  mixed.aSections.push_back({HylSurfaceTypes::FromValue(0), 1000.0f});
  mixed.aSections.push_back({HylSurfaceTypes::FromValue(6), 1000.0f});
  special.SetSections(mixed);
  const At points[] = {{0.0f, 0}, {1500.0f, 6}, {2000.0f, 6}, {-5.0f, 6}};
  for (const At& p : points) EXPECT_EQ(special.GetSurfaceAt(p.distance).GetIntValue(), p.surface) << p.distance;
  EXPECT_EQ(SpecialData().GetSurfaceAt(10.0f).GetIntValue(), 0);
}

}  // namespace
