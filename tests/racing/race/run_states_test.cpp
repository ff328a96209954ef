// The start sequence: the preparation, the countdown and the racing
// sub-state inside a Run state, driven frame by frame at 0.25 s, with cars
// that carry statistics and stand on chains of start places.
#include "racing/race/run_states.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/audio/audio_driver.h"
#include "engine/core/intrusive.h"
#include "engine/game/base_object.h"
#include "engine/core/clock.h"
#include "engine/core/events/core_event_manager.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/game_state_manager.h"
#include "engine/game/network_manager.h"
#include "racing/race/hud_base.h"
#include "racing/race/race.h"
#include "racing/race/race_events.h"
#include "racing/race/race_manager.h"
#include "racing/race/race_state_run.h"
#include "racing/race/race_stats.h"
#include "racing/vehicle/vehicle.h"
#include "tests/racing/race/list_race_manager.h"
#include "tests/racing/track/track_part_fixture.h"

namespace Arvenne::Racing::Test {
namespace {

using Control = Tz5Vehicle::Control;

// The countdown with its sounds recorded (index, seconds left) instead of
// played.
class RecordingCountdown : public Tz5RunStateCountdown {
 public:
  using Tz5RunStateCountdown::Tz5RunStateCountdown;
  void PlayCountdownSound(int index) override { m_aSounds.emplace_back(index, GetRemaining()); }
  std::vector<std::pair<int, float>> m_aSounds;
};

// A Run state that notes what the sub-states ask of it.
class NotingRunState : public Tz5RaceStateRun {
 public:
  using Tz5RaceStateRun::Tz5RaceStateRun;
  int CreateRunStates() override {
    const int result = Tz5RaceStateRun::CreateRunStates();
    // The recording countdown takes the framework's place.
    m_apRunStates[Tz5RunState::E_RUN_COUNTDOWN]->Destroy();
    delete m_apRunStates[Tz5RunState::E_RUN_COUNTDOWN];
    m_pCountdown = new RecordingCountdown(Tz5RunState::E_RUN_COUNTDOWN, GetRace(), this);
    m_pCountdown->Create();
    m_apRunStates[Tz5RunState::E_RUN_COUNTDOWN] = m_pCountdown;
    return result;
  }
  void EnterPreparation() override {
    ++m_iPreparations;
    Tz5RaceStateRun::EnterPreparation();
  }
  void OnVehicleReadyToStart(Tz5Vehicle* vehicle) override {
    m_aReady.push_back(vehicle);
    Tz5RaceStateRun::OnVehicleReadyToStart(vehicle);
  }
  int TopId() const {
    const Game::GameState* top = GetRunStateManager()->GetTop();
    return top != nullptr ? top->GetStateID() : -1;
  }
  RecordingCountdown* m_pCountdown = nullptr;
  int m_iPreparations = 0;
  std::vector<Tz5Vehicle*> m_aReady;
};

class NotingHud : public Tz5HudBase {
 public:
  void OnVehicleReadyToStart(Tz5Vehicle* vehicle) override { m_aReady.push_back(vehicle); }
  void OnVehicleStarted(Tz5Vehicle* vehicle) override { m_aStarted.push_back(vehicle); }
  std::vector<Tz5Vehicle*> m_aReady;
  std::vector<Tz5Vehicle*> m_aStarted;
};

// Keeps every race event sent "over the network" instead of delivering it.
class SentEvents : public Game::NetworkManager {
 public:
  struct Sent {
    GameServices::Actor* pSource;
    GameServices::Actor* pTarget;
    uint32_t uiId;
    int iArg0;
    int iArg1;
  };
  void SendEvent(GameServices::Actor* source, GameServices::Actor* target, const Core::Event& event,
                 const Game::NetworkEventSendingcondition&, bool) override {
    m_aSent.push_back({source, target, event.GetID(), event.GetParam(0).GetInt(), event.GetParam(1).GetInt()});
  }
  std::vector<Sent> m_aSent;
};

// The start place: rotated half a turn about Z, so never an empty place.
Math::Matrix34 Place(float y) { return Math::Matrix34(-1, 0, 0, 0, 0, -1, 0, y, 0, 0, 1, 0); }
const Math::Matrix34 c_mEmpty(0.0f, 0.0f, 0.0f);

class RunStatesTest : public TrackPartFixture {
 protected:
  void SetUp() override {
    TrackPartFixture::SetUp();
    ASSERT_EQ(m_oEvents.Create(), 0);
    m_oClock.Create();
    m_oClock.SetFixedFrameTime(250);
    Core::SetClock(&m_oClock);
    Game::GameContext::Desc desc;
    desc.pGameEngine = &m_oEngine;
    ASSERT_EQ(m_oFrameContext.Create(&desc), 0);
    Core::SetClock(nullptr);
    ASSERT_EQ(Game::NetworkManager::CreateInstance(), 0);
    m_pPreviousNetwork = Game::NetworkManager::GetInstance();
    ASSERT_EQ(Game::NetworkManager::ReplaceInstance(&m_oSent), 0);
    m_pRace = Add<Tz5Race>(MakeActor("race"));
    Tz5Race::SetCurrentRace(m_pRace);
  }
  void TearDown() override {
    if (m_pRun != nullptr) {
      m_pRun->OnPop();
      delete m_pRun;
    }
    Tz5Race::SetCurrentRace(nullptr);
    Game::NetworkManager::ReplaceInstance(m_pPreviousNetwork);
    Game::NetworkManager::DestroyInstance();
    TrackPartFixture::TearDown();
    m_oEvents.Destroy();
  }

  // A car with statistics that have not begun, on entrant slot `entrant`
  // with that chain of start places.
  Tz5Vehicle* MakeCar(const char* name, int entrant, const std::vector<Math::Matrix34>& chain,
                      Control control = Tz5Vehicle::E_CONTROL_AI, int opponent = 0) {
    GameServices::Actor* actor = MakeActor(name);
    Tz5Vehicle* vehicle = Add<Tz5Vehicle>(actor);
    auto* stats = Add<Tz5VehicleRaceStats>(actor);
    EXPECT_EQ(stats->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
    stats->ResetForRace();
    vehicle->SetRaceStats(stats);
    vehicle->SetIdentifier(100 + entrant);
    vehicle->SetEntrantIndex(entrant);
    vehicle->SetOpponentFlag(opponent);
    vehicle->SetControl(control);
    vehicle->SetWaitingForStart(true);
    Tz5RaceEntrant* slot = m_pRace->GetEntrant(entrant);
    slot->m_aStartTransforms.clear();
    for (const Math::Matrix34& place : chain) slot->m_aStartTransforms.push_back(place);
    slot->m_iCurrentTransform = 0;
    m_oManager.AddVehicle(vehicle);
    return vehicle;
  }

  // The Run state made and pushed: the start sequence begins.
  void StartRun() {
    m_pRun = new NotingRunState(m_pRace);
    ASSERT_EQ(m_pRun->Create(), 0);
    m_pRun->OnPush();
  }
  // Frames of 0.25 s of the run sub-state machine.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      m_oClock.FrameTick(0.0f, 0.0f);
      m_pRun->GetRunStateManager()->Update(&m_oFrameContext);
    }
  }
  // Through the 7 s preparation (29 frames: it ends below 0) and the 3 s
  // countdown (12 frames).
  void WholeSequence() { Frames(29 + 12); }

  static bool Started(const Tz5Vehicle* vehicle) { return vehicle->GetRaceStats()->IsStarted(); }

  Core::CoreEventManager m_oEvents;
  Core::Clock m_oClock;
  Game::GameEngine m_oEngine;
  Game::GameContext m_oFrameContext;
  SentEvents m_oSent;
  Game::NetworkManager* m_pPreviousNetwork = nullptr;
  ListRaceManager m_oManager;
  Tz5Race* m_pRace = nullptr;
  NotingRunState* m_pRun = nullptr;
};

TEST_F(RunStatesTest, SubStatesOfTheRunState) {
  StartRun();
  struct Expected {
    int id;
    const char* name;
  };
  const Expected expected[] = {{0, "Tz5 Race State - Base"},
                               {1, "Tz5 Race - Run State - Preparation"},
                               {2, "Tz5 Race - Run State - Countdown"}};
  for (const Expected& e : expected) {
    Tz5RunState* state = m_pRun->GetRunState(e.id);
    ASSERT_NE(state, nullptr) << e.id;
    EXPECT_EQ(state->GetStateID(), e.id);
    EXPECT_STREQ(state->GetName(), e.name);
    EXPECT_EQ(state->GetOwner(), m_pRun);
    EXPECT_EQ(state->GetRace(), m_pRace);
    EXPECT_FALSE(state->IsHandlingInput());
  }
  for (int id = 3; id < Tz5RaceStateRun::c_iRunStateCount; ++id) EXPECT_EQ(m_pRun->GetRunState(id), nullptr);
  auto* countdown = static_cast<Tz5RunStateCountdown*>(m_pRun->GetRunState(2));
  EXPECT_EQ(countdown->GetSoundIdentifier(0), Tz5RunStateCountdown::c_uiNoSound);
  EXPECT_EQ(countdown->GetSoundIdentifier(1), Tz5RunStateCountdown::c_uiNoSound);
  EXPECT_EQ(countdown->GetSoundInstance(), 0u);
  // The push began the sequence with the preparation alone on the machine.
  EXPECT_EQ(m_pRun->TopId(), Tz5RunState::E_RUN_PREPARATION);
  EXPECT_EQ(m_pRun->GetRunStateManager()->GetStateCountOnStack(), 1u);
  const Tz5RunStatePreparation fresh(1, m_pRace, nullptr);
  EXPECT_EQ(fresh.GetRemaining(), 3.4028235e38f);
  EXPECT_EQ(fresh.GetDuration(), 7.0f);
}

TEST_F(RunStatesTest, CountdownTicksAndReleasesOnTheGoFrame) {
  Tz5Vehicle* car = MakeCar("car", 0, {Place(10.0f)});
  StartRun();
  Frames(29);
  ASSERT_EQ(m_pRun->TopId(), Tz5RunState::E_RUN_COUNTDOWN);
  Frames(11);
  EXPECT_FALSE(Started(car));
  EXPECT_EQ(m_pRun->TopId(), Tz5RunState::E_RUN_COUNTDOWN);
  Frames(1);
  const std::vector<std::pair<int, float>> expected = {{0, 2.75f}, {0, 1.75f}, {0, 0.75f}, {1, 0.0f}};
  EXPECT_EQ(m_pRun->m_pCountdown->m_aSounds, expected);
  EXPECT_TRUE(Started(car));
  EXPECT_EQ(m_pRun->TopId(), Tz5RunState::E_RUN_RACING);
  EXPECT_EQ(m_pRun->m_iPreparations, 1);
}

TEST_F(RunStatesTest, CountdownIsSilentWithoutLocalWaitingCarOnItsPlace) {
  // An opponent on its place and a local car still on its way.
  Tz5Vehicle* opponent = MakeCar("opponent", 0, {Place(10.0f)}, Tz5Vehicle::E_CONTROL_AI, 1);
  Tz5Vehicle* local = MakeCar("local", 1, {Place(20.0f), Place(30.0f), Place(40.0f)});
  StartRun();
  Frames(29 + 12);
  EXPECT_TRUE(m_pRun->m_pCountdown->m_aSounds.empty());
  EXPECT_TRUE(Started(opponent));
  EXPECT_FALSE(Started(local));
  EXPECT_EQ(m_pRun->TopId(), Tz5RunState::E_RUN_PREPARATION);
}

TEST_F(RunStatesTest, PreparationEndsStrictlyBelowZero) {
  MakeCar("car", 0, {Place(10.0f)});
  StartRun();
  auto* preparation = static_cast<Tz5RunStatePreparation*>(m_pRun->GetRunState(1));
  EXPECT_EQ(preparation->GetRemaining(), 7.0f);
  Frames(28);
  EXPECT_EQ(preparation->GetRemaining(), 0.0f);
  EXPECT_EQ(m_pRun->TopId(), Tz5RunState::E_RUN_PREPARATION);
  Frames(1);
  EXPECT_EQ(preparation->GetRemaining(), -0.25f);
  EXPECT_EQ(m_pRun->TopId(), Tz5RunState::E_RUN_COUNTDOWN);
  // Once ended it ignores further updates until pushed again.
  preparation->Update(&m_oFrameContext);
  EXPECT_EQ(preparation->GetRemaining(), -0.25f);
  EXPECT_EQ(m_pRun->TopId(), Tz5RunState::E_RUN_COUNTDOWN);
}

TEST_F(RunStatesTest, LeavingThePreparationGivesLocalWaitingCarsToTheirPlayers) {
  Tz5Vehicle* local = MakeCar("local", 0, {Place(10.0f)});
  Tz5Vehicle* network = MakeCar("network", 1, {Place(20.0f)}, Tz5Vehicle::E_CONTROL_NETWORK);
  Tz5Vehicle* opponent = MakeCar("opponent", 2, {Place(30.0f)}, Tz5Vehicle::E_CONTROL_AI, 1);
  StartRun();
  Frames(28);
  EXPECT_EQ(local->GetControl(), Tz5Vehicle::E_CONTROL_AI);
  Frames(1);
  EXPECT_EQ(local->GetControl(), Tz5Vehicle::E_CONTROL_HUMAN);
  EXPECT_EQ(network->GetControl(), Tz5Vehicle::E_CONTROL_NETWORK);
  EXPECT_EQ(opponent->GetControl(), Tz5Vehicle::E_CONTROL_AI);
  Frames(12);
  EXPECT_EQ(m_pRun->TopId(), Tz5RunState::E_RUN_RACING);
  EXPECT_EQ(network->GetControl(), Tz5Vehicle::E_CONTROL_NETWORK);
}

TEST_F(RunStatesTest, EmptyFirstPlaceNeedsTwoPreparations) {
  Tz5Vehicle* car = MakeCar("car", 0, {c_mEmpty, Place(10.0f), Place(20.0f)});
  const Tz5RaceEntrant* entrant = m_pRace->GetEntrant(0);
  StartRun();
  // The first step lands just after the empty place: not driven to...
  EXPECT_EQ(entrant->m_iCurrentTransform, 1);
  Frames(29);
  // ...the end of the preparation puts the car there.
  EXPECT_EQ(car->GetRespawnPosition(), Math::Vector3(0.0f, 10.0f, 0.0f));
  EXPECT_EQ(m_pRun->TopId(), Tz5RunState::E_RUN_COUNTDOWN);
  Frames(12);
  // Not on its start position: another preparation takes it there.
  EXPECT_FALSE(Started(car));
  EXPECT_EQ(m_pRun->TopId(), Tz5RunState::E_RUN_PREPARATION);
  EXPECT_EQ(m_pRun->m_iPreparations, 2);
  EXPECT_EQ(entrant->m_iCurrentTransform, 2);
  EXPECT_TRUE(m_pRun->m_pCountdown->m_aSounds.empty());
  Frames(29 + 12);
  EXPECT_TRUE(Started(car));
  EXPECT_EQ(m_pRun->TopId(), Tz5RunState::E_RUN_RACING);
  // Placing happens only right after empty places.
  EXPECT_EQ(car->GetRespawnPosition(), Math::Vector3(0.0f, 10.0f, 0.0f));
}

TEST_F(RunStatesTest, CarsPastTheFiftiethTakeNoPartInTheStart) {
  // The 51st car of the list has no entrant slot (index -1, which the race
  // reads as slot 0): it must neither walk the first car's start places nor
  // hold the sequence back.
  Tz5Vehicle* extra = MakeCar("extra", -1, {});
  m_oManager.ClearVehicles();
  std::vector<Tz5Vehicle*> cars;
  for (int i = 0; i < Tz5Race::c_iMaxEntrants; ++i) {
    const std::string name = "car" + std::to_string(i);
    cars.push_back(i == 0 ? MakeCar(name.c_str(), 0, {Place(1.0f), Place(2.0f), Place(3.0f)})
                          : MakeCar(name.c_str(), i, {Place(float(i))}));
  }
  m_oManager.AddVehicle(extra);
  const Tz5RaceEntrant* first = m_pRace->GetEntrant(0);
  StartRun();
  EXPECT_EQ(first->m_iCurrentTransform, 1);
  WholeSequence();
  EXPECT_FALSE(Started(cars[0]));
  EXPECT_TRUE(Started(cars[49]));
  EXPECT_EQ(m_pRun->m_iPreparations, 2);
  EXPECT_EQ(first->m_iCurrentTransform, 2);
  WholeSequence();
  EXPECT_TRUE(Started(cars[0]));
  EXPECT_FALSE(Started(extra));
  EXPECT_EQ(m_pRun->TopId(), Tz5RunState::E_RUN_RACING);
}

TEST_F(RunStatesTest, EveryPushOfTheRunStateBeginsAgain) {
  MakeCar("car", 0, {Place(10.0f)});
  StartRun();
  WholeSequence();
  ASSERT_EQ(m_pRun->TopId(), Tz5RunState::E_RUN_RACING);
  m_pRun->OnPop();
  EXPECT_EQ(m_pRun->GetRunStateManager()->GetStateCountOnStack(), 0u);
  m_pRun->OnPush();
  EXPECT_EQ(m_pRun->TopId(), Tz5RunState::E_RUN_PREPARATION);
  EXPECT_EQ(static_cast<Tz5RunStatePreparation*>(m_pRun->GetRunState(1))->GetRemaining(), 7.0f);
}

TEST_F(RunStatesTest, StepsAlongTheChain) {
  struct Case {
    std::vector<Math::Matrix34> chain;
    int current;
    int expected;
  };
  const Case cases[] = {
      {{Place(1.0f)}, 0, 0},                              // a single place: stays
      {{Place(1.0f), Place(2.0f)}, 0, 1},                 // one step
      {{Place(1.0f), Place(2.0f)}, 1, 1},                 // never past the last
      {{c_mEmpty, c_mEmpty, Place(2.0f)}, 0, 1},          // onto an empty place
      {{Place(1.0f), Place(2.0f)}, -5, -4},               // a negative index names no place
  };
  StartRun();
  Tz5Vehicle* car = MakeCar("car", 3, {});
  for (const Case& c : cases) {
    Tz5RaceEntrant* entrant = m_pRace->GetEntrant(3);
    entrant->m_aStartTransforms.clear();
    for (const Math::Matrix34& place : c.chain) entrant->m_aStartTransforms.push_back(place);
    entrant->m_iCurrentTransform = c.current;
    m_pRun->AdvanceVehicleStartPath(car);
    EXPECT_EQ(entrant->m_iCurrentTransform, c.expected) << c.chain.size() << " " << c.current;
  }
  // Without start places nothing moves.
  m_pRace->GetEntrant(3)->m_aStartTransforms.clear();
  m_pRace->GetEntrant(3)->m_iCurrentTransform = 0;
  m_pRun->AdvanceVehicleStartPath(car);
  m_pRun->AdvanceVehicleStartPath(nullptr);
  EXPECT_EQ(m_pRace->GetEntrant(3)->m_iCurrentTransform, 0);
}

TEST_F(RunStatesTest, ReleaseSendsTheForcedFirstLapWhenTheRaceAsks) {
  for (const bool flag : {true, false}) {
    SCOPED_TRACE(flag);
    m_oSent.m_aSent.clear();
    m_pRace->SetCountdownFlag(flag);
    Tz5Vehicle* car = MakeCar(flag ? "flagged" : "quiet", flag ? 0 : 1, {Place(10.0f)});
    Core::StrongPtr<NotingHud> hud(new NotingHud());
    const Game::BaseObject::Desc desc(StringId("HUD"), Game::E_STACK_LEVEL_GAME);
    ASSERT_EQ(hud->Create(nullptr, &desc), 0);
    StartRun();
    m_pRun->SetStepCount(120);
    WholeSequence();
    ASSERT_TRUE(Started(car));
    EXPECT_FALSE(car->IsWaitingForStart());
    EXPECT_FALSE(car->IsHeld());
    EXPECT_EQ(hud->m_aReady, std::vector<Tz5Vehicle*>{car});
    EXPECT_EQ(hud->m_aStarted, std::vector<Tz5Vehicle*>{car});
    std::vector<SentEvents::Sent> forced;
    for (const SentEvents::Sent& sent : m_oSent.m_aSent)
      if (sent.uiId == Tz5RaceEvents::ForceStartFirstLap().GetID()) forced.push_back(sent);
    if (!flag) {
      EXPECT_TRUE(forced.empty());
    } else {
      ASSERT_EQ(forced.size(), 1u);
      EXPECT_EQ(forced[0].pSource, m_pRace->GetOwner());
      EXPECT_EQ(forced[0].pTarget, car->GetOwner());
      EXPECT_EQ(forced[0].iArg0, car->GetIdentifier());
      EXPECT_EQ(forced[0].iArg1, m_pRun->GetRaceTime());
    }
    m_pRun->OnPop();
    delete m_pRun;
    m_pRun = nullptr;
    m_oManager.ClearVehicles();
    EXPECT_EQ(hud->Destroy(), 0);
  }
}

TEST_F(RunStatesTest, PathCameraSkipsTheReadyHookButStillReleases) {
  Tz5Vehicle* car = MakeCar("car", 0, {Place(10.0f)});
  Game::LaunchMode pathTest;
  ASSERT_TRUE(pathTest.SetValue("PathTest"));
  m_oEngine.SetLaunchMode(pathTest);
  StartRun();
  WholeSequence();
  EXPECT_TRUE(m_pRun->m_aReady.empty());
  EXPECT_TRUE(Started(car));
  m_oEngine.SetLaunchMode(Game::LaunchMode());
}

// A driver that notes what the countdown plays and stops.
class NotingDriver : public Audio::IAudioDriver {
 public:
  uint32_t PlaySound(const char*, bool, Math::Vector3*, const Audio::SoundPlayDesc*, bool) override { return 0; }
  uint32_t PlaySoundResource(uint32_t resource, Math::Vector3* position, const Audio::SoundPlayDesc* desc,
                             bool paused) override {
    m_aPlayed.push_back(resource);
    m_fVolume = desc != nullptr ? desc->m_fVolume : -1.0f;
    EXPECT_EQ(position, nullptr);
    EXPECT_FALSE(paused);
    return ++m_uiNext;
  }
  bool IsSoundInstanceValid(uint32_t handle) override { return handle != 0; }
  bool IsSoundInstancePlaying(uint32_t handle) override { return m_bPlaying; }
  void SoundInstanceCommand(uint32_t& handle, Audio::AudioCommand command, void*) override {
    m_aStopped.push_back(handle);
    EXPECT_EQ(command, Audio::E_AUDIO_COMMAND_STOP);
    handle = 0;
  }
  std::vector<uint32_t> m_aPlayed;
  std::vector<uint32_t> m_aStopped;
  uint32_t m_uiNext = 40;
  bool m_bPlaying = true;
  float m_fVolume = 0.0f;
};

TEST_F(RunStatesTest, CountdownSoundCutsThePreviousOneShort) {
  NotingDriver driver;
  Audio::IAudioDriver::s_pAudioDriver = &driver;
  Tz5RunStateCountdown countdown(2, m_pRace, nullptr);
  Audio::IAudioDriver::s_pAudioDriver = nullptr;
  // Without identifiers nothing plays.
  countdown.PlayCountdownSound(0);
  EXPECT_TRUE(driver.m_aPlayed.empty());
  countdown.SetSoundIdentifier(0, 7);
  countdown.SetSoundIdentifier(1, 8);
  countdown.PlayCountdownSound(2);
  countdown.PlayCountdownSound(-1);
  EXPECT_TRUE(driver.m_aPlayed.empty());
  countdown.PlayCountdownSound(0);
  EXPECT_EQ(countdown.GetSoundInstance(), 41u);
  EXPECT_EQ(driver.m_fVolume, 1.0f);
  countdown.PlayCountdownSound(1);
  EXPECT_EQ(driver.m_aStopped, std::vector<uint32_t>{41});
  // A sound that has ended is not stopped again.
  driver.m_bPlaying = false;
  countdown.PlayCountdownSound(0);
  EXPECT_EQ(driver.m_aPlayed, (std::vector<uint32_t>{7, 8, 7}));
  EXPECT_EQ(driver.m_aStopped, std::vector<uint32_t>{41});
  EXPECT_EQ(countdown.GetSoundInstance(), 43u);
}

TEST_F(RunStatesTest, SubStatesWithoutOwnerOrRaceDoNothing) {
  Tz5Vehicle* car = MakeCar("car", 0, {Place(10.0f)});
  Tz5RunStatePreparation preparation(1, m_pRace, nullptr);
  preparation.OnPush();
  EXPECT_EQ(preparation.GetRemaining(), 3.4028235e38f);
  preparation.EndPreparation();
  Tz5RunStateCountdown countdown(2, nullptr, nullptr);
  countdown.OnPush();
  m_oClock.FrameTick(0.0f, 0.0f);
  countdown.Update(&m_oFrameContext);
  EXPECT_EQ(countdown.GetRemaining(), 3.0f);
  EXPECT_FALSE(Started(car));
}

}  // namespace
}  // namespace Arvenne::Racing::Test
