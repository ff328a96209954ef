// The race stage of the sample data simulated headless, whole frames (physics
// steps with their cars, the race, the track), with 1 and with 16 cars
// driving at full throttle, on 1, 2 and the engine's default number of
// threads, side by side in one run: simulated seconds per elapsed second and
// processor seconds (all threads of the process) per simulated second.
// Goals: the default count at least as fast as one thread with 1 car, and
// with no more than 1.3x its processor time; 16 cars at least 2x faster on 4
// threads than on 1 where 4 cores are free (a machine with fewer free cores
// cannot show it). Last, the processor time of the idle pool over 2 s (goal:
// under 1% of a core).
//
// The set-up is the race frame benchmark's: the engine headless over the
// data folder, the race manager entering the level's car and 15 copies of
// it, the race taken through its start sequence until the cars are
// released. Each run then puts its cars back at their places along the lap
// and simulates the same frames, so every thread count runs the same race;
// the runs alternate, three of each, and the least disturbed is kept.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/race_stage_cars.h"
#include "engine/core/tasks/task_scheduler.h"
#include "engine/core/thread_config.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/game_state_manager.h"
#include "engine/game/level_chunk.h"
#include "engine/game/level_manager.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/actor_desc.h"
#include "engine/gameservices/object_factory.h"
#include "engine/gameservices/physics/rigid_body.h"
#include "engine/physics/physics_actor.h"
#include "engine/module/core_module.h"
#include "racing/controls/input_filter.h"
#include "racing/race/race.h"
#include "racing/race/race_manager.h"
#include "racing/race/race_state_run.h"
#include "racing/race/race_stats.h"
#include "racing/race/run_states.h"
#include "racing/race/start_positions.h"
#include "racing/track/track_manager.h"
#include "racing/vehicle/vehicle.h"
#include "racing/vehicle/vehicle_physic_editor.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "tests/racing/racing_engine.h"

namespace Arvenne::Racing::Bench {
namespace {

namespace fs = std::filesystem;

constexpr int c_iMaxCars = 16;
constexpr float c_fStartY = -880.0f;
constexpr float c_fFirstCarY = -800.0f;
constexpr float c_fCarSpacing = 90.0f;
// Simulated time of one run, and runs of each case.
constexpr float c_fRunSeconds = 4.0f;
constexpr int c_iRuns = 3;

Math::Vector3 CarPlace(int car) {
  return {car % 2 == 0 ? -c_fLineOffset : c_fLineOffset, c_fFirstCarY + c_fCarSpacing * float(car), 0.1f};
}

// Full throttle, straight ahead.
class FullThrottle : public Tz5InputFilter {
 public:
  float GetSteer(uint8_t) override { return 0.0f; }
  float GetRawSteer(uint8_t) override { return 0.0f; }
  float GetAccelerator(uint8_t) override { return 1.0f; }
  float GetBrake(uint8_t) override { return 0.0f; }
  float GetClutch(uint8_t) override { return 0.0f; }
  float GetHandbrake(uint8_t) override { return 0.0f; }
};


double Seconds(const timespec& t) { return double(t.tv_sec) + double(t.tv_nsec) * 1e-9; }

double WallSeconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return Seconds(t);
}

// Processor time of every thread of the process.
double ProcessorSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

Physics::Actor* Chassis(const Tz5Vehicle* vehicle) {
  auto* body = vehicle->GetOwner()->GetComponent<GameServices::RigidBody>();
  return body != nullptr ? body->GetPhysicActor(0) : nullptr;
}

class Stage {
 public:
  explicit Stage(int cars) : m_iCars(cars) {
    m_oBase = fs::temp_directory_path() / ("arvenne_race_threads_" + std::to_string(getpid()));
    fs::create_directories(m_oBase / "work");
    fs::create_directories(m_oBase / "documents");
    fs::current_path(m_oBase / "work");
    setenv("XDG_DATA_HOME", (m_oBase / "documents").c_str(), 1);
    Game::GameEngine::SetName("HYL9");
    Game::GameEngine::SetVersionName("HYL9 v1.0");
    m_bReady = Test::StartOverData(m_oEngine, m_oEditor, ARVENNE_DATA_DIR) == 0;
    m_pContext = m_oEngine.GetGameContext();
    m_bReady = m_bReady && m_pContext != nullptr;
    if (!m_bReady) return;
    m_xManager = Core::StrongPtr<BenchRaceManager>(new BenchRaceManager(cars));
    const Game::BaseObject::Desc desc(StringId("Tz5RaceManager"), Game::E_STACK_LEVEL_GAME);
    m_bReady = m_xManager->Create(&m_oEngine, &desc) == 0 && LoadAndRelease();
  }
  ~Stage() {
    for (Tz5Vehicle* vehicle : m_xManager.Get() != nullptr ? m_xManager->Cars() : std::vector<Tz5Vehicle*>())
      if (TZ5VehicleSDK* sdk = vehicle->GetVehicleSDK()) sdk->SetController(nullptr);
    m_xManager = Core::StrongPtr<BenchRaceManager>();
    m_oEngine.Destroy();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(m_oBase);
  }

  bool IsReady() const { return m_bReady; }

  // One run: the cars at their places, at rest, then whole frames for the
  // run's simulated time. Elapsed and processor seconds, and simulated
  // seconds.
  void Run(double& wall, double& processor, double& simulated) {
    Tz5TrackManager* track = Tz5TrackManager::GetInstance();
    for (int i = 0; i < m_iCars; ++i) {
      Tz5Vehicle* vehicle = m_xManager->Cars()[size_t(i)];
      const Math::Vector3 place = CarPlace(i);
      vehicle->Teleport(place, Math::Quaternion(0.0f, 0.0f, 1.0f, 0.0f), 0.0f);
      if (TZ5VehicleSDK* sdk = vehicle->GetVehicleSDK()) sdk->SetVehicleSpeed(0.0f);
      if (Physics::Actor* body = Chassis(vehicle)) body->SetLinearVelocity(Math::Vector3(0.0f, 0.0f, 0.0f));
      track->MoveTarget(vehicle->GetTrackFollower(), place.y - c_fStartY);
      if (TZ5VehicleSDK* sdk = vehicle->GetVehicleSDK()) sdk->SetController(&m_aThrottle[i]);
    }
    m_pContext->RenderOneFrame();
    simulated = 0.0;
    const double wall0 = WallSeconds();
    const double processor0 = ProcessorSeconds();
    while (simulated < c_fRunSeconds) {
      m_pContext->RenderOneFrame();
      simulated += double(m_pContext->GetLastDeltaTime());
    }
    wall = WallSeconds() - wall0;
    processor = ProcessorSeconds() - processor0;
  }

 private:
  int TopStateId() const {
    const Game::GameState* top = m_pRace->GetStateManager()->GetTop();
    return top != nullptr ? top->GetStateID() : -1;
  }

  bool LoadAndRelease() {
    auto* levels = GameServices::LevelManager::GetEngineInstance();
    if (levels == nullptr || levels->SetNextLevel(String(c_pLevel)) != 0) return false;
    bool loaded = false;
    for (int frame = 0; frame < 3000 && !loaded; ++frame) {
      if (m_pContext->RenderOneFrame() != 0) return false;
      loaded = Test::IsLevelReady(*levels);
    }
    m_pRace = Tz5Race::GetCurrentRace();
    if (!loaded || m_pRace == nullptr || int(m_xManager->Cars().size()) != m_iCars) return false;
    for (int i = 0; i < 100 && TopStateId() != Tz5Race::E_STATE_INTRO; ++i) m_pContext->RenderOneFrame();
    if (TopStateId() != Tz5Race::E_STATE_INTRO) return false;
    m_pRace->EnterRunState();
    auto* run = dynamic_cast<Tz5RaceStateRun*>(m_pRace->GetState(Tz5Race::E_STATE_RUN));
    if (run == nullptr) return false;
    // Through the start sequence (preparation and countdown) to the release.
    for (int i = 0; i < 4000; ++i) {
      const Tz5RunState* top = run->GetTopRunState();
      if (top != nullptr && top->GetStateID() == 0) return true;
      m_pContext->RenderOneFrame();
    }
    return false;
  }

  fs::path m_oBase;
  Test::RacingEngine m_oEngine;
  Tz5VehiclePhysicEditor m_oEditor;
  Game::GameContext* m_pContext = nullptr;
  Core::StrongPtr<BenchRaceManager> m_xManager;
  Tz5Race* m_pRace = nullptr;
  FullThrottle m_aThrottle[c_iMaxCars];
  int m_iCars;
  bool m_bReady = false;
};

struct Case {
  uint32_t uiThreads;
  double fWall = 1e30;       // least elapsed seconds of its runs
  double fProcessor = 1e30;  // least processor seconds of its runs
  double fSimulated = 0.0;
};

// The thread counts of one car count, in a process of its own (the engine
// starts once per process); its table rows on the standard output.
int RunCars(int cars) {
  Stage stage(cars);
  if (!stage.IsReady()) {
    std::fprintf(stderr, "the race stage could not be raced with %d cars\n", cars);
    return 1;
  }
  enki::TaskScheduler* scheduler = enki::TaskScheduler::GetInstance();
  const Core::SchedulerParameters parameters = Core::CoreModule::GetSchedulerParameters(*GetArvenneThreadConfig());
  // The engine started with its default count; it is the largest run here,
  // so what was sized from it at start-up stays large enough.
  const uint32_t defaultThreads = scheduler->GetNumTaskThreads();
  std::vector<Case> cases{Case{1}, Case{2}};
  if (defaultThreads > 4) cases.push_back(Case{4});
  if (defaultThreads > 2) cases.push_back(Case{defaultThreads});
  for (int run = 0; run < c_iRuns; ++run) {
    for (Case& c : cases) {
      scheduler->Initialize(c.uiThreads, parameters.uiCoreMask, parameters.uiSecondCoreMask, parameters.iSetting,
                            parameters.uiExtraThreadCount);
      double wall = 0.0, processor = 0.0, simulated = 0.0;
      stage.Run(wall, processor, simulated);
      c.fWall = std::min(c.fWall, wall);
      c.fProcessor = std::min(c.fProcessor, processor);
      c.fSimulated = simulated;
    }
  }
  const Case& one = cases[0];
  for (const Case& c : cases) {
    const double speed = c.fSimulated / c.fWall;
    const double cost = c.fProcessor / c.fSimulated;
    std::printf("  %-5d %-8u %18.2f %22.4f %14.2f %14.2f\n", cars, c.uiThreads, speed, cost,
                speed / (one.fSimulated / one.fWall), cost / (one.fProcessor / one.fSimulated));
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace
}  // namespace Arvenne::Racing::Bench

int main(int argc, char** argv) {
  using namespace Arvenne::Racing::Bench;
  // Takes (and ignores) the flags the benchmark runner gives every program.
  benchmark::Initialize(&argc, argv);
  std::printf("race stage, whole frames, %.1f simulated s per run (least of %d runs)\n", double(c_fRunSeconds),
              c_iRuns);
  std::printf("  %-5s %-8s %18s %22s %14s %14s\n", "cars", "threads", "simulated s / s", "processor s / sim. s",
              "speed vs 1", "processor vs 1");
  std::fflush(stdout);
  int failed = 0;
  for (int cars : {1, c_iMaxCars}) {
    const pid_t child = fork();
    if (child == 0) {
      // The engine's log goes to the error stream, the table to the output.
      std::_Exit(RunCars(cars));
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) ++failed;
  }
  std::printf("  goals: 1 car at the default count: speed vs 1 >= 1.0, processor vs 1 <= 1.3;\n"
              "         16 cars on 4 threads: speed vs 1 >= 2.0 where 4 cores are free (%u logical processors here)\n",
              std::thread::hardware_concurrency());

  // The idle pool at the engine's count: every worker asleep, nothing added.
  const Arvenne::Core::SchedulerParameters parameters =
      Arvenne::Core::CoreModule::GetSchedulerParameters(*Arvenne::GetArvenneThreadConfig());
  enki::TaskScheduler::CreateInstance();
  enki::TaskScheduler* scheduler = enki::TaskScheduler::GetInstance();
  scheduler->Initialize(parameters.uiThreadCount, parameters.uiCoreMask, parameters.uiSecondCoreMask,
                        parameters.iSetting, parameters.uiExtraThreadCount);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  const double idle0 = ProcessorSeconds();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  const double idle = ProcessorSeconds() - idle0;
  std::printf("idle pool of %u threads over 2 s: %.3f%% of a core (goal < 1%%)\n", scheduler->GetNumTaskThreads(),
              idle / 2.0 * 100.0);
  enki::TaskScheduler::DestroyInstance();
  benchmark::Shutdown();
  return failed == 0 ? 0 : 1;
}
