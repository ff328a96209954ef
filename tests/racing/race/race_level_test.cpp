// The race on the vehicle test level, headless: a race manager filled with
// the level's unfrozen cars as the game fills it (entrant index = list
// position), a straight track down the lane with a starting grid, and the
// race component started on the running engine. What its preparation does
// to real cars: where they stand, their physics, their controllers, their
// track targets, and what it announces.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "engine/core/events/core_event_manager.h"
#include "engine/game/game_state_manager.h"
#include "racing/controls/controller.h"
#include "racing/race/race.h"
#include "racing/race/race_events.h"
#include "racing/race/race_manager.h"
#include "racing/race/race_state.h"
#include "racing/race/race_stats.h"
#include "racing/race/race_track.h"
#include "racing/race/start_positions.h"
#include "racing/track/spline_track_part.h"
#include "racing/track/track_manager.h"
#include "racing/track/track_spline.h"
#include "racing/track/track_target.h"
#include "tests/racing/vehicle/vehicle_level_fixture.h"

namespace Arvenne::Racing::Testing {
namespace {

using GameServices::Actor;
using Math::Vector3;

class LevelRaceManager : public Tz5RaceManager {
 public:
  Tz5Vehicle* GetVehicleById(int id) override { return GetVehicle(id); }
  Tz5Vehicle* GetVehicleByPlayerIndex(int) override { return nullptr; }
};

class PreparedRecorder : public Core::EventListener {
 public:
  void OnEvent(Core::EventChannelID, const Core::Event& event) override {
    if (Tz5RaceEvents::Is(event, Tz5RaceEvents::RacePrepared())) ++m_iPrepared;
    if (Tz5RaceEvents::Is(event, Tz5RaceEvents::RaceReset())) ++m_iReset;
  }
  int m_iPrepared = 0;
  int m_iReset = 0;
};

class RaceLevelTest : public VehicleLevelFixture {
 protected:
  // The grid's two places, facing -Y as the cars do.
  static constexpr float c_fGridY = 1880.0f;

  void SetUp() override {
    VehicleLevelFixture::SetUp();
    if (HasFatalFailure()) return;
    LoadLevel();
    if (HasFatalFailure()) return;
    m_pRaceCar = GameServices::ObjectFactory::GetInstance()->GetActorByName(String("RaceCar"));
    ASSERT_NE(m_pRaceCar, nullptr);
    m_xManager = new LevelRaceManager();
    // The game's loaded hook: the level's unfrozen cars, in level order.
    for (Actor* actor : {m_pRaceCar, m_pCar}) {
      Tz5Vehicle* vehicle = actor->GetComponent<Tz5Vehicle>();
      ASSERT_NE(vehicle, nullptr);
      if (actor->IsFrozen()) continue;
      vehicle->SetEntrantIndex(m_xManager->GetVehicleCount());
      m_xManager->AddVehicle(vehicle);
    }
    ASSERT_EQ(m_xManager->GetVehicleCount(), 2);
    BuildTrack();
    Core::CoreEventManager::GetInstance()->RegisterListener(&m_oRecorder, c_iRaceChannel);
  }
  void TearDown() override {
    if (Core::CoreEventManager* events = Core::CoreEventManager::GetInstance())
      events->UnregisterListener(&m_oRecorder);
    Tz5Race::SetCurrentRace(nullptr);
    m_xManager = nullptr;
    VehicleLevelFixture::TearDown();
  }

  Actor* Make(const char* name, Actor* parent, const Vector3& position) {
    Actor* actor = Factory().CreateActor(String(name), parent, false, Actor::E_TYPE_CLASSIC);
    actor->SetPlacement(position, {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f});
    return actor;
  }
  template <class T>
  T* Add(Actor* actor) {
    auto* component = static_cast<T*>(
        Factory().CreateComponent(Core::TypeInfoTraits<T>::GetTypeInfo()->GetTypeName(), actor, false));
    EXPECT_EQ(component->ComponentPostObjectInit(Factory().GetCreationDesc()), 0);
    return component;
  }
  GameServices::ObjectFactory& Factory() { return *GameServices::ObjectFactory::GetInstance(); }

  // A 400 m straight down the race car's lane, in an area part; the grid's
  // places on the two cars' lanes.
  void BuildTrack() {
    m_pTracks = Add<Tz5TrackManager>(Make("TrackManager", nullptr, {0.0f, 0.0f, 0.0f}));
    auto* root = Add<Tz5AreaTrackPart>(Make("Root", nullptr, {0.0f, 0.0f, 0.0f}));
    Actor* spline = Make("LaneSpline", nullptr, {0.0f, 0.0f, 0.0f});
    Factory().CreateComponent(StringId("Tz5TrackSpline"), spline, false);
    for (int i = 0; i <= 8; ++i)
      Make(("CP0" + std::to_string(i)).c_str(), spline, {-20.0f, 1900.0f - 50.0f * static_cast<float>(i), 0.0f});
    m_pLap = Add<Tz5SplineTrackPart>(Make("Lane", root->GetOwner(), {0.0f, 0.0f, 0.0f}));
    m_pLap->SetTrackSpline(spline->GetComponent<Tz5TrackSpline>());
    Actor* gridActor = Make("Grid", nullptr, {0.0f, 0.0f, 0.0f});
    Make("Place0", gridActor, {-20.0f, c_fGridY, 0.3f});
    Make("Place1", gridActor, {0.0f, c_fGridY, 0.3f});
    for (Actor* place : gridActor->GetChildrenList()) Add<Tz5RaceStartPosition>(place);
    m_pGrid = Add<Tz5RaceStartingGrid>(gridActor);
    m_pGrid->RefreshStartPositions();
    ASSERT_EQ(m_pGrid->GetStartPositionCount(), 2);
    m_pRaceTrack = Add<Tz5RaceTrack>(Make("RaceTrack", nullptr, {0.0f, 0.0f, 0.0f}));
    m_pRaceTrack->SetRootTrack(root);
    m_pRaceTrack->SetLapPart(m_pLap);
    m_pRaceTrack->SetStartPart(m_pLap);
    m_pRaceTrack->SetPlayablePart(m_pLap);
    m_pRaceTrack->SetStartingGrid(m_pGrid);
    m_pRace = Add<Tz5Race>(Make("Race", nullptr, {0.0f, 0.0f, 0.0f}));
    m_pRace->AddRaceTrack(m_pRaceTrack);
  }

  Tz5Vehicle* Vehicle(Actor* actor) { return actor->GetComponent<Tz5Vehicle>(); }

  Actor* m_pRaceCar = nullptr;
  Core::StrongPtr<LevelRaceManager> m_xManager;
  Tz5TrackManager* m_pTracks = nullptr;
  Tz5SplineTrackPart* m_pLap = nullptr;
  Tz5RaceStartingGrid* m_pGrid = nullptr;
  Tz5RaceTrack* m_pRaceTrack = nullptr;
  Tz5Race* m_pRace = nullptr;
  PreparedRecorder m_oRecorder;
};

TEST_F(RaceLevelTest, PrepareRacePlacesTheCarsAndHoldsThemForTheStart) {
  // The race car has statistics, the plain car none: only the first gets a
  // slot's start chain and a track target.
  Tz5Vehicle* raceCar = Vehicle(m_pRaceCar);
  Tz5Vehicle* plainCar = Vehicle(m_pCar);
  ASSERT_NE(raceCar->GetRaceStats(), nullptr);
  ASSERT_EQ(plainCar->GetRaceStats(), nullptr);
  ASSERT_NE(raceCar->GetHumanController(), nullptr);
  ASSERT_EQ(m_pRace->ComponentStart(*m_pContext), 0);
  ASSERT_GE(raceCar->GetTrackFollower(), 0);
  EXPECT_EQ(plainCar->GetTrackFollower(), -1);
  ASSERT_EQ(m_pRace->GetEntrant(0)->m_aStartTransforms.size(), 1);
  EXPECT_TRUE(m_pRace->GetEntrant(1)->m_aStartTransforms.empty());

  raceCar->GetHumanController()->SetEnabled(false);
  ASSERT_NE(raceCar->GetVirtualController(), nullptr);
  raceCar->GetVirtualController()->SetEnabled(raceCar->GetControl() != Tz5Vehicle::E_CONTROL_AI);
  raceCar->SetControlsEnabled(true);
  Frame();
  m_oRecorder.m_iPrepared = 0;
  m_pRace->PrepareRace();

  EXPECT_EQ(m_pRace->GetEntrantCount(), 2);
  EXPECT_EQ(m_pRace->GetVehicleRaceStats(0), raceCar->GetRaceStats());
  EXPECT_EQ(m_pRace->GetVehicleRaceStats(1), nullptr);
  EXPECT_EQ(raceCar->GetEntrantIndex(), 0);
  EXPECT_EQ(plainCar->GetEntrantIndex(), 1);
  // On its first start transform, which is its reset placement, physics on.
  const Vector3 placed = raceCar->GetRespawnPosition();
  EXPECT_NEAR(placed.x, -20.0f, 1e-3f);
  EXPECT_NEAR(placed.y, c_fGridY, 1e-3f);
  EXPECT_FALSE(raceCar->IsPhysicsDisabled());
  // No start transform: physics off until the race places the car.
  EXPECT_TRUE(plainCar->IsPhysicsDisabled());
  for (Tz5Vehicle* car : {raceCar, plainCar}) {
    EXPECT_TRUE(car->IsWaitingForStart());
    EXPECT_FALSE(car->AreControlsEnabled());
  }
  EXPECT_TRUE(raceCar->GetHumanController()->IsEnabled()) << "enabled";
  // Reset: the virtual controller drives only an AI car.
  EXPECT_EQ(raceCar->GetVirtualController()->IsEnabled(), raceCar->GetControl() == Tz5Vehicle::E_CONTROL_AI);
  EXPECT_EQ(m_pTracks->GetTarget(raceCar->GetTrackFollower())->m_fStartDelay, FLT_MAX);

  Run(0.5f);
  EXPECT_EQ(m_oRecorder.m_iPrepared, 1);
  const Vector3 body = raceCar->GetChassisWorldPosition();
  EXPECT_NEAR(body.x, -20.0f, 0.3f);
  EXPECT_NEAR(body.y, c_fGridY, 0.3f);
}

TEST_F(RaceLevelTest, LoadingTheLevelForToolsNeitherResetsNorPrepares) {
  Game::LaunchMode mode;
  ASSERT_TRUE(mode.SetValue("LoadLevel"));
  m_oEngine.SetLaunchMode(mode);
  ASSERT_EQ(m_pRace->ComponentStart(*m_pContext), 0);
  EXPECT_EQ(m_pRace->GetStateManager()->GetTop(), nullptr) << "no First Load";
  EXPECT_GE(Vehicle(m_pRaceCar)->GetTrackFollower(), 0) << "set up all the same";
  m_pRace->PrepareRace();
  EXPECT_EQ(m_pRace->GetEntrantCount(), 0);
  EXPECT_FALSE(Vehicle(m_pRaceCar)->IsWaitingForStart());
  Frame();
  EXPECT_EQ(m_oRecorder.m_iReset, 0);
  EXPECT_EQ(m_oRecorder.m_iPrepared, 0);
  m_oEngine.SetLaunchMode(Game::LaunchMode());
}

TEST_F(RaceLevelTest, TheFirstLoadLaunchesTheRaceIntoItsIntro) {
  Tz5Race::SetCurrentRace(m_pRace);
  ASSERT_EQ(m_pRace->ComponentStart(*m_pContext), 0);
  EXPECT_EQ(m_pRace->GetStateManager()->GetTop(), m_pRace->GetState(Tz5Race::E_STATE_FIRST_LOAD));
  ASSERT_EQ(m_pRace->Manage(*m_pContext), 0);  // the engine runs: launched
  EXPECT_EQ(m_pRace->GetStateManager()->GetTop(), m_pRace->GetState(Tz5Race::E_STATE_INTRO));
  EXPECT_EQ(m_pRace->GetEntrantCount(), 2);
  EXPECT_TRUE(Vehicle(m_pRaceCar)->IsWaitingForStart());
}

}  // namespace
}  // namespace Arvenne::Racing::Testing
