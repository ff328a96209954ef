// The game-manager creation and destruction on a small runtime folder: the
// order of the steps (with test steps standing in for the managers of other
// areas), a failing manager, the conditions, the languages and the values the
// game reads on the way.
#include "game/application/hyl_game_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/result.h"
#include "engine/cvar/menu_debug.h"
#include "engine/locale/locale_manager.h"
#include "engine/system/system_info.h"
#include "game/application/hyl_game_engine.h"
#include "tests/game/application/game_fixture.h"
#include "tests/support/log_capture.h"

using Arvenne::SystemInfo::SystemLanguages;
namespace MD = Arvenne::Core::MenuDebug;

namespace {

std::vector<std::string>& Ran() {
  static std::vector<std::string> s_asRan;
  return s_asRan;
}

// A test step per name: it notes that it ran (and fails when asked).
template <int N>
struct Noted {
  static inline const char* s_pName = nullptr;
  static inline int s_iResult = 0;
  static int Run(HylGameEngine&) {
    Ran().push_back(s_pName);
    return s_iResult;
  }
};

class GameStepsTest : public GameFixture::GameTest {};

}  // namespace

TEST_F(GameStepsTest, StepsRunInTheListsOrderAndDestructionInItsOwn) {
  const char* const created[] = {"Tz5PathRecorder::CreateInstance", "HylCarLoader::Create", "HylUxManager",
                                 "HylRaceManager", "VehiclePhysicEditor", "HylChunkLoader", "HylMenuManager",
                                 "HylVoiceOverManager", "RegisterVehicleDrivingAids"};
  const char* const destroyed[] = {"HylVibrations::DestroyInstance", "HylStats::DestroyInstance",
                                   "HylCarLoader::Destroy", "HylUxPool::DestroyInstance"};
  Noted<0>::s_pName = created[0];
  Noted<1>::s_pName = created[1];
  Noted<2>::s_pName = created[2];
  Noted<3>::s_pName = created[3];
  Noted<4>::s_pName = created[4];
  Noted<5>::s_pName = created[5];
  Noted<6>::s_pName = created[6];
  Noted<7>::s_pName = created[7];
  Noted<8>::s_pName = created[8];
  Noted<9>::s_pName = destroyed[0];
  Noted<10>::s_pName = destroyed[1];
  Noted<11>::s_pName = destroyed[2];
  Noted<12>::s_pName = destroyed[3];
  // Registered in another order than they run.
  const ScopedHylGameStep s8(created[8], &Noted<8>::Run), s3(created[3], &Noted<3>::Run),
      s0(created[0], &Noted<0>::Run), s5(created[5], &Noted<5>::Run), s1(created[1], &Noted<1>::Run),
      s2(created[2], &Noted<2>::Run), s7(created[7], &Noted<7>::Run), s4(created[4], &Noted<4>::Run),
      s6(created[6], &Noted<6>::Run), d3(destroyed[3], &Noted<12>::Run), d1(destroyed[1], &Noted<10>::Run),
      d0(destroyed[0], &Noted<9>::Run), d2(destroyed[2], &Noted<11>::Run);
  Ran().clear();
  HylGameEngine engine;
  ASSERT_EQ(Start(engine), 0) << Log();
  EXPECT_EQ(Ran(), std::vector<std::string>(std::begin(created), std::end(created)));
  Ran().clear();
  EXPECT_EQ(engine.Destroy(), 0);
  EXPECT_EQ(Ran(), std::vector<std::string>(std::begin(destroyed), std::end(destroyed)));
  // Steps without a manager are named as skipped; conditions that do not
  // hold pass a step over silently.
  const std::string log = Log();
  EXPECT_NE(log.find("HylWeatherManager skipped"), std::string::npos);
  EXPECT_NE(log.find("HylFXManager::DestroyInstance skipped"), std::string::npos);
  EXPECT_EQ(log.find("HylLiveryManager"), std::string::npos);
  EXPECT_EQ(log.find("CreateEditorObjects"), std::string::npos);
  EXPECT_NE(log.find("HYL9 started"), std::string::npos);
}

TEST_F(GameStepsTest, AFailingManagerEndsTheCreationAndShutdownDestroysWhatExists) {
  Noted<0>::s_pName = "HylUxManager";
  Noted<1>::s_pName = "HylRaceManager";
  Noted<1>::s_iResult = 0x10042;
  Noted<2>::s_pName = "HylWeatherManager";
  Noted<3>::s_pName = "HylVoiceOverManager";
  Noted<4>::s_pName = "HylStats::DestroyInstance";
  Noted<5>::s_pName = "Tz5CameraAnimationManager::DestroyInstance";
  // A failing destruction does not keep the later ones from running.
  Noted<5>::s_iResult = 0x10043;
  Noted<6>::s_pName = "HylUxPool::DestroyInstance";
  const ScopedHylGameStep s0("HylUxManager", &Noted<0>::Run), s1("HylRaceManager", &Noted<1>::Run),
      s2("HylWeatherManager", &Noted<2>::Run), s3("HylVoiceOverManager", &Noted<3>::Run),
      s4("HylStats::DestroyInstance", &Noted<4>::Run), s5("Tz5CameraAnimationManager::DestroyInstance", &Noted<5>::Run),
      s6("HylUxPool::DestroyInstance", &Noted<6>::Run);
  Ran().clear();
  HylGameEngine engine;
  EXPECT_EQ(Start(engine), 0x10042);
  EXPECT_EQ(Ran(), (std::vector<std::string>{"HylUxManager", "HylRaceManager"}));
  Ran().clear();
  EXPECT_EQ(engine.Destroy(), 0x10043);
  EXPECT_EQ(Ran(), (std::vector<std::string>{"HylStats::DestroyInstance", "Tz5CameraAnimationManager::DestroyInstance",
                                              "HylUxPool::DestroyInstance"}));
  const std::string log = Log();
  EXPECT_NE(log.find("HylRaceManager failed : 0x10042"), std::string::npos);
  EXPECT_EQ(log.find("HylWeatherManager skipped"), std::string::npos);
  EXPECT_EQ(log.find("HYL9 started"), std::string::npos);
  Noted<1>::s_iResult = 0;
  Noted<5>::s_iResult = 0;
}

TEST_F(GameStepsTest, TheCameraViewsEditorFollowsItsVariable) {
  for (const bool enabled : {false, true}) {
    AddSettings(std::string("HYL.Tools.CarCameraEditor = ") + (enabled ? "true" : "false") + "\n");
    Noted<0>::s_pName = "HylCarCameraViewsEditor::CreateInstance";
    const ScopedHylGameStep step("HylCarCameraViewsEditor::CreateInstance", &Noted<0>::Run);
    Ran().clear();
    {
      HylGameEngine engine;
      ASSERT_EQ(Start(engine), 0) << Log();
      EXPECT_EQ(Ran().size(), enabled ? 1u : 0u);
      EXPECT_EQ(engine.Destroy(), 0);
    }
    m_sSettings = EngineFixture::c_szBaseSettings;
  }
}

TEST_F(GameStepsTest, TheStartUpLanguageFallsBackToEnglish) {
  AddVoiceFolder("EN");
  AddVoiceFolder("GE");
  HylGameEngine engine;
  ASSERT_EQ(Start(engine), 0) << Log();
  EXPECT_EQ(engine.GetStartupVoiceLanguage(), "EN");
  EXPECT_EQ(engine.GetVoiceLanguage(), "EN");
  Arvenne::SystemInfo::SystemInfo* system = Arvenne::SystemInfo::SystemInfo::GetSystemInfo();
  const struct {
    SystemLanguages::Value eLanguage;
    const char* pExpected;
  } cases[] = {
      {SystemLanguages::SP_MX, "EN"},  // not a game language: no substitution here
      {SystemLanguages::FR, "EN"},     // a game language without its voice folder
      {SystemLanguages::GE, "GE"},
      {SystemLanguages::JA, "EN"},
      {SystemLanguages::EN, "EN"},
  };
  for (const auto& c : cases) {
    system->SetAppLocaleLanguage(SystemLanguages(c.eLanguage));
    ASSERT_EQ(engine.ChooseStartupLanguage(), 0);
    EXPECT_EQ(engine.GetStartupVoiceLanguage(), c.pExpected) << SystemLanguages(c.eLanguage).c_str();
    EXPECT_EQ(engine.GetVoiceLanguage(), c.pExpected) << SystemLanguages(c.eLanguage).c_str();
  }
  system->SetAppLocaleLanguage(SystemLanguages(SystemLanguages::EN));
  EXPECT_EQ(engine.Destroy(), 0);
}

TEST_F(GameStepsTest, ReadsFadeTimesVolumesAndTheVersionTexts) {
  AddSettings(
      "Engine.FadeTime = { FadeRespawn = 0.5, BlackFadeRespawn = 0.25, FadeStartRace = 1.5,\n"
      "  BlackFadeStartRace = 0.75, FadeExitLoading = 2.0, BlackFadeExitLoading = 0.125 }\n"
      "Engine.Audio = { InitialVoicesVolume = 0.6 }\n"
      "Engine.QAVersion = { Show = true, Version = \"Preview\", Number = \"0.9.1\" }\n");
  HylGameEngine engine;
  ASSERT_EQ(Start(engine), 0) << Log();
  const float fades[] = {0.5f, 0.25f, 1.5f, 0.75f, 2.0f, 0.125f};
  for (int i = 0; i < HylGameEngine::E_FADE_COUNT; ++i)
    EXPECT_EQ(engine.GetFadeTime(HylGameEngine::FadeTime(i)), fades[i]) << HylGameEngine::c_aFadeTimeKeys[i];
  EXPECT_EQ(engine.GetFadeRespawn(), 0.5f);
  EXPECT_EQ(engine.GetBlackFadeRespawn(), 0.25f);
  EXPECT_EQ(engine.GetFadeStartRace(), 1.5f);
  EXPECT_EQ(engine.GetBlackFadeStartRace(), 0.75f);
  EXPECT_FLOAT_EQ(engine.GetInitialVoicesVolume(), 0.6f);
  EXPECT_FLOAT_EQ(engine.GetInitialMusicVolume(), 0.35f);  // not given: unchanged
  EXPECT_TRUE(engine.IsVersionShown());
  EXPECT_EQ(engine.GetDisplayedVersionName(), u"Preview");
  EXPECT_EQ(engine.GetDisplayedVersionNumber(), u"0.9.1");
  const std::string log = Log();
  EXPECT_NE(log.find("GameVersionName: Preview"), std::string::npos);
  EXPECT_NE(log.find("GameVersionNumber: 0.9.1"), std::string::npos);
  EXPECT_EQ(engine.Destroy(), 0);
}

TEST_F(GameStepsTest, WithoutOptionalTablesTheDefaultsStay) {
  HylGameEngine engine;
  ASSERT_EQ(Start(engine), 0) << Log();
  for (int i = 0; i < HylGameEngine::E_FADE_COUNT; ++i)
    EXPECT_EQ(engine.GetFadeTime(HylGameEngine::FadeTime(i)), 0.0f);
  EXPECT_FLOAT_EQ(engine.GetInitialVoicesVolume(), 0.4f);
  EXPECT_FLOAT_EQ(engine.GetInitialMusicVolume(), 0.35f);
  EXPECT_FALSE(engine.IsVersionShown());
  // The displayed number is the version text.
  EXPECT_EQ(engine.GetDisplayedVersionNumber(), u"HYL9 v1.0");
  EXPECT_TRUE(engine.GetDisplayedVersionName().empty());
  EXPECT_EQ(Log().find("GameVersionName"), std::string::npos);
  EXPECT_EQ(engine.Destroy(), 0);
}

TEST_F(GameStepsTest, TheSoundVolumesJoinTheDebugMenuAndLeaveIt) {
  HylGameEngine engine;
  ASSERT_EQ(Start(engine), 0) << Log();
  ASSERT_TRUE(MD::IsInitialized());
  ASSERT_TRUE(MD::DirectoryExists("HYL"));
  ASSERT_TRUE(MD::OpenDirectory("HYL"));
  ASSERT_TRUE(MD::DirectoryExists("Sounds"));
  ASSERT_TRUE(MD::OpenDirectory("Sounds"));
  EXPECT_EQ(MD::GetChildCount(), 2);
  MD::CloseDirectory();
  MD::CloseDirectory();
  // The entries point into the engine: they go before it does.
  engine.RemoveMenuDebugEntries();
  ASSERT_TRUE(MD::OpenDirectory("HYL"));
  ASSERT_TRUE(MD::OpenDirectory("Sounds"));
  EXPECT_EQ(MD::GetChildCount(), 0);
  MD::CloseDirectory();
  MD::CloseDirectory();
  EXPECT_EQ(engine.Destroy(), 0);
}
