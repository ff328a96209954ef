// The race component on a small track without the engine: its slots and
// their bad indices, its properties and states, the ranking rule, the set-up
// that measures checkpoints and gives the cars track targets, the
// preparation of the entrants, reset and restart, the order of tear-down and
// stop, and its queries.
#include "racing/race/race.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/game/game_state_manager.h"
#include "engine/game/network_manager.h"
#include "engine/game/game_engine.h"
#include "racing/race/catch_up.h"
#include "racing/race/hud_base.h"
#include "racing/race/race_state.h"
#include "racing/race/race_state_run.h"
#include "tests/racing/race/race_fixture.h"

namespace Arvenne::Racing::Test {
namespace {

using Math::Matrix34;
using Math::Vector3;

// One shared record of what the race did, in order.
std::vector<std::string>& Log() {
  static std::vector<std::string> s_aLog;
  return s_aLog;
}

// A state that writes its hooks into the log; at tear-down and stop it also
// notes whether the race track is still registered and whether the first car
// still has its track target.
class RecordingState : public Tz5RaceState {
 public:
  RecordingState(int32_t id, Tz5Race* race, Tz5TrackManager* tracks, Tz5Vehicle* car)
      : Tz5RaceState(id, race), m_pTracks(tracks), m_pCar(car) {}
  int OnRaceStart() override { return Note("start", m_iStartResult); }
  int OnRaceSetUp() override { return Note("set-up", 0); }
  int OnRaceTearDown() override { return Note("tear-down", m_iTearDownResult); }
  int OnRaceStop() override { return Note("stop", 0); }
  void OnPop() override {
    Log().push_back("pop " + std::to_string(GetStateID()));
    Tz5RaceState::OnPop();
  }
  void OnRaceEvent(const Core::Event& event) override { m_aEvents.push_back(event.GetID()); }
  int AfterPhysicsStep(Game::GameContext*) override {
    ++m_iSteps;
    return m_iStepResult;
  }

  int Note(const char* hook, int result) {
    std::string line = std::string(hook) + " " + std::to_string(GetStateID());
    if (m_pTracks != nullptr) {
      line += m_pTracks->GetTrackRoot(0) != nullptr ? " track" : " no-track";
      if (m_pCar != nullptr) line += m_pCar->GetTrackFollower() >= 0 ? " target" : " no-target";
    }
    Log().push_back(line);
    return result;
  }

  Tz5TrackManager* m_pTracks;
  Tz5Vehicle* m_pCar;
  int m_iStartResult = 0;
  int m_iTearDownResult = 0;
  int m_iStepResult = 0;
  int m_iSteps = 0;
  std::vector<uint32_t> m_aEvents;
};

class RecordingHud : public Tz5HudBase {
 public:
  void OnRaceReset() override { Log().push_back("hud reset"); }
};

class RaceTest : public RaceFixture {
 protected:
  void SetUp() override {
    Log().clear();
    RaceFixture::SetUp();
  }
  Tz5TrackTarget* TargetOf(const Tz5VehicleRaceStats* stats) {
    return m_pManager->GetTarget(stats->GetVehicle()->GetTrackFollower());
  }
  // Replaces the states of slots 0 to 5 with recording ones.
  std::vector<RecordingState*> RecordStates(Tz5Vehicle* car = nullptr) {
    std::vector<RecordingState*> states;
    for (int slot = 0; slot < 6; ++slot) {
      states.push_back(new RecordingState(slot, m_pRace, m_pManager, car));
      m_pRace->SetState(slot, states.back());
    }
    return states;
  }
};

// ---- Slots and bad indices ------------------------------------------------------------------

TEST_F(RaceTest, EntrantAndStatisticsOutsideTheSlotsFallBack) {
  Tz5VehicleRaceStats* first = MakeCar("A");
  Tz5VehicleRaceStats* second = MakeCar("B");
  StartRace();
  m_pRace->PrepareRace();
  for (int index : {50, 51, -1, -50, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(m_pRace->GetEntrant(index), m_pRace->GetEntrant(0));
    EXPECT_EQ(m_pRace->GetVehicleRaceStats(index), nullptr);
  }
  EXPECT_EQ(m_pRace->GetVehicleRaceStats(0), first);
  EXPECT_EQ(m_pRace->GetVehicleRaceStats(1), second);
  EXPECT_EQ(m_pRace->GetVehicleRaceStats(2), nullptr);
  EXPECT_NE(m_pRace->GetEntrant(49), m_pRace->GetEntrant(0));
}

TEST_F(RaceTest, AnEntrantIsAtItsLastTransformFromTheOneBeforeTheEndOn) {
  Tz5RaceEntrant entrant;
  EXPECT_TRUE(entrant.IsAtLastTransform());  // an empty chain
  entrant.m_aStartTransforms.push_back(Matrix34(0.0f, 0.0f, 0.0f));
  entrant.m_aStartTransforms.push_back(Matrix34(1.0f, 0.0f, 0.0f));
  EXPECT_FALSE(entrant.IsAtLastTransform());
  entrant.m_iCurrentTransform = 1;
  EXPECT_TRUE(entrant.IsAtLastTransform());
}

TEST_F(RaceTest, OverFiftyCarsTheFirstFiftyEnterWithAWarning) {
  std::vector<Tz5VehicleRaceStats*> cars;
  for (int i = 0; i < 53; ++i) cars.push_back(MakeCar("Car" + std::to_string(i), i));
  MakeGrid(4);
  StartRace();
  // Set-up: the cars without a slot get no track target.
  EXPECT_EQ(Logged(Core::LOG_WARNING, "has no entrant slot").size(), 3u);
  EXPECT_GE(cars[49]->GetVehicle()->GetTrackFollower(), 0);
  for (int i = 50; i < 53; ++i) EXPECT_EQ(cars[i]->GetVehicle()->GetTrackFollower(), -1);

  m_pRace->PrepareRace();
  EXPECT_EQ(m_pRace->GetEntrantCount(), 50);
  EXPECT_EQ(Logged(Core::LOG_WARNING, "53 cars for 50 entrant slots").size(), 1u);
  for (int k = 0; k < 50; ++k) {
    EXPECT_EQ(m_pRace->GetStatsByEntrant()[k], cars[k]);
    EXPECT_EQ(m_pRace->GetRanking()[k], cars[k]);
  }
  for (int i = 50; i < 53; ++i) {
    EXPECT_EQ(cars[i]->GetVehicle()->GetEntrantIndex(), i) << "left as the game set it";
    EXPECT_FALSE(cars[i]->GetVehicle()->IsWaitingForStart());
  }
}

// ---- Properties, construction and states -------------------------------------------------

TEST_F(RaceTest, PropertiesAndDefaults) {
  const char* names[] = {"NbLaps", "Race Tracks", "(Editor) Play Alone", "(Editor) Config IA"};
  for (const char* name : names) EXPECT_NE(m_pRace->FindMember(StringId(name)), nullptr) << name;
  EXPECT_TRUE(SetProperty(m_pRace, "NbLaps", "3"));
  EXPECT_EQ(m_pRace->GetLapCount(), 3);
  EXPECT_EQ(m_pRace->GetTypeInfo()->GetTypeName(), StringId("Tz5Race"));
  EXPECT_EQ(m_pRace->GetPriority(), 11);
  EXPECT_FLOAT_EQ(m_pRace->GetShiftLookAhead(), 256.0f);
  EXPECT_TRUE(m_pRace->GetCountdownFlag());
  EXPECT_FALSE(m_pRace->IsPlayAlone());
  EXPECT_FALSE(m_pRace->IsConfigAI());
  EXPECT_EQ(m_pRace->GetEntrantCount(), 0);
  EXPECT_EQ(m_pRace->GetStateManager(), nullptr);
  EXPECT_EQ(m_pRace->GetRaceTrackCount(), 1);
  EXPECT_EQ(m_pRace->GetRaceTrack(0), m_pRaceTrack);
  EXPECT_EQ(m_pRace->GetRaceTrack(1), nullptr);
  EXPECT_EQ(m_pRace->GetRaceTrack(-1), nullptr);
  EXPECT_EQ(m_pRace->CustomOperation(), 0);
  EXPECT_EQ(m_pRace->SignalReady(), 0);
  EXPECT_FLOAT_EQ(m_pRace->GetStageMetric(), -1.0f);
  EXPECT_FALSE(m_pRace->KeepsVehicleActive(nullptr));
  EXPECT_EQ(m_pRace->GetRankingComparator(), &Tz5Race::CompareRanking);
}

TEST_F(RaceTest, PostObjectInitMakesTheStateMachineAndClearsTheEditorSwitches) {
  m_pRace->SetPlayAlone(true);
  m_pRace->SetConfigAI(true);
  InitRace();
  ASSERT_NE(m_pRace->GetStateManager(), nullptr);
  EXPECT_EQ(m_pRace->GetStateManager()->GetName(), String("Tz5 Race - State Manager"));
  EXPECT_FALSE(m_pRace->IsPlayAlone());
  EXPECT_FALSE(m_pRace->IsConfigAI());
  const char* names[] = {"Tz5 Race State - Base", "Tz5 Race State - First Load", "Tz5 Race State - Intro",
                         "Tz5 Race State - Run",  "Tz5 Race State - End",        "Tz5 Race State - Base"};
  for (int slot = 0; slot < 6; ++slot) {
    ASSERT_NE(m_pRace->GetState(slot), nullptr) << slot;
    EXPECT_EQ(m_pRace->GetState(slot)->GetStateID(), slot);
    EXPECT_STREQ(m_pRace->GetState(slot)->GetName(), names[slot]);
    EXPECT_EQ(m_pRace->GetState(slot)->GetRace(), m_pRace);
  }
  EXPECT_NE(dynamic_cast<Tz5RaceStateRun*>(m_pRace->GetState(3)), nullptr);
  for (int slot = 6; slot < 16; ++slot) EXPECT_EQ(m_pRace->GetState(slot), nullptr);
  EXPECT_EQ(m_pRace->GetState(16), nullptr);
  EXPECT_EQ(m_pRace->GetState(-1), nullptr);
  EXPECT_TRUE(m_pRace->HasCallback(GameServices::Component::E_CALLBACK_MANAGE));
  EXPECT_TRUE(m_pRace->HasCallback(GameServices::Component::E_CALLBACK_AFTER_PHYSICS_STEP));
  EXPECT_TRUE(m_pRace->HasCallback(GameServices::Component::E_CALLBACK_SHIFT));
}

TEST_F(RaceTest, StartSetsUpResetsAndEntersFirstLoad) {
  InitRace();
  std::vector<RecordingState*> states = RecordStates();
  ASSERT_EQ(m_pRace->ComponentStart(m_oContext), 0);
  EXPECT_EQ(Log(), (std::vector<std::string>{"start 0 no-track", "start 1 no-track", "start 2 no-track",
                                             "start 3 no-track", "start 4 no-track", "start 5 no-track",
                                             "set-up 0 track", "set-up 1 track", "set-up 2 track",
                                             "set-up 3 track", "set-up 4 track", "set-up 5 track"}));
  EXPECT_EQ(m_pRace->GetStateManager()->GetTop(), states[1]);
  Deliver();
  EXPECT_EQ(m_oAnnouncements.Count("RaceResetEvent"), 1);
}

TEST_F(RaceTest, StartFindsTheCatchUpAndHonoursTheEditorSwitches) {
  Add<Tz5CatchUp>(m_pRaceActor);
  InitRace();
  // Set by the game between initialisation and start: one player only.
  m_pRace->SetPlayAlone(true);
  m_xManager->SetLocalPlayerCount(2);
  ASSERT_EQ(m_pRace->ComponentStart(m_oContext), 0);
  EXPECT_EQ(m_xManager->GetLocalPlayerCount(), 1);
  EXPECT_EQ(m_xManager->GetMaxVehicleCount(), 1);
  EXPECT_EQ(m_pRace->GetCatchUp(), m_pRaceActor->GetComponent<Tz5CatchUp>());
  EXPECT_EQ(m_pRace->GetRubberBanding(), nullptr);
  ASSERT_EQ(m_pRace->ComponentStop(m_oContext), 0);
  EXPECT_EQ(m_pRace->GetCatchUp(), nullptr);
}

TEST_F(RaceTest, InTheAITrainerACarGivesItsTargetBackBeforeBeingPlacedAgain) {
  MakeGrid(1);
  Tz5VehicleRaceStats* stats = MakeCar("A");
  StartRace();
  Tz5Vehicle* car = stats->GetVehicle();
  const int32_t first = car->GetTrackFollower();
  ASSERT_GE(first, 0);
  const uint32_t generation = m_pManager->GetTarget(first)->m_uiGeneration;
  const int32_t targets = m_pManager->GetTargetCount();
  m_pRace->PlaceVehicleOnTrack(car, 0);
  EXPECT_EQ(car->GetTrackFollower(), first) << "kept outside the trainer";
  EXPECT_EQ(m_pManager->GetTarget(first)->m_uiGeneration, generation);
  Game::GameEngine engine;
  Game::LaunchMode mode;
  ASSERT_TRUE(mode.SetValue("AITrainerTest"));
  engine.SetLaunchMode(mode);
  m_pRace->PlaceVehicleOnTrack(car, 0);
  // The old target was released, then a new one made in the freed slot.
  EXPECT_EQ(car->GetTrackFollower(), first);
  EXPECT_GT(m_pManager->GetTarget(first)->m_uiGeneration, generation);
  EXPECT_EQ(m_pManager->GetTargetCount(), targets);
  EXPECT_EQ(m_pManager->GetTarget(first)->m_pObject, stats->GetOwner());
  EXPECT_EQ(stats->GetRaceTrackIndex(), 0);
}

TEST_F(RaceTest, ToolLaunchesSetUpButNeitherResetNorPrepare) {
  MakeGrid(1);
  Tz5VehicleRaceStats* stats = MakeCar("A");
  Game::GameEngine engine;
  for (const char* launch : {"LoadLevel", "BakeLevel"}) {
    SCOPED_TRACE(launch);
    Game::LaunchMode mode;
    ASSERT_TRUE(mode.SetValue(launch));
    engine.SetLaunchMode(mode);
    if (m_pRace->GetStateManager() == nullptr) InitRace();
    ASSERT_EQ(m_pRace->ComponentStart(m_oContext), 0);
    EXPECT_EQ(m_pRace->GetStateManager()->GetTop(), nullptr);
    EXPECT_GE(stats->GetVehicle()->GetTrackFollower(), 0);
    m_pRace->PrepareRace();
    EXPECT_EQ(m_pRace->GetEntrantCount(), 0);
    EXPECT_FALSE(stats->GetVehicle()->IsWaitingForStart());
    Deliver();
    EXPECT_EQ(m_oAnnouncements.m_aHeard, std::vector<std::string>{});
    ASSERT_EQ(m_pRace->ComponentStop(m_oContext), 0);
    m_oAnnouncements.m_aHeard.clear();
    Deliver();
    m_oAnnouncements.m_aHeard.clear();
  }
}

TEST_F(RaceTest, AFailingStateStopsTheStart) {
  InitRace();
  std::vector<RecordingState*> states = RecordStates();
  states[2]->m_iStartResult = 7;
  EXPECT_EQ(m_pRace->ComponentStart(m_oContext), 7);
  EXPECT_EQ(Log().back(), "start 2 no-track");
  EXPECT_EQ(m_pRace->GetRaceTrack(0)->GetTrackIndex(), -1) << "not set up";
}

TEST_F(RaceTest, StateQueriesFollowTheTopState) {
  InitRace();
  struct Row {
    void (Tz5Race::*enter)();
    int top;
    bool running, finished, podium;
  };
  const Row rows[] = {
      {&Tz5Race::EnterBaseState, 0, false, false, false},  {&Tz5Race::EnterFirstLoadState, 1, false, false, false},
      {&Tz5Race::EnterIntroState, 2, false, false, false}, {&Tz5Race::EnterRunState, 3, true, false, false},
      {&Tz5Race::EndRace, 4, false, true, false},          {&Tz5Race::EnterPodiumState, 5, false, true, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.top);
    (m_pRace->*row.enter)();
    EXPECT_EQ(m_pRace->GetStateManager()->GetStateCountOnStack(), 1u) << "the others were popped";
    EXPECT_EQ(m_pRace->GetStateManager()->GetTop(), m_pRace->GetState(row.top));
    EXPECT_EQ(m_pRace->IsRunning(), row.running);
    EXPECT_EQ(m_pRace->IsFinished(), row.finished);
    EXPECT_EQ(m_pRace->IsOnPodium(), row.podium);
  }
  Deliver();
  EXPECT_EQ(m_oAnnouncements.Count("RaceEndEvent"), 1);
}

TEST_F(RaceTest, EventsAndPhysicsStepsReachTheTopState) {
  InitRace();
  std::vector<RecordingState*> states = RecordStates();
  m_pRace->EnterIntroState();
  // A race event without network arrives on the race actor's network channel.
  Core::Event event(&Tz5RaceEvents::GiveUp());
  event.SetParam(0, Core::Variant(1));
  SendRaceNetworkEvent(m_pRaceActor, nullptr, event);
  ASSERT_EQ(states[2]->m_aEvents.size(), 1u);
  EXPECT_EQ(states[2]->m_aEvents[0], Tz5RaceEvents::GiveUp().GetID());
  EXPECT_TRUE(states[1]->m_aEvents.empty());

  states[2]->m_iStepResult = 9;
  EXPECT_EQ(m_pRace->AfterPhysicsStep(m_oContext), 9);
  EXPECT_EQ(states[2]->m_iSteps, 1);
  EXPECT_EQ(states[3]->m_iSteps, 0);
}

TEST_F(RaceTest, ManageNeedsTheTrackManager) {
  InitRace();
  EXPECT_EQ(m_pRace->Manage(m_oContext), 0);
  Factory().RemoveComponent(m_pManager->GetOwner(), m_pManager);
  ASSERT_EQ(Tz5TrackManager::GetInstance(), nullptr);
  EXPECT_EQ(m_pRace->Manage(m_oContext), 0x10000);
}

// ---- The current race and its clock -----------------------------------------------------------

TEST_F(RaceTest, TheCurrentRaceIsTheStatisticsClock) {
  InitRace();
  int32_t time = -1;
  Tz5Race::SetCurrentRace(nullptr);
  EXPECT_FALSE(Tz5VehicleRaceStats::GetRaceTimeSourceTime(time));
  Tz5Race::SetCurrentRace(m_pRace);
  EXPECT_EQ(Tz5Race::GetCurrentRace(), m_pRace);
  ASSERT_TRUE(Tz5VehicleRaceStats::GetRaceTimeSourceTime(time));
  EXPECT_EQ(time, m_pRace->GetRaceTime());

  // Without a Run state the clock reads 0 and cannot be set.
  m_pRace->SetState(Tz5Race::E_STATE_RUN, nullptr);
  m_pRace->SetRaceTime(1000);
  EXPECT_EQ(m_pRace->GetRaceTime(), 0);
  EXPECT_EQ(m_pRace->GetRaceDuration(), 0);

  // A destroyed race is no longer current, nor the race manager's.
  m_xManager->SetRace(m_pRace);
  Factory().DestroyActor(m_pRaceActor, true);
  m_pRace = nullptr;
  EXPECT_EQ(Tz5Race::GetCurrentRace(), nullptr);
  EXPECT_FALSE(Tz5VehicleRaceStats::GetRaceTimeSourceTime(time));
  EXPECT_EQ(m_xManager->GetRace(), nullptr);
  EXPECT_EQ(m_xManager->RestartRace(), 0);
  EXPECT_EQ(m_xManager->OnBeginUnload(nullptr, nullptr), 0);
}

TEST_F(RaceTest, TheRaceClockIsTheRunStates) {
  InitRace();
  auto* run = dynamic_cast<Tz5RaceStateRun*>(m_pRace->GetState(Tz5Race::E_STATE_RUN));
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(m_pRace->GetRaceDuration(), std::numeric_limits<int32_t>::max()) << "no finish deadline yet";
  m_pRace->SetRaceTime(200);
  EXPECT_EQ(run->GetStepCount(), 200);
  EXPECT_EQ(m_pRace->GetRaceTime(), run->GetRaceTime());
  run->SetFinishDeadline(run->GetRaceTime() + 5000);
  EXPECT_EQ(m_pRace->GetRaceDuration(), 5000);
}

// ---- Ranking -----------------------------------------------------------------------------------

class RankingTest : public RaceFixture {
 protected:
  struct Entrant {
    bool bDead = false;
    bool bGivenUp = false;
    int iLaps = 0;
    bool bFinished = false;
    int32_t iTime = 0;  // total time when finished
    float fRemaining = 0.0f;
  };
  // Statistics shaped as described: laps completed, finished at `iTime`.
  Tz5VehicleRaceStats* Make(const Entrant& e) {
    Tz5VehicleRaceStats* stats = MakeCar("Car" + std::to_string(m_iCars++));
    stats->ResetForRace();
    int32_t t = 0;
    const int32_t lap = e.iLaps > 0 ? e.iTime / e.iLaps : 0;
    for (int i = 0; i < e.iLaps; ++i) {
      stats->OnLapStart(t, false);
      t += lap;
      stats->OnLapEnd(i + 1 == e.iLaps ? e.iTime : t, false);
    }
    if (e.bFinished) stats->FinishRace();
    stats->SetGivenUp(e.bGivenUp);
    stats->SetDistances(0.0f, 0.0f, 0.0f, 0.0f, e.fRemaining);
    stats->GetVehicle()->SetMotorLife(e.bDead ? -1.0f : 100.0f);
    return stats;
  }
  static Entrant Running(int laps, float remaining) { return {false, false, laps, false, 0, remaining}; }
  static Entrant Finished(int laps, int32_t time) { return {false, false, laps, true, time, 0.0f}; }
  int Compare(const Tz5VehicleRaceStats* a, const Tz5VehicleRaceStats* b) { return Tz5Race::CompareRanking(&a, &b); }
  int m_iCars = 0;
};

TEST_F(RankingTest, RulesAsATable) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Row {
    const char* name;
    Entrant a, b;
    int sign;  // of Compare(a, b)
  };
  Entrant dead;
  dead.bDead = true;
  dead.iLaps = 5;
  dead.bFinished = true;
  dead.iTime = 1000;
  Entrant slowLastLap;
  slowLastLap.iLaps = 1;
  slowLastLap.fRemaining = 900.0f;
  Entrant givenUp;
  givenUp.bGivenUp = true;
  givenUp.iLaps = 3;
  const Row rows[] = {
      {"a car out of running condition ranks after one in it, whatever its laps", dead, slowLastLap, 1},
      {"... and the other way round", slowLastLap, dead, -1},
      {"given up after not given up", givenUp, slowLastLap, 1},
      {"more laps first", Running(2, 500.0f), Running(1, 10.0f), -1},
      {"finished before unfinished", Finished(2, 9000), Running(2, 1.0f), -1},
      {"two finished: the smaller time first", Finished(2, 9000), Finished(2, 8000), 1},
      {"two finished at equal times are equal", Finished(2, 8000), Finished(2, 8000), 0},
      {"unfinished: the smaller remaining distance first", Running(1, 40.0f), Running(1, 80.0f), -1},
      {"unfinished at equal distances are equal", Running(1, 40.0f), Running(1, 40.0f), 0},
      {"a distance that is not a number ranks after a number", Running(1, nan), Running(1, 1e9f), 1},
      {"... from both sides", Running(1, 5.0f), Running(1, nan), -1},
      {"two such distances are equal", Running(1, nan), Running(1, nan), 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Tz5VehicleRaceStats* a = Make(row.a);
    const Tz5VehicleRaceStats* b = Make(row.b);
    const int result = Compare(a, b);
    EXPECT_EQ((result > 0) - (result < 0), row.sign);
    const int reverse = Compare(b, a);
    EXPECT_EQ((reverse > 0) - (reverse < 0), -row.sign) << "antisymmetric";
  }
  // A missing entry ranks last.
  const Tz5VehicleRaceStats* any = Make(Entrant());
  EXPECT_GT(Compare(nullptr, any), 0);
  EXPECT_LT(Compare(any, nullptr), 0);
  EXPECT_EQ(Compare(nullptr, nullptr), 0);
}

TEST_F(RankingTest, AStableSortWithNotANumberDistancesKeepsAStrictWeakOrder) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float distances[] = {30.0f, nan, 10.0f, nan, 20.0f, 10.0f, nan, 5.0f};
  std::vector<const Tz5VehicleRaceStats*> ranking;
  for (float d : distances) ranking.push_back(Make(Running(1, d)));
  // Irreflexive, and transitive in both the order and its equivalence.
  for (const auto* a : ranking) {
    EXPECT_FALSE(Tz5Race::RanksBefore(a, a));
    for (const auto* b : ranking)
      for (const auto* c : ranking) {
        if (Tz5Race::RanksBefore(a, b) && Tz5Race::RanksBefore(b, c)) {
          EXPECT_TRUE(Tz5Race::RanksBefore(a, c));
        }
        const bool ab = !Tz5Race::RanksBefore(a, b) && !Tz5Race::RanksBefore(b, a);
        const bool bc = !Tz5Race::RanksBefore(b, c) && !Tz5Race::RanksBefore(c, b);
        if (ab && bc) {
          EXPECT_TRUE(!Tz5Race::RanksBefore(a, c) && !Tz5Race::RanksBefore(c, a));
        }
      }
  }
  std::vector<const Tz5VehicleRaceStats*> sorted = ranking;
  std::stable_sort(sorted.begin(), sorted.end(), &Tz5Race::RanksBefore);
  const std::vector<const Tz5VehicleRaceStats*> expected = {ranking[7], ranking[2], ranking[5], ranking[4],
                                                            ranking[0], ranking[1], ranking[3], ranking[6]};
  EXPECT_EQ(sorted, expected);
}

// ---- Set-up --------------------------------------------------------------------------------------

TEST_F(RaceTest, SetUpMeasuresCheckpointsAndGivesTheCarsPathTargets) {
  m_pRaceTrack->AddCheckpoint(Trigger("CP_A", m_pLap, {120.0f, 0.0f, 0.0f}));
  m_pRaceTrack->AddCheckpoint(nullptr);  // an entry naming nothing
  m_pRaceTrack->AddCheckpoint(Trigger("CP_B", m_pLap, {50.0f, 0.0f, 0.0f}));
  MakeGrid(2);
  Tz5VehicleRaceStats* first = MakeCar("A", 0);
  Tz5VehicleRaceStats* second = MakeCar("B", 1);
  StartRace();

  const int32_t track = m_pRaceTrack->GetTrackIndex();
  ASSERT_GE(track, 0);
  EXPECT_EQ(m_pManager->GetTrackRoot(track), m_pRoot);
  EXPECT_EQ(m_pRace->GetRootTrackId(0), track);
  const Array<float>& distances = m_pRaceTrack->GetCheckpointDistances();
  ASSERT_EQ(distances.size(), 3);
  EXPECT_NEAR(distances[0], 120.0f, 0.5f);
  EXPECT_EQ(distances[1], 0.0f);
  EXPECT_NEAR(distances[2], 50.0f, 0.5f);
  EXPECT_EQ(m_pRace->GetCheckpointCount(0), 3);
  Array<float> copied;
  m_pRace->GetCheckpointDistances(first, copied);
  EXPECT_EQ(copied.size(), 3);

  for (Tz5VehicleRaceStats* stats : {first, second}) {
    const Tz5TrackTarget* target = TargetOf(stats);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->m_pObject, stats->GetOwner());
    Tz5TrackSplineKind kind{};
    ASSERT_TRUE(m_pManager->GetTargetSplineKind(stats->GetVehicle()->GetTrackFollower(), kind));
    EXPECT_EQ(static_cast<int>(kind), 1) << "Path Spline 01";
    EXPECT_EQ(stats->GetRaceTrackIndex(), 0);
  }
  // Each car's target starts on its start position: the first at x = 30,
  // the second at x = 20.
  Matrix34 start;
  ASSERT_TRUE(m_pManager->GetTargetStartMatrix(first->GetVehicle()->GetTrackFollower(), start));
  EXPECT_NEAR(start.GetTranslation().x, 30.0f, 1e-4f);
  ASSERT_TRUE(m_pManager->GetTargetStartMatrix(second->GetVehicle()->GetTrackFollower(), start));
  EXPECT_NEAR(start.GetTranslation().x, 20.0f, 1e-4f);
}

TEST_F(RaceTest, AStartOrderBeyondTheGridWrapsOntoItsPositions) {
  MakeGrid(3);
  Tz5VehicleRaceStats* stats = MakeCar("A", 4);
  StartRace();
  const Tz5RaceEntrant* entrant = m_pRace->GetEntrant(0);
  ASSERT_EQ(entrant->m_aStartTransforms.size(), 1);
  EXPECT_NEAR(entrant->m_aStartTransforms[0].GetTranslation().x, 20.0f, 1e-4f) << "position 4 mod 3 = 1";
  EXPECT_EQ(entrant->m_iCurrentTransform, 0);
  EXPECT_NE(TargetOf(stats), nullptr);
}

TEST_F(RaceTest, WithoutAGridTheCarStartsFromTheIdentity) {
  Tz5VehicleRaceStats* stats = MakeCar("A");
  StartRace();
  EXPECT_TRUE(m_pRace->GetEntrant(0)->m_aStartTransforms.empty());
  Matrix34 start;
  ASSERT_TRUE(m_pManager->GetTargetStartMatrix(stats->GetVehicle()->GetTrackFollower(), start));
  EXPECT_TRUE(start.IsIdentity());
}

TEST_F(RaceTest, PlacingNeedsATrackManagerACarAndARegisteredRaceTrack) {
  Tz5VehicleRaceStats* stats = MakeCar("A");
  InitRace();
  Tz5Vehicle* car = stats->GetVehicle();
  m_pRace->PlaceVehicleOnTrack(car, 0);  // not registered yet
  EXPECT_EQ(car->GetTrackFollower(), -1);
  m_pRace->PlaceVehicleOnTrack(nullptr, 0);
  ASSERT_EQ(m_pRace->ComponentStart(m_oContext), 0);
  const int32_t target = car->GetTrackFollower();
  ASSERT_GE(target, 0);
  m_pRace->PlaceVehicleOnTrack(car, 1);
  m_pRace->PlaceVehicleOnTrack(car, -1);
  m_pRace->PlaceVehicleOnTrack(car, 0);  // already has its target
  EXPECT_EQ(car->GetTrackFollower(), target);
  m_pRace->ReleaseVehicleFromTrack(car);
  EXPECT_EQ(car->GetTrackFollower(), -1);
  EXPECT_EQ(stats->GetRaceTrackIndex(), -1);
  EXPECT_EQ(m_pManager->GetTarget(target)->m_pObject, nullptr) << "given back";
  m_pRace->ReleaseVehicleFromTrack(nullptr);
}

// ---- Preparation -------------------------------------------------------------------------------

TEST_F(RaceTest, PrepareRaceFillsTheTablesAndHoldsTheCars) {
  m_pRace->SetLapCount(3);
  MakeGrid(2);
  std::vector<Tz5VehicleRaceStats*> cars = {MakeCar("A", 1), MakeCar("B", 0)};
  StartRace();
  cars[0]->SetPosition(9);
  cars[1]->OnLapStart(100, false);
  Deliver();
  m_oAnnouncements.m_aHeard.clear();
  m_pRace->PrepareRace();

  EXPECT_EQ(m_pLap->GetTimes(), 3);
  EXPECT_EQ(m_pRace->GetEntrantCount(), 2);
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k);
    Tz5Vehicle* car = cars[k]->GetVehicle();
    EXPECT_EQ(car->GetEntrantIndex(), k);
    EXPECT_EQ(m_pRace->GetVehicleRaceStats(k), cars[k]);
    EXPECT_EQ(m_pRace->GetRanking()[k], cars[k]);
    EXPECT_TRUE(car->IsWaitingForStart());
    EXPECT_FALSE(car->AreControlsEnabled());
    // No body to place: physics off, forced.
    EXPECT_TRUE(car->IsPhysicsDisabled());
    EXPECT_EQ(TargetOf(cars[k])->m_fStartDelay, FLT_MAX);
  }
  // Statistics reset for the race.
  EXPECT_EQ(cars[0]->GetPosition(), 1) << "back to its start order";
  EXPECT_TRUE(cars[1]->GetLapRecords().empty());
  EXPECT_EQ(m_pRace->GetStatsByEntrant()[2], nullptr);
  Deliver();
  EXPECT_EQ(m_oAnnouncements.m_aHeard, std::vector<std::string>{"RacePreparedEvent"});
}

TEST_F(RaceTest, PrepareRaceNeedsTheTrackManager) {
  MakeCar("A");
  StartRace();
  Factory().RemoveComponent(m_pManager->GetOwner(), m_pManager);
  m_pRace->PrepareRace();
  EXPECT_EQ(m_pRace->GetEntrantCount(), 0);
  EXPECT_EQ(m_pRace->GetVehicleRaceStats(0), nullptr);
}

// ---- Reset, restart, tear-down, stop -------------------------------------------------------------

TEST_F(RaceTest, ResetClearsTheCountersAndRestartCountsOneMore) {
  MakeGrid(1);
  MakeCar("A");
  StartRace();
  m_pRace->PrepareRace();
  m_pRace->SetShiftLookAhead(10.0f);
  m_pRace->GetEntrant(0)->m_iCurrentTransform = 1;
  m_pRace->RestartRace();
  EXPECT_EQ(m_pRace->GetRestartCount(), 1);
  EXPECT_EQ(m_pRace->GetStateManager()->GetTop(), m_pRace->GetState(Tz5Race::E_STATE_INTRO)) << "started again";
  EXPECT_EQ(m_pRace->GetEntrantCount(), 1) << "and prepared";
  m_pRace->RestartRace();
  EXPECT_EQ(m_pRace->GetRestartCount(), 2);

  m_pRace->ResetRace();
  EXPECT_EQ(m_pRace->GetRestartCount(), 0);
  EXPECT_EQ(m_pRace->GetEntrantCount(), 0);
  EXPECT_FLOAT_EQ(m_pRace->GetShiftLookAhead(), 256.0f);
  EXPECT_EQ(m_pRace->GetVehicleRaceStats(0), nullptr);
  EXPECT_EQ(m_pRace->GetRanking()[0], nullptr);
  EXPECT_EQ(m_pRace->GetEntrant(0)->m_iCurrentTransform, 0);
  EXPECT_EQ(m_pRace->GetEntrant(0)->m_aStartTransforms.size(), 1) << "the start transforms stay";
}

TEST_F(RaceTest, StopPopsTearsDownStopsTheStatesThenResets) {
  MakeGrid(1);
  Tz5VehicleRaceStats* stats = MakeCar("A");
  InitRace();
  const Game::BaseObject::Desc desc(StringId("HUD"), Game::E_STACK_LEVEL_GAME);
  Core::StrongPtr<RecordingHud> hud(new RecordingHud());
  ASSERT_EQ(hud->Create(nullptr, &desc), 0);
  RecordStates(stats->GetVehicle());
  ASSERT_EQ(m_pRace->ComponentStart(m_oContext), 0);
  m_pRace->PrepareRace();
  m_pRace->EnterIntroState();
  Log().clear();

  ASSERT_EQ(m_pRace->ComponentStop(m_oContext), 0);
  EXPECT_EQ(Log(), (std::vector<std::string>{"pop 2", "tear-down 0 track target", "tear-down 1 track target",
                                             "tear-down 2 track target", "tear-down 3 track target",
                                             "tear-down 4 track target", "tear-down 5 track target",
                                             "stop 0 no-track no-target", "stop 1 no-track no-target",
                                             "stop 2 no-track no-target", "stop 3 no-track no-target",
                                             "stop 4 no-track no-target", "stop 5 no-track no-target",
                                             "hud reset"}));
  EXPECT_EQ(m_pRace->GetStateManager()->GetTop(), nullptr);
  EXPECT_EQ(m_pRace->GetEntrantCount(), 0);
  EXPECT_EQ(m_pRace->GetEntrant(0)->m_aStartTransforms.size(), 0);
  EXPECT_EQ(m_pRaceTrack->GetTrackIndex(), -1);
  EXPECT_EQ(stats->GetRaceTrackIndex(), -1);
  EXPECT_EQ(m_pRace->GetCatchUp(), nullptr);
  EXPECT_EQ(hud->Destroy(), 0);
}

TEST_F(RaceTest, AFailingTearDownStopsTheStop) {
  MakeCar("A");
  InitRace();
  std::vector<RecordingState*> states = RecordStates();
  ASSERT_EQ(m_pRace->ComponentStart(m_oContext), 0);
  states[1]->m_iTearDownResult = 5;
  Log().clear();
  EXPECT_EQ(m_pRace->ComponentStop(m_oContext), 5);
  EXPECT_EQ(Log().back(), "tear-down 1 track");
}

TEST_F(RaceTest, ReleasingAllEmptiesTheSlotsAndTheStartPositions) {
  Tz5RaceStartingGrid* grid = MakeGrid(2);
  Tz5VehicleRaceStats* stats = MakeCar("A", 0);
  MakeCar("B", 0);
  StartRace();
  EXPECT_EQ(grid->GetStartPosition(0)->GetSoloUseCount(), 2);
  m_pRace->ReleaseAllVehicles();
  EXPECT_EQ(stats->GetVehicle()->GetTrackFollower(), -1);
  EXPECT_EQ(m_pRace->GetEntrant(0)->m_aStartTransforms.size(), 0);
  EXPECT_EQ(m_pRace->GetEntrant(1)->m_aStartTransforms.size(), 0);
  EXPECT_EQ(grid->GetStartPosition(0)->GetSoloUseCount(), 0);
}

// ---- Queries -----------------------------------------------------------------------------------

TEST_F(RaceTest, QueriesOutsideTheRaceTracksAnswerNothing) {
  Tz5VehicleRaceStats* stats = MakeCar("A");
  StartRace();
  for (int index : {-1, 1, 100}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(m_pRace->GetLapLength(index), 0.0f);
    EXPECT_EQ(m_pRace->GetCheckpointCount(index), 0);
    EXPECT_EQ(m_pRace->GetStartPart(index), nullptr);
    EXPECT_EQ(m_pRace->GetStartingGrid(index), nullptr);
    EXPECT_EQ(m_pRace->GetRootTrackId(index), -1);
  }
  EXPECT_NEAR(m_pRace->GetLapLength(0), c_fLapLength, 0.5f);
  EXPECT_EQ(m_pRace->GetStartPart(0), m_pLap);
  EXPECT_EQ(m_pRace->GetLapPart(stats), m_pLap);
  EXPECT_EQ(m_pRace->GetPlayablePart(stats), m_pLap);

  // An entrant off the race tracks, or no entrant at all.
  stats->SetRaceTrackIndex(-1);
  Array<float> distances;
  distances.push_back(7.0f);
  for (const Tz5VehicleRaceStats* s : {static_cast<const Tz5VehicleRaceStats*>(stats),
                                       static_cast<const Tz5VehicleRaceStats*>(nullptr)}) {
    EXPECT_EQ(m_pRace->GetLapPart(s), nullptr);
    EXPECT_EQ(m_pRace->GetPlayablePart(s), nullptr);
    m_pRace->GetCheckpointDistances(s, distances);
    EXPECT_EQ(distances.size(), 1);
    EXPECT_EQ(m_pRace->GetEntrantDistance(s, true), -1.0f);
    EXPECT_EQ(m_pRace->GetEntrantPlayableDistance(s), -1.0f);
    EXPECT_EQ(m_pRace->GetEntrantRemainingDistance(s, false), -1.0f);
    EXPECT_EQ(m_pRace->GetEntrantPlayableRemainingDistance(s), -1.0f);
  }
}

TEST_F(RaceTest, AnEntrantsProgressIsItsTargetsAlongTheLap) {
  MakeGrid(1);  // a start that is not the identity places the target
  Tz5VehicleRaceStats* stats = MakeCar("A");
  StartRace();
  stats->GetOwner()->SetPlacement({60.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 90.0f}, {1.0f, 1.0f, 1.0f});
  m_pManager->UpdateTargets(0.005f);
  EXPECT_NEAR(m_pRace->GetEntrantDistance(stats, true), 60.0f, 0.5f);
  EXPECT_NEAR(m_pRace->GetEntrantPlayableDistance(stats), 60.0f, 0.5f);
  EXPECT_NEAR(m_pRace->GetEntrantRemainingDistance(stats, true), 140.0f, 0.5f);
  EXPECT_NEAR(m_pRace->GetEntrantPlayableRemainingDistance(stats), 140.0f, 0.5f);

  // The predicted position: now, and 50 m ahead along the track.
  const Vector3 fallback(-1.0f, -2.0f, -3.0f);
  EXPECT_NEAR(m_pRace->GetPredictedPosition(0, 0.0f, fallback).x, 60.0f, 0.5f);
  EXPECT_NEAR(m_pRace->GetPredictedPosition(0, 50.0f, fallback).x, 110.0f, 0.5f);
  EXPECT_NEAR(m_pRace->GetPredictedPosition(0x10000, 0.0f, fallback).x, 60.0f, 0.5f) << "taken as 16-bit";
  EXPECT_EQ(m_pRace->GetPredictedPosition(1, 0.0f, fallback), fallback);
  EXPECT_EQ(m_pRace->GetPredictedPosition(-1, 0.0f, fallback), fallback);
}

TEST_F(RaceTest, ShiftMovesTheStartTransformsButNotTheIdentity) {
  MakeGrid(1);
  MakeCar("A");
  MakeCar("B", 5);
  StartRace();
  m_pRace->GetEntrant(1)->m_aStartTransforms.clear();
  m_pRace->GetEntrant(1)->m_aStartTransforms.push_back(Matrix34(0.0f, 0.0f, 0.0f));
  ASSERT_EQ(m_pRace->OnShift(m_oContext, {10.0f, 0.0f, 1.0f}), 0);
  EXPECT_NEAR(m_pRace->GetEntrant(0)->m_aStartTransforms[0].GetTranslation().x, 20.0f, 1e-4f);
  EXPECT_NEAR(m_pRace->GetEntrant(0)->m_aStartTransforms[0].GetTranslation().z, -1.0f, 1e-4f);
  EXPECT_TRUE(m_pRace->GetEntrant(1)->m_aStartTransforms[0].IsIdentity());
}

}  // namespace
}  // namespace Arvenne::Racing::Test
