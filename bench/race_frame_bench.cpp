// One frame of a running race on the race stage of the sample data (the race's
// Manage: clock, distances of every entrant, ranking, respawn, deadline and
// end checks; then every car's race statistics' Manage: wrong way, speed, top
// speed), with 1, 16, 48 and 64 cars spread along the lap, beside an empty
// headless frame of the same engine (no level) in the same run. Goals: the
// race frame of 16 cars within 10 µs (processor time); the time per car at 48
// and at 64 cars at most 1.3 times that at 16; and no allocation in frames
// without race events (counted apart after the timings).
//
// The engine runs headless over the data folder as the tests run it. The
// race manager enters the level's car and 63 copies of it, each with a start
// position of its own on the grid (two lines on the start part); the race is
// prepared, taken to its Run state and through the start sequence by its own
// Manage until the cars are released; the cars are then put at their places
// along the lap, their track targets with them. Nothing is rendered once the
// race runs: the measured frames call only what a frame of the race calls.
//
// The race has 50 entrant slots: of 64 cars entered the first 50 race, and
// the times per car of that case are per car racing. The cars are put along
// the lap first entrant last (the ranking reverses the entrant order) and,
// in the "reversed" cases, first entrant first; every measured frame's
// ranking is checked against the places.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/malloc_counter.h"
#include "bench/min_ratio_reporter.h"
#include "bench/race_stage_cars.h"
#include "engine/core/events/event.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/game_state_manager.h"
#include "engine/game/level_chunk.h"
#include "engine/game/level_manager.h"
#include "engine/game/network_manager.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/actor_desc.h"
#include "engine/gameservices/object_factory.h"
#include "racing/race/race.h"
#include "racing/race/race_manager.h"
#include "racing/race/race_state_run.h"
#include "racing/race/race_stats.h"
#include "racing/race/run_states.h"
#include "racing/race/start_positions.h"
#include "racing/track/track_manager.h"
#include "racing/vehicle/vehicle.h"
#include "racing/vehicle/vehicle_physic_editor.h"
#include "tests/racing/racing_engine.h"

namespace Arvenne::Racing::Bench {
namespace {

namespace fs = std::filesystem;

constexpr int c_iMaxCars = 64;
// Where the cars are put once released: along the lap from 40 m on, at most
// 90 m apart and within 1,400 m, in two lines 3 m either side of the centre.
constexpr float c_fStartY = -880.0f;
constexpr float c_fFirstCarY = -800.0f;
constexpr float c_fCarSpacing = 90.0f;
constexpr float c_fCarsSpread = 1400.0f;

// The place of the `place`-th car from the back of `cars`.
Math::Vector3 CarPlace(int place, int cars) {
  const float spacing = std::min(c_fCarSpacing, c_fCarsSpread / float(cars));
  return {place % 2 == 0 ? -c_fLineOffset : c_fLineOffset, c_fFirstCarY + spacing * float(place), 0.1f};
}


// Counts the events sent "over the network" (every race event), then
// delivers them as the base does.
class CountingNetwork : public Game::NetworkManager {
 public:
  void SendEvent(GameServices::Actor* source, GameServices::Actor* target, const Core::Event& event,
                 const Game::NetworkEventSendingcondition& condition, bool timed) override {
    ++m_iEvents;
    Game::NetworkManager::SendEvent(source, target, event, condition, timed);
  }
  long m_iEvents = 0;
};

// The headless engine over the data folder, its log and user folders in a
// temporary folder of its own.
class Stage {
 public:
  Stage() {
    m_oBase = fs::temp_directory_path() / ("arvenne_race_frame_" + std::to_string(getpid()));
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
    m_xManager = Core::StrongPtr<BenchRaceManager>(new BenchRaceManager(c_iMaxCars));
    const Game::BaseObject::Desc desc(StringId("Tz5RaceManager"), Game::E_STACK_LEVEL_GAME);
    m_bReady = m_xManager->Create(&m_oEngine, &desc) == 0;
    if (Game::NetworkManager::CreateInstance() == 0) {
      m_pBaseNetwork = Game::NetworkManager::GetInstance();
      Game::NetworkManager::ReplaceInstance(&m_oNetwork);
    }
  }
  ~Stage() {
    if (m_pBaseNetwork != nullptr) {
      Game::NetworkManager::ReplaceInstance(m_pBaseNetwork);
      Game::NetworkManager::DestroyInstance();
    }
    m_xManager = Core::StrongPtr<BenchRaceManager>();
    m_oEngine.Destroy();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(m_oBase);
  }

  bool IsReady() const { return m_bReady; }
  void EmptyFrame() { m_pContext->RenderOneFrame(); }

  // Loads the stage (once) and prepares a race of `cars` cars, released
  // and spread along the lap, the first entrant at the back (or, when
  // `reversed`, at the front); false when something is missing.
  bool PrepareRace(int cars, bool reversed) {
    if (!m_bReady) return false;
    if (m_iCars == cars && m_bReversed == reversed) return true;
    m_iCars = 0;
    if (m_pRace == nullptr && !LoadLevel()) return m_bReady = false;
    m_xManager->Enter(cars);
    m_pRace->RestartRace();
    m_pRace->EnterRunState();
    auto* run = dynamic_cast<Tz5RaceStateRun*>(m_pRace->GetState(Tz5Race::E_STATE_RUN));
    if (run == nullptr) return m_bReady = false;
    // The start sequence at the frame time: 7 s of preparation, 3 s of
    // countdown, the release.
    for (int i = 0; i < 4000 && RunStateId(run) != 0; ++i) m_pRace->Manage(*m_pContext);
    if (RunStateId(run) != 0) return m_bReady = false;
    // Each released car that races at its place, its track target moved on
    // as far.
    Tz5TrackManager* track = Tz5TrackManager::GetInstance();
    m_aEntrants.clear();
    const int racing = std::min(cars, int(Tz5Race::c_iMaxEntrants));
    for (int i = 0; i < racing; ++i) {
      Tz5Vehicle* vehicle = m_xManager->Cars()[size_t(i)];
      const Math::Vector3 place = CarPlace(reversed ? racing - 1 - i : i, racing);
      vehicle->Teleport(place, Math::Quaternion(0.0f, 0.0f, 1.0f, 0.0f), 0.0f);
      track->MoveTarget(vehicle->GetTrackFollower(), place.y - c_fStartY);
      m_aEntrants.push_back({vehicle->GetRaceStats()});
    }
    for (int i = 0; i < 4; ++i) track->UpdateTargets(m_pContext->GetLastDeltaTime());
    // A few frames of the race so that its arrays have their sizes.
    for (int i = 0; i < 100; ++i) RaceFrame();
    m_iCars = cars;
    m_bReversed = reversed;
    return IsRankedByPlace();
  }

  // Whether the ranking follows the places along the lap, each entrant at
  // the position its place gives.
  bool IsRankedByPlace() const {
    const int racing = int(m_aEntrants.size());
    Tz5VehicleRaceStats* const* ranking = m_pRace->GetRanking();
    for (int p = 0; p < racing; ++p) {
      const int expected = m_bReversed ? p : racing - 1 - p;
      if (ranking[p] != m_aEntrants[size_t(expected)] || ranking[p]->GetPosition() != p) return false;
    }
    return true;
  }

  // What a frame of the running race runs.
  void RaceFrame() {
    m_pRace->Manage(*m_pContext);
    for (Tz5VehicleRaceStats* stats : m_aEntrants) stats->Manage(*m_pContext);
  }

  // What the frames worked on: entrants started and lost, and the remaining
  // distances of the first and last in the ranking.
  void PrintEntrants() const {
    int started = 0;
    int lost = 0;
    for (Tz5VehicleRaceStats* stats : m_aEntrants) {
      started += stats->IsStarted() ? 1 : 0;
      bool isLost = false;
      Tz5TrackManager::GetInstance()->IsTargetLost(stats->GetVehicle()->GetTrackFollower(), isLost);
      lost += isLost ? 1 : 0;
    }
    const int count = int(m_aEntrants.size());
    std::printf("  %-56s %9d\n", "entrants started", started);
    std::printf("  %-56s %9d\n", "entrants lost by the track (expected 0)", lost);
    if (count > 0)
      std::printf("  %-56s %9.1f %9.1f\n", "remaining distance of the first and last (m)",
                  m_pRace->GetRanking()[0]->GetPlayableRemainingDistance(),
                  m_pRace->GetRanking()[count - 1]->GetPlayableRemainingDistance());
  }

  long Events() const { return m_oNetwork.m_iEvents; }
  int Cars() const { return m_iCars; }
  int RacingCars() const { return int(m_aEntrants.size()); }
  Tz5Race* Race() const { return m_pRace; }

 private:
  static int RunStateId(const Tz5RaceStateRun* run) {
    const Tz5RunState* top = run->GetTopRunState();
    return top != nullptr ? top->GetStateID() : -1;
  }

  bool LoadLevel() {
    auto* levels = GameServices::LevelManager::GetEngineInstance();
    if (levels == nullptr || levels->SetNextLevel(String(c_pLevel)) != 0) return false;
    bool loaded = false;
    for (int frame = 0; frame < 3000 && !loaded; ++frame) {
      if (m_pContext->RenderOneFrame() != 0) return false;
      loaded = Test::IsLevelReady(*levels);
    }
    m_pRace = Tz5Race::GetCurrentRace();
    if (!loaded || m_pRace == nullptr || int(m_xManager->Cars().size()) != c_iMaxCars) return false;
    // The first load launches the race; nothing more is rendered after.
    for (int i = 0; i < 100 && TopStateId() != Tz5Race::E_STATE_INTRO; ++i) m_pContext->RenderOneFrame();
    return TopStateId() == Tz5Race::E_STATE_INTRO;
  }
  int TopStateId() const {
    const Game::GameState* top = m_pRace->GetStateManager()->GetTop();
    return top != nullptr ? top->GetStateID() : -1;
  }

  fs::path m_oBase;
  Test::RacingEngine m_oEngine;
  Tz5VehiclePhysicEditor m_oEditor;
  Game::GameContext* m_pContext = nullptr;
  Core::StrongPtr<BenchRaceManager> m_xManager;
  CountingNetwork m_oNetwork;
  Game::NetworkManager* m_pBaseNetwork = nullptr;
  Tz5Race* m_pRace = nullptr;
  std::vector<Tz5VehicleRaceStats*> m_aEntrants;
  int m_iCars = 0;
  bool m_bReversed = false;
  bool m_bReady = false;
};

Stage* g_pStage = nullptr;

// The reference: a frame of the same engine before any level is loaded.
void EmptyHeadlessFrame(benchmark::State& state) {
  for (auto _ : state) g_pStage->EmptyFrame();
}

void RaceFrame(benchmark::State& state) {
  if (!g_pStage->PrepareRace(int(state.range(0)), state.range(1) != 0)) {
    state.SkipWithError("the race stage could not be raced, or its ranking does not follow the places");
    return;
  }
  for (auto _ : state) g_pStage->RaceFrame();
  if (!g_pStage->IsRankedByPlace()) state.SkipWithError("the ranking does not follow the places");
}

// Registered in this order, and run in it: the empty frames come before
// the level is loaded.
BENCHMARK(EmptyHeadlessFrame)->Apply(Arvenne::Bench::RepeatedWithLeast)->Unit(benchmark::kMicrosecond);
BENCHMARK(RaceFrame)
    ->ArgNames({"cars", "reversed"})
    ->ArgsProduct({{1, 16, 48, 64}, {0, 1}})
    ->Apply(Arvenne::Bench::RepeatedWithLeast)
    ->Unit(benchmark::kMicrosecond);

// Race frames of 16 cars: their allocations, and the events sent meanwhile.
void CountAllocations(int frames) {
  constexpr int cars = 16;
  if (!g_pStage->PrepareRace(cars, false)) return;
  const long events = g_pStage->Events();
  const long before = Arvenne::Bench::MallocCount();
  for (int f = 0; f < frames; ++f) g_pStage->RaceFrame();
  const long made = Arvenne::Bench::MallocCount() - before;
  std::printf("\nallocations, %d race frames of %d cars (goal: none without race events)\n", frames, cars);
  std::printf("  %-56s %9ld\n", "race events sent", g_pStage->Events() - events);
  std::printf("  %-56s %9ld\n", "allocations", made);
  g_pStage->PrintEntrants();
}

}  // namespace
}  // namespace Arvenne::Racing::Bench

int main(int argc, char** argv) {
  using namespace Arvenne::Racing::Bench;
  benchmark::Initialize(&argc, argv);
  {
    Stage stage;
    if (!stage.IsReady()) {
      std::fprintf(stderr, "the headless engine did not start\n");
      return 1;
    }
    g_pStage = &stage;
    Arvenne::Bench::MinRatioReporter reporter(Arvenne::Bench::MinRatioReporter::Time::E_PROCESSOR, nullptr);
    reporter.AddRatio("RaceFrame/cars:1/reversed:0", "EmptyHeadlessFrame", "race frame, 1 car / empty headless frame");
    reporter.AddRatio("RaceFrame/cars:16/reversed:0", "EmptyHeadlessFrame",
                      "race frame, 16 cars / empty headless frame");
    const double racing64 = double(std::min(64, int(Arvenne::Racing::Tz5Race::c_iMaxEntrants)));
    reporter.AddRatioPerItem("RaceFrame/cars:48/reversed:0", 48, "RaceFrame/cars:16/reversed:0", 16,
                             "per car, 48 / 16 cars (goal <= 1.3)");
    reporter.AddRatioPerItem("RaceFrame/cars:64/reversed:0", racing64, "RaceFrame/cars:16/reversed:0", 16,
                             "per car racing, 64 (50 race) / 16 (goal <= 1.3)");
    reporter.AddRatioPerItem("RaceFrame/cars:48/reversed:1", 48, "RaceFrame/cars:16/reversed:1", 16,
                             "per car, 48 / 16 cars, reversed (goal <= 1.3)");
    reporter.AddRatioPerItem("RaceFrame/cars:64/reversed:1", racing64, "RaceFrame/cars:16/reversed:1", 16,
                             "per car racing, 64 (50 race) / 16, reversed (goal <= 1.3)");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios(nullptr);
    std::printf("  (goal: a race frame of 16 cars <= 10 us: see RaceFrame/cars:16/reversed:0_min)\n");
    CountAllocations(10000);
    g_pStage = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
