// The race states before and after the run: the framework's six states in
// the race's slots, the race's state queries, the First Load that waits for
// the engine, the Intro and End that tell the HUD, and the End that quits a
// race test.
#include "racing/race/race_state.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>

#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/game_state_manager.h"
#include "racing/race/hud_base.h"
#include "racing/race/race_state_run.h"
#include "tests/racing/race/race_fixture.h"

namespace Arvenne::Racing::Test {
namespace {

class CountingHud : public Tz5HudBase {
 public:
  void OnRaceIntro() override { ++m_iIntros; }
  void OnRaceRun() override { ++m_iRuns; }
  void OnRaceEnd() override { ++m_iEnds; }
  int m_iIntros = 0;
  int m_iRuns = 0;
  int m_iEnds = 0;
};

class RaceStateTest : public RaceFixture {
 protected:
  void TearDown() override {
    if (m_xHud != nullptr) m_xHud->Destroy();
    m_xHud = nullptr;
    RaceFixture::TearDown();
  }

  CountingHud& MakeHud() {
    static const Game::BaseObject::Desc s_oDesc(StringId("HUD"), Game::E_STACK_LEVEL_GAME);
    m_xHud = new CountingHud();
    EXPECT_EQ(m_xHud->Create(nullptr, &s_oDesc), 0);
    return *m_xHud;
  }

  // The state of that slot alone on the race's stack.
  void Enter(int slot) {
    Game::GameStateManager* states = m_pRace->GetStateManager();
    states->PopAllState();
    states->PushNoTransition(m_pRace->GetState(slot));
  }
  int TopId() const {
    const Game::GameState* top = m_pRace->GetStateManager()->GetTop();
    return top != nullptr ? top->GetStateID() : -1;
  }

  static Game::LaunchMode Mode(const char* name) {
    Game::LaunchMode mode;
    EXPECT_TRUE(mode.SetValue(name));
    return mode;
  }

  Core::StrongPtr<CountingHud> m_xHud;
};

TEST_F(RaceStateTest, TheFrameworkStatesFillSlotsZeroToFiveWithTheirIdsAndNames) {
  InitRace();
  struct Row {
    int slot;
    const char* name;
    const std::type_info& type;
  };
  const Row rows[] = {
      {0, "Tz5 Race State - Base", typeid(Tz5RaceState)},
      {1, "Tz5 Race State - First Load", typeid(Tz5RaceStateFirstLoad)},
      {2, "Tz5 Race State - Intro", typeid(Tz5RaceStateIntro)},
      {3, "Tz5 Race State - Run", typeid(Tz5RaceStateRun)},
      {4, "Tz5 Race State - End", typeid(Tz5RaceStateEnd)},
      {5, "Tz5 Race State - Base", typeid(Tz5RaceState)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.slot);
    Tz5RaceState* state = m_pRace->GetState(row.slot);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->GetStateID(), row.slot);
    EXPECT_STREQ(state->GetName(), row.name);
    EXPECT_EQ(typeid(*state), row.type);
    EXPECT_EQ(state->GetRace(), m_pRace);
    // Pushing or popping a race state leaves the menu input alone.
    EXPECT_FALSE(state->IsHandlingInput());
  }
  EXPECT_EQ(m_pRace->GetState(6), nullptr);
}

TEST_F(RaceStateTest, TheRacesQueriesFollowTheTopStatesId) {
  InitRace();
  struct Row {
    int slot;
    bool running, finished, podium;
  };
  const Row rows[] = {
      {0, false, false, false}, {1, false, false, false}, {2, false, false, false},
      {3, true, false, false},  {4, false, true, false},  {5, false, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.slot);
    Enter(row.slot);
    ASSERT_EQ(TopId(), row.slot);
    EXPECT_EQ(m_pRace->IsRunning(), row.running);
    EXPECT_EQ(m_pRace->IsFinished(), row.finished);
    EXPECT_EQ(m_pRace->IsOnPodium(), row.podium);
  }
  m_pRace->GetStateManager()->PopAllState();
  EXPECT_FALSE(m_pRace->IsRunning() || m_pRace->IsFinished() || m_pRace->IsOnPodium());
}

TEST_F(RaceStateTest, FirstLoadLaunchesTheRaceOnceTheEnginesMainStateIsRunning) {
  MakeCar("A");
  MakeGrid(1);
  Game::GameEngine engine;
  engine.SetMainState(Game::GameEngine::E_STATE_LOADING);
  StartRace();
  ASSERT_EQ(TopId(), Tz5RaceState::c_iFirstLoad);
  Tz5RaceState* firstLoad = m_pRace->GetState(Tz5RaceState::c_iFirstLoad);

  for (int frame = 0; frame < 3; ++frame) firstLoad->Update(&m_oContext);
  EXPECT_EQ(TopId(), Tz5RaceState::c_iFirstLoad);
  Deliver();
  EXPECT_EQ(m_oAnnouncements.Count("RacePreparedEvent"), 0);

  engine.SetMainState(Game::GameEngine::E_STATE_READY);
  firstLoad->Update(&m_oContext);
  EXPECT_EQ(TopId(), Tz5RaceState::c_iIntro);
  Deliver();
  EXPECT_EQ(m_oAnnouncements.Count("RacePreparedEvent"), 1);
}

TEST_F(RaceStateTest, WithoutAnEngineOrARaceFirstLoadWaits) {
  StartRace();
  m_pRace->GetState(Tz5RaceState::c_iFirstLoad)->Update(&m_oContext);
  EXPECT_EQ(TopId(), Tz5RaceState::c_iFirstLoad);

  Game::GameEngine engine;
  Tz5RaceStateFirstLoad orphan(nullptr);
  orphan.Update(&m_oContext);
  EXPECT_EQ(orphan.GetStateID(), Tz5RaceState::c_iFirstLoad);
}

TEST_F(RaceStateTest, IntroTellsTheHudAndStaysUntilTheGameMovesOn) {
  InitRace();
  CountingHud& hud = MakeHud();
  Enter(Tz5RaceState::c_iIntro);
  EXPECT_EQ(hud.m_iIntros, 1);
  for (int frame = 0; frame < 5; ++frame) m_pRace->GetStateManager()->Update(&m_oContext);
  EXPECT_EQ(TopId(), Tz5RaceState::c_iIntro);
  EXPECT_EQ(hud.m_iIntros, 1);

  // An Intro without a race says nothing.
  Game::GameStateManager states;
  Tz5RaceStateIntro orphan(nullptr);
  states.PushNoTransition(&orphan);
  EXPECT_EQ(hud.m_iIntros, 1);
  states.PopAllState();
}

TEST_F(RaceStateTest, WithoutAHudTheStatesStillRun) {
  InitRace();
  CountingHud& hud = MakeHud();
  m_xHud->Destroy();
  EXPECT_EQ(Tz5HudBase::GetInstance(), nullptr);
  for (int slot : {Tz5RaceState::c_iIntro, Tz5RaceState::c_iEnd}) Enter(slot);
  EXPECT_EQ(hud.m_iIntros + hud.m_iEnds, 0);
  EXPECT_EQ(TopId(), Tz5RaceState::c_iEnd);
  m_xHud = nullptr;
}

TEST_F(RaceStateTest, EndTellsTheHudAndQuitsOnlyARaceTest) {
  InitRace();
  CountingHud& hud = MakeHud();
  Enter(Tz5RaceState::c_iEnd);
  EXPECT_EQ(hud.m_iEnds, 1);
  Tz5RaceState* end = m_pRace->GetState(Tz5RaceState::c_iEnd);

  end->Update(&m_oContext);  // no engine
  EXPECT_FALSE(m_oContext.IsQuit());

  Game::GameEngine engine;
  for (const char* mode : {"None", "LoadLevel", "PathTest", "AITrainerTest", "VehicleTest"}) {
    engine.SetLaunchMode(Mode(mode));
    end->Update(&m_oContext);
    EXPECT_FALSE(m_oContext.IsQuit()) << mode;
  }
  engine.SetLaunchMode(Mode("RaceTest"));
  end->Update(&m_oContext);
  EXPECT_TRUE(m_oContext.IsQuit());

  // The End the game builds without a race tells the HUD all the same.
  Tz5RaceStateEnd orphan(nullptr);
  Game::GameStateManager states;
  states.PushNoTransition(&orphan);
  EXPECT_EQ(hud.m_iEnds, 2);
  states.PopAllState();
}

}  // namespace
}  // namespace Arvenne::Racing::Test
