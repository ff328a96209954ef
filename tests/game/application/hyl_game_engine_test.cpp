// The game's application object before it starts: what its constructor sets
// and installs, and what its destructor takes back.
#include "game/application/hyl_game_engine.h"

#include <gtest/gtest.h>

#include "engine/cvar/cvar.h"
#include "engine/cvar/cvar_manager.h"
#include "engine/gameservices/actor.h"
#include "game/enums/flag_enums.h"

using Arvenne::Core::CVarManager;

TEST(HylGameEngineTest, TheConstructorSetsTheMembersAndInstallsItsCallbacks) {
  Arvenne::Core::ICVar* high = CVarManager::FindCVar(HylGameEngine::c_szHighPhysicSimulationPath);
  ASSERT_NE(high, nullptr);
  EXPECT_EQ(high->GetCVarCallback(), nullptr);
  Arvenne::Game::GameEngine::SetVersionName("");
  {
    HylGameEngine engine;
    EXPECT_EQ(g_pHylGameEngine, &engine);
    EXPECT_EQ(Arvenne::Game::GameEngine::GetInstance(), &engine);
    EXPECT_EQ(Arvenne::Game::GameEngine::GetVersionName(), "HYL9 v1.0");
    EXPECT_STREQ(HylGameEngine::c_szGameName, "HYL9");
    EXPECT_STREQ(HylGameEngine::c_szIntroLevel, "Levels\\INTROMOVIE.QLM");
    // The change callback is there before any manager exists.
    EXPECT_NE(high->GetCVarCallback(), nullptr);
    // Level actors name their selective-load bits after the game's variants.
    EXPECT_EQ(Arvenne::GameServices::Actor::s_oDefaultSelectiveLoadMask, &HylSelectiveLoadMask::s_oFlags);

    EXPECT_EQ(engine.GetLastDeviceFamily(), 4u);
    EXPECT_FALSE(engine.ArePadPromptsForced());
    EXPECT_FALSE(engine.ArePCPromptsForced());
    EXPECT_FLOAT_EQ(engine.GetInitialVoicesVolume(), 0.4f);
    EXPECT_FLOAT_EQ(engine.GetInitialMusicVolume(), 0.35f);
    EXPECT_TRUE(engine.GetSoundBanks().empty());
    EXPECT_FALSE(engine.AreSoundBanksLoaded());
    EXPECT_TRUE(engine.GetVoiceLanguage().empty());
    EXPECT_TRUE(engine.GetStartupVoiceLanguage().empty());
    EXPECT_TRUE(engine.GetVoiceLanguages().empty());
    EXPECT_FALSE(engine.GetDynaQacLog().IsValid());
    EXPECT_FALSE(engine.GetGhostQacLog().IsValid());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(engine.GetCarLoader(i), nullptr);
    EXPECT_EQ(engine.GetMenuManager(), nullptr);
    EXPECT_EQ(engine.GetActivityManager(), nullptr);
    for (int i = 0; i < HylGameEngine::E_FADE_COUNT; ++i)
      EXPECT_EQ(engine.GetFadeTime(HylGameEngine::FadeTime(i)), 0.0f);
    EXPECT_EQ(engine.GetSettleStart(), -1.0f);
    EXPECT_EQ(engine.GetDynaTimeFactor(0), 1.0f);
    EXPECT_EQ(engine.GetDynaTimeFactor(1), 1.0f);
    EXPECT_EQ(engine.GetLanNationality(), 83);
    EXPECT_TRUE(engine.GetLanPilotName().empty());
    EXPECT_TRUE(engine.GetLanCoPilotName().empty());
    EXPECT_FALSE(engine.IsReferenceTimeRequested());
    EXPECT_FALSE(engine.IsGeneratePaceNoteBlocks());
    EXPECT_FALSE(engine.IsLogPaceNoteBlocks());
  }
  // Nothing reaches a destroyed engine: the pointer and the callback go.
  EXPECT_EQ(g_pHylGameEngine, nullptr);
  EXPECT_EQ(high->GetCVarCallback(), nullptr);
}

TEST(HylGameEngineTest, TheRaceTestHookGeneratesTheReferenceTimes) {
  class Recording : public HylGameEngine {
   public:
    void GenerateDynaTime() override { ++m_iCalls; }
    int m_iCalls = 0;
  };
  Recording engine;
  engine.SetupRaceTestContext();
  EXPECT_EQ(engine.m_iCalls, 1);
}
