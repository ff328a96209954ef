// Car body damage, each figure beside its reference from the same run:
// - one impact on the sample lattice (2 × 4 × 1 m box, 4 × 8 × 2 voxels)
//   beside a loop that adds to every point's displacement;
// - the lattice relaxation (four passes) on the largest lattice a setup
//   file allows, 13 × 21 × 7 points, beside the same addition loop over it;
// - the breakables' frame with five parts beside the frame of a car without
//   parts.
// Goals: microseconds per call, no allocation.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "bench/malloc_counter.h"
#include "bench/min_ratio_reporter.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/host_path.h"
#include "engine/game/game_context.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/creation_desc.h"
#include "engine/gameservices/object_factory.h"
#include "engine/gameservices/physics/car_deformer.h"
#include "engine/gameservices/physics/shape_collider.h"
#include "engine/graphics/graph_node_chunk_pool.h"
#include "engine/lua/lua_script.h"
#include "racing/vehicle/vehicle_breakables.h"

using namespace Arvenne;

namespace {

// Files on a drive of their own, the factory, the node pool and a context.
struct World {
  World() {
    std::string pattern = (std::filesystem::temp_directory_path() / "arvenne_car_damage_XXXXXX").string();
    folder = mkdtemp(pattern.data());
    Core::FileSystemController::CreateInstance();
    const Core::PhysicalPath path = Core::HostPath::FromPosix(folder.c_str());
    Core::FileSystemController::GetInstance()->Mount(path, Core::E_DEFAULT);
    Core::FileSystemController::GetInstance()->AddAlias(Core::VirtualPath("TUNING:/"), path);
    Core::LuaScript::CreateGlobalInstance();
    Graphics::GraphNodeChunkPool::s_oInstance.Create();
    GameServices::ObjectFactory::CreateInstance();
    factory().RegisterComponent<GameServices::BoxCollider>(StringId("Bench"));
    factory().RegisterComponent<GameServices::CarDeformer>(StringId("Bench"));
    factory().RegisterComponent<Racing::Tz5VehicleBreakables>(StringId("Bench"));
  }
  ~World() {
    GameServices::ObjectFactory::DestroyInstance();
    Graphics::GraphNodeChunkPool::s_oInstance.Destroy();
    Core::LuaScript::DestroyGlobalInstance();
    Core::FileSystemController::DestroyInstance();
    std::filesystem::remove_all(folder);
  }
  static GameServices::ObjectFactory& factory() { return *GameServices::ObjectFactory::GetInstance(); }
  void Put(const std::string& name, const std::string& text) {
    std::ofstream(std::filesystem::path(folder) / name, std::ios::binary) << text;
  }
  template <class T>
  T* Add(GameServices::Actor* actor) {
    return static_cast<T*>(factory().CreateComponent(Core::TypeInfoTraits<T>::GetTypeInfo()->GetTypeName(), actor, false));
  }
  // A 2 × 4 × 1 m car body with a deformer of that grid, started.
  GameServices::CarDeformer* Deformer(int x, int y, int z) {
    Put("DEFORMER.LUA", "MeshParts = { DeformableNodes = { \"body\" } }\n"
                        "DeformerSetup = { DeformationLimit = 0.058, ForceMultiplicator = 0.015, ImpactForceMin = 20,"
                        " ImpactForceMax = 120, ForceDispersionPower = 9.065, MaxDisplacement = 0.209,"
                        " RegularGridXResolution = " + std::to_string(x) + ", RegularGridYResolution = " +
                            std::to_string(y) + ", RegularGridZResolution = " + std::to_string(z) + " }");
    GameServices::Actor* car = factory().CreateActor(String("car"), nullptr, false, GameServices::Actor::E_TYPE_CLASSIC);
    GameServices::Actor* body = factory().CreateActor(String("body"), car, false, GameServices::Actor::E_TYPE_CLASSIC);
    body->SetPos(Math::Vector3(0.0f, 0.0f, 0.5f));
    Add<GameServices::BoxCollider>(body)->SetSize(Math::Vector3(2.0f, 4.0f, 1.0f));
    GameServices::CarDeformer* deformer = Add<GameServices::CarDeformer>(car);
    deformer->SetDeformerCFG(String("TUNING:/DEFORMER.LUA"));
    GameServices::CreationDesc desc;
    deformer->ComponentPostObjectInit(desc);
    deformer->ComponentStart(context);
    return deformer;
  }

  std::string folder;
  Game::GameContext context;
};

void Allocations(benchmark::State& state, long before) {
  state.counters["allocs/call"] = benchmark::Counter(double(Bench::MallocCount() - before) /
                                                     double(std::max<int64_t>(state.iterations(), 1)));
}

void BM_ApplyImpact(benchmark::State& state) {
  World world;
  GameServices::CarDeformer* deformer = world.Deformer(4, 8, 2);
  GameServices::ImpactEntry impact;
  impact.m_vPosition = Math::Vector3(0.3f, -2.1f, 0.5f);
  impact.m_vDirection = Math::Vector3(0.0f, 1.0f, 0.0f);
  impact.m_fForce = 50.0f;
  int calls = 0;
  const long before = Bench::MallocCount();
  for (auto _ : state) {
    benchmark::DoNotOptimize(deformer->ApplyImpact(&impact));
    // Budgets run out: start again from an intact car now and then.
    if ((++calls & 255) == 0) deformer->Repair();
  }
  Allocations(state, before);
}

// The reference: one addition per lattice point, as many points as the
// sample lattice has.
void AddLoop(benchmark::State& state, int points) {
  std::vector<float> displacement(static_cast<size_t>(points), 0.0f);
  const long before = Bench::MallocCount();
  for (auto _ : state) {
    for (float& d : displacement) d += 0.001f;
    benchmark::DoNotOptimize(displacement.data());
    benchmark::ClobberMemory();
  }
  Allocations(state, before);
}
void BM_AddLoopSample(benchmark::State& state) { AddLoop(state, 5 * 9 * 3); }
void BM_AddLoopLargest(benchmark::State& state) { AddLoop(state, 13 * 21 * 7); }

void BM_ClothRelaxationLargest(benchmark::State& state) {
  World world;
  GameServices::CarDeformer* deformer = world.Deformer(12, 20, 6);
  deformer->ApplyRandomDamages(20);
  GameServices::ImpactEntry impact;
  impact.m_vPosition = Math::Vector3(0.0f, -2.1f, 0.5f);
  impact.m_vDirection = Math::Vector3(0.0f, 1.0f, 0.0f);
  impact.m_fForce = 3000.0f;
  deformer->ApplyImpact(&impact);
  const long before = Bench::MallocCount();
  for (auto _ : state) deformer->ApplyClothConstraints();
  Allocations(state, before);
}

constexpr const char* c_szFiveParts = R"(Breakables = {
  A = { VehicleRoot = "car", CollisionLocation = 2, States = { { Type = 0, ElementName = "a" }, { Type = 1, ElementName = "a" } } },
  B = { VehicleRoot = "car", CollisionLocation = 3, States = { { Type = 0, ElementName = "b" }, { Type = 1, ElementName = "b" } } },
  C = { VehicleRoot = "car", CollisionLocation = 3, States = { { Type = 0, ElementName = "c" }, { Type = 2, ElementName = "c", Mass = 2, JointType = 0 } } },
  D = { VehicleRoot = "car", CollisionLocation = 4, States = { { Type = 0, ElementName = "d" }, { Type = 2, ElementName = "d", Mass = 1, JointType = 0 } } },
  E = { VehicleRoot = "car", CollisionLocation = 5, States = { { Type = 0, ElementName = "e" }, { Type = 2, ElementName = "e", Mass = 1, JointType = 0 } } },
})";

void BreakablesManage(benchmark::State& state, bool withParts) {
  World world;
  world.Put("PARTS.LUA", withParts ? c_szFiveParts : "Breakables = { }");
  GameServices::Actor* car = World::factory().CreateActor(String("car"), nullptr, false, GameServices::Actor::E_TYPE_CLASSIC);
  for (const char* node : {"a", "b", "c", "d", "e"})
    World::factory().CreateActor(String(node), car, false, GameServices::Actor::E_TYPE_CLASSIC);
  Racing::Tz5VehicleBreakables* breakables = world.Add<Racing::Tz5VehicleBreakables>(car);
  breakables->m_sBreakablesFile = "TUNING:/PARTS.LUA";
  breakables->Link(nullptr, nullptr);
  if (breakables->LoadFiles() != 0) {
    state.SkipWithError("the parts do not load");
    return;
  }
  for (const auto& entry : breakables->GetParts()) {
    entry.second->SetOwner(breakables);
    entry.second->Bind(car->GetNode(), &breakables->GetParts());
    entry.second->ResetToFirstState();
  }
  const long before = Bench::MallocCount();
  for (auto _ : state) benchmark::DoNotOptimize(breakables->Manage(world.context));
  Allocations(state, before);
}
void BM_BreakablesManageFiveParts(benchmark::State& state) { BreakablesManage(state, true); }
void BM_BreakablesManageEmpty(benchmark::State& state) { BreakablesManage(state, false); }

BENCHMARK(BM_ApplyImpact)->Apply(Bench::RepeatedWithLeast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddLoopSample)->Apply(Bench::RepeatedWithLeast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClothRelaxationLargest)->Apply(Bench::RepeatedWithLeast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddLoopLargest)->Apply(Bench::RepeatedWithLeast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BreakablesManageFiveParts)->Apply(Bench::RepeatedWithLeast)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BreakablesManageEmpty)->Apply(Bench::RepeatedWithLeast)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  Bench::MinRatioReporter reporter(Bench::MinRatioReporter::Time::E_PROCESSOR, "allocs/call");
  reporter.AddRatio("BM_ApplyImpact", "BM_AddLoopSample", "one impact / additions over the sample lattice");
  reporter.AddRatio("BM_ClothRelaxationLargest", "BM_AddLoopLargest",
                    "four relaxation passes / additions over 13 x 21 x 7 points");
  reporter.AddRatio("BM_BreakablesManageFiveParts", "BM_BreakablesManageEmpty",
                    "breakables frame, five parts / no part");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios("allocations per call (goal 0)");
  benchmark::Shutdown();
  return 0;
}
