// The race of the race stage, run headless in launch mode RaceTest as the
// game would run it: a race manager that enters the level's cars (in the
// loaded hook, before actors start: entrant index = list position) and makes
// the level's race the current one, and a network manager without transport
// that delivers every race event on this machine, as the base does, after
// noting it with the frame it was sent in. The announcements on the race
// channel are noted too.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/events/core_event_manager.h"
#include "engine/core/events/event.h"
#include "engine/game/game_state_manager.h"
#include "engine/game/network_enums.h"
#include "engine/game/network_manager.h"
#include "racing/race/race.h"
#include "racing/race/race_events.h"
#include "racing/race/race_manager.h"
#include "racing/race/race_state.h"
#include "racing/race/race_state_run.h"
#include "racing/race/race_stats.h"
#include "racing/race/run_states.h"
#include "tests/racing/race/list_race_manager.h"
#include "tests/racing/race_stage/race_stage_fixture.h"

namespace Arvenne::Racing::Testing {

// Enters the level's cars that are not frozen, in the level's order (entrant
// index and identifier = place in the list), and makes the level's race the
// current race, as the game's manager does.
class StageRaceManager : public Test::ListRaceManager {
 public:
  int OnLoaded(Game::GameContext* context, Game::LevelChunk* chunk) override {
    if (chunk != nullptr) {
      ClearVehicles();
      for (GameServices::Actor* actor : chunk->GetActors()) {
        if (actor == nullptr || actor->IsFrozen()) continue;
        if (Tz5Vehicle* vehicle = actor->GetComponent<Tz5Vehicle>()) {
          vehicle->SetIdentifier(GetVehicleCount());
          vehicle->SetEntrantIndex(GetVehicleCount());
          AddVehicle(vehicle);
        }
        if (Tz5Race* race = actor->GetComponent<Tz5Race>(); race != nullptr && Tz5Race::GetCurrentRace() == nullptr)
          Tz5Race::SetCurrentRace(race);
      }
    }
    return ListRaceManager::OnLoaded(context, chunk);
  }
};

// An event as it was sent: its name, its integer arguments and the frame.
struct SentEvent {
  std::string m_sName;
  std::vector<int> m_aArguments;
  int m_iFrame = 0;
};

// Notes every event, then delivers it as the base does.
class RecordingNetwork : public Game::NetworkManager {
 public:
  void SendEvent(GameServices::Actor* source, GameServices::Actor* target, const Core::Event& event,
                 const Game::NetworkEventSendingcondition& condition, bool timed) override {
    Note(event);
    Game::NetworkManager::SendEvent(source, target, event, condition, timed);
  }
  void Note(const Core::Event& event) {
    SentEvent sent;
    const Core::EventDef* definition = event.GetDefinition();
    sent.m_sName = definition != nullptr ? definition->GetName() : "";
    const int count = definition != nullptr ? definition->GetArgumentCount() : 0;
    for (int i = 0; i < count; ++i) sent.m_aArguments.push_back(event.GetParam(i).GetInt());
    sent.m_iFrame = m_pFrame != nullptr ? *m_pFrame : 0;
    m_aEvents.push_back(sent);
  }
  // The events of that name, in order.
  std::vector<SentEvent> Named(const Core::EventDef& definition) const {
    std::vector<SentEvent> found;
    for (const SentEvent& sent : m_aEvents)
      if (sent.m_sName == definition.GetName()) found.push_back(sent);
    return found;
  }

  const int* m_pFrame = nullptr;
  std::vector<SentEvent> m_aEvents;
};

class AnnouncementRecorder : public Core::EventListener {
 public:
  void OnEvent(Core::EventChannelID channel, const Core::Event& event) override {
    const Core::EventDef* definition = event.GetDefinition();
    m_aNames.push_back(definition != nullptr ? definition->GetName() : "");
  }
  bool Heard(const Core::EventDef& definition) const {
    for (const std::string& name : m_aNames)
      if (name == definition.GetName()) return true;
    return false;
  }
  std::vector<std::string> m_aNames;
};

class RaceStageRaceFixture : public RaceStageFixture {
 protected:
  void SetUp() override {
    RaceStageFixture::SetUp();
    if (HasFatalFailure()) return;
    SetLaunchMode("RaceTest");
    // The race manager lives on the engine's object stack.
    m_xRaceManager = Core::StrongPtr<StageRaceManager>(new StageRaceManager());
    const Game::BaseObject::Desc desc(StringId("Tz5RaceManager"), Game::E_STACK_LEVEL_GAME);
    ASSERT_EQ(m_xRaceManager->Create(&m_oEngine, &desc), 0);
    ASSERT_EQ(Game::NetworkManager::CreateInstance(), 0);
    m_pBaseNetwork = Game::NetworkManager::GetInstance();
    m_oNetwork.m_pFrame = &m_iFrame;
    ASSERT_EQ(Game::NetworkManager::ReplaceInstance(&m_oNetwork), 0);
    Core::CoreEventManager* events = Core::CoreEventManager::GetInstance();
    ASSERT_NE(events, nullptr);
    events->RegisterListener(&m_oAnnouncements, c_iRaceChannel);
    LoadLevel();
    if (HasFatalFailure()) return;
    m_pRace = Tz5Race::GetCurrentRace();
    ASSERT_NE(m_pRace, nullptr) << "the race manager made no race current";
    m_pStats = m_pCar->GetComponent<Tz5VehicleRaceStats>();
    ASSERT_NE(m_pStats, nullptr);
    BindRacePad();
  }

  void TearDown() override {
    if (Core::CoreEventManager* events = Core::CoreEventManager::GetInstance())
      events->UnregisterListener(&m_oAnnouncements);
    if (m_pBaseNetwork != nullptr) {
      Game::NetworkManager::ReplaceInstance(m_pBaseNetwork);
      Game::NetworkManager::DestroyInstance();
    }
    RaceStageFixture::TearDown();
  }

  void OnFrame() override {
    if (m_pRace == nullptr) m_pRace = Tz5Race::GetCurrentRace();
    const int state = RaceStateId();
    if (state >= 0 && (m_aRaceStates.empty() || m_aRaceStates.back() != state)) m_aRaceStates.push_back(state);
  }

  // The race's top state, -1 without race or state.
  int RaceStateId() const {
    if (m_pRace == nullptr || m_pRace->GetStateManager() == nullptr) return -1;
    const Game::GameState* top = m_pRace->GetStateManager()->GetTop();
    return top != nullptr ? top->GetStateID() : -1;
  }
  Tz5RaceStateRun* Run() const {
    return m_pRace != nullptr ? dynamic_cast<Tz5RaceStateRun*>(m_pRace->GetState(Tz5Race::E_STATE_RUN)) : nullptr;
  }
  // The Run state's current sub-state, -1 when none.
  int RunStateId() const {
    const Tz5RaceStateRun* run = Run();
    const Tz5RunState* top = run != nullptr ? run->GetTopRunState() : nullptr;
    return top != nullptr ? top->GetStateID() : -1;
  }

  Core::StrongPtr<StageRaceManager> m_xRaceManager;
  RecordingNetwork m_oNetwork;
  Game::NetworkManager* m_pBaseNetwork = nullptr;
  AnnouncementRecorder m_oAnnouncements;
  Tz5Race* m_pRace = nullptr;
  Tz5VehicleRaceStats* m_pStats = nullptr;
  // The race's top states in the order they came.
  std::vector<int> m_aRaceStates;
};

}  // namespace Arvenne::Racing::Testing
