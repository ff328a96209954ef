// The game engine's start-up hooks on a small runtime folder: the game's
// enumerations published to the scripts, the defines file, the LAN settings.
#include <gtest/gtest.h>

#include <string>

#include "engine/cvar/cvar.h"
#include "engine/cvar/cvar_manager.h"
#include "engine/lua/lua_script.h"
#include "game/application/hyl_game_engine.h"
#include "tests/game/application/game_fixture.h"

namespace {

class StartupHooksTest : public GameFixture::GameTest {
 protected:
  void TearDown() override {
    SetLanNetwork(false);
    GameTest::TearDown();
  }

  static void SetLanNetwork(bool on) {
    auto* variable = dynamic_cast<Arvenne::Core::CVar<bool>*>(Arvenne::Core::CVarManager::FindCVar("HYL.UseLanNetwork"));
    ASSERT_NE(variable, nullptr);
    variable->SetSetting(on);
  }

  // The number a script expression gives on the game's script host.
  static double Evaluate(const std::string& expression) {
    double out = -12345;
    EXPECT_EQ(Arvenne::Core::LuaScript::GetInstance()->DoString(("return " + expression).c_str(), 1, out), 0)
        << expression;
    return out;
  }
};

TEST(StartupHookTables, TheGamesEnumerationsPublishedToScripts) {
  const struct {
    const char* name;
    uint32_t count;
  } expected[] = {
      {"HylChampionships", 7},        {"HylCarCategory", 6},           {"HYLLegendCategory", 16},
      {"HylNationality", 85},         {"HylTyreType", 4},              {"HylSurfaceTypes", 40},
      {"HylDirtType", 4},             {"HylTimeofDay", 5},             {"HylWeather", 10},
      {"HylWeatherType", 4},          {"HylTemperature", 4},           {"HylRepairPart", 13},
      {"HylMenuEntryId", 89},         {"HylTeamDriversId", 227},       {"HylManufacturersId", 18},
      {"HylStageTypes", 4},           {"HylImpactMaterial", 15},       {"HylMoraleComputeMode", 4},
      {"HylReputationComputeMode", 4}, {"HylXPComputeMode", 3},        {"HylCarHealthComputeMode", 3},
      {"HylCareerEventType", 9},      {"HylSpeedPerCountry", 4},       {"HylAITimeRandomMode", 5},
      {"HylCareerMailLabel", 8},      {"HylCareerMailType", 13},       {"HylCareerMailAnswerType", 5},
      {"HylWheelDrive", 4},           {"GameCameraViews", 25},         {"HylCoreGPTutoStep", 10},
      {"HylCoreGPAdvancedTutoStep", 4},
  };
  int count = 0;
  const HylGameEngine::ScriptEnumeration* table = HylGameEngine::GetScriptEnumerations(count);
  ASSERT_EQ(count, 31);
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE(expected[i].name);
    EXPECT_STREQ(table[i].pName, expected[i].name);
    EXPECT_EQ(table[i].pfnGetCount(), expected[i].count);
    // The closing row is the last one counted.
    EXPECT_STREQ(table[i].pfnGetStart()[table[i].pfnGetCount() - 1].m_Name.c_str(), "The end");
  }
}

TEST_F(StartupHooksTest, ScriptsReadTheEnumerationsAndTheDefines) {
  HylGameEngine engine;
  ASSERT_EQ(Start(engine), 0) << Log();
  EXPECT_EQ(Evaluate("HylTyreType.TYPE_GRAVEL"), 1);
  EXPECT_EQ(Evaluate("HylSurfaceTypes.WETTARMAC2"), 9);
  EXPECT_EQ(Evaluate("HylTimeofDay.Night"), 3);
  EXPECT_EQ(Evaluate("HylStageTypes['The end']"), 3);
  EXPECT_EQ(Evaluate("GameCameraViews.Cockpit"), 4);
  EXPECT_EQ(Evaluate("TEST_DEFINE"), 7);
  EXPECT_NE(Log().find("HylGameEngine::CreateApplication"), std::string::npos);
  // Without the LAN variable the LAN settings keep their start values.
  EXPECT_EQ(engine.GetLanNationality(), 83);
  EXPECT_TRUE(engine.GetLanPilotName().empty());
  EXPECT_EQ(engine.Destroy(), 0);
}

TEST_F(StartupHooksTest, AMissingOrFaultyDefinesFileFailsTheStart) {
  for (const char* defines : {"", "VALUE = = 1\n", "error('stop')\n"}) {
    SCOPED_TRACE(defines);
    if (*defines == '\0') {
      std::filesystem::remove(m_oRoot / "COMMON/TUNING/OPTIONS/DEFINES.cfg");
    } else {
      EngineFixture::WriteFile(m_oRoot / "COMMON/TUNING/OPTIONS/DEFINES.cfg", defines);
    }
    HylGameEngine engine;
    EXPECT_EQ(Start(engine), 0x10000);
    engine.Destroy();
  }
}

TEST_F(StartupHooksTest, LanSettings) {
  HylGameEngine engine;
  ASSERT_EQ(Start(engine), 0) << Log();
  struct Case {
    const char* file;  // null: no file
    int result;
    int nationality;  // afterwards, from 83
  };
  const Case cases[] = {
      {nullptr, 0x10000, 83},
      {"Other = 1\n", 0x10000, 83},
      {"LanSettings = { Nationality = 'FR', PilotName = L\"A\", CopilotName = L\"B\" }\n", 0x10000, 83},
      {"LanSettings = { Nationality = 1.5, PilotName = L\"A\", CopilotName = L\"B\" }\n", 0x10000, 83},
      {"LanSettings = { Nationality = 84, PilotName = L\"A\", CopilotName = L\"B\" }\n", 0x10000, 83},
      {"LanSettings = { Nationality = 12, PilotName = \"A\", CopilotName = L\"B\" }\n", 0x10000, 12},
      {"LanSettings = { Nationality = 12, PilotName = L\"A\" }\n", 0x10000, 12},
      {"LanSettings = { Nationality = 12, PilotName = L\"Pilo\", CopilotName = L\"Nav\" }\n", 0, 12},
  };
  // Without the variable even a good file is not read.
  EngineFixture::WriteFile(m_oRoot / "COMMON/SETTINGS/LAN.cfg", cases[7].file);
  int32_t nationality = 83;
  EXPECT_EQ(engine.LoadLanSettings(nationality, "COMMON:/SETTINGS/LAN.cfg"), 0);
  EXPECT_EQ(nationality, 83);
  EXPECT_TRUE(engine.GetLanPilotName().empty());

  SetLanNetwork(true);
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "no file");
    const std::string name = "LAN" + std::to_string(index++) + ".cfg";
    if (c.file) EngineFixture::WriteFile(m_oRoot / "COMMON/SETTINGS" / name, c.file);
    nationality = 83;
    EXPECT_EQ(engine.LoadLanSettings(nationality, ("COMMON:/SETTINGS/" + name).c_str()), c.result);
    EXPECT_EQ(nationality, c.nationality);
  }
  EXPECT_EQ(std::u16string(engine.GetLanPilotName().c_str()), u"Pilo");
  EXPECT_EQ(std::u16string(engine.GetLanCoPilotName().c_str()), u"Nav");
  EXPECT_EQ(engine.Destroy(), 0);
}

TEST_F(StartupHooksTest, TheSampleLanFileReads) {
  HylGameEngine engine;
  ASSERT_EQ(Start(engine), 0) << Log();
  SetLanNetwork(true);
  EngineFixture::WriteFile(m_oRoot / "COMMON/SETTINGS/LANSETTINGS.cfg",
                           EngineFixture::ReadFile(std::filesystem::path(ARVENNE_DATA_DIR) /
                                                   "COMMON/SETTINGS/LANSETTINGS.cfg"));
  EXPECT_EQ(engine.CreateNetworkManager(), 0);
  EXPECT_EQ(engine.GetLanNationality(), 12);
  EXPECT_EQ(std::u16string(engine.GetLanPilotName().c_str()), u"Aurel Vintergaard");
  EXPECT_EQ(std::u16string(engine.GetLanCoPilotName().c_str()), u"Mika Solberne");
  // A local-network game names its window after its pilot; otherwise the
  // engine's name stands.
  EXPECT_EQ(engine.GetDefaultWin32Name(), Arvenne::String("Aurel Vintergaard"));
  SetLanNetwork(false);
  EXPECT_EQ(engine.GetDefaultWin32Name(), engine.GameEngine::GetDefaultWin32Name());
  EXPECT_EQ(engine.Destroy(), 0);
}

TEST_F(StartupHooksTest, WithoutAPilotNameTheWindowKeepsTheEnginesName) {
  HylGameEngine engine;
  ASSERT_EQ(Start(engine), 0) << Log();
  SetLanNetwork(true);
  EXPECT_TRUE(engine.GetLanPilotName().empty());
  EXPECT_EQ(engine.GetDefaultWin32Name(), engine.GameEngine::GetDefaultWin32Name());
  EXPECT_EQ(engine.Destroy(), 0);
}

}  // namespace
