// The game's tables as scripts see them: published on a fresh script host,
// each row's name reads its value, the end row too, and a key that no row has
// is reported and reads -1.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/string_enumeration.h"
#include "engine/filesystem/host_path.h"
#include "engine/lua/lua_script.h"
#include "game/enums/car_enums.h"
#include "game/enums/game_mode_enums.h"
#include "game/enums/surface_enums.h"
#include "tests/game/enums/enum_catalogue.h"
#include "tests/engine/filesystem/temp_folder.h"
#include "tests/support/log_capture.h"

using Arvenne::Core::LuaScript;
using Arvenne::Core::StringEnumerator;
using HylEnumTest::Catalogue;
using HylEnumTest::EnumCase;

namespace {

// The global script host, made for one test and gone after it.
class GameEnumScripts : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(LuaScript::IsNull());
    ASSERT_EQ(LuaScript::CreateGlobalInstance(), 0);
    m_pHost = LuaScript::GetInstance();
  }
  void TearDown() override { LuaScript::DestroyGlobalInstance(); }

  // The number a script reads; NaN when the run fails or gives no number.
  double Read(const std::string& expression) {
    double value = std::numeric_limits<double>::quiet_NaN();
    if (m_pHost->DoString(("return " + expression).c_str(), 1, value) != 0)
      return std::numeric_limits<double>::quiet_NaN();
    return value;
  }
  static std::string Key(const char* table, const char* name) {
    return std::string(table) + "[\"" + name + "\"]";
  }

  LuaScript* m_pHost = nullptr;
};

TEST_F(GameEnumScripts, EveryPublishedRowReadsItsValue) {
  LogCapture log;
  for (const EnumCase& c : Catalogue()) {
    if (!c.pScriptName) continue;
    SCOPED_TRACE(c.pClass);
    ASSERT_EQ(c.pLuaRegister(), 0);
    const StringEnumerator* rows = c.pStart();
    for (uint32_t i = 0; i < c.uiCount; ++i)
      EXPECT_EQ(Read(Key(c.pScriptName, rows[i].m_Name.c_str())), rows[i].m_iValue) << rows[i].m_Name.c_str();
    EXPECT_EQ(Read(Key(c.pScriptName, "The end")), c.iEndValue);
    // Only the proxy is global; its filled table sits under "_<name>".
    EXPECT_EQ(Read(Key((std::string("_") + c.pScriptName).c_str(), c.pFirstName)), c.iFirstValue);
  }
  EXPECT_EQ(m_pHost->GetOpenedTableCount(), 0u);
  EXPECT_TRUE(log.Errors().empty()) << log.Take();
}

TEST_F(GameEnumScripts, KeysThatNoRowHasAreReportedAndReadMinusOne) {
  ASSERT_EQ(HylCarCategory::LuaRegister(), 0);
  ASSERT_EQ(HylTyreType::LuaRegister(), 0);
  struct Case {
    const char* expression;
    const char* message;
  };
  const Case cases[] = {
      // The car categories have no HYL3, unlike the championships.
      {"HylCarCategory.HYL3", "Invalid HylCarCategory id : HYL3"},
      // Lua keys are exact: the case-blind lookup is the tables' own.
      {"HylTyreType.type_gravel", "Invalid HylTyreType id : type_gravel"},
      // A misspelt variable used as index, and a boolean one.
      {"HylTyreType[TYPE_GRAVEL]", "Invalid HylTyreType id : nil"},
      {"HylTyreType[HylTyreType == nil]", "Invalid HylTyreType id : false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    LogCapture log;
    EXPECT_EQ(Read(c.expression), -1);
    const std::string text = log.Take();
    EXPECT_EQ(CountOccurrences(text, "Invalid"), 1) << text;
    EXPECT_EQ(text.rfind(std::string(c.message) + "\n", 0), 0u) << text;
  }
  // A file that reads a bad key runs on to its end.
  double value = 0;
  ASSERT_EQ(m_pHost->DoString("local bad = HylTyreType[nothing]; return HylTyreType.TYPE_GRAVEL", 1, value), 0);
  EXPECT_EQ(value, 1);
}

TEST_F(GameEnumScripts, ASecondPublicationAnswersAsTheFirst) {
  // Published at start-up and again by the race manager.
  ASSERT_EQ(HylTyreType::LuaRegister(), 0);
  ASSERT_EQ(HylTyreType::LuaRegister(), 0);
  LogCapture log;
  EXPECT_EQ(Read("HylTyreType.TYPE_TARMAC"), 0);
  EXPECT_EQ(Read("HylTyreType.TYPE_GRAVEL"), 1);
  EXPECT_EQ(Read("HylTyreType.TYPE_SNOW"), 2);
  EXPECT_EQ(Read(Key("HylTyreType", "The end")), 3);
  EXPECT_TRUE(log.Errors().empty());
  EXPECT_EQ(Read("HylTyreType.TYPE_MUD"), -1);
  const std::string text = log.Take();
  EXPECT_EQ(CountOccurrences(text, "Invalid"), 1) << text;
  EXPECT_EQ(text.rfind("Invalid HylTyreType id : TYPE_MUD\n", 0), 0u) << text;
}

TEST_F(GameEnumScripts, TheTimeOfDayIsKnownToScriptsWithALowerCaseO) {
  ASSERT_EQ(HylTimeOfDay::LuaRegister(), 0);
  EXPECT_EQ(Read("HylTimeofDay.Noon"), 1);
  EXPECT_EQ(Read("HylTimeofDay.Night"), 3);
  EXPECT_EQ(Read("(HylTimeOfDay == nil) and 1 or 0"), 1);
}

TEST_F(GameEnumScripts, TheStartUpTablesServeAFactoryFile) {
  // The tables the application publishes at start-up, in its order, with the
  // element count it passes.
  struct Published {
    const char* script;
    const char* cls;
    uint32_t count;
  };
  const Published startup[] = {
      {"HylChampionships", "HylChampionships", 7},
      {"HylCarCategory", "HylCarCategory", 6},
      {"HYLLegendCategory", "HYLLegendCategory", 16},
      {"HylNationality", "HylNationality", 85},
      {"HylTyreType", "HylTyreType", 4},
      {"HylSurfaceTypes", "HylSurfaceTypes", 40},
      {"HylDirtType", "HylDirtType", 4},
      {"HylTimeofDay", "HylTimeOfDay", 5},
      {"HylWeather", "HylWeather", 10},
      {"HylWeatherType", "HylWeatherType", 4},
      {"HylTemperature", "HylTemperature", 4},
      {"HylRepairPart", "HylRepairPart", 13},
      {"HylMenuEntryId", "HylMenuEntryId", 89},
      {"HylTeamDriversId", "HylTeamDriversId", 227},
      {"HylManufacturersId", "HylManufacturersId", 18},
      {"HylStageTypes", "HylStageTypes", 4},
      {"HylImpactMaterial", "HylImpactMaterial", 15},
      {"HylMoraleComputeMode", "HylMoraleComputeMode", 4},
      {"HylReputationComputeMode", "HylReputationComputeMode", 4},
      {"HylXPComputeMode", "HylXPComputeMode", 3},
      {"HylCarHealthComputeMode", "HylCarHealthComputeMode", 3},
      {"HylCareerEventType", "HylCareerEventType", 9},
      {"HylSpeedPerCountry", "HylSpeedPerCountry", 4},
      {"HylAITimeRandomMode", "HylAITimeRandomMode", 5},
      {"HylCareerMailLabel", "HylCareerMailLabel", 8},
      {"HylCareerMailType", "HylCareerMailType", 13},
      {"HylCareerMailAnswerType", "HylCareerMailAnswerType", 5},
      {"HylWheelDrive", "HylWheelDrive", 4},
      {"GameCameraViews", "GameCameraViews", 25},
      {"HylCoreGPTutoStep", "HylCoreGPTutoStep", 10},
      {"HylCoreGPAdvancedTutoStep", "HylCoreGPAdvancedTutoStep", 4},
  };
  static_assert(std::size(startup) == 31);
  LogCapture log;
  std::string file = "Read = {\n";
  std::vector<int> expected;
  for (const Published& p : startup) {
    SCOPED_TRACE(p.cls);
    const EnumCase* c = HylEnumTest::FindCase(p.cls);
    ASSERT_NE(c, nullptr);
    ASSERT_STREQ(c->pScriptName, p.script);
    ASSERT_EQ(c->pCount(), p.count);
    ASSERT_EQ(Arvenne::Core::StringEnumeration::LuaRegister(p.script, c->pStart(), p.count), 0);
    file += "  " + Key(p.script, c->pFirstName) + ",\n  " + Key(p.script, c->pLastName) + ",\n";
    expected.push_back(c->iFirstValue);
    expected.push_back(c->pStart()[p.count - 2].m_iValue);
  }
  file += "}\n";
  Arvenne::Core::Testing::TempFolder folder;
  folder.Put("FACTORY.LUA", file);
  ASSERT_EQ(m_pHost->DoPhysicalFile(folder.Path("FACTORY.LUA"), "ZVRFactories"), 0) << log.Take();
  EXPECT_EQ(Read("#ZVRFactories.Read"), double(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i)
    EXPECT_EQ(Read("ZVRFactories.Read[" + std::to_string(i + 1) + "]"), expected[i]) << startup[i / 2].cls;
  const std::string text = log.Take();
  EXPECT_EQ(text.find("Invalid"), std::string::npos) << text;
  EXPECT_TRUE(log.Errors().empty());
}

}  // namespace
