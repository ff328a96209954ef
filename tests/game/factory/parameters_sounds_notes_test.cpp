// Set-up parameters and their ranges, impact sounds and the pace-note library
// on fixture files, and the range operations.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/factory/factory_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using FactoryTest::TestDatabase;

class ParametersSoundsNotes : public FactoryTest::FactoryTest {
 protected:
  void SetUp() override {
    FactoryTest::SetUp();
    MountFixture();
  }
  template <class T>
  bool Load(Arvenne::Game::ZVFactory<T>& factory, const char* file, const char* table) {
    return factory.MorphLoadFromFile(Arvenne::String((std::string("TUNING:/FACTORIES/") + file).c_str()),
                                     Arvenne::String(table), false);
  }
  TestDatabase m_xDb;
};

TEST_F(ParametersSoundsNotes, CarParameters) {
  Put("FACTORIES/CARPARAMETERS.CFG", R"(
CarTuningParameters = {
  Good = { Name = 1, Description = 2, Category = 0, Camera = "CAM", ID = 0 },
  NoSub = { Name = 1, Description = 2, Category = 0, Camera = "CAM", ID = 1, SubCategory = 3 },
  NoCamera = { Name = 1, Description = 2, Category = 0, ID = 2 },
  BadId = { Name = 1, Description = 2, Category = 0, Camera = "CAM", ID = 40 },
  BadCategory = { Name = 1, Description = 2, Category = 9, Camera = "CAM", ID = 3 },
}
)");
  ASSERT_TRUE(Load(m_xDb.oCarParameters, "CARPARAMETERS.CFG", "CarTuningParameters"));
  EXPECT_EQ(m_xDb.oCarParameters.size(), 2);
  EXPECT_EQ(m_xDb.oCarParameters.FindByName("Good")->m_iSubCategory, 0);
  EXPECT_EQ(m_xDb.oCarParameters.FindByName("NoSub")->m_iSubCategory, 3);
  EXPECT_STREQ(m_xDb.oCarParameters.FindByName("Good")->m_oCamera.c_str(), "CAM");
}

TEST_F(ParametersSoundsNotes, CarParameterRanges) {
  Put("FACTORIES/RANGES.CFG", R"(
local function Range(min, max, step, steps, prop) return { Min = min, Max = max, StepValue = step, NbSteps = steps, PropIndex = prop } end
Ranges = {
  TenthSteps = { CarCategories = { 0, 2, 77 },
    { Param = HylCarTuningParameter.FrontStrength, PlayerRange = Range(0, 20), DynaRange = Range(0, 1, 0.1, 10) },
    { Param = HylCarTuningParameter.RearStrength, PlayerRange = Range(5, 6), DynaRange = Range(0, 2, 1, 2) },
    { Param = HylCarTuningParameter.FrontHeight, PlayerRange = Range(0, 20),
      DynaRanges = { Range(0, 10, 2, 5, 3), Range(0, 4, 1, 4, 1), Range(0, 4, 1, 4, 1), "skipped" } },
    { Param = HylCarTuningParameter.Gear1Ratio, PlayerRange = Range(3, 3), DynaRange = Range(-9999, -9999) },
  },
  NinthSteps = { CarCategories = { 0 },
    { Param = 0, PlayerRange = Range(0, 1), DynaRange = Range(0, 1, 0.1, 9) } },
  ZeroSteps = { CarCategories = { 0 },
    { Param = 0, PlayerRange = Range(0, 1), DynaRange = Range(0, 0, 1, 0) } },
  NoCategories = { { Param = 0, PlayerRange = Range(0, 1), DynaRange = Range(0, 1, 0.1, 10) } },
  NoMax = { CarCategories = { 0 }, { Param = 0, PlayerRange = { Min = 0 }, DynaRange = Range(0, 1, 0.1, 10) } },
}
)");
  LogCapture log;
  ASSERT_TRUE(Load(m_xDb.oCarParameterRanges, "RANGES.CFG", "Ranges"));
  const std::string text = log.Take();
  struct Case {
    const char* name;
    bool loads;
  };
  const Case cases[] = {{"TenthSteps", true}, {"NinthSteps", false}, {"ZeroSteps", false},
                        {"NoCategories", false}, {"NoMax", false}};
  for (const Case& c : cases) EXPECT_EQ(m_xDb.oCarParameterRanges.FindByName(c.name) != nullptr, c.loads) << c.name;
  EXPECT_NE(text.find("element NoMax: \"PlayerRange.Max\": missing"), std::string::npos) << text;

  const CarParameterRanges* ranges = m_xDb.oCarParameterRanges.FindByName("TenthSteps");
  ASSERT_EQ(ranges->m_aCarCategories.size(), 2);
  EXPECT_TRUE(ranges->AppliesTo(HylChampionships::FromValue(2)));
  const CarParameterRangeEntry& front = ranges->m_aEntries[0];
  // The player's range takes the physics range's steps.
  EXPECT_EQ(front.m_xPlayerRange.m_iNbSteps, 10);
  EXPECT_FLOAT_EQ(front.m_xPlayerRange.m_fStepValue, 2.0f);
  // The rear takes the front's whatever it said itself.
  EXPECT_FLOAT_EQ(ranges->m_aEntries[6].m_xPlayerRange.m_fMax, 20.0f);
  EXPECT_FLOAT_EQ(ranges->m_aEntries[6].m_aDynaRanges[0].m_fMax, 1.0f);
  // Physics ranges by property index, equal ones in file order; the last
  // one's steps make the player's.
  const CarParameterRangeEntry& height = ranges->m_aEntries[3];
  ASSERT_EQ(height.m_aDynaRanges.size(), 3);
  EXPECT_EQ(height.m_aDynaRanges[0].m_iPropIndex, 1);
  EXPECT_EQ(height.m_aDynaRanges[2].m_iPropIndex, 3);
  EXPECT_EQ(height.m_xPlayerRange.m_iNbSteps, 5);
  EXPECT_FLOAT_EQ(height.m_xPlayerRange.m_fStepValue, 4.0f);
  // Only the absent pair: no steps, a player range of one value.
  EXPECT_EQ(ranges->m_aEntries[27].m_xPlayerRange.m_iNbSteps, 0);
  EXPECT_EQ(ranges->m_aEntries[27].m_xPlayerRange.m_fStepValue, 0.0f);
  EXPECT_FLOAT_EQ(ranges->m_aEntries[32].m_xPlayerRange.m_fMin, 3.0f);
  EXPECT_TRUE(ranges->m_aCategoryRanges[2].m_bIsSet);

  // Range operations.
  CarParameterRange range;
  range.m_fMin = 10.0f;
  range.m_fStepValue = 2.0f;
  range.m_iNbSteps = 5;
  struct Step {
    int step;
    float value;
  };
  const Step steps[] = {{-3, 10.0f}, {0, 10.0f}, {2, 14.0f}, {9, 20.0f}};
  for (const Step& s : steps) EXPECT_FLOAT_EQ(range.GetValueForStep(s.step), s.value) << s.step;
  EXPECT_EQ(range.GetNearestStep(13.0f), 1);
  EXPECT_EQ(range.GetNearestStep(13.1f), 2);
  EXPECT_EQ(range.GetNearestStep(99.0f), 5);
  EXPECT_FLOAT_EQ(range.SnapValue(12.9f), 12.0f);
  range.m_iNbSteps = -1;
  EXPECT_EQ(range.GetNearestStep(13.0f), -1);
  EXPECT_FLOAT_EQ(range.SnapValue(13.0f), 10.0f);
  EXPECT_FLOAT_EQ(height.GetDynaValueForStep(1, 2), 2.0f);
  EXPECT_EQ(height.GetDynaValueForStep(1, 3), 0.0f);
  EXPECT_EQ(height.GetNearestDynaStep(4.0f, 2), 2);
  EXPECT_EQ(height.GetNearestDynaStep(4.0f, 3), -1);
  EXPECT_EQ(height.GetNearestDynaStep(4.0f, -1), -1);
}

TEST_F(ParametersSoundsNotes, ImpactSounds) {
  Put("FACTORIES/IMPACTSOUNDS.CFG", R"(
ImpactSounds = {
  Any = { ObjectMaterial = HylImpactMaterial.All, SoundFile = "ANY" },
  Heavy = { ObjectMaterial = HylImpactMaterial.Rock, ObjectMinMass = 100, ObjectMaxMass = 200, SoundFile = "ROCK" },
  Silent = { ObjectMaterial = HylImpactMaterial.Rock, SoundFile = "" },
  NoFile = { ObjectMaterial = HylImpactMaterial.Rock },
  BadMaterial = { ObjectMaterial = 14, SoundFile = "X" },
}
)");
  ASSERT_TRUE(Load(m_xDb.oImpactSounds, "IMPACTSOUNDS.CFG", "ImpactSounds"));
  EXPECT_EQ(m_xDb.oImpactSounds.size(), 3);
  const HylImpactSoundParameter* any = m_xDb.oImpactSounds.FindByName("Any");
  const HylImpactSoundParameter* heavy = m_xDb.oImpactSounds.FindByName("Heavy");
  struct Case {
    const HylImpactSoundParameter* sound;
    uint32_t flags;
    float mass;
    bool matches;
  };
  const Case cases[] = {{any, 0x20, 0.0f, true},      {any, 0x20, -5.0f, true},    {any, 0, 10.0f, false},
                        {heavy, 0x10, 100.0f, true},  {heavy, 0x10, 99.9f, false}, {heavy, 0x20, 150.0f, false},
                        {heavy, 0x10, 200.0f, true},  {heavy, 0x10, 200.1f, false}};
  for (const Case& c : cases)
    EXPECT_EQ(c.sound->Matches(c.flags, c.mass), c.matches) << c.sound->GetName() << " " << c.mass;
  EXPECT_FLOAT_EQ(any->m_fIntensityFactor, 1.0f);

  struct Owner : HylImpactSoundOwner {
    int iCalls = 0;
    void* CreateSound(const Arvenne::String&) override {
      ++iCalls;
      return this;
    }
  } owner;
  HylImpactSoundParameter* silent = m_xDb.oImpactSounds.FindByName("Silent");
  silent->BindSound(&owner);
  EXPECT_EQ(owner.iCalls, 0);
  m_xDb.oImpactSounds.FindByName("Any")->BindSound(&owner);
  EXPECT_EQ(owner.iCalls, 1);
  EXPECT_EQ(any->m_pSoundHandle, &owner);
  m_xDb.oImpactSounds.FindByName("Heavy")->BindSound(nullptr);
}

TEST_F(ParametersSoundsNotes, PaceNotes) {
  Put("FACTORIES/PACENOTES.CFG", R"(
PaceNotes = {
  FINISH = { DetailedSound = "A", DetailedSign = "B", AccessibleSound = "C", AccessibleSign = "D", DetailedDesc = "" },
  Finish = { DetailedSound = "A", DetailedSign = "B", AccessibleSound = "C", AccessibleSign = "D", Category = "HAIRPIN" },
  Numbered = { DetailedSound = "A", DetailedSign = "B", AccessibleSound = "C", AccessibleSign = "D", Category = 2,
               PlayFirst = true, Text = "t" },
  NoSign = { DetailedSound = "A", DetailedSign = "B", AccessibleSound = "C" },
}
Merging = { Rules = { A = "B", C = "D" } }
)");
  LogCapture log;
  ASSERT_TRUE(Load(m_xDb.oPaceNotes, "PACENOTES.CFG", "PaceNotes"));
  EXPECT_EQ(CountOccurrences(log.Take(), "element NoSign failed to load"), 1);
  EXPECT_EQ(m_xDb.oPaceNotes.size(), 3);
  const HylPaceNotesLibraryData* finish = m_xDb.oPaceNotes.FindByName("FINISH");
  EXPECT_TRUE(finish->m_bIsFinish);
  EXPECT_EQ(finish->m_iDetailedDesc, -1);
  EXPECT_FALSE(m_xDb.oPaceNotes.FindByName("Finish")->m_bIsFinish);
  EXPECT_EQ(m_xDb.oPaceNotes.FindByName("Finish")->m_eCategory.GetIntValue(), 1);
  EXPECT_EQ(m_xDb.oPaceNotes.FindByName("Numbered")->m_eCategory.GetIntValue(), 0);
  EXPECT_TRUE(m_xDb.oPaceNotes.FindByName("Numbered")->m_bPlayFirst);

  ASSERT_TRUE(Load(m_xDb.oPaceNotesMerging, "PACENOTES.CFG", "Merging"));
  const HylPaceNotesMergingData* rules = m_xDb.oPaceNotesMerging.FindByName("Rules");
  ASSERT_EQ(rules->m_aPairs.size(), 2);
  EXPECT_STREQ(rules->Find(Arvenne::StringId("A")).c_str(), "B");
  EXPECT_STREQ(rules->Find(Arvenne::StringId("C")).c_str(), "D");
  EXPECT_EQ(rules->Find(Arvenne::StringId("B")), Arvenne::StringId());
}

}  // namespace
