// The physics debug view over the vehicle test level, in one run: the scene's
// RenderDebug (every actor, static and dynamic, drawn into the recording
// instance of the debug drawing) against walking the same actors and their
// shapes' bounds alone, in microseconds per call.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/min_ratio_reporter.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/level_manager.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "engine/graphics/render_utils_recorder.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_engine.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/physics_shape.h"
#include "racing/vehicle/vehicle_physic_editor.h"
#include "tests/racing/racing_engine.h"

namespace Arvenne::Racing::Bench {
namespace {

namespace fs = std::filesystem;

constexpr const char* c_pLevel = "DATA:/LEVELS/VEHICLETEST/VEHICLETEST.QLM";

// The engine started over the sample data with the level loaded, in a
// temporary folder of its own.
class Level {
 public:
  Level() {
    m_oBase = fs::temp_directory_path() / ("arvenne_physics_debug_" + std::to_string(getpid()));
    fs::create_directories(m_oBase / "work");
    fs::create_directories(m_oBase / "documents");
    fs::current_path(m_oBase / "work");
    setenv("XDG_DATA_HOME", (m_oBase / "documents").c_str(), 1);
    Game::GameEngine::SetName("HYL9");
    Game::GameEngine::SetVersionName("HYL9 v1.0");
    m_bReady = Test::StartOverData(m_oEngine, m_oEditor, ARVENNE_DATA_DIR) == 0;
    Game::GameContext* context = m_oEngine.GetGameContext();
    auto* levels = GameServices::LevelManager::GetEngineInstance();
    m_bReady = m_bReady && context != nullptr && levels != nullptr && levels->SetNextLevel(String(c_pLevel)) == 0;
    bool loaded = false;
    for (int frame = 0; m_bReady && frame < 3000 && !loaded; ++frame) {
      m_bReady = context->RenderOneFrame() == 0;
      loaded = Test::IsLevelReady(*levels);
    }
    m_bReady = m_bReady && loaded;
    GameServices::PhysicsManager* physics = GameServices::PhysicsManager::GetInstance();
    m_pScene = m_bReady && physics != nullptr ? physics->GetScene() : nullptr;
    m_bReady = m_pScene != nullptr && m_pScene->GetEngine() != nullptr;
    if (m_bReady) m_pScene->GetEngine()->SetTypeFilter(Physics::Engine::E_SHOW_ALL);
  }
  ~Level() {
    m_oEngine.Destroy();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(m_oBase);
  }

  bool IsReady() const { return m_bReady; }
  Physics::Scene& GetScene() { return *m_pScene; }

 private:
  fs::path m_oBase;
  Test::RacingEngine m_oEngine;
  Tz5VehiclePhysicEditor m_oEditor;
  Physics::Scene* m_pScene = nullptr;
  bool m_bReady = false;
};

Level* g_pLevel = nullptr;

void RenderDebugIntoRecorder(benchmark::State& state) {
  Graphics::ScopedRenderUtilsRecorder recorder;
  Physics::Scene& scene = g_pLevel->GetScene();
  int primitives = 0;
  for (auto _ : state) {
    recorder->Clear();
    scene.RenderDebug(false, Math::Vector3(0.0f, 0.0f, 0.0f));
    primitives = recorder->GetPrimitives().size();
    benchmark::DoNotOptimize(primitives);
  }
  state.counters["primitives"] = double(primitives);
}
BENCHMARK(RenderDebugIntoRecorder)->Unit(benchmark::kMicrosecond)->Apply(Arvenne::Bench::RepeatedWithLeast);

void WalkActors(benchmark::State& state) {
  Physics::Scene& scene = g_pLevel->GetScene();
  for (auto _ : state) {
    float sum = 0.0f;
    for (Physics::Actor* actor : scene.GetActors()) {
      sum += actor->GetWorldPositionDirectly().x;
      for (Physics::Shape* shape : actor->GetShapes()) sum += shape->GetWorldBounds().max.z;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["actors"] = double(scene.GetActors().size());
}
BENCHMARK(WalkActors)->Unit(benchmark::kMicrosecond)->Apply(Arvenne::Bench::RepeatedWithLeast);

}  // namespace
}  // namespace Arvenne::Racing::Bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Arvenne::Racing::Bench::Level level;
  if (!level.IsReady()) {
    std::printf("the vehicle test level did not load: nothing measured\n");
    return 0;
  }
  Arvenne::Racing::Bench::g_pLevel = &level;
  Arvenne::Bench::MinRatioReporter reporter(Arvenne::Bench::MinRatioReporter::Time::E_PROCESSOR, nullptr);
  reporter.AddRatio("RenderDebugIntoRecorder", "WalkActors", "RenderDebug into a recorder / walking the actors");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios(nullptr);
  benchmark::Shutdown();
  Arvenne::Racing::Bench::g_pLevel = nullptr;
  return 0;
}
