// The game's car beside the framework's, in the same run: one physics
// sub-step of the game's vehicle dynamics (sinking, the rear braking offset,
// the drag shares, the puddle damping around the framework's step) beside
// the framework component's on a car in the same state, and the game car's
// frame (Manage) beside the framework vehicle's. Goal: at most 1.3 times the
// framework's each (processor time), and no allocation in either.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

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
#include "engine/physics/physics_scene.h"
#include "game/vehicle/hyl_vehicle.h"
#include "game/vehicle/hyl_vehicle_sdk.h"
#include "racing/vehicle/physic_wheel.h"
#include "racing/vehicle/tyre_grip.h"
#include "racing/vehicle/vehicle.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "racing/vehicledrive/vehicle_drive4w.h"
#include "tests/engine/resource/resource_test_files.h"

namespace {

using namespace Arvenne;
using namespace Arvenne::Racing;
using GameServices::Actor;
using Math::Vector3;
using Dyn = PxVehicleDriveDynData;

// One car on a ground box, the game's or the framework's, started by its own
// Start and driven a while so that its drive and contacts are warm.
class OneCar {
 public:
  explicit OneCar(bool game) {
    const std::string tuning = "for a = 0, 31 do for b = a, 31 do Physic.SetCollisionGroupPair(a, b, true) end end";
    m_oFiles.Add("TUNING:/PHYSIC.LUA", Test::Bytes(tuning.begin(), tuning.end()));
    Core::LuaScript::CreateGlobalInstance();
    Graphics::GraphNodeChunkPool::s_oInstance.Create();
    m_oClock.Create();
    m_oClock.SetFixedFrameTime(16);
    m_oClock.FrameTick(0.0f, 0.0f);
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
    factory.RegisterComponent<Tz5Vehicle>(StringId("Racing"));
    factory.RegisterComponent<HylVehicleSDK>(StringId("Racing"));
    factory.RegisterComponent<HylVehicle>(StringId("Racing"));
    Game::GameContext::Desc contextDesc;
    contextDesc.pGameEngine = &m_oEngine;
    m_oContext.Create(&contextDesc);
    MakeGround();
    MakeCar(game);
    for (int step = 0; step < 240; ++step) SubStep();
    if (m_pSdk != nullptr && m_pSdk->GetDrive() != nullptr) m_pSdk->SetVehicleSpeed(15.0f);
  }

  ~OneCar() {
    if (m_pCar != nullptr) m_pCar->Stop();
    GameServices::ObjectFactory::DestroyInstance();
    GameServices::PhysicsManager::DestroyInstance();
    Core::SetClock(nullptr);
    m_oClock.Destroy();
    Graphics::GraphNodeChunkPool::s_oInstance.Destroy();
    Core::LuaScript::DestroyGlobalInstance();
  }

  bool Ready() const { return m_pSdk != nullptr && m_pSdk->GetDrive() != nullptr; }

  void SubStep() {
    if (m_pSdk == nullptr) return;
    Physics::Scene* scene = GameServices::PhysicsManager::GetInstance()->GetScene();
    Dyn& dyn = m_pSdk->GetDrive()->m_driveDynData;
    dyn.setAnalogInput(Dyn::eANALOG_INPUT_ACCEL, 0.4f);
    m_pSdk->BeforePhysicsStep(m_oContext);
    scene->SimulateAConstantStep(GameServices::PhysicsManager::GetInstance()->GetStepLength());
    m_pSdk->AfterPhysicsStep(m_oContext);
    scene->ClearModifiedActors();
  }
  void Manage() { m_pVehicle->Manage(m_oContext); }
  // Back on the ground's start at the same speed, outside the timing.
  void KeepOnTheGround() {
    Vector3 position = m_pSdk->GetChassisActor()->GetWorldPositionDirectly();
    if (std::fabs(position.y) < 1500.0f) return;
    position.y = 0.0f;
    m_pSdk->Teleport(position, Math::Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
    m_pSdk->SetVehicleSpeed(15.0f);
  }

 private:
  static GameServices::ObjectFactory& Factory() { return *GameServices::ObjectFactory::GetInstance(); }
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
  GameServices::RigidBody* MakeBody(Actor* actor, const Vector3& size, int type) {
    auto* body = Add<GameServices::RigidBody>(actor);
    auto* box = Add<GameServices::BoxCollider>(actor);
    body->SetType(Core::GenericStringEnum(GameServices::RigidBodyType::GetStart(),
                                          GameServices::RigidBodyType::GetCount(), static_cast<uint32_t>(type)));
    box->SetSize(size);
    return body;
  }
  void MakeGround() {
    Actor* ground = MakeActor("ground", Vector3(0.0f, 0.0f, -0.5f));
    MakeBody(ground, Vector3(200.0f, 4000.0f, 1.0f), 0);
    Initialise(ground);
    ground->Start();
  }
  void MakeCar(bool game) {
    static const Vector3 s_aWheels[4] = {
        {0.78f, -1.27f, 0.0f}, {-0.78f, -1.27f, 0.0f}, {0.78f, 1.23f, 0.0f}, {-0.78f, 1.23f, 0.0f}};
    Actor* car = MakeActor("car", Vector3(0.0f, 0.0f, 0.35f));
    MakeBody(car, Vector3(1.7f, 4.2f, 0.1f), 1)->SetMass(1500.0f);
    Tz5Vehicle* vehicle = game ? static_cast<Tz5Vehicle*>(Add<HylVehicle>(car)) : Add<Tz5Vehicle>(car);
    vehicle->SetCreatePhysicBox(false);
    TZ5VehicleSDK* sdk = game ? static_cast<TZ5VehicleSDK*>(Add<HylVehicleSDK>(car)) : Add<TZ5VehicleSDK>(car);
    for (int i = 0; i < 4; ++i) {
      Actor* wheel = MakeActor(TZ5VehicleSDK::GetWheelName(i), s_aWheels[i], car);
      Add<Tz5PhysicWheel>(wheel);
      Add<Tz5TyreGrip>(wheel);
    }
    Initialise(car);
    if (car->Start() != 0) return;
    m_pCar = car;
    m_pVehicle = vehicle;
    m_pSdk = sdk;
  }

  Test::TestFileSystem m_oFiles;
  Core::Clock m_oClock;
  Game::GameEngine m_oEngine;
  Game::GameContext m_oContext;
  Actor* m_pCar = nullptr;
  Tz5Vehicle* m_pVehicle = nullptr;
  TZ5VehicleSDK* m_pSdk = nullptr;
};

void BM_SubStep(benchmark::State& state) {
  OneCar car(state.range(0) != 0);
  if (!car.Ready()) {
    state.SkipWithError("the car has no drive");
    return;
  }
  long allocations = 0;
  for (auto _ : state) {
    const long before = Arvenne::Bench::MallocCount();
    car.SubStep();
    allocations += Arvenne::Bench::MallocCount() - before;
    state.PauseTiming();
    car.KeepOnTheGround();
    state.ResumeTiming();
  }
  state.counters["allocs/step"] = benchmark::Counter(double(allocations) / double(std::max<int64_t>(state.iterations(), 1)));
}

void BM_Manage(benchmark::State& state) {
  OneCar car(state.range(0) != 0);
  if (!car.Ready()) {
    state.SkipWithError("the car has no drive");
    return;
  }
  long allocations = 0;
  for (auto _ : state) {
    const long before = Arvenne::Bench::MallocCount();
    car.Manage();
    allocations += Arvenne::Bench::MallocCount() - before;
  }
  state.counters["allocs/frame"] =
      benchmark::Counter(double(allocations) / double(std::max<int64_t>(state.iterations(), 1)));
}

// Arguments: 0 the framework's car, 1 the game's.
BENCHMARK(BM_SubStep)->Arg(0)->Arg(1)->Apply(Arvenne::Bench::RepeatedWithLeast);
BENCHMARK(BM_Manage)->Arg(0)->Arg(1)->Apply(Arvenne::Bench::RepeatedWithLeast);

long Allocations(bool game) {
  OneCar car(game);
  if (!car.Ready()) return -1;
  long allocations = 0;
  for (int i = 0; i < 500; ++i) {
    const long before = Arvenne::Bench::MallocCount();
    car.SubStep();
    car.Manage();
    allocations += Arvenne::Bench::MallocCount() - before;
    car.KeepOnTheGround();
  }
  return allocations;
}

}  // namespace

int main(int argc, char** argv) {
  Arvenne::Bench::InitializeInterleaved(argc, argv);
  Arvenne::Bench::MinRatioReporter reporter(Arvenne::Bench::MinRatioReporter::Time::E_PROCESSOR, nullptr);
  reporter.AddRatio("BM_SubStep/1", "BM_SubStep/0", "game vehicle dynamics / framework's, sub-step (goal <= 1.3)");
  reporter.AddRatio("BM_Manage/1", "BM_Manage/0", "game car / framework vehicle, Manage (goal <= 1.3)");
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios(nullptr);
  std::printf("\nallocations in 500 sub-steps and frames (goal 0)\n  %-56s %9ld\n  %-56s %9ld\n",
              "framework car", Allocations(false), "game car", Allocations(true));
  benchmark::Shutdown();
  return 0;
}
