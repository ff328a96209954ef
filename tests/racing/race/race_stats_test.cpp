// A vehicle's race statistics: laps and checkpoints as the run state feeds
// them, what the vehicle's listeners hear, and penalties through the
// network seam.
#include "racing/race/race_stats.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/events/core_event_manager.h"
#include "engine/game/network_manager.h"
#include "racing/race/race_events.h"
#include "racing/vehicle/vehicle.h"
#include "tests/racing/track/track_part_fixture.h"

namespace Arvenne::Racing::Test {
namespace {

class Heard : public Tz5VehicleListener {
 public:
  void OnVehicleEvent(const Tz5VehicleEventRecord* record, Tz5Vehicle* vehicle) override {
    m_aRecords.push_back({*record, vehicle});
  }
  struct Entry {
    Tz5VehicleEventRecord record;
    Tz5Vehicle* vehicle;
  };
  std::vector<Entry> m_aRecords;
};

class PenaltyRecorder : public Core::EventListener {
 public:
  void OnEvent(Core::EventChannelID, const Core::Event& event) override {
    if (Tz5RaceEvents::Is(event, Tz5RaceEvents::PenaltyApplied()))
      m_aApplied.push_back({event.GetParam(0).GetInt(), event.GetParam(1).GetInt()});
  }
  std::vector<std::pair<int, int>> m_aApplied;
};

int32_t g_iRaceTime = 0;
bool RaceClock(int32_t& out) {
  out = g_iRaceTime;
  return true;
}

class RaceStatsTest : public TrackPartFixture {
 protected:
  void SetUp() override {
    TrackPartFixture::SetUp();
    ASSERT_EQ(m_oEvents.Create(), 0);
    m_pStats = MakeCar("car", 0);
    Tz5VehicleRaceStats::SetRaceTimeSource(nullptr);
  }
  void TearDown() override {
    Tz5VehicleRaceStats::SetRaceTimeSource(nullptr);
    TrackPartFixture::TearDown();
    m_oEvents.Destroy();
  }
  Tz5VehicleRaceStats* MakeCar(const char* name, int vehicleIndex) {
    GameServices::Actor* actor = MakeActor(name);
    Tz5Vehicle* vehicle = Add<Tz5Vehicle>(actor);
    vehicle->SetVehicleIndex(vehicleIndex);
    auto* stats = Add<Tz5VehicleRaceStats>(actor);
    EXPECT_EQ(stats->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
    stats->ResetForRace();
    return stats;
  }
  void Listen(Tz5VehicleRaceStats* stats, Heard& heard) {
    for (int kind = 3; kind <= 7; ++kind) stats->GetVehicle()->AddVehicleListener(kind, &heard);
  }

  Core::CoreEventManager m_oEvents;
  Tz5VehicleRaceStats* m_pStats = nullptr;
};

TEST_F(RaceStatsTest, PostObjectInitNeedsTheVehicle) {
  auto* stats = Add<Tz5VehicleRaceStats>(MakeActor("bare"));
  EXPECT_EQ(stats->ComponentPostObjectInit(Factory().GetCreationDesc()), 0x10000);
  EXPECT_EQ(m_pStats->GetVehicle(), m_pStats->GetOwner()->GetComponent<Tz5Vehicle>());
}

TEST_F(RaceStatsTest, EdgeCases) {
  using Stats = Tz5VehicleRaceStats;
  struct Case {
    const char* name;
    std::function<void(Stats&)> run;
    std::function<void(const Stats&)> check;
  };
  const std::vector<Case> cases = {
      {"two laps without a forced start",
       [](Stats& s) {
         s.OnLapStart(5000, false);
         s.OnLapEnd(65000, false);
         s.OnLapStart(65000, false);
       },
       [](const Stats& s) {
         ASSERT_EQ(s.GetLapRecords().size(), 2);
         EXPECT_EQ(s.GetLapRecords()[0].m_iStartTime, 5000);
         EXPECT_EQ(s.GetLapTime(0, false), 60000);
         EXPECT_EQ(s.GetLapRecords()[1].m_iStartTime, 65000);
         EXPECT_EQ(s.GetCurrentLap(), 1);
         EXPECT_EQ(s.GetTotalTime(true), 60000);
         EXPECT_EQ(s.GetLapsStartedAt(64999), 1);
         EXPECT_EQ(s.GetLapsStartedAt(65000), 2);
       }},
      {"a forced start keeps its time",
       [](Stats& s) {
         s.ForceStartFirstLap(3000);
         s.OnLapStart(3500, false);
       },
       [](const Stats& s) {
         ASSERT_EQ(s.GetLapRecords().size(), 1);
         EXPECT_EQ(s.GetLapRecords()[0].m_iStartTime, 3000);
         EXPECT_EQ(s.GetLapIndex(), 0);
       }},
      {"backwards and forwards again restores the lap",
       [](Stats& s) {
         s.OnLapStart(1000, false);
         s.OnLapStart(2000, true);
         s.OnLapEnd(2000, false);  // index -1: neither completes nor counts
         s.OnLapStart(3000, false);
       },
       [](const Stats& s) {
         ASSERT_EQ(s.GetLapRecords().size(), 1);
         EXPECT_EQ(s.GetLapIndex(), 0);
         EXPECT_EQ(s.GetLapRecords()[0].m_iStartTime, 1000);
         EXPECT_EQ(s.GetLapRecords()[0].m_iEndTime, 0);
       }},
      {"a checkpoint keeps its first time; 16 is never recorded",
       [](Stats& s) {
         s.OnLapStart(1000, false);
         s.OnCheckpoint(2000, 0, false);
         s.OnCheckpoint(2500, 0, false);
         s.OnCheckpoint(2600, 16, false);
         s.OnCheckpoint(2700, 1, true);
       },
       [](const Stats& s) {
         EXPECT_EQ(s.GetCheckpointTime(0, 0, true), 2000);
         EXPECT_EQ(s.GetCheckpointTime(0, 0, false), 1000);
         EXPECT_EQ(s.GetCheckpointCount(0), 1);
         EXPECT_EQ(s.GetCheckpointTime(0, 16, true), 0);
         EXPECT_EQ(s.GetCheckpointTime(0, -1, true), 0);
         EXPECT_EQ(s.GetCheckpointTime(5, 0, true), 0);
       }},
      {"the only checkpoint is not removed",
       [](Stats& s) {
         s.OnLapStart(1000, false);
         s.OnCheckpoint(2000, 0, false);
         s.RemoveLastCheckpoint();
       },
       [](const Stats& s) { EXPECT_EQ(s.GetCheckpointCount(0), 1); }},
      {"of three checkpoints the third is removed",
       [](Stats& s) {
         s.OnLapStart(1000, false);
         for (int i = 0; i < 3; ++i) s.OnCheckpoint(2000 + i, i, false);
         s.RemoveLastCheckpoint();
       },
       [](const Stats& s) {
         EXPECT_EQ(s.GetCheckpointCount(0), 2);
         EXPECT_EQ(s.GetCheckpointTime(0, 2, true), 0);
         EXPECT_EQ(s.GetCheckpointTime(0, 1, true), 2001);
       }},
      {"a given-up entrant has no total time",
       [](Stats& s) {
         s.OnLapStart(1000, false);
         s.OnLapEnd(9000, false);
         s.SetGivenUp(true);
       },
       [](const Stats& s) {
         EXPECT_EQ(s.GetTotalTime(true), 0);
         EXPECT_EQ(s.GetTotalTimeWithPenalty(true), 0);
       }},
      {"after the finish laps and checkpoints change nothing",
       [](Stats& s) {
         s.OnLapStart(1000, false);
         s.FinishRace();
         s.OnCheckpoint(2000, 0, false);
         s.OnLapEnd(3000, false);
         s.OnLapStart(3000, false);
       },
       [](const Stats& s) {
         ASSERT_EQ(s.GetLapRecords().size(), 1);
         EXPECT_EQ(s.GetCheckpointCount(0), 0);
         EXPECT_EQ(s.GetLapTime(0, true), 0);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_pStats->ResetForRace();
    c.run(*m_pStats);
    c.check(*m_pStats);
  }
}

TEST(RaceStatsWrongWay, OnlyMoreThanTheAngleAgainstTheTrack) {
  using Math::Vector3;
  const float quarter = Tz5VehicleRaceStats::c_fDefaultWrongWayAngle;
  struct Case {
    Vector3 forward;
    float angle;
    bool wrong;
  } const cases[] = {
      {Vector3(0.0f, 1.0f, 0.0f), quarter, false},     // along the track
      {Vector3(1.0f, 0.0f, 0.0f), quarter, false},     // exactly across: d = 0
      {Vector3(0.0f, -1.0f, 0.0f), quarter, true},     // reversed
      {Vector3(1.0f, -0.05f, 0.0f), quarter, true},    // just past a quarter turn
      {Vector3(0.0f, -2.0f, 0.0f), quarter, true},     // unnormalised: clamped
      {Vector3(1.0f, -1.0f, 0.0f), 2.5f, false},       // a wider tolerance
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.forward.x << "," << c.forward.y << " angle " << c.angle);
    const Vector3 forward = c.forward.y == -2.0f ? c.forward : c.forward.GetNormalized();
    EXPECT_EQ(Tz5VehicleRaceStats::PointsWrongWay(Vector3(0.0f, 1.0f, 0.0f), forward, c.angle), c.wrong);
  }
}

TEST_F(RaceStatsTest, WrongWayKeepsItsValueWithoutATarget) {
  m_pStats->BeginRace();
  m_pStats->UpdateWrongWay();  // no follower, no track manager
  EXPECT_FALSE(m_pStats->IsWrongWay());
}

TEST_F(RaceStatsTest, RunningLapTimeFollowsTheRaceClock) {
  m_pStats->OnLapStart(1000, false);
  EXPECT_EQ(m_pStats->GetRunningLapTime(false), 0);  // no race
  EXPECT_EQ(m_pStats->GetTotalTime(false), -1000);
  Tz5VehicleRaceStats::SetRaceTimeSource(&RaceClock);
  g_iRaceTime = 4000;
  EXPECT_EQ(m_pStats->GetRunningLapTime(false), 3000);
  EXPECT_EQ(m_pStats->GetRunningLapTime(true), 4000);
  EXPECT_EQ(m_pStats->GetTotalTime(false), 3000);
  EXPECT_EQ(m_pStats->GetTotalTime(true), 0);
}

TEST_F(RaceStatsTest, NotificationsCarryTheirPayloads) {
  Heard heard;
  Listen(m_pStats, heard);
  Tz5Vehicle* vehicle = m_pStats->GetVehicle();
  m_pStats->BeginRace();
  m_pStats->OnLapStart(1000, false);
  m_pStats->OnCheckpoint(4500, 2, false);
  m_pStats->OnLapEnd(9000, false);
  m_pStats->FinishRace();
  m_pStats->OnLapEnd(9500, false);
  m_pStats->OnLapEnd(9600, true);  // backwards after the finish: silent

  const std::vector<std::vector<int>> expected = {{3, 0, 0}, {7, 2, 3500}, {5, 0, 0}, {4, 0, 0}, {6, 0, 0}};
  ASSERT_EQ(heard.m_aRecords.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(heard.m_aRecords[i].record.m_iGroup, expected[i][0]);
    EXPECT_EQ(heard.m_aRecords[i].record.m_iIndex, expected[i][1]);
    EXPECT_EQ(heard.m_aRecords[i].record.m_iValue, expected[i][2]);
    EXPECT_EQ(heard.m_aRecords[i].vehicle, vehicle);
  }
  EXPECT_TRUE(m_pStats->IsStarted());
  EXPECT_TRUE(m_pStats->IsFinished());
}

TEST_F(RaceStatsTest, PenaltiesReachOnlyTheirOwnCarAndReportTheIncrease) {
  ASSERT_TRUE(Game::NetworkManager::IsNull());
  Tz5VehicleRaceStats* other = MakeCar("other", 1);
  m_pStats->GetVehicle()->SetVehicleIndex(7);
  // The increase is announced for the player driving the car.
  m_pStats->GetVehicle()->SetPlayerIndex(1);
  PenaltyRecorder applied;
  m_oEvents.RegisterListener(&applied, Core::EventChannelID(c_iRaceImmediateChannel));

  m_pStats->SetPenaltyTime(5000);
  m_pStats->SetPenaltyTime(8000);
  m_oEvents.OnManage(0.0f);

  EXPECT_EQ(m_pStats->GetPenaltyTotal(), 8000);
  EXPECT_EQ(other->GetPenaltyTotal(), 0);
  const std::vector<std::pair<int, int>> expected = {{1, 5000}, {1, 3000}};
  EXPECT_EQ(applied.m_aApplied, expected);

  // The lap completed afterwards records the total; a finished car takes no more.
  m_pStats->OnLapStart(0, false);
  m_pStats->OnLapEnd(1000, false);
  EXPECT_EQ(m_pStats->GetLapPenalty(0, true), 8000);
  EXPECT_EQ(m_pStats->GetTotalTimeWithPenalty(true), 9000);
  m_pStats->FinishRace();
  m_pStats->SetPenaltyTime(9000);
  EXPECT_EQ(m_pStats->GetPenaltyTotal(), 8000);
  m_oEvents.UnregisterListener(&applied);
}

// A session that notes which actors join and leave it.
class JoiningNetwork : public Game::NetworkManager {
 public:
  void RegisterNetworkActor(GameServices::Actor* actor) override { m_aJoined.push_back(actor); }
  void UnregisterNetworkActor(GameServices::Actor* actor) override { m_aLeft.push_back(actor); }
  std::vector<GameServices::Actor*> m_aJoined;
  std::vector<GameServices::Actor*> m_aLeft;
};

TEST_F(RaceStatsTest, TheCarsActorJoinsTheSessionAtStartAndLeavesWithTheStatistics) {
  ASSERT_EQ(Game::NetworkManager::CreateInstance(), 0);
  Game::NetworkManager* base = Game::NetworkManager::GetInstance();
  JoiningNetwork network;
  ASSERT_EQ(Game::NetworkManager::ReplaceInstance(&network), 0);
  Tz5VehicleRaceStats* stats = MakeCar("joining", 2);
  GameServices::Actor* actor = stats->GetOwner();
  EXPECT_TRUE(network.m_aJoined.empty());
  stats->OnLapStart(1000, false);
  EXPECT_EQ(stats->ComponentStart(m_oContext), 0);
  EXPECT_EQ(network.m_aJoined, std::vector<GameServices::Actor*>{actor});
  // Start outside the editor also clears the record.
  EXPECT_TRUE(stats->GetLapRecords().empty());
  EXPECT_TRUE(network.m_aLeft.empty());
  Factory().DestroyActor(actor, true);
  EXPECT_EQ(network.m_aLeft, std::vector<GameServices::Actor*>{actor});
  ASSERT_EQ(Game::NetworkManager::ReplaceInstance(base), 0);
  EXPECT_EQ(Game::NetworkManager::DestroyInstance(), 0);
}

TEST_F(RaceStatsTest, CopyToLeavesTheVehicleAndDistances) {
  Tz5VehicleRaceStats* other = MakeCar("other", 1);
  m_pStats->SetDistances(1.0f, 2.0f, 3.0f, 4.0f, 5.0f);
  m_pStats->SetStartOrder(3);
  m_pStats->SetSpareFlag(true);
  m_pStats->OnLapStart(1000, false);
  m_pStats->OnCheckpoint(1500, 4, false);
  m_pStats->CopyTo(*other);
  EXPECT_NE(other->GetVehicle(), m_pStats->GetVehicle());
  EXPECT_EQ(other->GetPlayableRemainingDistance(), 0.0f);
  EXPECT_EQ(other->GetStartOrder(), 3);
  EXPECT_TRUE(other->GetSpareFlag());
  EXPECT_EQ(other->GetLapIndex(), 0);
  EXPECT_EQ(other->GetCheckpointTime(0, 4, true), 1500);
}

TEST_F(RaceStatsTest, ResetForRaceStartsFromTheStartOrder) {
  m_pStats->SetStartOrder(4);
  m_pStats->SetSpareFlag(true);
  m_pStats->BeginRace();
  m_pStats->OnLapStart(1000, false);
  m_pStats->ResetForRace();
  EXPECT_EQ(m_pStats->GetPosition(), 4);
  EXPECT_FALSE(m_pStats->IsStarted());
  EXPECT_TRUE(m_pStats->GetLapRecords().empty());
  EXPECT_EQ(m_pStats->GetLapIndex(), -1);
  EXPECT_TRUE(m_pStats->GetSpareFlag());
  EXPECT_EQ(m_pStats->GetWrongWayAngle(), 1.5707964f);
}

}  // namespace
}  // namespace Arvenne::Racing::Test
