// A race on a small track without the engine: a track manager, a root area
// part holding one straight 200 m lap part along +x, a race track over them
// with a starting grid of start positions at x = 30, 20, 10..., cars made of
// a racing vehicle and its statistics (no body), a race manager whose list
// the test fills as the game does (entrant index = list position), and the
// race component on an actor of its own, initialised but not started.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/events/core_event_manager.h"
#include "racing/race/race.h"
#include "racing/race/race_events.h"
#include "racing/race/race_manager.h"
#include "racing/race/race_stats.h"
#include "racing/race/race_track.h"
#include "racing/race/start_positions.h"
#include "racing/vehicle/vehicle.h"
#include "tests/racing/track/track_manager_fixture.h"

namespace Arvenne::Racing::Test {

// The game's race manager as the tests need it: the list is filled by hand,
// a car's identifier is its list position.
class TestRaceManager : public Tz5RaceManager {
 public:
  Tz5Vehicle* GetVehicleById(int id) override { return GetVehicle(id); }
  Tz5Vehicle* GetVehicleByPlayerIndex(int playerIndex) override {
    for (Tz5Vehicle* vehicle : GetVehicles())
      if (vehicle != nullptr && vehicle->GetPlayerIndex() == playerIndex) return vehicle;
    return nullptr;
  }
  // Appends the car with its entrant index, as the game's loaded hook does.
  void Enter(Tz5Vehicle* vehicle) {
    vehicle->SetEntrantIndex(GetVehicleCount());
    AddVehicle(vehicle);
  }
};

// Every event of the game channel, by name.
class AnnouncementRecorder : public Core::EventListener {
 public:
  void OnEvent(Core::EventChannelID, const Core::Event& event) override {
    const Core::EventDef* definition = Core::EventDef::GetByUid(event.GetID());
    m_aHeard.push_back(definition != nullptr ? definition->GetName() : "?");
  }
  int Count(const std::string& name) const {
    int count = 0;
    for (const std::string& heard : m_aHeard) count += heard == name ? 1 : 0;
    return count;
  }
  std::vector<std::string> m_aHeard;
};

class RaceFixture : public TrackManagerFixture {
 protected:
  static constexpr float c_fLapLength = 200.0f;

  void SetUp() override {
    TrackManagerFixture::SetUp();
    ASSERT_EQ(m_oEvents.Create(), 0);
    m_oEvents.RegisterListener(&m_oAnnouncements, c_iRaceChannel);
    m_xManager = new TestRaceManager();
    m_pRoot = Area("Root", nullptr);
    m_pLap = Line("Lap", m_pRoot->GetOwner(), {0.0f, 0.0f, 0.0f}, {c_fLapLength, 0.0f, 0.0f}, 8);
    m_pRaceTrack = Add<Tz5RaceTrack>(MakeActor("RaceTrack"));
    m_pRaceTrack->SetRootTrack(m_pRoot);
    m_pRaceTrack->SetLapPart(m_pLap);
    m_pRaceTrack->SetStartPart(m_pLap);
    m_pRaceTrack->SetPlayablePart(m_pLap);
    m_pRaceActor = MakeActor("Race");
    m_pRace = Add<Tz5Race>(m_pRaceActor);
    m_pRace->AddRaceTrack(m_pRaceTrack);
  }
  void TearDown() override {
    Tz5Race::SetCurrentRace(nullptr);
    m_xManager = nullptr;
    TrackManagerFixture::TearDown();
    m_oEvents.Destroy();
  }

  // A grid under the race track with `count` start positions at x = 30,
  // 20, 10... (no queue places), facing +x.
  Tz5RaceStartingGrid* MakeGrid(int count) {
    GameServices::Actor* gridActor = MakeActor("Grid");
    for (int i = 0; i < count; ++i) {
      GameServices::Actor* actor = MakeActor("Position" + std::to_string(i), gridActor);
      actor->SetPlacement({30.0f - 10.0f * static_cast<float>(i), 0.0f, 0.0f}, {0.0f, 0.0f, 90.0f},
                          {1.0f, 1.0f, 1.0f});
      auto* position = Add<Tz5RaceStartPosition>(actor);
      EXPECT_EQ(position->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
    }
    auto* grid = Add<Tz5RaceStartingGrid>(gridActor);
    EXPECT_EQ(grid->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
    grid->RefreshStartPositions();
    m_pRaceTrack->SetStartingGrid(grid);
    return grid;
  }

  // A car (vehicle and statistics, no body) entered in the race manager's
  // list; `startOrder` picks its start position.
  Tz5VehicleRaceStats* MakeCar(const std::string& name, int32_t startOrder = 0) {
    GameServices::Actor* actor = MakeActor(name);
    Tz5Vehicle* vehicle = Add<Tz5Vehicle>(actor);
    vehicle->SetVehicleIndex(m_xManager->GetVehicleCount());
    auto* stats = Add<Tz5VehicleRaceStats>(actor);
    EXPECT_EQ(stats->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
    stats->SetStartOrder(startOrder);
    vehicle->SetRaceStats(stats);
    m_xManager->Enter(vehicle);
    return stats;
  }

  void InitRace() { ASSERT_EQ(m_pRace->ComponentPostObjectInit(Factory().GetCreationDesc()), 0); }
  void StartRace() {
    InitRace();
    ASSERT_EQ(m_pRace->ComponentStart(m_oContext), 0);
  }
  // The queued announcements delivered.
  void Deliver() { m_oEvents.OnManage(0.0f); }

  Core::CoreEventManager m_oEvents;
  AnnouncementRecorder m_oAnnouncements;
  Core::StrongPtr<TestRaceManager> m_xManager;
  Tz5AreaTrackPart* m_pRoot = nullptr;
  Tz5SplineTrackPart* m_pLap = nullptr;
  Tz5RaceTrack* m_pRaceTrack = nullptr;
  GameServices::Actor* m_pRaceActor = nullptr;
  Tz5Race* m_pRace = nullptr;
};

}  // namespace Arvenne::Racing::Test
