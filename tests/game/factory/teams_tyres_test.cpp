// Teams and tyre sets on fixture files: complete and derived teams, colours,
// rallies entered, the category filter; tyre inheritance, availability, cars,
// kinds, mesh paths and the packed choice; the automatic choice's table.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/factory/factory_fixture.h"
#include "tests/support/log_capture.h"

namespace {

using FactoryTest::TestDatabase;

class TeamsAndTyres : public FactoryTest::FactoryTest {
 protected:
  void SetUp() override {
    FactoryTest::SetUp();
    MountFixture();
    Put("FACTORIES/CONSTRUCTORS.CFG",
        "Constructors = { MK = { Name = 1, Skin = 'S', Skinset = 'SS', ID = 0, StatColor = { 1, 2, 3 } } }");
    Put("FACTORIES/CARS.CFG", R"(
local Base = { Name = 1, ShortName = 2, Constructor = "MK", Category = HylChampionships.HYL, ArchetypeName = "A",
  CustomPacName = "pac", DirtPac = "D", Skin = "S", DynaPath = "DATA:/V", Wheels = { "w" }, HorsePower = 1,
  Weight = 1, TorqueNm = 1, TorqueRpm = 1, WheelDrive = 0, CockpitHud = "H", WipersLimit = { 1 },
  TyresBrand = "BRAND", Shape = 3 }
Cars = {
  CAR_A = { BaseCar = Base },
  LEGEND_CAR = { BaseCar = Base, Category = HylChampionships.Legend, LegendCategory = 2, LiveryQaclog = "liv" },
}
)");
    std::string rallies = "Rallies = {\n";
    // 33 rallies: the last one sorts past the 32 bits of a team's set.
    for (int i = 0; i < 33; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "R%02d", i);
      rallies += std::string("  ") + name +
                 " = { Name = 1, CountryLoca = 1, DescLoca = 1, SkinName = 'S', Date = 1, Country = 0, DirtType = 0,"
                 " SkinSet = 'S', Level = 'L', LeaderboardTable = 'T', Specials = {} },\n";
    }
    Put("FACTORIES/RALLIES.CFG", rallies + "}\n");
    ASSERT_TRUE(Load(m_xDb.oConstructors, "CONSTRUCTORS.CFG", "Constructors"));
    ASSERT_TRUE(Load(m_xDb.oCars, "CARS.CFG", "Cars"));
    ASSERT_TRUE(Load(m_xDb.oRallies, "RALLIES.CFG", "Rallies"));
  }
  template <class T>
  static bool Load(Arvenne::Game::ZVFactory<T>& factory, const char* file, const char* table) {
    return factory.MorphLoadFromFile(Arvenne::String((std::string("TUNING:/FACTORIES/") + file).c_str()),
                                     Arvenne::String(table), false);
  }
  TestDatabase m_xDb;
};

constexpr const char* c_szTeamHelper = R"(
local function Copy(base, changes)
  local t = {}
  for k, v in pairs(base) do t[k] = v end
  for k, v in pairs(changes or {}) do if v == "DELETE" then t[k] = nil else t[k] = v end end
  return t
end
local Levels = { Global = 80, Limit = 90, Fiability = 90, LevelTarmac = 1, LevelGravel = 2, LevelSnow = 3,
                 HighSpeed = 4, MiddleSpeed = 5, LowSpeed = 6 }
local Pilot = { Country = 0, FirstName = L"Ann", LastName = L"Berg", Skin = "P" }
local Copilot = { Country = 0, FirstName = L"Cat", LastName = L"Dahl", PathLastName = "DAHL_X" }
local function Team(changes)
  return Copy({ TeamName = 5, TeamID = 1, Car = "CAR_A", HeadQuartersChunk = "HQ", ServicePark = "SP",
                StickerNumber = 7, PilotInfo = Pilot, CopilotInfo = Copilot, PilotLevel = Levels }, changes)
end
)";

TEST_F(TeamsAndTyres, Teams) {
  Put("FACTORIES/TEAMS.CFG", std::string(c_szTeamHelper) + R"(
Teams = {
  Complete = Team({ TeamColor = "#FF8000", Rallies = { "R01", "R03" } }),
  ShortColor = Team({ TeamColor = "FF80" }),
  NumberRallies = Team({ Rallies = { 1, 2 } }),
  UnknownRally = Team({ Rallies = { "NOPE" } }),
  LateRally = Team({ Rallies = { "R32" } }),
  UnknownCar = Team({ Car = "NOPE" }),
  LegendNoIndex = Team({ Car = "LEGEND_CAR", TeamOrderIndex = 3 }),
  LegendIndex = Team({ Car = "LEGEND_CAR", LegendIndex = 4 }),
  NarrowName = Team({ PilotInfo = { Country = 0, FirstName = "Ann", LastName = L"Berg", Skin = "P" } }),
  NoPilotSkin = Team({ PilotInfo = { Country = 0, FirstName = L"Ann", LastName = L"Berg" } }),
  NoLevel = Team({ PilotLevel = { Global = 1 } }),
  NoCopilot = Team({ CopilotInfo = "DELETE" }),
  LocalisedName = Team({ PilotInfo = { Country = 0, Name = 5, Skin = "P" } }),
}
FakeLegendTeams = {
  Derived = { ReferenceTeam = "Complete", TeamID = 104, PilotInfo = { Country = 0, FirstName = L"Eva", LastName = L"Falk" },
              CopilotInfo = Copilot, PilotLevel = Levels },
  DerivedNoLevel = { ReferenceTeam = "Complete", TeamID = 105, PilotInfo = Pilot, CopilotInfo = Copilot },
  DerivedUnknown = { ReferenceTeam = "Nobody", TeamID = 106, PilotInfo = Pilot, CopilotInfo = Copilot, PilotLevel = Levels },
}
)");
  LogCapture log;
  ASSERT_TRUE(Load(m_xDb.oTeams, "TEAMS.CFG", "Teams"));
  ASSERT_TRUE(Load(m_xDb.oFakeTeams, "TEAMS.CFG", "FakeLegendTeams"));
  const std::string text = log.Take();
  struct Case {
    const char* name;
    bool loads;
  };
  const Case cases[] = {{"Complete", true},      {"ShortColor", true},     {"NumberRallies", true},
                        {"UnknownRally", false}, {"LateRally", false},     {"UnknownCar", false},
                        {"LegendNoIndex", false}, {"LegendIndex", true},   {"NarrowName", false},
                        {"NoPilotSkin", false},  {"NoLevel", false},       {"NoCopilot", false},
                        {"LocalisedName", true}};
  for (const Case& c : cases) EXPECT_EQ(m_xDb.oTeams.FindByName(c.name) != nullptr, c.loads) << c.name;
  EXPECT_NE(text.find("element NarrowName: \"PilotInfo.FirstName\": is a string, not a wide string"), std::string::npos)
      << text;
  EXPECT_NE(text.find("element LateRally: \"Rallies\""), std::string::npos) << text;
  EXPECT_EQ(CountOccurrences(text, "Wrong TeamColor for team ShortColor"), 1);
  // A localised name is said to be old style; without texts both halves are
  // the same (empty) text.
  EXPECT_EQ(CountOccurrences(text, "TEAMS.CFG: Do not use loca Name. Set directly FirstName and LastName (LocalisedName)"),
            1);
  const TeamData* localised = m_xDb.oTeams.FindByName("LocalisedName");
  EXPECT_EQ(localised->m_xPilot.sFirstName, localised->m_xPilot.sLastName);

  const TeamData* complete = m_xDb.oTeams.FindByName("Complete");
  EXPECT_EQ(complete->m_xTeamColor.m_uiRed, 255);
  EXPECT_EQ(complete->m_xTeamColor.m_uiGreen, 128);
  EXPECT_EQ(complete->m_xTeamColor.m_uiBlue, 0);
  EXPECT_EQ(complete->m_xTeamColor.m_uiAlpha, 255);
  EXPECT_EQ(complete->m_xRallies.GetValue(), (1u << 1) | (1u << 3));
  EXPECT_EQ(m_xDb.oTeams.FindByName("ShortColor")->m_xTeamColor.m_uiBlue, 255);
  EXPECT_EQ(m_xDb.oTeams.FindByName("NumberRallies")->m_xRallies.GetValue(), 0xFFFFFFFFu);
  EXPECT_STREQ(complete->m_xCopilot.sPathName.c_str(), "DAHL_X");
  EXPECT_STREQ(complete->m_xPilot.sPathName.c_str(), "Berg");
  EXPECT_EQ(complete->m_xPilot.sFullName, Arvenne::WString(u"Ann Berg"));
  EXPECT_EQ(complete->GetPilotLevels()->iLevelSnow, 3);
  EXPECT_EQ(m_xDb.oTeams.FindByName("LegendIndex")->m_iOrderIndex, 4);
  EXPECT_STREQ(m_xDb.oTeams.FindByName("LegendIndex")->GetCarPackName().c_str(), "LIV");
  EXPECT_STREQ(complete->GetCarPackName().c_str(), "PAC");

  // The career looks at the rallies entered; other modes let every team in.
  EXPECT_TRUE(complete->TakesPartInRally(0));
  m_xDb.eGameMode = HylGameMode::FromValue(3);
  EXPECT_FALSE(complete->TakesPartInRally(0));
  EXPECT_TRUE(complete->TakesPartInRally(3));
  EXPECT_FALSE(complete->TakesPartInRally(40));

  const TeamData* derived = m_xDb.oFakeTeams.FindByName("Derived");
  ASSERT_NE(derived, nullptr);
  EXPECT_STREQ(derived->GetName().c_str(), "Derived");
  EXPECT_EQ(derived->GetCar(), complete->GetCar());
  EXPECT_EQ(derived->m_xRallies.GetValue(), complete->m_xRallies.GetValue());
  EXPECT_STREQ(derived->m_sServicePark.c_str(), "SP");
  EXPECT_STREQ(derived->m_xPilot.sSkin.c_str(), "P");
  EXPECT_EQ(derived->m_xPilot.sLastName, Arvenne::WString(u"Falk"));
  EXPECT_EQ(derived->m_pReferenceTeam, complete);
  EXPECT_EQ(m_xDb.oFakeTeams.FindByName("DerivedNoLevel"), nullptr);
  EXPECT_EQ(m_xDb.oFakeTeams.FindByName("DerivedUnknown"), nullptr);

  // The category filter.
  const TeamData* legend = m_xDb.oTeams.FindByName("LegendIndex");
  struct Match {
    const TeamData* team;
    int category;
    int legend;
    const TeamData* other;
    bool matches;
  };
  const TeamData none;
  const Match matches[] = {
      {&none, 5, 15, nullptr, true},      {&none, 0, 15, nullptr, false},   {complete, 0, 15, nullptr, true},
      {complete, 3, 15, nullptr, false},  {legend, 3, 7, nullptr, true},    {legend, 3, 7, legend, false},
      {legend, 3, 2, legend, true},       {legend, 3, 15, legend, true},
  };
  for (const Match& m : matches)
    EXPECT_EQ(m.team->MatchesCarCategory(HylCarCategory::FromValue(m.category), HYLLegendCategory::FromValue(m.legend),
                                         m.other),
              m.matches)
        << m.category << " " << m.legend;
  EXPECT_EQ(none.GetCarCategory().GetIntValue(), 5);
  EXPECT_EQ(derived->GetCarCategory().GetIntValue(), 0);
}

TEST_F(TeamsAndTyres, Tyres) {
  Put("FACTORIES/TYRES.CFG", R"(
local Complete = { Type = HylTyreType.TYPE_TARMAC, SubType = HylTyreSubType.SUBTYPE_DRY, Compound = HylTyreCompound.SOFT,
                   DynaPath = "T.TYR", TyreMesh = "M.Q3D", RevolutionsPerKm = 500, Name = 9, Car = "car_a" }
Setups = {
  Base = Complete,
  OnlyBase = { Base = Complete, TyreMesh = "OWN.Q3D" },
  NoMesh = { Base = Complete },
  EmptyMesh = { Base = Complete, TyreMesh = "" },
  TwoMeshes = { Base = Complete, TyreMesh = { "FRONT.Q3D", "REAR.Q3D" } },
  Availability = { Base = { Type = 0, SubType = 0, Compound = 2, DynaPath = "T", RevolutionsPerKm = 1, Name = 1 },
                   TyreMesh = "M", Availability = { 0, 99, "x" } },
  NoCarNoClass = { Base = { Type = 0, SubType = 0, Compound = 2, DynaPath = "T", RevolutionsPerKm = 1, Name = 1 },
                   TyreMesh = "M" },
  UnknownCar = { Type = 1, SubType = 3, Compound = 2, DynaPath = "G", TyreMesh = "M", RevolutionsPerKm = 1, Name = 2,
                 Cars = { "NOPE" } },
  BadType = { Type = 12, SubType = 0, Compound = 0, DynaPath = "G", TyreMesh = "M", RevolutionsPerKm = 1, Name = 2,
              Car = "CAR_A" },
  Looping = { TyreMesh = "M" },
}
Setups.Looping.Base = Setups.Looping
AutoSelectConfig = {
  MinWetnessForWetTyres = 0.5,
  SurfacesConfig = {
    { Type = HylTyreType.TYPE_TARMAC, BaseLength = 10, Skills = { 3, 4 }, LengthPercentAdded = { 0.1, 0.2 } },
    { Type = HylTyreType.TYPE_GRAVEL, BaseLength = 12, Skills = { 3 }, LengthPercentAdded = {} },
  },
}
)");
  LogCapture log;
  ASSERT_TRUE(Load(m_xDb.oTyres, "TYRES.CFG", "Setups"));
  const std::string text = log.Take();
  const CarData* car = m_xDb.oCars.FindByName("CAR_A");
  struct Case {
    const char* name;
    bool loads;
  };
  const Case cases[] = {{"Base", true},          {"OnlyBase", true},     {"NoMesh", false},
                        {"EmptyMesh", false},    {"TwoMeshes", true},    {"Availability", true},
                        {"NoCarNoClass", false}, {"UnknownCar", true},   {"BadType", false},
                        {"Looping", false}};
  for (const Case& c : cases) EXPECT_EQ(m_xDb.oTyres.FindByName(c.name) != nullptr, c.loads) << c.name;
  EXPECT_NE(text.find("element BadType: \"Type\": 12 is no HylTyreType value"), std::string::npos) << text;
  EXPECT_NE(text.find("Tyre UnknownCar: car \"NOPE\" is not loaded"), std::string::npos) << text;

  const TyreData* onlyBase = m_xDb.oTyres.FindByName("OnlyBase");
  EXPECT_EQ(onlyBase->m_fRevolutionsPerKm, 500.0f);
  EXPECT_EQ(onlyBase->m_iName, 9);
  // "car_a" finds CAR_A whatever the letter case.
  ASSERT_EQ(onlyBase->m_aCars.size(), 1);
  EXPECT_EQ(onlyBase->m_aCars[0], car);
  EXPECT_TRUE(onlyBase->IsAllowedForCar(car));
  EXPECT_TRUE(onlyBase->IsCompatible(HylTyreType::FromValue(0), HylTyreSubType::FromValue(6),
                                     HylTyreCompound::FromValue(7), car));
  EXPECT_FALSE(onlyBase->IsCompatible(HylTyreType::FromValue(1), HylTyreSubType::FromValue(6),
                                      HylTyreCompound::FromValue(7), car));
  EXPECT_TRUE(onlyBase->Matches(HylTyreType::FromValue(0), HylTyreSubType::FromValue(0), car));
  EXPECT_EQ(onlyBase->m_iHash, int32_t(Arvenne::Core::FNVHash("OnlyBase", 0)));
  const TyreData* availability = m_xDb.oTyres.FindByName("Availability");
  ASSERT_EQ(availability->m_aAvailability.size(), 1);
  EXPECT_EQ(availability->m_aAvailability[0].GetIntValue(), 0);
  EXPECT_TRUE(availability->IsAllowedForCar(car));
  const TyreData* unknown = m_xDb.oTyres.FindByName("UnknownCar");
  ASSERT_EQ(unknown->m_aCars.size(), 1);
  EXPECT_EQ(unknown->m_aCars[0], nullptr);

  // Kinds, identifiers and mesh paths.
  const TyreData* two = m_xDb.oTyres.FindByName("TwoMeshes");
  EXPECT_STREQ(two->GetMeshPath(HylTyrePosition::FromValue(2), car).c_str(),
               "DATA:/GRAPH/CARS/COMMON/TIRE/BRAND/REAR.Q3D");
  EXPECT_STREQ(two->GetMeshPath(HylTyrePosition::FromValue(0), car).c_str(),
               "DATA:/GRAPH/CARS/COMMON/TIRE/BRAND/FRONT.Q3D");
  EXPECT_STREQ(two->GetMeshPathForCarIndex(HylTyrePosition::FromValue(0), 0).c_str(),
               "DATA:/GRAPH/CARS/COMMON/TIRE/BRAND/FRONT.Q3D");
  log.Clear();
  EXPECT_STREQ(two->GetMeshPathForCarIndex(HylTyrePosition::FromValue(0), 5).c_str(), "");
  EXPECT_EQ(log.Errors().size(), 1u);
  Arvenne::WString prefix(u"x");
  EXPECT_STREQ(two->GetKindId(prefix), "Tarmac_Soft");
  EXPECT_EQ(prefix, Arvenne::WString(u"T"));
  TyreData medium;
  medium.m_eSubType = HylTyreSubType::FromValue(0);
  medium.m_eCompound = HylTyreCompound::FromValue(1);
  EXPECT_EQ(medium.GetKind(), 7);
  EXPECT_STREQ(medium.GetKindId(prefix), "default");
  EXPECT_EQ(prefix, Arvenne::WString(u"T"));
  EXPECT_STREQ(medium.GetTextTag(), "default");
  EXPECT_STREQ(unknown->GetDisplayName(), "Gravel Hard");

  // Packed choices.
  EXPECT_EQ(PackTyreChoice(HylTyreType::FromValue(1), HylTyreCompound::FromValue(4)), 0x14);
  EXPECT_EQ(PackTyreChoice(HylTyreType::FromValue(3), HylTyreCompound::FromValue(0)), 0);
  HylTyreType type;
  HylTyreCompound compound;
  UnpackTyreChoice(0x37, type, compound);
  EXPECT_EQ(type.GetIntValue(), 0);
  EXPECT_EQ(compound.GetIntValue(), 0);
  UnpackTyreChoice(0x22, type, compound);
  EXPECT_EQ(type.GetIntValue(), 2);
  EXPECT_EQ(compound.GetIntValue(), 2);

  TyreAutoSelectConfig config;
  ASSERT_EQ(config.Load(), 0);
  EXPECT_FLOAT_EQ(config.m_fMinWetnessForWetTyres, 0.5f);
  ASSERT_EQ(config.m_aSurfaces.size(), 1);
  ASSERT_EQ(config.m_aSurfaces[0].m_aSkillSteps.size(), 2);
  EXPECT_FLOAT_EQ(config.m_aSurfaces[0].m_aSkillSteps[1].fLengthShare, 0.2f);
  Put("FACTORIES/NOAUTO.CFG", "Other = {}");
  EXPECT_EQ(config.Load("TUNING:/FACTORIES/NOAUTO.CFG"), 0x10002);
}

}  // namespace
