// The AI driver and its states on a test car (racing vehicle, vehicle
// dynamics and virtual controller on flat ground), stepped as the AI
// manager steps it: the states after a reset, the requests from the race,
// the start, the grid revving, reversing out of a wrong-way stop, and the
// manager's own rules (drivers per car, the forecast, the race's events).
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "engine/core/result.h"
#include "engine/core/tasks/task_scheduler.h"
#include "engine/game/ai/hfsm.h"
#include "engine/gameservices/object_factory.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "racing/ai/ai_driver.h"
#include "racing/ai/ai_manager.h"
#include "racing/ai/ai_settings.h"
#include "racing/ai/ai_states.h"
#include "tests/racing/controls/driven_car_fixture.h"

namespace Arvenne::Racing::Testing {
namespace {

class AiDriverTest : public DrivenCarFixture {
 protected:
  void SetUp() override {
    DrivenCarFixture::SetUp();
    if (HasFatalFailure()) return;
    Factory().RegisterComponent<Tz5AISettings>(StringId("Racing"));
    Factory().RegisterComponent<Tz5AiMgr>(StringId("Racing"));
  }
  void TearDown() override {
    if (m_pDriver != nullptr) {
      m_pDriver->Release();
      delete m_pDriver;
      m_pDriver = nullptr;
    }
    DrivenCarFixture::TearDown();
  }

  // A car of that control type, settled on the ground, with a driver reset
  // into Idle.
  void MakeDriver(Tz5Vehicle::Control control = Tz5Vehicle::E_CONTROL_AI) {
    MakeDrivenCar(control);
    Run(0.5f);
    GameServices::Actor* holder = MakeActor("settings", Math::Vector3(0.0f, 0.0f, -50.0f));
    m_pSettings = Add<Tz5AISettings>(holder);
    ASSERT_NE(m_pSettings, nullptr);
    m_pDriver = new Tz5Ai(m_pSettings, false);
    m_pDriver->SetController(m_oCar.pVirtual);
    m_pDriver->SeedRandom(Tz5AiMgr::DriverSeed(Tz5AiMgr::c_uiDefaultSeed, 0));
    m_pDriver->Init();
    m_pDriver->Reset();
  }
  // One AI step and one physics sub-step.
  void Step() {
    m_pDriver->m_fSpeed = m_oCar.pVehicle->GetAbsForwardSpeed();
    m_pDriver->UpdateStateMachine();
    SubStep();
  }
  int State() const { return m_pDriver->GetCurrentStateId(); }
  static float Dt() { return Tz5AiMgr::StepDelta(true, 0); }
  // Makes the current projection say the track runs along `direction`.
  void SetTrackDirection(const Math::Vector3& direction) {
    m_pDriver->m_CurrentPathProjection.vTangent = direction;
    m_pDriver->m_CurrentPathProjection.bValid = true;
  }

  Tz5AISettings* m_pSettings = nullptr;
  Tz5Ai* m_pDriver = nullptr;
};

TEST_F(AiDriverTest, BuildsItsStatesAndStartsIdle) {
  MakeDriver();
  ASSERT_FALSE(HasFatalFailure());
  const struct {
    int id;
    const char* name;
    int parent;
  } states[] = {{0, "Idle", -1},       {7, "Driving_Idle", -1}, {1, "Countdown", -1},  {2, "Start", -1},
                {4, "Drive", -1},      {12, "HalfTurn", -1},    {11, "AirBorne", 4},   {5, "Normal_Driving", 4},
                {8, "Overtake", 4},    {10, "Defend", 4},       {9, "Attack", 4}};
  for (const auto& s : states) {
    const Game::AI::State* state = m_pDriver->GetStateMachine()->FindStateFromID(s.id);
    ASSERT_NE(state, nullptr) << s.name;
    EXPECT_STREQ(state->GetName().c_str(), s.name);
    EXPECT_EQ(state->GetParent()->GetID(), s.parent) << s.name;
  }
  // After the reset: Idle, no rank target, no predicted brake, no second
  // target; the brake held, no throttle.
  EXPECT_EQ(State(), 0);
  EXPECT_EQ(m_pDriver->m_iTargetRank, -1);
  EXPECT_EQ(m_pDriver->m_fBrakePredict, FLT_MAX);
  EXPECT_EQ(m_pDriver->m_fAvoidRatioA, 1.0f);
  EXPECT_EQ(m_pDriver->m_fAvoidRatioB, 1.0f);
  EXPECT_EQ(m_pDriver->m_fAvoidRatioC, 1.0f);
  EXPECT_EQ(m_oCar.pVirtual->GetHandbrake(), 1.0f);
  EXPECT_EQ(m_oCar.pVirtual->GetThrottleBrake(), 0.0f);
  // The footprint from the body's box (1.7 x 4.2): the width is the smaller.
  EXPECT_NEAR(m_pDriver->m_vFootprint.x, 1.7f, 0.1f);
  EXPECT_NEAR(m_pDriver->m_vFootprint.y, 4.2f, 0.1f);
  // Identifiers without a state change nothing.
  for (int id : {3, 6, 13, 42}) {
    EXPECT_EQ(m_pDriver->GoToState(id), nullptr);
    EXPECT_EQ(State(), 0);
  }
  for (int i = 0; i < 10; ++i) Step();
  EXPECT_EQ(State(), 0);
  EXPECT_EQ(m_oCar.pVirtual->GetHandbrake(), 1.0f);
  EXPECT_EQ(m_oCar.pVirtual->GetThrottleBrake(), 0.0f);
  // The start-phase delays come from the driver's own generator.
  EXPECT_GE(m_pDriver->m_fAttackDelay, 8.0f);
  EXPECT_LT(m_pDriver->m_fAttackDelay, 14.0f);
  EXPECT_GE(m_pDriver->m_fOvertakeDelay, 3.0f);
  EXPECT_LT(m_pDriver->m_fLaneReturnDuration, 8.0f);
}

TEST_F(AiDriverTest, CountdownRevsWithTheBrakeHeldThenDriveHandsOverToNormalDriving) {
  MakeDriver();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(m_pDriver->GoToState(Tz5Ai::E_STATE_COUNTDOWN), nullptr);
  EXPECT_EQ(m_oCar.pVirtual->GetHandbrake(), 1.0f);
  EXPECT_EQ(m_oCar.pVirtual->GetClutch(), 1.0f);
  for (int i = 0; i < 240; ++i) {
    Step();
    const float throttle = m_oCar.pVirtual->GetThrottleBrake();
    ASSERT_GE(throttle, 0.0f);
    ASSERT_LE(throttle, 1.0f);
    ASSERT_EQ(m_oCar.pVirtual->GetHandbrake(), 1.0f);
  }
  EXPECT_EQ(State(), Tz5Ai::E_STATE_COUNTDOWN);
  ASSERT_NE(m_pDriver->GoToState(Tz5Ai::E_STATE_DRIVE), nullptr);
  EXPECT_EQ(State(), Tz5Ai::E_STATE_NORMAL_DRIVING);
  EXPECT_EQ(m_pDriver->GetStateMachine()->GetPreviousState()->GetID(), Tz5Ai::E_STATE_DRIVE);
  EXPECT_EQ(m_oCar.pVirtual->GetHandbrake(), 0.0f);
  EXPECT_EQ(m_oCar.pVirtual->GetClutch(), 0.0f);
  // Without a track the commands are neutral.
  Step();
  EXPECT_EQ(State(), Tz5Ai::E_STATE_NORMAL_DRIVING);
  EXPECT_EQ(m_oCar.pVirtual->GetSteer(), 0.0f);
  EXPECT_EQ(m_oCar.pVirtual->GetThrottleBrake(), 0.0f);
}

TEST_F(AiDriverTest, StartGivesFullThrottleForTheStartDelay) {
  MakeDriver();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(m_pDriver->GoToState(Tz5Ai::E_STATE_START), nullptr);
  EXPECT_EQ(m_oCar.pVirtual->GetHandbrake(), 0.0f);
  int steps = 0;
  while (State() == Tz5Ai::E_STATE_START && steps < 1000) {
    Step();
    if (State() == Tz5Ai::E_STATE_START) {
      EXPECT_EQ(m_oCar.pVirtual->GetThrottleBrake(), 1.0f);
    }
    ++steps;
  }
  // "Start mode delay" (1 s) of steps, and the one that crosses it.
  EXPECT_EQ(steps, static_cast<int>(std::floor(1.0f / Dt())) + 1);
  EXPECT_EQ(State(), Tz5Ai::E_STATE_NORMAL_DRIVING);
}

TEST_F(AiDriverTest, FacingBackwardsTurnsBackAndReloads) {
  MakeDriver();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(m_pDriver->GoToState(Tz5Ai::E_STATE_DRIVE), nullptr);
  ASSERT_EQ(State(), Tz5Ai::E_STATE_NORMAL_DRIVING);
  // The car faces -Y; a track along +Y is behind it.
  const Math::Vector3 forward = m_pDriver->GetForwardAxis();
  ASSERT_LT(forward.y, -0.99f);
  SetTrackDirection(Math::Vector3(0.0f, 1.0f, 0.0f));
  int steps = 0;
  while (State() == Tz5Ai::E_STATE_NORMAL_DRIVING && steps < 1000) {
    m_pDriver->m_CurrentPathProjection.bValid = true;
    Step();
    ++steps;
  }
  EXPECT_EQ(State(), Tz5Ai::E_STATE_HALF_TURN);
  // "Anti reverse start" (0.5 s) facing backwards.
  EXPECT_NEAR(steps * Dt(), 0.5f, 2.0f * Dt());
  auto* drive = static_cast<Tz5DriveState*>(m_pDriver->GetStateMachine()->FindStateFromID(Tz5Ai::E_STATE_DRIVE));
  EXPECT_FLOAT_EQ(drive->m_fReverseTimer, -2.2f);
  // Without a track frame the half turn neither steers nor counts down.
  auto* halfTurn = static_cast<Tz5HalfTurn*>(m_pDriver->GetStateMachine()->FindStateFromID(Tz5Ai::E_STATE_HALF_TURN));
  EXPECT_FLOAT_EQ(halfTurn->m_fTimer, 1.5f);
  for (int i = 0; i < 10; ++i) Step();
  EXPECT_EQ(State(), Tz5Ai::E_STATE_HALF_TURN);
  EXPECT_FLOAT_EQ(halfTurn->m_fTimer, 1.5f);
  // Back in Normal_Driving, still backwards: the reload (2.2 s) then the
  // start delay again before the next half turn.
  m_pDriver->GoToState(Tz5Ai::E_STATE_NORMAL_DRIVING);
  steps = 0;
  while (State() == Tz5Ai::E_STATE_NORMAL_DRIVING && steps < 2000) {
    m_pDriver->m_CurrentPathProjection.bValid = true;
    Step();
    ++steps;
  }
  EXPECT_EQ(State(), Tz5Ai::E_STATE_HALF_TURN);
  EXPECT_NEAR(steps * Dt(), 2.7f, 2.0f * Dt());
}

TEST_F(AiDriverTest, DrivingIdleLeavesWithoutASpeedCap) {
  MakeDriver();
  ASSERT_FALSE(HasFatalFailure());
  m_pDriver->SetForcedMaxSpeed(0.0f);
  ASSERT_NE(m_pDriver->GoToState(Tz5Ai::E_STATE_DRIVING_IDLE), nullptr);
  Step();
  EXPECT_EQ(State(), Tz5Ai::E_STATE_DRIVING_IDLE);
  EXPECT_EQ(m_oCar.pVirtual->GetHandbrake(), 1.0f);
  m_pDriver->SetForcedMaxSpeed(-1.0f);
  Step();
  EXPECT_EQ(State(), Tz5Ai::E_STATE_NORMAL_DRIVING);
}

TEST_F(AiDriverTest, VehicleEventsClearTheProjection) {
  MakeDriver();
  ASSERT_FALSE(HasFatalFailure());
  SetTrackDirection(Math::Vector3(0.0f, 1.0f, 0.0f));
  Tz5VehicleEventRecord record;
  record.m_iGroup = 5;
  m_pDriver->OnVehicleEvent(&record, m_oCar.pVehicle);
  EXPECT_TRUE(m_pDriver->m_CurrentPathProjection.bValid);
  record.m_iGroup = Tz5Vehicle::E_GROUP_STATE;
  m_pDriver->OnVehicleEvent(&record, nullptr);
  EXPECT_TRUE(m_pDriver->m_CurrentPathProjection.bValid);
  m_pDriver->OnVehicleEvent(&record, m_oCar.pVehicle);
  EXPECT_FALSE(m_pDriver->m_CurrentPathProjection.bValid);
  EXPECT_EQ(m_pDriver->m_CurrentPathProjection.fDistance, FLT_MAX);
}

// ---- the manager ---------------------------------------------------------------------------------

class AiManagerTest : public AiDriverTest {
 protected:
  Tz5AiMgr* MakeManager(bool settings = true) {
    GameServices::Actor* actor = MakeActor("AI", Math::Vector3(0.0f, 0.0f, -60.0f));
    if (settings) Add<Tz5AISettings>(actor);
    m_pManagerActor = actor;
    return static_cast<Tz5AiMgr*>(Factory().CreateComponent(StringId("Tz5AiMgr"), actor, true));
  }
  GameServices::Actor* m_pManagerActor = nullptr;
};

TEST_F(AiManagerTest, NeedsItsSettingsAndGivesEachCarADriver) {
  {
    GameServices::Actor* actor = MakeActor("bare", Math::Vector3(0.0f, 0.0f, -70.0f));
    auto* manager = static_cast<Tz5AiMgr*>(Factory().CreateComponent(StringId("Tz5AiMgr"), actor, false));
    ASSERT_NE(manager, nullptr);
    GameServices::CreationDesc& desc = Factory().GetCreationDesc();
    EXPECT_EQ(manager->ComponentPostObjectInit(desc), 0x10000);
  }
  Tz5AiMgr* manager = MakeManager();
  ASSERT_NE(manager, nullptr);
  ASSERT_EQ(Tz5AiMgr::GetInstance(), manager);
  EXPECT_EQ(manager->GetPriority(), 9);
  MakeDrivenCar(Tz5Vehicle::E_CONTROL_AI, true, true, 0.0f);
  Car first = m_oCar;
  MakeDrivenCar(Tz5Vehicle::E_CONTROL_AI, true, true, 10.0f);
  Car second = m_oCar;
  Tz5AiBase* a = manager->AddVehicle(first.pVirtual, true);
  Tz5AiBase* b = manager->AddVehicle(second.pVirtual, false);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->GetIndex(), 0);
  EXPECT_EQ(b->GetIndex(), 1);
  EXPECT_TRUE(a->HasSharedSettings());
  EXPECT_EQ(manager->GetActiveDrivers().size(), 1);
  EXPECT_EQ(manager->GetInactiveDrivers().size(), 1);
  EXPECT_EQ(manager->FindDriver(first.pVehicle), a);
  EXPECT_EQ(manager->FindDriver(second.pVehicle), nullptr);
  // The race's events.
  manager->OnVehicleCountdown(first.pVehicle);
  EXPECT_EQ(a->GetCurrentStateId(), Tz5Ai::E_STATE_COUNTDOWN);
  manager->OnVehicleStart(first.pVehicle);
  EXPECT_EQ(a->GetCurrentStateId(), Tz5Ai::E_STATE_NORMAL_DRIVING);
  manager->OnVehicleRespawn(first.pVehicle, Math::M_MATRIX34_IDENTITY);
  EXPECT_EQ(a->GetCurrentStateId(), Tz5Ai::E_STATE_NORMAL_DRIVING);
  manager->OnVehicleFinish(first.pVehicle, true);
  EXPECT_EQ(a->GetForcedMaxSpeedValue(), 0.0f);
  // A dead motor sends the driver to Idle.
  first.pVehicle->SetMotorLife(-1.0f);
  ASSERT_EQ(manager->Manage(*m_pContext), 0);
  EXPECT_EQ(a->GetCurrentStateId(), Tz5Ai::E_STATE_IDLE);
  // A freed index goes to the next car before new ones are made.
  manager->RemoveVehicle(first.pVirtual);
  Tz5AiBase* again = manager->AddVehicle(first.pVirtual, true);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->GetIndex(), 0);
  manager->RemoveAll();
  EXPECT_TRUE(manager->GetActiveDrivers().empty());
  EXPECT_TRUE(manager->GetInactiveDrivers().empty());
}

TEST_F(AiManagerTest, NoMoreThanThirtyTwoDrivers) {
  Tz5AiMgr* manager = MakeManager();
  ASSERT_NE(manager, nullptr);
  MakeDrivenCar(Tz5Vehicle::E_CONTROL_AI);
  std::vector<Tz5AiBase*> drivers;
  for (int i = 0; i < Tz5AiMgr::c_iMaxVehicles; ++i) drivers.push_back(manager->AddVehicle(m_oCar.pVirtual, false));
  for (Tz5AiBase* driver : drivers) ASSERT_NE(driver, nullptr);
  EXPECT_EQ(drivers.back()->GetIndex(), 31);
  EXPECT_EQ(manager->AddVehicle(m_oCar.pVirtual, false), nullptr);
  EXPECT_EQ(manager->GetInactiveDrivers().size(), Tz5AiMgr::c_iMaxVehicles);
  manager->RemoveAll();
}

TEST_F(AiManagerTest, TheForecastSweepsCapsules) {
  Tz5AiMgr* manager = MakeManager();
  ASSERT_NE(manager, nullptr);
  // A 1.8 m wide car: capsule radius 1.8 * 0.5 * 1.2.
  EXPECT_NEAR(1.8f * 0.5f * manager->m_fWidthMargin, 1.08f, 1e-6f);
  // Two capsules of radius 1 on the Y axis 10 m apart, swept towards each
  // other: contact after 8 m, half way between the facing ends.
  const Math::Capsule a(Math::Vector3(0.0f, -1.0f, 0.0f), 1.0f, Math::Vector3(0.0f, 1.0f, 0.0f));
  const Math::Capsule b(Math::Vector3(0.0f, 11.0f, 0.0f), 1.0f, Math::Vector3(0.0f, 13.0f, 0.0f));
  float distance = -1.0f;
  Math::Vector3 point;
  ASSERT_TRUE(Tz5AiMgr::SweepCapsules(a, b, Math::Vector3(0.0f, 1.0f, 0.0f), 30.0f, distance, point));
  EXPECT_NEAR(distance, 8.0f, 1e-3f);
  EXPECT_NEAR(point.y, 10.0f, 1e-3f);
  EXPECT_FALSE(Tz5AiMgr::SweepCapsules(a, b, Math::Vector3(0.0f, 1.0f, 0.0f), 7.0f, distance, point));
  EXPECT_FALSE(Tz5AiMgr::SweepCapsules(a, b, Math::Vector3(1.0f, 0.0f, 0.0f), 30.0f, distance, point));
  // Two standing cars side by side at the same velocity (none) still get a
  // sweep: along the unit diagonal, never a zero direction.
  MakeDrivenCar(Tz5Vehicle::E_CONTROL_AI, true, true, 0.0f);
  Car first = m_oCar;
  MakeDrivenCar(Tz5Vehicle::E_CONTROL_AI, true, true, 2.0f);
  auto* da = static_cast<Tz5Ai*>(manager->AddVehicle(first.pVirtual, true));
  auto* db = static_cast<Tz5Ai*>(manager->AddVehicle(m_oCar.pVirtual, true));
  ASSERT_NE(da, nullptr);
  ASSERT_NE(db, nullptr);
  manager->m_bUseMinSweep = true;
  manager->m_fMinSweepDistance = 0.3f;
  EXPECT_TRUE(manager->AnticipateCollision(da, db));
  ASSERT_EQ(da->m_aCollisionCandidates.size(), 1);
  ASSERT_EQ(db->m_aCollisionCandidates.size(), 1);
  EXPECT_EQ(da->m_aCollisionCandidates[0].pOther, db);
  EXPECT_EQ(da->m_aCollisionCandidates[0].vContact, db->m_aCollisionCandidates[0].vContact);
  EXPECT_EQ(da->m_aCollisionCandidates[0].iOwnClass & (E_POINT_LEFT | E_POINT_RIGHT), E_POINT_LEFT);
  EXPECT_EQ(db->m_aCollisionCandidates[0].iOwnClass & (E_POINT_LEFT | E_POINT_RIGHT), E_POINT_RIGHT);
  manager->RemoveAll();
}

TEST_F(AiManagerTest, WatchingWrapsAroundTheActiveCars) {
  Tz5AiMgr* manager = MakeManager();
  ASSERT_NE(manager, nullptr);
  std::vector<Car> cars;
  for (int i = 0; i < 3; ++i) {
    MakeDrivenCar(Tz5Vehicle::E_CONTROL_AI, true, true, 6.0f * static_cast<float>(i));
    cars.push_back(m_oCar);
    ASSERT_NE(manager->AddVehicle(m_oCar.pVirtual, true), nullptr);
  }
  EXPECT_EQ(manager->m_iCurrentDriver, 0);
  manager->WatchPrevious();
  EXPECT_EQ(manager->m_iCurrentDriver, 2);
  auto* watched = static_cast<Tz5Ai*>(manager->GetActiveDrivers()[2]);
  EXPECT_TRUE(watched->m_bDisplayBorderPrediction);
  manager->WatchNext();
  EXPECT_EQ(manager->m_iCurrentDriver, 0);
  EXPECT_FALSE(watched->m_bDisplayBorderPrediction);
  manager->WatchNext();
  EXPECT_EQ(manager->m_iCurrentDriver, 1);
  // Handing the watched car to the human and back to the AI.
  manager->GiveToHuman(1);
  EXPECT_EQ(cars[1].pVehicle->GetControl(), Tz5Vehicle::E_CONTROL_HUMAN);
  EXPECT_FALSE(cars[1].pVirtual->IsEnabled());
  manager->GiveToAI(1);
  EXPECT_EQ(cars[1].pVehicle->GetControl(), Tz5Vehicle::E_CONTROL_AI);
  EXPECT_TRUE(cars[1].pVirtual->IsEnabled());
  // Without input the debug controls change nothing.
  manager->CheckSwitchHumanPlayer(*m_pContext);
  EXPECT_FALSE(manager->m_bSwitchCamMode);
  manager->RemoveAll();
}

TEST_F(AiManagerTest, TrainerTrackIdFromTheSelectiveLoadBits) {
  Tz5AiMgr* manager = MakeManager();
  ASSERT_NE(manager, nullptr);
  Core::Bitfield bits;
  Factory().SetSelectiveLoadId(bits);
  const String none = manager->GetTrainerTrackId();
  EXPECT_NE(std::string(none.c_str()).find("_-1"), std::string::npos) << none.c_str();
  bits.Set(0);
  Factory().SetSelectiveLoadId(bits);
  EXPECT_NE(std::string(manager->GetTrainerTrackId().c_str()).find("_1"), std::string::npos);
}

TEST_F(AiManagerTest, MultithreadedStepsGiveTheSameCommands) {
  Tz5AiMgr* manager = MakeManager();
  ASSERT_NE(manager, nullptr);
  std::vector<Car> cars;
  for (int i = 0; i < 4; ++i) {
    MakeDrivenCar(Tz5Vehicle::E_CONTROL_AI, true, true, 6.0f * static_cast<float>(i));
    cars.push_back(m_oCar);
    ASSERT_NE(manager->AddVehicle(m_oCar.pVirtual, true), nullptr);
  }
  auto run = [&](bool threaded) {
    GameServices::g_bUseMultiThreadAI.store(threaded);
    for (Tz5AiBase* driver : manager->GetActiveDrivers()) {
      driver->Reset();
      driver->SeedRandom(Tz5AiMgr::DriverSeed(manager->GetSeed(), driver->GetIndex()));
      driver->GoToState(Tz5Ai::E_STATE_COUNTDOWN);
    }
    std::vector<float> commands;
    for (int step = 0; step < 600; ++step) {
      if (step == 300)
        for (const Car& car : cars) manager->OnVehicleStart(car.pVehicle);
      EXPECT_EQ(manager->BeforePhysicsStep(*m_pContext), 0);
      for (const Car& car : cars) {
        commands.push_back(car.pVirtual->GetSteer());
        commands.push_back(car.pVirtual->GetThrottleBrake());
        commands.push_back(car.pVirtual->GetHandbrake());
      }
    }
    GameServices::g_bUseMultiThreadAI.store(false);
    return commands;
  };
  const std::vector<float> serial = run(false);
  // The threaded run on a pool of its own when the test has none.
  const bool ownPool = enki::TaskScheduler::GetInstance() == nullptr;
  if (ownPool) {
    ASSERT_EQ(enki::TaskScheduler::CreateInstance(), 0);
    enki::TaskScheduler::GetInstance()->Initialize(3, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0);
  }
  const std::vector<float> threaded = run(true);
  if (ownPool) {
    EXPECT_EQ(enki::TaskScheduler::DestroyInstance(), 0);
  }
  EXPECT_EQ(serial, threaded);
  // The countdown revved: some throttle was sent.
  float most = 0.0f;
  for (float value : serial) most = std::max(most, value);
  EXPECT_GT(most, 0.0f);
  manager->RemoveAll();
}

}  // namespace
}  // namespace Arvenne::Racing::Testing
