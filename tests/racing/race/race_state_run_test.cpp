// The Run state on a small track without the engine: the race clock from the
// fixed step, the track notifications that come back as race events, the
// events' effect on the statistics, the ranking, the finish deadline and the
// end of the race, and the listeners it keeps on the track manager.
#include "racing/race/race_state_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/core/events/event.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/game_state_manager.h"
#include "engine/game/network_manager.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "racing/race/catch_up.h"
#include "racing/race/run_states.h"
#include "racing/track/track_manager.h"
#include "racing/track/track_target.h"
#include "racing/track/track_trigger.h"
#include "racing/vehicle/vehicle_physic_editor.h"
#include "tests/racing/race/race_fixture.h"
#include "tests/support/allocation_counter.h"

namespace Arvenne::Racing::Test {
namespace {

using GameServices::PhysicsManager;

// A race event as a run sub-state heard it.
struct HeardEvent {
  std::string sName;
  int aiArgs[4];
  bool bFlag;  // argument 1 read as a bool
};

// A run sub-state of the game's kind (slot 3) that records the events handed
// on to it and answers the step and tear-down hooks as told.
class RecordingRunState : public Tz5RunState {
 public:
  RecordingRunState(Tz5Race* race, Tz5RaceStateRun* owner) : Tz5RunState(3, race, owner) {}
  int AfterPhysicsStep(Game::GameContext*) override { return m_iStepResult; }
  int OnRaceTearDown() override { return m_iTearDownResult; }
  void OnRaceEvent(const Core::Event& event) override {
    const Core::EventDef* definition = event.GetDefinition();
    HeardEvent heard{definition != nullptr ? definition->GetName() : "?", {}, event.GetParam(1).GetBool()};
    for (int i = 0; i < 4; ++i) heard.aiArgs[i] = event.GetParam(i).GetInt();
    m_aHeard.push_back(heard);
  }
  int Count(const std::string& name) const {
    int count = 0;
    for (const HeardEvent& heard : m_aHeard) count += heard.sName == name ? 1 : 0;
    return count;
  }

  int m_iStepResult = 0;
  int m_iTearDownResult = 0;
  std::vector<HeardEvent> m_aHeard;
};

// The Run state with its per-entrant hooks written down, and a recording
// sub-state in slot 3.
class RecordingRun : public Tz5RaceStateRun {
 public:
  using Tz5RaceStateRun::Tz5RaceStateRun;

  int CreateRunStates() override {
    const int result = Tz5RaceStateRun::CreateRunStates();
    m_pRecorder = new RecordingRunState(GetRace(), this);
    m_apRunStates[3] = m_pRecorder;
    return result;
  }
  // The recorder alone on the run state manager.
  void EnterRecorder() {
    GetRunStateManager()->PopAllState();
    GetRunStateManager()->PushNoTransition(m_pRecorder);
  }

  void OnVehicleLapStart(Tz5VehicleRaceStats* stats, bool backward, int32_t raceTime) override {
    Note("start", backward, raceTime);
    Tz5RaceStateRun::OnVehicleLapStart(stats, backward, raceTime);
  }
  void OnVehicleLapEnd(Tz5VehicleRaceStats* stats, bool backward, int32_t raceTime) override {
    Note("end", backward, raceTime);
    Tz5RaceStateRun::OnVehicleLapEnd(stats, backward, raceTime);
  }
  void OnVehicleFirstLapStarted(Tz5Vehicle* vehicle) override { m_aFirstLaps.push_back(vehicle); }
  void FinishVehicleRace(Tz5Vehicle* vehicle) override {
    m_aFinished.push_back(vehicle);
    Tz5RaceStateRun::FinishVehicleRace(vehicle);
  }

  void Note(const char* what, bool backward, int32_t raceTime) {
    m_aCalls.push_back(std::string(what) + (backward ? " backward " : " forward ") + std::to_string(raceTime));
  }

  RecordingRunState* m_pRecorder = nullptr;
  std::vector<std::string> m_aCalls;
  std::vector<Tz5Vehicle*> m_aFirstLaps;
  std::vector<Tz5Vehicle*> m_aFinished;
};

class RaceStateRunTest : public RaceFixture {
 protected:
  void SetUp() override {
    RaceFixture::SetUp();
    // Without the physics tuning the scene is not made, but the manager
    // stays with its step, which is all the clock reads.
    PhysicsManager::CreateInstance(GameServices::PhysicsManagerDesc());
    ASSERT_NE(PhysicsManager::GetInstance(), nullptr);
  }
  void TearDown() override {
    RaceFixture::TearDown();
    EXPECT_EQ(PhysicsManager::DestroyInstance(), 0);
  }

  // The race initialised with the recording Run state in slot 3, started
  // (set up, first load) and prepared.
  void Prepare() {
    InitRace();
    m_pRun = new RecordingRun(m_pRace);
    m_pRace->SetState(Tz5RaceState::c_iRun, m_pRun);
    ASSERT_EQ(m_pRun->Create(), 0);
    ASSERT_EQ(m_pRace->ComponentStart(m_oContext), 0);
    m_pRace->PrepareRace();
  }
  // Prepared, then running with the recorder as the run sub-state.
  void Run() {
    Prepare();
    m_pRace->EnterRunState();
    ASSERT_TRUE(m_pRace->IsRunning());
    m_pRun->EnterRecorder();
  }
  RecordingRunState& Recorder() { return *m_pRun->m_pRecorder; }
  int TopId() const {
    const Game::GameState* top = m_pRace->GetStateManager()->GetTop();
    return top != nullptr ? top->GetStateID() : -1;
  }
  // A race event as a peer would send it, handed to the Run state.
  void Hear(const Core::EventDef& definition, std::initializer_list<Core::Variant> args) {
    Core::Event event(&definition);
    int index = 0;
    for (const Core::Variant& arg : args) event.SetParam(index++, arg);
    m_pRun->OnRaceEvent(event);
  }

  RecordingRun* m_pRun = nullptr;
};

// ---- The clock ------------------------------------------------------------------------------

TEST(RaceClock, StepsTimesTheFixedStepInWholeMilliseconds) {
  struct Case {
    int32_t steps;
    float step;
    int32_t milliseconds;
  };
  const Case cases[] = {
      {60, 1.0f / 60.0f, 1000},
      // 100 x 0.01f is 999.99998 ms in binary; it is the second it stands for.
      {100, 0.01f, 1000},
      {1, 0.01f, 10},
      {0, 0.01f, 0},
      {120, PhysicsManager::c_f120HzStep, 999},
      {3, 1.0f / 3.0f, 1000},
      {7, 0.0015f, 10},
      {-100, 0.01f, -1000},
      {INT32_MAX, 0.01f, INT32_MAX},
      {INT32_MIN, 0.01f, INT32_MIN},
      {60, NAN, 0},
      {60, INFINITY, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Tz5RaceStateRun::ComputeRaceTime(c.steps, c.step), c.milliseconds) << c.steps << " x " << c.step;
  }
}

TEST_F(RaceStateRunTest, SixtyStepsOfASixtiethAreOneSecondPausedOrRunning) {
  MakeCar("A");
  Run();
  PhysicsManager::GetInstance()->SetFixedStep(1.0f / 60.0f);
  for (int step = 0; step < 60; ++step) ASSERT_EQ(m_pRace->AfterPhysicsStep(m_oContext), 0);
  EXPECT_EQ(m_pRun->GetStepCount(), 60);
  for (const float factor : {0.0f, 1.0f, 0.5f}) {
    m_oContext.SetTimeFactor(factor);
    m_pRun->Update(&m_oContext);
    EXPECT_EQ(m_pRun->GetRaceTime(), 1000) << factor;
    EXPECT_EQ(m_pRace->GetRaceTime(), 1000) << factor;
  }
  // The race's clock setter counts steps too.
  PhysicsManager::GetInstance()->SetFixedStep(0.01f);
  m_pRace->SetRaceTime(100);
  EXPECT_EQ(m_pRace->GetRaceTime(), 1000);
}

TEST_F(RaceStateRunTest, AFailingSubStateStepIsNotCounted) {
  MakeCar("A");
  Run();
  ASSERT_EQ(m_pRun->AfterPhysicsStep(&m_oContext), 0);
  Recorder().m_iStepResult = 0x10003;
  EXPECT_EQ(m_pRun->AfterPhysicsStep(&m_oContext), 0x10003);
  EXPECT_EQ(m_pRun->GetStepCount(), 1);
  Recorder().m_iStepResult = 0;
  EXPECT_EQ(m_pRun->AfterPhysicsStep(&m_oContext), 0);
  EXPECT_EQ(m_pRun->GetStepCount(), 2);
  // Without a run sub-state every step counts.
  m_pRun->GetRunStateManager()->PopAllState();
  EXPECT_EQ(m_pRun->AfterPhysicsStep(&m_oContext), 0);
  EXPECT_EQ(m_pRun->GetStepCount(), 3);
}

TEST_F(RaceStateRunTest, PushingResetsTheCountersAndTheDeadline) {
  MakeCar("A");
  Run();
  m_pRun->SetStepCount(500);
  m_pRun->SetFinishDeadline(1234);
  EXPECT_EQ(m_pRun->GetRemainingTime(), 1234 - m_pRun->GetRaceTime());
  m_pRace->EnterRunState();
  EXPECT_EQ(m_pRun->GetStepCount(), 0);
  EXPECT_EQ(m_pRun->GetRaceTime(), 0);
  EXPECT_EQ(m_pRun->GetFinishDeadline(), Tz5RaceStateRun::c_iNoDeadline);
  EXPECT_EQ(m_pRun->GetRemainingTime(), Tz5RaceStateRun::c_iNoDeadline);
  EXPECT_EQ(m_pRace->GetRaceDuration(), INT32_MAX);
  // The start sequence begins again with the preparation.
  ASSERT_NE(m_pRun->GetTopRunState(), nullptr);
  EXPECT_EQ(m_pRun->GetTopRunState()->GetStateID(), Tz5RunState::E_RUN_PREPARATION);
}

TEST_F(RaceStateRunTest, TheRunStateAndItsManagerAreNamed) {
  Tz5RaceStateRun run(nullptr);
  EXPECT_EQ(run.GetStateID(), Tz5RaceState::c_iRun);
  EXPECT_STREQ(run.GetName(), "Tz5 Race State - Run");
  EXPECT_EQ(run.GetRunStateManager(), nullptr);
  for (int id = -1; id <= Tz5RaceStateRun::c_iRunStateCount; ++id) EXPECT_EQ(run.GetRunState(id), nullptr);
  EXPECT_EQ(run.GetStepCount(), 0);
  EXPECT_EQ(run.GetFinishDeadline(), INT32_MAX);
  EXPECT_EQ(run.GetFinishGrace(), 30000);
  ASSERT_EQ(run.Create(), 0);
  ASSERT_NE(run.GetRunStateManager(), nullptr);
  EXPECT_EQ(run.GetRunStateManager()->GetName(), String("Tz5 Race - Run State Manager"));
  for (int id = 0; id < 3; ++id) ASSERT_NE(run.GetRunState(id), nullptr) << id;
  for (int id = 3; id < 6; ++id) EXPECT_EQ(run.GetRunState(id), nullptr) << id;
  // A second Create keeps what the first made.
  Tz5RunState* racing = run.GetRunState(0);
  Game::GameStateManager* manager = run.GetRunStateManager();
  EXPECT_EQ(run.Create(), 0);
  EXPECT_EQ(run.GetRunState(0), racing);
  EXPECT_EQ(run.GetRunStateManager(), manager);
}

// ---- Update -------------------------------------------------------------------------------------

TEST_F(RaceStateRunTest, ARaceWithoutEntrantsEndsAtTheFirstUpdate) {
  Run();
  m_pRun->Update(&m_oContext);
  EXPECT_EQ(TopId(), Tz5RaceState::c_iEnd);
  Deliver();
  EXPECT_EQ(m_oAnnouncements.Count("RaceEndEvent"), 1);
  // Popping the Run state popped its sub-states.
  EXPECT_EQ(m_pRun->GetRunStateManager()->GetTop(), nullptr);
}

TEST_F(RaceStateRunTest, InPathTestTheRunStateDoesNothing) {
  Run();
  Game::GameEngine engine;
  Game::LaunchMode mode;
  ASSERT_TRUE(mode.SetValue("PathTest"));
  engine.SetLaunchMode(mode);
  m_pRun->SetStepCount(0);
  for (int step = 0; step < 10; ++step) m_pRun->AfterPhysicsStep(&m_oContext);
  m_pRun->Update(&m_oContext);
  EXPECT_EQ(TopId(), Tz5RaceState::c_iRun);
  EXPECT_EQ(m_pRun->GetRaceTime(), 0);
}

TEST_F(RaceStateRunTest, UpdateRefreshesTheDistancesAndRanks) {
  Tz5VehicleRaceStats* a = MakeCar("A");
  Run();
  a->SetDistances(-5.0f, -5.0f, -5.0f, -5.0f, -5.0f);
  m_pRun->Update(&m_oContext);
  EXPECT_EQ(a->GetPlayableRemainingDistance(), m_pRace->GetEntrantPlayableRemainingDistance(a));
  EXPECT_EQ(a->GetRaceDistance(), m_pRace->GetEntrantDistance(a, true));
  EXPECT_EQ(m_pRace->GetRanking()[0], a);
  EXPECT_EQ(m_pRace->GetRanking()[1], nullptr);
  EXPECT_EQ(a->GetVehicleAhead(), a->GetVehicle());
  EXPECT_EQ(a->GetVehicleBehind(), a->GetVehicle());
  EXPECT_EQ(TopId(), Tz5RaceState::c_iRun);
}

TEST_F(RaceStateRunTest, ARacingFrameAllocatesNothing) {
  if (!Arvenne::Test::AllocationCounter::IsAvailable()) GTEST_SKIP() << "needs the sanitizer's allocation hooks";
  for (int i = 0; i < 5; ++i) MakeCar("Car" + std::to_string(i), i);
  MakeGrid(5);
  auto* catchUp = Add<Tz5CatchUp>(m_pRaceActor);
  catchUp->SetActive(true);
  Run();
  for (int i = 1; i < 5; ++i) m_xManager->GetVehicle(i)->SetControl(Tz5Vehicle::E_CONTROL_AI);
  m_pRun->Update(&m_oContext);  // warm
  Arvenne::Test::AllocationCounter counter;
  for (int frame = 0; frame < 10; ++frame) {
    m_pRun->AfterPhysicsStep(&m_oContext);
    m_pRun->Update(&m_oContext);
  }
  EXPECT_EQ(counter.Get(), 0);
  EXPECT_EQ(TopId(), Tz5RaceState::c_iRun);
}

// ---- Race events ----------------------------------------------------------------------------------

TEST_F(RaceStateRunTest, LapCodesAsATable) {
  Tz5VehicleRaceStats* a = MakeCar("A");
  Run();
  struct Row {
    int code;
    std::vector<std::string> calls;
  };
  const Row rows[] = {
      {0, {"end forward 700"}},
      {1, {"start forward 700"}},
      {2, {"end forward 700", "start forward 700"}},
      {3, {"start backward 700"}},
      {4, {"end backward 700"}},
      {5, {"start backward 700", "end backward 700"}},
      {6, {"end forward 700"}},
      {-1, {"end forward 700"}},
  };
  for (const Row& row : rows) {
    m_pRun->m_aCalls.clear();
    Recorder().m_aHeard.clear();
    Hear(Tz5RaceEvents::LapTrackPart(), {row.code, a->GetVehicle()->GetIdentifier(), 700});
    EXPECT_EQ(m_pRun->m_aCalls, row.calls) << row.code;
    EXPECT_EQ(Recorder().Count("LapTrackPartEvent"), 1) << row.code;
  }
}

TEST_F(RaceStateRunTest, TheFirstLapRecordCallsTheFirstLapHookOnce) {
  Tz5VehicleRaceStats* a = MakeCar("A");
  Tz5VehicleRaceStats* b = MakeCar("B");
  Run();
  Hear(Tz5RaceEvents::LapTrackPart(), {1, 0, 500});
  Hear(Tz5RaceEvents::LapTrackPart(), {2, 0, 90500});
  ASSERT_EQ(m_pRun->m_aFirstLaps.size(), 1u);
  EXPECT_EQ(m_pRun->m_aFirstLaps[0], a->GetVehicle());
  EXPECT_EQ(a->GetLapRecords().size(), 2);
  EXPECT_EQ(a->GetLapTime(0, false), 90000);

  // A forced start makes the first lap of B at the release.
  Hear(Tz5RaceEvents::ForceStartFirstLap(), {1, 3000});
  ASSERT_EQ(m_pRun->m_aFirstLaps.size(), 2u);
  EXPECT_EQ(m_pRun->m_aFirstLaps[1], b->GetVehicle());
  ASSERT_EQ(b->GetLapRecords().size(), 1);
  EXPECT_EQ(b->GetLapRecords()[0].m_iStartTime, 3000);

  // Entering the lap part keeps the forced start and calls no hook again.
  Hear(Tz5RaceEvents::LapTrackPart(), {1, 1, 3500});
  EXPECT_EQ(m_pRun->m_aFirstLaps.size(), 2u);
  EXPECT_EQ(b->GetLapRecords()[0].m_iStartTime, 3000);
  Hear(Tz5RaceEvents::TrackTrigger(), {1, false, 1, 4000});
  EXPECT_EQ(b->GetCheckpointTime(0, 1, true), 4000);
  Hear(Tz5RaceEvents::GiveUp(), {1});
  EXPECT_TRUE(b->IsGivenUp());
  EXPECT_FALSE(a->IsGivenUp());
}

TEST_F(RaceStateRunTest, StatisticsDecideWhetherAnEventGoesOnToTheSubState) {
  MakeCar("A");
  // A car of the race manager without statistics.
  GameServices::Actor* bareActor = MakeActor("Bare");
  Tz5Vehicle* bare = Add<Tz5Vehicle>(bareActor);
  bare->SetVehicleIndex(1);
  m_xManager->Enter(bare);
  Run();

  Hear(Tz5RaceEvents::TrackTrigger(), {0, false, 1, 100});
  Hear(Tz5RaceEvents::LapTrackPart(), {1, 1, 100});
  EXPECT_TRUE(Recorder().m_aHeard.empty());
  // An identifier the race manager does not hold: passed on.
  Hear(Tz5RaceEvents::TrackTrigger(), {0, false, 77, 100});
  Hear(Tz5RaceEvents::LapTrackPart(), {1, 77, 100});
  Hear(Tz5RaceEvents::GiveUp(), {77});
  EXPECT_EQ(Recorder().Count("TrackTriggerEvent"), 1);
  EXPECT_EQ(Recorder().Count("LapTrackPartEvent"), 1);
  EXPECT_EQ(Recorder().Count("GiveUpEvent"), 1);
  EXPECT_TRUE(m_pRun->m_aCalls.empty());
}

// ---- Track notifications -----------------------------------------------------------------------

TEST_F(RaceStateRunTest, ALapPartNotificationComesBackAsARaceEvent) {
  Tz5VehicleRaceStats* a = MakeCar("A");
  Run();
  m_pRun->SetStepCount(250);
  m_pRun->UpdateRaceTime();
  const int32_t t = m_pRun->GetRaceTime();
  m_pManager->NotifyTargetPart(m_pLap, E_PART_ENTERED_AT_START, a->GetOwner());
  ASSERT_EQ(Recorder().Count("LapTrackPartEvent"), 1);
  const HeardEvent& heard = Recorder().m_aHeard.back();
  EXPECT_EQ(heard.aiArgs[0], E_PART_ENTERED_AT_START);
  EXPECT_EQ(heard.aiArgs[1], a->GetVehicle()->GetIdentifier());
  EXPECT_EQ(heard.aiArgs[2], t);
  ASSERT_EQ(a->GetLapRecords().size(), 1);
  EXPECT_EQ(a->GetLapRecords()[0].m_iStartTime, t);

  // An actor without racing vehicle is nobody.
  m_pManager->NotifyTargetPart(m_pLap, E_PART_ENTERED_AT_START, MakeActor("Spectator"));
  m_pManager->NotifyTargetPart(m_pLap, E_PART_ENTERED_AT_START, nullptr);
  EXPECT_EQ(Recorder().Count("LapTrackPartEvent"), 1);
}

TEST_F(RaceStateRunTest, ATriggerOutsideTheCheckpointsCountsAsTheFirst) {
  Tz5VehicleRaceStats* a = MakeCar("A");
  Tz5TrackTrigger* first = Trigger("CP_1", m_pLap, {50.0f, 0.0f, 0.0f});
  Tz5TrackTrigger* second = Trigger("CP_2", m_pLap, {100.0f, 0.0f, 0.0f});
  Tz5TrackTrigger* stray = Trigger("Stray", m_pLap, {150.0f, 0.0f, 0.0f});
  m_pRaceTrack->AddCheckpoint(first);
  m_pRaceTrack->AddCheckpoint(second);
  Run();
  ASSERT_EQ(a->GetRaceTrackIndex(), 0);
  struct Row {
    Tz5TrackTrigger* trigger;
    int direction;
    int index;
  };
  const Row rows[] = {{second, E_ELEMENT_PASSED_FORWARD, 1},
                      {first, E_ELEMENT_PASSED_BACKWARD, 0},
                      {stray, E_ELEMENT_PASSED_FORWARD, 0}};
  for (const Row& row : rows) {
    Recorder().m_aHeard.clear();
    m_pRun->OnTrackTriggerNotification({row.trigger, 1.0f, row.direction, a->GetOwner()});
    ASSERT_EQ(Recorder().Count("TrackTriggerEvent"), 1);
    const HeardEvent& heard = Recorder().m_aHeard.back();
    EXPECT_EQ(heard.aiArgs[0], row.index);
    EXPECT_EQ(heard.bFlag, row.direction == E_ELEMENT_PASSED_BACKWARD);
    EXPECT_EQ(heard.aiArgs[2], a->GetVehicle()->GetIdentifier());
  }
  // Statistics on no race track of the race: nothing is sent.
  Recorder().m_aHeard.clear();
  a->SetRaceTrackIndex(1);
  m_pRun->OnTrackTriggerNotification({first, 1.0f, 0, a->GetOwner()});
  a->SetRaceTrackIndex(-1);
  m_pRun->OnTrackTriggerNotification({first, 1.0f, 0, a->GetOwner()});
  EXPECT_TRUE(Recorder().m_aHeard.empty());
}

TEST_F(RaceStateRunTest, AnAdditionalPartIsNamedByItsIndexAndOnlyWhenListed) {
  Tz5VehicleRaceStats* a = MakeCar("A");
  Tz5SplineTrackPart* shortcut = Line("Shortcut", m_pRoot->GetOwner(), {0.0f, 10.0f, 0.0f}, {50.0f, 10.0f, 0.0f});
  Tz5SplineTrackPart* other = Line("Other", m_pRoot->GetOwner(), {0.0f, 20.0f, 0.0f}, {50.0f, 20.0f, 0.0f});
  m_pRaceTrack->AddAdditionalPart(other);
  m_pRaceTrack->AddAdditionalPart(shortcut);
  Run();
  m_pRun->OnAdditionalTrackPartNotification({shortcut, E_PART_LEFT_AT_END, a->GetOwner()});
  ASSERT_EQ(Recorder().Count("AdditionalTrackPartEvent"), 1);
  const HeardEvent& heard = Recorder().m_aHeard.back();
  EXPECT_EQ(heard.aiArgs[0], E_PART_LEFT_AT_END);
  EXPECT_EQ(heard.aiArgs[1], a->GetVehicle()->GetIdentifier());
  EXPECT_EQ(heard.aiArgs[3], 1);
  m_pRun->OnAdditionalTrackPartNotification({m_pLap, E_PART_LEFT_AT_END, a->GetOwner()});
  EXPECT_EQ(Recorder().Count("AdditionalTrackPartEvent"), 1);
}

TEST_F(RaceStateRunTest, ListenersAreAddedAtSetUpAndRemovedAtTearDown) {
  MakeCar("A");
  Tz5TrackTrigger* first = Trigger("CP_1", m_pLap, {50.0f, 0.0f, 0.0f});
  Tz5TrackTrigger* second = Trigger("CP_2", m_pLap, {100.0f, 0.0f, 0.0f});
  m_pRaceTrack->AddCheckpoint(first);
  m_pRaceTrack->AddCheckpoint(second);
  Tz5SplineTrackPart* shortcut = Line("Shortcut", m_pRoot->GetOwner(), {0.0f, 10.0f, 0.0f}, {50.0f, 10.0f, 0.0f});
  m_pRaceTrack->AddAdditionalPart(shortcut);
  const int32_t lapBefore = m_pManager->GetTargetPartListenerCount(m_pLap);
  const int32_t elementsBefore = m_pManager->GetTargetElementListenerKeyCount();
  Prepare();
  EXPECT_EQ(m_pManager->GetTargetPartListenerCount(m_pLap), lapBefore + 1);
  EXPECT_EQ(m_pManager->GetTargetPartListenerCount(shortcut), 1);
  EXPECT_EQ(m_pManager->GetTargetElementListenerKeyCount(), elementsBefore + 2);

  // A sub-state that refuses the tear-down keeps them.
  m_pRun->m_pRecorder->m_iTearDownResult = 0x10001;
  EXPECT_EQ(m_pRun->OnRaceTearDown(), 0x10001);
  EXPECT_EQ(m_pManager->GetTargetPartListenerCount(m_pLap), lapBefore + 1);

  m_pRun->m_pRecorder->m_iTearDownResult = 0;
  EXPECT_EQ(m_pRace->TearDownRace(), 0);
  EXPECT_EQ(m_pManager->GetTargetPartListenerCount(m_pLap), lapBefore);
  EXPECT_EQ(m_pManager->GetTargetPartListenerCount(shortcut), 0);
  EXPECT_EQ(m_pManager->GetTargetElementListenerKeyCount(), elementsBefore);
}

TEST_F(RaceStateRunTest, ARunStateGoneWithoutTearDownLeavesNoListenerBehind) {
  MakeCar("A");
  Tz5TrackTrigger* first = Trigger("CP_1", m_pLap, {50.0f, 0.0f, 0.0f});
  m_pRaceTrack->AddCheckpoint(first);
  const int32_t lapBefore = m_pManager->GetTargetPartListenerCount(m_pLap);
  const int32_t elementsBefore = m_pManager->GetTargetElementListenerKeyCount();
  Prepare();
  // A second set-up does not listen twice.
  EXPECT_EQ(m_pRun->OnRaceSetUp(), 0);
  EXPECT_EQ(m_pManager->GetTargetPartListenerCount(m_pLap), lapBefore + 1);

  m_pRun->m_pRecorder->m_iTearDownResult = 0x10001;
  EXPECT_NE(m_pRace->TearDownRace(), 0);
  EXPECT_EQ(m_pManager->GetTargetPartListenerCount(m_pLap), lapBefore + 1);
  m_pRace->SetState(Tz5RaceState::c_iRun, new Tz5RaceStateRun(m_pRace));
  m_pRun = nullptr;
  EXPECT_EQ(m_pManager->GetTargetPartListenerCount(m_pLap), lapBefore);
  EXPECT_EQ(m_pManager->GetTargetElementListenerKeyCount(), elementsBefore);
  // The track manager no longer calls into the deleted state.
  m_pManager->NotifyTargetPart(m_pLap, E_PART_ENTERED_AT_START, MakeActor("Nobody"));
}

// ---- Ranking ---------------------------------------------------------------------------------------

TEST_F(RaceStateRunTest, TheRankingIsCyclicAndKeepsEqualEntrantsInOrder) {
  Tz5VehicleRaceStats* a = MakeCar("A");
  Tz5VehicleRaceStats* b = MakeCar("B");
  Tz5VehicleRaceStats* c = MakeCar("C");
  Tz5VehicleRaceStats* d = MakeCar("D");
  Run();
  // Remaining distances: A 300, B 100, C 200, D 200 (tied with C).
  const float remaining[] = {300.0f, 100.0f, 200.0f, 200.0f};
  Tz5VehicleRaceStats* all[] = {a, b, c, d};
  for (int i = 0; i < 4; ++i) all[i]->SetDistances(0.0f, 0.0f, 0.0f, remaining[i], remaining[i]);
  m_pRun->UpdatePositions();
  Tz5VehicleRaceStats** ranking = m_pRace->GetRanking();
  const Tz5VehicleRaceStats* expected[] = {b, c, d, a};
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(ranking[p], expected[p]) << p;
    EXPECT_EQ(expected[p]->GetPosition(), p);
  }
  for (int p = 4; p < 50; ++p) EXPECT_EQ(ranking[p], nullptr);
  // The leader's car ahead is the last one's; the last one's car behind is the leader's.
  EXPECT_EQ(b->GetVehicleAhead(), a->GetVehicle());
  EXPECT_EQ(b->GetVehicleBehind(), c->GetVehicle());
  EXPECT_EQ(d->GetVehicleAhead(), c->GetVehicle());
  EXPECT_EQ(a->GetVehicleAhead(), d->GetVehicle());
  EXPECT_EQ(a->GetVehicleBehind(), b->GetVehicle());

  // Ties keep entrant order whatever the previous ranking was.
  for (int i = 0; i < 4; ++i) all[i]->SetDistances(0.0f, 0.0f, 0.0f, 50.0f, 50.0f);
  m_pRun->UpdatePositions();
  for (int p = 0; p < 4; ++p) EXPECT_EQ(ranking[p], all[p]) << p;
}

TEST_F(RaceStateRunTest, EachFrameRanksAsAStableSortFromEntrantOrderWhateverTheLastRanking) {
  constexpr int c_iCars = 12;
  std::vector<Tz5VehicleRaceStats*> all;
  for (int i = 0; i < c_iCars; ++i) all.push_back(MakeCar("Car" + std::to_string(i)));
  Run();
  const Tz5Race::RankingComparator compare = m_pRace->GetRankingComparator();
  ASSERT_NE(compare, nullptr);
  Tz5VehicleRaceStats** ranking = m_pRace->GetRanking();
  std::mt19937 random(11);
  enum Before { E_LAST_FRAME, E_SHUFFLED, E_DUPLICATE, E_STRANGER };
  for (int frame = 0; frame < 40; ++frame) {
    SCOPED_TRACE(frame);
    // Four distances only, so ties abound; now and then a car gives up.
    for (Tz5VehicleRaceStats* stats : all) {
      const float remaining = 100.0f * float(random() % 4);
      stats->SetDistances(0.0f, 0.0f, 0.0f, remaining, remaining);
      stats->SetGivenUp(random() % 8 == 0);
    }
    // What the ranking holds before the frame: the last frame's order, that
    // order shuffled, or an order that is not these entrants' any more.
    switch (Before(frame % 4)) {
      case E_LAST_FRAME: break;
      case E_SHUFFLED: std::shuffle(ranking, ranking + c_iCars, random); break;
      case E_DUPLICATE: ranking[3] = ranking[5]; break;
      case E_STRANGER: ranking[7] = nullptr; break;
    }
    std::vector<Tz5VehicleRaceStats*> expected = all;
    std::stable_sort(expected.begin(), expected.end(),
                     [compare](Tz5VehicleRaceStats* a, Tz5VehicleRaceStats* b) { return compare(&a, &b) < 0; });
    m_pRun->UpdatePositions();
    for (int p = 0; p < c_iCars; ++p) {
      EXPECT_EQ(ranking[p], expected[size_t(p)]) << p;
      EXPECT_EQ(ranking[p]->GetPosition(), p);
    }
    EXPECT_EQ(ranking[c_iCars], nullptr);
  }
}

// ---- Finishing -----------------------------------------------------------------------------------

TEST_F(RaceStateRunTest, TheFirstFinishArmsTheDeadlineThatGivesUpTheRest) {
  Tz5VehicleRaceStats* a = MakeCar("A");
  Tz5VehicleRaceStats* b = MakeCar("B");
  Tz5VehicleRaceStats* peer = MakeCar("Peer");
  m_pRace->SetLapCount(1);
  Run();
  peer->GetVehicle()->SetControl(Tz5Vehicle::E_CONTROL_NETWORK);
  peer->GetVehicle()->SetOpponentFlag(1);
  PhysicsManager::GetInstance()->SetFixedStep(0.01f);

  m_pRun->SetStepCount(10000);  // 100000 ms
  a->OnLapStart(0, false);
  a->OnLapEnd(100000, false);
  m_pRun->FinishVehicleRace(a->GetVehicle());
  m_pRun->Update(&m_oContext);
  EXPECT_TRUE(a->IsFinished());
  EXPECT_EQ(m_pRun->GetFinishDeadline(), 130000);
  EXPECT_EQ(m_pRun->GetRemainingTime(), 30000);
  EXPECT_EQ(m_pRace->GetRaceDuration(), 30000);

  m_pRun->SetStepCount(12999);
  m_pRun->Update(&m_oContext);
  EXPECT_FALSE(b->IsGivenUp());
  EXPECT_EQ(m_pRun->GetFinishDeadline(), 130000);

  m_pRun->SetStepCount(13000);
  m_pRun->Update(&m_oContext);
  EXPECT_TRUE(b->IsGivenUp());
  EXPECT_TRUE(b->IsFinished());
  ASSERT_EQ(Recorder().Count("GiveUpEvent"), 1);
  for (const HeardEvent& heard : Recorder().m_aHeard) {
    if (heard.sName == "GiveUpEvent") {
      EXPECT_EQ(heard.aiArgs[0], b->GetVehicle()->GetIdentifier());
    }
  }
  // The peer's car is the peer's to give up.
  EXPECT_FALSE(peer->IsGivenUp());
  EXPECT_FALSE(peer->IsFinished());
  EXPECT_EQ(TopId(), Tz5RaceState::c_iRun);
  ASSERT_EQ(m_pRun->m_aFinished.size(), 2u);
  EXPECT_EQ(m_pRun->m_aFinished[0], a->GetVehicle());
  EXPECT_EQ(m_pRun->m_aFinished[1], b->GetVehicle());
}

// A network session whose seats the test fills.
class Session : public Game::NetworkManager {
 public:
  bool IsNetworkAlive() const override { return m_bAlive; }
  bool SlotIsOccupied(int slot) const override { return slot >= 0 && slot < 64 && m_abOccupied[slot]; }
  int GetMaxPlayerSlots() const override { return m_iSeats; }
  bool m_bAlive = true;
  int m_iSeats = 4;
  bool m_abOccupied[64] = {};
};

TEST_F(RaceStateRunTest, TheEntrantOfALeftSeatGivesUpInANetworkGame) {
  Tz5VehicleRaceStats* host = MakeCar("Host");
  Tz5VehicleRaceStats* left = MakeCar("Left");
  Tz5VehicleRaceStats* peer = MakeCar("Peer");
  Run();
  ASSERT_EQ(Game::NetworkManager::CreateInstance(), 0);
  Game::NetworkManager* base = Game::NetworkManager::GetInstance();
  Session session;
  session.m_abOccupied[0] = session.m_abOccupied[2] = true;
  ASSERT_EQ(Game::NetworkManager::ReplaceInstance(&session), 0);

  session.m_bAlive = false;  // no game running: nobody is checked
  m_pRun->Update(&m_oContext);
  EXPECT_FALSE(left->IsGivenUp());

  session.m_bAlive = true;
  m_pRun->Update(&m_oContext);
  EXPECT_TRUE(left->IsGivenUp());
  EXPECT_TRUE(left->IsFinished());
  EXPECT_EQ(Recorder().Count("GiveUpEvent"), 1);
  EXPECT_FALSE(host->IsGivenUp() || peer->IsGivenUp());

  // A session of more seats than entrants (and than a byte counts) ends.
  session.m_iSeats = 300;
  m_pRun->Update(&m_oContext);
  EXPECT_FALSE(host->IsGivenUp());
  EXPECT_FALSE(peer->IsGivenUp());

  ASSERT_EQ(Game::NetworkManager::ReplaceInstance(base), 0);
  EXPECT_EQ(Game::NetworkManager::DestroyInstance(), 0);
}

TEST_F(RaceStateRunTest, AnOpponentsFinishArmsNoDeadline) {
  Tz5VehicleRaceStats* a = MakeCar("A");
  MakeCar("B");
  m_pRace->SetLapCount(1);
  Run();
  a->GetVehicle()->SetOpponentFlag(1);
  a->OnLapStart(0, false);
  a->OnLapEnd(100000, false);
  m_pRun->Update(&m_oContext);
  EXPECT_TRUE(a->IsFinished());
  EXPECT_EQ(m_pRun->GetFinishDeadline(), Tz5RaceStateRun::c_iNoDeadline);
}

TEST_F(RaceStateRunTest, WithNoLapCountOnlyGivingUpFinishes) {
  Tz5VehicleRaceStats* a = MakeCar("A");
  m_pRace->SetLapCount(0);
  Run();
  for (int lap = 0; lap < 3; ++lap) {
    a->OnLapStart(lap * 1000, false);
    a->OnLapEnd(lap * 1000 + 900, false);
  }
  ASSERT_EQ(a->GetCurrentLap(), 3);
  m_pRun->Update(&m_oContext);
  EXPECT_FALSE(a->IsFinished());
  EXPECT_EQ(TopId(), Tz5RaceState::c_iRun);

  a->SetGivenUp(true);
  m_pRun->Update(&m_oContext);
  EXPECT_TRUE(a->IsFinished());
  EXPECT_EQ(Recorder().Count("GiveUpEvent"), 1);
  EXPECT_EQ(TopId(), Tz5RaceState::c_iEnd);
}

TEST_F(RaceStateRunTest, LapsDoneFinishWithoutAGiveUpEvent) {
  Tz5VehicleRaceStats* a = MakeCar("A");
  MakeCar("B");
  m_pRace->SetLapCount(2);
  Run();
  a->OnLapStart(0, false);
  a->OnLapEnd(1000, false);
  a->OnLapStart(1000, false);
  m_pRun->Update(&m_oContext);
  EXPECT_FALSE(a->IsFinished());
  a->OnLapEnd(2000, false);
  m_pRun->Update(&m_oContext);
  EXPECT_TRUE(a->IsFinished());
  EXPECT_FALSE(a->IsGivenUp());
  EXPECT_EQ(Recorder().Count("GiveUpEvent"), 0);
}

// ---- Respawns and catch-up ---------------------------------------------------------------------------

TEST_F(RaceStateRunTest, LostCarsRespawnOnTheirTrackUnlessThePhysicsEditorHoldsThem) {
  Tz5VehicleRaceStats* a = MakeCar("A");
  MakeGrid(1);
  Run();
  Tz5Vehicle* car = a->GetVehicle();
  ASSERT_GE(car->GetTrackFollower(), 0);
  Tz5TrackTarget* target = m_pManager->GetTarget(car->GetTrackFollower());
  const Math::Vector3 away(-100.0f, 0.0f, 0.0f);
  car->SetRespawnPose(away, Math::Quaternion(0.0f, 0.0f, 0.0f, 1.0f));

  m_pRun->ManageVehicleRespawns();  // not lost
  EXPECT_EQ(car->GetRespawnPosition().x, away.x);
  target->m_bLost = true;
  {
    Tz5VehiclePhysicEditor editor;
    editor.SetHoldLostVehicleRespawn(true);
    m_pRun->ManageVehicleRespawns();
    EXPECT_EQ(car->GetRespawnPosition().x, away.x);
  }
  a->FinishRace();
  m_pRun->ManageVehicleRespawns();
  EXPECT_EQ(car->GetRespawnPosition().x, away.x);

  a->ResetForRace();
  m_pRun->ManageVehicleRespawns();
  // Placed again along its track by the car itself.
  EXPECT_NE(car->GetRespawnPosition().x, away.x);
}

TEST_F(RaceStateRunTest, CatchUpHandicapsOnlyTheCarsNoHumanDrives) {
  Tz5VehicleRaceStats* human = MakeCar("Human");
  Tz5VehicleRaceStats* ai = MakeCar("AI");
  auto* catchUp = Add<Tz5CatchUp>(m_pRaceActor);
  for (int row = 0; row < Tz5CatchUp::c_iRowCount; ++row)
    catchUp->SetRow(row, 100.0f * float(row + 1), 1.0f, 0.1f * float(row + 1));
  catchUp->SetActive(true);
  Run();
  ASSERT_EQ(m_pRace->GetCatchUp(), catchUp);
  human->GetVehicle()->SetControl(Tz5Vehicle::E_CONTROL_HUMAN);
  ai->GetVehicle()->SetControl(Tz5Vehicle::E_CONTROL_AI);
  ASSERT_TRUE(human->GetVehicle()->IsHumanDriven());
  ASSERT_FALSE(ai->GetVehicle()->IsHumanDriven());
  const float untouched = -7.0f;
  human->GetVehicle()->SetExtraHandicap(untouched);
  ai->GetVehicle()->SetExtraHandicap(untouched);

  m_pRun->Update(&m_oContext);
  EXPECT_EQ(human->GetVehicle()->GetExtraHandicap(), untouched);
  EXPECT_EQ(ai->GetVehicle()->GetExtraHandicap(), catchUp->ComputeHandicap(ai->GetPlayableRemainingDistance()));
  EXPECT_NE(ai->GetVehicle()->GetExtraHandicap(), untouched);

  // An inactive catch-up writes nothing.
  catchUp->SetActive(false);
  ai->GetVehicle()->SetExtraHandicap(untouched);
  m_pRun->Update(&m_oContext);
  EXPECT_EQ(ai->GetVehicle()->GetExtraHandicap(), untouched);
}

// ---- Hooks ------------------------------------------------------------------------------------------

TEST_F(RaceStateRunTest, RaceHooksReachTheSubStatesAndTheFirstFailureIsAnswered) {
  Prepare();
  EXPECT_EQ(m_pRun->OnRaceStart(), 0);
  EXPECT_EQ(m_pRun->OnRaceStop(), 0);
  m_pRun->m_pRecorder->m_iTearDownResult = 0x10002;
  EXPECT_EQ(m_pRun->OnRaceTearDown(), 0x10002);

  // Without a race every hook is quiet.
  Tz5RaceStateRun orphan(nullptr);
  ASSERT_EQ(orphan.Create(), 0);
  orphan.Update(&m_oContext);
  orphan.UpdatePositions();
  orphan.ManageFinishDeadline();
  orphan.ManageVehicleEndRace();
  orphan.ManageVehicleRespawns();
  orphan.FinishVehicleRace(nullptr);
  orphan.OnVehicleLapStart(nullptr, false, 0);
  EXPECT_EQ(orphan.OnRaceSetUp(), 0);
  EXPECT_EQ(orphan.OnRaceTearDown(), 0);
}

}  // namespace
}  // namespace Arvenne::Racing::Test
