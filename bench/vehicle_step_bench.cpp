// One car's full physics sub-step as the physics manager runs it - the
// vehicle component's before-step (wheel rays, inputs, heat, grip, the drive
// update, the body commands), the scene's step, its after-step - for 1 and 8
// cars driving on a ground box, beside the drive update alone on the same
// cars in the same states, in the same run. Goal: at most 20 µs per car and
// sub-step (processor time), and no allocation in a step. The reference
// runs the drive model's update of each car on the same warm cars, without
// the wheel rays, the component's work, the body commands or the scene.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/interleaved_runs.h"
#include "bench/malloc_counter.h"
#include "bench/min_ratio_reporter.h"
#include "engine/core/clock.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component_catalogue.h"
#include "engine/gameservices/object_factory.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "engine/gameservices/physics/rigid_body.h"
#include "engine/gameservices/physics/shape_collider.h"
#include "engine/graphics/graph_node_chunk_pool.h"
#include "engine/lua/lua_script.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_scene.h"
#include "racing/vehicle/physic_wheel.h"
#include "racing/vehicle/tyre_grip.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "racing/vehicledrive/vehicle_drive4w.h"
#include "racing/vehicledrive/vehicle_friction.h"
#include "racing/vehicledrive/vehicle_update.h"
#include "tests/engine/resource/resource_test_files.h"

namespace {

using namespace Arvenne;
using namespace Arvenne::Racing;
using GameServices::Actor;
using Math::Vector3;
using Dyn = PxVehicleDriveDynData;

constexpr float c_fStartY = 1800.0f;
constexpr float c_fTurnBackY = -1800.0f;
constexpr float c_fCruise = 20.0f;  // m/s

// Cars on a ground box 200 × 4000 m (top at z = 0) in a physics manager's
// scene, each a dynamic box body with the vehicle component and four wheels,
// started by its own Start, then driven a while so that the drive, the
// contacts and the scene are warm.
class Track {
 public:
  explicit Track(int cars) {
    const std::string tuning = "for a = 0, 31 do for b = a, 31 do Physic.SetCollisionGroupPair(a, b, true) end end";
    m_oFiles.Add("TUNING:/PHYSIC.LUA", Test::Bytes(tuning.begin(), tuning.end()));
    Core::LuaScript::CreateGlobalInstance();
    Graphics::GraphNodeChunkPool::s_oInstance.Create();
    m_oClock.Create();
    m_oClock.SetFixedFrameTime(16);
    m_oClock.FrameTick(0.0f, 0.0f);
    Core::SetClock(&m_oClock);
    GameServices::PhysicsManagerDesc desc;
    desc.m_oSceneDesc.m_vGravity = Vector3(0.0f, 0.0f, -9.81f);
    GameServices::PhysicsManager::CreateInstance(desc);
    GameServices::ObjectFactory::CreateInstance();
    GameServices::ObjectFactory& factory = Factory();
    factory.GetCreationDesc().m_pPhysicsManager = GameServices::PhysicsManager::GetInstance();
    GameServices::ComponentCatalogue::RegisterAll(&factory);
    factory.RegisterComponent<Tz5PhysicWheel>(StringId("Racing"));
    factory.RegisterComponent<Tz5TyreGrip>(StringId("Racing"));
    factory.RegisterComponent<TZ5VehicleSDK>(StringId("Racing"));

    MakeBody("ground", Vector3(0.0f, 0.0f, -0.5f), Vector3(200.0f, 4000.0f, 1.0f), 0);
    for (int i = 0; i < cars; ++i) MakeCar(Vector3(4.0f * static_cast<float>(i) - 14.0f, c_fStartY, 0.35f));
    // Settle, then drive up to speed with a gentle weave.
    for (int step = 0; step < 240; ++step) SubStep();
    for (TZ5VehicleSDK* car : m_aCars) car->SetVehicleSpeed(c_fCruise);
    for (int step = 0; step < 240; ++step) {
      Drive();
      SubStep();
    }
  }

  ~Track() {
    for (Actor* car : m_aCarActors) car->Stop();
    GameServices::ObjectFactory::DestroyInstance();
    GameServices::PhysicsManager::DestroyInstance();
    Core::SetClock(nullptr);
    m_oClock.Destroy();
    Graphics::GraphNodeChunkPool::s_oInstance.Destroy();
    Core::LuaScript::DestroyGlobalInstance();
  }

  bool Ready() const {
    for (const TZ5VehicleSDK* car : m_aCars)
      if (car->GetDrive() == nullptr) return false;
    return !m_aCars.empty();
  }

  // The inputs of the coming step: part throttle and a slow weave.
  void Drive() {
    const float steer = 0.15f * std::sin(0.004f * static_cast<float>(m_iStep++));
    for (TZ5VehicleSDK* car : m_aCars) {
      Dyn& dyn = car->GetDrive()->m_driveDynData;
      dyn.setAnalogInput(Dyn::eANALOG_INPUT_ACCEL, 0.4f);
      dyn.setAnalogInput(Dyn::eANALOG_INPUT_STEER_RIGHT, steer > 0.0f ? steer : 0.0f);
      dyn.setAnalogInput(Dyn::eANALOG_INPUT_STEER_LEFT, steer < 0.0f ? -steer : 0.0f);
    }
  }

  // One sub-step as the physics manager runs it. The manager empties the
  // scene's list of moved bodies once it has placed their actors, every frame;
  // without frames, every sub-step does (else the list would grow).
  void SubStep() {
    Physics::Scene* scene = Manager().GetScene();
    for (TZ5VehicleSDK* car : m_aCars) car->BeforePhysicsStep(m_oContext);
    scene->SimulateAConstantStep(Manager().GetStepLength());
    for (TZ5VehicleSDK* car : m_aCars) car->AfterPhysicsStep(m_oContext);
    scene->ClearModifiedActors();
  }

  // The drive update of every car, as the component calls it, and nothing else.
  void DriveUpdates() {
    const Vector3 gravity(0.0f, 0.0f, -(9.8f + 10.0f));
    for (size_t i = 0; i < m_aCars.size(); ++i) {
      PxVehicleDrive4W* vehicles[1] = {m_aCars[i]->GetDrive()};
      PxVehicleWheelQueryResultBuffer buffer{m_aResults[i].data(), 4};
      updateVehicles(Manager().GetStepLength(), gravity, *m_aCars[i]->GetFrictionTable(), m_aLookups[i], 1, vehicles,
                     &buffer);
    }
  }

  // Cars near the end of the ground go back to its start at speed; rare, and
  // outside the timing.
  bool NeedsTurnBack() const {
    for (const TZ5VehicleSDK* car : m_aCars)
      if (car->GetChassisActor()->GetWorldPositionDirectly().y < c_fTurnBackY) return true;
    return false;
  }
  void TurnBack() {
    for (TZ5VehicleSDK* car : m_aCars) {
      Vector3 position = car->GetChassisActor()->GetWorldPositionDirectly();
      position.y = c_fStartY;
      car->Teleport(position, Math::Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
      car->SetVehicleSpeed(c_fCruise);
    }
  }

 private:
  static GameServices::ObjectFactory& Factory() { return *GameServices::ObjectFactory::GetInstance(); }
  static GameServices::PhysicsManager& Manager() { return *GameServices::PhysicsManager::GetInstance(); }

  template <class T>
  T* Add(Actor* actor) {
    return static_cast<T*>(
        Factory().CreateComponent(Core::TypeInfoTraits<T>::GetTypeInfo()->GetTypeName(), actor, false));
  }

  Actor* MakeActor(const char* name, const Vector3& position, Actor* parent = nullptr) {
    Actor* actor = Factory().CreateActor(String(name), parent, false, Actor::E_TYPE_CLASSIC);
    actor->SetPos(position);
    return actor;
  }

  void Initialise(Actor* actor) {
    GameServices::CreationDesc& desc = Factory().GetCreationDesc();
    for (const Core::StrongPtr<GameServices::Component>& component : actor->GetComponents())
      component->LoadResources(desc, Factory().GetSerializationContext());
    for (Actor* child : actor->GetChildrenList())
      for (const Core::StrongPtr<GameServices::Component>& component : child->GetComponents())
        component->LoadResources(desc, Factory().GetSerializationContext());
    for (Actor* child : actor->GetChildrenList()) child->PostObjectInit(desc);
    actor->PostObjectInit(desc);
  }

  // type 0 static, 1 dynamic.
  GameServices::RigidBody* MakeBody(const char* name, const Vector3& position, const Vector3& size, int type,
                                    Actor** out = nullptr) {
    Actor* actor = MakeActor(name, position);
    auto* body = Add<GameServices::RigidBody>(actor);
    auto* box = Add<GameServices::BoxCollider>(actor);
    body->SetType(Core::GenericStringEnum(GameServices::RigidBodyType::GetStart(),
                                          GameServices::RigidBodyType::GetCount(), static_cast<uint32_t>(type)));
    box->SetSize(size);
    if (out != nullptr) {
      *out = actor;
      return body;
    }
    Initialise(actor);
    actor->Start();
    return body;
  }

  void MakeCar(const Vector3& position) {
    static const Vector3 s_aWheels[4] = {
        {0.78f, -1.27f, 0.0f}, {-0.78f, -1.27f, 0.0f}, {0.78f, 1.23f, 0.0f}, {-0.78f, 1.23f, 0.0f}};
    Actor* car = nullptr;
    GameServices::RigidBody* body = MakeBody("car", position, Vector3(1.7f, 4.2f, 0.1f), 1, &car);
    body->SetMass(1500.0f);
    auto* sdk = Add<TZ5VehicleSDK>(car);
    for (int i = 0; i < 4; ++i) {
      Actor* wheel = MakeActor(TZ5VehicleSDK::GetWheelName(i), s_aWheels[i], car);
      Add<Tz5PhysicWheel>(wheel);
      Add<Tz5TyreGrip>(wheel);
    }
    Initialise(car);
    if (car->Start() != 0) return;
    m_aCarActors.push_back(car);
    m_aCars.push_back(sdk);
    m_aResults.emplace_back(4);
    m_aLookups.emplace_back();
    if (sdk->GetFrictionTable() != nullptr) m_aLookups.back().build(*sdk->GetFrictionTable());
  }

  Test::TestFileSystem m_oFiles;
  Core::Clock m_oClock;
  Game::GameEngine m_oEngine;
  Game::GameContext m_oContext;
  std::vector<Actor*> m_aCarActors;
  std::vector<TZ5VehicleSDK*> m_aCars;
  std::vector<std::vector<PxVehicleWheelQueryResult>> m_aResults;
  std::vector<PxVehicleMaterialLookup> m_aLookups;
  int m_iStep = 0;
};

void BM_CarSubStep(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  Track track(cars);
  if (!track.Ready()) {
    state.SkipWithError("a car has no drive");
    return;
  }
  long allocations = 0;
  for (auto _ : state) {
    track.Drive();
    const long before = Arvenne::Bench::MallocCount();
    track.SubStep();
    allocations += Arvenne::Bench::MallocCount() - before;
    if (track.NeedsTurnBack()) {
      state.PauseTiming();
      track.TurnBack();
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations() * cars);
  state.counters["allocs/car-step"] =
      benchmark::Counter(double(allocations) / double(std::max<int64_t>(state.iterations(), 1) * cars));
}

void BM_DriveUpdateAlone(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  Track track(cars);
  if (!track.Ready()) {
    state.SkipWithError("a car has no drive");
    return;
  }
  for (auto _ : state) {
    track.Drive();
    track.DriveUpdates();
  }
  state.SetItemsProcessed(state.iterations() * cars);
}

// The ratio reporter, which also prints the least processor time of each
// benchmark per car.
class PerCarReporter : public Arvenne::Bench::MinRatioReporter {
 public:
  PerCarReporter() : MinRatioReporter(Time::E_PROCESSOR, "allocs/car-step") {}
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.aggregate_name == "min")
        m_aLeast[run.run_name.function_name + "/" + run.run_name.args] = run.GetAdjustedCPUTime();
    MinRatioReporter::ReportRuns(runs);
  }
  void PrintPerCar(const char* name, double cars, const char* label) const {
    const auto found = m_aLeast.find(name);
    if (found == m_aLeast.end()) return;
    std::printf("  %-56s %9.2f\n", label, found->second / cars * 1e-3);
  }

 private:
  std::map<std::string, double> m_aLeast;  // ns
};

BENCHMARK(BM_CarSubStep)->Arg(1)->Arg(8)->Apply(Arvenne::Bench::RepeatedWithLeast);
BENCHMARK(BM_DriveUpdateAlone)->Arg(1)->Arg(8)->Apply(Arvenne::Bench::RepeatedWithLeast);

// The allocations of 1,000 full sub-steps of 8 warm cars, counted apart from
// the timed runs.
long StepAllocations() {
  Track track(8);
  if (!track.Ready()) return -1;
  long allocations = 0;
  for (int step = 0; step < 1000; ++step) {
    track.Drive();
    const long before = Arvenne::Bench::MallocCount();
    track.SubStep();
    allocations += Arvenne::Bench::MallocCount() - before;
    if (track.NeedsTurnBack()) track.TurnBack();
  }
  return allocations;
}

}  // namespace

int main(int argc, char** argv) {
  Arvenne::Bench::InitializeInterleaved(argc, argv);
  PerCarReporter reporter;
  reporter.AddRatio("BM_CarSubStep/1", "BM_DriveUpdateAlone/1", "1 car: full sub-step / drive update alone");
  reporter.AddRatio("BM_CarSubStep/8", "BM_DriveUpdateAlone/8", "8 cars: full sub-step / drive update alone");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios("allocations per car sub-step, last timed run (goal 0)");
  std::printf("\nprocessor time per car and sub-step, us (least of 5 runs)\n");
  reporter.PrintPerCar("BM_CarSubStep/1", 1.0, "1 car: full sub-step (goal <= 20)");
  reporter.PrintPerCar("BM_CarSubStep/8", 8.0, "8 cars: full sub-step (goal <= 20)");
  reporter.PrintPerCar("BM_DriveUpdateAlone/1", 1.0, "1 car: drive update alone (reference)");
  reporter.PrintPerCar("BM_DriveUpdateAlone/8", 8.0, "8 cars: drive update alone (reference)");
  std::printf("\nallocations\n  %-56s %9ld\n", "in 1,000 full sub-steps of 8 cars (goal 0)", StepAllocations());
  benchmark::Shutdown();
  return 0;
}
